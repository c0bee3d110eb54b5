// What a taken pickup gives the player, the money and weapons dead peds leave behind, and the
// glow, spin and labels of pickup objects while they are drawn.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Pools.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/Garages.h"
#include "gameplay/Pickups.h"
#include "gameplay/WeaponInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/Billboards.h"
#include "render/Coronas.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "vehicles/Vehicle.h"
#include "world/Object.h"
#include "world/World.h"

// Per weapon-table index; 13 is reached by no pickup model.
const uint16_t CPickups::prices[kNumWeaponIndices] = {0,    10,    250,   800, 1500, 3000,  5000, 10000, 25000, 25000,
                                                       2000, 2000,  0,     50000, 0,  3000, 0,    0,     0,     0};
// Rounds that come with a bought weapon, or with a once-only pickup whose own quantity is 0. The
// index is the one WeaponIndexOfModel returns, so the entries must stay in step with the price
// table above.
const int16_t CPickups::ammoOnce[kNumWeaponIndices] = {0, 1, 45, 125, 25, 150, 300, 25, 5, 250,
                                                       5, 5, 0,  500, 0,  100, 0,   0,  0, 0};
// Rounds of a regenerating pickup whose quantity is 0. The same table caps what a dead ped leaves
// behind: a ped with 200 rounds for weapon 3 drops min(200, 25) = 25.
const int16_t CPickups::ammoRegenerating[kNumWeaponIndices] = {0, 1, 9, 25, 5, 30, 60, 5, 1, 50,
                                                               1, 1, 0, 200, 0, 100, 0, 0, 0, 0};

const char* const CPickups::bonusNameKeys[kNumBonusNames] = {
    "BON_01", "BON_02", "BON_03", "BON_04", "BON_05", "BON_06", "BON_07", "BON_08", "BON_09", "BON_10",
    "BON_11", "BON_12", "BON_13", "BON_14", "BON_15", "BON_16", "BON_17", "BON_18", "BON_19", "BON_20",
    "BON_21", "BON_22", "BON_23", "BON_24", "BON_25", "BON_26", "BON_27", "BON_28", "BON_29", "BON_30",
    "BON_31", "BON_32", "BON_33", "BON_34", "BON_35", "BON_36", "BON_37", "BON_38", "BON_39"};

