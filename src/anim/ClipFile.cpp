// The clip file reader. The file is read chunk by chunk in the order the format lays its chunks
// out: each chunk's header where one is expected, the data of the chunks that hold values read
// whole (its size rounded up to a multiple of 4), the containers' data not read apart from what
// they contain. Every count and size from the file is checked against the chunk that holds it and
// the bytes the file has left before anything is allocated or read.
#include "anim/ClipFile.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "anim/Clip.h"
#include "anim/ClipStore.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"

namespace {

constexpr uint32_t kHeaderSize = 8;
// The least a track takes in the file: its container's header, its own and its 32 bytes.
constexpr uint64_t kLeastTrackBytes = 2 * kHeaderSize + 32;

struct KeyLayout
{
    char tag[4];
    uint32_t bytes;           // one key in the file
    bool hasTranslation;
    bool hasScale;            // read and not kept
};

constexpr KeyLayout kKeyLayouts[] = {
    {{'K', 'R', 'T', 'S'}, 44, true, true},
    {{'K', 'R', 'T', '0'}, 32, true, false},
    {{'K', 'R', '0', '0'}, 20, false, false},
};

bool TagIs(const char tag[4], const char* expected)
{
    return std::memcmp(tag, expected, 4) == 0;
}

// The chunks of one clip file, read from an open file at its present position. The rest of the
// file (at most `limit` bytes of it) is read in one go (its many small chunks would otherwise be
// as many reads); a file that gives fewer bytes than its size ends where its bytes end.
class ChunkSource
{
public:
    ChunkSource(os::File* file, uint32_t limit)
    {
        const int64_t size = CFileAccess::GetFileSize(file);
        const int64_t at = CFileAccess::Tell(file);
        uint64_t rest = size >= 0 && at >= 0 && size >= at ? uint64_t(size - at) : 0;
        if (rest > limit)
            rest = limit;
        if (rest == 0 || rest > UINT32_MAX)
            return;
        mBytes.reset(new (std::nothrow) uint8_t[size_t(rest)]);
        if (mBytes)
            mRemaining = CFileAccess::Read(file, mBytes.get(), uint32_t(rest));
    }

    // The next chunk's header; false when the file has no whole header left.
    bool Header(char tag[4], uint32_t& size)
    {
        if (mRemaining < kHeaderSize) {
            mRemaining = 0;
            return false;
        }
        CBoundedReader reader(Take(kHeaderSize), kHeaderSize);
        reader.Bytes(tag, 4);
        size = reader.U32();
        return true;
    }

    // The data of a chunk of `size` bytes, rounded up to a multiple of 4; false when the file
    // holds fewer.
    bool Data(uint32_t size, CBoundedReader& data)
    {
        const uint64_t rounded = (uint64_t(size) + 3) & ~uint64_t(3);
        if (rounded > mRemaining) {
            mRemaining = 0;
            return false;
        }
        data = CBoundedReader(Take(size_t(rounded)), size_t(rounded));
        return true;
    }

    // A header followed by its data.
    bool Chunk(char tag[4], CBoundedReader& data)
    {
        uint32_t size = 0;
        return Header(tag, size) && Data(size, data);
    }

    // A container's header, whose data is what follows.
    bool Container()
    {
        char tag[4];
        uint32_t size = 0;
        return Header(tag, size);
    }

    uint64_t Remaining() const { return mRemaining; }

private:
    // The next `count` bytes, which the file holds.
    const uint8_t* Take(size_t count)
    {
        const uint8_t* bytes = mBytes.get() + mPlace;
        mPlace += count;
        mRemaining -= count;
        return bytes;
    }

