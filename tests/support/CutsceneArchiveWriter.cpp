/*
 * Turns one cutscene fixture into archive entries whose names all start with the cutscene's name;
 * a part the fixture lacks adds no entry.
 */
#include "support/CutsceneArchiveWriter.h"

namespace test {

namespace {

std::string_view AsText(const std::vector<uint8_t>& bytes)
{
    // The view borrows the bytes: a temporary vector passed here lasts until the calling statement
    // ends.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

void AddCutscene(ArchiveWriter& archive, const CutsceneFixture& cutscene)
{
    if (!cutscene.clips.empty()) {
        const ClipPackFixture pack{cutscene.name, cutscene.clips, {}};
        archive.Add(cutscene.name + ".IFP", AsText(WriteClipPackFile(pack)));
    }
    if (cutscene.paths)
        archive.Add(cutscene.name + ".DAT", WriteCutscenePathText(*cutscene.paths));
    for (const auto& [head, animation] : cutscene.heads)
        archive.Add(cutscene.name + "_" + head + ".anm", AsText(WriteHierarchyAnimation(animation)));
}

}  // namespace test
