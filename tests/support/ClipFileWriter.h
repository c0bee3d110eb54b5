// Builds clip files field by field, little-endian: a chain of chunks, each a 4-character tag, a
// size and its data padded with zeros to a multiple of 4. A file is one pack ("ANPK") or a count
// of packs ("ANLF"); a pack is its info (clip count, name) and its clips; a clip its name, its
// info (track count) and its tracks; a track its header (bone name, an unused word, key count)
// and, when it has keys, a key block whose tag says the layout ("KRTS", "KRT0", "KR00").
//
// Counts and sizes can be overridden to make files that lie about what they hold, and the bytes
// can be cut anywhere by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct ClipKeyFixture
{
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w as stored in the file
    float translation[3] = {0.0f, 0.0f, 0.0f};      // written by "KRTS" and "KRT0"
    float scale[3] = {1.0f, 1.0f, 1.0f};            // written by "KRTS"
    float time = 0.0f;                              // seconds from the clip's start
};

struct ClipTrackFixture
{
    std::string bone;           // written as its first 24 bytes, zero-padded
    std::string keyTag = "KR00";
    std::vector<ClipKeyFixture> keys;
    std::optional<int32_t> keyCount;       // written in place of the real count
    std::optional<uint32_t> keyBlockSize;  // written in place of the key block's real size
};

struct ClipFixture
{
    std::string name;
    std::vector<ClipTrackFixture> tracks;
    std::optional<int32_t> trackCount;
};

struct ClipPackFixture
{
    std::string name;
    std::vector<ClipFixture> clips;
    std::optional<int32_t> clipCount;
};

// A file of one pack, starting with the pack's own "ANPK" chunk.
std::vector<uint8_t> WriteClipPackFile(const ClipPackFixture& pack);
// A file starting with "ANLF" and a pack count (the number of packs unless overridden), then
// the packs.
std::vector<uint8_t> WriteClipListFile(const std::vector<ClipPackFixture>& packs,
                                       std::optional<int32_t> packCount = std::nullopt);

// A clip of the name that moves the mid bone and the head of the ped fixture clump
// (test::MakePedFixtureClump) over `length` seconds, and a bone the ped does not have.
ClipFixture MakePedClip(const std::string& name, float length = 0.5f);
// The ped's clip bank "ped": every clip the clip groups name, once (names differing only in case
// are one clip), but `leaveOut`; each a MakePedClip.
ClipPackFixture MakePedClipPack(const std::string& leaveOut = "");

}  // namespace test
