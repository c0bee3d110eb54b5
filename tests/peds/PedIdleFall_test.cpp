// Idling, waiting, falling, getting up, dying and jumping: the idle step's armed clip and the step
// out of a doorway, the wait, the knock-down and its get-up times, the get-up under a car, too
// weak to get up, face down, the fall test, the free fall and its landings, dying with and
// without a clip, becoming dead, taking a ped out of play, the jump and its take-off, and every
// chain ending when a clip is missing. The peds wear the ped fixture clump and play a written
// clip file in which the knock-down "KO_skid_back" lasts 1.5 s and the door clips move their root
// by known amounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "anim/ClipIds.h"
#include "core/Pad.h"
#include "gameplay/EventList.h"
#include "gameplay/WeaponInfo.h"
#include "loading/VehicleModelInfo.h"
#include "peds/ClipCallbackTable.h"
#include "peds/PedWorld.h"
#include "platform/kit/Frame.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/VehicleKind.h"

namespace {

// Ids of the models these tests stand on, jump at or drive. SetUp declares the wall, the car, the
// ledge and the beam; the door car is registered by the door point test itself, because it needs
// vehicle information with seat positions that the plain car model does without.
constexpr int32_t kWallModel = 701;
constexpr int32_t kCarModel = 702;
constexpr int32_t kLedgeModel = 703;
constexpr int32_t kBeamModel = 704;
constexpr int32_t kDoorCarModel = 705;
constexpr float kPi = 3.14159265f;
constexpr float kStanding = 1.04f;  // a ped's position above its feet

// One object shared by the whole program, so what a test leaves in it reaches the next one. The
// landing test therefore clears the event list before it counts, and the strafing jump sets
// targetLocked back to false at its end.
test::PedLinksSeen& gLinks = test::PedLinksSeen::Get();

// A clip whose root track ends `root` away from where it starts.
test::ClipFixture RootClip(const std::string& name, float x, float y, float z)
{
    // One track on one bone is enough, since the door point depends on how far the root moves
    // between the first and the last key. The start key keeps its default values, so the end
    // translation is the whole movement, reached at 0.5 s.
    test::ClipTrackFixture track;
    track.bone = "Smid";
    track.keyTag = "KRT0";
    test::ClipKeyFixture start;
    test::ClipKeyFixture end;
    end.time = 0.5f;
    end.translation[0] = x;
    end.translation[1] = y;
    end.translation[2] = z;
    track.keys = {start, end};
    return test::ClipFixture{name, {track}, {}};
}

// The fixture adds to PedWorld a clip pack with known lengths and root movements, box models with
// real collision volumes, and makers for peds that already stand on the floor at z = 0. A derived
// fixture changes the pack by overriding LeftOut alone.
class PedIdleFallTest : public test::PedWorld
{
protected:
    // The knock-down "KO_skid_back" (face down after it) lasts 1.5 s; the door clips move their
    // root by known amounts; some clips may be left out.
    test::ClipPackFixture Clips() const override
    {
        // Starts from the standard ped pack and rewrites it clip by clip, so a clip that isn't
        // mentioned here keeps the length the helper gives it. The tests below count on that: they
        // play 0.6 s to get past the end of a clip of 0.5 s.
        test::ClipPackFixture pack = test::MakePedClipPack();
        std::vector<test::ClipFixture> kept;
        for (test::ClipFixture& clip : pack.clips) {
            // The skip comes before the replacements, so a clip that is both left out and replaced
            // stays out. "KO_skid_back" is such a clip in PedMissingClipsTest; with the order
            // turned round it would return at 1.5 s and the fallback times would go untested.
            if (LeftOut().count(clip.name))
                continue;
            // A length unlike that of the other clips shows whether the get-up time really comes
            // from the clip. The player lies 1500 + 500 = 2000 ms with it, but 1500 ms when the
            // clip is missing.
            if (clip.name == "KO_skid_back")
                clip = test::MakePedClip(clip.name, 1.5f);
            else if (clip.name == "CAR_getin_LHS")
                clip = RootClip(clip.name, 0.2f, -0.6f, 0.1f);
            else if (clip.name == "CAR_getinL_LHS")
                clip = RootClip(clip.name, 0.1f, -0.4f, 0.3f);
            else if (clip.name == "VAN_getinL")
                clip = RootClip(clip.name, 0.05f, 0.8f, 0.2f);
            kept.push_back(clip);
        }
        pack.clips = kept;
        return pack;
    }
    virtual std::set<std::string> LeftOut() const { return {}; }

    void SetUp() override
    {
        // A failed ASSERT in the base SetUp returns from that function alone, so control would
        // come back here and the models would be declared in a world that was not built.
        // HasFatalFailure stops that.
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        // The pads are static and outlive a test. Several tests push a stick or disable the
        // controls, so the pads are reset on both sides of a test, and one that stops half way
        // cannot pass its input on.
        CPad::ResetAll();
        // The wall's near face is its local y = 0. Placed at y = 0.2 it therefore stands 0.2 ahead
        // of a ped at the origin that faces along +y, which is heading 0.
        DeclareSolidBox(kWallModel, CVector(-10.0f, 0.0f, 0.0f), CVector(10.0f, 1.0f, 5.0f));
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        // A ledge whose edge lies 0.1 beside the point above it, and a beam over a ped's head.
        DeclareSolidBox(kLedgeModel, CVector(0.1f, -1.0f, -1.0f), CVector(5.0f, 1.0f, 0.0f));
        DeclareSolidBox(kBeamModel, CVector(-2.0f, -0.3f, 0.0f), CVector(2.0f, 0.0f, 1.0f));
    }
    // A model whose collision model is one box, which spheres touch and lines meet.
    static void DeclareSolidBox(int32_t id, const CVector& min, const CVector& max)
    {
        // DeclareBoxModel supplies the model and its bounds; the single collision box with the
        // same corners is added here. numBoxes has to match the length of the array, since it
        // tells the collision tests how many entries to read.
        CColModel* col = DeclareBoxModel(id, min, max);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(min, max, 0, 0);
        col->numBoxes = 1;
    }
    void TearDown() override
    {
        CPad::ResetAll();
        PedWorld::TearDown();
    }

    // A ped standing on the floor (in the world only when asked), its matrix written through to
    // its clump.
    template <class T> T* Standing(T* ped, const CVector& at = CVector(0.0f, 0.0f, kStanding), float heading = 0.0f)
    {
        // The order matters: MakePed places the ped, then its matrix is written to the frame
        // matrix, then the clump is brought in line. A test that looks at a body part, such as the
        // height of the head, would otherwise read the place the clump had before.
        MakePed(ped, at, heading);
        ped->SetPedFlag(PEDFLAG_A0);
        ped->matrix.UpdateRwMatrix();
        ped->SyncFrame();
        return ped;
    }
    CPed* StandingCivilian(const CVector& at = CVector(0.0f, 0.0f, kStanding), float heading = 0.0f)
    {
        return Standing(new CPed(PEDTYPE_CIVMALE), at, heading);
    }
    CPlayerPed* StandingPlayer(const CVector& at = CVector(0.0f, 0.0f, kStanding), float heading = 0.0f)
    {
        CPlayerPed* player = Standing(new CPlayerPed(), at, heading);
        // Registers the ped as the focus player, which is how code that asks for the player finds
        // it. A later call replaces the earlier one, so in a loop over cases the newest player is
        // the one that counts.
        gPlayers[FocusPlayerIndex].ped = player;
        return player;
    }
    // The clips of the ped play on for the seconds, in steps of a frame.
    static void PlayClips(CPed* ped, float seconds)
    {
        // Just the clips move on here. CTimer stands still and no ped step runs, so a state that
        // has changed after this call was changed by a clip's callback. The time asked for should
        // exceed the clip's length by a few frames, as 0.6 s does for a clip of 0.5 s.
        for (float t = 0.0f; t < seconds; t += 0.02f)
            InterpolateClumpBones(ClumpOf(ped), 0.02f);
    }
    static int32_t PermanentShadows()
    {
        // A used entry has a type other than 0, and the comparison adds 1 for it. The result is a
        // running total over the whole store, so a test that makes several prints has to expect
        // the sum, not the prints of the last jump.
        int32_t n = 0;
        for (const CPermanentShadow& shadow : CShadows::permanentShadows)
            n += shadow.type != 0;
        return n;
    }
    static void Arm(CPed* ped, int32_t type)
    {
        // Slot 1 is used whatever the weapon's type. That makes a change of slot visible: a ped
        // armed here that becomes dead has to be back at slot 0.
        ped->m_nCurrentWeaponSlot = 1;
        ped->m_aWeapons[1].type = type;
    }
};

// The same clips without those that end the chains of a fall, a jump and a get-up.
class PedMissingClipsTest : public PedIdleFallTest
{
protected:
    // The list names the clips at which a chain would end. "KO_skid_front" stays in the pack, so a
    // ped can still be knocked down normally and meet the missing clip first when it gets up.
    std::set<std::string> LeftOut() const override
    {
        return {"JUMP_launch", "FALL_land", "FALL_collapse", "Getup", "Getup_front", "KO_skid_back", "handsCOWER"};
    }
};

}  // namespace

