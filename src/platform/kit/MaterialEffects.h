// The kit's material-effects plug-in: an effect switch on atomics and an effect on materials
// (the environment map). Data only; the device applies the effect when it draws.
#pragma once

#include <cstdint>

namespace kit {

struct Atomic;
struct Frame;
struct Material;
struct Texture;

constexpr uint32_t kMaterialEffectsPluginId = 0x0120;

enum : uint32_t
{
    MATERIAL_EFFECT_NONE = 0,
    MATERIAL_EFFECT_ENVIRONMENT_MAP = 2,
};

struct MaterialEffect
{
    uint32_t type = MATERIAL_EFFECT_NONE;
    float coefficient = 0.0f;
    bool frameBufferAlpha = false;
    Texture* texture = nullptr;  // a reference of the effect's own
    Frame* frame = nullptr;      // the frame the map is seen from; not owned
};

// Registers the effect data on atomics and materials with their stream chunks. False when the
// kit refuses.
bool AttachMaterialEffectsPlugin();
// Both do nothing and answer false without the plug-in.
bool AtomicEnableMaterialEffects(Atomic* atomic, bool enabled);
bool AtomicMaterialEffectsEnabled(const Atomic* atomic);
// The environment-map effect with its texture (a reference is taken), frame, frame-buffer alpha
// and coefficient. False without the plug-in.
bool MaterialSetEnvironmentMap(Material* material, Texture* texture, Frame* frame, bool frameBufferAlpha,
                               float coefficient);
// No effect on the material (its texture reference is dropped).
void MaterialClearEffect(Material* material);
// The material's effect, or null without the plug-in.
const MaterialEffect* MaterialGetEffect(const Material* material);

}  // namespace kit
