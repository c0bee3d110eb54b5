/*
 * Turns keyboard, mouse and joystick input into pad states and answers game-action queries from
 * them. UpdatePads, meant to run once a frame, gathers the input, and UpdatePad merges the pad's
 * three source states into NewState after saving the last one as OldState. Held queries read
 * NewState, just-down queries compare it with OldState, and ByMode picks the button for the
 * current Mode. The keyboard and mouse states, the links and the remembered menu stick values are
 * shared by all pads.
 */
#include "core/Pad.h"

#include <cmath>
#include <cstdlib>

#include "core/InputBindings.h"

CPad CPad::pads[CPad::NUM_PADS];
CKeyboardState CPad::keyboardNew;
CKeyboardState CPad::keyboardOld;
CKeyboardState CPad::keyboardTemp;
CMouseState CPad::mouseNew;
CMouseState CPad::mouseOld;
CMouseState CPad::mouseTemp;

namespace {

// Hooks into the rest of the program. Any of them may be unset, so each use tests its pointer
// first; an unset hook acts as no vibration, no target lock, no replay or no mouse.
CPadLinks gLinks;

// The analogue pad's queries answer edges against the value each saw last.
int16_t gPreviousUp = 0;
int16_t gPreviousDown = 0;
int16_t gPreviousLeft = 0;
int16_t gPreviousRight = 0;
int16_t gPreviousLeftJustUp = 0;
int16_t gPreviousRightJustUp = 0;

// Vibration is asked for only while the menu allows it and no cutscene or scene editor runs.
bool MayShake()
{
    return gLinks.mayVibrate && gLinks.mayVibrate();
}

bool IsTargetLocked()
{
    return gLinks.isTargetLocked && gLinks.isTargetLocked();
}

CVector CameraPosition()
{
    return gLinks.getCameraPosition ? gLinks.getCameraPosition() : CVector();
}

// Half the difference of two opposite buttons, rounded toward zero: a pressed button gives 127.
int16_t HalfDifference(int16_t positive, int16_t negative)
{
    return int16_t((positive - negative) / 2);
}

// The stick when it is pushed further than the d-pad, else the d-pad (ties give the d-pad).
int16_t StickOrDpad(int16_t stick, int16_t dpad)
{
    return std::abs(stick) > std::abs(dpad) ? stick : dpad;
}

// Two devices pushing the same way give the stronger push, opposite ways give nothing: 40 and 90
// make 90, 40 and -90 make 0. Zero passes both sign tests, so a device at rest never weakens the
// other.
int16_t MergeAxis(int16_t a, int16_t b)
{
    if (a >= 0 && b >= 0) {
        return a > b ? a : b;
    }
    if (a <= 0 && b <= 0) {
        return a < b ? a : b;
    }
    return 0;
}

// The free-look curve shared by both axes: beyond the outer dead zone at full rate; inside it,
// while the camera view is locked on a target, beyond the inner dead zone at half rate.
int32_t LookAround(int16_t value, bool lookingBehind, int innerDeadZone)
{
    // Subtracting the dead zone makes the rate start near zero at its edge: 127 gives 42 *
    // 3.96875, cut to 166. With a target locked and an inner zone of 10, 50 gives 40 * 1.984375,
    // cut to 79. Looking behind shuts off just the full-rate branch.
    const int x = value;
    if (std::abs(x) > 85 && !lookingBehind) {
        return int32_t(float(x > 0 ? x - 85 : x + 85) * 3.96875f);
    }
    if (IsTargetLocked() && std::abs(x) > innerDeadZone) {
        return int32_t(float(x > 0 ? x - innerDeadZone : x + innerDeadZone) * 1.984375f);
    }
    return 0;
}

}  // namespace

// Clear also empties the shared keyboard and mouse states, so making any CPad, even a temporary
// one, wipes them.
CPad::CPad()
{
    Clear(true);
}

CPad* CPad::ForIndex(int n)
{
    return n >= 0 && n < NUM_PADS ? &pads[n] : nullptr;
}

void CPad::SetLinks(const CPadLinks& links)
{
    gLinks = links;
}

