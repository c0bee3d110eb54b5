// CCar: the wheeled road vehicle (vehicle kind 0): every car, van, truck and bus and the special
// road models. It adds to the vehicle its damage record and door swings, the frames of the model's
// components, four suspension lines with their wheels, the car bomb, the burn timer and a few
// values of single models.
#pragma once

#include <cstdint>

#include "vehicles/DamageState.h"
#include "vehicles/Door.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"

class CObject;

namespace kit {
struct Frame;
}

// CarComponent: the component frames of a car model, by their frame names.
enum : int32_t
{
    CAR_WHEEL_RF = 1,    // "wheel_rf_dummy"
    CAR_WHEEL_RM = 2,    // "wheel_rm_dummy"
    CAR_WHEEL_RB = 3,    // "wheel_rb_dummy"
    CAR_WHEEL_LF = 4,    // "wheel_lf_dummy"
    CAR_WHEEL_LM = 5,    // "wheel_lm_dummy"
    CAR_WHEEL_LB = 6,    // "wheel_lb_dummy"
    CAR_BUMP_FRONT = 7,  // "bump_front_dummy"
    CAR_BUMP_REAR = 8,   // "bump_rear_dummy"
    CAR_WING_RF = 9,     // "wing_rf_dummy"
    CAR_WING_RR = 10,    // "wing_rr_dummy"
    CAR_DOOR_RF = 11,    // "door_rf_dummy"
    CAR_DOOR_RR = 12,    // "door_rr_dummy"
    CAR_WING_LF = 13,    // "wing_lf_dummy"
    CAR_WING_LR = 14,    // "wing_lr_dummy"
    CAR_DOOR_LF = 15,    // "door_lf_dummy"
    CAR_DOOR_LR = 16,    // "door_lr_dummy"
    CAR_BONNET = 17,     // "bonnet_dummy"
    CAR_BOOT = 18,       // "boot_dummy"
    CAR_WINDSCREEN = 19, // "windscreen_dummy"
    CAR_NUM_COMPONENTS = 20,
};

// CarWheel: 0 and 2 are the front axle; the middle wheels of a six-wheeler copy 1 and 3.
enum : int32_t
{
    CARWHEEL_FRONT_LEFT = 0,   // frame 4
    CARWHEEL_REAR_LEFT = 1,    // frame 6
    CARWHEEL_FRONT_RIGHT = 2,  // frame 1
    CARWHEEL_REAR_RIGHT = 3,   // frame 3
};

// CarDoor: the index of CCar::m_aDoors and of the damage record's door statuses.
enum : int32_t
{
    CARDOOR_BONNET = 0,       // component 17
    CARDOOR_BOOT = 1,         // 18
    CARDOOR_FRONT_LEFT = 2,   // 15
    CARDOOR_FRONT_RIGHT = 3,  // 11
    CARDOOR_REAR_LEFT = 4,    // 16
    CARDOOR_REAR_RIGHT = 5,   // 12
};

// CarPanel: the damage record's panel statuses.
enum : int32_t
{
    CARPANEL_WING_FRONT_LEFT = 0,   // component 13
    CARPANEL_WING_FRONT_RIGHT = 1,  // 9
    CARPANEL_WING_REAR_LEFT = 2,    // 14
    CARPANEL_WING_REAR_RIGHT = 3,   // 10
    CARPANEL_WINDSCREEN = 4,        // 19
    CARPANEL_BUMP_FRONT = 5,        // 7
    CARPANEL_BUMP_REAR = 6,         // 8
};

// CarPiece: the piece byte of a car's collision volumes.
enum : uint8_t
{
    CAR_PIECE_BONNET = 1,
    CAR_PIECE_BOOT = 2,
    CAR_PIECE_BUMP_FRONT = 3,
    CAR_PIECE_BUMP_REAR = 4,
    CAR_PIECE_DOOR_FRONT_LEFT = 5,
    CAR_PIECE_DOOR_FRONT_RIGHT = 6,
    CAR_PIECE_DOOR_REAR_LEFT = 7,
    CAR_PIECE_DOOR_REAR_RIGHT = 8,
    CAR_PIECE_WING_FRONT_LEFT = 9,
    CAR_PIECE_WING_FRONT_RIGHT = 10,
    CAR_PIECE_WING_REAR_LEFT = 11,
    CAR_PIECE_WING_REAR_RIGHT = 12,
    CAR_PIECE_WHEEL_FRONT_LEFT = 13,
    CAR_PIECE_WHEEL_FRONT_RIGHT = 14,
    CAR_PIECE_WHEEL_REAR_LEFT = 15,
    CAR_PIECE_WHEEL_REAR_RIGHT = 16,
    CAR_PIECE_WINDSCREEN = 17,
};

