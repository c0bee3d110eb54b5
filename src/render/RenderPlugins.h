// CRenderPlugins: the game's own data on the kit's atomics, clumps and frames, and the render
// callbacks that the model information chooses for its atomics.
//
// Every atomic carries one word (its model information, or a vehicle part's flags), every clump
// its fade-in alpha and every frame one word: on a clump's root frame the model information of the
// clump's model, on the frames below it the frame id that CHierarchyModelInfo::AssignFrameIds
// gives. The words are as wide as a pointer so that they can hold either.
//
// So far only the data and the ped and player-skin callbacks exist; the distance limits, the
// see-through lists (InitLists and ShutdownLists have nothing to do yet) and the vehicle callbacks
// come with the scene drawing.
#pragma once

#include <cstdint>

class CModelInfo;

// The game's own plug-in ids start at the visibility plug-in on atomics; the clumps' and frames'
// take the next two. The clip blending (anim/ClumpClipData.h) and the frame names
// (loading/FrameNames.h) take ids further up the same range.
constexpr uint32_t kGamePluginIdBase = 0x00F2E000;
constexpr uint32_t kVisibilityAtomicPluginId = kGamePluginIdBase;
constexpr uint32_t kVisibilityClumpPluginId = kGamePluginIdBase + 1;
constexpr uint32_t kVisibilityFramePluginId = kGamePluginIdBase + 2;

namespace kit {
struct Atomic;
struct Camera;
struct Clump;
struct Frame;
}  // namespace kit

class CRenderPlugins
{
public:
    using Word = uintptr_t;

    static constexpr int32_t kOpaqueAlpha = 255;

    // ---- registration and the see-through lists ------------------------------------------------
    // Registers the atomic, clump and frame data under their ids; false when the kit refuses one.
    static bool Register();
    // Creates the see-through lists; start of the render side.
    static void InitLists();
    // Frees the see-through lists; end of the render side.
    static void ShutdownLists();
    // Remembers the camera of the frame and computes the distance limits from it.
    static void SetRenderCamera(kit::Camera* camera);

    // ---- atomics -------------------------------------------------------------------------------
    static void SetAtomicModelInfo(kit::Atomic* atomic, CModelInfo* model);
    // The atomic's word: its model information or its part flags; 0 without the plug-in.
    static Word GetAtomicModelInfo(const kit::Atomic* atomic);
    // Null means the kit's default atomic drawing.
    static void SetAtomicRenderCallback(kit::Atomic* atomic, kit::Atomic* (*callback)(kit::Atomic*));

    // ---- frames and clumps ---------------------------------------------------------------------
    static void SetFrameModelInfo(kit::Frame* frame, Word word);
    // 0 for a frame without the plug-in (or none).
    static Word GetFrameModelInfo(const kit::Frame* frame);
    // The word of the clump's root frame becomes the model.
    static void SetClumpModelInfo(kit::Clump* clump, CModelInfo* model);
    static void SetClumpAlpha(kit::Clump* clump, int32_t alpha);
    // kOpaqueAlpha for a clump without the plug-in.
    static int32_t GetClumpAlpha(const kit::Clump* clump);

    // ---- atomic render callbacks ---------------------------------------------------------------
    // A ped's high-detail and low-detail atomics, and the player's atomics with the chosen skin.
    // Until the render camera sets the ped detail distance each frame every ped counts as near:
    // the high-detail atomics draw by default and the low-detail ones not at all.
    static kit::Atomic* RenderPedHiDetail(kit::Atomic* atomic);
    static kit::Atomic* RenderPedLoDetail(kit::Atomic* atomic);
    static kit::Atomic* RenderWithPlayerSkin(kit::Atomic* atomic);
};
