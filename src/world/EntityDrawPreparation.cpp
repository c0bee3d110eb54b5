// CEntity::PrepareDraw: the per-model visual work on the static map and on props before they are
// drawn. The models are told by their well-known ids.
#include <cmath>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Pickups.h"
#include "loading/ModelInfo.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/BreakableGlass.h"
#include "render/Coronas.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "render/SpecialEffects.h"
#include "render/Weather.h"
#include "vehicles/TrafficLights.h"
#include "world/Building.h"
#include "world/Entity.h"
#include "world/Object.h"
#include "world/Treadable.h"

namespace {

constexpr eWellKnownModel kTrees[] = {WKM_VEG_TREE1,     WKM_VEG_TREE3,     WKM_VEG_TREEA1,    WKM_VEG_TREENEW01,
                                      WKM_VEG_TREENEW05, WKM_VEG_TREEB1,    WKM_VEG_TREENEW10, WKM_VEG_TREEA3,
                                      WKM_VEG_TREENEW09, WKM_VEG_TREENEW08, WKM_VEG_TREENEW03, WKM_VEG_TREENEW16,
                                      WKM_VEG_TREENEW17, WKM_VEG_TREENEW06};
constexpr eWellKnownModel kBanners[] = {
    WKM_CHINABANNER1,    WKM_CHINABANNER2,    WKM_CHINABANNER3,    WKM_CHINABANNER4,    WKM_ITEN_CHINATOWN5,
    WKM_ITEN_CHINATOWN7, WKM_ITEN_CHINATOWN3, WKM_ITEN_CHINATOWN2, WKM_ITEN_CHINATOWN4, WKM_ITEN_WASHLINE01,
    WKM_ITEN_WASHLINE02, WKM_ITEN_WASHLINE03, WKM_CHINALANTERNS,   WKM_FLAGSITALY};
// Also used as plain props: these get the mine effects only when the object carries the pickup
// flag.
constexpr eWellKnownModel kMines[] = {WKM_BARREL1, WKM_BARREL2, WKM_BRIEFCASE, WKM_FLOATPACKGE1};
constexpr eWellKnownModel kNamedPickups[] = {WKM_ADRENALINE, WKM_BODYARMOUR, WKM_INFO,       WKM_HEALTH,
                                             WKM_BONUS,      WKM_BRIBE,      WKM_KILLFRENZY, WKM_CAMERAPICKUP};

// The pickup models of fixed ids: 170 to 178, 180 and 181; 179 is the flickering light.
constexpr int16_t kFirstPickupModel = 170;
// Both ends belong to the range; PrepareObjectDraw takes the flickering light out by name.
constexpr int16_t kLastPickupModel = 181;
constexpr int16_t kFlickeringLightModel = 179;
constexpr int16_t kGreyStreakModel = 170;
constexpr int16_t kGreenStreakModel = 174;
// Measured from the object's position to each side, so the streak is 0.14 wide.
constexpr float kStreakHalfWidth = 0.07f;

// Lamp and traffic-light poles: the offset of the pole from the model's origin; one length,
// width and slot for all.
struct PoleOffset
{
    // A well-known name and not a model id; Is looks up the id when comparing.
    eWellKnownModel model;
    float x, y, z;
};
constexpr PoleOffset kPoles[] = {
    {WKM_TRAFFICLIGHT1, 2.957f, 0.147f, 0.0f},    {WKM_LAMPPOST1, 0.744f, 0.0f, 0.0f},
    {WKM_LAMPPOST2, 0.043f, 0.0f, 0.0f},          {WKM_LAMPPOST3, 1.143f, 0.145f, 0.0f},
    {WKM_DOUBLESTREETLGHT1, 0.0f, -0.048f, 0.0f}, {WKM_STREETLAMP1, 0.0f, 0.0f, 0.0f},
    {WKM_STREETLAMP2, 0.0f, 0.0f, 0.0f},
};
constexpr float kPoleLength = 16.0f;
constexpr float kPoleWidth = 0.4f;
// The rail track's two poles.
constexpr float kRailPoleY = 10.949f;
constexpr float kRailPoleZ = 5.0f;
constexpr float kRailPoleLength = 8.0f;
constexpr float kRailPoleWidth = 1.0f;

// Tree sway: a sine of this step per millisecond (a little under a whole turn in 4096 ms, so
// the cycle does not close exactly), its amount by the wind, and in strong wind the gust table.
constexpr float kSwayStep = 0.0015332032f;
// Sixteen cells of 4096 positions make 65536. At 16 positions per millisecond a cell lasts 256 ms
// and the whole table 4096 ms.
constexpr float kSwayTable[16] = {1.0f, 0.5f, 0.2f, 0.7f, 0.4f, 1.0f, 0.5f, 0.3f,
                                  0.2f, 0.1f, 0.7f, 0.6f, 0.3f, 1.0f, 0.5f, 0.2f};
// Trees keep their phases apart by this many milliseconds per pool slot.
constexpr uint32_t kSwayPhasePerSlot = 379;

// Thirty-two cells of 2048 positions, so 128 ms each and again 4096 ms in all. The values stay
// between -0.17 and 0.99, which FlapBanner needs for its square root.
constexpr float kBannerTable[32] = {0.0f,  0.3f,  0.6f,  0.85f, 0.99f, 0.97f, 0.65f, 0.15f, -0.1f,  0.0f,  0.35f,
                                    0.57f, 0.55f, 0.35f, 0.45f, 0.67f, 0.73f, 0.45f, 0.25f, 0.35f,  0.35f, 0.11f,
                                    0.13f, 0.21f, 0.28f, 0.28f, 0.22f, 0.1f,  0.0f,  -0.1f, -0.17f, -0.12f};

template <size_t N> bool IsOneOf(int32_t model, const eWellKnownModel (&models)[N])
{
    // The test for a negative id makes sure that an entity without a model matches nothing,
    // whatever Get returns for a name.
    for (eWellKnownModel known : models) {
        if (model >= 0 && model == CWellKnownModels::Get(known))
            return true;
    }
    return false;
}

bool Is(int32_t model, eWellKnownModel known)
{
    return model >= 0 && model == CWellKnownModels::Get(known);
}

bool IsPaused()
{
    return CTimer::userPause || CTimer::discErrorPause;
}

// A phase of its own for each tree, the same on every run: from the tree's pool slot.
uint32_t SwayPhase(const CEntity& entity)
{
    // The cast holds only for buildings; SwayTree is reached from the building case of PrepareDraw
    // alone.
    const auto* building = static_cast<const CBuilding*>(&entity);
    // Treadables and other buildings lie in separate pools, and an index means something only in
    // the pool that holds the entity.
    const int32_t slot = building->HasPathNodes()
                             ? CPools::GetTreadablePool()->GetIndex(static_cast<const CTreadable*>(building))
                             : CPools::GetBuildingPool()->GetIndex(building);
    // Slot 3 starts 1137 ms into the cycle.
    return static_cast<uint32_t>(slot) * kSwayPhasePerSlot;
}

// The frame that places the render object (an atomic's or a clump's), or null.
kit::Frame* DrawnFrame(kit::Object* object)
{
    if (object && object->type == kit::ObjectType::Atomic)
        return kit::AtomicGetFrame(static_cast<kit::Atomic*>(object));
    if (object && object->type == kit::ObjectType::Clump)
        return kit::ClumpGetFrame(static_cast<kit::Clump*>(object));
    return nullptr;
}

float Interpolate(const float* table, int32_t size, uint32_t position, uint32_t cell)
{
    // `position` must be below size * cell, as only the next entry wraps round. With cells of
    // 4096, position 6144 gives entry 1 and a fraction of 0.5, so kSwayTable yields 0.35, halfway
    // between 0.5 and 0.2. The last cell blends into entry 0, which closes the loop.
    const int32_t i = static_cast<int32_t>(position / cell);
    const float f = static_cast<float>(position % cell) / static_cast<float>(cell);
    return f * table[(i + 1) % size] + (1.0f - f) * table[i];
}

}  // namespace

