/*
 * Holds a table of water heights with a coarse and a fine map of cells naming them, answers height
 * and distance queries from the fine map, and draws the water around the camera. Initialise must
 * come before CreateWakePatches, which copies the patch built there. RenderWater picks blocks near
 * the camera and DrawCoarseBlock splits them by distance: far water becomes flat quads collected
 * in CIm3DBuffer, near water a moving wave patch drawn at once. The patch is shaped once per
 * frame, on first use, and sPatchPrepared and sWakesUsed track that between the drawing methods.
 */
#include "render/WaterLevels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Material.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Im3DBuffer.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"
#include "render/TimeCycle.h"
#include "render/Weather.h"
#include "vehicles/Boat.h"
#include "vehicles/Vehicle.h"
#include "world/CullZoneSet.h"

int32_t CWaterLevels::numHeights = 0;
float CWaterLevels::heights[kMaxHeights] = {};
float CWaterLevels::rectangles[kMaxHeights][4] = {};
uint8_t CWaterLevels::coarseMap[kCoarseSide * kCoarseSide] = {};
uint8_t CWaterLevels::fineMap[kFineSide * kFineSide] = {};
// The maps start dry, as Shutdown leaves them: zeros would name height 0 in every cell, water at
// 0.0 all over the world before a table is read.
[[maybe_unused]] static const bool gMapsStartDry = [] {
    // Runs during static initialisation, after the arrays above have their constant zeros, so
    // queries made before Initialise already find no water. The bool exists just to have an
    // initialiser to run.
    std::fill(std::begin(CWaterLevels::coarseMap), std::end(CWaterLevels::coarseMap), CWaterLevels::kNoWater);
    std::fill(std::begin(CWaterLevels::fineMap), std::end(CWaterLevels::fineMap), CWaterLevels::kNoWater);
    return true;
}();
float CWaterLevels::scrollU = 0.0f;
float CWaterLevels::scrollV = 0.0f;
CVector CWaterLevels::stillPoint;
uint32_t CWaterLevels::stillSince = 0;
uint32_t CWaterLevels::lastStillParticle = 0;
bool CWaterLevels::sLoaded = false;
kit::Texture* CWaterLevels::sTexture = nullptr;
kit::Raster* CWaterLevels::sRaster = nullptr;
kit::Atomic* CWaterLevels::sPatch = nullptr;
kit::Geometry* CWaterLevels::sWakes[kWakePatches] = {};
// Number of wake copies handed out in the current frame; PrepareWavePatch sets it back to 0.
int32_t CWaterLevels::sWakesUsed = 0;
// True once the shared patch has this frame's waves. RenderWater clears it, the first near cell
// sets it, and WatchTheStillCamera reads it as a sign that near water was drawn.
bool CWaterLevels::sPatchPrepared = false;