const CPadLinks& CPad::GetLinks()
{
    return gLinks;
}

// ---- per frame --------------------------------------------------------------------------------

void CPad::UpdatePads()
{
    // Input must be gathered before pads[0].UpdatePad, which merges the source states and then
    // clears them; anything put there later counts for the next update.
    UpdateMouse();
    if (gLinks.pollJoystick != nullptr) {
        gLinks.pollJoystick(0);
    }
    CInputBindings::ClearLatches();
    CInputBindings::ApplyKeyboard();
    CInputBindings::ApplyMouse();
    // A replay playing back owns pad 0's state.
    if (!gLinks.isReplayPlaying || !gLinks.isReplayPlaying()) {
        pads[0].UpdatePad();
    }
    pads[1].NewState.Clear();
    pads[1].OldState.Clear();
    // New must move to old before temp replaces it, or KeyWentDown would never see a change.
    // keyboardTemp is not cleared here, so a held key stays down from update to update.
    keyboardOld = keyboardNew;
    keyboardNew = keyboardTemp;
}

void CPad::UpdatePad()
{
    OldState = NewState;
    NewState = MergeStates(KeyboardSource, JoystickSource);
    NewState = MergeStates(MouseSource, NewState);
    // The sources are emptied once used, so a held control has to be written again before each
    // update.
    JoystickSource.Clear();
    KeyboardSource.Clear();
    MouseSource.Clear();
    // The index runs from 0 to 4 and wraps, so the last five horn readings are kept. GetHorn reads
    // NewState, which is why this follows the merges.
    HornHistoryIndex = uint8_t(HornHistoryIndex >= 4 ? 0 : HornHistoryIndex + 1);
    HornHistory[HornHistoryIndex] = GetHorn() ? 1 : 0;
}

void CPad::UpdateMouse()
{
    // Without a reader, or when the read fails, all three mouse states stay as they were.
    if (gLinks.readMouse == nullptr) {
        return;
    }
    CMouseDeviceState device;
    if (!gLinks.readMouse(device)) {
        return;
    }
    auto down = [&](int n) { return uint8_t((device.buttons[n] & 0x80) != 0 ? 1 : 0); };
    mouseTemp.Left = down(0);
    mouseTemp.Right = down(1);
    mouseTemp.Middle = down(2);
    mouseTemp.Extra1 = down(3);
    mouseTemp.Extra2 = down(4);
    mouseTemp.WheelUp = device.z > 0 ? 1 : 0;
    mouseTemp.WheelDown = device.z < 0 ? 1 : 0;
    mouseTemp.X = float(device.x);
    mouseTemp.Y = float(device.y);
    if (gLinks.isMouseInverted && gLinks.isMouseInverted()) {
        mouseTemp.Y = -mouseTemp.Y;
    }
    mouseOld = mouseNew;
    mouseNew = mouseTemp;
}

CPadState CPad::MergeStates(const CPadState& a, const CPadState& b)
{
    static constexpr Field kButtons[] = {
        &CPadState::LeftShoulder1, &CPadState::LeftShoulder2, &CPadState::RightShoulder1, &CPadState::RightShoulder2,
        &CPadState::DPadUp,        &CPadState::DPadDown,      &CPadState::DPadLeft,       &CPadState::DPadRight,
        &CPadState::Start,         &CPadState::Select,        &CPadState::FaceButton1,    &CPadState::FaceButton2,
        &CPadState::FaceButton3,   &CPadState::FaceButton4,   &CPadState::LeftStickPress, &CPadState::RightStickPress,
        &CPadState::NetworkTalk,
    };
    static constexpr Field kAxes[] = {
        &CPadState::LeftStickX,
        &CPadState::LeftStickY,
        &CPadState::RightStickX,
        &CPadState::RightStickY,
    };
    CPadState out;
    for (Field f : kButtons) {
        // Buttons lose any pressure value here: 40 on one side and 0 on the other give 255.
        out.*f = (a.*f != 0 || b.*f != 0) ? 255 : 0;
    }
    for (Field f : kAxes) {
        out.*f = MergeAxis(a.*f, b.*f);
    }
    // Opposite directions held together cancel each other.
    if ((out.DPadUp != 0 || out.LeftStickY < 0) && (out.DPadDown != 0 || out.LeftStickY > 0)) {
        // The test mixes d-pad and stick, so DPadUp from one device and a LeftStickY of 90 from
        // the other clear all three fields. Negative Y is up.
        out.DPadUp = 0;
        out.DPadDown = 0;
        out.LeftStickY = 0;
    }
    if ((out.DPadLeft != 0 || out.LeftStickX < 0) && (out.DPadRight != 0 || out.LeftStickX > 0)) {
        out.DPadLeft = 0;
        out.DPadRight = 0;
        out.LeftStickX = 0;
    }
    return out;
}

