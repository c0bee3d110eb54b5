// Writes language text files ("TEXT\<LANGUAGE>.LNG") field by field: a "TKEY" chunk of 12-byte
// keys sorted in unsigned byte order, each {uint32 byte offset of its text in the "TDAT" payload,
// 8-byte NUL-padded key}, and a "TDAT" chunk of the 16-bit texts, each ended by a 0 unit. Every
// chunk is a 4-character tag, an int32 payload size and the payload, little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

struct LanguageEntry
{
    std::string key;  // at most 8 characters are written
    std::u16string text;
};

// The two chunks of a table, whole (header and payload).
struct LanguageChunks
{
    std::string keys;
    std::string texts;
};

// The keys are sorted; the texts follow one another in the order of the sorted keys.
LanguageChunks MakeLanguageChunks(std::vector<LanguageEntry> entries);
// A chunk of any tag (four characters) with the payload, its size written as the payload's own
// or, for files that lie about it, as given.
std::string LanguageChunk(std::string_view tag, std::string_view payload);
std::string LanguageChunkWithSize(std::string_view tag, int32_t size, std::string_view payload);
// The usual file: the key chunk, then the text chunk.
std::string WriteLanguageFile(const std::vector<LanguageEntry>& entries);

}  // namespace test
