// The two controller pads. Every input device reaches the game as one console-style controller:
// the input bindings write keyboard, mouse and joystick input into three source states of pad 0
// during the frame, and once per frame the pad merges them into its new state and keeps the
// previous one. Game code asks the action queries below, never the devices. Pad 1 exists but
// receives no input.
#pragma once

#include <cstdint>

#include "core/PadState.h"
#include "core/Vector.h"

// The system mouse as the platform layer reads it: the movement since the last read and one
// byte per button (left, right, middle, extra 1, extra 2, three unused), bit 7 set while down.
struct CMouseDeviceState
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;  // wheel movement: positive forward (away from the user), negative back
    uint8_t buttons[8] = {};
};

// What the pads ask of the rooms above them: the platform layer's devices, once per frame, and
// the settings and state of the game they read. src/game connects them at start-up; while one is
// null the pads read that device as absent (its source states stay at rest) and the answer as no:
// the mouse not inverted, no vibration allowed, no target locked, no replay playing, the camera
// at the origin and the player in no train.
struct CPadLinks
{
    // Reads the system mouse while the program is active, creating the device first when there
    // is none. False when the program is inactive, there is no device or the read failed.
    bool (*readMouse)(CMouseDeviceState& state) = nullptr;
    // Polls joystick `index`: writes the sticks of pad 0's JoystickSource and hands the button
    // presses and releases to the input bindings.
    void (*pollJoystick)(int index) = nullptr;
    // The menu's invert-mouse setting, while the menu is not shown.
    bool (*isMouseInverted)() = nullptr;
    // Vibration is on in the menu and no cutscene or scene editor runs.
    bool (*mayVibrate)() = nullptr;
    // The camera's active view is locked on a target (the free look's inner dead zone).
    bool (*isTargetLocked)() = nullptr;
    // A replay plays back: it owns pad 0's state.
    bool (*isReplayPlaying)() = nullptr;
    // Where the camera stands, for the shakes of things near it.
    CVector (*getCameraPosition)() = nullptr;
    // The player rides a train (no shake by distance then).
    bool (*isPlayerInTrain)() = nullptr;
};

class CPad
{
public:
    CPadState NewState;            // this frame's merged state
    CPadState OldState;            // last frame's merged state
    CPadState KeyboardSource;      // written by the keyboard bindings during the frame
    CPadState JoystickSource;      // sticks by the joystick poll, buttons by the joystick bindings
    CPadState MouseSource;         // written by the mouse bindings
    uint16_t Mode = 0;             // control mode 0..3
    int16_t ShakeDuration = 0;     // requested vibration time, ms
    uint8_t ShakeFrequency = 0;    // requested vibration strength
    uint8_t HornHistory[5] = {};   // the horn query of the last five updates
    uint8_t HornHistoryIndex = 0;  // 0..4, the latest entry
    uint8_t DisabledFlags = 0;     // reasons the player may not act; see below
    uint8_t ScriptFlag = 0;        // set and cleared by a mission-script command
    int32_t AttackShootValue = 0;  // GetShoot() when a ped began an attack
    int32_t AttackStarted = 0;     // 1 once SetAttackStarted ran

    // DisabledFlags bits, one per owner; each owner sets and clears only its own bit and any set
    // bit makes most action queries answer 0 or false. The player respawn clears the whole byte.
    enum : uint8_t
    {
        DISABLED_CAMERA = 0x01,     // the camera's mode choice
        DISABLED_SCRIPT = 0x02,     // the script's SET_PAD_DISABLED
        DISABLED_GARAGE = 0x04,     // a working garage
        DISABLED_SAFE_MODE = 0x20,  // the player's safe mode
        DISABLED_PAY_PHONE = 0x40,  // a pay-phone call
        DISABLED_CUTSCENE = 0x80,   // a running cutscene or the scene editor
    };

    CPad();

    // ---- the two pads and the device snapshots ------------------------------------------------
    enum : int
    {
        NUM_PADS = 2
    };
    static CPad pads[NUM_PADS];
    // Pad n (0 or 1); null for any other n.
    static CPad* ForIndex(int n);

    // The keyboard handler writes keyboardTemp (255 down, 0 up) between frames; UpdatePads moves
    // it on to keyboardNew, keeping the last frame's in keyboardOld.
    static CKeyboardState keyboardNew;
    static CKeyboardState keyboardOld;
    static CKeyboardState keyboardTemp;
    static CMouseState mouseNew;
    static CMouseState mouseOld;
    static CMouseState mouseTemp;

    static void SetLinks(const CPadLinks& links);
    static const CPadLinks& GetLinks();

    // ---- per frame ----------------------------------------------------------------------------
    // Once per game frame (and in the front-end and movie loops): mouse, joystick, bindings,
    // pad 0's merge (not during a replay playback), pad 1 cleared, keyboard snapshots moved on.
    static void UpdatePads();
    // This pad's merge of its three source states (which are cleared) into NewState.
    void UpdatePad();
    // Reads the mouse into mouseTemp and moves the mouse snapshots on; a failed read leaves all
    // three unchanged.
    static void UpdateMouse();
    // The merge of two source states: a button is 255 when either is set; an axis takes the
    // larger value when both are >= 0, the smaller when both are <= 0, else 0; then up and down
    // (and left and right) held together cancel.
    static CPadState MergeStates(const CPadState& a, const CPadState& b);