namespace {

// Game milliseconds. The end time is set afresh at each adrenaline pickup, so a second one taken
// 15 s into the first leaves 20 s to run, not 25.
constexpr uint32_t kAdrenalineMs = 20000;
constexpr uint16_t kNoMoneyMessageMs = 6000;
constexpr uint16_t kPackageMessageMs = 5000;
constexpr int32_t kPackageMoney = 1000;
constexpr int32_t kAllPackagesMoney = 1000000;
constexpr uint32_t kSaleReturnMs = 5000;
constexpr uint32_t kRegenerateMs = 30000;
constexpr uint32_t kBribeReturnMs = 300000;
constexpr uint32_t kSlowReturnMs = 720000;
constexpr float kDropDistance = 1.5f;
constexpr float kDropRaise = 0.5f;
// Radians between the drops of neighbouring weapon slots, about 100 degrees. Slots 0 to 3 fall at
// 0, 1.75, 3.5 and 5.25, and slot 4 at 7.0, which is 0.72 past a full turn, so the weapons do not
// land on one another.
constexpr float kWeaponAngleStep = 1.75f;
constexpr float kLineRaise = 0.3f;
constexpr float kLineBeyond = 0.3f;
constexpr float kLabelRange = 12.0f;
constexpr float kLabelRaise = 0.7f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int32_t kCoronaTexture = 7;  // "coronaringa"

bool Is(int32_t model, eWellKnownModel known)
{
    // A known model whose id is negative matches nothing. Without the test a model of -1, which
    // ModelOfWeaponType returns for a type that has no pickup, would equal an id of -1.
    const int32_t id = CWellKnownModels::Get(known);
    return id >= 0 && model == id;
}

uint8_t ToByte(float value)
{
    // The clamp must come before the cast, because converting a float outside the range of uint8_t
    // is undefined. Fractions are cut off: 300 gives 255 and 63.9 gives 63.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

CVector CameraPosition()
{
    // With no camera link set, the distances of the effects are measured from the origin.
    const CPickupsLinks& links = CPickups::GetLinks();
    return links.getCameraPosition ? links.getCameraPosition() : CVector();
}

// The glow colours of the weapon and special pickups, and how much they grow as they spin.
struct PickupLook
{
    uint8_t r, g, b;
    // Passed to Spin as the size of the drawn object, so 2.0 shows the pickup at twice its model's
    // size.
    float scale;
};
// Entries 0 to 10 belong to weapon types 1 to 11, entries 11 to 14 to the special models picked
// out in LookOfModel. Entry 15 is black, so a model without a look adds no light.
constexpr PickupLook kLooks[16] = {
    {255, 0, 0, 1.0f},     {0, 255, 0, 2.0f},     {128, 128, 255, 1.5f}, {255, 255, 0, 1.0f},
    {255, 0, 255, 1.0f},   {0, 255, 255, 1.5f},   {255, 128, 0, 1.0f},   {0, 255, 128, 2.0f},
    {128, 0, 255, 1.0f},   {128, 255, 0, 2.0f},   {255, 255, 255, 2.5f}, {255, 0, 0, 1.0f},
    {128, 255, 128, 1.0f}, {0, 0, 255, 1.0f},     {255, 255, 0, 1.0f},   {0, 0, 0, 1.0f}};

int32_t LookOfModel(int32_t model)
{
    // The special models are tested before the weapons. What is left goes by weapon type less one,
    // and type 0, meaning no weapon, gets the black entry 15.
    if (Is(model, WKM_ADRENALINE) || Is(model, WKM_CAMERAPICKUP))
        return 11;
    if (Is(model, WKM_BODYARMOUR) || Is(model, WKM_BRIBE))
        return 12;
    if (Is(model, WKM_INFO) || Is(model, WKM_KILLFRENZY))
        return 13;
    if (Is(model, WKM_HEALTH) || Is(model, WKM_BONUS))
        return 14;
    const int32_t weapon = CPickups::WeaponTypeOfModel(model);
    return weapon > 0 ? weapon - 1 : 15;
}

// The object's pool slot: it stands for the object in its glow's pulse, which so differs from one
// pickup to the next and is the same in every run.
int32_t PoolIdentity(const CObject* object)
{
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    // An object outside the pool counts as slot 0 and pulses in step with the others that do.
    return pool && pool->Holds(object) ? pool->GetIndex(object) : 0;
}

// The object turned about the vertical by the angle, its axes scaled, its position kept.
void Spin(CObject* object, float angle, float scale = 1.0f)
{
    CMatrix& m = object->matrix;
    // The axes are set anew from an absolute angle before they are scaled. Scaling the axes of the
    // last frame instead would make the object grow from frame to frame.
    m.SetRotateZOnly(angle);
    m.GetRight() = m.GetRight() * scale;
    m.GetForward() = m.GetForward() * scale;
    m.GetUp() = m.GetUp() * scale;
}

// A glow on the ground under the object, with a corona of the same colour; red, green and blue
// are the corona's colour, the glow's is the same scaled by `glowShare`.
void StoreGlow(const CObject* object, float r, float g, float b, float glowShare, float coronaSize, float farClip)
{
    const CVector& at = object->matrix.GetPosition();
    // The shadow and the corona go under two different ids derived from the same object, so the
    // two effects of one pickup stay apart and keep their ids from frame to frame.
    CShadows::StoreStaticShadow(EffectIdOf(object), SHADOWTYPE_ADDITIVE, CShadows::explosionTexture, at, 2.0f, 0.0f,
                                0.0f, -2.0f, 255, ToByte(r * glowShare), ToByte(g * glowShare), ToByte(b * glowShare),
                                4.0f, 1.0f, 40.0f, false, 0.0f);
    CCoronas::Register(EffectIdOf(object, 1), ToByte(r), ToByte(g), ToByte(b), 255, at, coronaSize, farClip,
                       kCoronaTexture, 0, 0, 0, 0, 0.0f);
}

// The player ped's weapon of a weapon model, with the ammunition, the chosen slot following it when
// the ped goes unarmed, and the sound.
void GiveWeaponOfModel(CPlayerPed* ped, int32_t model, int32_t ammo, bool alwaysChoose, int32_t sound)
{
    const int32_t weapon = CPickups::WeaponTypeOfModel(model);
    // Models without a weapon type end here with neither weapon nor sound. GiveReward relies on
    // this, since it passes on every model that GivePlayerGoodiesForModel turns down, the camera
    // pickup among them.
    if (weapon == 0)
        return;
    const int32_t slot = ped->GiveWeapon(weapon, ammo);
    // A bought weapon is chosen at once, a found one only when the player's choice is unarmed, so
    // that picking something up does not take the current weapon out of his hands. A negative slot
    // leaves the choice alone.
    if (slot >= 0 && (alwaysChoose || ped->m_nWantedWeaponSlot == WEAPONTYPE_UNARMED))
        ped->m_nWantedWeaponSlot = static_cast<int8_t>(slot);
    CPickups::PlayFrontEndSound(sound, static_cast<uint32_t>(model - CPickups::kFirstWeaponModel));
}

// The point at the angle around the ped on the ground below it, 0.5 up; false with no ground.
bool DropPoint(const CVector& centre, float sinA, float cosA, CVector& point)
{
    // Sine and cosine come in separately because the money drop takes them from two different
    // angles, while the weapon drop uses one angle and stays on the circle of radius 1.5.
    point = CVector(centre.x + kDropDistance * sinA, centre.y + kDropDistance * cosA, centre.z);
    bool found = false;
    // The search starts at the ped's own height, so a floor or roof above him is not taken for the
    // ground. The point's height is written even when nothing is found, so callers must look at
    // the result first.
    const float ground = CWorld::GroundHeightBelow(point.x, point.y, centre.z, &found);
    point.z = ground + kDropRaise;
    return found;
}

}  // namespace

// ---- rewards -----------------------------------------------------------------------------------------

bool CPickups::GivePlayerGoodiesForModel(int32_t model, int32_t player)
{
    // An index out of range falls back to the player in focus. The result tells the caller whether
    // the model was dealt with here: false means that it may still be a weapon, or that the player
    // has no ped.
    if (player < 0 || player >= CPlayerState::kPlayerCount)
        player = FocusPlayerIndex;
    CPlayerPed* ped = gPlayers[player].ped;
    if (!ped)
        return false;
    if (Is(model, WKM_ADRENALINE)) {
        ped->m_bTimeScaleActive = 1;
        ped->m_nTimeScaleEndTime = CTimer::timeInMilliseconds + kAdrenalineMs;
        ped->m_fCurrentStamina = ped->m_fMaxStamina;
        PlayFrontEndSound(kSoundAdrenaline);
    } else if (Is(model, WKM_BODYARMOUR)) {
        ped->m_fArmour = 100.0f;
        PlayFrontEndSound(kSoundArmour);
    } else if (Is(model, WKM_HEALTH)) {
        ped->m_fHealth = 100.0f;
        PlayFrontEndSound(kSoundHealth);
    } else if (Is(model, WKM_BRIBE)) {
        // One level less and not below 0: level 3 becomes 2.
        ped->SetWantedLevel(std::max(ped->m_Wanted.level - 1, 0));
        PlayFrontEndSound(kSoundBonus);
    } else if (Is(model, WKM_INFO) || Is(model, WKM_BONUS) || Is(model, WKM_KILLFRENZY)) {
        // These models give nothing here but the sound.
        PlayFrontEndSound(kSoundBonus);
    } else {
        return false;
    }
    return true;
}

// Returns true when the pickup was taken, which makes CPickups::Update put its handle into the
// ring. The player index is used unchecked and must be valid. Kinds that come back keep their
// record and set a timer, the others are freed.
bool CPickup::GiveReward(CPlayerPed* ped, CVehicle* vehicle, int32_t player)
{
    CPlayerState& state = gPlayers[player];
    const uint32_t now = CTimer::timeInMilliseconds;
    // For a model that is neither weapon nor body armour this is 0, where the price and both
    // ammunition tables hold 0.
    const int32_t index = CPickups::WeaponIndexOfModel(modelIndex);
    switch (kind) {
    case PICKUP_FOR_SALE: {
        const int32_t price = CPickups::prices[index];
        // Too little money leaves the pickup as it was, and false keeps it out of the ring.
        if (state.money < price) {
            CGarages::TriggerMessage("PU_MONY", -1, kNoMoneyMessageMs, -1);
            return false;
        }
        state.money = std::max(state.money - price, 0);
        if (!CPickups::GivePlayerGoodiesForModel(modelIndex, player))
            GiveWeaponOfModel(ped, modelIndex, CPickups::ammoOnce[index], true, CPickups::kSoundBought);
        // Only the object goes. The kind stays, so the slot remains occupied and CPickup::Update
        // makes a new object once the 5 s are over and the player has stepped back.
        RemoveObject();
        removed = 1;
        timer = now + kSaleReturnMs;
        return true;
    }
    case PICKUP_REGENERATING:
    case PICKUP_REGENERATING_SLOW:
        if (!CPickups::GivePlayerGoodiesForModel(modelIndex, player)) {
            // A quantity set by whoever made the pickup goes before the table, and 0 asks for the
            // table's amount.
            GiveWeaponOfModel(ped, modelIndex, quantity != 0 ? quantity : CPickups::ammoRegenerating[index], false,
                              CPickups::kSoundWeapon);
            // The camera pickup is neither a goody nor a weapon, so its effect is made here. It
            // needs the vehicle, which is handed on with the place and time of the shot.
            if (Is(modelIndex, WKM_CAMERAPICKUP) && vehicle) {
                CPickups::PlayFrontEndSound(CPickups::kSoundBonus);
                if (CPickups::GetLinks().requestPickupShot)
                    CPickups::GetLinks().requestPickupShot(vehicle, position, now);
            }
        }
        RemoveObject();
        removed = 1;
        // A regenerating pickup is due again after 30 s. A slow one takes 12 minutes, or 5 when it
        // is a bribe.
        if (kind == PICKUP_REGENERATING)
            timer = now + kRegenerateMs;
        else
            timer = now + (Is(modelIndex, WKM_BRIBE) ? kBribeReturnMs : kSlowReturnMs);
        return true;
    case PICKUP_ONCE:
    case PICKUP_ONCE_TIMEOUT:
        if (!CPickups::GivePlayerGoodiesForModel(modelIndex, player))
            GiveWeaponOfModel(ped, modelIndex, quantity != 0 ? quantity : CPickups::ammoOnce[index], false,
                              CPickups::kSoundWeapon);
        // Free leaves the slot's counter alone, so the handle that goes into the ring after this
        // return is still the one the pickup was made with.
        Free();
        return true;
    case PICKUP_COLLECTABLE:
        // The count goes up before the comparison, so the last package is recognised as it is
        // taken. It pays both sums: 1000 + 1000000 = 1001000.
        state.collectablesFound++;
        state.AddMoney(kPackageMoney);
        if (state.collectablesFound == state.collectablesTotal) {
            CGarages::TriggerMessage("CO_ALL", -1, kPackageMessageMs, -1);
            state.AddMoney(kAllPackagesMoney);
        } else {
            CGarages::TriggerMessage("CO_ONE", state.collectablesFound, kPackageMessageMs, state.collectablesTotal);
        }
        CPickups::PlayFrontEndSound(CPickups::kSoundPackage);
        Free();
        return true;
    case PICKUP_MONEY:
        // For money the quantity is the sum itself, not a number of rounds.
        state.AddMoney(quantity);
        CPickups::PlayFrontEndSound(CPickups::kSoundMoney);
        Free();
        return true;
    default:
        return false;
    }
}

// ---- drops -------------------------------------------------------------------------------------------

void CPickups::DropMoneyOfDeadPed(CPed* ped)
{
    if (!gGoreEnabled || (ped->modelIndex >= 1 && ped->modelIndex <= 6) || ped->m_nCreator == PED_CREATOR_MISSION ||
        ped->m_bInVehicle)
        return;
    // The draw is 0 to 59. Below 10 nothing is dropped, which is one draw in six, and the single
    // value 43 is turned into 700.
    int32_t amount = GetRandomNumber() % 60;
    if (amount < 10)
        return;
    if (amount == 43)
        amount = 700;
    // Amounts of 10 to 39 make one pickup, 40 to 59 make two, and 700 makes 700 / 40 + 1 = 18,
    // each worth 700 / 18 = 38 plus 0 to 7.
    const int32_t count = amount / 40 + 1;
    const CVector centre = ped->matrix.GetPosition();
    for (int32_t i = 0; i < count; i++) {
        // Two independent angles spread the money over a square reaching 1.5 to each side of the
        // body, not along a circle. A point without ground is passed over and its share is not
        // dropped elsewhere.
        const float a1 = static_cast<float>(GetRandomNumber() & 255) * kTwoPi / 256.0f;
        const float a2 = static_cast<float>(GetRandomNumber() & 255) * kTwoPi / 256.0f;
        const uint16_t quantity = static_cast<uint16_t>(amount / count + (GetRandomNumber() & 7));
        CVector point;
        if (DropPoint(centre, std::sin(a1), std::cos(a2), point))
            GeneratePickup(point, CWellKnownModels::Get(WKM_MONEY), PICKUP_MONEY, quantity);
    }
}

void CPickups::DropWeaponsOfDeadPed(CPed* ped)
{
    // A ped in a vehicle returns before ClearWeapons as well, so he keeps his weapons.
    if (ped->m_bInVehicle)
        return;
    const CVector centre = ped->matrix.GetPosition();
    const CVector eye = centre + CVector(0.0f, 0.0f, kLineRaise);
    for (int32_t i = 0; i < CPed::kWeaponSlots; i++) {
        const CWeapon& weapon = ped->m_aWeapons[i];
        if (weapon.type == WEAPONTYPE_UNARMED || weapon.type == WEAPONTYPE_DETONATOR || weapon.ammoTotal <= 0)
            continue;
        // The drop goes round to the far side of the body when there is no ground there or a
        // building stands between it and the body, so that no weapon lies behind a wall.
        float angle = static_cast<float>(i) * kWeaponAngleStep;
        CVector point;
        bool found = DropPoint(centre, std::sin(angle), std::cos(angle), point);
        const float beyond = kDropDistance + kLineBeyond;
        // The line is tested from 1.8 out, 0.3 beyond the drop itself, so that a wall just behind
        // the weapon also counts as blocking. Both ends are at the same height.
        const CVector past(centre.x + beyond * std::sin(angle), centre.y + beyond * std::cos(angle), eye.z);
        if (!found || !CWorld::IsLineClear(past, eye, true, false, false, false, false, false, false)) {
            // About half a turn. On the far side only the ground is looked for, the line is not
            // tested a second time, and without ground there the weapon is not dropped.
            angle += 3.14f;
            found = DropPoint(centre, std::sin(angle), std::cos(angle), point);
        }
        if (!found)
            continue;
        const int32_t ammo = std::min<int32_t>(weapon.ammoTotal, ammoRegenerating[weapon.type]);
        GeneratePickupWithWeaponType(point, weapon.type, PICKUP_ONCE_TIMEOUT, static_cast<uint16_t>(ammo));
    }
    // This must follow the loop, which reads type and ammunition straight from the slots.
    ped->ClearWeapons();
}

// ---- effects -----------------------------------------------------------------------------------------

void CPickups::DoPickUpEffects(CObject* object)
{
    const int32_t model = object->modelIndex;
    // Written in both directions on every call, so the object shows again as soon as the block is
    // lifted. While it is hidden it has no glow, light, label or spin.
    if (Is(model, WKM_KILLFRENZY))
        object->flags.skipDraw = IsKillFrenzyBlocked();
    if (object->flags.skipDraw)
        return;

    const uint32_t now = CTimer::timeInMilliseconds;
    const int32_t look = LookOfModel(model);
    const PickupLook& colour = kLooks[look];
    const float phase = static_cast<float>((static_cast<uint32_t>(PoolIdentity(object)) + now) & 2047);
    // Swings between 0 and 0.6 once every 2048 ms. The slot number shifts the phase by as many
    // milliseconds, so slot 100 runs 100 ms ahead of slot 0.
    const float s = 0.3f * std::sin(phase * kTwoPi / 2048.0f) + 0.3f;
    const CVector& at = object->matrix.GetPosition();

    // From 1.0 to 1.465, drawn anew at each call. At the peak of the pulse a full colour gives at
    // most 255 * 1.465 * 0.6 * 0.15, about 33, on the ground.
    const float flicker = static_cast<float>(GetRandomNumber() & 31) * 0.015f + 1.0f;
    const float glow = flicker * s * 0.15f;
    CShadows::StoreStaticShadow(EffectIdOf(object), SHADOWTYPE_ADDITIVE, CShadows::explosionTexture, at, 2.0f, 0.0f,
                                0.0f, -2.0f, 255, ToByte(colour.r * glow), ToByte(colour.g * glow),
                                ToByte(colour.b * glow), 4.0f, 1.0f, 40.0f, false, 0.0f);
    const float radius = static_cast<float>(GetRandomNumber() & 15) * 0.1f + 3.0f;
    CPointLights::Add(POINTLIGHT_POINT, at.x, at.y, at.z, 0.0f, 0.0f, 0.0f, radius, colour.r * s / 256.0f,
                      colour.g * s / 256.0f, colour.b * s / 256.0f, POINTLIGHT_FOG_NONE, 1);
    const float size = static_cast<float>(GetRandomNumber() & 15) * 0.0005f + 0.6f;
    CCoronas::Register(EffectIdOf(object, 1), ToByte(colour.r * s * 0.5f), ToByte(colour.g * s * 0.5f),
                       ToByte(colour.b * s * 0.5f), 255, at, size, 65.0f, kCoronaTexture, 0, 0, 0, 0, 0.0f);

    // The label of a shop's pickup or a bonus.
    const bool forSale = (object->objectFlags & CObject::kPickupForSale) != 0;
    const bool outOfStock = (object->objectFlags & CObject::kPickupOutOfStock) != 0;
    // The limit keeps the index inside the label array. When it is full, further pickups go
    // without a label but still glow and spin.
    if ((forSale || outOfStock || object->bonusNumber != 0) && numTexts < kMaxTexts) {
        const CVector camera = CameraPosition();
        const float dx = camera.x - at.x;
        const float dy = camera.y - at.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        CVector screen;
        float sizeX = 0.0f;
        float sizeY = 0.0f;
        // The distance is tested first, so far pickups are not projected at all, and an entry is
        // used up only when the projection succeeds.
        if (distance < kLabelRange &&
            CBillboards::ProjectToScreen(at + CVector(0.0f, 0.0f, kLabelRaise), screen, sizeX, sizeY, true)) {
            CPickupText& text = texts[numTexts++];
            text.x = screen.x;
            text.y = screen.y;
            text.weaponIndex = WeaponIndexOfModel(model);
            text.sizeX = sizeX;
            text.sizeY = sizeY;
            // The label fades with the distance across the ground: at 3.0 the alpha is (1 - 0.25)
            // * 128 = 96, at 12.0 it would reach 0.
            text.colour = CRGBA(colour.r, colour.g, colour.b, ToByte((1.0f - distance / kLabelRange) * 128.0f));
            text.outOfStock = outOfStock;
            text.bonusNumber = object->bonusNumber;
        }
    }
    // 2048 steps of 0.0030566 make 6.26 radians, almost a full turn, so the angle wraps about
    // every two seconds with hardly a jump.
    Spin(object, static_cast<float>(now & 2047) * 0.0030566f, colour.scale);
}

void CPickups::DoCollectableEffects(CObject* object)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    const float distance = (CameraPosition() - object->matrix.GetPosition()).Magnitude();
    if (distance < 14.0f) {
        const float pulse = 0.5f * std::sin(static_cast<float>(now & 2047) * kTwoPi / 2048.0f) + 0.5f;
        // The strength falls in a straight line to 0 at 14.0, so the glow does not pop as the
        // camera crosses the limit. At the peak of the pulse and 7.0 away it is 0.5 * 255 = 127.
        const float strength = pulse * (14.0f - distance) / 14.0f * 255.0f;
        StoreGlow(object, strength, strength, strength, 1.0f, 0.6f, 65.0f);
    }
    Spin(object, static_cast<float>(now & 4095) * 0.0015283f);
}