namespace {

constexpr const char* kFileName = "DATA\\waterpro.dat";
constexpr float kHalfWorld = 2048.0f;
constexpr float kCoarseCell = 64.0f;
constexpr float kFineCell = 32.0f;
constexpr float kBlock = 128.0f;  // 2 x 2 coarse cells
constexpr int32_t kBlocks = 32;
constexpr float kSeaBlock = 256.0f;
constexpr float kBelowLevel = 1.5f;  // the flat water is drawn this far below its level
// A whole wave per 32 units: 32 * 0.19634375 = 6.283. Fine cells are 32 units wide too, so the
// wave repeats exactly from cell to cell and one patch can serve them.
constexpr float kWavePhasePerUnit = 0.19634375f;
constexpr float kWavePhasePerMs = 0.0015339355f;  // a whole wave in 4096 ms
constexpr float kTooDeep = 3.0f;
constexpr float kMaxDistance = 75.0f;
// Must stay above the largest near radius plus the 22.6 units between a coarse cell's centre and a
// fine cell's centre. With 120 that sum is 142.6, so a cell due for waves is not swallowed by a
// flat coarse quad.
constexpr float kFineDetailRange = 176.0f;  // coarse cells nearer than this are drawn fine
constexpr float kCloseBlockRange = 500.0f;  // blocks nearer than this are drawn by coarse cells
constexpr float kAlwaysFineHeight = 63.2f;  // coarse cells at this level are always drawn fine
// This radius and the two below are 1.42 times the side of their square: 128 * 1.42 = 181.76. The
// corners lie just 90.5 from the centre, which leaves ample room for water above or below the
// sphere's centre at height 0.
constexpr float kBlockSphere = 181.76f;
constexpr float kCoarseSphere = 90.88f;
constexpr float kSeaSphere = 363.52f;
constexpr int32_t kPatchSide = 9;  // vertices of the wave patch along each side
constexpr int32_t kPatchVertices = kPatchSide * kPatchSide;
// Two triangles for each of the 8 x 8 squares between the 9 x 9 vertices.
constexpr int32_t kPatchTriangles = 128;
// Eight gaps of 4 units make the patch 32 units wide, exactly one fine cell.
constexpr float kPatchSpacing = 4.0f;
constexpr int32_t kStillParticle = 66;

// The cell of a world coordinate in a map of `side` cells of `size` units: points beyond the square
// take its edge cell. -1 for a coordinate that is not a number or infinite.
int32_t CellOf(float coordinate, float size, int32_t side)
{
    // Tested first because a value that is not a number passes both comparisons below and would
    // reach the conversion to an integer.
    if (!std::isfinite(coordinate))
        return -1;
    // The square starts at -2048: with 32-unit cells, coordinate 0 gives index 64 and -10 gives
    // 63.7, cell 63.
    const float index = (coordinate + kHalfWorld) / size;
    if (index < 0.0f)
        return 0;
    if (index >= static_cast<float>(side))
        return side - 1;
    return static_cast<int32_t>(index);
}

// A map byte's height; false for a byte naming no water (0x80 and above) or none of the 48 heights.
bool HeightOfByte(uint8_t entry, float& height)
{
    // Compares with the size of the height array and not with numHeights, so no map byte can read
    // past the array. The caller's height is left untouched when there is no water.
    if (entry >= CWaterLevels::kMaxHeights)
        return false;
    height = CWaterLevels::heights[entry];
    return true;
}

// Does no bounds check of its own: callers must pass indices inside the map. The x index selects
// the row of bytes and y the place within it.
bool CoarseHeight(int32_t ix, int32_t iy, float& height)
{
    return HeightOfByte(CWaterLevels::coarseMap[ix * CWaterLevels::kCoarseSide + iy], height);
}

bool FineHeight(int32_t ix, int32_t iy, float& height)
{
    return HeightOfByte(CWaterLevels::fineMap[ix * CWaterLevels::kFineSide + iy], height);
}

// trunc(value) AND 31, for any finite value.
int32_t Low5Bits(float value)
{
    // The remainder is taken before the conversion so that a huge coordinate still fits an
    // integer. The mask makes negatives count upward: 70.9 gives 6, and -1.5 becomes -1 and then
    // 31.
    return static_cast<int32_t>(std::fmod(std::trunc(value), 32.0f)) & 31;
}

// A whole-number index of a value that may lie far outside the maps, held to [low, high].
int32_t ClampedIndex(float value, int32_t low, int32_t high)
{
    // Clamping happens while the value is still a float, since converting one outside the integer
    // range is undefined. The value must be a number, which callers ensure by testing for finite
    // coordinates.
    return static_cast<int32_t>(std::clamp(value, static_cast<float>(low), static_cast<float>(high)));
}

float RandomFraction()
{
    // Numbers from 0 to 32767 map to 0 up to just below 1.
    return static_cast<float>(GetRandomNumber()) / 32768.0f;
}

// Returns the square, so callers compare it with a squared radius and need no square root.
float DistanceSqr2D(float x, float y, const CVector& to)
{
    return (x - to.x) * (x - to.x) + (y - to.y) * (y - to.y);
}

kit::Geometry* CopyPatchGeometry(const kit::Geometry* source)
{
    // The number of texture coordinate sets is passed in the bits from 16 up, beside the format
    // flags.
    kit::Geometry* copy = kit::GeometryCreate(source->vertexCount, static_cast<int>(source->triangles.size()),
                                              source->flags | (static_cast<uint32_t>(source->texCoordSetCount) << 16));
    if (!copy)
        return nullptr;
    copy->morphTargets[0].vertices = source->morphTargets[0].vertices;
    copy->morphTargets[0].boundingSphere = source->morphTargets[0].boundingSphere;
    copy->prelit = source->prelit;
    copy->texCoords[0] = source->texCoords[0];
    copy->triangles = source->triangles;
    // The copy is given the same material objects as the source, so both draw with one texture.
    for (kit::Material* material : source->materials.materials)
        kit::GeometryAddMaterial(copy, material);
    kit::GeometryBuildMeshes(copy);
    return copy;
}

void MoveFrameTo(kit::Frame* frame, float x, float y, float z)
{
    kit::Matrix* matrix = kit::FrameGetMatrix(frame);
    matrix->pos = {x, y, z};
    kit::FrameUpdateObjects(frame);
}

// Which half of the map the view leaves out.
enum class ViewHalf
{
    All,
    TowardPlusX,
    TowardMinusX,
    TowardPlusY,
    TowardMinusY,
};

// Picks the axis the camera looks along most, so that RenderWater can leave out the blocks behind
// it. A view of (0.6, 0.7, -0.3) counts as toward plus y; an equal split goes to y. A steep look
// down sees ground on every side, so nothing is left out.
ViewHalf HalfInView(const CVector& forward)
{
    if (forward.z <= -0.8f)
        return ViewHalf::All;
    if (std::fabs(forward.x) <= std::fabs(forward.y))
        return forward.y > 0.0f ? ViewHalf::TowardPlusY : ViewHalf::TowardMinusY;
    return forward.x > 0.0f ? ViewHalf::TowardPlusX : ViewHalf::TowardMinusX;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------------

void CWaterLevels::Initialise()
{
    // Everything is reset before the load, so a failed read leaves a dry world and not the
    // previous table.
    sLoaded = false;
    numHeights = 0;
    std::fill(std::begin(heights), std::end(heights), 0.0f);
    for (auto& rectangle : rectangles)
        std::fill(std::begin(rectangle), std::end(rectangle), 0.0f);
    std::fill(std::begin(coarseMap), std::end(coarseMap), kNoWater);
    std::fill(std::begin(fineMap), std::end(fineMap), kNoWater);

    CFileAccess::SetDir("");
    if (os::File* file = CFileAccess::OpenFile(kFileName, "rb")) {
        std::vector<uint8_t> bytes(kFileSize);
        const uint32_t read = CFileAccess::Read(file, bytes.data(), kFileSize);
        CFileAccess::CloseFile(file);
        // A short file is refused whole: the maps come last in it, so a cut would fall on them
        // first.
        if (read < static_cast<uint32_t>(kFileSize)) {
            TraceMessage("%s holds %u of its %d bytes; there is no water", kFileName, read, kFileSize);
        } else {
            CBoundedReader in(bytes.data(), bytes.size());
            // The reads follow the file's layout: the count, the heights, the rectangles, the
            // coarse map, then the fine map. Changing their order would shift everything after.
            numHeights = in.I32();
            for (float& height : heights)
                height = in.F32();
            for (auto& rectangle : rectangles)
                for (float& value : rectangle)
                    value = in.F32();
            in.Bytes(coarseMap, sizeof(coarseMap));
            in.Bytes(fineMap, sizeof(fineMap));
            sLoaded = !in.Failed();
        }
    } else {
        TraceMessage("Failed to load %s; there is no water", kFileName);
    }
    // A read that failed part way may have left bytes in the maps. Queries look at the maps and
    // not at sLoaded, so the maps have to be dried again here.
    if (!sLoaded) {
        std::fill(std::begin(coarseMap), std::end(coarseMap), kNoWater);
        std::fill(std::begin(fineMap), std::end(fineMap), kNoWater);
    }

    // Read once and kept over repeated calls. Making the particle dictionary current is a side
    // effect on shared state, hence the saved dictionary is put back afterwards.
    if (!sTexture) {
        kit::TexDictionary* previous = kit::TexDictionaryGetCurrent();
        const int32_t particle = CTexDictionaryStore::FindSlot("particle");
        if (particle >= 0) {
            CTexDictionaryStore::MakeCurrent(particle);
            sTexture = kit::TextureRead("water_old", nullptr);
        }
        kit::TexDictionarySetCurrent(previous);
    }
    sRaster = sTexture ? sTexture->raster : nullptr;

    if (sPatch) {
        // The frame must be fetched while the atomic still exists; it is destroyed separately
        // afterwards.
        kit::Frame* frame = kit::AtomicGetFrame(sPatch);
        kit::AtomicDestroy(sPatch);
        kit::FrameDestroy(frame);
        sPatch = nullptr;
    }
    kit::Geometry* geometry = kit::GeometryCreate(
        kPatchVertices, kPatchTriangles, kit::GEOMETRY_POSITIONS | kit::GEOMETRY_TEXTURED | kit::GEOMETRY_PRELIT);
    if (geometry) {
        kit::MorphTarget& target = geometry->morphTargets[0];
        for (int32_t i = 0; i < kPatchSide; ++i)
            for (int32_t j = 0; j < kPatchSide; ++j)
                target.vertices[size_t(i * kPatchSide + j)] = {kPatchSpacing * i, kPatchSpacing * j, 0.0f};
        int32_t triangle = 0;
        for (int32_t i = 0; i < kPatchSide - 1; ++i) {
            for (int32_t j = 0; j < kPatchSide - 1; ++j) {
                const auto a = static_cast<uint16_t>(i * kPatchSide + j);
                // Neighbours along y are one index apart and along x nine, so a + 10 is the
                // opposite corner. For a = 0 the triangles are (0,0), (0,4), (4,4) and (0,0),
                // (4,4), (4,0), the same turning direction as in DrawFlatQuad. The 9 and 10 depend
                // on kPatchSide.
                geometry->triangles[size_t(triangle++)] = {{a, uint16_t(a + 1), uint16_t(a + 10)}, 0};
                geometry->triangles[size_t(triangle++)] = {{a, uint16_t(a + 10), uint16_t(a + 9)}, 0};
            }
        }
        kit::Material* material = kit::MaterialCreate();
        kit::MaterialSetTexture(material, sTexture);
        kit::GeometryAddMaterial(geometry, material);
        // Gives up the local hold; the geometry keeps using the material it was given. The same
        // pattern follows for the geometry once the atomic has it.
        kit::MaterialDestroy(material);
        kit::GeometryBuildMeshes(geometry);
        kit::GeometryUpdateBounds(geometry);
        sPatch = kit::AtomicCreate();
        kit::AtomicSetGeometry(sPatch, geometry);
        kit::GeometryDestroy(geometry);
        kit::AtomicSetFrame(sPatch, kit::FrameCreate());
    }
    // Existing copies stem from the patch just replaced. CreateWakePatches has to be called again
    // before wakes are drawn.
    DestroyWakePatches();
    sPatchPrepared = false;
    TraceMessage("Done Initing waterlevels");
}

void CWaterLevels::Shutdown()
{
    // Wake copies and patch go before the texture, because their material refers to it.
    DestroyWakePatches();
    if (sPatch) {
        kit::Frame* frame = kit::AtomicGetFrame(sPatch);
        kit::AtomicDestroy(sPatch);
        kit::FrameDestroy(frame);
        sPatch = nullptr;
    }
    kit::TextureDestroy(sTexture);
    sTexture = nullptr;
    sRaster = nullptr;
    sLoaded = false;
    numHeights = 0;
    std::fill(std::begin(heights), std::end(heights), 0.0f);
    std::fill(std::begin(coarseMap), std::end(coarseMap), kNoWater);
    std::fill(std::begin(fineMap), std::end(fineMap), kNoWater);
    scrollU = scrollV = 0.0f;
    stillPoint = CVector();
    stillSince = lastStillParticle = 0;
    sPatchPrepared = false;
}

// Fills empty slots only, so a repeated call neither leaks nor replaces copies. Without the shared
// patch there is nothing to copy, and the slots stay empty.
void CWaterLevels::CreateWakePatches()
{
    CModelStreamer::MakeRoomFor(kWakePatchBytes);
    if (!sPatch)
        return;
    for (kit::Geometry*& wake : sWakes)
        if (!wake)
            wake = CopyPatchGeometry(kit::AtomicGetGeometry(sPatch));
}

// The count goes back to 0 with the slots, so that no later draw starts from a used-up index.
void CWaterLevels::DestroyWakePatches()
{
    for (kit::Geometry*& wake : sWakes) {
        kit::GeometryDestroy(wake);
        wake = nullptr;
    }
    sWakesUsed = 0;
}

// ---- queries ------------------------------------------------------------------------------------

bool CWaterLevels::GetLevelNoWaves(float x, float y, float, float* level)
{
    // Looks up the fine map at the cell holding the point; a point beyond the square takes the
    // edge cell's height. The third parameter is unused, level may be null, and on false it is not
    // written.
    const int32_t ix = CellOf(x, kFineCell, kFineSide);
    const int32_t iy = CellOf(y, kFineCell, kFineSide);
    float height = 0.0f;
    if (ix < 0 || iy < 0 || !FineHeight(ix, iy, height))
        return false;
    if (level)
        *level = height;
    return true;
}

bool CWaterLevels::GetLevelWithWaves(float x, float y, float z, float* level, bool ignoreHeight)
{
    float height = 0.0f;
    if (!GetLevelNoWaves(x, y, z, &height))
        return false;
    // Same wave as the main one in PrepareWavePatch: a vertex step there of 4 units is 4 *
    // 0.19634375 = 0.785375. The height reported here therefore follows the drawn surface, apart
    // from the patch's small extra ripple.
    const float phase = static_cast<float>(Low5Bits(x) + Low5Bits(y)) * kWavePhasePerUnit +
                        static_cast<float>(CTimer::timeInMilliseconds & 4095) * kWavePhasePerMs;
    // The wave swings by 0.3 in still air and by 1.0 at a wind of 1.
    const float surface = height + std::sin(phase) * (0.7f * CWeather::wind + 0.3f);
    // A point more than 3 below the surface is reported as having no water unless ignoreHeight is
    // set: surface 6 and z 2 differ by 4 and fail. Unlike the failure above, this one writes 0 to
    // level.
    if (!ignoreHeight && surface - z > kTooDeep) {
        if (level)
            *level = 0.0f;
        return false;
    }
    if (level)
        *level = surface;
    return true;
}

float CWaterLevels::DistanceToWater(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return kMaxDistance;
    // Turns a coordinate into the span of cells within 75 units, with one spare at either end: 0
    // gives 61 - 1 = 60 to 66 + 1 = 67. Far outside the map low ends up above high, so the loops
    // below do not run.
    const auto range = [](float c, int32_t& low, int32_t& high) {
        low = std::max(0, ClampedIndex((c - kMaxDistance + kHalfWorld) / kFineCell, -2, kFineSide + 1) - 1);
        high =
            std::min(kFineSide - 1, ClampedIndex((c + kMaxDistance + kHalfWorld) / kFineCell, -2, kFineSide + 1) + 1);
    };
    int32_t lowX, highX, lowY, highY;
    range(x, lowX, highX);
    range(y, lowY, highY);
    // Stands for no water found: its root is 100000, which the final clamp turns into the maximum
    // of 75.
    float nearest = 1.0e10f;
    float height = 0.0f;
    for (int32_t i = lowX; i <= highX; ++i) {
        for (int32_t j = lowY; j <= highY; ++j) {
            if (!FineHeight(i, j, height))
                continue;
            const float dx = static_cast<float>(i - 63) * kFineCell - x;
            const float dy = static_cast<float>(j - 63) * kFineCell - y;
            nearest = std::min(nearest, dx * dx + dy * dy);
        }
    }
    return std::clamp(std::sqrt(nearest) - 23.0f, 0.0f, kMaxDistance);
}

// ---- drawing ------------------------------------------------------------------------------------

uint32_t CWaterLevels::WaterColour()
{
    const auto channel = [](float directional, float ambient) {
        // Half the directional light plus the ambient light can reach 1.5, hence the clamp.
        // Directional 0.4 and ambient 0.5 give 0.7 * 255 = 178.5, stored as 178.
        return static_cast<uint8_t>(std::clamp((0.5f * directional + ambient) * 255.0f, 0.0f, 255.0f));
    };
    return kit::PackColour(channel(CTimeCycle::directionalRed, CTimeCycle::ambientRed),
                           channel(CTimeCycle::directionalGreen, CTimeCycle::ambientGreen),
                           channel(CTimeCycle::directionalBlue, CTimeCycle::ambientBlue), 255);
}

void CWaterLevels::DrawFlatQuad(float x, float y, float height, float size, uint32_t colour)
{
    // A quad that finds no room is dropped.
    if (!CIm3DBuffer::MakeRoom(4, 6))
        return;
    const float z = height - kBelowLevel;
    const float corners[4][2] = {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
    const int32_t base = CIm3DBuffer::vertexCount;
    for (int k = 0; k < 4; ++k) {
        kit::Im3DVertex& vertex = CIm3DBuffer::vertices[base + k];
        vertex = kit::Im3DVertex();
        vertex.position = {corners[k][0], corners[k][1], z};
        vertex.colour = colour;
        // One texture repeat per 32 units, counted from the quad's own corner. Sides are multiples
        // of 32, so a 256-unit quad has 8 whole repeats and meets its neighbours without a seam.
        vertex.u = scrollU + (corners[k][0] - x) / kFineCell;
        vertex.v = scrollV + (corners[k][1] - y) / kFineCell;
    }
    CIm3DBuffer::vertexCount += 4;
    for (const int k : {0, 1, 2, 0, 2, 3})
        CIm3DBuffer::indices[CIm3DBuffer::indexCount++] = static_cast<uint16_t>(base + k);
}

// Reshapes the shared patch for the current time and rewinds the wake copies. The boat list is
// filled here too, ahead of the wake tests in DrawWavePatch that come after it in the frame.
void CWaterLevels::PrepareWavePatch(uint32_t colour)
{
    CBoat::FillBoatList();
    kit::Geometry* geometry = kit::AtomicGetGeometry(sPatch);
    const float t = static_cast<float>(CTimer::timeInMilliseconds & 4095) * kWavePhasePerMs;
    const float wind = CWeather::wind;
    const kit::Rgba rgba{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                         static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 24)};
    kit::GeometryLock(geometry);
    for (int32_t i = 0; i < kPatchSide; ++i) {
        for (int32_t j = 0; j < kPatchSide; ++j) {
            const size_t k = size_t(i * kPatchSide + j);
            // The first term is a small ripple that flips sign from vertex to vertex, the second
            // the main wave. Over the 8 steps of a side both complete whole turns, so opposite
            // edges match and adjoining patches at one height join up.
            geometry->morphTargets[0].vertices[k].z =
                0.2f * wind * std::sin(2.0f * t + static_cast<float>(j - i) * 3.1415f) +
                (0.7f * wind + 0.3f) * std::sin(static_cast<float>(i + j) * 0.785375f + t);
            // Eight steps of 0.125 lay the texture once across the patch.
            geometry->texCoords[0][k] = {0.125f * static_cast<float>(i) + scrollV,
                                         0.125f * static_cast<float>(j) + scrollU};
            geometry->prelit[k] = rgba;
        }
    }
    kit::GeometryUnlock(geometry);
    sWakesUsed = 0;
    sPatchPrepared = true;
}

void CWaterLevels::DrawWavePatch(float x, float y, float height, uint32_t colour)
{
    if (!sPatch)
        return;
    if (!sPatchPrepared)
        PrepareWavePatch(colour);
    CBoat* boats[2] = {};
    // The plain patch serves when no copies were created, when this frame's copies are used up or
    // when no wake reaches the circle of radius 16 around the cell's centre.
    if (!sWakes[0] || sWakesUsed >= kWakePatches ||
        !CBoat::IsVertexAffectedByWake(x + 16.0f, y + 16.0f, 16.0f, boats)) {
        MoveFrameTo(kit::AtomicGetFrame(sPatch), x, y, height);
        kit::AtomicRender(sPatch);
        return;
    }

    // A wake crosses it: a copy of the patch lit up where the wake runs.
    const kit::Geometry* shared = kit::AtomicGetGeometry(sPatch);
    // Each wake cell takes a copy of its own, since its colours differ from those of the shared
    // patch and of other wake cells.
    kit::Geometry* wake = sWakes[sWakesUsed++];
    const uint8_t red = static_cast<uint8_t>(colour >> 16);
    const uint8_t green = static_cast<uint8_t>(colour >> 8);
    const uint8_t blue = static_cast<uint8_t>(colour);
    // Ranges from 100 to 180: an average channel of 255 gives 180, and anything at or below 175
    // gives 100, so brighter water gets a stronger wake.
    const int32_t brightness = 180 - std::min(80, 255 - (red + green + blue) / 3);
    const auto raise = [brightness](uint8_t channel, float strength, float weight) {
        // With strength 0.5, brightness 100 and weight 0.6 a channel rises by 30, from 120 to 150.
        // The weights below favour blue over green over red, and the sum stops at 255 because it
        // would wrap in a byte.
        return static_cast<uint8_t>(
            std::min(255, channel + static_cast<int32_t>(strength * static_cast<float>(brightness) * weight)));
    };
    kit::GeometryLock(wake);
    for (int32_t i = 0; i < kPatchSide; ++i) {
        for (int32_t j = 0; j < kPatchSide; ++j) {
            const size_t k = size_t(i * kPatchSide + j);
            // Heights and texture coordinates are copied at every use, because the shared patch
            // changes each frame and the copy may hold an older one.
            wake->morphTargets[0].vertices[k].z = shared->morphTargets[0].vertices[k].z;
            wake->texCoords[0][k] = shared->texCoords[0][k];
            kit::Rgba rgba = shared->prelit[k];
            const float px = x + kPatchSpacing * static_cast<float>(i);
            const float py = y + kPatchSpacing * static_cast<float>(j);
            const float strength = CBoat::IsWakePoint(boats[0], px, py) + CBoat::IsWakePoint(boats[1], px, py);
            if (strength > 0.0f) {
                rgba.red = raise(rgba.red, strength, 0.6f);
                rgba.green = raise(rgba.green, strength, 1.0f);
                rgba.blue = raise(rgba.blue, strength, 1.4f);
            }
            wake->prelit[k] = rgba;
        }
    }
    kit::GeometryUnlock(wake);

    kit::Atomic* atomic = kit::AtomicCreate();
    kit::AtomicSetGeometry(atomic, wake);
    kit::Frame* frame = kit::FrameCreate();
    *kit::FrameGetMatrix(frame) = *kit::FrameGetMatrix(kit::AtomicGetFrame(sPatch));
    MoveFrameTo(frame, x, y, height);
    kit::AtomicSetFrame(atomic, frame);
    kit::AtomicRender(atomic);
    // The atomic and its frame serve this one draw. The geometry stays in sWakes for later frames.
    kit::AtomicDestroy(atomic);
    kit::FrameDestroy(frame);
}

void CWaterLevels::DrawCoarseBlock(int32_t blockX, int32_t blockY, const CVector& camera, float farRadius,
                                   float nearRadius, uint32_t colour)
{
    // The four coarse cells in the order low x low y, high x low y, low x high y, high x high y.
    const int32_t cellX[4] = {2 * blockX, 2 * blockX + 1, 2 * blockX, 2 * blockX + 1};
    const int32_t cellY[4] = {2 * blockY, 2 * blockY, 2 * blockY + 1, 2 * blockY + 1};
    float height = 0.0f;
    bool anyWater = false;
    for (int k = 0; k < 4; ++k) {
        float cellHeight = 0.0f;
        if (CoarseHeight(cellX[k], cellY[k], cellHeight)) {
            anyWater = true;
            // Used just for the far case, where one quad stands for the whole block; nearer cells
            // look up their own heights.
            height = cellHeight;  // the last one with water
        }
    }
    if (!anyWater)
        return;
    const float cornerX = static_cast<float>(blockX) * kBlock - kHalfWorld;
    const float cornerY = static_cast<float>(blockY) * kBlock - kHalfWorld;
    const float centreX = cornerX + kBlock / 2.0f;
    const float centreY = cornerY + kBlock / 2.0f;
    const float distanceSqr = DistanceSqr2D(centreX, centreY, camera);
    // Too distant or out of view, the block is dropped before its cells are looked at. The same
    // pair of tests is repeated per coarse cell below.
    if (distanceSqr > farRadius * farRadius ||
        !TheCamera.IsSphereVisible(CVector(centreX, centreY, 0.0f), kBlockSphere))
        return;
    if (distanceSqr > kCloseBlockRange * kCloseBlockRange) {
        DrawFlatQuad(cornerX, cornerY, height, kBlock, colour);
        return;
    }
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            const int32_t ix = 2 * blockX + i;
            const int32_t iy = 2 * blockY + j;
            float cellHeight = 0.0f;
            if (!CoarseHeight(ix, iy, cellHeight))
                continue;
            const float cellX0 = static_cast<float>(ix) * kCoarseCell - kHalfWorld;
            const float cellY0 = static_cast<float>(iy) * kCoarseCell - kHalfWorld;
            const float cellDistanceSqr =
                DistanceSqr2D(cellX0 + kCoarseCell / 2.0f, cellY0 + kCoarseCell / 2.0f, camera);
            if (cellDistanceSqr > farRadius * farRadius ||
                !TheCamera.IsSphereVisible(CVector(cellX0 + kCoarseCell / 2.0f, cellY0 + kCoarseCell / 2.0f, 0.0f),
                                           kCoarseSphere))
                continue;
            // The height is compared exactly, so it must be the very same float as the constant to
            // force the fine path at a distance.
            if (cellDistanceSqr >= kFineDetailRange * kFineDetailRange && cellHeight != kAlwaysFineHeight) {
                DrawFlatQuad(cellX0, cellY0, cellHeight, kCoarseCell, colour);
                continue;
            }
            const int32_t fineX[4] = {2 * ix, 2 * ix + 1, 2 * ix, 2 * ix + 1};
            const int32_t fineY[4] = {2 * iy, 2 * iy, 2 * iy + 1, 2 * iy + 1};
            for (int k = 0; k < 4; ++k) {
                float fineHeight = 0.0f;
                // Dry fine cells inside a wet coarse cell are skipped, which gives near shores
                // their finer outline.
                if (!FineHeight(fineX[k], fineY[k], fineHeight))
                    continue;
                const float x0 = static_cast<float>(fineX[k]) * kFineCell - kHalfWorld;
                const float y0 = static_cast<float>(fineY[k]) * kFineCell - kHalfWorld;
                if (DistanceSqr2D(x0 + kFineCell / 2.0f, y0 + kFineCell / 2.0f, camera) <= nearRadius * nearRadius)
                    DrawWavePatch(x0, y0, fineHeight, colour);
                else
                    DrawFlatQuad(x0, y0, fineHeight, kFineCell, colour);
            }
        }
    }
}

