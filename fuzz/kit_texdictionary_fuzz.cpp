// The kit's binary stream holding a texture dictionary of native textures: read as a dictionary
// file, and into a slot of the dictionary store whole and in the streamer's two steps.
#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("MODELS/FUZZ.TXD", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::Models);
    kit::TexDictionaryDestroy(CDataFileLoader::LoadTexDictionaryFile("MODELS\\FUZZ.TXD"));

    const int32_t whole = CTexDictionaryStore::AddSlot("whole");
    CTexDictionaryStore::LoadFromFile(whole, "MODELS\\FUZZ.TXD");
    const int32_t stepped = CTexDictionaryStore::AddSlot("stepped");
    kit::Stream* stream = kit::Stream::OpenMemoryRead(data, size);
    if (CTexDictionaryStore::StartReadDictionary(stepped, *stream))
        CTexDictionaryStore::FinishReadDictionary(stepped, *stream);
    kit::Stream::Close(stream);
    return 0;
}
