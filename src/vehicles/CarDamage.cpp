// CCar's impact damage and its looks: what an impact does to the car's health and to the part its
// collision piece names, the sparks and debris, the damaged and missing looks of bumpers, wings,
// doors, bonnet, boot and windscreen, the parts that fall off as loose objects, the repair, the
// looks put back after a load, and the bump of a car whose wheel rolls over a body.
#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/KitHelpers.h"
#include "render/Particle.h"
#include "render/RenderPlugins.h"
#include "vehicles/Car.h"
#include "vehicles/FlyingPart.h"
#include "vehicles/HandlingTable.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/World.h"

namespace {

// A blow to this model's bonnet throws sparks, but DamagePiece then returns before the damage
// record is touched.
constexpr int32_t kModelThreeWheeler = 126;
// Loses seven times the usual health when the entity that hit it has STATUS_PLAYER.
constexpr int32_t kModelArmouredVan = 118;
constexpr int32_t kModelFireEngine = 114;

constexpr uint8_t kDoorDamaged = 1;
constexpr uint8_t kDoorSwinging = 2;
constexpr uint8_t kDoorMissing = 3;
// The looks follow panel statuses 1 and 3; another value falls to the default case in
// ShowPanelDamage and leaves the panel as it was drawn.
constexpr uint32_t kPanelDamaged = 1;
constexpr uint32_t kPanelMissing = 3;
constexpr uint32_t kLightBroken = 1;
constexpr int32_t kLightsNoted = 4;

// A bit of the handling entry's m_nModelFlags: Fix marks the four side doors of such a model
// missing again after the reset.
constexpr uint32_t kFlagNoDoors = 0x10;
constexpr uint32_t kFlagBootFallsOff = 0x400;  // a swinging boot falls off at once

constexpr uint8_t kEngineBurning = 225;
constexpr float kFireHealth = 250.0f;
constexpr float kDamagingImpulse = 25.0f;

constexpr int32_t kAudioWindscreen = 12;
constexpr int32_t kAudioLightBroken = 17;
constexpr int32_t kAudioPushedObject = 134;
constexpr int32_t kAudioBumpedPed = 145;
constexpr int16_t kCommentCrash = 127;

constexpr int32_t kParticleSpark = 1;
constexpr int32_t kParticleCrashSmoke = 54;
constexpr int32_t kParticleDebris = 55;

// The models of the parts that fall off, by kind; the windscreen keeps one of its own.
constexpr int32_t kBumperModel = 191;
constexpr int32_t kWheelModel = 195;
constexpr int32_t kDoorModel = 190;
constexpr int32_t kBonnetModel = 193;
constexpr int32_t kBootModel = 194;
constexpr int32_t kPanelModel = 192;

// A draw of 16384 lands halfway: RandomIn(0.1, 0.25) then gives 0.175. Draws below 32768 stay in
// the range from low to high.
float RandomIn(float low, float high)
{
    return low + (high - low) * static_cast<float>(GetRandomNumber()) / 32768.0f;
}

// r / 32768 x range, truncated, plus low.
int32_t RandomIntIn(int32_t low, int32_t high)
{
    // The cast truncates, so with draws below 32768 high itself is not reached: RandomIntIn(0, 4)
    // yields 0 to 3, and a draw of 16384 turns RandomIntIn(-40, 40) into -40 + 40 = 0.
    return low + static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f * static_cast<float>(high - low));
}

// The look an atomic belongs to is kept in the low two bits of its model info value. Level 0 marks
// a part with a single look, which has no intact and damaged pair to switch between.
uint32_t DamageLevelOf(const kit::Atomic* atomic)
{
    return static_cast<uint32_t>(CRenderPlugins::GetAtomicModelInfo(atomic)) & 3;
}

void SetAtomicVisible(kit::Atomic* atomic, bool visible)
{
    // The present flags are read first so that the render bit alone changes and the others are
    // written back as they were.
    const uint32_t flags = kit::AtomicGetFlags(atomic);
    kit::AtomicSetFlags(atomic, visible ? flags | kit::ATOMIC_RENDER : flags & ~kit::ATOMIC_RENDER);
}

// The frame's local matrix without its rotation, its position kept.
void ResetFrameRotation(kit::Frame* frame)
{
    kit::Matrix& local = *kit::FrameGetMatrix(frame);
    // Copied by value, because local refers to the frame's own matrix and the next line wipes it.
    // The frame update comes last so that it works from the finished matrix.
    const kit::V3d at = local.pos;
    local = kit::Matrix();
    local.right = kit::V3d{1.0f, 0.0f, 0.0f};
    local.up = kit::V3d{0.0f, 1.0f, 0.0f};
    local.at = kit::V3d{0.0f, 0.0f, 1.0f};
    local.pos = at;
    kit::FrameUpdateObjects(frame);
}

// The component frames the repair and the looks after a load cover: bumpers to windscreen.
constexpr int32_t kFirstBodyComponent = CAR_BUMP_FRONT;
// Fix walks from the first to the last of these by counting up, so the component ids of the body
// parts must stay contiguous between the two.
constexpr int32_t kLastBodyComponent = CAR_WINDSCREEN;