void CWaterLevels::RenderWater()
{
    sPatchPrepared = false;
    // Without a table there is no water anywhere, the open sea included.
    const CVector& camera = TheCamera.GetPosition();
    // The finite test also protects the conversions to block indices below, which need real
    // numbers.
    if (!sLoaded || !std::isfinite(camera.x) || !std::isfinite(camera.y) || !std::isfinite(camera.z))
        return;
    const CVehicle* vehicle = GetPlayerVehicle();
    // In a boat the waves reach further out, 120 units instead of 70.
    const float nearRadius = vehicle && vehicle->m_nVehicleKind == VEHICLE_KIND_BOAT ? 120.0f : 70.0f;
    // The view widens with the camera's height between 15 and 60: at 37.5 it is 1200 + 22.5 * 800
    // / 45 = 1600.
    const float farRadius = camera.z < 15.0f   ? 1200.0f
                            : camera.z > 60.0f ? 2000.0f
                                               : 1200.0f + (camera.z - 15.0f) * 800.0f / 45.0f;
    const ViewHalf half = HalfInView(TheCamera.matrix.GetForward());

    if (!CTimer::userPause && !CTimer::discErrorPause) {
        // The constant parts cancel, so a step is 0.001 times the random fraction plus 0.0015
        // times the wind. It is taken per call, not per unit of time, and each axis draws its own
        // random number.
        for (float* scroll : {&scrollU, &scrollV}) {
            *scroll += RandomFraction() * 0.001f - 0.0005f + (0.0015f * CWeather::wind + 0.0005f);
            if (*scroll >= 1.0f)
                *scroll = 0.0f;
        }
    }

    const uint32_t colour = WaterColour();
    kit::RenderStateSetRaster(sRaster);
    kit::RenderStateSet(kit::RenderState::FogEnable, 1);
    // One and zero make the water replace what lies behind it, without blending.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ZERO);
    CIm3DBuffer::Clear();

    // The map's square in blocks of 128 units.
    const auto blockOf = [](float coordinate) {
        return ClampedIndex((coordinate + kHalfWorld) / kBlock, 0, kBlocks - 1);
    };
    int32_t lowX = blockOf(camera.x - farRadius);
    // One block is added so that the far edge is covered; with the camera at 0 and a radius of
    // 1200 the span is 6 to 26.
    int32_t highX = ClampedIndex((camera.x + farRadius + kHalfWorld) / kBlock + 1.0f, 0, kBlocks - 1);
    int32_t lowY = blockOf(camera.y - farRadius);
    int32_t highY = ClampedIndex((camera.y + farRadius + kHalfWorld) / kBlock + 1.0f, 0, kBlocks - 1);
    // The range is cut at the camera's own block, which stays included because part of it may lie
    // ahead.
    switch (half) {
    case ViewHalf::TowardPlusX:
        lowX = blockOf(camera.x);
        break;
    case ViewHalf::TowardMinusX:
        highX = blockOf(camera.x);
        break;
    case ViewHalf::TowardPlusY:
        lowY = blockOf(camera.y);
        break;
    case ViewHalf::TowardMinusY:
        highY = blockOf(camera.y);
        break;
    case ViewHalf::All:
        break;
    }
    for (int32_t x = lowX; x <= highX; ++x)
        for (int32_t y = lowY; y <= highY; ++y)
            DrawCoarseBlock(x, y, camera, farRadius, nearRadius, colour);

    // The open sea beyond the square, in blocks of 256 centred at k x 256 - 3200.
    const auto centre = [](int32_t k) { return static_cast<float>(k) * kSeaBlock - 3200.0f; };
    const auto seaBlock = [&](float x, float y) {
        if (DistanceSqr2D(x, y, camera) <= farRadius * farRadius &&
            TheCamera.IsSphereVisible(CVector(x, y, 0.0f), kSeaSphere))
            DrawFlatQuad(x - kSeaBlock / 2.0f, y - kSeaBlock / 2.0f, 0.0f, kSeaBlock, colour);
    };
    // This strip runs the full width, corners included, so the two side strips below can start at
    // 5. A strip is skipped when the view faces away from it.
    if (half != ViewHalf::TowardPlusY)
        for (int32_t kx = 0; kx <= 25; ++kx)
            for (int32_t ky = 0; ky <= 4; ++ky)
                seaBlock(centre(kx), centre(ky));
    if (half != ViewHalf::TowardPlusX)
        for (int32_t ky = 5; ky <= 20; ++ky)
            for (int32_t kx = 0; kx <= 4; ++kx)
                seaBlock(centre(kx), centre(ky));
    if (half != ViewHalf::TowardMinusX)
        for (int32_t ky = 5; ky <= 20; ++ky)
            for (int32_t k = 0; k <= 4; ++k)
                seaBlock(3200.0f - static_cast<float>(k) * kSeaBlock, centre(ky));

    // The flat quads collected above are drawn here, so this has to come before the render states
    // go back to their defaults.
    CIm3DBuffer::Flush();
    WatchTheStillCamera();
    SetDefaultRenderStates();
}