// ---- resets -----------------------------------------------------------------------------------

void CPad::Clear(bool resetDisabled)
{
    NewState.Clear();
    OldState.Clear();
    KeyboardSource.Clear();
    JoystickSource.Clear();
    MouseSource.Clear();
    keyboardNew.Clear();
    keyboardOld.Clear();
    keyboardTemp.Clear();
    ClearMouseHistory();
    ShakeDuration = 0;
    ShakeFrequency = 0;
    for (uint8_t& entry : HornHistory) {
        entry = 0;
    }
    HornHistoryIndex = 0;
    ScriptFlag = 0;
    AttackShootValue = 0;
    AttackStarted = 0;
    // Passing false empties the input while whatever disabled the pad stays in force. Mode is
    // untouched either way.
    if (resetDisabled) {
        DisabledFlags = 0;
    }
}

void CPad::ResetAll()
{
    for (CPad& pad : pads)
        pad = CPad();
    keyboardNew.Clear();
    keyboardOld.Clear();
    keyboardTemp.Clear();
    ClearMouseHistory();
    // The links go too, so SetLinks has to be called again before UpdatePads can read a mouse or
    // joystick.
    gLinks = CPadLinks();
    gPreviousUp = gPreviousDown = gPreviousLeft = gPreviousRight = 0;
    gPreviousLeftJustUp = gPreviousRightJustUp = 0;
}

void CPad::ClearMouseHistory()
{
    mouseNew.Clear();
    mouseOld.Clear();
    mouseTemp.Clear();
}

// ---- vibration --------------------------------------------------------------------------------

void CPad::StartShake(int16_t durationMs, uint8_t frequency)
{
    if (!MayShake()) {
        return;
    }
    // A frequency of 0 is a request to stop the current shake, whatever the duration.
    if (frequency == 0) {
        ShakeDuration = 0;
        ShakeFrequency = 0;
        return;
    }
    // A shorter or equal request is dropped whole, frequency included: with ShakeDuration at 200,
    // asking for 150 changes nothing.
    if (durationMs > ShakeDuration) {
        ShakeDuration = durationMs;
        ShakeFrequency = frequency;
    }
}

void CPad::StartShakeIfNear(int16_t durationMs, uint8_t frequency, float x, float y, float z)
{
    if (!MayShake()) {
        return;
    }
    const CVector offset = CameraPosition() - CVector(x, y, z);
    if (offset.Magnitude() < 70.0f) {
        StartShake(durationMs, frequency);
    }
}

void CPad::StartShakeByDistance(float x, float y)
{
    if (!MayShake() || (gLinks.isPlayerInTrain && gLinks.isPlayerInTrain())) {
        return;
    }
    const CVector camera = CameraPosition();
    const float dx = camera.x - x;
    const float dy = camera.y - y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance < 70.0f && ShakeDuration < 100) {
        ShakeDuration = 100;
        // Fades with distance: 100 at the camera, about 80 at 20 away and just over 30 near the
        // limit, so the value fits a uint8_t.
        ShakeFrequency = uint8_t((70.0f - distance) * 70.0f * (1.0f / 70.0f) + 30.0f);
    }
}

// ---- other services ---------------------------------------------------------------------------

void CPad::SetAttackStarted()
{
    AttackShootValue = GetShoot();
    AttackStarted = 1;
}