// ---- idle and waiting ----------------------------------------------------------------------------

TEST_F(PedIdleFallTest, GoingIdleKeepsAFleeingPedsStateAndSetsTheIdleClipsTimeUnlessAnActionRuns)
{
    // The first two states are kept together with the running gait. PED_WANDER_PATH turns into
    // PED_IDLE with a still gait. The last case differs from the third in its ambient action
    // alone, so the untouched time can be put down to that action.
    struct Case
    {
        ePedState state;
        int32_t ambientAction;
        ePedState after;
        bool timed;
    } cases[] = {
        {PED_FLEE_ENTITY, 0, PED_FLEE_ENTITY, true},
        {PED_STATE_21, 0, PED_STATE_21, true},
        {PED_WANDER_PATH, 0, PED_IDLE, true},
        {PED_WANDER_PATH, 4, PED_IDLE, false},
    };
    for (const Case& c : cases) {
        CPed* ped = StandingCivilian();
        ped->m_nPedState = c.state;
        ped->m_nGait = GAIT_RUN;
        ped->m_nAmbientAction = c.ambientAction;
        // A mark far from any time the method could set. The timed cases need a value from kNow +
        // 2000 up to but not including kNow + 4000, and the case with a running action must still
        // read 7.
        ped->m_nAmbientActionTime = 7;
        ped->GoIdle();
        EXPECT_EQ(ped->m_nPedState, c.after) << c.state;
        EXPECT_EQ(ped->m_nGait, c.after == c.state ? GAIT_RUN : GAIT_STILL) << c.state;
        if (c.timed) {
            EXPECT_GE(ped->m_nAmbientActionTime, kNow + 2000) << c.state;
            EXPECT_LT(ped->m_nAmbientActionTime, kNow + 4000) << c.state;
        } else {
            EXPECT_EQ(ped->m_nAmbientActionTime, 7u);
        }
    }
}

TEST_F(PedIdleFallTest, TheArmedIdleClipComesWithALongWeaponOrTheBatOnceItsTimeHasPassed)
{
    // A row changes one thing against the AK47 that gets the clip: the weapon, the stance or the
    // running action. The stance row shows that 0.95 is not enough, so "idle_stance" has to be
    // blended in beyond that before the armed clip may start.
    struct Case
    {
        const char* what;
        int32_t weapon;
        float stance;  // the blend amount of "idle_stance"
        int32_t ambientAction;
        bool armed;
    } cases[] = {
        {"two-handed", WEAPONTYPE_AK47, 1.0f, 0, true},
        {"flame thrower", WEAPONTYPE_FLAMETHROWER, 1.0f, 0, true},
        {"shotgun", WEAPONTYPE_SHOTGUN, 1.0f, 0, false},
        {"bat", WEAPONTYPE_BASEBALLBAT, 1.0f, 0, true},
        {"Colt45", WEAPONTYPE_COLT45, 1.0f, 0, false},
        {"stance still blending in", WEAPONTYPE_AK47, 0.95f, 0, false},
        {"an action runs", WEAPONTYPE_AK47, 1.0f, 4, false},
    };
    for (const Case& c : cases) {
        CPed* ped = StandingCivilian();
        Arm(ped, c.weapon);
        Clip(ped, CLIP_IDLE_STANCE)->blendAmount = c.stance;
        ped->m_nAmbientAction = c.ambientAction;
        // One millisecond in the past is the smallest step that counts as passed. The case after
        // the loop sets the time to kNow itself and gets no clip, so the comparison is strict.
        ped->m_nAmbientActionTime = kNow - 1;
        // A movement left over from walking. StepIdle has to clear it whether or not the armed
        // clip starts, or an idle ped would slide on; the check at the end of the loop holds for
        // both outcomes.
        ped->m_vecMoveOffset = CVector2D(0.1f, 0.1f);
        ped->StepIdle();
        const CClipInstance* armed = Clip(ped, CLIP_IDLE_ARMED);
        EXPECT_EQ(armed != nullptr, c.armed) << c.what;
        if (armed) {
            EXPECT_FLOAT_EQ(armed->blendDelta, 3.0f) << c.what;
            // Starting the clip also sets when it is to end, 4000 to 7499 ms from now. If no clip
            // starts, the time stays as it was, so the next step can try again at once.
            EXPECT_GE(ped->m_nAmbientActionTime, kNow + 4000) << c.what;
            EXPECT_LT(ped->m_nAmbientActionTime, kNow + 7500) << c.what;
        } else {
            EXPECT_EQ(ped->m_nAmbientActionTime, kNow - 1) << c.what;
        }
        EXPECT_EQ(ped->m_vecMoveOffset.x, 0.0f) << c.what;
    }

    // Not yet time: nothing.
    CPed* early = StandingCivilian();
    Arm(early, WEAPONTYPE_AK47);
    early->m_nAmbientActionTime = kNow;
    early->StepIdle();
    EXPECT_EQ(Clip(early, CLIP_IDLE_ARMED), nullptr);
}

TEST_F(PedIdleFallTest, ThePlayingArmedIdleClipGoesAtItsTimeOrForAThrowableAndWhenThePedMoves)
{
    struct Case
    {
        const char* what;
        int32_t weapon;
        uint32_t time;
        eGait gait;
        bool player;
        // Three outcomes share this column. 0 means the clip plays on, -2 is the slow fade at its
        // time or for an unsuitable weapon, and -8 is the quick fade for a ped that is moving.
        float delta;  // of "idle_armed" after the step; 0 kept
        // The time must lie in the half-open range from timeFrom to timeTo. A range one wide asks
        // for an exact value: kNow + 10 to kNow + 11 means untouched, and 0 to 1 means set to 0.
        uint32_t timeFrom, timeTo;
        eGait gaitAfter;
    } cases[] = {
        {"its time", WEAPONTYPE_AK47, kNow - 1, GAIT_STILL, false, -2.0f, kNow + 3000, kNow + 8500, GAIT_STILL},
        {"not yet", WEAPONTYPE_AK47, kNow + 10, GAIT_STILL, false, 0.0f, kNow + 10, kNow + 11, GAIT_STILL},
        {"unarmed", WEAPONTYPE_UNARMED, kNow + 10, GAIT_STILL, false, -2.0f, kNow + 3000, kNow + 8500, GAIT_STILL},
        {"a Molotov", WEAPONTYPE_MOLOTOV, kNow + 10, GAIT_STILL, false, -2.0f, kNow + 3000, kNow + 8500, GAIT_STILL},
        {"a grenade", WEAPONTYPE_GRENADE, kNow + 10, GAIT_STILL, false, -2.0f, kNow + 3000, kNow + 8500, GAIT_STILL},
        {"a walker", WEAPONTYPE_AK47, kNow + 10, GAIT_WALK, false, -8.0f, 0, 1, GAIT_STILL},
        {"the player walking", WEAPONTYPE_AK47, kNow + 10, GAIT_WALK, true, -8.0f, 0, 1, GAIT_WALK},
    };
    for (const Case& c : cases) {
        CPed* ped = c.player ? static_cast<CPed*>(StandingPlayer()) : StandingCivilian();
        Arm(ped, c.weapon);
        // The instance stays readable after the step, because the step merely sets its fade and
        // marks it for deletion. It goes later, once it has blended out, and no clip is advanced
        // in this test.
        CClipInstance* armed = Play(ped, CLIP_IDLE_ARMED);
        ped->m_nGait = c.gait;
        ped->m_nAmbientActionTime = c.time;
        ped->StepIdle();
        EXPECT_FLOAT_EQ(armed->blendDelta, c.delta) << c.what;
        // The mark for deletion must come with the fade. Without it a faded clip would stay on the
        // ped, and the step would go on finding an armed idle clip there.
        EXPECT_EQ((armed->flags & CClipInstance::kDeleteWhenBlendedOut) != 0, c.delta != 0.0f) << c.what;
        EXPECT_GE(ped->m_nAmbientActionTime, c.timeFrom) << c.what;
        EXPECT_LT(ped->m_nAmbientActionTime, c.timeTo) << c.what;
        // Leaving the idle clip stops an ordinary ped, whose walk becomes GAIT_STILL, while the
        // player keeps his walk. His gait is therefore not for the idle step to reset.
        EXPECT_EQ(ped->m_nGait, c.gaitAfter) << c.what;
    }
}

