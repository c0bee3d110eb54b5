// CCar's step of the frame: who drives the car by its status, rest freezing, the car's own move
// through the world with collision retries, the base physics and buoyancy, then the wheels and the
// after-effects, the world's edge and the final rest clamp.
#include <algorithm>
#include <cmath>

#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/Random.h"
#include "core/RGBA.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "gameplay/Garages.h"
#include "gameplay/WaterCannons.h"
#include "gameplay/Weapon.h"
#include "loading/ModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Clump.h"
#include "render/Litter.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "render/RenderPlugins.h"
#include "render/TimeCycle.h"
#include "render/WaterLevels.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleAI.h"
#include "world/ColModel.h"
#include "world/Floatation.h"
#include "world/World.h"

uint32_t CCar::sBigSplashTime = 0;
uint32_t CCar::sSplashDropsTime = 0;

namespace {

constexpr uint16_t kPlayerVehicleLevel = 255;

constexpr float kEdge = 1900.0f;  // the world's edge, either way in x and in y
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;
constexpr uint8_t kRestFrames = 10;
constexpr uint32_t kFlagLowCentreInTraffic = 0x800;  // handling model flag: a lower centre of mass in status 3
constexpr uint8_t kShallowWaterSurface = 19;
constexpr int32_t kDamageDrowning = 20;
constexpr uint8_t kEngineDamagedDrain = 225;  // engine status above which health drains
constexpr float kEngineDrainHealth = 250.0f;

// Sound events.
constexpr int32_t kAudioSpray = 22;
constexpr int32_t kAudioIgnitionBomb = 87;
constexpr int32_t kAudioSplash = 144;

// Particles and particle objects.
constexpr int32_t kParticleSpray = 44;
constexpr int32_t kParticleSplashWhite = 58;
constexpr int32_t kParticleDrop = 30;
constexpr int32_t kObjectCarSplash = 6;
constexpr int32_t kObjectBigSplash = 8;
// The splash object emits every frame while it lives: a few frames of it make the splash.
constexpr int32_t kCarSplashLife = 80;

// r / 32768 x range, truncated towards zero.
int32_t RandomBelow(int32_t range)
{
    return static_cast<int32_t>(static_cast<float>(GetRandomNumber()) / 32768.0f * static_cast<float>(range));
}

float RandomFraction()
{
    return static_cast<float>(GetRandomNumber()) / 32768.0f;
}

bool IsDue(uint32_t time)
{
    return time != 0 && CTimer::timeInMilliseconds > time;
}

bool IsLawAlarmModel(int32_t model)
{
    switch (model) {
    case 107:
    case 116:
    case 117:
    case 118:
    case 122:
    case 123:
        return true;
    default:
        return false;
    }
}

// No area of the map is kept from the toy car yet: the player code names none.
bool IsRemoteCarForbiddenAt(const CVector&)
{
    return false;
}

// A driver or passenger of an overturned car that leaves it by itself: not the player, not a
// mission ped, and not following a leader who sits in a vehicle.
bool LeavesOverturnedCar(const CPed* ped)
{
    if (!ped || ped->IsPlayer() || ped->m_nCreator == PED_CREATOR_MISSION)
        return false;
    return !(ped->m_pLeader && ped->m_pLeader->m_bInVehicle);
}

// The water's colour for the splash: (half the directional light + the ambient) x 114.75 in each
// channel, a random alpha.
CRGBA SplashColour()
{
    auto channel = [](float directional, float ambient) {
        return static_cast<uint8_t>(std::clamp((0.5f * directional + ambient) * 114.75f, 0.0f, 255.0f));
    };
    return CRGBA(channel(CTimeCycle::directionalRed, CTimeCycle::ambientRed),
                 channel(CTimeCycle::directionalGreen, CTimeCycle::ambientGreen),
                 channel(CTimeCycle::directionalBlue, CTimeCycle::ambientBlue),
                 static_cast<uint8_t>(RandomBelow(256)));
}

}  // namespace

// ---- the step -----------------------------------------------------------------------------------