namespace {

bool KeyWentDown(int32_t code)
{
    return CPad::keyboardNew.Get(code) != 0 && CPad::keyboardOld.Get(code) == 0;
}

}  // namespace

// Applies the latest key presses to the text in place, adding before deleting. The pointer comes
// back while typing goes on; for a non-null text, null says that return, up or down ended it, and
// the edits remain in the buffer. Call it once per UpdatePads, or the same press is applied again.
char16_t* CPad::EditString(char16_t* text, int capacity)
{
    if (text == nullptr) {
        return nullptr;
    }
    int length = 0;
    while (text[length] != 0) {
        ++length;
    }
    auto append = [&](char character) {
        // One place is kept for the terminator: a capacity of 10 holds 9 characters.
        if (KeyWentDown(uint8_t(character)) && length < capacity - 1) {
            text[length++] = char16_t(character);
            text[length] = 0;
        }
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        append(letter);
        append(char(letter - 'A' + 'a'));
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        append(digit);
    }
    append(' ');
    if ((KeyWentDown(KEY_DELETE) || KeyWentDown(KEY_BACKSPACE)) && length > 0) {
        text[--length] = 0;
    }
    if (KeyWentDown(KEY_RETURN) || KeyWentDown(KEY_UP) || KeyWentDown(KEY_DOWN)) {
        return nullptr;
    }
    return text;
}

// Returns one key even if several went down together. Within a scan the highest code wins, and
// each later scan overrides the earlier ones, so KEY_ESC beats a function key and the codes from
// KEY_INSERT on beat KEY_ESC. KEY_NONE means nothing went down.
int32_t CPad::GetJustPressedKey()
{
    int32_t key = KEY_NONE;
    for (int32_t code = 0; code < 255; ++code) {
        if (KeyWentDown(code)) {
            key = code;
        }
    }
    for (int32_t code = KEY_F1; code <= KEY_F12; ++code) {
        if (KeyWentDown(code)) {
            key = code;
        }
    }
    if (KeyWentDown(KEY_ESC)) {
        key = KEY_ESC;
    }
    for (int32_t code = KEY_INSERT; code < KEY_NONE; ++code) {
        if (KeyWentDown(code)) {
            key = code;
        }
    }
    return key;
}

// ---- game-action queries ----------------------------------------------------------------------

bool CPad::Held(Field f) const
{
    // A null field is how ByMode says that the action has no button in this mode; it reads as not
    // pressed.
    return f != nullptr && NewState.*f != 0;
}

bool CPad::WentDown(Field f) const
{
    return f != nullptr && NewState.*f != 0 && OldState.*f == 0;
}

// Any Mode outside 0 to 3 gives null, so actions chosen through here switch off.
CPad::Field CPad::ByMode(Field mode0, Field mode1, Field mode2, Field mode3) const
{
    switch (Mode) {
    case 0:
        return mode0;
    case 1:
        return mode1;
    case 2:
        return mode2;
    case 3:
        return mode3;
    default:
        return nullptr;
    }
}

// The buttons of the actions that have both a held (or value) query and a just-down query.

CPad::Field CPad::HornButton() const
{
    return ByMode(&CPadState::LeftStickPress, &CPadState::LeftShoulder1, &CPadState::RightShoulder1,
                  &CPadState::LeftStickPress);
}

CPad::Field CPad::WeaponButton() const
{
    return ByMode(&CPadState::FaceButton4, &CPadState::FaceButton4, &CPadState::FaceButton4,
                  &CPadState::RightShoulder1);
}

CPad::Field CPad::ExitVehicleButton() const
{
    return ByMode(&CPadState::FaceButton2, &CPadState::FaceButton2, &CPadState::LeftShoulder1, &CPadState::FaceButton2);
}

CPad::Field CPad::TargetButton() const
{
    return ByMode(&CPadState::RightShoulder1, &CPadState::RightShoulder1, &CPadState::RightShoulder1,
                  &CPadState::LeftShoulder1);
}

CPad::Field CPad::ShootButton() const
{
    return ByMode(&CPadState::FaceButton4, &CPadState::FaceButton4, &CPadState::FaceButton3,
                  &CPadState::RightShoulder1);
}