class CCar : public CVehicle
{
public:
    static constexpr int kWheels = 4;
    static constexpr int kDoors = CDamageState::kNumDoors;
    static constexpr float kWheelContactTime = 4.0f;  // m_afWheelContactTimer while a wheel touches

    // m_nBombType.
    static constexpr uint8_t kBombNone = 0;
    static constexpr uint8_t kBombTimed = 1;         // fitted
    static constexpr uint8_t kBombIgnition = 2;      // fitted
    static constexpr uint8_t kBombRemote = 3;        // set off by its owner
    static constexpr uint8_t kBombIgnitionArmed = 5; // (4, the running timed bomb, is CVehicle's)

    CDamageState m_damageState;
    CCarDoor m_aDoors[kDoors];  // by CarDoor
    kit::Frame* m_apComponentFrames[CAR_NUM_COMPONENTS] = {};  // by CarComponent; 0 and missing ones null
    CCollisionPoint m_aWheelContacts[kWheels];  // where each suspension line last touched
    // How far along its suspension line each wheel touches: 0 at the top, 1.0 fully out (no
    // contact).
    float m_afSuspensionRatio[kWheels] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_afPrevSuspensionRatio[kWheels] = {1.0f, 1.0f, 1.0f, 1.0f};
    // 4.0 while the wheel touches, then down by the time step; on the ground while above 0.
    float m_afWheelContactTimer[kWheels] = {};
    uint8_t m_abWheelOnSoftGround[kWheels] = {};  // on surface types 2, 4 or 18
    uint8_t m_abWheelBumpedPed[kWheels] = {};
    float m_afWheelRotation[kWheels] = {};  // radians, unbounded
    float m_afWheelPosZ[kWheels] = {};      // wheel centre height in the model's frame
    float m_afWheelSpeed[kWheels] = {};     // added to the rotation each step
    // m_nCarFlags1 (GetCarFlags(1)): bits 0..2 the bomb type, then the four flags.
    uint8_t m_nBombType : 3 = kBombNone;  // 0 none, 1 timed, 2 ignition, 3 remote, 4 timed running, 5 ignition armed
    bool m_bMarkerLight : 1 = false;       // a yellow corona on the car
    bool m_bBombDriverSeen : 1 = false;    // an armed ignition bomb has seen a driver
    bool m_bGarageFlag5 : 1 = false;
    bool m_bCarFlag6 : 1 = false;  // set by scripts; nothing reads it
    bool m_bOccupantsSafeInWater : 1 = false;  // no drowning damage for occupants but the player
    // m_nCarFlags2.
    bool m_bNoUpsideDownDamage : 1 = false;
    bool m_bReducedPartDamage : 1 = false;
    CEntity* m_pBombOwner = nullptr;     // who fitted the bomb; blamed when it goes off
    uint32_t m_nAutoDoorsCloseTime = 0;  // game ms at which the automatic front doors have closed
    uint32_t m_nAutoDoorsOpenTime = 0;   // game ms at which they were opened
    float m_afSpringLength[kWheels] = {};          // suspension travel: upper minus lower limit
    float m_afSuspensionLineLength[kWheels] = {};  // travel plus half the wheel scale
    float m_fRideHeight = 0.0f;        // of the body above the road at rest
    float m_fAITractionFactor = 1.0f;  // extra traction in status 3
    float m_fHydraulicHeight = 0.0f;   // lift of model 135's hydraulic suspension
    // Model 135's lift counter: 0 lowered, 1..20 on the handling's own lines, 100..104 raised.
    uint16_t m_nHydraulicCounter = 0;
    float m_fBurnTimer = 0.0f;         // ms the car has been burning
    CEntity* m_apGroundEntity[kWheels] = {};  // what each wheel rests on (watched)
    CVector m_avGroundOffset[kWheels];        // the contact point relative to that entity
    CEntity* m_pFireCulprit = nullptr;  // who is blamed for the car's damage and fire (watched)
    float m_fCannonHeading = 0.0f;  // water cannon (model 97) or turret (122), radians
    float m_fCannonPitch = 0.05f;
    float m_fPropellerAngle = 0.0f;  // model 126, 0..6.28
    uint8_t m_nWheelsOnGround = 0;
    uint8_t m_nDrivenWheelsOnGround = 0;
    uint8_t m_nPrevDrivenWheelsOnGround = 0;
    uint32_t m_aWheelState[kWheels] = {};  // eWheelState of each wheel's last friction step