// The look of each body part after a load, in this order: the component and its panel or door.
struct PartLook
{
    // The component picks the frame to change; the index picks the status in the damage record, a
    // panel for bumpers and wings and a door for bonnet, boot and doors.
    int32_t component, index;
};
constexpr PartLook kBumperLooks[] = {{CAR_BUMP_FRONT, CARPANEL_BUMP_FRONT}, {CAR_BUMP_REAR, CARPANEL_BUMP_REAR}};
constexpr PartLook kDoorLooks[] = {{CAR_BONNET, CARDOOR_BONNET},         {CAR_BOOT, CARDOOR_BOOT},
                                   {CAR_DOOR_LF, CARDOOR_FRONT_LEFT},    {CAR_DOOR_RF, CARDOOR_FRONT_RIGHT},
                                   {CAR_DOOR_LR, CARDOOR_REAR_LEFT},     {CAR_DOOR_RR, CARDOOR_REAR_RIGHT}};
constexpr PartLook kWingLooks[] = {{CAR_WING_LF, CARPANEL_WING_FRONT_LEFT},
                                   {CAR_WING_RF, CARPANEL_WING_FRONT_RIGHT},
                                   {CAR_WING_LR, CARPANEL_WING_REAR_LEFT},
                                   {CAR_WING_RR, CARPANEL_WING_REAR_RIGHT}};

}  // namespace

// ---- impacts ------------------------------------------------------------------------------------------

const CCar::PieceDamage* CCar::GetPieceDamage(int32_t piece)
{
    // By collision piece 1..17: where the sparks fly, the damage record's component, and the look
    // that follows a change (the door or panel of the look's component).
    static constexpr PieceDamage kPieces[] = {
        {CAR_BONNET, 5, PieceDamage::kDoorLook, CARDOOR_BONNET},
        {CAR_BOOT, 6, PieceDamage::kDoorLook, CARDOOR_BOOT},
        {CAR_BUMP_FRONT, 16, PieceDamage::kBumperLook, CARPANEL_BUMP_FRONT},
        {CAR_BUMP_REAR, 17, PieceDamage::kBumperLook, CARPANEL_BUMP_REAR},
        {CAR_DOOR_LF, 7, PieceDamage::kDoorLook, CARDOOR_FRONT_LEFT},
        {CAR_DOOR_RF, 8, PieceDamage::kDoorLook, CARDOOR_FRONT_RIGHT},
        {CAR_DOOR_LR, 9, PieceDamage::kDoorLook, CARDOOR_REAR_LEFT},
        {CAR_DOOR_RR, 10, PieceDamage::kDoorLook, CARDOOR_REAR_RIGHT},
        {CAR_WING_LF, 11, PieceDamage::kPanelLook, CARPANEL_WING_FRONT_LEFT},
        {CAR_WING_RF, 12, PieceDamage::kPanelLook, CARPANEL_WING_FRONT_RIGHT},
        {CAR_WING_LR, 13, PieceDamage::kPanelLook, CARPANEL_WING_REAR_LEFT},
        {CAR_WING_RR, 14, PieceDamage::kPanelLook, CARPANEL_WING_REAR_RIGHT},
        {0, -1, PieceDamage::kNoLook, 0},
        {0, -1, PieceDamage::kNoLook, 0},
        {0, -1, PieceDamage::kNoLook, 0},
        {0, -1, PieceDamage::kNoLook, 0},
        {CAR_WINDSCREEN, 15, PieceDamage::kPanelLook, CARPANEL_WINDSCREEN},
    };
    // Guards the table lookup, since a piece outside 1 to 17 has no row. Pieces 13 to 16 do have
    // rows, but with component -1, which DamagePiece turns away.
    if (piece < CAR_PIECE_BONNET || piece > CAR_PIECE_WINDSCREEN)
        return nullptr;
    // The rows must stay in piece order: piece 3, the front bumper, reads row 2.
    return &kPieces[piece - CAR_PIECE_BONNET];
}