int16_t CPad::GetSteeringLeftRight() const
{
    if (IsDisabled()) {
        return 0;
    }
    const CPadState& s = NewState;
    switch (Mode) {
    case 0:
    case 2:
        return StickOrDpad(s.LeftStickX, HalfDifference(s.DPadRight, s.DPadLeft));
    // The d-pad has other work in these two modes: cycling the camera in mode 1, aiming the car
    // gun in mode 3.
    case 1:
    case 3:
        return s.LeftStickX;
    default:
        return 0;
    }
}

int16_t CPad::GetSteeringUpDown() const
{
    if (IsDisabled()) {
        return 0;
    }
    const CPadState& s = NewState;
    switch (Mode) {
    case 0:
    case 2:
        // D-pad up counts as positive here, the reverse of GetAnalogueUpDown: held alone it gives
        // 127 here and -127 there.
        return StickOrDpad(s.LeftStickY, HalfDifference(s.DPadUp, s.DPadDown));
    case 1:
    case 3:
        return s.LeftStickY;
    default:
        return 0;
    }
}

int16_t CPad::GetCarGunUpDown() const
{
    if (IsDisabled()) {
        return 0;
    }
    switch (Mode) {
    case 0:
    case 1:
    case 2:
        return NewState.RightStickY;
    // The right stick accelerates and brakes in mode 3, so the d-pad aims instead, at a fixed 127
    // each way.
    case 3:
        return HalfDifference(NewState.DPadUp, NewState.DPadDown);
    default:
        return 0;
    }
}

int16_t CPad::GetCarGunLeftRight() const
{
    if (IsDisabled()) {
        return 0;
    }
    switch (Mode) {
    case 0:
    case 1:
    case 2:
        return NewState.RightStickX;
    case 3:
        return HalfDifference(NewState.DPadRight, NewState.DPadLeft);
    default:
        return 0;
    }
}

int16_t CPad::GetPedWalkLeftRight() const
{
    // Walking sideways reads the same fields as steering in every mode.
    return GetSteeringLeftRight();
}

// There is no IsDisabled test here: GetAnaloguePadUp and GetAnaloguePadDown read through this and
// go on working on a disabled pad. GetPedWalkUpDown adds the test.
int16_t CPad::GetAnalogueUpDown() const
{
    const CPadState& s = NewState;
    switch (Mode) {
    case 0:
    case 2:
        // Walking forward is up on the d-pad but negative on the stick.
        return StickOrDpad(s.LeftStickY, HalfDifference(s.DPadDown, s.DPadUp));
    case 1:
    case 3:
        return s.LeftStickY;
    default:
        return 0;
    }
}

int16_t CPad::GetPedWalkUpDown() const
{
    return IsDisabled() ? int16_t(0) : GetAnalogueUpDown();
}

int16_t CPad::GetHandBrake() const
{
    if (IsDisabled()) {
        return 0;
    }
    const Field f = ByMode(&CPadState::RightShoulder1, &CPadState::RightShoulder1, &CPadState::FaceButton2,
                           &CPadState::LeftShoulder1);
    return f != nullptr ? NewState.*f : int16_t(0);
}

int16_t CPad::GetBrake() const
{
    if (IsDisabled()) {
        return 0;
    }
    switch (Mode) {
    case 0:
    case 1:
    case 2:
        return NewState.FaceButton1;
    case 3: {
        // The stick pulled down is doubled to come near a button's range of 0 to 255: 100 gives
        // 200, and an upward push gives 0.
        const int value = 2 * NewState.RightStickY;
        return int16_t(value > 0 ? value : 0);
    }
    default:
        return 0;
    }
}

int16_t CPad::GetAccelerate() const
{
    if (IsDisabled()) {
        return 0;
    }
    switch (Mode) {
    case 0:
    case 1:
    case 2:
        return NewState.FaceButton3;
    case 3: {
        // The mirror of GetBrake: -100 gives 200, and one stick cannot ask for both.
        const int value = -2 * NewState.RightStickY;
        return int16_t(value > 0 ? value : 0);
    }
    default:
        return 0;
    }
}