    // How far the front windows are open for the driver's drive-by, 0 closed .. 1 open; a side
    // the driver does not look to closes again.
    float m_fWindowOpenLeft = 0.0f;
    float m_fWindowOpenRight = 0.0f;

    // A car of the model: the vehicle's defaults, the damage record, the model's frames, handling
    // and colours, the door swings, the physical values, the suspension lines, status 2 and the
    // door lock and looks of the special models.
    CCar(int32_t modelIndex, uint8_t creationType);

    // ---- the frame (CarLogic.cpp) ---------------------------------------------------------------
    // The car's step of the frame: who controls it by its status, rest freezing, its own move
    // through the world with collision retries, the base physics, buoyancy, the wheels and the
    // after-effects, the world's edge and the final rest clamp.
    void StepLogic() override;
    // The lift and drag of water and the splashes of a car falling in, the drowning of its
    // occupants; out of water, the spray of wheels on shallow water (surface 19).
    void ProcessBuoyancy();
    // The speed of a point given relative to the car's position, the queued changes included.
    CVector GetSpeedAtPoint(const CVector& point) const { return GetPointVelocity(point); }
    // One frame less of the horn.
    void DecrementHornFrames();
    // The collision model the car's suspension lines are in this frame: the player's borrowed one
    // while m_bUsePlayerColModel is set, else the model's (null without one).
    CColModel* GetActiveColModel();

    // ---- the car's step's calls into its other work (each in its own file) -----------------------
    // The suspension, wheels and driving forces (CarSuspension.cpp), the pad control, horn, siren
    // and the law (CarControl.cpp), impact damage (CarDamage.cpp) and destruction
    // (CarDestruction.cpp) are declared with the car's other work below.
    // The automatic front doors of the any-seat models swing shut over the last 500 ms before
    // their close time, or at once once it has passed (CarDoors.cpp).
    void ProcessAutoDoors();
    // The special models (CarSpecialModels.cpp): the toy car's wheel test, the tank's turret and
    // crushing, the handling cheat's horn hop and the flying models.
    // The toy car touches a wheel of another car near it: a touching wheel, or any wheel of a
    // simple car, as a sphere of a quarter of its model's wheel scale against the toy's box.
    bool RcCarTouchesWheel();
    // The player's tank: the turret turns by the turret axis (wrapped into 0..2 pi at once) and
    // the cannon fires a shell 60 ahead, or short of what it hits, at most once per 800 ms.
    void ProcessTankTurret();
    // A tank faster than 0.1 blows up the vehicles it touches, other tanks and wrecks excepted.
    void TankCrushCars();
    void HornHop();
    // Flying in statuses 0, 10 and 3: the three-wheeler and the flying-cars cheat as a car, model
    // 154 as an aircraft, 155 and 159 as helicopters once their rotor (m_afWheelSpeed[0]) spins
    // above 0.15; in other statuses the rotor runs down.
    void ProcessFlying();
    // The hydraulic suspension of model 135 (CarHydraulics.cpp), in status 0: the first frame
    // takes the player's copy of the model's collision model; then the lift counter, the horn's
    // toggle between lowered and raised, the lifts of the four wheels from the right stick and the
    // pump's sounds.
    void ProcessHydraulics();

    // ---- entity operations ----------------------------------------------------------------------
    // The vehicle's model, then the component frames of the new instance.
    void AssignModel(int32_t model) override;
    // Out of the world, level and facing north at the point, at rest with its wheels reset, back
    // into the world.
    void MoveTo(float x, float y, float z) override;

