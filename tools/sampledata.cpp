// Writes the game's own small sample data folder, so that the game can be started without a
// data folder of the user's: the data version stamp, the English text table and the fonts.
//   krv3_sampledata <folder>
#include <cstdio>
#include <string>

#include "support/SampleCity.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: krv3_sampledata <folder>\n");
        return 2;
    }
    std::string error;
    if (!test::WriteSampleCity(argv[1], &error)) {
        std::fprintf(stderr, "krv3_sampledata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