// Gives true when the damage record reports a change, which raises the ramming reward in
// ApplyCollisionDamage. The plain impulse sets the amount of sparks, partImpulse the damage. A
// bumper that is missing afterwards passes the same blow on by a second call; that goes no deeper,
// because bonnet and boot pass nothing on.
bool CCar::DamagePiece(int32_t piece, float impulse, float partImpulse)
{
    const PieceDamage* row = GetPieceDamage(piece);
    if (!row || row->damageComponent < 0)
        return false;
    // The windscreen has no frame of sparks; any other part sparks where it is, when it is there.
    if (piece != CAR_PIECE_WINDSCREEN) {
        if (kit::Frame* frame = GetComponentFrame(row->sparkComponent)) {
            const kit::V3d& at = kit::FrameGetWorldMatrix(frame)->pos;
            AddDamageSparks(CVector(at.x, at.y, at.z), impulse);
        }
    }
    if (piece == CAR_PIECE_BONNET && modelIndex == kModelThreeWheeler)
        return false;
    // Read before the damage is applied, so that the sound further down plays on a change of the
    // windscreen's status and not on each blow to it.
    const uint32_t windscreenBefore = m_damageState.GetPanelStatus(CARPANEL_WINDSCREEN);
    const float multiplier = m_pHandling ? m_pHandling->m_fCollisionDamageMultiplier : 1.0f;
    if (!m_damageState.ApplyDamageToComponent(row->damageComponent, partImpulse, multiplier))
        return false;
    // The looks are set with noFlyingPart false, so a part whose status has become missing also
    // leaves the car as a loose object where one can be made.
    switch (row->look) {
    case PieceDamage::kDoorLook:
        SetDoorDamageLook(row->sparkComponent, row->index, false);
        break;
    case PieceDamage::kBumperLook:
        SetBumperDamageLook(row->sparkComponent, row->index, false);
        break;
    case PieceDamage::kPanelLook:
        SetPanelDamageLook(row->sparkComponent, row->index, false);
        break;
    default:
        break;
    }
    if (piece == CAR_PIECE_WINDSCREEN && m_damageState.GetPanelStatus(CARPANEL_WINDSCREEN) != windscreenBefore)
        GetLinks().QueueAudioEvent(audioEntity, kAudioWindscreen, 0.0f);
    // A bumper knocked off leaves the bonnet or boot behind it open to the same blow.
    if (piece == CAR_PIECE_BUMP_FRONT && GetComponentFrame(CAR_BONNET) &&
        m_damageState.GetPanelStatus(CARPANEL_BUMP_FRONT) == kPanelMissing)
        DamagePiece(CAR_PIECE_BONNET, impulse, partImpulse);
    if (piece == CAR_PIECE_BUMP_REAR && GetComponentFrame(CAR_BOOT) &&
        m_damageState.GetPanelStatus(CARPANEL_BUMP_REAR) == kPanelMissing)
        DamagePiece(CAR_PIECE_BOOT, impulse, partImpulse);
    return true;
}

