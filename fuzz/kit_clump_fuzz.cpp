// The kit's binary stream holding a clump (frames and their names, geometry with its materials
// and textures, atomics, skins, hierarchies and every plug-in chunk): read as a model file that
// gives its atomics and its clump to the models named by its frames, as a plain clump, and as the
// streamer reads a model out of the archive, whole or in two steps.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "loading/AtomicModelInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Stream.h"

namespace {

constexpr int32_t kAtomicModel = 100;
constexpr int32_t kClumpModel = 110;
constexpr int32_t kPedModel = 111;
constexpr int32_t kVehicleModel = 112;

void DeclareModels()
{
    fuzz::DeclareModels(CModelInfoStore::AddAtomicModel, kAtomicModel, {"box", "frame1", "frame2", "root", "crate"});
    fuzz::DeclareModels(CModelInfoStore::AddHierarchyModel, kClumpModel, {"clump"});
    fuzz::DeclareModels(CModelInfoStore::AddPedModel, kPedModel, {"ped"});
    fuzz::DeclareModels(CModelInfoStore::AddVehicleModel, kVehicleModel, {"car"});
}

// Each streamed read on a stream of its own over the input.
template <class Read> void Streamed(const uint8_t* data, size_t size, Read&& read)
{
    kit::Stream* stream = kit::Stream::OpenMemoryRead(data, size);
    read(*stream);
    kit::Stream::Close(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("MODELS/FUZZ.DFF", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::Models);
    DeclareModels();
    CDataFileLoader::LoadAtomicFile("MODELS\\FUZZ.DFF");
    CDataFileLoader::LoadClumpFile("MODELS\\FUZZ.DFF");
    kit::ClumpDestroy(CDataFileLoader::ReadClumpFromFile("MODELS\\FUZZ.DFF"));
    Streamed(data, size, [](kit::Stream& s) { CDataFileLoader::LoadStreamedAtomicModel(s, kAtomicModel + 4); });
    for (int32_t id : {kClumpModel, kPedModel, kVehicleModel})
        Streamed(data, size, [id](kit::Stream& s) { CDataFileLoader::LoadStreamedClumpModel(s, id); });
    Streamed(data, size, [](kit::Stream& s) {
        if (CDataFileLoader::StartBigClump(s, kVehicleModel + 0))
            CDataFileLoader::FinishBigClump(s, kVehicleModel);
    });
    return 0;
}
