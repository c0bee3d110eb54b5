// A skin picture of the folder "skins": read by the kit's BMP reader over the file and over its
// bytes, and as the player's skin into the "skin" dictionary, released again.
#include "FuzzFolder.h"
#include "frontend/PlayerSkin.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/ImageRead.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool engine = kit::EngineInit(0);
    (void)engine;
    fuzz::GameFolder::Get().Write("skins/fuzz.bmp", data, size);
    kit::ImageDestroy(kit::ImageReadBmpBytes(data, size));

    CTexDictionaryStore::Init();
    CPlayerSkin::Initialise();
    kit::Texture* texture = CPlayerSkin::GetSkinTexture("fuzz");
    kit::Texture* again = CPlayerSkin::GetSkinTexture("fuzz");
    kit::TextureDestroy(again);
    kit::TextureDestroy(texture);
    CPlayerSkin::Shutdown();
    CTexDictionaryStore::Shutdown();
    return 0;
}