int32_t CPad::GetShoot() const
{
    if (IsDisabled()) {
        return 0;
    }
    const Field f = ShootButton();
    return f != nullptr ? NewState.*f : 0;
}

int16_t CPad::GetTurretLeftRight() const
{
    return IsDisabled() ? int16_t(0) : NewState.RightStickX;
}

int16_t CPad::SniperModeLookLeftRight() const
{
    return StickOrDpad(NewState.LeftStickX, HalfDifference(NewState.DPadRight, NewState.DPadLeft));
}

int16_t CPad::SniperModeLookUpDown() const
{
    return StickOrDpad(NewState.LeftStickY, HalfDifference(NewState.DPadUp, NewState.DPadDown));
}

// The stick is pad 0's whichever pad is asked, while looking behind is this pad's own. The inner
// dead zone is 10 here and 40 for LookAroundUpDown.
int32_t CPad::LookAroundLeftRight() const
{
    return LookAround(pads[0].NewState.RightStickX, GetLookBehindForPed(), 10);
}

int32_t CPad::LookAroundUpDown() const
{
    return LookAround(pads[0].NewState.RightStickY, GetLookBehindForPed(), 40);
}

// Two shoulder buttons give three answers: the left alone looks left, the right alone looks right,
// and both together make GetLookBehindForCar true, so the three queries exclude each other.
bool CPad::GetLookLeft() const
{
    return !IsDisabled() && Held(&CPadState::LeftShoulder2) && !Held(&CPadState::RightShoulder2);
}

bool CPad::GetLookRight() const
{
    return !IsDisabled() && Held(&CPadState::RightShoulder2) && !Held(&CPadState::LeftShoulder2);
}

bool CPad::GetLookBehindForCar() const
{
    return !IsDisabled() && Held(&CPadState::LeftShoulder2) && Held(&CPadState::RightShoulder2);
}

bool CPad::GetLookBehindForPed() const
{
    return !IsDisabled() && Held(&CPadState::RightStickPress);
}

bool CPad::GetHorn() const
{
    return !IsDisabled() && Held(HornButton());
}

bool CPad::GetWeapon() const
{
    return !IsDisabled() && Held(WeaponButton());
}

bool CPad::GetExitVehicle() const
{
    return !IsDisabled() && Held(ExitVehicleButton());
}

bool CPad::GetTarget() const
{
    return !IsDisabled() && Held(TargetButton());
}

bool CPad::GetSprint() const
{
    return !IsDisabled() && Held(ByMode(&CPadState::FaceButton3, &CPadState::FaceButton3, &CPadState::FaceButton4,
                                        &CPadState::FaceButton3));
}

bool CPad::GetCameraCentre() const
{
    return !IsDisabled() &&
           Held(ByMode(&CPadState::LeftShoulder1, &CPadState::LeftShoulder1, &CPadState::LeftShoulder1, nullptr));
}

bool CPad::ForceCameraBehindPlayer() const
{
    return !IsDisabled() && Held(ByMode(&CPadState::LeftShoulder1, &CPadState::LeftShoulder1, &CPadState::FaceButton2,
                                        &CPadState::FaceButton4));
}

bool CPad::SniperZoomIn() const
{
    return !IsDisabled() && Held(ByMode(&CPadState::FaceButton1, &CPadState::FaceButton1, &CPadState::FaceButton2,
                                        &CPadState::FaceButton1));
}

bool CPad::SniperZoomOut() const
{
    return !IsDisabled() && Held(ByMode(&CPadState::FaceButton3, &CPadState::FaceButton3, &CPadState::FaceButton1,
                                        &CPadState::FaceButton3));
}

// Sharing HornButton with GetHorn keeps the held and just-down queries on the same button in every
// mode. The answer stays true until the next UpdatePad.
bool CPad::HornJustDown() const
{
    return !IsDisabled() && WentDown(HornButton());
}

bool CPad::WeaponJustDown() const
{
    return !IsDisabled() && WentDown(WeaponButton());
}