    // ---- the vehicle's operations ---------------------------------------------------------------
    // The body's contacts with the other entity (CarCollision.cpp), and each suspension line's
    // nearer touch of it with what the wheel stands on; the number of body contacts.
    int32_t CollideWithEntity(CEntity* other, CCollisionPoint* points) override;

    // The world position of the component's frame; a missing frame (traced) leaves `position` as
    // it was, so callers set it first.
    void GetComponentWorldPosition(int32_t component, CVector& position) override;
    bool HasPart(int32_t component) override;
    // The frame keeps its position and turns by x, then y, then z degrees.
    void SetComponentRotation(int32_t component, float x, float y, float z) override;
    // Every wheel that rests on the ped forgets it.
    void ForgetPed(CEntity* ped) override;
    // The model's bounds and one sphere per wheel frame (4, or 6 with both middle wheels) of the
    // wheel scale, surface 23 and the wheel's piece; true. `collision` is written only when the
    // car has a model with a collision model.
    bool BuildWheelCollision(CColModel& collision) override;
    float GetRideHeight() override { return m_fRideHeight; }

    // ---- doors (CarDoors.cpp) -------------------------------------------------------------------
    // The door's swing record to the ratio and the component's frame turned to the door's angle
    // (a frame the model lacks turns nothing). Opening a closed door shows its inside and sounds
    // (event 6 + door); closing an open one to 0 sounds (event door) and a swinging door is closed
    // again. A door outside the car's doors changes nothing.
    void OpenDoor(int32_t component, int32_t door, float ratio) override;
    // The door of the component follows a ped's enter or exit clip at the clip's time (a missing
    // door none); opening clips never close it, closing clips never open it.
    void ProcessOpenDoor(int32_t component, int32_t clip, float time) override;
    // Closed or missing, or not in use by a ped getting in. A door outside the car's doors reads
    // as closed.
    bool IsDoorReady(int32_t door) override;
    bool IsDoorFullyOpen(int32_t door) override;
    bool IsDoorClosed(int32_t door) override;
    bool IsDoorMissing(int32_t door) override;
    // The line from the seat out past the door's point is free of buildings and objects, nothing
    // but the car stands there, there is head room and ground under it.
    bool IsDoorExitClear(int32_t component, const CVector* offset) override;
    // A broken door (status 2) swings with the car's motion and its frame follows (from Draw).
    void ProcessSwingingDoor(int32_t component, int32_t door);
    // The automatic front doors stay open for the duration (at least 1000 ms) from now, or from
    // half a second ago when early.
    void OpenAutoDoors(uint32_t duration, bool early);

    // ---- placement ----------------------------------------------------------------------------
    // Onto the ground below the car's front and rear, pitched along it, at the ride height.
    void SettleOnGround();
    bool AreDrivenWheelsOffGround() const { return m_nDrivenWheelsOnGround == 0; }
    void SetMarkerLight(bool on) { m_bMarkerLight = on; }
    // What every new car's marker light starts as.
    static void SetMarkerLightDefault(bool on) { sMarkerLightDefault = on; }

    // A flag set as its byte (1 or 2; 0 for any other), and set from a byte.
    uint8_t GetCarFlags(int set) const;
    void SetCarFlags(int set, uint8_t value);

    // The marker lights' default off, no model told yet of a set-up it lacks and no splash due;
    // start-up, and the same at game shutdown.
    static void Init();
    static void Shutdown();

