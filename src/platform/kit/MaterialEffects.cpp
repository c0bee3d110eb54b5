/*
 * Keeps an on/off word in the extension block of atomics and a MaterialEffect in that of
 * materials, through callbacks handed to the plug-in registry. AttachMaterialEffectsPlugin has to
 * succeed first; until then the slot lookups give null and the public calls change nothing. The
 * registry runs the callbacks as objects are created, cloned, streamed and destroyed, while the
 * public functions edit the same data in place. A stored effect holds one texture reference, so
 * code that replaces its texture pointer also drops the old reference.
 */
#include "platform/kit/MaterialEffects.h"

#include <new>

#include "platform/kit/Atomic.h"
#include "platform/kit/Material.h"
#include "platform/kit/Stream.h"
#include "platform/kit/StreamScope.h"
#include "platform/kit/Texture.h"

namespace kit {

namespace {

// ---- on atomics: one word, 1 while effects are on ----

void ConstructSwitch(void*, void* data, int32_t)
{
    *static_cast<uint32_t*>(data) = 0;
}

void CopySwitch(void*, void* destination, const void*, const void* source, int32_t)
{
    *static_cast<uint32_t*>(destination) = *static_cast<const uint32_t*>(source);
}

bool ReadSwitch(Stream& stream, int32_t, void*, void* data, int32_t)
{
    uint32_t enabled = 0;
    if (!stream.ReadU32(enabled))
        return false;
    *static_cast<uint32_t*>(data) = enabled ? 1 : 0;
    return true;
}

int32_t SwitchSize(const void*, const void* data, int32_t)
{
    // Off gives 0 bytes and so no chunk; an atomic read without one keeps the 0 of
    // ConstructSwitch.
    return *static_cast<const uint32_t*>(data) ? 4 : 0;
}

bool WriteSwitch(Stream& stream, int32_t, const void*, const void*, int32_t)
{
    // Runs only after SwitchSize answered 4, that is for a switch that is on, so the constant
    // matches the data.
    return stream.WriteU32(1);
}

// ---- on materials: the effect ----

MaterialEffect& Effect(void* data)
{
    return *static_cast<MaterialEffect*>(data);
}

const MaterialEffect& Effect(const void* data)
{
    return *static_cast<const MaterialEffect*>(data);
}

void ConstructEffect(void*, void* data, int32_t)
{
    new (data) MaterialEffect();
}

void DestroyEffect(void*, void* data, int32_t)
{
    TextureDestroy(Effect(data).texture);
    Effect(data).~MaterialEffect();
}

void CopyEffect(void*, void* destination, const void*, const void* source, int32_t)
{
    // The clone drops what it held, then counts a reference of its own, since the plain assignment
    // copies the texture pointer without counting it. The frame pointer is shared and stays
    // uncounted.
    TextureDestroy(Effect(destination).texture);
    Effect(destination) = Effect(source);
    TextureAddRef(Effect(destination).texture);
}

bool ReadEffect(Stream& stream, int32_t, void*, void* data, int32_t)
{
    // Parsed into a local first, so a failed read leaves the material's effect as it was.
    MaterialEffect read;
    if (!stream.ReadU32(read.type))
        return false;
    if (read.type == MATERIAL_EFFECT_ENVIRONMENT_MAP) {
        uint32_t frameBufferAlpha = 0, hasTexture = 0;
        if (!stream.ReadF32(read.coefficient) || !stream.ReadU32(frameBufferAlpha) || !stream.ReadU32(hasTexture))
            return false;
        read.frameBufferAlpha = frameBufferAlpha != 0;
        ChunkHeader header;
        if (hasTexture &&
            (!ReadExpectedHeader(stream, CHUNK_TEXTURE, header) || !TextureStreamRead(stream, header, read.texture)))
            return false;
    } else {
        read.type = MATERIAL_EFFECT_NONE;  // effects the kit does not know are dropped
    }
    MaterialEffect& effect = Effect(data);
    // The old reference goes only now that the read has succeeded, and the new one passes to the
    // slot without another count. The frame is not streamed, so it ends up null.
    TextureDestroy(effect.texture);
    effect = read;
    return true;
}

// The texture chunk's size is found by writing it aside (its layout is the same in every version).
int32_t TextureChunkSize(const Texture* texture)
{
    Stream* scratch = Stream::OpenMemoryWrite();
    const bool written = TextureStreamWrite(texture, *scratch);
    const int32_t size = written ? int32_t(scratch->Size()) : -1;
    Stream::Close(scratch);
    return size;
}

int32_t EffectSize(const void*, const void* data, int32_t)
{
    const MaterialEffect& effect = Effect(data);
    if (effect.type != MATERIAL_EFFECT_ENVIRONMENT_MAP)
        return 0;
    // The 16 is four 4-byte words (type, coefficient, alpha flag, texture flag), so a texture
    // chunk of 100 bytes gives 116. A texture that cannot be written gives 0, which leaves out the
    // whole effect chunk.
    const int32_t texture = effect.texture ? TextureChunkSize(effect.texture) : 0;
    return texture < 0 ? 0 : 16 + texture;
}

bool WriteEffect(Stream& stream, int32_t, const void*, const void* data, int32_t)
{
    const MaterialEffect& effect = Effect(data);
    return stream.WriteU32(effect.type) && stream.WriteF32(effect.coefficient) &&
           stream.WriteU32(effect.frameBufferAlpha ? 1 : 0) && stream.WriteU32(effect.texture ? 1 : 0) &&
           (!effect.texture || TextureStreamWrite(effect.texture, stream));
}

void* MaterialSlot(const Material* material)
{
    // The offset is -1 before registration, which PluginData turns into null. The const_cast lets
    // const and non-const callers share one lookup.
    return const_cast<void*>(PluginData(material, PluginOffset(ObjectType::Material, kMaterialEffectsPluginId)));
}

void* AtomicSlot(const Atomic* atomic)
{
    return const_cast<void*>(PluginData(atomic, PluginOffset(ObjectType::Atomic, kMaterialEffectsPluginId)));
}

}  // namespace

bool AttachMaterialEffectsPlugin()
{
    // Each type's data comes before its stream callbacks, as RegisterPluginStream refuses an
    // unknown id. The chain stops at the first refusal and leaves earlier registrations in place.
    return RegisterPlugin(ObjectType::Atomic, 4, kMaterialEffectsPluginId, ConstructSwitch, nullptr, CopySwitch) >= 0 &&
           RegisterPluginStream(ObjectType::Atomic, kMaterialEffectsPluginId, ReadSwitch, WriteSwitch, SwitchSize) >=
               0 &&
           RegisterPlugin(ObjectType::Material, int32_t(sizeof(MaterialEffect)), kMaterialEffectsPluginId,
                          ConstructEffect, DestroyEffect, CopyEffect) >= 0 &&
           RegisterPluginStream(ObjectType::Material, kMaterialEffectsPluginId, ReadEffect, WriteEffect, EffectSize) >=
               0;
}

bool AtomicEnableMaterialEffects(Atomic* atomic, bool enabled)
{
    void* data = AtomicSlot(atomic);
    if (!data)
        return false;
    *static_cast<uint32_t*>(data) = enabled ? 1 : 0;
    return true;
}

bool AtomicMaterialEffectsEnabled(const Atomic* atomic)
{
    const void* data = AtomicSlot(atomic);
    return data && *static_cast<const uint32_t*>(data) != 0;
}

bool MaterialSetEnvironmentMap(Material* material, Texture* texture, Frame* frame, bool frameBufferAlpha,
                               float coefficient)
{
    void* data = MaterialSlot(material);
    if (!data)
        return false;
    MaterialEffect& effect = Effect(data);
    // Counted up before the old one is dropped: setting the texture the effect already holds could
    // otherwise destroy it at its last reference.
    TextureAddRef(texture);
    TextureDestroy(effect.texture);
    effect.type = MATERIAL_EFFECT_ENVIRONMENT_MAP;
    effect.texture = texture;
    effect.frame = frame;
    effect.frameBufferAlpha = frameBufferAlpha;
    effect.coefficient = coefficient;
    return true;
}

void MaterialClearEffect(Material* material)
{
    if (void* data = MaterialSlot(material)) {
        TextureDestroy(Effect(data).texture);
        Effect(data) = MaterialEffect{};
    }
}

const MaterialEffect* MaterialGetEffect(const Material* material)
{
    const void* data = MaterialSlot(material);
    return data ? &Effect(data) : nullptr;
}

}  // namespace kit
