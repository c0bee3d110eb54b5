// Reading a 2,000-triangle clump (1,200 prelit, textured vertices with normals, three materials)
// from memory, what the streamer pays for each model it loads, against copying the same arrays
// out of the same bytes into arrays of their own, allocated for the copy. `ratio` is the read's
// time over the copy's (goal: at most 5); `allocations` counts the heap allocations of one read.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CountingAllocator.h"
#include "SideBySide.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Stream.h"
#include "support/KitStreamWriter.h"

namespace {

constexpr int kVertices = 1200;
constexpr int kTriangles = 2000;

kit::Clump* ReadClump(const std::vector<uint8_t>& bytes)
{
    kit::Stream* stream = kit::Stream::OpenMemoryRead(bytes.data(), bytes.size());
    kit::ChunkHeader header;
    kit::Clump* clump = nullptr;
    if (stream->FindChunk(kit::CHUNK_CLUMP, &header))
        clump = kit::ClumpStreamRead(*stream, header);
    kit::Stream::Close(stream);
    return clump;
}

void BM_ReadClumpAgainstCopyingItsArrays(benchmark::State& state)
{
    test::FixtureClump fixture = test::MakeFixtureClump(4, 1);
    fixture.geometries[0].vertices = kVertices;
    fixture.geometries[0].triangles = kTriangles;
    fixture.geometries[0].normals = true;
    fixture.geometries[0].prelit = true;
    fixture.geometries[0].textured = true;
    fixture.geometries[0].materials = 3;
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    // The arrays of the clump, by their sizes in bytes: prelit colours, texture coordinates,
    // triangles, positions, normals and the meshes' indices.
    const size_t sizes[] = {size_t(kVertices) * 4,  size_t(kVertices) * 8,  size_t(kTriangles) * 8,
                            size_t(kVertices) * 12, size_t(kVertices) * 12, size_t(kTriangles) * 12};

    gAllocations = 0;
    gCounting = true;
    kit::Clump* counted = ReadClump(bytes);
    gCounting = false;
    const long allocations = gAllocations;
    if (!counted) {
        state.SkipWithError("the clump could not be read");
        return;
    }
    kit::ClumpDestroy(counted);

    bench::RunSideBySide(
        state, "copy",
        [&] {
            size_t at = 0;
            for (size_t size : sizes) {
                std::vector<uint8_t> array(size);
                std::memcpy(array.data(), bytes.data() + at, size);
                benchmark::DoNotOptimize(array.data());
                at += size;
            }
            return true;
        },
        "read",
        [&] {
            kit::Clump* clump = ReadClump(bytes);
            benchmark::DoNotOptimize(clump);
            kit::ClumpDestroy(clump);
            return clump != nullptr;
        },
        "the clump could not be read");
    state.counters["allocations"] = double(allocations);
    state.counters["clump_bytes"] = double(bytes.size());
}
BENCHMARK(BM_ReadClumpAgainstCopyingItsArrays)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