TEST_F(PedIdleFallTest, AnIdlePedAtTheDoorSomeoneGetsOutOfWalksOutOfTheWay)
{
    CCar* car = Car(CVector(5.0f, 5.0f, 1.0f), CVector(), kCarModel);
    // The door point is taken from the function under use instead of being written as numbers, so
    // this test depends just on the distance to it. How the point is found is checked in the next
    // test.
    const CVector door = CPed::GetDoorPosition(car, 15);
    struct Case
    {
        const char* what;
        // The offsets close in on the reach. (0.3, 0.3, 0) is about 0.42 away and makes the ped
        // walk, while 0.5 straight up does not, so the limit lies between the two and height
        // counts in the distance.
        CVector offset;  // from the door point
        // A mask with a bit for a door in use. Bit 1 belongs to door 15; with the value 4 somebody
        // gets out elsewhere and the ped at door 15 stays where it is.
        uint8_t exiting;
        int16_t door;
        int32_t objective;
        bool walks;
    } cases[] = {
        {"at the door", CVector(0.3f, 0.3f, 0.0f), 1, 15, OBJ_NONE, true},
        {"just too far", CVector(0.0f, 0.0f, 0.5f), 1, 15, OBJ_NONE, false},
        {"nobody gets out", CVector(), 0, 15, OBJ_NONE, false},
        {"another door in use", CVector(), 4, 15, OBJ_NONE, false},
        {"no door", CVector(), 1, 0, OBJ_NONE, false},
        {"set on a kill", CVector(), 1, 15, OBJ_KILL_PED_ON_FOOT, false},
    };
    for (const Case& c : cases) {
        CPed* ped = StandingCivilian(door + c.offset);
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        ped->m_nVehicleDoor = c.door;
        ped->m_nObjective = c.objective;
        car->m_nDoorsInUseExiting = c.exiting;
        ped->m_vecMoveOffset = CVector2D(0.1f, 0.0f);
        ped->StepIdle();
        EXPECT_EQ(ped->m_nGait, c.walks ? GAIT_WALK : GAIT_STILL) << c.what;
        // Walking away, the step ends there; standing, the ped does not move by itself.
        EXPECT_EQ(ped->m_vecMoveOffset.x, c.walks ? 0.1f : 0.0f) << c.what;
        // The link to the car was made by hand, without seating the ped, so it is also dropped by
        // hand before the next case.
        ped->m_pVehicle = nullptr;
    }
}

TEST_F(PedIdleFallTest, ADoorPointLiesBesideItsSeatByTheSeatOffsetAndTheDoorClipsRootMovement)
{
    CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kDoorCarModel);
    model->dummyPositions[0] = CVector(0.3f, 1.0f, 0.5f);   // a boat's front seat
    model->dummyPositions[2] = CVector(0.5f, 0.4f, 0.2f);   // the front seat
    model->dummyPositions[3] = CVector(0.5f, -0.8f, 0.2f);  // the back seat
    // This entry lives on the stack, while the cars that point to it are kept by the fixture
    // beyond the end of the test. That is why m_pHandling is set back to null after a use: a car
    // torn down later must not hold a pointer to it.
    CHandlingEntry handling;
    handling.m_fSeatOffsetDistance = 0.3f;

    // The get-in clip ends (0.2, -0.6, 0.1) from its start, the low one (0.1, -0.4, 0.3), the
    // van's (0.05, 0.8, 0.2); the left-side offsets are mirrored for the right doors.
    struct Case
    {
        const char* what;
        int16_t door;
        bool low, van, boat;
        float heading;
        // The point is the seat, moved outwards by the seat offset, less the clip's root movement.
        // Front left: x = 10 - 0.5 - 0.3 - 0.2 = 9.0, y = 20 + 0.4 + 0.6 = 21.0, z = 0.2 - 0.1 =
        // 0.1. The rear door of a van leaves out the seat offset: x = 10 + 0.5 + 0.05 = 10.55.
        // With no door the result is the front seat itself.
        CVector at;
    } cases[] = {
        {"front left", 15, false, false, false, 0.0f, {9.0f, 21.0f, 0.1f}},
        {"front right", 11, false, false, false, 0.0f, {11.0f, 21.0f, 0.1f}},
        {"rear left", 16, false, false, false, 0.0f, {9.0f, 19.8f, 0.1f}},
        {"rear right", 12, false, false, false, 0.0f, {11.0f, 19.8f, 0.1f}},
        {"a low car", 15, true, false, false, 0.0f, {9.1f, 20.8f, -0.1f}},
        {"a van's rear door", 12, false, true, false, 0.0f, {10.55f, 18.4f, 0.0f}},
        {"a van's front door", 15, false, true, false, 0.0f, {9.0f, 21.0f, 0.1f}},
        {"a boat", 11, false, false, true, 0.0f, {10.8f, 21.6f, 0.4f}},
        {"no door", 0, false, false, false, 0.0f, {10.5f, 20.4f, 0.2f}},
        {"turned round", 15, false, false, false, kPi, {11.0f, 19.0f, 0.1f}},
    };
    for (const Case& c : cases) {
        CCar* car = Keep(new CCar(kDoorCarModel, VEHICLE_CREATION_TRAFFIC));
        car->matrix.SetTranslate(10.0f, 20.0f, 0.0f);
        // The offsets are worked out in the car's own space and turned with it. At a half turn the
        // front left point, 1 to the left and 1 ahead, comes out 1 to the right and 1 behind in
        // the world: (11, 19).
        car->TurnToHeading(c.heading);
        car->m_pHandling = &handling;
        car->m_bHandlingFlag80 = c.low;
        car->m_bHandlingFlag20 = c.van;
        if (c.boat)
            car->m_nVehicleKind = VEHICLE_KIND_BOAT;
        const CVector at = CPed::GetDoorPosition(car, c.door);
        EXPECT_NEAR(at.x, c.at.x, 1e-5f) << c.what;
        EXPECT_NEAR(at.y, c.at.y, 1e-5f) << c.what;
        EXPECT_NEAR(at.z, c.at.z, 1e-5f) << c.what;
        car->m_pHandling = nullptr;
    }
    // Half way out of the seat, half the seat offset.
    CCar* car = Keep(new CCar(kDoorCarModel, VEHICLE_CREATION_TRAFFIC));
    car->matrix.SetTranslate(10.0f, 20.0f, 0.0f);
    car->m_pHandling = &handling;
    // Progress scales the seat offset and nothing else. Half of 0.3 is missing from the full
    // distance, so x is 9.0 + 0.15 = 9.15, with the clip's movement still taken off in full.
    EXPECT_NEAR(CPed::GetDoorPointForProgress(car, 15, 0.5f).x, 9.15f, 1e-5f);
    car->m_pHandling = nullptr;
}

TEST_F(PedIdleFallTest, AWaitingPedStandsUntilItsTimeThenTakesUpWhatItDid)
{
    CPed* ped = StandingCivilian();
    ped->m_nPedState = PED_WAIT;
    ped->m_nStoredState = PED_ROAM;
    // The wait ends strictly after this time. At kNow the ped still stands and merely loses its
    // movement; one millisecond later it takes the state stored before the wait.
    ped->m_nWaitTime = kNow;
    ped->m_vecMoveOffset = CVector2D(0.2f, 0.1f);
    ped->StepWait();
    EXPECT_EQ(ped->m_nPedState, PED_WAIT);
    EXPECT_EQ(ped->m_vecMoveOffset.x, 0.0f);
    CTimer::timeInMilliseconds = kNow + 1;
    ped->StepWait();
    EXPECT_EQ(ped->m_nPedState, PED_ROAM);
}

// ---- knocked down and getting up -----------------------------------------------------------------

