/*
 * Hides a text in a block of filler bytes, one character every 29 bytes, and writes such a file
 * where the game looks for its stamp.
 */
#include "support/VersionStamp.h"

#include "core/BoundedBytes.h"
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
    // For "KRV3 DATA 1.0" with its end mark, 14 characters: the last lands at 48 + 29 * 13 = 425
    // and the size is 455.
    const size_t needed = kOffset + kStride * characters.size() + 1;
    std::string bytes(size ? size : needed, '\x11');
    CBoundedWriter out(bytes.data(), bytes.size());
    for (size_t i = 0; i < characters.size(); ++i) {
        // A file cut short keeps the characters that fit.
        if (!out.Seek(kOffset + kStride * i))
            break;
        // The subtraction wraps in a byte: 'K' (0x4B) is stored as 0x0E, the end mark as 0xC3,
        // which plus 0x3D comes back to zero.
        out.U8(static_cast<uint8_t>(static_cast<unsigned char>(characters[i]) - kAddend));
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