// An impulse of 0 means "use the recorded collision". Any other value comes with its own piece,
// but the culprit is still taken from the recorded collision and may be null, so later uses test
// it first.
void CCar::ApplyCollisionDamage(float impulse, int32_t piece)
{
    // 1. The last collision's impulse and piece count in full; a given impulse a fifth.
    float factor = 0.2f;
    // The piece passed in is dropped here too, because impulse and piece have to come from the
    // same collision.
    if (impulse == 0.0f) {
        impulse = maxImpulse;
        piece = maxImpulsePiece;
        factor = 1.0f;
    }
    CEntity* culprit = maxImpulseEntity;

    // 2, 3.
    if (!m_bCanBeDamaged)
        return;
    CVehicle* playerVehicle = GetPlayerVehicle();
    CPlayerPed* player = GetPlayerPed();
    // A car on its roof loses health by elapsed time, whatever the impulse, unless it is the
    // player's. The exceptions inside return from the whole method, so for those cars the impact
    // and the fire check are skipped as well.
    if (matrix.GetUp().z < 0.0f && this != playerVehicle) {
        if (m_bNoUpsideDownDamage || status == STATUS_PLAYER_REMOTE || physicalFlags.isInWater)
            return;
        m_fHealth -= 4.0f * CTimer::timeStep;
    }

    // 4. A blow that hurts, on a car that is not a wreck.
    if (impulse > kDamagingImpulse && status != STATUS_WRECKED) {
        // 5. Ramming a law car that is not getting away.
        if (m_bLawOfficerAboard && status != STATUS_ABANDONED && playerVehicle && culprit == playerVehicle && player &&
            moveSpeed.Magnitude() <= playerVehicle->moveSpeed.Magnitude() && playerVehicle->moveSpeed.Magnitude() > 0.1f)
            player->SetWantedLevelNoDrop(1);

        // 6. The player feels the blow; a car without mass shakes nothing.
        if (status == STATUS_PLAYER && impulse > 50.0f && mass > 0.0f) {
            // For impulse 100 and mass 1000 this is 0.4 * 100 * 2000 / 1000 + 100 = 180, held for
            // 40000 / 180 = 222. The cap of 250 keeps the value within a uint8_t, and a harder
            // blow gives a stronger but shorter shake.
            const float strength = std::min(250.0f, 0.4f * impulse * 2000.0f / mass + 100.0f);
            const auto s = static_cast<uint8_t>(strength);
            if (s > 0)
                CPad::ForIndex(0)->StartShake(static_cast<int16_t>(40000 / s), s);
        }

        // 7. Proofs, and a landing on the ground.
        const bool byPlayer = culprit && (culprit == static_cast<CEntity*>(player) || culprit == playerVehicle);
        // The wanted level and the shake above have already happened by now; a proof stops the
        // damage, the reward and the fire check. A blow with no culprit does not count as the
        // player's.
        if ((flags.onlyDamagedByPlayer && !byPlayer) || flags.collisionProof)
            return;
        // A normal within about 53 degrees of the car's up direction (cosine above 0.6) means the
        // building pushed from below, as ground does, so coming down on the wheels costs nothing.
        if (culprit && culprit->type == ENTITY_TYPE_BUILDING && DotProduct(maxImpulseNormal, matrix.GetUp()) > 0.6f)
            return;

        // 8.
        uint32_t lightsBefore[kLightsNoted];
        // Taken before DamagePiece runs, as step 12 finds a newly broken light by comparing with
        // these values.
        for (int32_t light = 0; light < kLightsNoted; light++)
            lightsBefore[light] = m_damageState.GetLightStatus(light);

        // 9. The part the piece names.
        bool broke = false;
        // A car on its roof that hardly moves keeps its parts as they are; a squared speed of 0.1
        // is a speed of about 0.32.
        if (matrix.GetUp().z > 0.0f || moveSpeed.MagnitudeSqr() > 0.1f) {
            const float partFactor = m_bReducedPartDamage ? 0.5f : 4.0f;
            const bool doorPiece = piece >= CAR_PIECE_DOOR_FRONT_LEFT && piece <= CAR_PIECE_DOOR_REAR_RIGHT;
            // A blow to a door piece reaches the door only with lock state 0 or unlocked. Under
            // any other lock state the part is spared, while the car's health still suffers below.
            if (!doorPiece || m_nDoorLock == 0 || m_nDoorLock == CARLOCK_UNLOCKED)
                broke = DamagePiece(piece, impulse, impulse * partFactor);
        }

        // 10. The player is paid for ramming.
        if (culprit && culprit == playerVehicle && impulse > 10.0f && m_pHandling) {
            // With a value of 27000 and impulse 100, a blow that changes no part comes to 2.7, is
            // cut to 2 and pays nothing; one that does comes to 5.4 and pays 5. Payments therefore
            // run from 3 to 40.
            const float share = broke ? 2e-06f : 1e-06f;
            const float amount = std::min(40.0f, static_cast<float>(m_pHandling->m_nMonetaryValue) * impulse * share);
            const auto money = static_cast<int32_t>(amount);
            if (money > 2)
                gPlayers[FocusPlayerIndex].AddMoney(money);
        }

        // 11. Health: an impact alone never wrecks a car that had any health.
        float d = (impulse - kDamagingImpulse) * (m_pHandling ? m_pHandling->m_fCollisionDamageMultiplier : 1.0f) *
                  0.6f * factor;
        if (modelIndex == kModelArmouredVan && culprit && culprit->status == STATUS_PLAYER)
            d *= 7.0f;
        // With impulse 125, multiplier 1 and factor 1, d is 100 * 0.6 = 60. The player's car then
        // loses 30 and another car 15, or 10 and 5 with m_bScriptFlag0 set. A multiplier of 0 ends
        // here without loss.
        if (d > 0.0f) {
            float loss;
            if (this == playerVehicle) {
                loss = m_bScriptFlag0 ? d / 6.0f : d * 0.5f;
            } else {
                // The driver's remark is judged by d before it is cut to the share that is really
                // lost.
                if (d > 35.0f && m_pDriver)
                    m_pDriver->SpeakComment(kCommentCrash);
                loss = m_bScriptFlag0 ? d / 12.0f : d * 0.25f;
            }
            // The health before the blow decides whether the floor of 1 applies: from 20, a loss
            // of 30 leaves 1, which is under kFireHealth, so step 13 can start the fire. Health
            // already below 1 is not lifted.
            const float before = m_fHealth;
            m_fHealth -= loss;
            if (m_fHealth <= 0.0f && static_cast<int32_t>(before) > 0)
                m_fHealth = 1.0f;
        }

        // 12.
        for (int32_t light = 0; light < kLightsNoted; light++) {
            // Stops at the first light that went from whole to broken, so one call queues at most
            // one such sound, with the light's index as its value.
            if (lightsBefore[light] != kLightBroken && m_damageState.GetLightStatus(light) == kLightBroken) {
                GetLinks().QueueAudioEvent(audioEntity, kAudioLightBroken, static_cast<float>(light));
                break;
            }
        }
    }

    // 13. Fire.
    if (m_fHealth < kFireHealth && m_damageState.GetEngineStatus() < kEngineBurning) {
        // This stands outside the impact block, so a weak blow or the slow loss of a car on its
        // roof can start the fire without any hard impact.
        m_damageState.SetEngineStatus(kEngineBurning);
        m_fBurnTimer = 0.0f;
        // Null when nothing is recorded as the culprit. Otherwise the culprit is given the address
        // of this member, not a copy of the pointer.
        m_pFireCulprit = culprit;
        if (culprit)
            culprit->WatchPointer(&m_pFireCulprit);
    } else if (modelIndex == kModelFireEngine) {
        if (m_fHealth < 400.0f)
            m_damageState.SetEngineStatus(200);
        else if (m_fHealth < 600.0f)
            m_damageState.SetEngineStatus(100);
    }
}