TEST_F(PedIdleFallTest, AKnockedDownPedGetsUpAfterItsClipAndTheTimeAndNeverWithoutATime)
{
    // The player with the 1.5 s clip: 1500 + 500 ms.
    CPlayerPed* player = StandingPlayer();
    // The time passed in plays no part for the player when the clip exists: 1500 ms of clip and
    // 500 ms more give 2000, not 3000. The two steps that follow check both sides of the limit,
    // with the ped still down at exactly 2000 ms.
    player->StartFall(1000, CLIP_KO_SKID_BACK, false);
    EXPECT_EQ(player->m_nPedState, PED_FALL);
    EXPECT_EQ(player->m_nStoredState, PED_IDLE);
    EXPECT_TRUE(player->TestPedFlag(PEDFLAG_I4));
    EXPECT_FLOAT_EQ(Clip(player, CLIP_KO_SKID_BACK)->blendDelta, 8.0f);
    EXPECT_EQ(player->m_nGetUpTime, kNow + 2000);
    CTimer::timeInMilliseconds = kNow + 2000;
    player->StepFall();
    EXPECT_EQ(player->m_nPedState, PED_FALL);
    CTimer::timeInMilliseconds = kNow + 2001;
    player->StepFall();
    EXPECT_EQ(player->m_nPedState, PED_GET_UP);

    // A random ped with the same clip and 1000 ms more: 2500 to 3499 ms, by its random number and
    // the frame.
    CTimer::timeInMilliseconds = kNow;
    // Clip, given time and a spread of 0 to 999 add up to 1500 + 1000 + 0 = 2500 at least and 1500
    // + 1000 + 999 = 3499 at most. The frame numbers reach from 0 to well past 1000, so a spread
    // that was not wrapped would leave this range.
    for (uint32_t frame : {0u, 1u, 499u, 998u, 5000u}) {
        CTimer::frameCounter = frame;
        CPed* ped = StandingCivilian();
        ped->StartFall(1000, CLIP_KO_SKID_BACK, false);
        EXPECT_GE(ped->m_nGetUpTime, kNow + 2500) << frame;
        EXPECT_LE(ped->m_nGetUpTime, kNow + 3499) << frame;
    }
    CTimer::frameCounter = 0;

    // A clip already playing starts again.
    CPed* again = StandingCivilian();
    // The same instance must be used again, rewound and with its blend at 0. A ped hit twice by
    // the same blow would otherwise stay in the middle of the old clip, or carry two copies of it.
    CClipInstance* skid = Play(again, CLIP_KO_SKID_FRONT);
    SetClipTime(skid, 0.3f);
    again->StartFall(1000, CLIP_KO_SKID_FRONT, false);
    EXPECT_EQ(Clip(again, CLIP_KO_SKID_FRONT), skid);
    EXPECT_EQ(skid->currentTime, 0.0f);
    EXPECT_EQ(skid->blendAmount, 0.0f);
    EXPECT_FLOAT_EQ(skid->blendDelta, 8.0f);

    // Open-ended: down for good until something gets it up.
    CPed* down = StandingCivilian();
    // kNoGetUpTime is a mark and not a moment to compare with. The clock is then put 16 ms short
    // of where 32 bits wrap, later than an ordinary get-up time, and the ped must still lie there.
    down->StartFall(CPed::kNoGetUpTime, CLIP_KO_SKID_FRONT, false);
    EXPECT_EQ(down->m_nGetUpTime, CPed::kNoGetUpTime);
    CTimer::timeInMilliseconds = 0xFFFFFFF0u;
    down->StepFall();
    EXPECT_EQ(down->m_nPedState, PED_FALL);

    // Out of control only when forced, and never when dying.
    CTimer::timeInMilliseconds = kNow;
    // A jumping ped is not in control, so a plain knock-down leaves it alone and a forced one goes
    // through. For a dying or dead ped force makes no difference, or it could come back to life by
    // getting up.
    struct Case
    {
        ePedState state;
        bool force, falls;
    } cases[] = {{PED_JUMP, false, false}, {PED_JUMP, true, true}, {PED_DYING, true, false}, {PED_DEAD, true, false}};
    for (const Case& c : cases) {
        CPed* ped = StandingCivilian();
        ped->m_nPedState = c.state;
        ped->StartFall(1000, CLIP_KO_SKID_FRONT, c.force);
        EXPECT_EQ(ped->m_nPedState == PED_FALL, c.falls) << c.state << " " << c.force;
    }
}

TEST_F(PedIdleFallTest, APedGetsUpWithTheClipOfHowItLiesAndTakesUpWhatItDidWhenTheClipEnds)
{
    struct Case
    {
        const char* what;
        int32_t fallClip;
        ePedState before;
        int32_t getUpClip;
        ePedState after;
        eGait gait;
    } cases[] = {
        {"on its back", CLIP_KO_SKID_FRONT, PED_IDLE, CLIP_GETUP, PED_IDLE, GAIT_STILL},
        {"face down", CLIP_KO_SKID_BACK, PED_IDLE, CLIP_GETUP_FRONT, PED_IDLE, GAIT_STILL},
        {"fleeing", CLIP_KO_SKID_FRONT, PED_FLEE_POS, CLIP_GETUP, PED_FLEE_POS, GAIT_RUN},
    };
    for (const Case& c : cases) {
        CPed* ped = StandingCivilian();
        ped->m_nPedState = c.before;
        // Even with a time of 0 the clip's length and the random part remain. The clock is
        // therefore set from the ped's own m_nGetUpTime, one past it, instead of from a fixed
        // number.
        ped->StartFall(0, c.fallClip, false);
        CTimer::timeInMilliseconds = ped->m_nGetUpTime + 1;
        ped->StepFall();
        EXPECT_EQ(ped->m_nPedState, PED_GET_UP) << c.what;
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_E5)) << c.what;
        // The clip depends on how the knock-down left the ped. "KO_skid_back" leaves it face down,
        // which needs the front get-up; "KO_skid_front" leaves it on its back.
        CClipInstance* getUp = Clip(ped, c.getUpClip);
        ASSERT_NE(getUp, nullptr) << c.what;
        EXPECT_FLOAT_EQ(getUp->blendDelta, 1000.0f) << c.what;
        EXPECT_EQ(getUp->callback, &CPed::GetUpCB) << c.what;
        // Getting up, the step does nothing more.
        ped->SetGetUp();
        EXPECT_EQ(Clip(ped, c.getUpClip), getUp) << c.what;

        // Playing past the clip's end runs GetUpCB, which gives back the state from before the
        // fall and clears both flags. A ped that was fleeing also gets its running gait back,
        // since the still gait would leave it fleeing on the spot.
        PlayClips(ped, 0.6f);
        EXPECT_EQ(ped->m_nPedState, c.after) << c.what;
        EXPECT_EQ(ped->m_nGait, c.gait) << c.what;
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_E5)) << c.what;
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_I4)) << c.what;
        CTimer::timeInMilliseconds = kNow;
    }
}

TEST_F(PedIdleFallTest, APedUnderACarStaysDownHurtUntilTheCarMovesOffAndABikeDoesNotPinIt)
{
    // The player: hurt by the time step every frame while the car lies on him.
    CTimer::timeStep = 0.5f;
    CPlayerPed* player = StandingPlayer();
    CCar* car = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector(0.0f, 0.0f, 1.0f)));
    player->StartFall(0, CLIP_KO_SKID_FRONT, false);
    // Tells the player which car hit him, and he keeps it in m_pCollapseEntity. The get-up then
    // looks at this car when deciding whether he is pinned.
    player->HitByVehicle(car, 1.0f);
    EXPECT_EQ(player->m_pCollapseEntity, car);
    for (int frame = 0; frame < 20; frame++) {
        CTimer::frameCounter = frame;
        const float health = player->m_fHealth;
        // The state changes to PED_GET_UP at the first try, but PEDFLAG_E5 and the clip wait until
        // he is free. That lets the call be repeated every frame. A frame costs 0.5 * 0.33 = 0.165
        // health, about 3.3 over the twenty frames.
        player->SetGetUp();
        EXPECT_EQ(player->m_nPedState, PED_GET_UP) << frame;
        EXPECT_FALSE(player->TestPedFlag(PEDFLAG_E5)) << frame;
        EXPECT_FLOAT_EQ(player->m_fHealth, health - 0.5f * 0.33f) << frame << ": a third of the step, as the player";
        EXPECT_EQ(player->m_nLastHitPart, 17) << frame;
    }
    // The car drives off: within eight frames the player finds it gone and gets up.
    CWorld::RemoveEntity(car);
    car->matrix.SetTranslate(20.0f, 0.0f, 1.0f);
    CWorld::AddEntity(car);
    int frame = 20;
    // Whether the car is still there is looked at on some frames only, so the test runs through
    // eight in a row and stops at the one that frees him. Had none done so, frame would be 28 and
    // the check after the loop would fail.
    for (; frame < 28; frame++) {
        CTimer::frameCounter = frame;
        player->SetGetUp();
        if (player->TestPedFlag(PEDFLAG_E5))
            break;  // the frame that told, which may be the eighth
    }
    EXPECT_LT(frame, 28);
    EXPECT_TRUE(player->TestPedFlag(PEDFLAG_E5));
    EXPECT_EQ(player->m_pCollapseEntity, nullptr);
    const float health = player->m_fHealth;
    player->SetGetUp();
    EXPECT_EQ(player->m_fHealth, health);

    // Another ped is hurt only while the player's controls are off, then dies of it.
    CTimer::frameCounter = 0;
    CWorld::RemoveEntity(car);
    car->matrix.SetTranslate(10.0f, 0.0f, 1.0f);
    CWorld::AddEntity(car);
    // This ped is not told of the car by HitByVehicle; the get-up has to find it in the world by
    // itself. Pinned with the controls on it keeps its 100 health, and with them off a single call
    // takes all of it.
    CPed* ped = StandingCivilian(CVector(10.0f, 0.0f, kStanding));
    ped->StartFall(0, CLIP_KO_SKID_FRONT, false);
    ped->SetGetUp();
    EXPECT_EQ(ped->m_nPedState, PED_GET_UP);
    EXPECT_EQ(ped->m_fHealth, 100.0f);
    CPad::ForIndex(0)->DisabledFlags |= CPad::DISABLED_CUTSCENE;
    ped->SetGetUp();
    EXPECT_EQ(ped->m_fHealth, 0.0f);
    CPad::ForIndex(0)->DisabledFlags = 0;

    // A car taken out of the world while the ped lies under it lets it up.
    CPed* under = StandingCivilian(CVector(10.0f, 0.0f, kStanding));
    under->StartFall(0, CLIP_KO_SKID_FRONT, false);
    under->HitByVehicle(car, 1.0f);
    CWorld::RemoveEntity(car);
    // Keep entered the car in mMade, which the fixture cleans up. It has to be struck off before
    // the delete, or the fixture would be left with a pointer to a car that is gone.
    mMade.erase(std::find(mMade.begin(), mMade.end(), car));
    delete car;
    // Deleting the car must clear the ped's pointer to it. If it kept the old address, the next
    // SetGetUp would read a deleted car.
    EXPECT_EQ(under->m_pCollapseEntity, nullptr);
    under->SetGetUp();
    EXPECT_TRUE(under->TestPedFlag(PEDFLAG_E5));

    // A bike over a ped does not keep it down.
    CCar* bike = Keep(Add(new CCar(kCarModel, VEHICLE_CREATION_TRAFFIC), kCarModel, CVector(-10.0f, 0.0f, 1.0f)));
    // The object is still a CCar on the car model; just its kind is changed. Place, size and hit
    // are those of the pinning car, so the different result comes from the kind alone.
    bike->m_nVehicleKind = VEHICLE_KIND_BIKE;
    CPed* rider = StandingCivilian(CVector(-10.0f, 0.0f, kStanding));
    rider->StartFall(0, CLIP_KO_SKID_FRONT, false);
    rider->HitByVehicle(bike, 1.0f);
    rider->SetGetUp();
    EXPECT_TRUE(rider->TestPedFlag(PEDFLAG_E5));
}