CColModel* CCar::GetActiveColModel()
{
    if (m_bUsePlayerColModel)
        return &gPlayers[FocusPlayerIndex].borrowedColModel;
    CModelInfo* info = GetModelInfo();
    return info ? info->colModel : nullptr;
}

void CCar::StepLogic()
{
    // 1, 2. The suspension takes its lines from GetActiveColModel. A car of another level sleeps;
    // the player's car (level 255, CPlayerState::ProcessLevelAndStats) is always of the loaded one.
    m_bAvoidanceSeen = false;
    if (level > 0 && level != kPlayerVehicleLevel && level != CGameLevel::GetCurrentLevel())
        return;

    // 3. The assists of a law car chasing a fast player.
    bool chaseAssist = false;
    bool farAssist = false;
    CVehicle* playerVehicle = GetPlayerVehicle();
    const CPlayerPed* player = GetPlayerPed();
    const int8_t mission = m_autoDriver.m_nMission;
    if (playerVehicle && playerVehicle != this && player && player->m_Wanted.level > 3 && mission >= 2 &&
        mission <= 5) {
        const float playerSpeed = playerVehicle->moveSpeed.Magnitude();
        if (playerSpeed > 0.3f) {
            chaseAssist = true;
            CVector playerAt;
            GetPlayerCoords(playerAt);
            if ((playerSpeed > 0.4f && moveSpeed.Magnitude() < 0.3f) ||
                (matrix.position - playerAt).Magnitude() > 50.0f)
                farAssist = true;
        }
    }

    // 4, 5. Doors and alarms.
    if (m_bPassengersAnySeat)
        ProcessAutoDoors();
    UpdateAlarm();
    if (IsLawAlarmModel(modelIndex) && status != STATUS_PLAYER && status != STATUS_ABANDONED &&
        status != STATUS_WRECKED && status != STATUS_PLAYER_REMOTE && status != STATUS_PLAYER_DISABLED)
        ReportAlarmToLaw();

    // 6. The ignition bomb goes off a second after each driver's arrival; the occupants of an
    // overturned car get out.
    if (m_pDriver) {
        if (m_nBombType == kBombIgnitionArmed && !m_bBombDriverSeen) {
            m_nBlowUpTimer = 1000;
            m_pBlowUpCulprit = m_pBombOwner;
            if (m_pBombOwner)
                m_pBombOwner->WatchPointer(&m_pBlowUpCulprit);
            GetLinks().QueueAudioEvent(audioEntity, kAudioIgnitionBomb, 0.0f);
        }
        m_bBombDriverSeen = true;
    } else {
        m_bBombDriverSeen = false;
    }
    if (IsUpsideDown() && IsStillNotOnSide()) {
        if (LeavesOverturnedCar(m_pDriver))
            m_pDriver->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, this);
        if (m_nPassengerCount != 0) {
            for (CPed* passenger : m_apPassengers) {
                if (LeavesOverturnedCar(passenger))
                    passenger->GiveObjectiveOnEntity(OBJ_LEAVE_VEHICLE, this);
            }
        }
    }

    // 7, 8. Rubbish, the fade, and the driving state's obstacle bits.
    CLitter::StirUp(this);
    if (renderObject && renderObject->type == kit::ObjectType::Clump) {
        auto* clump = static_cast<kit::Clump*>(renderObject);
        const int32_t alpha = CRenderPlugins::GetClumpAlpha(clump);
        const int32_t faded = m_bFadingOut ? std::max(alpha - 8, 0) : std::min(alpha + 16, 255);
        if (faded != alpha)
            CRenderPlugins::SetClumpAlpha(clump, faded);
    }
    m_autoDriver.m_nAiFlags &= static_cast<uint8_t>(~(CAutoDriver::kSlowedForCar | CAutoDriver::kSlowedForPed));

    // 9. The centre of mass: low and sure-footed under the assists and the handling cheat.
    const bool boosted = CheatToggleFlags.boostedCars != 0;
    if (m_pHandling) {
        if (chaseAssist || boosted)
            centreOfMass.z = 0.3f * m_afSpringLength[0] - m_fRideHeight;
        else if ((m_pHandling->m_nModelFlags & kFlagLowCentreInTraffic) && status == STATUS_PHYSICS)
            centreOfMass.z = m_pHandling->m_vecCentreOfMass.z - 0.2f * m_pHandling->m_vecDimensions.z;
        else
            centreOfMass.z = m_pHandling->m_vecCentreOfMass.z;
    }

    // 10. Who drives.
    bool remote = false;
    switch (status) {
    case STATUS_PLAYER_REMOTE: {
        // The fire button, or the toy car touching a wheel, in water or where it may not go, blows
        // the car up. Remote control ends once: the car keeps its status until it is gone.
        bool blowsUp = false;
        if (m_bRemoteControlled) {
            const CPad* pad = CPad::ForIndex(0);
            blowsUp = pad && pad->ShootJustDown();
            if (!blowsUp && modelIndex == 131) {
                blowsUp = RcCarTouchesWheel() || physicalFlags.isInWater;
                if (!blowsUp && IsRemoteCarForbiddenAt(matrix.position)) {
                    CGarages::TriggerMessage("HM2_5", -1, 5000, -1);
                    blowsUp = true;
                }
            }
        }
        if (blowsUp) {
            BlowUp(GetPlayerPed());
            CPlayerState::EndRemoteControl();
        }
        remote = gPlayers[FocusPlayerIndex].remoteVehicle == this;
        [[fallthrough]];
    }
    case STATUS_PLAYER:
        if (remote || (m_pDriver && m_pDriver->m_nPedState != PED_EXIT_VEHICLE &&
                       m_pDriver->m_nPedState != PED_PULLED_OUT)) {
            if (remote || m_pDriver->m_nPedType == PEDTYPE_PLAYER1)
                ApplyDriverInputs(0);
            DropStaleWatchers();
            // The chase recording keeps no state that takes the drive-by's turn, so the player
            // driver always has it.
            if (status == STATUS_PLAYER)
                CWeapon::UpdatePlayerDriveBy(this);
        }
        break;
    case STATUS_SIMPLE: {
        // Moved along its road without collision, suspension or wheel physics.
        CVehicleAI::UpdateMission(this);
        CPhysicalEntity::StepLogic();
        CVehicleAI::DriveSimpleCar(this);
        m_nWheelsOnGround = 4;
        m_nPrevDrivenWheelsOnGround = m_nDrivenWheelsOnGround;
        m_nDrivenWheelsOnGround = 4;
        if (m_pHandling)
            m_pHandling->m_transmission.CalculateGearForSpeed(m_autoDriver.m_nCruiseSpeed * 0.02f, m_nCurrentGear);
        const float turn = GetWheelRotationStep(WHEEL_STATE_NORMAL, matrix.GetForward(), moveSpeed, 0.35f);
        for (float& rotation : m_afWheelRotation)
            rotation += turn;
        HonkAtBlockage();
        DecrementHornFrames();
        m_bCollisionProcessed = false;
        return;
    }
    case STATUS_PHYSICS:
        CVehicleAI::UpdateMission(this);
        CVehicleAI::ControlPhysicsCar(this);
        HonkAtBlockage();
        break;
    case STATUS_ABANDONED:
        m_fBrakePedal = 0.2f;
        m_bHandbrake = false;
        m_fSteerAngle = 0.0f;
        m_fGasPedal = 0.0f;
        m_nHornFrames = 0;
        break;
    case STATUS_WRECKED:
        m_fBrakePedal = 0.05f;
        m_bHandbrake = true;
        m_fSteerAngle = 0.0f;
        m_fGasPedal = 0.0f;
        m_nHornFrames = 0;
        break;
    case STATUS_PLAYER_DISABLED:
        m_fBrakePedal = 1.0f;
        m_bHandbrake = true;
        m_fSteerAngle = 0.0f;
        m_fGasPedal = 0.0f;
        m_nHornFrames = 0;
        break;
    default:
        break;
    }

    // 11. An overturned car that has stopped stops spinning on its roof.
    if (matrix.GetUp().z < -0.6f && std::fabs(moveSpeed.x) < 0.05f && std::fabs(moveSpeed.y) < 0.05f)
        turnSpeed *= std::pow(0.95f, CTimer::timeStep);

    // 12. Abandoned cars and wrecks freeze once they have come to rest.
    bool atRest = false;
    if (!flags.wasStuck && (status == STATUS_ABANDONED || status == STATUS_WRECKED)) {
        bool wheelTouches = false;
        for (float ratio : m_afPrevSuspensionRatio)
            wheelTouches = wheelTouches || ratio != 1.0f;
        const bool resting = !m_bCollisionProcessed && moveSpeed == CVector() && wheelTouches;
        const bool wrecked = status == STATUS_WRECKED;
        const float moveLimit = (wrecked ? 0.006f : 0.003f) * CTimer::timeStep;
        const float turnLimit = (wrecked ? 0.0015f : 0.0009f) * CTimer::timeStep;
        const float impulseLimit = wrecked ? 0.015f : 0.005f;
        averageMove = (averageMove + moveSpeed) * 0.5f;
        averageTurn = (averageTurn + turnSpeed) * 0.5f;
        if ((averageMove.MagnitudeSqr() <= moveLimit * moveLimit && averageTurn.MagnitudeSqr() <= turnLimit * turnLimit &&
             maxImpulse < impulseLimit) ||
            resting) {
            restCounter++;
            if ((restCounter > kRestFrames || resting) &&
                !CTraffic::IsInFixedRectangle(matrix.position.x, matrix.position.y)) {
                if (!resting || restCounter > kRestFrames)
                    restCounter = kRestFrames;
                moveSpeed = CVector();
                turnSpeed = CVector();
                atRest = true;
            }
        } else {
            restCounter = 0;
        }
    }

    // 13. A car on something that has not moved yet this frame is stepped later in the frame.
    for (CEntity* ground : m_apGroundEntity) {
        if (ground && ground->flags.collisionsResolved && !CWorld::sSecondLogicPass) {
            flags.needsSecondLogicPass = true;
            return;
        }
    }

    // 14, 15.
    ApplyCollisionDamage(0.0f, 0);
    switch (modelIndex) {
    case 97:
        CWaterCannons::AimFromVehicle(this);
        break;
    case 122:
        ProcessTankTurret();
        TankCrushCars();
        break;
    case 135:
        ProcessHydraulics();
        break;
    default:
        if (boosted && status == STATUS_PLAYER && moveSpeed.MagnitudeSqr() > 0.04f &&
            std::all_of(std::begin(m_afSuspensionRatio), std::end(m_afSuspensionRatio),
                        [](float ratio) { return ratio < 1.0f; }))
            HornHop();
        break;
    }

    if (atRest) {
        // 16. Frozen for the frame: nothing of the last collision is kept.
        flags.collisionsResolved = false;
        flags.needsSecondLogicPass = false;
        flags.hadCollision = false;
        flags.touchingStatic = false;
        flags.frictionApplied = false;
        maxImpulseEntity = nullptr;
        maxImpulse = 0.0f;
        maxImpulsePiece = 0;
        m_bCollisionProcessed = false;
        queuedMove = CVector();
        queuedTurn = CVector();
    } else {
        // 17. The car moves itself when the collision step did not move it last frame: again
        // from where it was while the move collides, at most six moves in all.
        if (!m_bCollisionProcessed) {
            const CMatrix saved(matrix);
            flags.wasStuck = false;
            flags.collisionsResolved = false;
            flags.needsSecondLogicPass = false;
            flags.touchingStatic = false;
            flags.frictionApplied = false;
            maxImpulse = 0.0f;
            contactCount = 0;
            physicalFlags.passedThroughThisStep = false;
            AdvancePosition();
            AdvanceRotation();
            for (int retry = 0; retry < 5 && CollideInOwnSectors(); retry++) {
                matrix.CopyOnlyMatrix(saved);
                AdvancePosition();
                AdvanceRotation();
            }
            flags.collisionsResolved = true;
            flags.wasStuck = false;
        }

        // 18, 19.
        CPhysicalEntity::StepLogic();
        ProcessBuoyancy();
        ProcessSuspension(chaseAssist, farAssist);
        if (status == STATUS_PLAYER)
            ProcessHornAndSiren();
        else
            DecrementHornFrames();
        ProcessFlying();
    }

    // 20-22. Fire, the engine's drain and a pending explosion.
    ProcessBurning();
    if (m_damageState.GetEngineStatus() > kEngineDamagedDrain && m_fHealth > kEngineDrainHealth)
        m_fHealth -= 2.0f;
    UpdateBlowUpCountdown();

    // 23-25. The siren clears the road; the wheels' sounds; the peds ahead are warned.
    if (m_bSirenOrAlarm && (CTimer::frameCounter & 7) == 5 && UsesSiren(modelIndex) && modelIndex != 113)
        CVehicleAI::MakeTrafficGiveWay(this);
    ProcessSuspensionSounds();
    m_bCollisionProcessed = false;
    if (!m_bAvoidanceSeen)
        CVehicleAI::WarnPedsAhead(this);

    // 26. The world's edge turns a car back: its speed outward reverses and a heading outward is
    // mirrored.
    const CVector& forward = matrix.GetForward();
    const float heading = std::atan2(-forward.x, forward.y);
    const float x = matrix.position.x;
    const float y = matrix.position.y;
    if ((x > kEdge && moveSpeed.x > 0.0f) || (x < -kEdge && moveSpeed.x < 0.0f)) {
        moveSpeed.x = -moveSpeed.x;
        // A heading h faces (-sin h, cos h): below 0 it faces +x, above 0 it faces -x.
        if ((x > kEdge && heading < 0.0f) || (x < -kEdge && heading > 0.0f))
            TurnToHeading(-heading);
    }
    if (y > kEdge && moveSpeed.y > 0.0f) {
        moveSpeed.y = -moveSpeed.y;
        if (heading > 0.0f && heading < kHalfPi)
            TurnToHeading(kPi - heading);
        else if (heading < 0.0f && heading > -kHalfPi)
            TurnToHeading(-kPi - heading);
    } else if (y < -kEdge && moveSpeed.y < 0.0f) {
        moveSpeed.y = -moveSpeed.y;
        if (heading > kHalfPi)
            TurnToHeading(kPi - heading);
        else if (heading < -kHalfPi)
            TurnToHeading(-kPi - heading);
    }

    // 27. The final clamp: a fixed car stands; a car nearly still with no pedals (or a wreck)
    // stops.
    if (physicalFlags.isFixed) {
        moveSpeed = CVector();
        turnSpeed = CVector();
        queuedMove = CVector();
        queuedTurn = CVector();
    } else if (!atRest) {
        const float brake =
            m_pHandling ? m_fBrakePedal * m_pHandling->m_fBrakeDeceleration * CTimer::timeStep : m_fBrakePedal;
        const bool noPedals = m_fGasPedal == 0.0f && brake == 0.0f;
        if ((noPedals || status == STATUS_WRECKED) && std::fabs(moveSpeed.x) < 0.005f &&
            std::fabs(moveSpeed.y) < 0.005f && std::fabs(moveSpeed.z) < 0.005f) {
            moveSpeed = CVector();
            turnSpeed.z = 0.0f;
        }
    }
}