void CCar::AddDamageSparks(const CVector& position, float impulse)
{
    // The effects are for show alone, so a car out of view spends no particles or random draws on
    // them.
    if (!InView())
        return;
    const int32_t n = static_cast<int32_t>(impulse);
    // Impulse 100 gives 100 / 20 + 4 = 9 sparks, then 7 puffs of smoke and 3 pieces of debris. The
    // mask keeps the sparks below 32.
    const int32_t sparks = (n / 20 + 4) & 31;
    for (int32_t i = 0; i < sparks; i++)
        CParticle::EmitWithDefaultColour(kParticleSpark, position,
                                         CVector(RandomIn(-0.1f, 0.1f), RandomIn(-0.1f, 0.1f), 0.006f));
    for (int32_t i = 0; i < n / 20 + 2; i++)
        CParticle::EmitWithDefaultColour(kParticleCrashSmoke,
                                         position + CVector(RandomIn(-1.2f, 1.2f), RandomIn(-1.2f, 1.2f), 0.0f),
                                         CVector(), nullptr, 0.5f);
    // Debris takes the car's own primary paint; the remainder keeps the index inside the colour
    // table.
    const CRGBA& paint = CVehicleModelInfo::colourTable[m_nPrimaryColour % CVehicleModelInfo::kNumColours];
    for (int32_t i = 0; i < n / 50 + 1; i++) {
        const CVector velocity(RandomIn(-0.25f, 0.25f), RandomIn(-0.25f, 0.25f), RandomIn(0.1f, 0.25f));
        const float size = RandomIn(0.02f, 0.08f);
        const int32_t spin = RandomIntIn(-40, 40);
        const int32_t rotation = RandomIntIn(0, 4);
        CParticle::Emit(kParticleDebris, position, velocity, nullptr, size, paint, spin, rotation);
    }
}

// ---- looks ----------------------------------------------------------------------------------------------

bool CCar::TraceDamagedComponent(int32_t component)
{
    const CModelInfo* info = GetModelInfo();
    TraceMessage("Trying to damage component %d of %s\n", component, info ? info->GetName() : "");
    // The look setters stop on false, so a car model without this component keeps its recorded
    // status but has nothing to draw or throw off. The trace line is written in both cases.
    return GetComponentFrame(component) != nullptr;
}

void CCar::ShowComponentAtomics(kit::Frame* frame, uint32_t level)
{
    // Set before the frame is tested, so it is raised even when there is nothing to show; Fix
    // clears it.
    m_bScriptFlag1 = true;
    if (!frame)
        return;
    kit::FrameForAllObjects(
        frame,
        [](kit::FrameObject* object, void* data) {
            if (object->type == kit::ObjectType::Atomic) {
                auto* atomic = static_cast<kit::Atomic*>(object);
                const uint32_t level = *static_cast<uint32_t*>(data);
                // An atomic shows when its own level equals the one asked for, and level 0 hides
                // the whole part. An atomic with a single look has level 0 itself, so asking for
                // the damaged look hides it too.
                SetAtomicVisible(atomic, level != 0 && DamageLevelOf(atomic) == level);
            }
            return true;
        },
        &level);
}

void CCar::SetBumperDamageLook(int32_t component, int32_t panel, bool noFlyingPart)
{
    // The -1 stands for "no loose part": ShowPanelDamage makes one for kinds of 0 and above.
    ShowPanelDamage(component, panel, noFlyingPart ? -1 : kFlyingBumper);
}

void CCar::SetPanelDamageLook(int32_t component, int32_t panel, bool noFlyingPart)
{
    ShowPanelDamage(component, panel, noFlyingPart ? -1 : kFlyingPanel);
}

void CCar::ShowPanelDamage(int32_t component, int32_t panel, int32_t flyingKind)
{
    if (!TraceDamagedComponent(component))
        return;
    kit::Frame* frame = GetComponentFrame(component);
    switch (m_damageState.GetPanelStatus(panel)) {
    case kPanelDamaged:
        ShowComponentAtomics(frame, VEHICLE_ATOMIC_DAMAGED);
        break;
    case kPanelMissing:
        // The loose part has to be made before the atomics are hidden: SpawnFlyingPart copies the
        // first visible atomic of this frame and gives up when it finds none.
        if (flyingKind >= 0)
            SpawnFlyingPart(component, flyingKind);
        ShowComponentAtomics(frame, 0);
        break;
    default:
        break;
    }
}

