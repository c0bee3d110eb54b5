// The stores that model records live in, started and stopped around a test: the built-in
// collision models, the texture dictionary store and the model information store; and the
// streamer that fills them, stopped after a test that started it.
#pragma once

#include "loading/CdStream.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"
#include "support/KitStreamWriter.h"
#include "world/CollisionTests.h"

namespace test {

inline void StartModelStores()
{
    CCollisionTests::BuildBuiltInModels();
    CTexDictionaryStore::Init();
    CModelInfoStore::Init();
}

inline void StopModelStores()
{
    CModelInfoStore::Shutdown();
    CTexDictionaryStore::Shutdown();
}

// A hierarchy model (a ped model with `ped`) of the id and name whose clump is read, as the
// streamer reads one, from the clump written of the description; null when the store or the
// reader refuses it.
inline CHierarchyModelInfo* LoadClumpModel(int32_t id, const char* name, const FixtureClump& clump, bool ped = false)
{
    CHierarchyModelInfo* model = ped ? static_cast<CHierarchyModelInfo*>(CModelInfoStore::AddPedModel(id))
                                     : CModelInfoStore::AddHierarchyModel(id);
    if (!model)
        return nullptr;
    model->SetName(name);
    const std::vector<uint8_t> bytes = WriteClump(clump);
    kit::Stream* stream = kit::Stream::OpenMemoryRead(bytes.data(), bytes.size());
    const bool read = CDataFileLoader::LoadStreamedClumpModel(*stream, id);
    kit::Stream::Close(stream);
    return read && model->GetRenderObject() ? model : nullptr;
}

// Takes every streamed id out of memory, stops the streamer and the disc reader, and puts the
// streamer's loaders back to none (a test that streams models hands it the game's, as src/game
// does at start-up); the kit is left without a current dictionary, since the one the
// conversions made current is gone.
inline void StopModelStreaming()
{
    for (int32_t id = 0; id < CModelStreamer::kNumRecords; ++id)
        CModelStreamer::UnloadModel(id);
    CModelStreamer::Shutdown();
    CdStream::Shutdown();
    CModelStreamer::SetLinks(CModelStreamerLinks{});
    kit::TexDictionarySetCurrent(nullptr);
}

}  // namespace test
