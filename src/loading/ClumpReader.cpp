#include "loading/ClumpReader.h"

#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Stream.h"

namespace {

constexpr uint32_t kClumpCountsFrom = 0x33000;  // from this version the clump's struct also counts lights and cameras

// What step 1 read, until step 2 or Cancel.
struct BigClumpState
{
    bool reading = false;
    int32_t atomicCount = 0;
    kit::FrameList frames;
    kit::GeometryList geometries;  // count entries, those not read yet null
    int32_t firstStepGeometries = 0;
    size_t position = 0;         // where step 1 stopped
    size_t geometryListEnd = 0;  // end of the geometry list's payload
    size_t clumpEnd = 0;         // end of the clump's payload
};

BigClumpState gState;

// Drops the list's frames without destroying them (a clump owns them now).
void ForgetFrames(kit::FrameList& list)
{
    list.frames.clear();
}

void ReleaseState()
{
    kit::FrameListDestroy(gState.frames);
    kit::GeometryListRelease(gState.geometries);
    gState = BigClumpState();
}

// Finds the next struct chunk and limits reads to it; the caller reads its fields and leaves it
// with PopLimit(true).
bool EnterStruct(kit::Stream& stream, kit::ChunkHeader& header)
{
    return stream.FindChunk(kit::CHUNK_STRUCT, &header) && stream.PushLimit(header.size);
}

// Geometries [first, end) of the list, each from its own chunk.
bool ReadGeometries(kit::Stream& stream, int32_t first, int32_t end)
{
    for (int32_t i = first; i < end; i++) {
        kit::ChunkHeader header;
        if (!stream.FindChunk(kit::CHUNK_GEOMETRY, &header))
            return false;
        kit::Geometry* geometry = kit::GeometryStreamRead(stream, header);
        if (!geometry)
            return false;
        gState.geometries.geometries[size_t(i)] = geometry;
    }
    return true;
}

// Every frame but the first must hang below it, or nothing would own it once the clump has it.
bool OneHierarchy(const kit::FrameList& list)
{
    for (size_t i = 1; i < list.frames.size(); i++)
        if (!list.frames[i]->parent)
            return false;
    return true;
}

bool ReadFirstStep(kit::Stream& stream)
{
    // The atomic count; later versions add light and camera counts, which are not used.
    kit::ChunkHeader header;
    int32_t atomicCount = 0, lightCount = 0, cameraCount = 0;
    if (!EnterStruct(stream, header))
        return false;
    const bool counted = stream.ReadI32(atomicCount) && (header.version < kClumpCountsFrom ||
                                                         (stream.ReadI32(lightCount) && stream.ReadI32(cameraCount)));
    // Every atomic needs at least its chunk header, which bounds the count by the clump's size.
    if (!stream.PopLimit(true) || !counted || atomicCount < 0 ||
        size_t(atomicCount) > stream.Remaining() / kit::kChunkHeaderSize)
        return false;
    gState.atomicCount = atomicCount;

    if (!stream.FindChunk(kit::CHUNK_FRAME_LIST, &header) || !kit::FrameListStreamRead(stream, header, gState.frames) ||
        !OneHierarchy(gState.frames))
        return false;

    if (!stream.FindChunk(kit::CHUNK_GEOMETRY_LIST, &header) || !stream.PushLimit(header.size))
        return false;
    gState.geometryListEnd = stream.Position() + header.size;
    int32_t geometryCount = 0;
    bool read = EnterStruct(stream, header);
    if (read) {
        read = stream.ReadI32(geometryCount);
        read = stream.PopLimit(true) && read;
    }
    // Every geometry needs at least its chunk header, which bounds the count by the list's size.
    read = read && (geometryCount <= 0 || size_t(geometryCount) <= stream.Remaining() / kit::kChunkHeaderSize);
    if (read && geometryCount > 0) {
        gState.geometries.geometries.assign(size_t(geometryCount), nullptr);
        gState.firstStepGeometries = geometryCount / 2;
        read = ReadGeometries(stream, 0, gState.firstStepGeometries);
    }
    stream.PopLimit(false);
    return read;
}

}  // namespace

bool CClumpReader::StartRead(kit::Stream& stream, const kit::ChunkHeader& clump)
{
    Cancel();
    if (!kit::StreamVersionSupported(clump.version) || !stream.PushLimit(clump.size))
        return false;
    gState.clumpEnd = stream.Position() + clump.size;
    const bool read = ReadFirstStep(stream) && !stream.Failed();
    gState.position = stream.Position();
    stream.PopLimit(false);
    if (!read) {
        ReleaseState();
        return false;
    }
    gState.reading = true;
    return true;
}

kit::Clump* CClumpReader::FinishRead(kit::Stream& stream)
{
    if (!gState.reading)
        return nullptr;
    kit::Clump* clump = kit::ClumpCreate();
    // From here the clump owns the frames, whatever happens.
    if (!gState.frames.frames.empty())
        kit::ClumpSetFrame(clump, gState.frames.frames[0]);

    bool read = stream.Position() <= gState.position && stream.Skip(gState.position - stream.Position()) &&
                stream.PushLimit(gState.clumpEnd - gState.position);
    if (read) {
        const int32_t count = int32_t(gState.geometries.geometries.size());
        read = stream.PushLimit(gState.geometryListEnd - gState.position) &&
               ReadGeometries(stream, gState.firstStepGeometries, count);
        read = stream.PopLimit(true) && read;
        for (int32_t i = 0; read && i < gState.atomicCount; i++) {
            kit::ChunkHeader header;
            kit::Atomic* atomic = nullptr;
            read = stream.FindChunk(kit::CHUNK_ATOMIC, &header) &&
                   (atomic = kit::AtomicStreamRead(stream, header, gState.frames, gState.geometries));
            if (read)
                kit::ClumpAddAtomic(clump, atomic);
        }
        // Leaving the clump's limit clears a failure inside it, so it is looked at first.
        read = read && !stream.Failed();
        stream.PopLimit(false);
    }

    ForgetFrames(gState.frames);
    ReleaseState();
    if (!read) {
        kit::ClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}

void CClumpReader::Cancel()
{
    ReleaseState();
}