TEST_F(PedIdleFallTest, APedTooWeakToGetUpDiesWhereItLiesUnlessItsHeadIsUp)
{
    for (bool lying : {true, false}) {
        CPed* ped = StandingCivilian();
        ped->StartFall(0, CLIP_KO_SKID_FRONT, false);
        // Half a point of health counts as too weak while the head is down. With the head up the
        // same health lets the ped get up, so both conditions are needed for it to die.
        ped->m_fHealth = 0.5f;
        if (lying)  // the head on the ground, 0.7 below the ped's position
            kit::FrameGetMatrix(ped->m_apBodyParts[PED_BODY_HEAD]->frame)->pos.z = -1.5f;
        // Checks the set-up before the real test: the frame change must really have brought the
        // head more than 0.3 below the ped's position. Otherwise the lying case would fail for a
        // reason that has nothing to do with getting up.
        EXPECT_EQ(ped->IsHeadHigherThan(-0.3f), !lying);
        ped->SetGetUp();
        if (lying) {
            EXPECT_EQ(ped->m_nPedState, PED_DYING);
            EXPECT_EQ(ped->m_fHealth, 0.0f);
            EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D4));  // no death clip
        } else {
            EXPECT_EQ(ped->m_nPedState, PED_GET_UP);
            EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_E5));
        }
    }
    // Dying, dead or getting into a car, it does not get up.
    for (ePedState state : {PED_DYING, PED_DEAD, PED_ENTER_VEHICLE}) {
        CPed* ped = StandingCivilian();
        ped->m_nPedState = state;
        ped->SetGetUp();
        EXPECT_EQ(ped->m_nPedState, state);
    }
}

// ---- the fall test, the free fall and the landings -------------------------------------------------

TEST_F(PedIdleFallTest, NothingBelowIsNoGroundWithinReachNorABuildingAtTheFeetAndNeverForASeatedPed)
{
    // The ledge's top lies at 10 - 1.04 = 8.96, level with the feet of a ped at height 10, and its
    // side starts 0.1 beside the ped. A line straight down misses it, and the floor is far out of
    // reach, so just a test with some width at the feet can find it.
    Add(Keep(new CBuilding()), kLedgeModel, CVector(0.0f, 20.0f, 10.0f - kStanding));
    struct Case
    {
        const char* what;
        CVector at;
        ePedState state;
        bool seated;
        bool nothing;
    } cases[] = {
        {"on the floor", {0.0f, 0.0f, kStanding}, PED_IDLE, false, false},
        {"1.5 above the floor", {0.0f, 0.0f, 1.5f}, PED_IDLE, false, false},
        {"2 above the floor", {0.0f, 0.0f, 2.0f}, PED_IDLE, false, true},
        {"seated in the air", {0.0f, 0.0f, 5.0f}, PED_DRIVING, true, false},
        {"the feet at a ledge's edge", {0.0f, 20.0f, 10.0f}, PED_IDLE, false, false},
        {"jumping off the ledge", {0.0f, 20.0f, 10.0f}, PED_JUMP, false, true},
    };
    for (const Case& c : cases) {
        CPed* ped = StandingCivilian(c.at);
        ped->m_nPedState = c.state;
        ped->m_bInVehicle = c.seated;
        EXPECT_EQ(ped->HasNothingBelow(), c.nothing) << c.what;
        // The flag was set without a vehicle behind it. It is cleared before the ped is torn down,
        // so no code takes it for a seated ped.
        ped->m_bInVehicle = 0;
    }
}

TEST_F(PedIdleFallTest, APedWithNothingBelowFallsOutOfItsAttackOrFight)
{
    // In the logic step: in control, not on the ground, nothing below.
    CPed* walker = Civilian(CVector(0.0f, 0.0f, 5.0f));
    walker->StepLogic();
    EXPECT_TRUE(walker->TestPedFlag(PEDFLAG_B3));
    ASSERT_NE(Clip(walker, CLIP_FALL_GLIDE), nullptr);
    EXPECT_FLOAT_EQ(Clip(walker, CLIP_FALL_GLIDE)->blendDelta, 4.0f);
    EXPECT_FALSE(walker->IsInControl());

    CPed* fighter = Civilian(CVector(0.0f, 0.0f, 5.0f));
    fighter->m_nPedState = PED_FIST_FIGHT;
    fighter->m_nStoredState = PED_ROAM;
    fighter->m_nFightMove = 4;
    // A move in progress. Falling has to end the fight as well as change the state; a move left at
    // 4 would make the ped look as if it were still fighting once it is back in its stored state.
    fighter->StartFalling();
    EXPECT_EQ(fighter->m_nPedState, PED_ROAM);
    EXPECT_EQ(fighter->m_nFightMove, 0);
    ASSERT_NE(Clip(fighter, CLIP_FIGHT2IDLE), nullptr);
    EXPECT_FLOAT_EQ(Clip(fighter, CLIP_FIGHT2IDLE)->speed, 2.0f);  // the quick guard down

    CPed* attacker = Civilian(CVector(0.0f, 0.0f, 5.0f));
    attacker->m_nPedState = PED_ATTACK;
    attacker->m_nStoredState = PED_ROAM;
    attacker->StartFalling();
    EXPECT_EQ(attacker->m_nPedState, PED_ROAM);

    // Falling already: nothing again.
    Clip(walker, CLIP_FALL_GLIDE)->blendDelta = 1.0f;
    // A blend rate of 1 serves as a mark. If the second call started the glide clip again it would
    // be back at 4, and a ped checked while in the air would restart its fall again and again.
    walker->StartFalling();
    EXPECT_FLOAT_EQ(Clip(walker, CLIP_FALL_GLIDE)->blendDelta, 1.0f);
}

TEST_F(PedIdleFallTest, AShortDropEndsInALandingAndALongOneInACollapseEachBackInControlAtItsEnd)
{
    struct Case
    {
        const char* what;
        bool player;
        float height;  // above the floor
        float fall;    // vertical speed
        bool fallClip, lands;
        int32_t landing, event;
    } cases[] = {
        {"high and slow", false, 5.0f, -0.05f, false, false, 0, 0},
        {"high and fast", false, 5.0f, -0.2f, true, false, 0, 0},
        {"near the ground after a short drop", false, kStanding + 0.2f, -0.2f, false, true, CLIP_FALL_LAND, 31},
        {"still going up", false, kStanding + 0.2f, 0.1f, false, false, 0, 0},
        {"the player near the ground", true, kStanding + 0.2f, -0.2f, false, true, CLIP_FALL_LAND, 31},
    };
    for (const Case& c : cases) {
        // Emptied before a case, so that the single event expected later is the landing of this
        // case and not of an earlier one.
        gLinks.events.clear();
        CPed* ped = c.player ? static_cast<CPed*>(StandingPlayer()) : StandingCivilian();
        ped->matrix.position.z = c.height;
        ped->audioEntity = 9;
        ped->StartFalling();
        // Set after StartFalling, so the value holds whatever that call does to the speed. It
        // decides the rest: -0.05 is too slow for the fall clip, -0.2 far above the floor starts
        // it, and a ped still going up does not land even close to the ground.
        ped->moveSpeed.z = c.fall;
        ped->UpdateFalling();
        EXPECT_EQ(Clip(ped, CLIP_FALL_FALL) != nullptr, c.fallClip) << c.what;
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_B3), !c.lands) << c.what;
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_B4), c.lands) << c.what;
        if (c.lands) {
            ASSERT_NE(Clip(ped, c.landing), nullptr) << c.what;
            EXPECT_EQ(Clip(ped, c.landing)->callback, &CPed::JumpLandedCB) << c.what;
            // An ASSERT, because the next lines read the first event; with an empty list they
            // would read past its end. The handle must be the 9 given above, which ties the sound
            // to this ped.
            ASSERT_EQ(gLinks.events.size(), 1u) << c.what;
            EXPECT_EQ(gLinks.events[0].event, c.event) << c.what;
            EXPECT_EQ(gLinks.events[0].handle, 9) << c.what;
            EXPECT_FLOAT_EQ(Clip(ped, CLIP_FALL_GLIDE)->blendDelta, -1000.0f) << c.what;  // every partial clip
        }
    }

    // A long drop: falling fast far above the ground, then landing.
    gLinks.events.clear();
    CPed* ped = StandingCivilian(CVector(0.0f, 0.0f, 5.0f));
    ped->StartFalling();
    ped->moveSpeed.z = -0.3f;
    // Two updates are needed. The first, high up and fast, starts the fall clip; the second, 0.1
    // above standing height, lands and finds that clip, which is what makes the drop a long one
    // and picks the collapse with event 32 over the landing with 31.
    ped->UpdateFalling();
    ped->matrix.position.z = kStanding + 0.1f;
    ped->UpdateFalling();
    ASSERT_NE(Clip(ped, CLIP_FALL_COLLAPSE), nullptr);
    EXPECT_EQ(gLinks.Count(32), 1);
    // Landing does not give back control by itself. PEDFLAG_B4 holds the ped until the collapse
    // clip of 0.5 s has ended, which the 0.6 s played here reaches.
    EXPECT_FALSE(ped->IsInControl());
    PlayClips(ped, 0.6f);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_B4));
    EXPECT_TRUE(ped->IsInControl());

    // The dying do not land.
    CPed* dying = StandingCivilian();
    dying->StartFalling();
    dying->m_nPedState = PED_DYING;
    dying->Land();
    EXPECT_TRUE(dying->TestPedFlag(PEDFLAG_B3));
}

