// CRenderPlugins: the game's own data on the kit's atomics, clumps and frames, the render
// callbacks that the model information chooses for its atomics, and the two see-through lists
// that are drawn late, far to near.
//
// Every atomic carries one word (its model information, or a vehicle part's VehicleAtomicFlags),
// every clump its fade-in alpha and every frame one word: on a clump's root frame the model
// information of the clump's model, on the frames below it the frame id that
// CHierarchyModelInfo::AssignFrameIds gives. The words are as wide as a pointer so that they can
// hold either.
//
// Once a frame, SetRenderCamera remembers the camera's position and works out the squared distance
// limits that the callbacks compare with: which level of detail a vehicle or ped draws, how far
// vehicle parts that face away from the camera are left out, and whether a see-through part is
// sorted into the atomic list (drawn with its vehicle) instead of drawn at once.
#pragma once

#include <cstdint>

class CEntity;
class CModelInfo;
class CSortedEntityList;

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

// The part flags in the atomic word of a vehicle part; the vehicle model information sets them and
// the vehicle callbacks read them (the facing bits say which way the part looks in the vehicle).
enum VehicleAtomicFlags : uint32_t
{
    VEHICLE_ATOMIC_INTACT = 0x01,            // the intact look of a damageable part ("_ok")
    VEHICLE_ATOMIC_DAMAGED = 0x02,           // its damaged look ("_dam")
    VEHICLE_ATOMIC_FACES_LEFT = 0x04,        // faces along the side axis, negated
    VEHICLE_ATOMIC_FACES_RIGHT = 0x08,       // faces along the side axis
    VEHICLE_ATOMIC_FACES_FRONT = 0x10,       // faces along the forward axis
    VEHICLE_ATOMIC_FACES_REAR = 0x20,        // faces along the forward axis, negated
    VEHICLE_ATOMIC_SORT_BY_DISTANCE = 0x40,  // a see-through part sorts by its distance alone
    VEHICLE_ATOMIC_WINDOW = 0x80,            // given by the windscreen rows; read by the vehicles
    VEHICLE_ATOMIC_CULL_ANY_AWAY = 0x100,    // a part facing away is left out whatever the ratio
    VEHICLE_ATOMIC_ADD_BACKWARD = 0x200,     // adds the forward component, negated
    VEHICLE_ATOMIC_ADD_FORWARD = 0x400,      // adds the forward component
    VEHICLE_ATOMIC_NEVER_CULL = 0x800,       // never left out for facing away
};

class CRenderPlugins
{
public:
    using Word = uintptr_t;
    using RenderCallback = kit::Atomic* (*)(kit::Atomic*);

    static constexpr int32_t kOpaqueAlpha = 255;
    static constexpr int32_t kAlphaAtomicCapacity = 20;
    static constexpr int32_t kAlphaEntityCapacity = 150;

    // The squared distances the callbacks compare with (SetRenderCamera).
    struct DistanceLimits
    {
        float vehicleFacingCull;  // beyond it vehicle parts facing away are left out
        float carDetail;          // cars: high detail nearer, low detail at and beyond
        float nearPart;           // plane parts: near parts nearer, middle ones at and beyond
        float bigVehicleDetail;   // boats, trains and planes: high detail nearer
        float pedDetail;          // peds: high detail nearer, low detail at and beyond
    };

    // ---- registration and the see-through lists ------------------------------------------------
    // Registers the atomic, clump and frame data under their ids; false when the kit refuses one.
    static bool Register();
    // Makes the see-through lists (20 parts, 150 entities); start of the render side.
    static void InitLists();
    // Frees the see-through lists and forgets the render camera; end of the render side.
    static void ShutdownLists();
    // Remembers the camera of the frame and its position (of its frame's modelling matrix, or of
    // its placement when it has no frame) and works out the distance limits from the game
    // camera's two level-of-detail scales and its active view. Null keeps the last position.
    static void SetRenderCamera(kit::Camera* camera);
    static const DistanceLimits& GetDistanceLimits();
    // Squared distance from the frame's world position to the camera position; 0 without a frame.
    static float SqDistanceToCamera(kit::Frame* frame);

