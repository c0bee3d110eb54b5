// Reading a 2,000-triangle clump from memory: what the streamer pays for each model it loads.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/kit/Clump.h"
#include "platform/kit/Stream.h"
#include "support/KitStreamWriter.h"

namespace {

void BM_ReadClumpFromMemory(benchmark::State& state)
{
    test::FixtureClump fixture = test::MakeFixtureClump(4, 1);
    fixture.geometries[0].vertices = 1200;
    fixture.geometries[0].triangles = 2000;
    fixture.geometries[0].normals = true;
    fixture.geometries[0].prelit = true;
    fixture.geometries[0].textured = true;
    fixture.geometries[0].materials = 3;
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    for (auto _ : state) {
        kit::Stream* stream = kit::Stream::OpenMemoryRead(bytes.data(), bytes.size());
        kit::ChunkHeader header;
        kit::Clump* clump = nullptr;
        if (stream->FindChunk(kit::CHUNK_CLUMP, &header))
            clump = kit::ClumpStreamRead(*stream, header);
        if (!clump)
            state.SkipWithError("the clump could not be read");
        benchmark::DoNotOptimize(clump);
        kit::ClumpDestroy(clump);
        kit::Stream::Close(stream);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadClumpFromMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