// ---- dying and dead ------------------------------------------------------------------------------

TEST_F(PedIdleFallTest, APedDyingWithoutAClipIsDeadAtTheNextStepOnTheGround)
{
    CPed* ped = StandingCivilian();
    // The ped is its own threat simply to have something to clear. A dying ped has to let go of
    // it, or it would go on holding a target it can no longer act on.
    ped->m_pThreatEntity = ped;
    ped->SetDying(CLIP_NONE, 4.0f, 0.0f);
    EXPECT_EQ(ped->m_nPedState, PED_DYING);
    EXPECT_EQ(ped->m_fHealth, 0.0f);
    EXPECT_EQ(ped->m_pThreatEntity, nullptr);
    // With no clip there is nothing to wait for, so the flag that holds a ped in PED_DYING stays
    // clear and the very next logic step makes it dead.
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D4));
    // For a dying ped this field holds the time of its death. For a living one it is the number of
    // prints left, as the footprint test uses it, so its value means nothing without the state.
    EXPECT_EQ(ped->m_nBloodyFootprints, kNow);
    EXPECT_FALSE(Clip(ped, CLIP_IDLE_STANCE)->IsPlaying());  // its clips stop
    ped->StepLogic();
    EXPECT_EQ(ped->m_nPedState, PED_DEAD);
    EXPECT_FALSE(ped->flags.usesCollision);

    // Its death is an event for 250 ms and for 1000 ms.
    int32_t index = -1;
    ASSERT_TRUE(CEventList::FindEventOfType(EVENT_DEAD_PED, index));
    EXPECT_EQ(CEventList::events[index].entityKind, EVENT_ENTITY_PED);
    EXPECT_EQ(CEventList::events[index].expiryTime, static_cast<int32_t>(kNow + 250));
    ASSERT_TRUE(CEventList::FindEventOfType(EVENT_DEAD_PED_LONG, index));
    EXPECT_EQ(CEventList::events[index].expiryTime, static_cast<int32_t>(kNow + 1000));

    // Dead or dying already: nothing again.
    CTimer::timeInMilliseconds = kNow + 50;
    // The clock has moved on by 50 ms, so a second death would stamp kNow + 50. The old stamp
    // shows that the call returned early and did not pull a dead ped back to PED_DYING.
    ped->SetDying(CLIP_NONE, 4.0f, 0.0f);
    EXPECT_EQ(ped->m_nPedState, PED_DEAD);
    EXPECT_EQ(ped->m_nBloodyFootprints, kNow);
}

TEST_F(PedIdleFallTest, APedDyingWithAClipIsDeadOnceTheClipHasPlayedToItsEnd)
{
    // A death clip of the whole body, which the pause of the other clips would stop too.
    CClipStore::GetGroupTemplate(0, CLIP_KO_SHOT_STOM)->flags &= ~CClipInstance::kPartial;
    CPed* ped = StandingCivilian();
    Arm(ped, WEAPONTYPE_COLT45);
    ped->SetDying(CLIP_KO_SHOT_STOM, 4.0f, 1.5f);
    CClipInstance* death = Clip(ped, CLIP_KO_SHOT_STOM);
    ASSERT_NE(death, nullptr);
    // Confirms that the changed template reached the instance. With a partial clip the later check
    // that the death clip plays on would prove nothing, since the pause might spare it for being
    // partial.
    ASSERT_FALSE(death->IsPartial());
    EXPECT_FLOAT_EQ(death->blendDelta, 4.0f);
    EXPECT_FLOAT_EQ(death->speed, 1.5f);
    // The clip must not blend out when it finishes, because its last pose is how the body lies.
    // Faded out, it would give way to the standing pose.
    EXPECT_EQ(death->flags & CClipInstance::kBlendOutWhenFinished, 0u);
    EXPECT_EQ(death->callback, &CPed::DyingClipCB);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_D4));
    // Every clip stops but the death clip, which plays on.
    EXPECT_FALSE(Clip(ped, CLIP_IDLE_STANCE)->IsPlaying());
    EXPECT_TRUE(death->IsPlaying());

    ped->StepLogic();
    // A logic step during the clip changes nothing: PEDFLAG_D4 holds the ped in PED_DYING. Once
    // DyingClipCB has cleared it, the same step makes the ped dead. At 1.5 times the speed the
    // clip takes 0.5 / 1.5 = 0.33 s, so 0.4 s is enough.
    EXPECT_EQ(ped->m_nPedState, PED_DYING);
    PlayClips(ped, 0.4f);  // 0.5 s at 1.5 times the speed
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_D4));
    EXPECT_EQ(Clip(ped, CLIP_KO_SHOT_STOM), death);  // it lies as the clip ended
    ped->StepLogic();
    EXPECT_EQ(ped->m_nPedState, PED_DEAD);
    EXPECT_EQ(ped->m_nCurrentWeaponSlot, 0);
}

TEST_F(PedIdleFallTest, ThePlayerWhoCannotBeHurtDoesNotDie)
{
    CPlayerPed* player = StandingPlayer();
    player->m_bCanBeHurt = 0;
    // The refusal has to come first in SetDying. Had it come later, the health would already be 0
    // or a death clip would be playing, and all three checks look for such traces.
    player->SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 0.0f);
    EXPECT_EQ(player->m_nPedState, PED_IDLE);
    EXPECT_EQ(player->m_fHealth, 100.0f);
    EXPECT_EQ(Clip(player, CLIP_KO_SHOT_FRONT), nullptr);
}

TEST_F(PedIdleFallTest, DyingAtTheWheelTakesARandomDriverOutOfPlayAndGettingInGivesUpTheDoor)
{
    CCar* car = Car(CVector(0.0f, 0.0f, 1.0f), CVector(), kCarModel);
    CPed* driver = Civilian(CVector(0.0f, 0.0f, 1.0f));
    // Seats the driver by hand, which takes links on both sides: the ped's vehicle, flag and
    // state, and the car's driver. Both have to agree, as leaving the seat undoes both.
    driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(car));
    driver->m_bInVehicle = 1;
    driver->m_nPedState = PED_DRIVING;
    car->m_pDriver = driver;
    driver->SetDying(CLIP_NONE, 4.0f, 0.0f);
    EXPECT_TRUE(driver->flags.removeOnUpdate);
    EXPECT_EQ(car->m_pDriver, nullptr);
    EXPECT_EQ(driver->m_nPedState, PED_DYING);

    CPed* entering = Civilian(CVector(2.0f, 0.0f, 1.0f));
    // Getting in reserves the door and raises the count of peds on their way in. Death has to give
    // back both, or the door would stay taken and the car would go on waiting for a ped that can't
    // arrive.
    entering->SetEnterVehicle(car, 15);
    entering->SetDying(CLIP_NONE, 4.0f, 0.0f);
    EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
    EXPECT_EQ(car->m_nPedsGettingIn, 0);
    EXPECT_EQ(entering->m_nPedState, PED_DYING);
}

