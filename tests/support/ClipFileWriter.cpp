/*
 * Builds animation clip files as nested, tagged chunks, and makes a ped clip bank to put in them.
 * One ChunkWriter is passed down from pack to clip to track, so they all append to the same
 * buffer. A container is opened, its children are written, and it is closed with the position that
 * Open returned. Leaf data is gathered in a buffer of its own first, so that its size is known
 * when the chunk is written.
 */
#include "support/ClipFileWriter.h"

#include <algorithm>
#include <strings.h>

#include "anim/ClipGroupTable.h"
#include "core/BoundedBytes.h"

namespace test {

namespace {

// Appends chunks to a byte buffer; a container's size is filled in when it is closed.
class ChunkWriter
{
public:
    explicit ChunkWriter(std::vector<uint8_t>& bytes) : mOut(bytes) {}

    // A tag and room for the size; returns where the size goes.
    size_t Open(const char* tag)
    {
        mOut.Bytes(tag, 4);
        const size_t at = mOut.Position();
        // Zero holds the place until Close patches in the position less `sizeAt` less 4, which
        // leaves out the tag and the size field. With the size at 4 and 20 bytes after it, the
        // position is 28 and the size 20.
        mOut.U32(0);
        return at;
    }
    // The size of everything written since Open.
    void Close(size_t sizeAt) { mOut.PatchU32(sizeAt, uint32_t(mOut.Position() - sizeAt - 4)); }
    // A chunk with its data, its size `size` unless overridden, padded to a multiple of 4.
    void Chunk(const char* tag, const std::vector<uint8_t>& data, std::optional<uint32_t> size = std::nullopt)
    {
        mOut.Bytes(tag, 4);
        // The size leaves out the padding, though an enclosing container's size counts it. An
        // override changes this number only, not the data.
        mOut.U32(size ? *size : uint32_t(data.size()));
        mOut.Bytes(data.data(), data.size());
        // The outer remainder keeps aligned data unpadded: 5 bytes get 3 zeros, 8 get none.
        mOut.Zeros((4 - data.size() % 4) % 4);
    }

private:
    CBoundedWriter mOut;
};

// A name and its terminator, at most 24 characters of it.
std::vector<uint8_t> NameData(const std::string& name)
{
    // A name of 23 characters fills 24 bytes with its terminator; one of 24 or more is cut to 24
    // and has none.
    std::vector<uint8_t> data(name.begin(), name.begin() + std::min<size_t>(name.size(), 24));
    if (data.size() < 24)
        data.push_back(0);
    return data;
}

// Bytes per key: 11 floats (rotation, translation, scale, time), 8 without scale, or 5 with
// rotation and time. Any tag other than the two tested counts as the shortest layout.
uint32_t KeyBytes(const std::string& tag)
{
    if (tag == "KRTS")
        return 44;
    if (tag == "KRT0")
        return 32;
    return 20;
}

void WriteTrack(ChunkWriter& chunks, const ClipTrackFixture& track)
{
    const size_t container = chunks.Open("TRCK");
    std::vector<uint8_t> header;
    {
        CBoundedWriter out(header);
        out.Name(track.bone.c_str(), 24);
        out.I32(0);
        out.I32(track.keyCount ? *track.keyCount : int32_t(track.keys.size()));
    }
    chunks.Chunk("BONE", header);
    // An overridden count other than zero brings out a key block even without keys: a count of 5
    // and no keys gives a header claiming 5 and an empty block.
    if (!track.keys.empty() || (track.keyCount && *track.keyCount != 0)) {
        std::vector<uint8_t> keys;
        CBoundedWriter out(keys);
        const uint32_t bytes = KeyBytes(track.keyTag);
        for (const ClipKeyFixture& key : track.keys) {
            for (float q : key.rotation)
                out.F32(q);
            if (bytes >= 32)
                for (float t : key.translation)
                    out.F32(t);
            if (bytes == 44)
                for (float s : key.scale)
                    out.F32(s);
            // The time closes the key in all three layouts, so it has to stay after the optional
            // parts.
            out.F32(key.time);
        }
        chunks.Chunk(track.keyTag.c_str(), keys, track.keyBlockSize);
    }
    chunks.Close(container);
}

void WriteClip(ChunkWriter& chunks, const ClipFixture& clip)
{
    // The name stands before the "CLIP" container, not in it, so the container's size does not
    // count it.
    chunks.Chunk("NAME", NameData(clip.name));
    const size_t container = chunks.Open("CLIP");
    std::vector<uint8_t> info;
    {
        CBoundedWriter out(info);
        out.I32(clip.trackCount ? *clip.trackCount : int32_t(clip.tracks.size()));
        out.I32(0);
    }
    chunks.Chunk("CINF", info);
    for (const ClipTrackFixture& track : clip.tracks)
        WriteTrack(chunks, track);
    chunks.Close(container);
}

void WritePack(ChunkWriter& chunks, const ClipPackFixture& pack)
{
    const size_t container = chunks.Open("ANPK");
    std::vector<uint8_t> info;
    {
        CBoundedWriter out(info);
        out.I32(pack.clipCount ? *pack.clipCount : int32_t(pack.clips.size()));
    }
    const std::vector<uint8_t> name = NameData(pack.name);
    // Count and name share one chunk: "ped" makes 4 + 4 = 8 bytes, which need no padding.
    info.insert(info.end(), name.begin(), name.end());
    chunks.Chunk("PINF", info);
    for (const ClipFixture& clip : pack.clips)
        WriteClip(chunks, clip);
    chunks.Close(container);
}

}  // namespace

std::vector<uint8_t> WriteClipPackFile(const ClipPackFixture& pack)
{
    std::vector<uint8_t> bytes;
    ChunkWriter chunks(bytes);
    WritePack(chunks, pack);
    return bytes;
}

std::vector<uint8_t> WriteClipListFile(const std::vector<ClipPackFixture>& packs, std::optional<int32_t> packCount)
{
    std::vector<uint8_t> bytes;
    ChunkWriter chunks(bytes);
    std::vector<uint8_t> count;
    {
        CBoundedWriter out(count);
        out.I32(packCount ? *packCount : int32_t(packs.size()));
    }
    // This chunk holds just the count; the packs follow it as separate chunks and are not part of
    // its size.
    chunks.Chunk("ANLF", count);
    for (const ClipPackFixture& pack : packs)
        WritePack(chunks, pack);
    return bytes;
}

namespace {

// Every clip name of the group table once (names differing only in case are one clip).
std::vector<std::string> TableClipNames()
{
    std::vector<std::string> names;
    for (const CClipGroupRow& row : kClipGroupTable) {
        for (int32_t j = 0; j < row.clipCount; j++) {
            bool known = false;
            // The first spelling met is the one kept, and the names stay in table order.
            for (const std::string& name : names)
                known = known || strcasecmp(name.c_str(), row.clips[j].clipName) == 0;
            if (!known)
                names.push_back(row.clips[j].clipName);
        }
    }
    return names;
}

ClipKeyFixture PedKey(float time, float turn = 0.0f, float lift = 0.0f)
{
    ClipKeyFixture key;
    key.rotation[2] = turn;
    // 0.98 belongs to a turn of 0.2, since 0.04 + 0.9604 is close to 1. Another turn needs its own
    // w to keep the rotation near unit length.
    key.rotation[3] = turn == 0.0f ? 1.0f : 0.98f;
    key.translation[1] = lift;
    key.time = time;
    return key;
}

ClipTrackFixture PedTrack(const std::string& bone, const std::string& tag, std::vector<ClipKeyFixture> keys)
{
    ClipTrackFixture track;
    track.bone = bone;
    track.keyTag = tag;
    track.keys = std::move(keys);
    return track;
}

}  // namespace

ClipFixture MakePedClip(const std::string& name, float length)
{
    // "Smid" needs "KRT0" because its lift is a translation, which "KR00" does not write. The
    // other two tracks carry rotations, and the one for "Stail" does not change.
    return ClipFixture{name,
                       {PedTrack("Smid", "KRT0", {PedKey(0.0f), PedKey(length, 0.0f, 0.4f)}),
                        PedTrack("SHEAD", "KR00", {PedKey(0.0f), PedKey(length, 0.2f)}),
                        PedTrack("Stail", "KR00", {PedKey(0.0f), PedKey(length)})},
                       {}};
}

ClipPackFixture MakePedClipPack(const std::string& leaveOut)
{
    ClipPackFixture pack{"ped", {}, {}};
    for (const std::string& name : TableClipNames()) {
        // The comparison is case-sensitive, unlike the one that gathers the names, so `leaveOut`
        // must match the spelling that was kept.
        if (name != leaveOut)
            pack.clips.push_back(MakePedClip(name));
    }
    return pack;
}

}  // namespace test