    // ---- impact damage and the looks of damage (CarDamage.cpp) ----------------------------------
    // The kinds of the parts that fall off.
    enum : int32_t
    {
        kFlyingBumper = 0,
        kFlyingWheel = 1,
        kFlyingDoor = 2,
        kFlyingBonnet = 3,
        kFlyingBoot = 4,
        kFlyingPanel = 5,
    };
    // What an impact on a collision piece does: where its sparks fly, the damage record's
    // component it damages (-1 none: the wheels) and the look that follows, of the door or panel
    // `index` of the spark component.
    struct PieceDamage
    {
        enum : uint8_t { kNoLook, kDoorLook, kBumperLook, kPanelLook };
        int32_t sparkComponent;
        int32_t damageComponent;
        uint8_t look;
        int32_t index;
    };
    // The row of a collision piece 1..17; null for any other piece, which damages no part.
    static const PieceDamage* GetPieceDamage(int32_t piece);
    // The health, parts, lights and fire an impact costs the car, with the wanted level of
    // ramming the law, the pad's shake and the ramming reward; impulse 0 takes the last
    // collision's impulse and piece in full, any other impulse counts a fifth. An impact alone
    // leaves a car that had health at 1.0 at least.
    void ApplyCollisionDamage(float impulse, int32_t piece);
    // Sparks, smoke and debris of the car's colour at the point, while the car is in view.
    void AddDamageSparks(const CVector& position, float impulse);
    // The component shows what the damage record says of its panel or door: its damaged look, or
    // gone (a part falling off unless noFlyingPart), or a swinging door drawn from both sides. A
    // component the model lacks is traced and left.
    void SetBumperDamageLook(int32_t component, int32_t panel, bool noFlyingPart);
    void SetPanelDamageLook(int32_t component, int32_t panel, bool noFlyingPart);
    void SetDoorDamageLook(int32_t component, int32_t door, bool noFlyingPart);
    // The car shows damage (m_bScriptFlag1); of the frame's atomics only those of the damage level
    // are drawn (2 the damaged look, 1 the intact one); level 0 draws none.
    void ShowComponentAtomics(kit::Frame* frame, uint32_t level);
    // A copy of the component's drawn atomic flies off as a temporary object of the kind; null
    // when 30 temporary objects exist, the component shows nothing or the object pool is full.
    CObject* SpawnFlyingPart(int32_t component, int32_t kind);
    // A swinging bonnet flung past its limit falls off: the part that flies (null when none could
    // be made, or the bonnet stays).
    CObject* TearOffSwingingBonnet();
    // The damage record cleared (a respray; the burst tyres keep their grip), a car without doors
    // without them again, every part intact and every body part's frame straight.
    void Fix();
    // The looks of the bumpers, doors and wings from the damage record, without falling parts;
    // after a load.
    void ApplyAllDamageLooks();
    // The moving cars whose touching wheels roll over the ped (within 1.0 across and 2.0 up or
    // down) are bumped up, once a wheel while the gore setting marks the wheel.
    static void BumpCarsOverPed(CPed* ped);

    // ---- destruction, fire and smoke (CarDestruction.cpp) ----------------------------------------
    // The car is wrecked: lifted, burnt, its parts flying and its occupants killed, set on fire and
    // exploding, blamed on the culprit. Nothing for a car that cannot be damaged or is a wreck.
    void BlowUp(CEntity* culprit) override;
    // Below 250 health the car burns: flames and smoke, and after 5000 ms of burning it blows up,
    // the player paid for it.
    void ProcessBurning();
    // The smoke of a damaged engine (status 100 and more) while the car goes slowly.
    void AddEngineSmoke();

    // ---- suspension, wheels and driving forces (CarSuspension.cpp) -------------------------------
    // One frame of the springs, dampers, drive, brakes and tyre grip of a car with full physics,
    // from the suspension ratios the collision pass left; the chase and far assists of the car's
    // step give more grip and drive.
    void ProcessSuspension(bool chaseAssist, bool farAssist);
    // The thumps of springs pressed in and the pad's shake over rough ground; the ratios are kept
    // as the previous ones and set back to 1.0 (no contact) for the next collision pass.
    void ProcessSuspensionSounds();
    // The wheels turned, steered and raised, the doors swung and the colours put on; the body
    // drawn, or with the wheels-only cheat the wheels alone.
    void Draw() override;
    // The particles a wheel throws up from the contact's surface when enabled; true where the
    // surface also takes the ordinary skid effects.
    bool AddWheelSurfaceEffects(const CCollisionPoint& contact, bool enabled);
    // An intact tyre of the wheel piece (13..16) bursts; the car jerks aside. Other pieces do
    // nothing.
    void BurstTyre(int32_t piece) override;

    // ---- before drawing (CarRender.cpp) -----------------------------------------------------------
    // The frame's effects of the car: what its wheels throw up and their skid marks, rain on the
    // body, engine smoke and exhaust, the emergency light bars and the taxi sign, the head and tail
    // lights (switched on and off here by the clock and the weather) with their glows on the
    // ground and the player's point lights, and last the car's shadow.
    void PrepareDraw() override;