    std::unique_ptr<uint8_t[]> mBytes;
    size_t mPlace = 0;
    uint64_t mRemaining = 0;
};

// A name of at most kClipNameLength characters from the rest of the chunk.
void ReadName(CBoundedReader& data, char* name)
{
    const size_t field = data.Remaining() < size_t(kClipNameLength) ? data.Remaining() : size_t(kClipNameLength);
    data.Name(name, kClipNameLength + 1, field);
}

CQuaternion ReadConjugated(CBoundedReader& data)
{
    const float x = data.F32();
    const float y = data.F32();
    const float z = data.F32();
    const float w = data.F32();
    return CQuaternion(-x, -y, -z, w);
}

// One track: false when the file cannot go on (it ended, or holds a count that cannot be). A key
// block of another kind, or whose keys do not fit it, leaves the track without keys and the file
// reads on after it.
bool ReadTrack(ChunkSource& source, CBoneTrack& track, const char* clipName)
{
    char tag[4];
    CBoundedReader data;
    if (!source.Container() || !source.Chunk(tag, data))
        return false;
    ReadName(data, track.name);
    data.Seek(kClipNameLength);
    data.I32();  // not used
    const int32_t keyCount = data.I32();
    if (data.Failed() || keyCount < 0) {
        TraceMessage("Clip %s: track %s has no room for its key count or a negative one", clipName, track.name);
        return false;
    }
    if (keyCount == 0)
        return true;

    if (!source.Chunk(tag, data))
        return false;
    const KeyLayout* layout = nullptr;
    for (const KeyLayout& candidate : kKeyLayouts) {
        if (std::memcmp(candidate.tag, tag, 4) == 0)
            layout = &candidate;
    }
    if (!layout) {
        TraceMessage("Clip %s: track %s has keys of an unknown kind; it is left without keys", clipName, track.name);
        return true;
    }
    if (uint64_t(keyCount) * layout->bytes > data.Size()) {
        TraceMessage("Clip %s: the %d keys of track %s do not fit their %u bytes; it is left without keys", clipName,
                     keyCount, track.name, static_cast<unsigned>(data.Size()));
        return true;
    }
    track.keys = new (std::nothrow) CClipKey[size_t(keyCount)];
    if (!track.keys)
        return false;
    track.keyCount = keyCount;
    track.flags = layout->hasTranslation ? CBoneTrack::kHasRotation | CBoneTrack::kHasTranslation
                                         : CBoneTrack::kHasRotation;
    for (int32_t k = 0; k < keyCount; k++) {
        CClipKey& key = track.keys[k];
        key.rotation = ReadConjugated(data);
        if (layout->hasTranslation)
            key.translation = data.Vector();
        if (layout->hasScale)
            data.Vector();
        key.time = data.F32();
    }
    // From here on a key's time is the time since the key before it.
    for (int32_t k = keyCount - 1; k >= 1; k--)
        track.keys[k].time -= track.keys[k - 1].time;
    return true;
}

// Each key's rotation on the same side as the one before it, so that blending between them takes
// the short way round.
void MakeContinuous(CBoneTrack& track)
{
    for (int32_t k = 1; k < track.keyCount; k++) {
        CQuaternion& q = track.keys[k].rotation;
        const CQuaternion& p = track.keys[k - 1].rotation;
        if (q.x * p.x + q.y * p.y + q.z * p.z + q.w * p.w < 0.0f)
            q = CQuaternion(-q.x, -q.y, -q.z, -q.w);
    }
}

// One clip into the store's next place; false (and the clip given back) when the file cannot go
// on.
bool ReadClip(ChunkSource& source, bool packed)
{
    CClip& clip = CClipStore::clips[CClipStore::clipCount];
    clip.Shutdown();
    clip.length = 0.0f;
    clip.name[0] = '\0';

    char tag[4];
    CBoundedReader data;
    if (!source.Chunk(tag, data)) {
        TraceMessage("Clip file ends before clip %d", CClipStore::clipCount);
        return false;
    }
    ReadName(data, clip.name);
    CClipStore::clipCount++;

    bool whole = false;
    if (source.Container() && source.Chunk(tag, data)) {
        const int32_t trackCount = data.I32();
        if (data.Failed() || trackCount < 0 || trackCount > INT16_MAX ||
            uint64_t(trackCount) * kLeastTrackBytes > source.Remaining()) {
            TraceMessage("Clip %s: a track count of %d cannot be read", clip.name, trackCount);
        } else if (trackCount == 0 || (clip.tracks = new (std::nothrow) CBoneTrack[size_t(trackCount)])) {
            clip.trackCount = int16_t(trackCount);
            whole = true;
            for (int32_t t = 0; t < trackCount && whole; t++)
                whole = ReadTrack(source, clip.tracks[t], clip.name);
        }
    }
    if (!whole) {
        TraceMessage("Clip %s is not whole in its file; it is left out", clip.name);
        clip.Shutdown();
        clip.name[0] = '\0';
        CClipStore::clipCount--;
        return false;
    }
    for (int32_t t = 0; t < clip.trackCount; t++)
        MakeContinuous(clip.tracks[t]);
    if (packed)
        clip.MarkPacked();
    else
        clip.ComputeLength();
    return true;
}

// One pack, its container's header read: a bank and its clips. False when the file cannot go on.
bool ReadPack(ChunkSource& source, bool packed)
{
    char tag[4];
    CBoundedReader info;
    if (!source.Chunk(tag, info)) {
        TraceMessage("Clip file ends in a pack's header");
        return false;
    }
    const int32_t packClips = info.I32();
    char name[kClipNameLength + 1];
    ReadName(info, name);
    if (info.Failed() || packClips < 0) {
        TraceMessage("Clip pack %s has no clip count that can be read", name);
        return false;
    }
    if (CClipStore::bankCount >= CClipStore::kMaxBanks) {
        TraceMessage("Clip pack %s refused: %d banks are loaded already", name, CClipStore::bankCount);
        return false;
    }
    if (packClips > CClipStore::kMaxClips - CClipStore::clipCount) {
        TraceMessage("Clip pack %s of %d clips refused: %d clips are loaded already, of at most %d", name, packClips,
                     CClipStore::clipCount, CClipStore::kMaxClips);
        return false;
    }
    CClipBank& bank = CClipStore::banks[CClipStore::bankCount++];
    std::memcpy(bank.name, name, sizeof(bank.name));
    bank.firstClip = CClipStore::clipCount;
    bank.clipCount = packClips;
    for (int32_t c = 0; c < packClips; c++) {
        if (!ReadClip(source, packed)) {
            bank.clipCount = c;
            return false;
        }
    }
    return true;
}

}  // namespace

void LoadClipFile(const char* path)
{
    os::File* file = CFileAccess::OpenFile(path, "rb");
    if (!file) {
        TraceMessage("Failed to load %s; it cannot be opened", path);
        return;
    }
    ReadClipFile(file, true);
    CFileAccess::CloseFile(file);
}

void ReadClipFile(os::File* file, bool packed, uint32_t limit)
{
    if (!file)
        return;
    ChunkSource source(file, limit);
    char tag[4];
    uint32_t size = 0;
    if (!source.Header(tag, size))
        return;
    if (TagIs(tag, "ANPK")) {
        ReadPack(source, packed);
        return;
    }
    if (!TagIs(tag, "ANLF"))
        return;
    CBoundedReader data;
    if (!source.Data(size, data))
        return;
    const int32_t packs = data.I32();
    for (int32_t p = 0; p < packs; p++) {
        if (!source.Container() || !ReadPack(source, packed))
            break;
    }
}
