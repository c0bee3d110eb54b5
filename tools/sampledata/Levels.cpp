// The two level list files: "DATA/DEFAULT.DAT" (what every level shares) and the level file
// "DATA/KRV3.DAT", made of the lines the other families asked for. The lines are put in the
// order the loader needs: dictionaries before the models that look their textures up, object
// types before the model and collision files that name them, the map zones (which give every
// placed entity its level) and collision before the scene files that place the models, and the
// archive lines last.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sampledata/SampleData.h"

namespace sample {

namespace {

constexpr const char* kKeywordOrder[] = {"IMAGEPATH", "TEXDICTION", "IDE", "MODELFILE", "HIERFILE",
                                         "COLFILE",   "SPLASH",     "MAPZONE", "IPL",      "CDIMAGE"};

size_t Rank(const std::string& line)
{
    for (size_t i = 0; i < std::size(kKeywordOrder); ++i)
        if (line.compare(0, std::strlen(kKeywordOrder[i]), kKeywordOrder[i]) == 0)
            return i;
    return std::size(kKeywordOrder);
}

std::string LevelList(const char* title, std::vector<std::string> lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
    std::string text = std::string("# ") + title + "\r\n#\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

void WriteLevels(SampleFolder& folder)
{
    folder.Write("DATA/DEFAULT.DAT",
                 LevelList("What every level of the sample city shares.", folder.Lines("DATA/DEFAULT.DAT")));
    folder.Write("DATA/KRV3.DAT", LevelList("The sample city's island.", folder.Lines("DATA/KRV3.DAT")));
}

const SampleFamily gLevels("levels", 900, WriteLevels);

}  // namespace

}  // namespace sample