TEST_F(PedIdleFallTest, APedTakenOutOfPlayLeavesItsSeatAndAMissionPedStaysDead)
{
    struct Case
    {
        const char* what;
        bool player, driver, mission;
        // The car is abandoned just when the player was at the wheel and it is not a wreck. A
        // wreck keeps its status, since turning it into an abandoned car would make it usable
        // again, and a random driver leaves the status alone.
        uint8_t carStatus, carStatusAfter;
        ePedState state;
    } cases[] = {
        {"the player driving", true, true, false, STATUS_PHYSICS, STATUS_ABANDONED, PED_NONE},
        {"the player in a wreck", true, true, false, STATUS_WRECKED, STATUS_WRECKED, PED_NONE},
        {"a random driver", false, true, false, STATUS_PHYSICS, STATUS_PHYSICS, PED_NONE},
        {"a passenger", false, false, false, STATUS_PHYSICS, STATUS_PHYSICS, PED_NONE},
        {"a mission passenger", false, false, true, STATUS_PHYSICS, STATUS_PHYSICS, PED_DEAD},
    };
    for (const Case& c : cases) {
        CCar* car = Car(CVector(0.0f, 0.0f, 1.0f), CVector(), kCarModel);
        car->status = c.carStatus;
        CPed* ped = c.player ? static_cast<CPed*>(Player()) : Civilian();
        if (c.mission)
            ped->m_nCreator = PED_CREATOR_MISSION;
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        ped->m_bInVehicle = 1;
        ped->m_nPedState = PED_DRIVING;
        if (c.driver) {
            car->m_pDriver = ped;
        } else {
            // A passenger sits in two places at once, the seat and the count. Both are checked
            // afterwards, because an empty seat with the count left at 1 would make the car seem
            // occupied.
            car->m_apPassengers[0] = ped;  // the one seat of a model without vehicle information
            car->m_nPassengerCount = 1;
        }
        ped->MarkForDeletion();
        EXPECT_TRUE(ped->flags.removeOnUpdate) << c.what;
        EXPECT_EQ(car->m_pDriver, nullptr) << c.what;
        EXPECT_EQ(car->m_apPassengers[0], nullptr) << c.what;
        EXPECT_EQ(car->m_nPassengerCount, 0) << c.what;
        EXPECT_EQ(car->status, c.carStatusAfter) << c.what;
        EXPECT_EQ(ped->m_pVehicle, nullptr) << c.what;
        EXPECT_EQ(ped->m_bInVehicle, 0) << c.what;
        // The end state depends on who made the ped. A mission ped becomes PED_DEAD, so that a
        // script can still ask about it, while the others end in PED_NONE.
        EXPECT_EQ(ped->m_nPedState, c.state) << c.what;
        // Drops the player of this case, so that the following ones run without a focus player who
        // has already been taken out of play.
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// ---- the jump ------------------------------------------------------------------------------------

TEST_F(PedIdleFallTest, AJumpAtAWallEndsInTheCowerClipAndBackInWhatThePedDidNeverInFreeFall)
{
    Add(Keep(new CBuilding()), kWallModel, CVector(0.0f, 0.2f, 0.0f));  // its face 0.2 ahead
    CPlayerPed* player = StandingPlayer();
    player->m_nPedState = PED_ROAM;
    player->SetJump();
    EXPECT_EQ(player->m_nPedState, PED_JUMP);
    EXPECT_EQ(player->m_nStoredState, PED_ROAM);
    CClipInstance* launch = Clip(player, CLIP_JUMP_LAUNCH);
    ASSERT_NE(launch, nullptr);
    EXPECT_FLOAT_EQ(launch->blendDelta, 8.0f);
    EXPECT_EQ(launch->callback, &CPed::JumpLaunchCB);

    bool everFell = false;
    // The frames are stepped here instead of through PlayClips, because PEDFLAG_B3 has to be
    // looked at after each one; a free fall of a single frame would otherwise go unseen. The limit
    // of 60 frames, 1.2 s, keeps a cower clip that does not come from hanging the test.
    for (int frame = 0; frame < 60 && !Clip(player, CLIP_HANDSCOWER); frame++) {
        InterpolateClumpBones(ClumpOf(player), 0.02f);
        everFell = everFell || player->TestPedFlag(PEDFLAG_B3);
    }
    const CClipInstance* cower = Clip(player, CLIP_HANDSCOWER);
    ASSERT_NE(cower, nullptr);
    EXPECT_EQ(cower->callback, &CPed::JumpBlockedCB);
    // The cower clip stays at its end until its callback releases it, and JumpBlockedCB is also
    // what clears PEDFLAG_B4 and restores the stored state. The 40 frames after this, 0.8 s, play
    // it to there.
    EXPECT_EQ(cower->flags & CClipInstance::kBlendOutWhenFinished, 0u);
    EXPECT_TRUE(player->TestPedFlag(PEDFLAG_B4));
    EXPECT_EQ(player->moveSpeed.z, 0.0f);  // no take-off
    for (int frame = 0; frame < 40; frame++) {
        InterpolateClumpBones(ClumpOf(player), 0.02f);
        everFell = everFell || player->TestPedFlag(PEDFLAG_B3);
    }
    EXPECT_FALSE(everFell);
    EXPECT_FALSE(player->TestPedFlag(PEDFLAG_B4));
    EXPECT_EQ(player->m_nPedState, PED_ROAM);
}

TEST_F(PedIdleFallTest, TheTakeOffGoesUpAndForwardAtLeastAtTheRunOrSprintsSpeed)
{
    struct Case
    {
        const char* what;
        bool player;
        int32_t moveClip;  // -1 none
        float moveBlend;
        CVector speed;
        // Forward speed is 0.1 from standing and rises with the run clip's blend: 0.1 + 0.07 * 0.5
        // = 0.135, or 0.17 at full blend. The sprint gives 0.2 at a blend of 0.6. A ped already
        // moving at 0.3 keeps that speed and its direction, even sideways.
        CVector after;
    } cases[] = {
        {"standing", false, -1, 0.0f, {}, {0.0f, 0.1f, 4.5f / 70.0f}},
        {"sprinting", false, CLIP_SPRINT, 0.6f, {}, {0.0f, 0.2f, 4.5f / 70.0f}},
        {"running", false, CLIP_RUN, 1.0f, {}, {0.0f, 0.17f, 4.5f / 70.0f}},
        {"the player running", true, CLIP_RUN, 0.5f, {}, {0.0f, 0.135f, 8.5f / 70.0f}},
        {"faster already", false, CLIP_RUN, 1.0f, {0.3f, 0.0f, 0.0f}, {0.3f, 0.0f, 4.5f / 70.0f}},
    };
    for (const Case& c : cases) {
        CPed* ped = c.player ? static_cast<CPed*>(StandingPlayer()) : StandingCivilian();
        if (c.moveClip >= 0)
            Play(ped, c.moveClip)->blendAmount = c.moveBlend;
        ped->moveSpeed = c.speed;
        ped->SetJump();
        CClipInstance* launch = Clip(ped, CLIP_JUMP_LAUNCH);
        ASSERT_NE(launch, nullptr) << c.what;
        // The handler is called directly instead of playing the launch clip, so no time passes and
        // nothing else can change the speed between the set-up and the checks.
        CPed::JumpLaunchCB(launch, ped);
        EXPECT_NEAR(ped->moveSpeed.x, c.after.x, 1e-5f) << c.what;
        EXPECT_NEAR(ped->moveSpeed.y, c.after.y, 1e-5f) << c.what;
        EXPECT_NEAR(ped->moveSpeed.z, c.after.z, 1e-5f) << c.what;
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_B3)) << c.what;
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A0)) << c.what;
        EXPECT_FLOAT_EQ(launch->blendDelta, -1000.0f) << c.what;
        EXPECT_NE(Clip(ped, CLIP_JUMP_GLIDE), nullptr) << c.what;
    }

    // Facing west, the player strafing under a locked camera with the stick to the right jumps
    // north; not locked, west.
    for (bool locked : {true, false}) {
        gLinks.targetLocked = locked;
        CPlayerPed* player = StandingPlayer(CVector(0.0f, 0.0f, kStanding), kPi / 2.0f);
        // Heading pi / 2 turns +y to -x, so the ped faces west and jumps with (-0.1, 0). Stick
        // right under the lock means a quarter turn clockwise from there, which is +y: (0, 0.1).
        CPad::ForIndex(0)->NewState.LeftStickX = 127;
        player->SetJump();
        CPed::JumpLaunchCB(Clip(player, CLIP_JUMP_LAUNCH), player);
        EXPECT_NEAR(player->moveSpeed.x, locked ? 0.0f : -0.1f, 1e-5f) << locked;
        EXPECT_NEAR(player->moveSpeed.y, locked ? 0.1f : 0.0f, 1e-5f) << locked;
        CPad::ResetAll();
    }
    gLinks.targetLocked = false;
}

TEST_F(PedIdleFallTest, ThreeJumpsFromABloodyFootprintBudgetOfAHundredLeaveTwoPrintsEach)
{
    CPed* ped = StandingCivilian();
    ped->m_nBloodyFootprints = 100;
    ped->SetPedFlag(PEDFLAG_E6);
    // A jump uses 40 of the budget: 100, 60, 20, then 0. The last step must stop at 0, because 20
    // - 40 in an unsigned field would wrap to a huge budget. Reaching 0 also clears PEDFLAG_E6.
    const uint32_t left[] = {60, 20, 0};
    for (int jump = 0; jump < 3; jump++) {
        // The ped does not land between the jumps, so its state and speed are put back by hand
        // before the next one.
        ped->m_nPedState = PED_IDLE;
        ped->moveSpeed = CVector();
        ped->SetJump();
        CPed::JumpLaunchCB(Clip(ped, CLIP_JUMP_LAUNCH), ped);
        EXPECT_EQ(ped->m_nBloodyFootprints, left[jump]) << jump;
        EXPECT_EQ(PermanentShadows(), 2 * (jump + 1)) << jump;
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_E6), jump < 2) << jump;
    }
    // Clean feet leave none.
    ped->m_nPedState = PED_IDLE;
    ped->SetJump();
    CPed::JumpLaunchCB(Clip(ped, CLIP_JUMP_LAUNCH), ped);
    EXPECT_EQ(PermanentShadows(), 6);
}

