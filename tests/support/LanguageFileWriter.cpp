/*
 * Sorts the entries once, then fills both payloads in a single pass, so that each key record can
 * hold the position its text is about to take. The tag and size go in front only after a payload
 * is complete, since the size is taken from it.
 */
#include "support/LanguageFileWriter.h"

#include <algorithm>
#include <cstring>

#include "core/BoundedBytes.h"

namespace test {

namespace {
constexpr size_t kKeySize = 8;
}  // namespace

LanguageChunks MakeLanguageChunks(std::vector<LanguageEntry> entries)
{
    // Only the part of a key that gets written is compared, and as unsigned bytes: 0xC4 sorts
    // after 'Z' even where char is signed. Entries with equal keys are all written, in no fixed
    // order.
    std::sort(entries.begin(), entries.end(), [](const LanguageEntry& a, const LanguageEntry& b) {
        const std::string ka = a.key.substr(0, kKeySize), kb = b.key.substr(0, kKeySize);
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    std::string keys, texts;
    CBoundedWriter keyOut(keys);
    CBoundedWriter textOut(texts);
    for (const LanguageEntry& entry : entries) {
        // Taken before the text is appended: after a first text of two units, the second key gets
        // 6, as the closing 0 unit counts too.
        keyOut.U32(static_cast<uint32_t>(textOut.Position()));
        keyOut.Name(entry.key.c_str(), kKeySize);
        for (char16_t unit : entry.text)
            textOut.U16(unit);
        textOut.U16(0);
    }
    return {LanguageChunk("TKEY", keys), LanguageChunk("TDAT", texts)};
}

std::string LanguageChunk(std::string_view tag, std::string_view payload)
{
    return LanguageChunkWithSize(tag, static_cast<int32_t>(payload.size()), payload);
}

std::string LanguageChunkWithSize(std::string_view tag, int32_t size, std::string_view payload)
{
    std::string bytes;
    CBoundedWriter out(bytes);
    char name[4] = {};
    // A shorter tag is filled up with zero bytes, a longer one cut to four.
    std::memcpy(name, tag.data(), std::min<size_t>(tag.size(), sizeof name));
    out.Bytes(name, sizeof name);
    out.I32(size);
    out.Bytes(payload.data(), payload.size());
    return bytes;
}

std::string WriteLanguageFile(const std::vector<LanguageEntry>& entries)
{
    const LanguageChunks chunks = MakeLanguageChunks(entries);
    return chunks.keys + chunks.texts;
}

}  // namespace test
