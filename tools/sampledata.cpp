// Writes the game's own small sample data folder, so that the game can be started without a
// data folder of the user's. For now it holds what the game checks before anything else: the data
// version stamp.
//   krv3_sampledata <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/VersionStamp.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: krv3_sampledata <folder>\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder / "models" / "coll", error);
    if (error) {
        std::fprintf(stderr, "krv3_sampledata: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    const std::string stamp = test::VersionStampFile("KRV3 DATA 1.0");
    std::ofstream out(folder / "models" / "coll" / "peds.col", std::ios::binary | std::ios::trunc);
    out.write(stamp.data(), static_cast<std::streamsize>(stamp.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "krv3_sampledata: cannot write the version stamp\n");
        return 1;
    }
    return 0;
}