void CWaterLevels::WatchTheStillCamera()
{
    // Returning here leaves stillPoint and stillSince as they were, so time spent under cover or
    // in other weather still counts if the camera has not moved.
    if (CCullZoneSet::RainBlockedAtCamera() || CCullZoneSet::RainBlockedAtPlayer() ||
        CWeather::newWeatherType != WEATHER_SUNNY || CClock::gameHours < 7 || CClock::gameHours > 19 || !sPatchPrepared)
        return;
    const CVector& camera = TheCamera.GetPosition();
    const uint32_t now = CTimer::timeInMilliseconds;
    const CVector moved = camera - stillPoint;
    // The sum of the three axis distances serves as a cheap measure; more than 1.5 restarts the
    // wait from the new place.
    if (std::fabs(moved.x) + std::fabs(moved.y) + std::fabs(moved.z) > 1.5f) {
        stillPoint = camera;
        stillSince = now;
        return;
    }
    // Needs over five seconds of stillness and over one second since the last particle. The
    // unsigned differences stay right when the millisecond counter wraps.
    if (now - stillSince <= 5000 || now - lastStillParticle <= 1000)
        return;
    const float angle = RandomFraction() * 6.2831855f;
    // Places the particle 90 to 150 units away in a random direction and, with the next line, 10
    // to 30 above the camera.
    const float distance = 90.0f + 60.0f * RandomFraction();
    const float rise = 10.0f + 20.0f * RandomFraction();
    const CVector position(camera.x + std::cos(angle) * distance, camera.y + std::sin(angle) * distance,
                           camera.z + rise);
    // Each horizontal speed lies between -1 and 1; there is no vertical part.
    const float speedX = 2.0f * RandomFraction() - 1.0f;
    const float speedY = 2.0f * RandomFraction() - 1.0f;
    CParticle::EmitWithDefaultColour(kStillParticle, position, CVector(speedX, speedY, 0.0f));
    lastStillParticle = now;
}
