#include "support/VersionStamp.h"

#include "support/TempFolder.h"

namespace test {

namespace {
constexpr size_t kOffset = 48;
constexpr size_t kStride = 29;
constexpr unsigned char kAddend = 0x3D;
}  // namespace

std::string VersionStampFile(const std::string& text, bool terminated, size_t size)
{
    std::string characters = text;
    if (terminated)
        characters.push_back('\0');
    const size_t needed = kOffset + kStride * characters.size() + 1;
    std::string bytes(size ? size : needed, '\x11');
    for (size_t i = 0; i < characters.size(); ++i) {
        const size_t at = kOffset + kStride * i;
        if (at < bytes.size())
            bytes[at] = static_cast<char>(static_cast<unsigned char>(characters[i]) - kAddend);
    }
    return bytes;
}

void WriteVersionStamp(const TempFolder& folder, const std::string& gameFolder)
{
    const std::string prefix = gameFolder.empty() ? std::string() : gameFolder + "/";
    folder.MakeFolder(prefix + "models/coll");
    folder.WriteFile(prefix + "models/coll/peds.col", VersionStampFile("KRV3 DATA 1.0"));
}

}  // namespace test