    // ---- resets -------------------------------------------------------------------------------
    // The pad back to rest: its five states, the keyboard and mouse snapshots, the shake, the horn
    // history, the script flag and the attack record. DisabledFlags only when resetDisabled;
    // Mode is kept.
    void Clear(bool resetDisabled);
    static void ClearMouseHistory();
    // Both pads as the program starts with them (at rest, mode 0, nothing disabled), the keyboard
    // and mouse snapshots clear, no device hooks and the analogue pad's edges forgotten.
    static void ResetAll();

    // ---- vibration ----------------------------------------------------------------------------
    // The requests are only stored. None does anything unless the menu's vibration setting is on,
    // nor while a cutscene or the scene editor runs.
    // Frequency 0 stops the vibration; otherwise a request longer than the stored one replaces it.
    void StartShake(int16_t durationMs, uint8_t frequency);
    // StartShake when the camera lies less than 70 units from the point.
    void StartShakeIfNear(int16_t durationMs, uint8_t frequency, float x, float y, float z);
    // Not while the player rides a train: within 70 units of the camera (in x and y) and while
    // the stored duration is below 100, a 100 ms shake whose strength falls with the distance.
    void StartShakeByDistance(float x, float y);
    // Hooks with no effect: nothing plays the stored vibration.
    void ServiceShake() {}
    static void StopPadZeroShake() {}

    // ---- other services -----------------------------------------------------------------------
    // Records GetShoot() and marks the attack started (a ped began an attack).
    void SetAttackStarted();
    // Typed-text editing over the keys that went down this frame: letters, digits and space are
    // appended while the text is shorter than capacity - 1, Delete or Backspace removes the last
    // character. Returns null when Return, Up or Down went down (editing ends), else the text.
    char16_t* EditString(char16_t* text, int capacity);
    // The key code of a key that went down this frame (the last found wins), or 1056 for none.
    static int32_t GetJustPressedKey();
    // Draws nothing.
    static void DrawControllerNotice() {}

    // ---- game-action queries ------------------------------------------------------------------
    // Each answers for the pad's control Mode (0..3; any other mode answers 0 or false) and
    // answers 0 or false while DisabledFlags is not 0, unless noted.
    int16_t GetSteeringLeftRight() const;
    int16_t GetSteeringUpDown() const;
    int16_t GetCarGunUpDown() const;
    int16_t GetCarGunLeftRight() const;
    int16_t GetPedWalkLeftRight() const;
    int16_t GetPedWalkUpDown() const;
    int16_t GetAnalogueUpDown() const;  // GetPedWalkUpDown, also while disabled
    int16_t GetHandBrake() const;
    int16_t GetBrake() const;
    int16_t GetAccelerate() const;
    int32_t GetShoot() const;
    int16_t GetTurretLeftRight() const;       // the right stick's x in every mode
    int16_t SniperModeLookLeftRight() const;  // also while disabled, the same in every mode
    int16_t SniperModeLookUpDown() const;     // also while disabled, the same in every mode
    // The free look from pad 0's right stick with an outer dead zone of 85 (and inner ones of 10
    // across and 40 up and down while the camera view is locked on a target); also while disabled.
    int32_t LookAroundLeftRight() const;
    int32_t LookAroundUpDown() const;

    bool GetLookLeft() const;
    bool GetLookRight() const;
    bool GetLookBehindForCar() const;
    bool GetLookBehindForPed() const;
    bool GetHorn() const;
    bool GetWeapon() const;
    bool GetExitVehicle() const;
    bool GetTarget() const;
    bool GetSprint() const;
    bool GetCameraCentre() const;  // left shoulder 1 in modes 0..2
    bool ForceCameraBehindPlayer() const;
    bool SniperZoomIn() const;
    bool SniperZoomOut() const;

    // True in the frame the action's button goes down.
    bool HornJustDown() const;
    bool WeaponJustDown() const;
    bool VehicleFireJustDown() const;  // the weapon button
    bool ExitVehicleJustDown() const;
    bool ShootJustDown() const;
    bool CycleCameraModeJustDown() const;      // also while disabled
    bool CycleCameraModeDownJustDown() const;  // also while disabled; only mode 1 has one
    bool ChangeStationJustDown() const;
    bool CycleWeaponLeftJustDown() const;
    bool CycleWeaponRightJustDown() const;
    bool CycleTargetLeftJustDown() const;
    bool CycleTargetRightJustDown() const;
    bool TargetJustDown() const;
    bool JumpJustDown() const;

    // Menu stick edges for the front end: each keeps its own previous value (0 before the first
    // call) and stores the current one on every call.
    bool GetAnaloguePadUp() const;
    bool GetAnaloguePadDown() const;
    bool GetAnaloguePadLeft() const;
    bool GetAnaloguePadRight() const;
    bool GetAnaloguePadLeftJustUp() const;
    bool GetAnaloguePadRightJustUp() const;

private:
    bool IsDisabled() const { return DisabledFlags != 0; }
    // The field of the pad's state that acts as a button in each mode (null: no button).
    using Field = int16_t CPadState::*;
    bool Held(Field f) const;
    bool WentDown(Field f) const;
    Field ByMode(Field mode0, Field mode1, Field mode2, Field mode3) const;
    // One button per action in the pad's mode, shared by its held and just-down queries.
    Field HornButton() const;
    Field WeaponButton() const;
    Field ExitVehicleButton() const;
    Field TargetButton() const;
    Field ShootButton() const;
};