bool CPad::VehicleFireJustDown() const
{
    return WeaponJustDown();
}

bool CPad::ExitVehicleJustDown() const
{
    return !IsDisabled() && WentDown(ExitVehicleButton());
}

bool CPad::ShootJustDown() const
{
    return !IsDisabled() && WentDown(ShootButton());
}

// This works on a disabled pad too. Mode 1 uses the d-pad, as Select changes the station there.
bool CPad::CycleCameraModeJustDown() const
{
    return WentDown(ByMode(&CPadState::Select, &CPadState::DPadUp, &CPadState::Select, &CPadState::Select));
}

bool CPad::CycleCameraModeDownJustDown() const
{
    return WentDown(ByMode(nullptr, &CPadState::DPadDown, nullptr, nullptr));
}

bool CPad::ChangeStationJustDown() const
{
    return !IsDisabled() && WentDown(ByMode(&CPadState::LeftShoulder1, &CPadState::Select, &CPadState::LeftStickPress,
                                            &CPadState::FaceButton4));
}

// The button is the same in every mode, so ByMode is not needed; the Mode test makes a mode above
// 3 answer false, as ByMode would.
bool CPad::CycleWeaponLeftJustDown() const
{
    return !IsDisabled() && Mode <= 3 && WentDown(&CPadState::LeftShoulder2);
}

bool CPad::CycleWeaponRightJustDown() const
{
    return !IsDisabled() && Mode <= 3 && WentDown(&CPadState::RightShoulder2);
}

bool CPad::CycleTargetLeftJustDown() const
{
    return !IsDisabled() && Mode <= 3 && WentDown(&CPadState::LeftShoulder2);
}

bool CPad::CycleTargetRightJustDown() const
{
    return !IsDisabled() && Mode <= 3 && WentDown(&CPadState::RightShoulder2);
}

bool CPad::TargetJustDown() const
{
    return !IsDisabled() && WentDown(TargetButton());
}

bool CPad::JumpJustDown() const
{
    return !IsDisabled() && Mode <= 3 && WentDown(&CPadState::FaceButton1);
}

// ---- menu stick edges -------------------------------------------------------------------------

namespace {

// A remembered previous value; every test stores the current value.
bool Edge(int16_t& previous, int16_t value, bool (*test)(int16_t value, int16_t previous))
{
    // The value is stored even when the test fails, so asking uses up the edge: with 0 remembered,
    // -80 answers true once and false when asked again. A query that is not asked while the stick
    // is centred misses its return, and so can miss the next push.
    const bool result = test(value, previous);
    previous = value;
    return result;
}


}  // namespace

bool CPad::GetAnaloguePadUp() const
{
    return Edge(gPreviousUp, GetAnalogueUpDown(), [](int16_t v, int16_t p) { return v < 0 && p >= 0; });
}

bool CPad::GetAnaloguePadDown() const
{
    return Edge(gPreviousDown, GetAnalogueUpDown(), [](int16_t v, int16_t p) { return v > 0 && p <= 0; });
}

// Unlike up and down, left and right go through the IsDisabled test, so a disabled pad reads as
// centred.
bool CPad::GetAnaloguePadLeft() const
{
    return Edge(gPreviousLeft, GetPedWalkLeftRight(), [](int16_t v, int16_t p) { return v < 0 && p >= 0; });
}

bool CPad::GetAnaloguePadRight() const
{
    return Edge(gPreviousRight, GetPedWalkLeftRight(), [](int16_t v, int16_t p) { return v > 0 && p <= 0; });
}

// A release needs an exact 0: going from -50 straight to 50 is not one, but disabling the pad
// while the stick is held left is.
bool CPad::GetAnaloguePadLeftJustUp() const
{
    return Edge(gPreviousLeftJustUp, GetPedWalkLeftRight(), [](int16_t v, int16_t p) { return v == 0 && p < 0; });
}

bool CPad::GetAnaloguePadRightJustUp() const
{
    return Edge(gPreviousRightJustUp, GetPedWalkLeftRight(), [](int16_t v, int16_t p) { return v == 0 && p > 0; });
}