void CEntity::PrepareDraw()
{
    const int32_t model = modelIndex;
    switch (type) {
    case ENTITY_TYPE_BUILDING:
        if (Is(model, WKM_RAILTRAX_LO4B)) {
            // The two poles stand at equal distances either side of the origin and take slots 0
            // and 1 to tell them apart; the single poles below use slot 0.
            StorePoleShadow(0.0f, -kRailPoleY, kRailPoleZ, kRailPoleLength, kRailPoleWidth, 0);
            StorePoleShadow(0.0f, kRailPoleY, kRailPoleZ, kRailPoleLength, kRailPoleWidth, 1);
        } else if (IsOneOf(model, kTrees)) {
            CShadows::StoreShadowForTree(this);
            SwayTree();
        } else if (IsOneOf(model, kBanners)) {
            FlapBanner();
        }
        break;
    case ENTITY_TYPE_OBJECT:
        PrepareObjectDraw();
        break;
    case ENTITY_TYPE_DUMMY:
        break;
    // Returning here also skips the light effects at the end of the function.
    default:
        return;  // peds and vehicles do their own
    }
    // Poles are handled for both types, so a lamp post keeps its shadow whether it is live or
    // stands as a dummy.
    if (type == ENTITY_TYPE_OBJECT || type == ENTITY_TYPE_DUMMY) {
        for (const PoleOffset& pole : kPoles) {
            if (!Is(model, pole.model))
                continue;
            if (pole.model == WKM_TRAFFICLIGHT1)
                CTrafficLights::DisplayLight(this);
            StorePoleShadow(pole.x, pole.y, pole.z, kPoleLength, kPoleWidth, 0);
            break;
        }
    }
    const CModelInfo* info = GetModelInfo();
    if (info && info->num2dEffects > 0)
        ProcessLightEffects();
}

