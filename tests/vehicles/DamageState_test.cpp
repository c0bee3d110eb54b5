// A car's damage record: the damage components by group and multiplier, the damage steps with the
// engine's rule at 224, the packed light and panel fields, the indices outside the record and the
// blown-up state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/Random.h"
#include "vehicles/DamageState.h"

namespace {

// Compares the record field by field, so padding between members can never make two equal records
// differ. The tests use it in two ways: against a fresh or copied record to show that a call
// changed nothing, and against a record prepared by hand to show that a call changed just that and
// no more.
bool Same(const CDamageState& a, const CDamageState& b)
{
    return a.m_fBurstTyreGrip == b.m_fBurstTyreGrip && a.m_nEngineStatus == b.m_nEngineStatus &&
           std::memcmp(a.m_aWheelStatus, b.m_aWheelStatus, sizeof a.m_aWheelStatus) == 0 &&
           std::memcmp(a.m_aDoorStatus, b.m_aDoorStatus, sizeof a.m_aDoorStatus) == 0 &&
           a.m_nLightStatus == b.m_nLightStatus && a.m_nPanelStatus == b.m_nPanelStatus;
}

// A seed after which the next random number's low five bits are `bits`.
uint32_t SeedDrawing(uint32_t bits)
{
    // The loop ends only on a match, so `bits` must lie in 0 to 31: the masked number can never
    // equal anything larger.
    for (uint32_t seed = 0;; seed++) {
        // Each try reseeds and then draws once, so on return the generator stands one number past
        // the seed. A caller has to seed again before the code under test draws.
        SeedRandomNumber(seed);
        if ((static_cast<uint32_t>(GetRandomNumber()) & 31) == bits)
            return seed;
    }
}

TEST(DamageState, AScaledImpulseAbove150DamagesTheComponentsPart)
{
    // The parts are numbered on from the start of their group: component 1 is wheel 0, 5 is door
    // 0, 12 is light 1 and 16 is panel 5.
    const struct
    {
        int32_t component;
        // The multiplier the record is expected to use for this component. The test divides by it,
        // so that the scaled impulse lands on 150 whatever the part.
        float multiplier;
        // The expected return value, which is not the same as a change: component 0 reports the
        // hit and leaves the record as it was.
        bool damages;
        void (*expect)(CDamageState&);  // what 150.01 does to a fresh record
    } cases[] = {
        {0, 0.5f, true, [](CDamageState&) {}},
        {1, 1.25f, true, [](CDamageState& s) { s.m_aWheelStatus[0] = 1; }},
        {5, 1.4f, true, [](CDamageState& s) { s.m_aDoorStatus[0] = 1; }},
        {12, 2.8f, true,
         [](CDamageState& s) {
             // A hit on one of these components steps two fields, the light and the panel of the
             // same index.
             s.SetLightStatus(1, 1);
             s.SetPanelStatus(1, 1);
         }},
        {13, 2.8f, true,
         [](CDamageState& s) {
             s.SetLightStatus(2, 1);
             s.SetPanelStatus(2, 1);
         }},
        {15, 2.8f, true,
         [](CDamageState& s) {
             s.SetLightStatus(4, 1);
             s.SetPanelStatus(4, 1);
         }},
        {16, 2.5f, true, [](CDamageState& s) { s.SetPanelStatus(5, 1); }},
        {19, 2.5f, false, [](CDamageState&) {}},  // outside the record: ignored
        {-1, 1.0f, false, [](CDamageState&) {}},
    };
    for (const auto& c : cases) {
        // The largest impulse whose scaled value is not above 150, and one scaled to 150.01.
        float atThreshold = 150.0f / c.multiplier;
        // The division rounds, so multiplying back can land a hair above 150. One float lower
        // keeps this impulse on the side that must do nothing.
        if (atThreshold * c.multiplier > 150.0f)
            atThreshold = std::nextafter(atThreshold, 0.0f);
        CDamageState state;
        // The limit itself is not enough: the scaled impulse has to be greater than 150. As this
        // call leaves the record fresh, the next one can use the same record.
        EXPECT_FALSE(state.ApplyDamageToComponent(c.component, atThreshold, 1.0f)) << c.component;
        EXPECT_TRUE(Same(state, CDamageState())) << c.component;

        EXPECT_EQ(state.ApplyDamageToComponent(c.component, 150.01f / c.multiplier, 1.0f), c.damages) << c.component;
        CDamageState expected;
        c.expect(expected);
        EXPECT_TRUE(Same(state, expected)) << c.component;
        EXPECT_EQ(state.m_nEngineStatus, 0) << c.component << ": below 220 the engine is spared";
    }
}

TEST(DamageState, AboveTwoHundredAndTwentyTheBonnetAndThreeLightsHitTheEngine)
{
    const struct
    {
        // An impulse of 1000 is far past 220 once scaled, 1400 for component 5 with its 1.4, so
        // only the choice of component decides whether the engine is hit.
        int32_t component;
        bool engine;
    } cases[] = {{5, true}, {11, true}, {12, true}, {13, false}, {14, false}, {15, true}, {16, false}, {7, false}};
    for (const auto& c : cases) {
        CDamageState state;
        EXPECT_TRUE(state.ApplyDamageToComponent(c.component, 1000.0f, 0.0f)) << c.component;
        EXPECT_EQ(state.m_nEngineStatus != 0, c.engine) << c.component;
    }
    // Just past 150 but not past 220 the bonnet's door is hit, not the engine.
    CDamageState state;
    // The impulse is about 157.13, which times 1.4 gives about 219.99: enough for the door, just
    // short of the engine.
    EXPECT_TRUE(state.ApplyDamageToComponent(5, 220.0f / 1.4f - 0.01f, 0.0f));
    EXPECT_EQ(state.m_nEngineStatus, 0);
    EXPECT_EQ(state.GetDoorStatus(0), 1);
}

TEST(DamageState, APartAtItsLastStatusStillReportsTheHitButChangesNothing)
{
    CDamageState state;
    // The third hit finds the wheel at 2, its last status. It still returns true, as the return
    // value tells of the hit and not of a change.
    for (uint8_t expected : {1, 2, 2}) {
        EXPECT_TRUE(state.ApplyDamageToComponent(2, 200.0f, 0.0f));
        EXPECT_EQ(state.GetWheelStatus(1), expected);
    }
    // The progress call, unlike the component call above, returns false once the part can go no
    // further.
    EXPECT_FALSE(state.ProgressWheelDamage(1));
    // One step more than the three a door has, to show that the status stops at 3.
    for (int i = 0; i < 4; i++)
        state.ProgressDoorDamage(3);
    EXPECT_EQ(state.GetDoorStatus(3), 3);
    EXPECT_FALSE(state.ProgressDoorDamage(3));
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(state.ProgressPanelDamage(6));
    EXPECT_FALSE(state.ProgressPanelDamage(6));
    EXPECT_EQ(state.GetPanelStatus(6), 3u);
}

TEST(DamageState, AnEngineStepStopsAt224UnlessTheEngineWasAlreadyPastIt)
{
    // The limit of 224 holds for an engine not yet past it, and 224 itself counts as not past: 224
    // + 32 = 256 stays at 224, while 225 + 32 = 257 is stored as 250.
    const struct
    {
        uint8_t before;
        uint32_t draw;  // the random number's low five bits: the step is 32 + draw
        uint8_t after;
    } cases[] = {
        {200, 28, 224},  // 260 would pass 224
        {230, 8, 250},   // already past: on to 270, stored as 250
        {100, 28, 160}, {224, 0, 224}, {225, 0, 250}, {0, 31, 63},
    };
    for (const auto& c : cases) {
        const uint32_t seed = SeedDrawing(c.draw);
        // The search for the seed has used up the draw, so the generator is set back for the
        // engine step to get it.
        SeedRandomNumber(seed);
        CDamageState state;
        state.SetEngineStatus(c.before);
        EXPECT_TRUE(state.ProgressEngineDamage());
        EXPECT_EQ(state.GetEngineStatus(), c.after) << int(c.before) << " + " << 32 + c.draw;
    }
    CDamageState state;
    // The cap has to come before any cut to eight bits, which would turn 300 into 44.
    state.SetEngineStatus(300);
    EXPECT_EQ(state.GetEngineStatus(), 250);
    state.SetEngineStatus(250);
    EXPECT_EQ(state.GetEngineStatus(), 250);
    state.SetEngineStatus(7);
    EXPECT_EQ(state.GetEngineStatus(), 7);
}

TEST(DamageState, LightAndPanelFieldsLeaveTheirNeighboursAlone)
{
    CDamageState state;
    for (int32_t light = 0; light < CDamageState::kNumLights; light++)
        state.SetLightStatus(light, 3);
    state.SetLightStatus(5, 1);
    // Light 5 has bits 10 and 11. Going from 3 to 1 clears only the upper one, which is 2 << 10.
    EXPECT_EQ(state.m_nLightStatus, 0xFFFFFFFFu & ~(2u << 10));
    state.SetLightStatus(5, 6);  // wider than its field: only its two bits are kept
    EXPECT_EQ(state.GetLightStatus(5), 2u);
    EXPECT_EQ(state.GetLightStatus(4), 3u);
    EXPECT_EQ(state.GetLightStatus(6), 3u);
    state.SetLightStatus(15, 0);
    EXPECT_EQ(state.m_nLightStatus >> 30, 0u);
    EXPECT_EQ(state.GetLightStatus(14), 3u);

    state.SetPanelStatus(0, 2);
    state.SetPanelStatus(1, 3);
    state.SetPanelStatus(7, 1);
    // A panel has four bits: 2 in panel 0 and 3 in panel 1 make 0x32, and 1 in panel 7 is the top
    // digit.
    EXPECT_EQ(state.m_nPanelStatus, 0x10000032u);
    // Only the low four bits, 0xF, are kept. The fifth would otherwise land in panel 2.
    state.SetPanelStatus(1, 0x1F);
    EXPECT_EQ(state.m_nPanelStatus, 0x100000F2u);
    // Going from 0xF to 1 shows that the old bits are cleared first and not merely joined with the
    // new.
    state.SetPanelStatus(1, 1);
    EXPECT_EQ(state.GetPanelStatus(0), 2u);
    EXPECT_EQ(state.GetPanelStatus(1), 1u);
    EXPECT_EQ(state.GetPanelStatus(2), 0u);
}

TEST(DamageState, IndicesOutsideTheRecordReadZeroAndWriteNothing)
{
    CDamageState state;
    state.m_fBurstTyreGrip = 0.75f;
    state.SetEngineStatus(40);
    for (int32_t i = 0; i < CDamageState::kNumWheels; i++)
        state.SetWheelStatus(i, 1);
    for (int32_t i = 0; i < CDamageState::kNumDoors; i++)
        state.SetDoorStatus(i, 2);
    // Each light is at 1 and each panel at 2, so a read that strayed into a real field would not
    // give 0.
    state.m_nLightStatus = 0x55555555u;
    state.m_nPanelStatus = 0x22222222u;
    const CDamageState before = state;
    for (int32_t outside : {-1, -100, 4, 6, 8, 16, 1000}) {
        // One list serves four ranges, and 8 is a valid light, for example, so each block runs
        // only for an index outside its own part.
        if (outside >= CDamageState::kNumWheels || outside < 0) {
            EXPECT_EQ(state.GetWheelStatus(outside), 0) << outside;
            state.SetWheelStatus(outside, 2);
            EXPECT_FALSE(state.ProgressWheelDamage(outside)) << outside;
        }
        if (outside >= CDamageState::kNumDoors || outside < 0) {
            EXPECT_EQ(state.GetDoorStatus(outside), 0) << outside;
            state.SetDoorStatus(outside, 3);
            EXPECT_FALSE(state.ProgressDoorDamage(outside)) << outside;
        }
        if (outside >= CDamageState::kNumPanels || outside < 0) {
            EXPECT_EQ(state.GetPanelStatus(outside), 0u) << outside;
            state.SetPanelStatus(outside, 3);
            EXPECT_FALSE(state.ProgressPanelDamage(outside)) << outside;
        }
        if (outside >= CDamageState::kNumLights || outside < 0) {
            EXPECT_EQ(state.GetLightStatus(outside), 0u) << outside;
            state.SetLightStatus(outside, 3);
        }
    }
    EXPECT_TRUE(Same(state, before));

    // 77 stands for a value the call must leave alone: for an unknown component only the index is
    // written, as 254.
    int32_t group = 77, index = 0;
    EXPECT_FALSE(CDamageState::GetComponentGroup(19, group, index));
    EXPECT_EQ(index, 254);
    EXPECT_EQ(group, 77) << "the group is not given";
    EXPECT_FALSE(CDamageState::GetComponentGroup(-3, group, index));
    EXPECT_EQ(index, 254);
    ASSERT_TRUE(CDamageState::GetComponentGroup(18, group, index));
    EXPECT_EQ(group, DAMAGE_GROUP_PANELS);
    EXPECT_EQ(index, 7);
    ASSERT_TRUE(CDamageState::GetComponentGroup(8, group, index));
    EXPECT_EQ(group, DAMAGE_GROUP_DOORS);
    EXPECT_EQ(index, 3);
    // The boot is a group of its own but keeps its place among the doors, index 1, between
    // component 5 at 0 and component 8 at 3.
    ASSERT_TRUE(CDamageState::GetComponentGroup(6, group, index));
    EXPECT_EQ(group, DAMAGE_GROUP_BOOT);
    EXPECT_EQ(index, 1);
}

TEST(DamageState, ABlownUpCarLosesWheelZeroItsDoorsLightsAndPanelsAndItsEngine)
{
    CDamageState state;
    state.m_fBurstTyreGrip = CDamageState::kBurstTyreGrip;
    // Parts start at values other than the blown-up ones, so both a change and a part left alone
    // can be seen.
    state.SetWheelStatus(2, 1);
    state.SetDoorStatus(4, 1);
    state.SetLightStatus(0, 1);
    state.SetPanelStatus(3, 2);
    state.SetBlownUpDamage();
    EXPECT_EQ(state.GetWheelStatus(0), 2);
    EXPECT_EQ(state.GetWheelStatus(1), 0);
    EXPECT_EQ(state.GetWheelStatus(2), 1) << "the other wheels keep theirs";
    for (int32_t door = 0; door < CDamageState::kNumDoors; door++)
        EXPECT_EQ(state.GetDoorStatus(door), 3) << door;
    // Lights and panels go to 0, while the doors go to their highest status, 3.
    EXPECT_EQ(state.m_nLightStatus, 0u);
    EXPECT_EQ(state.m_nPanelStatus, 0u);
    EXPECT_EQ(state.GetEngineStatus(), 250);
    EXPECT_FLOAT_EQ(state.m_fBurstTyreGrip, 0.75f);

    // The burst-tyre grip outlasts the explosion; it takes a reset to bring it back to 0.
    state.Reset();
    EXPECT_TRUE(Same(state, CDamageState()));
    EXPECT_EQ(state.m_fBurstTyreGrip, 0.0f);
}

}  // namespace