    // ---- atomics -------------------------------------------------------------------------------
    // Stores the model in the atomic's word; an atomic or timed model drawn one-sided (model flag
    // 0x4) makes the atomic draw through RenderOneSided.
    static void SetAtomicModelInfo(kit::Atomic* atomic, CModelInfo* model);
    // The atomic's word: its model information or its part flags; 0 without the plug-in.
    static Word GetAtomicModelInfo(const kit::Atomic* atomic);
    // OR the bits into the atomic's word / take them out of it.
    static void SetAtomicFlags(kit::Atomic* atomic, uint32_t bits);
    static void ClearAtomicFlags(kit::Atomic* atomic, uint32_t bits);
    // Null means the kit's default atomic drawing.
    static void SetAtomicRenderCallback(kit::Atomic* atomic, RenderCallback callback);

    // ---- frames and clumps ---------------------------------------------------------------------
    static void SetFrameModelInfo(kit::Frame* frame, Word word);
    // 0 for a frame without the plug-in (or none).
    static Word GetFrameModelInfo(const kit::Frame* frame);
    // The word of the clump's root frame becomes the model.
    static void SetClumpModelInfo(kit::Clump* clump, CModelInfo* model);
    static void SetClumpAlpha(kit::Clump* clump, int32_t alpha);
    // kOpaqueAlpha for a clump without the plug-in (or none).
    static int32_t GetClumpAlpha(const kit::Clump* clump);

    // ---- the see-through lists -----------------------------------------------------------------
    // False (nothing listed) when the list is full.
    static bool AddAlphaAtomic(kit::Atomic* atomic, float key);
    static bool AddAlphaEntity(CEntity* entity, float key);
    static void ClearAlphaAtomicList();
    static void ClearAlphaEntityList();
    // The see-through entity list, to walk (near to far from its first entry).
    static const CSortedEntityList& GetAlphaEntityList();
    // The listed parts far to near, each by the kit's default drawing.
    static void DrawAlphaAtomicList();
    // The listed entities far to near: a fading one through RenderFading at its key, the others
    // through the renderer's entity drawing; depth writes are off around a model with flag 0x400.
    static void DrawAlphaEntityList();

    // ---- drawing with alpha --------------------------------------------------------------------
    // Draws by default with every material's alpha at `alpha` (back at 255 afterwards).
    static void RenderWithAlpha(kit::Atomic* atomic, int32_t alpha);
    // Draws an atomic model's atomic fading out over the 20 units past its draw distance, at
    // `distance` from the camera; an additive model adds its colour instead.
    static void RenderFading(kit::Atomic* atomic, float distance);

    // ---- atomic render callbacks ---------------------------------------------------------------
    // Each draws (by the kit's default drawing at the end) or leaves the atomic out this time.
    // The distance is that of the atomic's clump to the camera; an atomic without a clump, or a
    // wheel without a model in its word, draws by default.
    static kit::Atomic* RenderWheelByDistance(kit::Atomic* atomic);
    static kit::Atomic* RenderOneSided(kit::Atomic* atomic);
    static kit::Atomic* RenderVehicleLoDetail(kit::Atomic* atomic);
    static kit::Atomic* RenderVehicleHiDetail(kit::Atomic* atomic);
    static kit::Atomic* RenderVehicleHiDetailAlpha(kit::Atomic* atomic);
    static kit::Atomic* RenderBigVehicleHiDetail(kit::Atomic* atomic);
    static kit::Atomic* RenderBigVehicleHiDetailAlpha(kit::Atomic* atomic);
    static kit::Atomic* RenderBigVehicleLoDetail(kit::Atomic* atomic);
    static kit::Atomic* RenderVehicleNearPart(kit::Atomic* atomic);
    static kit::Atomic* RenderVehicleMidPart(kit::Atomic* atomic);
    static kit::Atomic* RenderVehicleNearPartAlpha(kit::Atomic* atomic);
    static kit::Atomic* RenderVehicleMidPartAlpha(kit::Atomic* atomic);
    static kit::Atomic* RenderVehicleWithinBigLimit(kit::Atomic* atomic);
    static kit::Atomic* RenderPedLoDetail(kit::Atomic* atomic);
    static kit::Atomic* RenderPedHiDetail(kit::Atomic* atomic);
    static kit::Atomic* RenderWithPlayerSkin(kit::Atomic* atomic);
};