void CCar::DecrementHornFrames()
{
    if (m_nHornFrames != 0)
        m_nHornFrames--;
}

// ---- water ---------------------------------------------------------------------------------------

void CCar::ProcessBuoyancy()
{
    CVector lift;
    CVector liftPoint;
    if (!CFloatation::ComputeLift(this, buoyancy, lift, liftPoint)) {
        physicalFlags.isInWater = false;
        flags.floats = false;
        // Wheels in shallow water throw up spray.
        for (int32_t wheel = 0; wheel < kWheels; wheel++) {
            const CCollisionPoint& contact = m_aWheelContacts[wheel];
            if (m_afSuspensionRatio[wheel] >= 1.0f || contact.surfaceB != kShallowWaterSurface)
                continue;
            const CVector at = contact.point + 0.3f * matrix.GetUp();
            const CVector speed = GetSpeedAtPoint(at - matrix.position);
            const CVector flat(speed.x, speed.y, 0.0f);
            if (flat.MagnitudeSqr() <= 0.0025f)
                continue;
            const float s = flat.Magnitude();
            const float size = std::min(0.6f, s * (s < 0.15f ? 0.25f : 0.75f));
            const CVector velocity = 0.2f * flat + 0.2f * s * matrix.GetRight();
            CParticle::Emit(kParticleSpray, at, -0.5f * velocity, nullptr, size, CRGBA(155, 155, 185, 196),
                            RandomBelow(10), RandomBelow(90));
            CParticle::Emit(kParticleSplashWhite, at, -0.6f * velocity, nullptr, size, CRGBA(255, 255, 255, 255));
            if ((CTimer::frameCounter & 15) == 0)
                GetLinks().QueueAudioEvent(audioEntity, kAudioSpray, 2000.0f * s);
        }
        return;
    }

    flags.floats = true;
    PushLinear(lift);
    PushAngular(lift, liftPoint);
    // The lift against the car's weight: 1 carries it. No mass, no lift to weigh.
    const float ratio = mass > 0.0f ? lift.z / (0.008f * mass * std::max(CTimer::timeStep, 0.01f)) : 0.0f;
    const float fallSpeed = moveSpeed.z;
    // A lift of more than 20 times the weight would make the drag's base negative: it stops.
    const float drag = std::pow(std::max(0.0f, 1.0f - 0.05f * ratio), CTimer::timeStep);
    moveSpeed *= drag;
    turnSpeed *= drag;

    if (ratio > 0.5f) {
        // Sinking: slowly, and the occupants drown.
        physicalFlags.isInWater = true;
        moveSpeed.z = std::max(moveSpeed.z, -0.1f);
        auto drown = [this](CPed* ped) {
            if (!ped)
                return;
            ped->flags.floats = true;
            if (ped->IsPlayer() || !m_bOccupantsSafeInWater)
                ped->InflictDamage(nullptr, kDamageDrowning, CTimer::timeStep, 0, 0);
        };
        drown(m_pDriver);
        for (CPed* passenger : m_apPassengers)
            drown(passenger);
    } else {
        physicalFlags.isInWater = false;
    }

    if (fallSpeed < -0.3f && ratio > 0.3f) {
        // A car falling in splashes; the big splash and the drops follow.
        const CVector rise(0.0f, 0.0f, RandomFraction() * 0.15f + 0.15f);
        CParticleEmitter::Add(kObjectCarSplash, matrix.position, rise, 0.0f, kCarSplashLife, SplashColour(), 1);
        sBigSplashTime = CTimer::timeInMilliseconds + 300;
        sSplashDropsTime = CTimer::timeInMilliseconds + 60;
        moveSpeed.z = std::max(moveSpeed.z, -0.2f);
        GetLinks().QueueAudioEvent(audioEntity, kAudioSplash, 0.0f);
    }
    const CVector& at = matrix.position;
    if (IsDue(sSplashDropsTime)) {
        float level = 0.0f;
        const float z = CWaterLevels::GetLevelNoWaves(at.x, at.y, at.z, &level) ? level + 1.0f : at.z;
        sSplashDropsTime = 0;
        for (int drop = 0; drop < 4; drop++) {
            const CVector point(at.x + RandomFraction() * 5.0f - 2.5f, at.y + RandomFraction() * 5.0f - 2.5f, z);
            CParticle::EmitWithDefaultColour(kParticleDrop, point, CVector());
        }
    }
    if (IsDue(sBigSplashTime)) {
        // Once: a timer left due would splash every frame.
        sBigSplashTime = 0;
        float level = 0.0f;
        if (CWaterLevels::GetLevelNoWaves(at.x, at.y, at.z, &level) && level >= 0.0f)
            CParticleEmitter::Add(kObjectBigSplash, CVector(at.x, at.y, level + 0.5f), CVector(), 6.5f, 2500,
                                  CRGBA(0, 0, 0, 0), 1);
    }
}
