/*
 * Checks how a pad turns its button and stick state into answers for the game, depending on the
 * control mode and the disabled flags. Tables pair a query with the input that should drive it,
 * and the tests write the pad's new and old states directly, so no frame update stands between
 * input and answer. Button queries are tried against every listed field, which catches a query
 * that listens to a wrong button as well as one that misses its own. The remaining tests cover
 * choosing between stick and d-pad, the dead zones of the camera look, and the menu queries that
 * remember earlier calls.
 */
#include <gtest/gtest.h>

#include "support/PadFixture.h"

namespace {

using test::PadWorld;
using Field = int16_t CPadState::*;

// A button query and the field that answers it in modes 0..3 (null: nothing answers).
struct ButtonRow
{
    const char* name;
    // A plain function pointer, which a lambda without captures converts to. Returning int lets
    // queries with different result types share one table.
    int (*query)(const CPad&);
    // Indexed directly by the pad's mode, so the order of the four entries matters.
    Field field[4];
    // True for a query that still answers while a disabled flag is set.
    bool ignoresDisabled;
};

// Expands to two initialisers, the query's name as text and a lambda calling it, which fill the
// first two members of a row.
#define QUERY(q) #q, [](const CPad& p) { return int(p.q()); }

// Member pointers name a field without needing a pad, so the tests can both write through them and
// compare them to find out whether a row expects the pressed button.
constexpr Field kL1 = &CPadState::LeftShoulder1;
constexpr Field kL2 = &CPadState::LeftShoulder2;
constexpr Field kR1 = &CPadState::RightShoulder1;
constexpr Field kR2 = &CPadState::RightShoulder2;
constexpr Field kF1 = &CPadState::FaceButton1;
constexpr Field kF2 = &CPadState::FaceButton2;
constexpr Field kF3 = &CPadState::FaceButton3;
constexpr Field kF4 = &CPadState::FaceButton4;
constexpr Field kLsp = &CPadState::LeftStickPress;
constexpr Field kRsp = &CPadState::RightStickPress;
constexpr Field kSel = &CPadState::Select;
constexpr Field kUp = &CPadState::DPadUp;
constexpr Field kDown = &CPadState::DPadDown;

// Queries that answer for as long as the button is down. GetExitVehicle, for example, listens to
// face button 2 in modes 0, 1 and 3 but to the left shoulder in mode 2. GetCameraCentre has no
// button in mode 3, so there it has to stay silent for every field tried.
const ButtonRow kHeld[] = {
    {QUERY(GetHorn), {kLsp, kL1, kR1, kLsp}, false},
    {QUERY(GetWeapon), {kF4, kF4, kF4, kR1}, false},
    {QUERY(GetExitVehicle), {kF2, kF2, kL1, kF2}, false},
    {QUERY(GetTarget), {kR1, kR1, kR1, kL1}, false},
    {QUERY(GetSprint), {kF3, kF3, kF4, kF3}, false},
    {QUERY(ForceCameraBehindPlayer), {kL1, kL1, kF2, kF4}, false},
    {QUERY(SniperZoomIn), {kF1, kF1, kF2, kF1}, false},
    {QUERY(SniperZoomOut), {kF3, kF3, kF1, kF3}, false},
    {QUERY(GetCameraCentre), {kL1, kL1, kL1, nullptr}, false},
    {QUERY(GetLookBehindForPed), {kRsp, kRsp, kRsp, kRsp}, false},
    {QUERY(GetHandBrake), {kR1, kR1, kF2, kL1}, false},
    {QUERY(GetShoot), {kF4, kF4, kF3, kR1}, false},
};

// Queries that answer when a button changes from up to down. The two camera mode rows are marked
// as ignoring the disabled flags, and the second of them has a button in mode 1 only.
const ButtonRow kWentDown[] = {
    {QUERY(HornJustDown), {kLsp, kL1, kR1, kLsp}, false},
    {QUERY(WeaponJustDown), {kF4, kF4, kF4, kR1}, false},
    {QUERY(VehicleFireJustDown), {kF4, kF4, kF4, kR1}, false},
    {QUERY(ExitVehicleJustDown), {kF2, kF2, kL1, kF2}, false},
    {QUERY(ShootJustDown), {kF4, kF4, kF3, kR1}, false},
    {QUERY(CycleCameraModeJustDown), {kSel, kUp, kSel, kSel}, true},
    {QUERY(CycleCameraModeDownJustDown), {nullptr, kDown, nullptr, nullptr}, true},
    {QUERY(ChangeStationJustDown), {kL1, kSel, kLsp, kF4}, false},
    {QUERY(CycleWeaponLeftJustDown), {kL2, kL2, kL2, kL2}, false},
    {QUERY(CycleWeaponRightJustDown), {kR2, kR2, kR2, kR2}, false},
    {QUERY(CycleTargetLeftJustDown), {kL2, kL2, kL2, kL2}, false},
    {QUERY(CycleTargetRightJustDown), {kR2, kR2, kR2, kR2}, false},
    {QUERY(TargetJustDown), {kR1, kR1, kR1, kL1}, false},
    {QUERY(JumpJustDown), {kF1, kF1, kF1, kF1}, false},
};

// Every field any row names, so each row is also checked against the fields of the other modes.
const Field kButtonFields[] = {kL1, kL2, kR1, kR2, kF1, kF2, kF3, kF4, kLsp, kRsp, kSel, kUp, kDown};

class PadQueries : public PadWorld
{
protected:
    // Leaves one field pressed and everything else at rest in both states. With wasHeld the old
    // state has it pressed too, so there is no edge; without it the button has just gone down. A
    // null field simply clears both states.
    void Set(Field f, bool wasHeld)
    {
        Pad0().NewState = CPadState();
        Pad0().OldState = CPadState();
        if (f != nullptr) {
            Pad0().NewState.*f = 255;
            if (wasHeld) {
                Pad0().OldState.*f = 255;
            }
        }
    }
};

TEST_F(PadQueries, HeldQueriesAnswerToTheirButtonInEachMode)
{
    for (const ButtonRow& row : kHeld) {
        for (uint16_t mode = 0; mode < 4; ++mode) {
            Pad0().Mode = mode;
            for (Field f : kButtonFields) {
                // The button was already down in the old state, which must make no difference to a
                // held query.
                Set(f, true);
                // A null table entry equals none of the listed fields, so such a row expects
                // silence throughout.
                const bool expected = f == row.field[mode];
                EXPECT_EQ(row.query(Pad0()) != 0, expected) << row.name << " mode " << mode;
            }
        }
    }
}

TEST_F(PadQueries, WentDownQueriesAnswerOnlyInTheFirstFrame)
{
    for (const ButtonRow& row : kWentDown) {
        for (uint16_t mode = 0; mode < 4; ++mode) {
            Pad0().Mode = mode;
            for (Field f : kButtonFields) {
                // New state pressed and old state clear: the first frame of a press.
                Set(f, false);
                EXPECT_EQ(row.query(Pad0()) != 0, f == row.field[mode]) << row.name << " mode " << mode;
                // The same button one frame later. Now even the row's own field must give no
                // answer.
                Set(f, true);
                EXPECT_FALSE(row.query(Pad0()) != 0) << row.name << " mode " << mode << " held";
            }
        }
    }
}

// Sets one flag at a time, since a single bit is enough to silence a query. The rows are tried in
// mode 0 with their own button pressed, so an answer of 0 can come only from the flag.
TEST_F(PadQueries, DisabledFlagsSilenceAllButTheMarkedQueries)
{
    const uint8_t bits[] = {CPad::DISABLED_CAMERA, CPad::DISABLED_GARAGE, CPad::DISABLED_SAFE_MODE,
                            CPad::DISABLED_PAY_PHONE, CPad::DISABLED_CUTSCENE};
    for (uint8_t bit : bits) {
        Pad0().Mode = 0;
        for (const ButtonRow& row : kHeld) {
            Set(row.field[0], true);
            Pad0().DisabledFlags = bit;
            EXPECT_FALSE(row.query(Pad0()) != 0) << row.name << " with bit " << int(bit);
            Pad0().DisabledFlags = 0;
        }
        for (const ButtonRow& row : kWentDown) {
            // No button drives this row in mode 0, so there is nothing to press.
            if (row.field[0] == nullptr) {
                continue;
            }
            Set(row.field[0], false);
            Pad0().DisabledFlags = bit;
            EXPECT_EQ(row.query(Pad0()) != 0, row.ignoresDisabled) << row.name << " with bit " << int(bit);
            Pad0().DisabledFlags = 0;
        }

        Set(nullptr, false);
        Pad0().DisabledFlags = bit;
        // In mode 0 these inputs would drive accelerating, steering, walking, the turret and the
        // car gun, so the zeros below are the work of the flag. The menu value, the aiming look
        // and the camera look are not silenced and still report the stick.
        Pad0().NewState.FaceButton3 = 255;
        Pad0().NewState.LeftStickX = -100;
        Pad0().NewState.LeftStickY = 90;
        Pad0().NewState.RightStickX = 120;
        EXPECT_EQ(Pad0().GetAccelerate(), 0);
        EXPECT_EQ(Pad0().GetSteeringLeftRight(), 0);
        EXPECT_EQ(Pad0().GetPedWalkUpDown(), 0);
        EXPECT_EQ(Pad0().GetTurretLeftRight(), 0);
        EXPECT_EQ(Pad0().GetCarGunLeftRight(), 0);
        EXPECT_EQ(Pad0().GetAnalogueUpDown(), 90);
        EXPECT_EQ(Pad0().SniperModeLookLeftRight(), -100);
        EXPECT_EQ(Pad0().SniperModeLookUpDown(), 90);
        // 35 past the dead zone of 85, times 3.96875, is 138.9, cut to 138.
        EXPECT_EQ(Pad0().LookAroundLeftRight(), int32_t((120 - 85) * 3.96875f));
        Pad0().DisabledFlags = 0;
    }
}

// ---- the value queries --------------------------------------------------------------------------

struct ValueCase
{
    const char* what;
    uint16_t mode;
    CPadState state;
    int (*query)(const CPad&);
    int expected;
};

// Builds a state from the fields that matter to a case; the rest keep their defaults, so a table
// row shows just its own inputs.
CPadState With(std::initializer_list<std::pair<Field, int16_t>> values)
{
    CPadState s;
    for (const auto& [field, value] : values) {
        s.*field = value;
    }
    return s;
}

// Like QUERY but without the name, because these rows carry their own description.
#define VALUE(q) [](const CPad& p) { return int(p.q()); }

// A d-pad press of 255 counts as 127. Where stick and d-pad both apply, the larger magnitude wins:
// a stick at 50 loses to the d-pad, -128 beats it, and at 127 against 127 the d-pad is taken. The
// sign depends on the query, since d-pad up is +127 for steering but -127 for walking.
TEST_F(PadQueries, ValueQueriesChooseStickOrDpadByMode)
{
    const Field LX = &CPadState::LeftStickX;
    const Field LY = &CPadState::LeftStickY;
    const Field RX = &CPadState::RightStickX;
    const Field RY = &CPadState::RightStickY;
    const Field DL = &CPadState::DPadLeft;
    const Field DR = &CPadState::DPadRight;
    // Mode 3 moves accelerating and braking to the right stick, with the deflection doubled: -100
    // gives 200 to accelerate and 0 to brake. Face button 1 is pressed in its brake case to show
    // that it adds nothing. Mode 4 lies outside the four known ones and gives 0 instead of falling
    // back to another mode.
    const ValueCase cases[] = {
        {"d-pad left beats a smaller stick", 0, With({{LX, 50}, {DL, 255}}), VALUE(GetSteeringLeftRight), -127},
        {"a full stick beats the d-pad", 0, With({{LX, -128}, {DR, 255}}), VALUE(GetSteeringLeftRight), -128},
        {"a tie gives the d-pad", 2, With({{LX, -127}, {DR, 255}}), VALUE(GetSteeringLeftRight), 127},
        {"mode 1 steers by the stick only", 1, With({{LX, 50}, {DL, 255}}), VALUE(GetSteeringLeftRight), 50},
        {"mode 3 steers by the stick only", 3, With({{LX, 0}, {DL, 255}}), VALUE(GetSteeringLeftRight), 0},
        {"steering up is d-pad up", 0, With({{kUp, 255}}), VALUE(GetSteeringUpDown), 127},
        {"walking forward is d-pad up, negative", 0, With({{kUp, 255}}), VALUE(GetPedWalkUpDown), -127},
        {"walking by the stick", 2, With({{LY, 100}, {kUp, 0}}), VALUE(GetPedWalkUpDown), 100},
        {"walking sideways", 0, With({{DR, 255}}), VALUE(GetPedWalkLeftRight), 127},
        {"the analogue menu value walks too", 0, With({{kDown, 255}}), VALUE(GetAnalogueUpDown), 127},
        {"car gun by the right stick", 1, With({{RY, -60}, {kUp, 255}}), VALUE(GetCarGunUpDown), -60},
        {"car gun by the d-pad in mode 3", 3, With({{RY, -60}, {kUp, 255}}), VALUE(GetCarGunUpDown), 127},
        {"car gun across in mode 3", 3, With({{RX, 90}, {DL, 255}}), VALUE(GetCarGunLeftRight), -127},
        {"car gun across in mode 0", 0, With({{RX, 90}, {DL, 255}}), VALUE(GetCarGunLeftRight), 90},
        {"mode 3 accelerates with the right stick up", 3, With({{RY, -100}}), VALUE(GetAccelerate), 200},
        {"and does not brake then", 3, With({{RY, -100}}), VALUE(GetBrake), 0},
        {"mode 3 brakes with the right stick down", 3, With({{RY, 100}, {kF1, 255}}), VALUE(GetBrake), 200},
        {"mode 0 accelerates with face button 3", 0, With({{kF3, 255}, {RY, -100}}), VALUE(GetAccelerate), 255},
        {"mode 2 brakes with face button 1", 2, With({{kF1, 255}}), VALUE(GetBrake), 255},
        {"the turret follows the right stick", 3, With({{RX, -77}, {DL, 255}}), VALUE(GetTurretLeftRight), -77},
        {"aiming looks by the larger of stick and d-pad", 1, With({{LX, 20}, {DL, 255}}),
         VALUE(SniperModeLookLeftRight), -127},
        {"aiming up is d-pad up", 3, With({{kUp, 255}, {LY, 10}}), VALUE(SniperModeLookUpDown), 127},
        {"an unknown mode answers nothing", 4, With({{LX, 50}, {kF3, 255}}), VALUE(GetSteeringLeftRight), 0},
        {"an unknown mode does not accelerate", 4, With({{kF3, 255}}), VALUE(GetAccelerate), 0},
    };
    for (const ValueCase& c : cases) {
        Pad0().Mode = c.mode;
        Pad0().NewState = c.state;
        EXPECT_EQ(c.query(Pad0()), c.expected) << c.what;
    }
}

// Both second shoulder buttons together mean looking behind, and then neither left nor right may
// answer; a side counts only when its button is pressed alone.
TEST_F(PadQueries, LookQueriesSeparateLeftRightAndBehind)
{
    struct
    {
        bool l2, r2;
        bool left, right, behind;
    } const cases[] = {
        {true, false, true, false, false},
        {false, true, false, true, false},
        {true, true, false, false, true},
        {false, false, false, false, false},
    };
    for (const auto& c : cases) {
        Pad0().NewState = CPadState();
        Pad0().NewState.LeftShoulder2 = c.l2 ? 255 : 0;
        Pad0().NewState.RightShoulder2 = c.r2 ? 255 : 0;
        EXPECT_EQ(Pad0().GetLookLeft(), c.left);
        EXPECT_EQ(Pad0().GetLookRight(), c.right);
        EXPECT_EQ(Pad0().GetLookBehindForCar(), c.behind);
    }
}

TEST_F(PadQueries, LookAroundHasAnOuterDeadZone)
{
    struct
    {
        int16_t value;
        // Only the part beyond 85 counts, times 3.96875, with the fraction dropped: 86 gives 3.97,
        // so 3, and 128 gives 43 * 3.96875 = 170.7, so 170. Negative values mirror this because
        // the cut is towards zero.
        int32_t expected;
    } const cases[] = {{85, 0}, {86, 3}, {-86, -3}, {128, 170}, {-128, -170}, {40, 0}, {0, 0}};
    for (const auto& c : cases) {
        Pad0().NewState = CPadState();
        Pad0().NewState.RightStickX = c.value;
        Pad0().NewState.RightStickY = c.value;
        EXPECT_EQ(Pad0().LookAroundLeftRight(), c.expected) << c.value;
        EXPECT_EQ(Pad0().LookAroundUpDown(), c.expected) << c.value;
    }

    // Locked on a target, smaller inner dead zones at half the rate: 10 across, 40 up and down.
    CFrontendMenu::SetMouseLook(true);
    struct
    {
        int16_t value;
        int32_t across, upDown;
    } const locked[] = {{10, 0, 0}, {11, 1, 0}, {40, 59, 0}, {41, 61, 1}, {-85, -148, -89}, {86, 3, 3}};
    for (const auto& c : locked) {
        Pad0().NewState = CPadState();
        Pad0().NewState.RightStickX = c.value;
        Pad0().NewState.RightStickY = c.value;
        EXPECT_EQ(Pad0().LookAroundLeftRight(), c.across) << c.value;
        EXPECT_EQ(Pad0().LookAroundUpDown(), c.upDown) << c.value;
    }
    // The same 40 that gave 59 across while locked. In another view mode the outer dead zone
    // applies, and 40 lies inside it.
    Pad0().NewState.RightStickX = 40;
    TheCamera.views[0].mode = 16;
    EXPECT_EQ(Pad0().LookAroundLeftRight(), 0) << "only the on-foot follow view locks";
    CFrontendMenu::SetMouseLook(false);

    Pad0().NewState.RightStickX = 120;
    // Pressing the right stick is the look-behind button. It is set in pad 0's state alone, so pad
    // 1, whose own button is up, still turns the stick value 120 into 138.
    Pad0().NewState.RightStickPress = 255;
    EXPECT_EQ(Pad0().LookAroundLeftRight(), 0) << "not while looking behind";
    EXPECT_EQ(CPad::pads[1].LookAroundLeftRight(), 138) << "pad 1 reads pad 0's stick with its own look-behind";
}

// These queries compare the current analogue value with the one seen at their previous call and
// then store it. Asking therefore changes the next answer, and the order of the calls below is
// part of the test.
TEST_F(PadQueries, MenuStickEdgesRememberTheirOwnPreviousValue)
{
    CPad& pad = Pad0();
    pad.NewState.DPadUp = 255;  // the analogue value goes negative
    EXPECT_TRUE(pad.GetAnaloguePadUp());
    EXPECT_FALSE(pad.GetAnaloguePadUp()) << "no new edge while held";
    // The value is negative, so the opposite direction has nothing to report.
    EXPECT_FALSE(pad.GetAnaloguePadDown());
    pad.NewState = CPadState();
    // This call at rest records the release. Without it the next push would look like the old one
    // still being held.
    EXPECT_FALSE(pad.GetAnaloguePadUp());
    pad.NewState.DPadUp = 255;
    EXPECT_TRUE(pad.GetAnaloguePadUp()) << "released and pushed again";

    pad.NewState = CPadState();
    pad.NewState.DPadLeft = 255;
    EXPECT_TRUE(pad.GetAnaloguePadLeft());
    // Returns false but stores the pushed value, which gives the next call something to see
    // released.
    EXPECT_FALSE(pad.GetAnaloguePadLeftJustUp()) << "its own previous value was 0";
    pad.NewState = CPadState();
    EXPECT_TRUE(pad.GetAnaloguePadLeftJustUp());
    EXPECT_FALSE(pad.GetAnaloguePadLeftJustUp());

    pad.NewState.LeftStickX = 90;
    EXPECT_TRUE(pad.GetAnaloguePadRight());
    // Stores the pushed value 90 for the release check, as the left side did above. Right is the
    // positive direction, whether it comes from the stick or the d-pad.
    EXPECT_FALSE(pad.GetAnaloguePadRightJustUp());
    pad.NewState = CPadState();
    EXPECT_TRUE(pad.GetAnaloguePadRightJustUp());
    // Leave every remembered value at 0 for the tests that follow.
    EXPECT_FALSE(pad.GetAnaloguePadUp());
    // The two just-up queries need no extra call, because their last calls above already saw the
    // stick at rest.
    EXPECT_FALSE(pad.GetAnaloguePadDown());
    EXPECT_FALSE(pad.GetAnaloguePadLeft());
    EXPECT_FALSE(pad.GetAnaloguePadRight());
}

}  // namespace