void CCar::SetDoorDamageLook(int32_t component, int32_t door, bool noFlyingPart)
{
    if (!TraceDamagedComponent(component))
        return;
    kit::Frame* frame = GetComponentFrame(component);
    // The status is rewritten before the switch reads it, so a boot of this kind goes straight to
    // the missing case and is never shown swinging.
    if (door == CARDOOR_BOOT && m_damageState.GetDoorStatus(door) == kDoorSwinging && m_pHandling &&
        (m_pHandling->m_nModelFlags & kFlagBootFallsOff))
        m_damageState.SetDoorStatus(door, kDoorMissing);
    switch (m_damageState.GetDoorStatus(door)) {
    case kDoorDamaged:
        ShowComponentAtomics(frame, VEHICLE_ATOMIC_DAMAGED);
        break;
    case kDoorSwinging:
        // A swinging part keeps whichever look it had; its atomics are just flagged against
        // culling.
        kit::FrameForAllObjects(
            frame,
            [](kit::FrameObject* object, void*) {
                if (object->type == kit::ObjectType::Atomic)
                    CRenderPlugins::SetAtomicFlags(static_cast<kit::Atomic*>(object), VEHICLE_ATOMIC_NEVER_CULL);
                return true;
            },
            nullptr);
        break;
    case kDoorMissing:
        // As with panels, this comes before the hiding below, while the part still has a visible
        // atomic to copy.
        if (!noFlyingPart)
            SpawnFlyingPart(component, door == CARDOOR_BONNET ? kFlyingBonnet
                                       : door == CARDOOR_BOOT ? kFlyingBoot
                                                              : kFlyingDoor);
        ShowComponentAtomics(frame, 0);
        break;
    default:
        break;
    }
}

// ---- parts that fall off --------------------------------------------------------------------------------

CObject* CCar::SpawnFlyingPart(int32_t component, int32_t kind)
{
    // 1.
    kit::Frame* frame = GetComponentFrame(component);
    // Gives null when the pool of temporary objects is full, the car lacks the component, nothing
    // of it is visible or the copy cannot be made. The look setters ignore the result and hide the
    // part on the car anyway.
    if (CObject::numTemporaries >= CObject::kMaxTemporaries || !frame)
        return nullptr;
    // The visible atomic is the look on the car at this moment, so a part that was already dented
    // flies off dented.
    kit::Atomic* visible = GetFirstVisibleAtomic(frame);
    if (!visible)
        return nullptr;

    // 2. The part's model by its kind.
    int32_t model = kPanelModel;
    // Used only where newCentre is set; bumpers, wheels and panels keep the centre of mass they
    // were made with.
    CVector centre;
    bool newCentre = false;
    switch (kind) {
    case kFlyingBumper:
        model = kBumperModel;
        break;
    case kFlyingWheel:
        model = kWheelModel;
        break;
    case kFlyingDoor:
        model = kDoorModel;
        centre = CVector(0.0f, -0.5f, 0.0f);
        newCentre = true;
        break;
    case kFlyingBonnet:
        model = kBonnetModel;
        centre = CVector(0.0f, 0.4f, 0.0f);
        newCentre = true;
        break;
    case kFlyingBoot:
        model = kBootModel;
        centre = CVector(0.0f, -0.3f, 0.0f);
        newCentre = true;
        break;
    default:
        break;
    }
    // The windscreen arrives here with the panel kind, so it is recognised by its component, after
    // the switch, to override the model chosen there.
    if (component == CAR_WINDSCREEN) {
        model = kBonnetModel;
        newCentre = false;
    }
    // 3, 4. The copy of the part where the part is on the car.
    CObject* part = flyingpart::Make(visible, frame, model);
    if (!part)
        return nullptr;
    part->SetSourceModel(modelIndex);
    part->airResistance = 0.97f;
    if (newCentre)
        part->centreOfMass = centre;
    part->objectFlags = CObject::kUseSourceColours;
    part->colour1 = m_nPrimaryColour;
    part->colour2 = m_nSecondaryColour;
    // The more loose objects there are, the sooner a new one goes: 20 seconds with up to 10
    // temporaries, 10 seconds with 11 to 20, 4 seconds beyond that.
    const uint32_t life = CObject::numTemporaries < 11 ? 20000 : CObject::numTemporaries < 21 ? 10000 : 4000;
    part->removalTime = CTimer::timeInMilliseconds + life;

    // 5. Off with the car's speed; a bonnet, boot or windscreen of an upright car lifts off.
    const bool lid = kind == kFlyingBonnet || kind == kFlyingBoot || component == CAR_WINDSCREEN;
    const CVector& up = matrix.GetUp();
    part->moveSpeed.x = moveSpeed.x * 0.75f;
    part->moveSpeed.y = moveSpeed.y * 0.75f;
    // A car falling at -0.2 throws a lid up at 0.2 * 1.5 + 0.04 = 0.34 if it is upright, while
    // another part falls on at -0.05. The extra 0.04 lifts a lid off a car with no vertical speed
    // at all.
    if (moveSpeed.z > 0.0f)
        part->moveSpeed.z = moveSpeed.z * 1.5f;
    else if (up.z > 0.0f && lid)
        part->moveSpeed.z = moveSpeed.z * -1.5f + 0.04f;
    else
        part->moveSpeed.z = moveSpeed.z * 0.25f;
    part->turnSpeed = 2.0f * turnSpeed;

    // 6. Away from the car.
    CVector dir = part->matrix.position - matrix.position;
    dir.Normalise();
    if (lid) {
        // Adding up after the normalising tilts the push upwards and leaves dir longer or shorter
        // than 1, so a lid's push varies in strength with where it sat.
        dir += up;
        if (up.z > 0.0f) {
            const float flat = std::sqrt(moveSpeed.x * moveSpeed.x + moveSpeed.y * moveSpeed.y);
            // A fast car's lid starts higher, by the car's horizontal speed: at 0.5 it moves 0.5
            // along up. The matrix is brought up to date at once, since the position was changed
            // directly.
            part->matrix.position += up * flat;
            part->matrix.UpdateRwMatrix();
        }
    }
    part->PushLinear(dir);
    if (kind == kFlyingWheel) {
        part->turnMass = 5.0f;
        part->turnSpeed *= 0.5f;
        part->airResistance = 0.99f;
    }

    // 7. A part that starts inside the car does not collide with it.
    const CModelInfo* partInfo = part->GetModelInfo();
    CColModel* own = GetActiveColModel();
    // Tested only now because the lift above may have moved the part clear of the car. No
    // suspension lines are wanted, hence the two null arguments.
    if (partInfo && partInfo->colModel && own) {
        CCollisionPoint points[kCollisionPointCapacity];
        if (CCollisionTests::CollideTwoModels(part->matrix, *partInfo->colModel, matrix, *own, points,
                                              kCollisionPointCapacity, nullptr, nullptr) > 0)
            part->ignoredEntity = this;
    }
    part->flags.isBurnt = flags.isBurnt;
    // The part enters the world last, with its speed, lifetime and ignored entity already set.
    CWorld::AddEntity(part);
    return part;
}

