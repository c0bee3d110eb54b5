/*
 * Attaches a word or an alpha to the kit's atomics, clumps and frames, decides by distance and
 * facing whether an atomic draws, and keeps the two sorted lists in which see-through parts and
 * entities wait. Register and InitLists come first; after that SetRenderCamera sets
 * gCameraPosition and gLimits, which the distance and facing tests read, so it has to run before a
 * frame's drawing. The vehicle and ped detail callbacks are each one call to RenderByDistance,
 * differing in their range, facing test and way of drawing. Drawing a list leaves it filled, so
 * the caller clears it before filling it anew.
 */
#include "render/RenderPlugins.h"

#include <cmath>
#include <cstring>

#include "camera/Camera.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfo.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Material.h"
#include "platform/kit/Plugin.h"
#include "platform/kit/RenderState.h"
#include "render/KitHelpers.h"
#include "render/SceneLights.h"
#include "render/SortedEntityList.h"
#include "render/WorldRenderer.h"
#include "world/Entity.h"

namespace {

// Distances (before squaring) of the limits, in units of a level-of-detail scale.
constexpr float kVehicleFacingCullDistance = 20.0f;  // first scale
// Already squared (1000 units) and not multiplied by a scale, unlike the distances around it.
constexpr float kTopDownFacingCull = 1000000.0f;     // squared, in the top-down views
constexpr float kCarDetailDistance = 70.0f;          // second scale
constexpr float kNearPartDistance = 60.0f;           // second scale
constexpr float kBigVehicleDetailDistance = 150.0f;  // second scale
constexpr float kPedDetailDistance = 25.0f;          // first scale

// A part whose facing value passes this share of its squared distance faces away enough to cull.
constexpr float kFacingRatio = 0.1f;
// A sort-by-distance part sits just nearer than its vehicle's other parts of the same distance.
constexpr float kSortByDistanceBias = 0.0001f;

// A one-sided atomic seen from behind within this distance still draws.
constexpr float kOneSidedNearDistance = 8.0f;
// Compared with the cosine between the view direction and the atomic's second axis: -0.3 is about
// 107 degrees, so an atomic seen nearly edge-on still draws.
constexpr float kOneSidedBackRatio = -0.3f;

// Fading atomics fade out over this band past their draw distance.
constexpr float kFadeBand = 20.0f;
// The inverse of kFadeBand (1 / 20); change both together or the fade no longer ends where the
// band does.
constexpr float kFadePerUnit = 0.05f;

CSortedEntityList gAlphaAtomicList;
CSortedEntityList gAlphaEntityList;
kit::Camera* gRenderCamera = nullptr;
// The origin of all distances and facing values worked out below.
kit::V3d gCameraPosition;

// The limits are squared so that the callbacks can compare them with a squared distance and need
// no square root. With both scales at 1 they are 400 for facing, 4900 for cars, 3600 for near
// parts, 22500 for big vehicles and 625 for peds; a second scale of 1.5 moves the car limit to 105
// units, 11025 squared.
CRenderPlugins::DistanceLimits LimitsFor(float scale, float secondScale, bool topDown)
{
    auto squared = [](float d) { return d * d; };
    CRenderPlugins::DistanceLimits limits;
    limits.vehicleFacingCull = topDown ? kTopDownFacingCull : squared(kVehicleFacingCullDistance * scale);
    limits.carDetail = squared(kCarDetailDistance * secondScale);
    limits.nearPart = squared(kNearPartDistance * secondScale);
    limits.bigVehicleDetail = squared(kBigVehicleDetailDistance * secondScale);
    limits.pedDetail = squared(kPedDetailDistance * scale);
    return limits;
}

// Until the first frame's camera, the limits of scales 1.
CRenderPlugins::DistanceLimits gLimits = LimitsFor(1.0f, 1.0f, false);

// ---- plug-in data ----------------------------------------------------------------------------------

void ZeroWord(void*, void* data, int32_t size)
{
    // A zero word reads as no model and no part flags, so a new atomic passes through
    // AtomicModelOf as null until a word is stored.
    std::memset(data, 0, size_t(size));
}

// A clump starts opaque, so RenderWithClumpAlpha draws it by default until SetClumpAlpha lowers
// the value.
void OpaqueAlpha(void*, void* data, int32_t)
{
    const int32_t alpha = CRenderPlugins::kOpaqueAlpha;
    std::memcpy(data, &alpha, sizeof(alpha));
}

// A plain byte copy: the copy of an atomic or frame points at the same model as its source, and no
// destructor is registered because the word does not own the model.
void CopyData(void*, void* destinationData, const void*, const void* sourceData, int32_t size)
{
    std::memcpy(destinationData, sourceData, size_t(size));
}

// Gives 0 when the object has no data under this id. The bytes are copied out instead of read
// through a cast pointer, so the plug-in data needs no particular alignment.
template <class T> CRenderPlugins::Word ReadWord(const T* object, uint32_t id, kit::ObjectType type)
{
    const void* data = kit::PluginData(object, kit::PluginOffset(type, id));
    CRenderPlugins::Word word = 0;
    if (data)
        std::memcpy(&word, data, sizeof(word));
    return word;
}

// Does nothing when the object has no data under this id; the caller is not told.
template <class T> void WriteWord(T* object, uint32_t id, kit::ObjectType type, CRenderPlugins::Word word)
{
    if (void* data = kit::PluginData(object, kit::PluginOffset(type, id)))
        std::memcpy(data, &word, sizeof(word));
}

// ---- small kit helpers -------------------------------------------------------------------------------

float Dot(const kit::V3d& a, const kit::V3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Points from the camera to the point, so a positive dot product with an axis means that the axis
// looks away from the camera.
kit::V3d FromCamera(const kit::V3d& point)
{
    return {point.x - gCameraPosition.x, point.y - gCameraPosition.y, point.z - gCameraPosition.z};
}

kit::Frame* ClumpFrameOf(const kit::Atomic* atomic)
{
    return atomic->clump ? kit::ClumpGetFrame(atomic->clump) : nullptr;
}

// The model information in an atomic's word when it is an atomic or timed model; null otherwise.
CAtomicModelInfo* AtomicModelOf(const kit::Atomic* atomic)
{
    // The word is followed as a pointer here, so this may be used only on atomics whose word holds
    // a model or 0. On a vehicle part the word is a set of flags, and reading a kind through it
    // would read a meaningless address.
    auto* model = reinterpret_cast<CModelInfo*>(CRenderPlugins::GetAtomicModelInfo(atomic));
    if (!model || (model->kind != MODEL_KIND_ATOMIC && model->kind != MODEL_KIND_TIMED))
        return nullptr;
    return static_cast<CAtomicModelInfo*>(model);
}

// Here the data is the address of an alpha byte, while SetMaterialTexture gets the texture pointer
// itself as its data.
bool SetMaterialAlpha(kit::Material* material, void* data)
{
    material->colour.alpha = *static_cast<const uint8_t*>(data);
    return true;
}

bool SetMaterialTexture(kit::Material* material, void* data)
{
    kit::MaterialSetTexture(material, static_cast<kit::Texture*>(data));
    return true;
}

void SetAllMaterialAlpha(kit::Geometry* geometry, uint8_t alpha)
{
    kit::GeometryForAllMaterials(geometry, SetMaterialAlpha, &alpha);
}

// Draws `atomic` with `geometry`'s materials (modulated) at `alpha`: the geometry's flags and the
// materials' alpha are put back afterwards.
void RenderGeometryWithAlpha(kit::Atomic* atomic, kit::Geometry* geometry, uint8_t alpha)
{
    // The default drawing uses the geometry the atomic holds, so `geometry` must already be the
    // atomic's own. The modulate flag makes the material colour, and with it the alpha, count in
    // the drawing. Flags and materials belong to the geometry, which other atomics may share,
    // hence the restoring; the alpha goes back to 255, not to a remembered value.
    const uint32_t flags = geometry->flags;
    geometry->flags |= kit::GEOMETRY_MODULATE_MATERIAL_COLOUR;
    SetAllMaterialAlpha(geometry, alpha);
    kit::AtomicDefaultRender(atomic);
    SetAllMaterialAlpha(geometry, uint8_t(CRenderPlugins::kOpaqueAlpha));
    geometry->flags = flags;
}

// Draws with the alpha of the atomic's clump.
kit::Atomic* RenderWithClumpAlpha(kit::Atomic* atomic)
{
    const int32_t alpha = CRenderPlugins::GetClumpAlpha(atomic->clump);
    if (alpha < CRenderPlugins::kOpaqueAlpha)
        CRenderPlugins::RenderWithAlpha(atomic, alpha);
    else
        kit::AtomicDefaultRender(atomic);
    return atomic;
}

// ---- facing of vehicle parts ---------------------------------------------------------------------

// How far a vehicle part looks away from the camera (positive: away), from its part flags, its
// world position and the side and forward axes of its vehicle's frame.
float FacingValue(kit::Atomic* atomic, kit::Frame* vehicleFrame)
{
    // The part flags fit in the low 32 bits of the word, so narrowing it loses nothing. Example:
    // with the camera 30 units straight ahead of a vehicle, v is -30 along the forward axis; a
    // rear part gets 30 (looks away) and a front part -30 (looks at the camera).
    const uint32_t bits = uint32_t(CRenderPlugins::GetAtomicModelInfo(atomic));
    const kit::Matrix* vehicle = kit::FrameGetWorldMatrix(vehicleFrame);
    kit::Frame* partFrame = kit::AtomicGetFrame(atomic);
    // The part's own position is used because parts on opposite sides can differ in facing; a part
    // without a frame falls back on the vehicle's position.
    const kit::V3d v = FromCamera(partFrame ? kit::FrameGetWorldMatrix(partFrame)->pos : vehicle->pos);
    const kit::V3d& side = vehicle->right;
    const kit::V3d& forward = vehicle->up;  // the kit's second row is the vehicle's forward axis

    // A part with no facing bit stays at 0. The step that adds the forward component cannot change
    // a 0 either, so neither cull test leaves such a part out.
    float s = 0.0f;
    if (bits & (VEHICLE_ATOMIC_FACES_FRONT | VEHICLE_ATOMIC_FACES_REAR))
        s = Dot(v, forward);
    else if (bits & (VEHICLE_ATOMIC_FACES_LEFT | VEHICLE_ATOMIC_FACES_RIGHT))
        s = Dot(v, side);
    if (bits & (VEHICLE_ATOMIC_FACES_LEFT | VEHICLE_ATOMIC_FACES_REAR))
        s = -s;
    // The forward component is added only when it has the same sign as s, so it can strengthen the
    // result but never turn it round: s = 3 with t = 4 gives 7, while s = 3 with t = -4 stays 3.
    if (bits & (VEHICLE_ATOMIC_ADD_BACKWARD | VEHICLE_ATOMIC_ADD_FORWARD)) {
        float t = Dot(v, forward);
        if (bits & VEHICLE_ATOMIC_ADD_BACKWARD)
            t = -t;
        if ((t < 0.0f && s < 0.0f) || (t > 0.0f && s > 0.0f))
            s += t;
    }
    return s;
}

// The squared comparison is safe from a sign mix-up only because facing > 0 is tested before it.
// At 30 units the squared distance is 900 and the ratio asks for more than 90: a facing value of 9
// (81) still draws, 10 (100) is left out. Parts with the any-away flag skip the ratio.
bool CulledFull(kit::Atomic* atomic, float sqDistance, float facing)
{
    const uint32_t bits = uint32_t(CRenderPlugins::GetAtomicModelInfo(atomic));
    return sqDistance > gLimits.vehicleFacingCull && !(bits & VEHICLE_ATOMIC_NEVER_CULL) && facing > 0.0f &&
           ((bits & VEHICLE_ATOMIC_CULL_ANY_AWAY) || facing * facing > kFacingRatio * sqDistance);
}

// Without the ratio, a part that looks away even slightly is left out beyond the limit, so the
// any-away flag makes no difference here.
bool CulledSimple(kit::Atomic* atomic, float sqDistance, float facing)
{
    const uint32_t bits = uint32_t(CRenderPlugins::GetAtomicModelInfo(atomic));
    return facing > 0.0f && sqDistance > gLimits.vehicleFacingCull && !(bits & VEHICLE_ATOMIC_NEVER_CULL);
}

// ---- the shared shape of the vehicle callbacks ------------------------------------------------------

enum class Facing : uint8_t
{
    None,
    Full,
    Simple,
};

// How a part that passed the distance and facing tests is drawn. The sorted ways only list it;
// DrawAlphaAtomicList draws it later.
enum class DrawWay : uint8_t
{
    Now,
    ClumpAlpha,
    Sorted,       // into the see-through parts with key d² + s (d² - bias for sort-by-distance parts)
    SortedPlain,  // into the see-through parts with key d² + s
};

// The shape every distance callback shares: the atomic is drawn when its clump's squared distance
// d² to the camera lies in [nearest, farthest) and the facing test (of vehicle parts) lets it.
kit::Atomic* RenderByDistance(kit::Atomic* atomic, float nearest, float farthest, Facing test, DrawWay how)
{
    // Without a clump there is no vehicle or ped to measure from, so the atomic draws with no test
    // at all.
    kit::Frame* vehicleFrame = ClumpFrameOf(atomic);
    if (!vehicleFrame)
        return kit::AtomicDefaultRender(atomic);
    const float d2 = CRenderPlugins::SqDistanceToCamera(vehicleFrame);
    // The near end is included and the far end is not, so two callbacks that share a limit never
    // both draw and never both skip. At exactly 70 units with scale 1, d² is 4900: the low detail
    // car draws and the high detail one does not.
    if (d2 < nearest || d2 >= farthest)
        return atomic;
    float s = 0.0f;
    // Left at 0 without a facing test, which makes the key below plain d².
    if (test != Facing::None) {
        s = FacingValue(atomic, vehicleFrame);
        if (test == Facing::Full ? CulledFull(atomic, d2, s) : CulledSimple(atomic, d2, s))
            return atomic;
    }
    switch (how) {
    case DrawWay::Now:
        return kit::AtomicDefaultRender(atomic);
    case DrawWay::ClumpAlpha:
        return RenderWithClumpAlpha(atomic);
    case DrawWay::Sorted:
    case DrawWay::SortedPlain: {
        const uint32_t bits = uint32_t(CRenderPlugins::GetAtomicModelInfo(atomic));
        const bool byDistance = how == DrawWay::Sorted && (bits & VEHICLE_ATOMIC_SORT_BY_DISTANCE);
        // d² is measured to the vehicle and is the same for all its parts, so s is what orders
        // them: at d² = 400 a window facing away with s = 2 gets 402 and one facing the camera
        // with s = -2 gets 398, and the one facing away is drawn first. A sort-by-distance part
        // gets 399.9999 and falls between them.
        const float key = byDistance ? d2 - kSortByDistanceBias : d2 + s;
        // With the list full the part is drawn at once; it loses its place in the order but does
        // not vanish.
        if (!CRenderPlugins::AddAlphaAtomic(atomic, key))
            kit::AtomicDefaultRender(atomic);
        return atomic;
    }
    }
    return atomic;
}

// Just under the largest float. Negated it serves as an open near end, since a squared distance is
// never below 0.
constexpr float kNoLimit = 3.0e38f;

}  // namespace

// ---- registration and the lists ---------------------------------------------------------------------

bool CRenderPlugins::Register()
{
    // Atomics and frames get a pointer-wide word, clumps a 32-bit alpha. A negative result is a
    // refusal, and the && chain then leaves the remaining plug-ins unregistered.
    constexpr int32_t kWordSize = sizeof(Word);
    return kit::RegisterPlugin(kit::ObjectType::Atomic, kWordSize, kVisibilityAtomicPluginId, ZeroWord, nullptr,
                               CopyData) >= 0 &&
           kit::RegisterPlugin(kit::ObjectType::Clump, sizeof(int32_t), kVisibilityClumpPluginId, OpaqueAlpha, nullptr,
                               CopyData) >= 0 &&
           kit::RegisterPlugin(kit::ObjectType::Frame, kWordSize, kVisibilityFramePluginId, ZeroWord, nullptr,
                               CopyData) >= 0;
}

void CRenderPlugins::InitLists()
{
    gAlphaAtomicList.Init(kAlphaAtomicCapacity);
    gAlphaEntityList.Init(kAlphaEntityCapacity);
}

void CRenderPlugins::ShutdownLists()
{
    // The lists need InitLists again before anything can be added after this.
    gAlphaAtomicList.Shutdown();
    gAlphaEntityList.Shutdown();
    // The render camera goes with the render side.
    gRenderCamera = nullptr;
    gCameraPosition = kit::V3d{};
    gLimits = LimitsFor(1.0f, 1.0f, false);
}

void CRenderPlugins::SetRenderCamera(kit::Camera* camera)
{
    gRenderCamera = camera;
    if (camera) {
        gCameraPosition = GetCameraModellingMatrix(*camera).pos;
    }
    // The limits are worked out anew even for a null camera, which keeps only the position. The
    // first scale moves the facing and ped limits, the raw one those of cars, near parts and big
    // vehicles.
    const int16_t mode = TheCamera.GetActiveView().mode;
    gLimits = LimitsFor(TheCamera.lodDistanceScale, TheCamera.lodDistanceScaleRaw,
                        mode == TopDownVehicle || mode == TopDownPed);
}

const CRenderPlugins::DistanceLimits& CRenderPlugins::GetDistanceLimits()
{
    return gLimits;
}

float CRenderPlugins::SqDistanceToCamera(kit::Frame* frame)
{
    // A missing frame counts as being at the camera, the nearest possible distance.
    if (!frame)
        return 0.0f;
    const kit::V3d v = FromCamera(kit::FrameGetWorldMatrix(frame)->pos);
    return Dot(v, v);
}

// ---- atomics, frames and clumps -----------------------------------------------------------------------

void CRenderPlugins::SetAtomicModelInfo(kit::Atomic* atomic, CModelInfo* model)
{
    // Replaces the whole word, part flags included. The kind is checked before the cast because
    // only these two kinds are read as CAtomicModelInfo. The render callback is touched only for a
    // one-sided model; otherwise the atomic keeps the one it has.
    WriteWord(atomic, kVisibilityAtomicPluginId, kit::ObjectType::Atomic, reinterpret_cast<Word>(model));
    if (model && (model->kind == MODEL_KIND_ATOMIC || model->kind == MODEL_KIND_TIMED) &&
        (static_cast<const CAtomicModelInfo*>(model)->flags & CAtomicModelInfo::kOneSided))
        SetAtomicRenderCallback(atomic, RenderOneSided);
}

CRenderPlugins::Word CRenderPlugins::GetAtomicModelInfo(const kit::Atomic* atomic)
{
    return ReadWord(atomic, kVisibilityAtomicPluginId, kit::ObjectType::Atomic);
}

// Only for atomics whose word holds part flags: on a stored model pointer the added bits would
// change the address.
void CRenderPlugins::SetAtomicFlags(kit::Atomic* atomic, uint32_t bits)
{
    WriteWord(atomic, kVisibilityAtomicPluginId, kit::ObjectType::Atomic, GetAtomicModelInfo(atomic) | bits);
}

// The bits are widened before they are inverted. Inverted as 32 bits, the mask would have zeros in
// the upper half of a 64-bit word and clear that half too.
void CRenderPlugins::ClearAtomicFlags(kit::Atomic* atomic, uint32_t bits)
{
    WriteWord(atomic, kVisibilityAtomicPluginId, kit::ObjectType::Atomic, GetAtomicModelInfo(atomic) & ~Word(bits));
}

void CRenderPlugins::SetAtomicRenderCallback(kit::Atomic* atomic, RenderCallback callback)
{
    kit::AtomicSetRenderCallback(atomic, callback);
}

void CRenderPlugins::SetFrameModelInfo(kit::Frame* frame, Word word)
{
    WriteWord(frame, kVisibilityFramePluginId, kit::ObjectType::Frame, word);
}

CRenderPlugins::Word CRenderPlugins::GetFrameModelInfo(const kit::Frame* frame)
{
    return ReadWord(frame, kVisibilityFramePluginId, kit::ObjectType::Frame);
}

// The clump's own plug-in data has room only for its alpha, so the model goes on the root frame,
// where a later SetFrameModelInfo on that frame would replace it.
void CRenderPlugins::SetClumpModelInfo(kit::Clump* clump, CModelInfo* model)
{
    SetFrameModelInfo(kit::ClumpGetFrame(clump), reinterpret_cast<Word>(model));
}

// Stored as given, without clamping: RenderWithClumpAlpha draws 255 and above by default, and
// RenderWithAlpha raises negative values to 0.
void CRenderPlugins::SetClumpAlpha(kit::Clump* clump, int32_t alpha)
{
    if (void* data = kit::PluginData(clump, kit::PluginOffset(kit::ObjectType::Clump, kVisibilityClumpPluginId)))
        std::memcpy(data, &alpha, sizeof(alpha));
}

int32_t CRenderPlugins::GetClumpAlpha(const kit::Clump* clump)
{
    const void* data = kit::PluginData(clump, kit::PluginOffset(kit::ObjectType::Clump, kVisibilityClumpPluginId));
    int32_t alpha = kOpaqueAlpha;
    if (data)
        std::memcpy(&alpha, data, sizeof(alpha));
    return alpha;
}

// ---- the see-through lists ------------------------------------------------------------------------------

bool CRenderPlugins::AddAlphaAtomic(kit::Atomic* atomic, float key)
{
    return gAlphaAtomicList.Insert(atomic, key);
}

// For a fading entity the key is handed on to RenderFading as its distance, so it must be in plain
// units, unlike the squared keys of the atomic list.
bool CRenderPlugins::AddAlphaEntity(CEntity* entity, float key)
{
    return gAlphaEntityList.Insert(entity, key);
}

void CRenderPlugins::ClearAlphaAtomicList()
{
    gAlphaAtomicList.Clear();
}

void CRenderPlugins::ClearAlphaEntityList()
{
    gAlphaEntityList.Clear();
}

const CSortedEntityList& CRenderPlugins::GetAlphaEntityList()
{
    return gAlphaEntityList;
}

// Calls the default drawing and not the atomic's own callback, which would test the part again and
// add it once more to the list being walked.
void CRenderPlugins::DrawAlphaAtomicList()
{
    for (const CSortedEntityList::Node* node = gAlphaAtomicList.Last(); node; node = gAlphaAtomicList.Before(node))
        kit::AtomicDefaultRender(static_cast<kit::Atomic*>(node->item));
}

void CRenderPlugins::DrawAlphaEntityList()
{
    for (const CSortedEntityList::Node* node = gAlphaEntityList.Last(); node; node = gAlphaEntityList.Before(node)) {
        auto* entity = static_cast<CEntity*>(node->item);
        // The lines below read the render object's type, so an entity without one has to be passed
        // over here.
        if (!entity->renderObject)
            continue;
        const CModelInfo* model = entity->GetModelInfo();
        const bool noDepthWrite =
            model && (model->kind == MODEL_KIND_ATOMIC || model->kind == MODEL_KIND_TIMED) &&
            (static_cast<const CAtomicModelInfo*>(model)->flags & CAtomicModelInfo::kNoDepthWrite);
        // Turned on again after this entity, so that its setting does not carry over to the next;
        // the loop counts on depth writes being on when it starts.
        if (noDepthWrite)
            kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
        const bool atomic = entity->renderObject->type == kit::ObjectType::Atomic;
        // RenderFading takes only an atomic, so a marked entity with a clump goes through the
        // normal entity drawing. The fading path bypasses DrawEntity and therefore sets the lights
        // and the being-drawn flag itself.
        if (entity->flags.fadeMark && atomic) {
            CSceneLights::DirectionalOff();
            CSceneLights::SetAmbientScene();
            entity->flags.isBeingDrawn = true;
            RenderFading(static_cast<kit::Atomic*>(entity->renderObject), node->key);
            entity->flags.isBeingDrawn = false;
        } else {
            CWorldRenderer::DrawEntity(entity);
        }
        if (noDepthWrite)
            kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    }
}

// ---- drawing with alpha -----------------------------------------------------------------------------------

void CRenderPlugins::RenderWithAlpha(kit::Atomic* atomic, int32_t alpha)
{
    kit::Geometry* geometry = kit::AtomicGetGeometry(atomic);
    if (!geometry) {
        kit::AtomicDefaultRender(atomic);
        return;
    }
    // Clamped before it is narrowed to a byte; otherwise 300 would wrap round to 44 and -1 to 255.
    RenderGeometryWithAlpha(atomic, geometry, uint8_t(alpha < 0 ? 0 : alpha > kOpaqueAlpha ? kOpaqueAlpha : alpha));
}

void CRenderPlugins::RenderFading(kit::Atomic* atomic, float distance)
{
    const CAtomicModelInfo* model = AtomicModelOf(atomic);
    if (!model) {
        kit::AtomicDefaultRender(atomic);
        return;
    }
    // Past its draw distance a model may have no look of its own, so the look is chosen as if the
    // atomic were 20 units nearer. With a draw distance of 100 and the atomic at 110, the band
    // distance is 90, the fade (100 - 90) * 0.05 = 0.5 and a model alpha of 255 gives 127; from
    // 120 units on the alpha is 0.
    const float bandDistance = distance - kFadeBand;
    kit::Atomic* chosen = model->GetAtomicForDistance(bandDistance);
    // An additive model is drawn with the geometry it has and without the distance fade. The blend
    // must go back to inverse source alpha, or whatever is drawn next would be added too.
    if (model->flags & CAtomicModelInfo::kAdditive) {
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
        kit::AtomicDefaultRender(atomic);
        kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
        return;
    }
    float fade = (model->GetDrawDistance() - bandDistance) * kFadePerUnit;
    fade = fade > 1.0f ? 1.0f : fade < 0.0f ? 0.0f : fade;
    const int32_t alpha = int32_t(fade * float(model->alpha));
    // Reached only at full fade with a model alpha of 255; a model with alpha 200 goes on and is
    // drawn at 200.
    if (alpha == kOpaqueAlpha) {
        kit::AtomicDefaultRender(atomic);
        return;
    }
    // The atomic takes the look of the distance band (its own when the model has none for it).
    kit::Geometry* geometry = chosen ? kit::AtomicGetGeometry(chosen) : kit::AtomicGetGeometry(atomic);
    if (!geometry) {
        kit::AtomicDefaultRender(atomic);
        return;
    }
    // Has to happen before the drawing, because RenderGeometryWithAlpha changes the materials of
    // `geometry` but draws what the atomic holds. The atomic keeps the new geometry afterwards.
    if (kit::AtomicGetGeometry(atomic) != geometry)
        kit::AtomicSetGeometry(atomic, geometry, true);
    RenderGeometryWithAlpha(atomic, geometry, uint8_t(alpha));
}

// ---- atomic render callbacks -------------------------------------------------------------------------------

kit::Atomic* CRenderPlugins::RenderWheelByDistance(kit::Atomic* atomic)
{
    // The wheel's word must hold its model and not part flags, since AtomicModelOf follows it as a
    // pointer.
    const CAtomicModelInfo* model = AtomicModelOf(atomic);
    kit::Frame* frame = kit::AtomicGetFrame(atomic);
    if (!model || !frame)
        return kit::AtomicDefaultRender(atomic);
    const kit::V3d v = FromCamera(kit::FrameGetWorldMatrix(frame)->pos);
    // Measured from the wheel's own frame and not its clump, and in plain units, hence the root.
    // When the model gives no atomic for the distance, the wheel is not drawn.
    kit::Atomic* chosen = model->GetAtomicForDistance(std::sqrt(Dot(v, v)));
    if (!chosen)
        return atomic;
    kit::Geometry* geometry = kit::AtomicGetGeometry(chosen);
    // The swap lasts beyond this draw, so the test spares setting the same geometry again each
    // frame.
    if (geometry && kit::AtomicGetGeometry(atomic) != geometry)
        kit::AtomicSetGeometry(atomic, geometry, true);
    return kit::AtomicDefaultRender(atomic);
}

kit::Atomic* CRenderPlugins::RenderOneSided(kit::Atomic* atomic)
{
    kit::Frame* frame = kit::AtomicGetFrame(atomic);
    if (!frame)
        return kit::AtomicDefaultRender(atomic);
    const kit::Matrix* world = kit::FrameGetWorldMatrix(frame);
    const kit::V3d v = FromCamera(world->pos);
    // Multiplying the ratio by the length avoids a division that would fail at length 0. At 20
    // units the bound is -6: a dot product of -7 leaves the atomic out, -5 draws it.
    const float length = std::sqrt(Dot(v, v));
    // Seen from behind (against its second axis), and not too near to tell.
    if (Dot(v, world->up) < kOneSidedBackRatio * length && length > kOneSidedNearDistance)
        return atomic;
    return kit::AtomicDefaultRender(atomic);
}

kit::Atomic* CRenderPlugins::RenderVehicleLoDetail(kit::Atomic* atomic)
{
    // The counterpart of the two high detail callbacks below, on the same limit. It follows the
    // clump's alpha, while they draw opaque parts at once and sort see-through ones.
    return RenderByDistance(atomic, gLimits.carDetail, kNoLimit, Facing::None, DrawWay::ClumpAlpha);
}

kit::Atomic* CRenderPlugins::RenderVehicleHiDetail(kit::Atomic* atomic)
{
    return RenderByDistance(atomic, -kNoLimit, gLimits.carDetail, Facing::Full, DrawWay::Now);
}

kit::Atomic* CRenderPlugins::RenderVehicleHiDetailAlpha(kit::Atomic* atomic)
{
    return RenderByDistance(atomic, -kNoLimit, gLimits.carDetail, Facing::Full, DrawWay::Sorted);
}

kit::Atomic* CRenderPlugins::RenderBigVehicleHiDetail(kit::Atomic* atomic)
{
    return RenderByDistance(atomic, -kNoLimit, gLimits.bigVehicleDetail, Facing::Full, DrawWay::Now);
}

kit::Atomic* CRenderPlugins::RenderBigVehicleHiDetailAlpha(kit::Atomic* atomic)
{
    return RenderByDistance(atomic, -kNoLimit, gLimits.bigVehicleDetail, Facing::Full, DrawWay::Sorted);
}

kit::Atomic* CRenderPlugins::RenderBigVehicleLoDetail(kit::Atomic* atomic)
{
    // Unlike the low detail of cars, this one ignores the clump's alpha.
    return RenderByDistance(atomic, gLimits.bigVehicleDetail, kNoLimit, Facing::None, DrawWay::Now);
}

kit::Atomic* CRenderPlugins::RenderVehicleNearPart(kit::Atomic* atomic)
{
    return RenderByDistance(atomic, -kNoLimit, gLimits.nearPart, Facing::Simple, DrawWay::Now);
}

kit::Atomic* CRenderPlugins::RenderVehicleMidPart(kit::Atomic* atomic)
{
    // Takes over where the near parts stop: from 60 up to 150 units at scale 1.
    return RenderByDistance(atomic, gLimits.nearPart, gLimits.bigVehicleDetail, Facing::Simple, DrawWay::Now);
}

kit::Atomic* CRenderPlugins::RenderVehicleNearPartAlpha(kit::Atomic* atomic)
{
    // The plain key is used, so the sort-by-distance flag has no effect on these parts.
    return RenderByDistance(atomic, -kNoLimit, gLimits.nearPart, Facing::Simple, DrawWay::SortedPlain);
}

kit::Atomic* CRenderPlugins::RenderVehicleMidPartAlpha(kit::Atomic* atomic)
{
    return RenderByDistance(atomic, gLimits.nearPart, gLimits.bigVehicleDetail, Facing::Simple, DrawWay::SortedPlain);
}

kit::Atomic* CRenderPlugins::RenderVehicleWithinBigLimit(kit::Atomic* atomic)
{
    return RenderByDistance(atomic, -kNoLimit, gLimits.bigVehicleDetail, Facing::None, DrawWay::Now);
}

kit::Atomic* CRenderPlugins::RenderPedLoDetail(kit::Atomic* atomic)
{
    // Shares its limit with RenderPedHiDetail, so one of the two looks draws at any distance, both
    // with the clump's alpha.
    return RenderByDistance(atomic, gLimits.pedDetail, kNoLimit, Facing::None, DrawWay::ClumpAlpha);
}

kit::Atomic* CRenderPlugins::RenderPedHiDetail(kit::Atomic* atomic)
{
    return RenderByDistance(atomic, -kNoLimit, gLimits.pedDetail, Facing::None, DrawWay::ClumpAlpha);
}

kit::Atomic* CRenderPlugins::RenderWithPlayerSkin(kit::Atomic* atomic)
{
    // Looked up at every draw, so a changed skin or focus player shows at once. The texture stays
    // on the geometry's materials afterwards; without a skin they keep the textures they have.
    kit::Texture* skin = gPlayers[FocusPlayerIndex].skinTexture;
    kit::Geometry* geometry = kit::AtomicGetGeometry(atomic);
    if (skin && geometry)
        kit::GeometryForAllMaterials(geometry, SetMaterialTexture, skin);
    return kit::AtomicDefaultRender(atomic);
}