TEST_F(PedIdleFallTest, NoJumpSeatedOrIntoASteepSlopeAndTheRoomAheadWithoutCollisionSpheres)
{
    struct Case
    {
        const char* what;
        bool seated;
        uint8_t surface;
        // The normal is compared with where the ped faces, along +y. With y = -0.7 the slope leans
        // against it and the jump is refused; with +0.7 it falls away and the jump goes on. The
        // same normal on surface 1 doesn't matter, so surface and direction are both needed.
        CVector normal;
        bool jumps;
    } cases[] = {
        {"seated", true, 0, {}, false},
        {"into a steep slope", false, 26, {0.0f, -0.7f, 0.7f}, false},
        {"away from a steep slope", false, 26, {0.0f, 0.7f, 0.7f}, true},
        {"into another slope", false, 1, {0.0f, -0.7f, 0.7f}, true},
    };
    for (const Case& c : cases) {
        CPed* ped = StandingCivilian();
        ped->m_bInVehicle = c.seated;
        ped->lastContactSurface = c.surface;
        ped->maxImpulseNormal = c.normal;
        // A heading the ped doesn't have. A jump that starts sets the wanted heading to the
        // current one, 0, so the ped won't turn in the air; a refused jump has to leave the 1.0
        // alone.
        ped->m_fWantedHeading = 1.0f;
        ped->SetJump();
        EXPECT_EQ(ped->m_nPedState == PED_JUMP, c.jumps) << c.what;
        EXPECT_EQ(Clip(ped, CLIP_JUMP_LAUNCH) != nullptr, c.jumps) << c.what;
        EXPECT_EQ(ped->m_fWantedHeading, c.jumps ? 0.0f : 1.0f) << c.what;
        ped->m_bInVehicle = 0;
    }

    // Under a beam 0.3 above its position and just behind it: its first sphere (0.25 below the
    // position) keeps the room test under the beam; a model without spheres tests from the
    // position up, which meets the beam.
    Add(Keep(new CBuilding()), kBeamModel, CVector(0.0f, 0.0f, kStanding + 0.3f));
    // A local copy, so that its volumes can be freed without touching the shared ped model. The
    // model information points at it during the second pass and must be given back the shared one
    // before this variable goes out of scope.
    CColModel noSpheres;
    noSpheres = CCollisionTests::pedModel;
    noSpheres.FreeVolumes();
    for (bool spheres : {true, false}) {
        CModelInfoStore::GetModelInfo(kPedModel)->SetColModel(spheres ? &CCollisionTests::pedModel : &noSpheres, false);
        CPed* ped = StandingCivilian();
        ped->SetJump();
        CPed::JumpLaunchCB(Clip(ped, CLIP_JUMP_LAUNCH), ped);
        // The two results exclude each other: with room the ped goes into free fall, without room
        // it gets the cower clip and stays out of it.
        EXPECT_EQ(ped->TestPedFlag(PEDFLAG_B3), spheres) << spheres;
        EXPECT_EQ(Clip(ped, CLIP_HANDSCOWER) != nullptr, !spheres) << spheres;
    }
    CModelInfoStore::GetModelInfo(kPedModel)->SetColModel(&CCollisionTests::pedModel, false);
}

TEST_F(PedIdleFallTest, TheEndOfThePlayersJumpLandingMarksItAndGivesBackControl)
{
    CPlayerPed* player = StandingPlayer();
    // Set by hand to stand for a landing in progress, so the end handler has something to release.
    // If it stayed set, the player would remain out of control after the jump.
    player->SetPedFlag(PEDFLAG_B4);
    CClipInstance* landing = Play(player, CLIP_JUMP_LAND);
    CPed::JumpLandEndCB(landing, player);
    EXPECT_TRUE(player->TestPedFlag(PEDFLAG_G2));
    EXPECT_FALSE(player->TestPedFlag(PEDFLAG_B4));
    EXPECT_FLOAT_EQ(landing->blendDelta, -1000.0f);
}

// ---- the clip handlers' numbers ------------------------------------------------------------------

TEST_F(PedIdleFallTest, TheClipHandlersKeepTheNumbersAReplayStoresThemBy)
{
    // A replay stores a clip's callback as its index in this table, so the positions are part of
    // the stored data. A handler that moves would make a stored clip call another one when played
    // back. Index 0 stands for no callback.
    const struct
    {
        int32_t number;
        ClipCallback handler;
    } built[] = {
        {0, nullptr},
        {1, &CPed::GetUpCB},
        {4, &CPed::DyingClipCB},
        {6, &CPed::JumpLaunchCB},
        {7, &CPed::JumpBlockedCB},
        {13, &CPed::LeaveVehicleCB},
        {24, &CPed::JumpLandEndCB},
        {25, &CPed::JumpLandedCB},
    };
    for (const auto& b : built)
        EXPECT_EQ(ClipCallbackTable[b.number], b.handler) << b.number;
    // Each handler has one number.
    for (int32_t i = 1; i < kClipCallbackCount; i++) {
        for (int32_t j = i + 1; j < kClipCallbackCount; j++) {
            // Empty entries are skipped, as several of them may be null at once. Two equal
            // handlers would make the way back from a handler to its number ambiguous.
            if (ClipCallbackTable[i]) {
                EXPECT_NE(ClipCallbackTable[i], ClipCallbackTable[j]) << i << " " << j;
            }
        }
    }
}

// ---- missing clips -------------------------------------------------------------------------------

TEST_F(PedMissingClipsTest, AClipTheGroupLacksNeverLeavesAPedOutOfControl)
{
    // No launch clip: no jump.
    CPed* jumper = StandingCivilian();
    jumper->SetJump();
    EXPECT_EQ(jumper->m_nPedState, PED_IDLE);
    // The stored state is still untouched, so SetJump must make sure of the clip before it changes
    // the ped. Set earlier, the ped would be in PED_JUMP with no clip whose end could bring it
    // out.
    EXPECT_EQ(jumper->m_nStoredState, PED_NONE);

    // No landing clips: the landing gives control back at once, after a short and a long drop.
    for (bool longDrop : {false, true}) {
        CPed* faller = StandingCivilian();
        faller->StartFalling();
        // The playing fall clip is what makes Land take the drop for a long one. This way the
        // second pass asks for the missing collapse clip and the first for the missing landing
        // clip.
        if (longDrop)
            Play(faller, CLIP_FALL_FALL);
        faller->Land();
        EXPECT_FALSE(faller->TestPedFlag(PEDFLAG_B3)) << longDrop;
        EXPECT_FALSE(faller->TestPedFlag(PEDFLAG_B4)) << longDrop;
        EXPECT_TRUE(faller->IsInControl()) << longDrop;
    }

    // No get-up clips: up at once.
    CPed* down = StandingCivilian();
    down->StartFall(0, CLIP_KO_SKID_FRONT, false);
    // With no clip there will be no callback, so the end of the get-up has to happen within this
    // call: the state returns and PEDFLAG_E5 does not stay behind.
    down->SetGetUp();
    EXPECT_EQ(down->m_nPedState, PED_IDLE);
    EXPECT_FALSE(down->TestPedFlag(PEDFLAG_E5));

    // No knock-down clip: the player lies 1500 ms, another ped 1000 ms and its time.
    CPlayerPed* player = StandingPlayer();
    player->StartFall(1000, CLIP_KO_SKID_BACK, false);
    EXPECT_EQ(player->m_nPedState, PED_FALL);
    // Without the clip's length the given time steps in for the player: 1000 + 500 = 1500. For the
    // other ped 1000 ms replace the length, and its time and the spread come on top: 1000 + 1000 +
    // 0 to 999 gives 2000 to 2999.
    EXPECT_EQ(player->m_nGetUpTime, kNow + 1500);
    CPed* ped = StandingCivilian();
    ped->StartFall(1000, CLIP_KO_SKID_BACK, false);
    EXPECT_GE(ped->m_nGetUpTime, kNow + 2000);
    EXPECT_LE(ped->m_nGetUpTime, kNow + 2999);

    // No cower clip: a blocked jump is over at once.
    Add(Keep(new CBuilding()), kWallModel, CVector(20.0f, 0.2f, 0.0f));
    CPed* blocked = StandingCivilian(CVector(20.0f, 0.0f, kStanding));
    blocked->m_nPedState = PED_JUMP;
    blocked->m_nStoredState = PED_ROAM;
    // The jump can't be started through SetJump, since the launch clip is missing too, so the
    // states are set by hand and the handler is called with a null clip, which it has to accept.
    // The wall 0.2 ahead then blocks the jump.
    CPed::JumpLaunchCB(nullptr, blocked);
    EXPECT_EQ(blocked->m_nPedState, PED_ROAM);
    EXPECT_FALSE(blocked->TestPedFlag(PEDFLAG_B4));
    EXPECT_FALSE(blocked->TestPedFlag(PEDFLAG_B3));
}