void CEntity::PrepareObjectDraw()
{
    // PrepareDraw calls this for the object type only, which is what makes the cast valid.
    auto* object = static_cast<CObject*>(this);
    const int32_t model = modelIndex;
    const bool pickup = (object->objectFlags & CObject::kPickupObject) != 0;
    if (Is(model, WKM_PACKAGE1)) {
        CPickups::DoCollectableEffects(object);
        // Carries any change that the effects made to the matrix into the frame before the object
        // is drawn.
        WriteThrough();
    } else if (Is(model, WKM_MONEY)) {
        CPickups::DoMoneyEffects(object);
        WriteThrough();
    } else if (IsOneOf(model, kMines)) {
        if (pickup) {
            CPickups::DoMinesEffects(object);
            WriteThrough();
        }
    } else if ((model >= kFirstPickupModel && model <= kLastPickupModel && model != kFlickeringLightModel) ||
               IsOneOf(model, kNamedPickups)) {
        // Without the flag the model is not a pickup, and only the two streak models still show
        // something.
        if (pickup) {
            CPickups::DoPickUpEffects(object);
            WriteThrough();
        } else if (model == kGreyStreakModel || model == kGreenStreakModel) {
            // The streak's ends lie along the camera's right axis, so its width faces the viewer
            // wherever the object is.
            const CVector across = kStreakHalfWidth * TheCamera.matrix.GetRight();
            const CVector& p = matrix.GetPosition();
            // Used for red and blue, with green fixed at 100: the colour is 100,100,100 for one
            // model and 0,100,0 for the other.
            const uint8_t grey = model == kGreyStreakModel ? 100 : 0;
            // The object's address serves as the streak's identity and keeps the streaks of
            // different objects apart.
            CSpecialEffects::AddStreak(reinterpret_cast<uintptr_t>(this), grey, 100, grey, p - across, p + across);
        }
    } else if (model == kFlickeringLightModel) {
        // A new brightness at each call, in sixteenths from 0 to 15/16. The ground shadow, the
        // point light and the corona all use the same k and so flicker together. At k = 0.5 the
        // shadow's colour is 100,80,60.
        const float k = static_cast<float>(GetRandomNumber() % 16) / 16.0f;
        const CVector& p = matrix.GetPosition();
        CShadows::StoreFrameShadow(SHADOWTYPE_ADDITIVE, CShadows::explosionTexture, p, 8.0f, 0.0f, 0.0f, -8.0f, 255,
                                   static_cast<uint8_t>(200.0f * k), static_cast<uint8_t>(160.0f * k),
                                   static_cast<uint8_t>(120.0f * k), 20.0f, 0, 1.0f);
        CPointLights::Add(POINTLIGHT_POINT, p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, 8.0f, k, 0.8f * k, 0.6f * k, 0, 0);
        CCoronas::RegisterWithTexture(EffectIdOf(this),
                                      static_cast<uint8_t>(255.0f * k), static_cast<uint8_t>(220.0f * k),
                                      static_cast<uint8_t>(190.0f * k), 255, p, 6.0f * k, 80.0f, CCoronas::textures[1],
                                      0, 0, 0, 0, 0.0f);
    } else if (CBreakableGlass::IsWindowModel(model)) {
        // The glass drawing draws the pane; the object itself is not drawn.
        CBreakableGlass::AddWindowToDraw(object);
        // InViewIfDrawn is false for the object from here on, until the flag is set again.
        flags.isVisible = false;
    }
}

