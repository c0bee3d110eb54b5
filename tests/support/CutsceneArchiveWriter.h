// Packs cutscenes into the cutscene archive "ANIM\CUTS.IMG" and its directory "ANIM\CUTS.DIR"
// (through ArchiveWriter): each cutscene's clips as the clip file "<name>.IFP" (one pack named as
// the cutscene), its camera paths as the text "<name>.DAT" and each head animation as a kit stream
// "<name>_<head>.anm" holding one hierarchical animation chunk.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ArchiveWriter.h"
#include "support/ClipFileWriter.h"
#include "support/CutscenePathWriter.h"
#include "support/KitStreamWriter.h"

namespace test {

constexpr const char* kCutsceneImage = "ANIM/CUTS.IMG";
constexpr const char* kCutsceneDirectory = "ANIM/CUTS.DIR";

struct CutsceneFixture
{
    std::string name;
    std::vector<ClipFixture> clips;             // no clip file when empty
    std::optional<CutscenePathsFixture> paths;  // no path text when none
    std::vector<std::pair<std::string, FixtureHierarchyAnimation>> heads;
};

// Adds the cutscene's entries, in the order clip file, path text, heads.
void AddCutscene(ArchiveWriter& archive, const CutsceneFixture& cutscene);

}  // namespace test
