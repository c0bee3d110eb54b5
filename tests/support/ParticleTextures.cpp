/*
 * Fills a texture dictionary with small placeholder textures, so that code looking textures up by
 * name finds them. Only the names carry meaning: no pixels are written here.
 */
#include "support/ParticleTextures.h"

#include "loading/TexDictionaryStore.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"

namespace test {

int32_t MakeParticleDictionary()
{
    // A negative slot means the store gave none, so nothing is created.
    const int32_t slot = CTexDictionaryStore::AddSlot("particle");
    if (slot < 0)
        return -1;
    // The dictionary has to exist before its pointer is fetched, because the lambda below captures
    // that pointer once for all the textures.
    CTexDictionaryStore::CreateEmptyDictionary(slot);
    kit::TexDictionary* dictionary = CTexDictionaryStore::GetDictionary(slot);
    const auto add = [dictionary](const char* name) {
        kit::Raster* raster = kit::RasterCreate(2, 2, 32, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888);
        if (!raster)
            return false;
        kit::Texture* texture = kit::TextureCreate(raster);
        kit::TextureSetName(texture, name);
        kit::TexDictionaryAddTexture(dictionary, texture);
        return true;
    };
    // Each name list is added in turn, and the first raster that cannot be created ends the work
    // with -1.
    for (const char* name : kParticleTextureNames)
        if (!add(name))
            return -1;
    for (const char* name : kShadowTextureNames)
        if (!add(name))
            return -1;
    for (const char* name : kSkyTextureNames)
        if (!add(name))
            return -1;
    for (const char* name : kLitterTextureNames)
        if (!add(name))
            return -1;
    for (const char* name : kSkidTextureNames)
        if (!add(name))
            return -1;
    for (const char* name : kWeaponEffectTextureNames)
        if (!add(name))
            return -1;
    return slot;
}

}  // namespace test