// The drawn frame bends with the wind; the entity's own matrix stays as it is.
void CEntity::SwayTree()
{
    kit::Frame* frame = DrawnFrame(renderObject);
    // While paused the frame keeps its last bend.
    if (IsPaused() || !frame)
        return;
    const float wind = CWeather::wind;
    const uint32_t now = CTimer::timeInMilliseconds;
    float amount = 0.0f;
    if (wind < 0.5f) {
        // The sine's argument runs from 0 to just under 6.28. At a sum of 1024 ms it is about
        // 1.57, so the sine is near 1 and the tree leans by its full 0.005 or 0.008, then as far
        // the other way.
        const float s = std::sin(static_cast<float>((SwayPhase(*this) + now) % 4096) * kSwayStep);
        amount = (wind < 0.2f ? 0.005f : 0.008f) * s;
    } else {
        // Overflow of the product does no harm: it wraps at a multiple of 65536, so the position
        // runs on without a jump.
        const uint32_t u = (now * 16 + randomSeed) % 65536;
        // Adding 1 keeps the value between 1.1 and 2.0, so in strong wind the tree leans to one
        // side and only varies in strength, from 0.0088 to 0.028.
        const float v = Interpolate(kSwayTable, 16, u, 4096) + 1.0f;
        amount = (wind < 0.8f ? 0.008f : 0.014f) * v;
    }
    // Works on the frame's own matrix, attached but not owned, so nothing is freed when `drawn`
    // goes out of scope.
    CMatrix drawn(kit::FrameGetMatrix(frame), false);
    // Set and not added to, so the lean does not build up from frame to frame.
    drawn.GetUp().x = amount;
    drawn.GetUp().y = amount;
    drawn.UpdateRwMatrix();
    // Comes after the write, so that the kit works from the bent matrix.
    kit::FrameUpdateObjects(frame);
}

// The banner's own matrix leans over and back about its forward axis.
void CEntity::FlapBanner()
{
    if (IsPaused())
        return;
    const CVector& p = matrix.GetPosition();
    // Converted to a signed integer first, because a negative float has no defined conversion to
    // an unsigned type. The remainder then brings it into range.
    const uint32_t place = static_cast<uint32_t>(static_cast<int32_t>(p.x + p.y)) % 65536;
    // Each unit of x + y shifts the banner by half a cell, or 64 ms, so neighbours do not move as
    // one. A sum of 10 gives 10240, which is cell 5.
    const uint32_t u = (CTimer::timeInMilliseconds * 16 + place * 1024) % 65536;
    const float v = Interpolate(kBannerTable, 32, u, 2048);
    const float wind = CWeather::wind;
    // Even in still air the amount is 0.2, so banners keep moving.
    const float a = wind < 0.1f ? 0.2f : wind < 0.8f ? 0.43f : 0.66f;
    const float s = a * v;
    // s is at most 0.66 * 0.99, about 0.65, so the root stays real and c stays above 0.75.
    const float c = std::sqrt(1.0f - s * s);
    // The horizontal direction to lean in. It is taken from the matrix that the last call left
    // tilted, but with a level forward axis, and c above zero, the flattened product points the
    // same way each time, so the banner does not drift.
    CVector h = CrossProduct(matrix.GetForward(), matrix.GetUp());
    h.z = 0.0f;
    h.Normalise();
    // h has length 1 and s and c are a sine and cosine pair, so the new up axis has length 1 too.
    matrix.GetUp() = CVector(s * h.x, s * h.y, c);
    // Rebuilt from the new up axis; the old right axis would no longer stand square to it.
    matrix.GetRight() = CrossProduct(matrix.GetForward(), matrix.GetUp());
    // Unlike SwayTree, this changed the entity's own matrix, so the frame has to be brought up to
    // date.
    WriteThrough();
}

void CEntity::StorePoleShadow(float x, float y, float z, float length, float width, int32_t slot)
{
    CShadows::StoreShadowForPole(this, x, y, z, length, width, slot);
}

void CEntity::WriteThrough()
{
    // The values go into the frame first and the kit is told afterwards; in the other order it
    // would update from the old placement.
    matrix.UpdateRwMatrix();
    SyncFrame();
}

