// Writes the game's own sample data folder, so that the game can be started without a data
// folder of the user's.
//   krv3_sampledata <folder>
#include <cstdio>
#include <string>

#include "sampledata/SampleData.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: krv3_sampledata <folder>\n");
        return 2;
    }
    std::string failure;
    if (!sample::BuildSampleFolder(argv[1], &failure)) {
        std::fprintf(stderr, "krv3_sampledata: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