CObject* CCar::TearOffSwingingBonnet()
{
    // Needs both a swinging status and a hinge beyond its limit; in any other state nothing
    // changes and the result is null.
    if (m_damageState.GetDoorStatus(CARDOOR_BONNET) != kDoorSwinging ||
        !m_aDoors[CARDOOR_BONNET].IsBeyondSwingLimit())
        return nullptr;
    CObject* part = SpawnFlyingPart(CAR_BONNET, kFlyingDoor);
    ShowComponentAtomics(GetComponentFrame(CAR_BONNET), 0);
    // The bonnet is hidden and recorded as missing even when no loose part could be made, so a
    // null result does not tell whether it came off.
    m_damageState.SetDoorStatus(CARDOOR_BONNET, kDoorMissing);
    return part;
}

// ---- repair and loading ---------------------------------------------------------------------------------

void CCar::Fix()
{
    // Reset would lose the grip of burst tyres, so it is carried across.
    const float grip = m_damageState.m_fBurstTyreGrip;
    m_damageState.Reset();
    m_damageState.m_fBurstTyreGrip = grip;
    if (m_pHandling && (m_pHandling->m_nModelFlags & kFlagNoDoors)) {
        for (int32_t door = CARDOOR_FRONT_LEFT; door <= CARDOOR_REAR_RIGHT; door++)
            m_damageState.SetDoorStatus(door, kDoorMissing);
    }
    m_bScriptFlag1 = false;

    // Every damageable part shows its intact look; a body part with a single look is shown again.
    if (renderObject && renderObject->type == kit::ObjectType::Clump) {
        kit::ClumpForAllAtomics(
            static_cast<kit::Clump*>(renderObject),
            [](kit::Atomic* atomic, void*) {
                const uint32_t level = DamageLevelOf(atomic);
                // Atomics of level 0 are left alone in this pass, as they may belong to parts
                // outside the body; the loop below brings back those of the body components.
                if (level == VEHICLE_ATOMIC_INTACT)
                    SetAtomicVisible(atomic, true);
                else if (level == VEHICLE_ATOMIC_DAMAGED)
                    SetAtomicVisible(atomic, false);
                return true;
            },
            nullptr);
    }
    for (int32_t component = kFirstBodyComponent; component <= kLastBodyComponent; component++) {
        kit::Frame* frame = GetComponentFrame(component);
        if (!frame)
            continue;
        kit::FrameForAllObjects(
            frame,
            [](kit::FrameObject* object, void*) {
                if (object->type == kit::ObjectType::Atomic) {
                    auto* atomic = static_cast<kit::Atomic*>(object);
                    if (DamageLevelOf(atomic) == 0)
                        SetAtomicVisible(atomic, true);
                }
                return true;
            },
            nullptr);
        // Puts a door, bonnet or boot that had swung open back to its closed angle, while its
        // place on the car stays.
        ResetFrameRotation(frame);
    }
}

void CCar::ApplyAllDamageLooks()
{
    // Passing true throughout draws missing parts as gone without throwing loose copies into the
    // world. Intact statuses change nothing, so this adds damage to a car drawn whole and does not
    // undo any.
    for (const PartLook& look : kBumperLooks) {
        if (GetComponentFrame(look.component))
            SetBumperDamageLook(look.component, look.index, true);
    }
    for (const PartLook& look : kDoorLooks) {
        if (GetComponentFrame(look.component))
            SetDoorDamageLook(look.component, look.index, true);
    }
    for (const PartLook& look : kWingLooks) {
        if (GetComponentFrame(look.component))
            SetPanelDamageLook(look.component, look.index, true);
    }
}