void CPickups::DoMoneyEffects(CObject* object)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    const float distance = (CameraPosition() - object->matrix.GetPosition()).Magnitude();
    if (distance < 20.0f) {
        const float pulse = 0.2f * std::sin(static_cast<float>(now & 2047) * kTwoPi / 2048.0f) + 0.3f;
        // The pulse runs from 0.1 to 0.5, so money does not go fully dark in between. Close up the
        // green peaks at 0.5 * 20 * 0.05 * 64 = 32.
        const float strength = pulse * (20.0f - distance) * 0.05f * 64.0f;
        StoreGlow(object, 0.0f, strength, 0.0f, 1.0f, 0.4f, 65.0f);
    }
    Spin(object, static_cast<float>(now & 2047) * 0.0030566f);
}

void CPickups::DoMinesEffects(CObject* object)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    const float distance = (CameraPosition() - object->matrix.GetPosition()).Magnitude();
    if (distance < 20.0f) {
        // One pulse lasts 512 ms, four times as fast as that of money, and it falls to 0 between
        // the flashes.
        const float pulse = 0.5f * std::sin(static_cast<float>(now & 511) * kTwoPi / 512.0f) + 0.5f;
        const float strength = pulse * (20.0f - distance) * 0.05f * 64.0f;
        StoreGlow(object, strength, 0.0f, 0.0f, 1.0f, 0.6f, 60.0f);
    }
    Spin(object, static_cast<float>(now & 1023) * 0.0061133f);
}