    // ---- pad control, horn and siren (CarControl.cpp) --------------------------------------------
    // The pad's steering, pedals and handbrake become the car's controls.
    void ApplyDriverInputs(int32_t padIndex) override;
    // The horn and the siren of the player's car from pad 0's horn button (status 0).
    void ProcessHornAndSiren();
    // A horn blast of 45 frames or the driver's shout, unless the horn sounds already.
    void ReactWithHornOrShout() override;
    // The AI found its way blocked away from traffic lights: horn or shout.
    void HonkAtBlockage();
    // A law car near the player's car whose alarm sounds makes the player wanted.
    void ReportAlarmToLaw();

private:
    // The piece's row: the sparks, the damage and on a change the look, and behind a bumper
    // knocked off the bonnet or boot too; true when a status changed.
    bool DamagePiece(int32_t piece, float impulse, float partImpulse);
    // A bumper's or wing's look by its panel, a part of the kind falling off (none for -1).
    void ShowPanelDamage(int32_t component, int32_t panel, int32_t flyingKind);
    // Traces the damaged component; whether the car has its frame.
    bool TraceDamagedComponent(int32_t component);
    // A wheel on the pushable object wears it down and wakes it (CollideWithEntity).
    void PushObjectAlong(CObject& object);
    // This car's wheels over the ped (BumpCarsOverPed).
    void BumpOverPed(CPed& ped);
    // Where the engine's smoke (the fire engine's its own) and the fire rise from, in world space;
    // the flames seen from inside the car rise ahead of the windscreen.
    CVector GetEngineSmokePoint(bool engineSmoke, bool flamesAhead) const;

    // The component's frame; null for one the model lacks or outside the numbering.
    kit::Frame* GetComponentFrame(int32_t component) const;
    // The component's frame turned to the door's angle about its hinge, its position kept.
    void TurnDoorFrame(int32_t component, const CCarDoor& swing);
    // m_apComponentFrames from the render object's frames, every entry cleared first.
    void SetupFrames();
    // The four suspension lines from the wheel dummies and the handling, the ride height and the
    // wheels' rest heights; the collision bounds grown to hold the lines.
    void SetupSuspensionLines();
    // Ratios 1.0, contact timers, rotations and states 0.
    void ResetWheels();
    // The wheel's suspension line in the collision model from its dummy, between the upper and the
    // lower limit (and half the wheel below), with the spring and line lengths it gives.
    void SetSuspensionLine(CColModel& col, int32_t wheel, float upper, float lower);
    // The box bottom and the bounding radius grown to hold the lines.
    static void GrowBoundsToLines(CColModel& col);
    // The hydraulics' parts (CarHydraulics.cpp).
    bool TakePlayerColModel();
    // The four lines of the player's copy at their factors between the lowered (0) and the raised (1)
    // form, every touching wheel's ratio kept on its contact; the wheel heights follow the lines'
    // tops unless kept; the largest move of a top (up positive) to `largestRise`.
    void SetHydraulicLines(const float factors[kWheels], bool keepWheelHeights, float* largestRise);
    static void TraceModelOnce(int32_t model, const char* text);
    // Visits every vehicle listed in the sectors covering the point `reach` either way (with
    // their overlap lists), each once, until `visit` answers true; whether one did.
    static bool AnyVehicleAround(const CVector& at, float reach, bool (*visit)(CVehicle& vehicle, void* context),
                                 void* context);

    // The once-per-record traces of the suspension forgotten (Init, Shutdown).
    static void ForgetSuspensionTraces();

    static bool sMarkerLightDefault;
    // The splash of a car falling into water, one pair for every car: game ms at which the big
    // splash and the drops are due, 0 none.
    static uint32_t sBigSplashTime;
    static uint32_t sSplashDropsTime;
    // 2 after the mouse steered the player's car, 0 after the stick did; one for every car.
    static uint8_t sMouseSteering;
};

// The remote bombs (type 3) the ped fitted start their 500 ms fuse, blamed on their owner.
void DetonateArmedCars(CPed* owner);