// ---- cars over bodies -----------------------------------------------------------------------------------

bool CCar::AnyVehicleAround(const CVector& at, float reach, bool (*visit)(CVehicle& vehicle, void* context),
                            void* context)
{
    // Whole sectors are searched, so visit can be given vehicles farther away than reach and has
    // to measure the distance itself if it matters.
    const int32_t x0 = CWorld::GetSectorX(at.x - reach);
    const int32_t x1 = CWorld::GetSectorX(at.x + reach);
    const int32_t y0 = CWorld::GetSectorY(at.y - reach);
    const int32_t y1 = CWorld::GetSectorY(at.y + reach);
    // A new mark makes those of earlier scans stale, so a vehicle listed in several sectors is
    // visited once. visit must not start another scan that advances the mark, or vehicles already
    // seen would come up again.
    CWorld::AdvanceScanMark();
    for (int32_t y = y0; y <= y1; y++) {
        for (int32_t x = x0; x <= x1; x++) {
            CWorldSector* sector = CWorld::GetSector(x, y);
            for (const int32_t list : {SECTOR_LIST_VEHICLES, SECTOR_LIST_VEHICLES_OVERLAP}) {
                // The next node is read after visit returns, so visit must not take the vehicle
                // out of this list.
                for (CPtrNode* node = sector->lists[list].first; node; node = node->next) {
                    CEntity* entity = node->entity;
                    if (entity->visitMark == CWorld::sScanMark)
                        continue;
                    entity->visitMark = CWorld::sScanMark;
                    // True from visit ends the search at once and becomes the result; false goes
                    // on to the next vehicle.
                    if (visit(*static_cast<CVehicle*>(entity), context))
                        return true;
                }
            }
        }
    }
    return false;
}

void CCar::BumpCarsOverPed(CPed* ped)
{
    if (!ped)
        return;
    // The sectors that cover the ped's place 2.0 either way.
    AnyVehicleAround(ped->matrix.position, 2.0f, [](CVehicle& vehicle, void* context) {
        // The kind is checked before the cast because the lists hold vehicles of other kinds as
        // well. Returning false afterwards lets more than one car be bumped by the same ped.
        if (vehicle.m_nVehicleKind == VEHICLE_KIND_CAR)
            static_cast<CCar&>(vehicle).BumpOverPed(*static_cast<CPed*>(context));
        return false;
    }, ped);
}

void CCar::BumpOverPed(CPed& ped)
{
    const CVector& at = ped.matrix.position;
    const CVector& own = matrix.position;
    if (std::fabs(own.x - at.x) >= 10.0f || std::fabs(own.y - at.y) >= 10.0f)
        return;
    // Horizontal speed alone counts: a squared 0.05 is about 0.22, and a slower car rolls over the
    // ped without a jolt.
    if (!(moveSpeed.x * moveSpeed.x + moveSpeed.y * moveSpeed.y > 0.05f))
        return;
    const CModelInfo* info = GetModelInfo();
    if (!info || !info->colModel)
        return;
    const CCollisionBox& box = info->colModel->boundingBox;
    // The box corners stand in for the wheels at the height of the car's origin, and their order
    // must match the wheel index of m_afSuspensionRatio. Both sides use max.x, so the box is taken
    // as equally wide left and right.
    const CVector corners[kWheels] = {CVector(-box.max.x, box.max.y, 0.0f), CVector(-box.max.x, box.min.y, 0.0f),
                                      CVector(box.max.x, box.max.y, 0.0f), CVector(box.max.x, box.min.y, 0.0f)};
    for (int32_t wheel = 0; wheel < kWheels; wheel++) {
        // A ratio of 1 means the suspension line touched nothing, and a wheel in the air cannot
        // roll over anyone. A wheel already marked is passed over, so it does not jolt the car
        // again.
        if (!(m_afSuspensionRatio[wheel] < 1.0f) || m_abWheelBumpedPed[wheel])
            continue;
        const CVector point = matrix * corners[wheel];
        if (std::fabs(point.z - at.z) >= 2.0f)
            continue;
        // The ped must lie within 1.0 of the wheel seen from above; the height was held to 2.0
        // separately.
        const float dx = point.x - at.x;
        const float dy = point.y - at.y;
        if (!(dx * dx + dy * dy < 1.0f))
            continue;
        if (gGoreEnabled) {
            m_abWheelBumpedPed[wheel] = 1;
            GetLinks().QueueAudioEvent(audioEntity, kAudioBumpedPed, 0.0f);
        }
        const CVector push(0.0f, 0.0f, 50.0f);
        PushLinear(push);
        // The arm runs from the car's position to the wheel, so the upward push also tips the car
        // at that corner instead of just raising it.
        PushAngular(push, point - own);
        if (this == GetPlayerVehicle())
            CPad::ForIndex(0)->StartShake(300, 70);
    }
}
