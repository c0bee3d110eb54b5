// The ped record: what a new ped is, what it takes from its model, its ped type and its
// personality, what destroying it undoes (seats, door bits, its fire, the counters, its sound and
// blips), and the state predicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "anim/ClumpClipData.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Fires.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelFileTest.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "platform/kit/Clump.h"
#include "render/RenderPlugins.h"
#include "support/KitStreamWriter.h"
#include "support/TraceCapture.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"

namespace {

// What the peds asked of the audio and the radar.
struct LinkCalls
{
    // The meaning of a and b depends on what: "create" holds the type and 0, "active" the handle
    // and 1 or 0, "destroy" the handle and 0, "blips" the kind and the ped's handle. Only "create"
    // fills owner.
    struct Call
    {
        std::string what;
        int32_t a = 0;
        int32_t b = 0;
        const void* owner = nullptr;
    };
    std::vector<Call> calls;
    // Starting away from zero keeps a handle distinct from the entity type 0 that a ped passes
    // when it creates its sound.
    int32_t nextHandle = 40;

    int32_t Count(const std::string& what) const
    {
        int32_t n = 0;
        for (const Call& call : calls)
            n += call.what == what;
        return n;
    }
};
// The link callbacks capture nothing, so they reach their record through this global. SetUp
// replaces it whole, which also puts nextHandle back to 40 for each test.
LinkCalls gCalls;

// Builds links that only write down what they are asked. The links not assigned here stay as
// CPedLinks constructs them.
CPedLinks RecordingLinks()
{
    CPedLinks links;
    links.createAudioEntity = [](int32_t type, void* owner) {
        gCalls.calls.push_back({"create", type, 0, owner});
        // The post-increment hands out the current value, so the first sound of a test is 40 and
        // the second 41.
        return gCalls.nextHandle++;
    };
    links.setAudioEntityActive = [](int32_t handle, bool active) {
        gCalls.calls.push_back({"active", handle, active ? 1 : 0, nullptr});
    };
    links.destroyAudioEntity = [](int32_t handle) { gCalls.calls.push_back({"destroy", handle, 0, nullptr}); };
    links.removeEntityBlips = [](int32_t kind, int32_t handle) {
        gCalls.calls.push_back({"blips", kind, handle, nullptr});
    };
    return links;
}

// Brings up the pools, the ped tables and the recording links around each test. Tests must delete
// their peds before they end, because TearDown shuts the pools down.
class PedRecordTest : public test::ModelFileTest
{
protected:
    void SetUp() override
    {
        ModelFileTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked about here before building on a half-made fixture.
        if (HasFatalFailure())
            return;
        CPools::Initialise();
        CPed::Initialise();
        CPedStats::Initialise();
        gCalls = LinkCalls();
        CPed::SetLinks(RecordingLinks());
        // A fixed clock that is not zero; the fire in the fire test, which ends at 60000, is still
        // 10 seconds ahead.
        CTimer::timeInMilliseconds = 50000;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the recording links go first and the pools, which were
        // set up before everything else here, go last.
        CPed::SetLinks(CPedLinks{});
        CPedStats::Shutdown();
        CPed::Shutdown();
        CPools::Shutdown();
        ModelFileTest::TearDown();
    }

    // A ped model of the fixture clump, its personality and clip group.
    CPedModelInfo* LoadPedModel(int32_t id, int32_t statistics)
    {
        const test::FixtureClump clump = test::MakePedFixtureClump();
        // The record has to exist under this id before the clump is loaded, since the loader is
        // given only the stream and the id.
        CPedModelInfo* model = CModelInfoStore::AddPedModel(id);
        model->SetName("walker");
        model->statistics = statistics;
        const std::vector<uint8_t> bytes = test::WriteClump(clump);
        test::ReadStream stream(bytes);
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, id));
        return model;
    }
};

}  // namespace

// ---- construction --------------------------------------------------------------------------------

TEST_F(PedRecordTest, ANewPedIsIdleUnarmedHealthyAndCountedOnceWithItsOwnSound)
{
    // The ped's one draw after its entity's decides D0: seed 1 draws 18467 (low bits 3), seed 2
    // draws 29216 (low bits 0).
    struct Case
    {
        uint32_t seed;
        bool watchesEvents;
    } cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        // The counter is static, so the test compares with the value found here and needs no
        // particular starting count.
        const int32_t countBefore = CPopulation::civMaleCount;
        // Only the list is emptied. The handle counter runs on, so the ped of the second pass gets
        // another handle than the first.
        gCalls.calls.clear();
        // Seeded directly before the ped is made: any other draw in between would shift the one
        // that decides D0.
        SeedRandomNumber(c.seed);
        CPed* ped = new CPed(PEDTYPE_CIVMALE);
        ASSERT_NE(ped, nullptr);

        EXPECT_EQ(ped->type, ENTITY_TYPE_PED);
        EXPECT_EQ(ped->status, 0);
        EXPECT_TRUE(ped->flags.usesCollision && ped->flags.recordsContacts && ped->flags.isPedBody);
        EXPECT_EQ(ped->mass, 70.0f);
        EXPECT_EQ(ped->turnMass, 100.0f);
        // The air resistance is derived from the mass: 0.4 / 70 is about 0.00571. The comparison
        // allows for rounding, unlike the plain constants around it.
        EXPECT_FLOAT_EQ(ped->airResistance, 0.4f / 70.0f);
        EXPECT_EQ(ped->elasticity, 0.05f);
        EXPECT_EQ(ped->m_nPedState, PED_IDLE);
        EXPECT_EQ(ped->m_nGait, GAIT_STILL);
        EXPECT_EQ(ped->m_nAppliedGait, GAIT_NONE);
        EXPECT_EQ(ped->m_nStoredGait, GAIT_STILL);
        EXPECT_EQ(ped->m_nCreator, PED_CREATOR_RANDOM);
        EXPECT_EQ(ped->m_fHealth, 100.0f);
        EXPECT_EQ(ped->m_fArmour, 0.0f);
        EXPECT_EQ(ped->m_nCurrentWeaponSlot, 0);
        EXPECT_EQ(ped->m_aWeapons[0].type, 0);  // unarmed
        EXPECT_EQ(ped->m_aWeapons[0].ammoTotal, 0);
        EXPECT_EQ(ped->m_nWeaponModelId, -1);
        EXPECT_EQ(ped->m_nPendingWeapon, CPed::kNoWeapon);
        EXPECT_EQ(ped->m_nWeaponAccuracy, 60);
        // Two different marks for a ped that is still whole and unhurt: -1 for the lost limb, but
        // 255 for the last part hit.
        EXPECT_EQ(ped->m_nLostLimb, -1);
        EXPECT_EQ(ped->m_nLastHitPart, 255);
        EXPECT_EQ(ped->m_nLastComment, CPed::kNoComment);
        EXPECT_EQ(ped->m_nQueuedComment, CPed::kNoComment);
        EXPECT_EQ(ped->m_nVehicleDoor, 15);
        EXPECT_EQ(ped->m_fSeekRadius, 1.0f);
        EXPECT_EQ(ped->m_fTurnRate, 15.0f);
        EXPECT_EQ(ped->m_pVehicle, nullptr);
        EXPECT_EQ(ped->m_bInVehicle, 0);
        // There is no personality until a model or SetPedStats gives one, so code that may run on
        // a ped without a model must not read through this pointer. The turn rate of 15 above
        // holds until then.
        EXPECT_EQ(ped->m_pStats, nullptr);
        EXPECT_EQ(ped->m_aimJoints.owner, ped);

        // Flags: C1, C2, G1 and, by the draw, D0; nothing else.
        uint8_t want[CPed::kFlagBytes] = {0, 0, 0x06, 0, 0, 0, 0x02, 0, 0};
        // The letter of a flag is its byte and the digit its bit: C1 and C2 are 0x02 and 0x04 of
        // byte 2, together 0x06; G1 is 0x02 of byte 6; D0 is 0x01 of byte 3.
        if (c.watchesEvents)
            want[3] |= 0x01;
        for (int i = 0; i < CPed::kFlagBytes; i++)
            EXPECT_EQ(ped->m_aPedFlags[i], want[i]) << "seed " << c.seed << " byte " << i;

        // One audio entity of type 0 for the ped, switched on; counted once.
        ASSERT_EQ(gCalls.calls.size(), 2u);
        EXPECT_EQ(gCalls.calls[0].what, "create");
        EXPECT_EQ(gCalls.calls[0].a, 0);
        EXPECT_EQ(gCalls.calls[0].owner, ped);
        EXPECT_EQ(gCalls.calls[1].what, "active");
        // The order matters: the sound is switched on by the handle that its creation returned, so
        // the creation has to come first.
        EXPECT_EQ(gCalls.calls[1].a, ped->audioEntity);
        EXPECT_EQ(CPopulation::civMaleCount, countBefore + 1);

        // Destroyed: off the radar by its pool handle, its sound released, uncounted.
        const int32_t handle = static_cast<int32_t>(CPools::GetPedPool()->GetHandle(ped));
        // Both the pool handle and the sound's handle are taken while the ped still exists; after
        // the delete neither could be read from it.
        const int32_t sound = ped->audioEntity;
        gCalls.calls.clear();
        delete ped;
        EXPECT_EQ(CPopulation::civMaleCount, countBefore);
        EXPECT_EQ(gCalls.Count("destroy"), 1);
        // The loop checks the arguments of each call but leaves open whether the sound or the
        // blips go first. It would also pass with no calls at all, so the two Count checks are
        // needed beside it.
        for (const LinkCalls::Call& call : gCalls.calls) {
            if (call.what == "destroy") {
                EXPECT_EQ(call.a, sound);
            } else if (call.what == "blips") {
                EXPECT_TRUE(call.a == 2 && call.b == handle);
            }
        }
        EXPECT_EQ(gCalls.Count("blips"), 1);
    }
}

TEST_F(PedRecordTest, EachPedTypeCountsOnItsOwnCounterAndCopiesItsTypesThreats)
{
    // Set before any ped is made, because the mask is read back right after construction. No other
    // type in the table is given threats here, so a cop's mask showing up elsewhere would be
    // noticed.
    CPedType::GetPedTypeToChange(PEDTYPE_COP)->threatMask = 0x40100;
    struct Case
    {
        int32_t pedType;
        // Null for a ped type outside the table, which leaves out the count checks. A gang's
        // counter is indexed from the first gang: PEDTYPE_GANG1 + 3 counts in gangCounts[3].
        // Criminals share the counter of the male civilians.
        int32_t* counter;
        uint32_t threats;
    } cases[] = {
        {PEDTYPE_CRIMINAL, &CPopulation::civMaleCount, 0},
        {PEDTYPE_PROSTITUTE, &CPopulation::civFemaleCount, 0},
        {PEDTYPE_COP, &CPopulation::copCount, 0x40100},
        {PEDTYPE_GANG1 + 3, &CPopulation::gangCounts[3], 0},
        {PEDTYPE_FIREMAN, &CPopulation::emergencyCount, 0},
        {22, &CPopulation::type22Count, 0},
        {CPedType::kUnknownPedType, nullptr, 0},  // beyond the table: no threats, no counter
        {-1, nullptr, 0},
    };
    for (const Case& c : cases) {
        const int32_t before = c.counter ? *c.counter : 0;
        CPed* ped = new CPed(c.pedType);
        EXPECT_EQ(ped->m_nThreatMask, c.threats) << c.pedType;
        // Read while the ped lives, then compared after the delete, so one pass shows both the
        // step up and the step back down.
        const int32_t during = c.counter ? *c.counter : 0;
        delete ped;
        if (c.counter) {
            EXPECT_EQ(during, before + 1) << c.pedType;
            EXPECT_EQ(*c.counter, before) << c.pedType;
        }
    }
}

// Without a clip bank each of the six door clips is missing: its door offset stays zero, said once.
TEST_F(PedRecordTest, SettingUpThePedCodeTracesItsStartAndItsEnd)
{
    // The capture starts after the fixture has already initialised the peds once, so it holds the
    // traces of this second run alone.
    test::TraceCapture capture;
    CPed::Initialise();
    std::vector<std::string> expected{"Initialising CPed...\n", "Initialising CPedType...", "CPedType ready"};
    for (int32_t clip : {90, 91, 137, 133, 80, 83})
        expected.push_back("Door clip " + std::to_string(clip) + " missing: its door offset stays zero\n");
    expected.push_back("CPed ready\n");
    // The whole list is compared, in order, so one extra, missing or swapped trace fails the test.
    EXPECT_EQ(capture.Traces(), expected);
    for (int32_t place = 0; place < 6; place++)
        EXPECT_EQ(CPed::GetDoorOffset(place), CVector()) << place;
}

// ---- the model -------------------------------------------------------------------------------------

TEST_F(PedRecordTest, TheModelGivesTheBodyPartsThePersonalityAndTheClipGroup)
{
    constexpr int32_t kModel = 806;
    CPedModelInfo* model = LoadPedModel(kModel, 5);
    // Group 0 is also what a ped has without a model.
    model->clipGroup = 0;
    // A rate other than the default 15 shows that the ped took it from record 5, the personality
    // given to this model.
    CPedStats::GetPedStats(5)->headingChangeRate = 7.5f;
    // A bone that claims an id beyond the body parts: it is passed over, and said once per model.
    kit::Frame* stray = model->FindFrameById(PED_BODY_UPPER_LEG_L);
    ASSERT_NE(stray, nullptr);
    // Valid ids run from 0 to PED_BODY_PART_COUNT - 1, so this is the first one past the end. The
    // frame loses its own id by it, which is why the upper left leg is expected to be null further
    // down. Changed on the model, it reaches both peds made from it.
    CRenderPlugins::SetFrameModelInfo(stray, PED_BODY_PART_COUNT);

    test::TraceCapture capture;
    CPed* ped = new CPed(PEDTYPE_CIVMALE);
    ped->AssignModel(kModel);
    EXPECT_EQ(ped->m_pStats, CPedStats::GetPedStats(5));
    EXPECT_EQ(ped->m_fTurnRate, 7.5f);
    EXPECT_EQ(ped->m_nClipGroup, 0);
    const int32_t present[] = {PED_BODY_MID,         PED_BODY_HEAD,       PED_BODY_UPPER_ARM_L,
                               PED_BODY_UPPER_ARM_R, PED_BODY_LEFT_HAND,  PED_BODY_RIGHT_HAND,
                               PED_BODY_UPPER_LEG_R, PED_BODY_LOWER_LEG_R, PED_BODY_FOOT_L,
                               PED_BODY_FOOT_R};
    for (int32_t part : present) {
        ASSERT_NE(ped->m_apBodyParts[part], nullptr) << part;
        // The array is indexed by part id: each entry must lead to a frame that carries that same
        // id, not just to some frame.
        EXPECT_EQ(CRenderPlugins::GetFrameModelInfo(ped->m_apBodyParts[part]->frame), CRenderPlugins::Word(part));
    }
    EXPECT_EQ(ped->m_apBodyParts[PED_BODY_UPPER_LEG_L], nullptr);
    const auto* data = GetClumpClipData(static_cast<kit::Clump*>(ped->renderObject));
    ASSERT_NE(data, nullptr);
    // The clip data keeps the address of a vector inside the ped, so the pointer is good only as
    // long as the ped itself.
    EXPECT_EQ(data->rootDisplacement, &ped->m_vecClipRootMove);

    // A second ped of the same model meets the same stray bone, but the trace must not come again:
    // the count below stays at 1.
    CPed* second = new CPed(PEDTYPE_CIVMALE);
    second->AssignModel(kModel);
    int32_t strayTraces = 0;
    // Counted by a piece of the text, so that other traces from building the peds do not matter
    // here.
    for (const std::string& trace : capture.Traces())
        strayTraces += trace.find("beyond the body parts") != std::string::npos;
    EXPECT_EQ(strayTraces, 1);
    delete second;
    delete ped;
}

// The personality table ends at record 34 and the ped types at 22; the constants used here, 35 and
// 23, are the first indices past each.
TEST_F(PedRecordTest, APersonalityOrPedTypeOutsideItsTableGivesTheDefaultsOrZerosTracedOnceAModel)
{
    constexpr int32_t kModel = 807;
    CPedModelInfo* model = LoadPedModel(kModel, CPedStats::kNoPedStats);  // no record of that index
    model->pedType = CPedType::kUnknownPedType;

    test::TraceCapture capture;
    CPed* ped = new CPed(model->pedType);
    ped->AssignModel(kModel);
    // Asking for an index without a record returns the shared defaults, so the checks can compare
    // pointers instead of fields.
    const CPedStats* defaults = CPedStats::GetPedStats(CPedStats::kNoPedStats);
    EXPECT_EQ(ped->m_pStats, defaults);
    // The turn rate is 15 before any model too; it is the pointer check above that shows the
    // defaults were really taken.
    EXPECT_EQ(ped->m_fTurnRate, 15.0f);
    EXPECT_EQ(ped->m_pStats->fear, 50);
    EXPECT_EQ(ped->m_nThreatMask, 0u);
    // Walks the edges of the table: -1 is below it, 34 is its last record and 35 the first past
    // it. Coming from the valid 34, the step to 35 shows that a bad index replaces the old
    // personality rather than leaving it.
    ped->SetPedStats(-1);
    EXPECT_EQ(ped->m_pStats, defaults);
    ped->SetPedStats(34);
    EXPECT_EQ(ped->m_pStats, CPedStats::GetPedStats(34));
    ped->SetPedStats(35);
    EXPECT_EQ(ped->m_pStats, defaults);
    CPed* second = new CPed(model->pedType);
    second->AssignModel(kModel);
    EXPECT_EQ(second->m_pStats, defaults);
    // Exactly two lines for two peds of the model: the second ped repeats neither, and the direct
    // SetPedStats calls with -1 and 35 add none.
    EXPECT_EQ(capture.Traces(),
              (std::vector<std::string>{"Ped model 807 has ped type 23, which has no record; its peds read one of zeros",
                                        "Ped model 807 has personality 35, which has no record; it takes the defaults"}));
    delete second;

    // A model that is no ped's, and no model record at all: the ped keeps its defaults.
    CModelInfoStore::AddAtomicModel(809)->SetName("lamp");
    // 809 has a record of another kind and 808 has none; both must end the same way.
    for (int32_t other : {809, 808}) {
        CPed* bare = new CPed(PEDTYPE_CIVMALE);
        bare->AssignModel(other);
        // The index is stored even when the model gives the ped nothing, so a set modelIndex does
        // not promise body parts or a personality.
        EXPECT_EQ(bare->modelIndex, other);
        EXPECT_EQ(bare->m_pStats, nullptr) << other;
        EXPECT_EQ(bare->m_fTurnRate, 15.0f) << other;
        EXPECT_EQ(bare->m_nClipGroup, 0) << other;
        EXPECT_EQ(bare->m_apBodyParts[PED_BODY_HEAD], nullptr) << other;
        delete bare;
    }
    delete ped;
}

// ---- destruction in a vehicle ----------------------------------------------------------------------

TEST_F(PedRecordTest, ASeatedPedDestroyedLeavesExactlyItsSeatsAndItsDoorBitOnlyWhileGettingOut)
{
    struct Case
    {
        const char* what;
        bool train;
        bool driver;
        // A ped may hold several seats, and the numbers may lie past m_nMaxPassengers, which is 2
        // here: seats 4 and 6 must still be found and emptied.
        std::vector<int> seats;  // passenger seats holding the ped
        ePedState state;
        int16_t door;
        // Door 15 owns bit 0x01, 16 owns 0x02, 11 owns 0x04 and 12 owns 0x08. Leaving by door 12
        // thus turns 0x0F into 0x07. The bit goes only in the states PED_EXIT_VEHICLE and
        // PED_PULLED_OUT: driving with door 12 or being arrested at door 16 keeps 0x0F.
        uint8_t wantExiting;  // the doors-being-left byte after, from 0x0F
    } cases[] = {
        {"a passenger in two seats", false, false, {1, 4}, PED_DRIVING, 12, 0x0F},
        {"a passenger getting out at door 12", false, false, {0}, PED_EXIT_VEHICLE, 12, 0x07},
        {"a passenger pulled out at door 11", false, false, {2}, PED_PULLED_OUT, 11, 0x0B},
        {"a driver getting out at door 15", false, true, {}, PED_EXIT_VEHICLE, 15, 0x0E},
        {"a driver being arrested", false, true, {}, PED_BEING_ARRESTED, 16, 0x0F},
        {"a train passenger past the model's seats", true, false, {6}, PED_PULLED_OUT, 16, 0x0D},
        {"a door the bytes do not know", false, false, {3}, PED_EXIT_VEHICLE, 9, 0x0F},
    };
    for (const Case& c : cases) {
        CVehicle* vehicle = c.train ? new CTrain(0, VEHICLE_CREATION_SYSTEM) : new CVehicle(VEHICLE_CREATION_TRAFFIC);
        vehicle->m_nMaxPassengers = 2;
        CPed* other = new CPed(PEDTYPE_CIVFEMALE);
        CPed* ped = new CPed(PEDTYPE_CIVMALE);
        // Every place the ped does not hold is filled with another ped, so emptying a wrong seat
        // shows up as a null.
        vehicle->m_pDriver = c.driver ? ped : other;
        for (CPed*& seat : vehicle->m_apPassengers)
            seat = other;
        for (int seat : c.seats)
            vehicle->m_apPassengers[seat] = ped;
        vehicle->m_nPassengerCount = 8;
        vehicle->m_nDoorsInUseExiting = 0x0F;
        vehicle->m_nDoorsInUseEntering = 0x0F;
        // The seat is set up by hand on both sides, vehicle and ped, without the usual way of
        // getting in; the destructor has only these fields to go by.
        ped->m_pVehicle = vehicle;
        ped->m_bInVehicle = 1;
        ped->m_nPedState = c.state;
        ped->m_nVehicleDoor = c.door;

        delete ped;
        EXPECT_EQ(vehicle->m_pDriver, c.driver ? nullptr : other) << c.what;
        for (int i = 0; i < CVehicle::kPassengerSeats; i++) {
            const bool held = std::find(c.seats.begin(), c.seats.end(), i) != c.seats.end();
            EXPECT_EQ(vehicle->m_apPassengers[i], held ? nullptr : other) << c.what << " seat " << i;
        }
        // The count drops once for each seat emptied, not once for the ped: seats {1, 4} leave 6,
        // while a driver, who is no passenger, leaves 8.
        EXPECT_EQ(vehicle->m_nPassengerCount, 8 - c.seats.size()) << c.what;
        EXPECT_EQ(vehicle->m_nDoorsInUseExiting, c.wantExiting) << c.what;
        // Only the byte of doors being left changes; the doors being entered belong to other peds
        // and must keep all four bits.
        EXPECT_EQ(vehicle->m_nDoorsInUseEntering, 0x0F) << c.what;
        // The vehicle first: `other` sits in its seats without knowing it.
        delete vehicle;
        delete other;
    }
}

TEST_F(PedRecordTest, AFireOnADestroyedPedGoesOutAndLeavesTheFireCount)
{
    CPed* ped = new CPed(PEDTYPE_CIVMALE);
    CFire fire;
    fire.burning = 1;
    fire.endTime = 60000;
    fire.entity = ped;
    ped->m_pFire = &fire;
    const int32_t before = CFires::count;
    // The fire is a local that CFires never started, so it is added to the count by hand. Putting
    // it out takes that one off again and leaves the static count as it was found.
    CFires::count = before + 1;
    delete ped;
    EXPECT_EQ(fire.burning, 0);
    EXPECT_EQ(fire.endTime, 0u);
    // Without this the fire would go on pointing at a ped that no longer exists.
    EXPECT_EQ(fire.entity, nullptr);
    EXPECT_EQ(CFires::count, before);
}

// ---- predicates ------------------------------------------------------------------------------------

TEST_F(PedRecordTest, TheStatePredicatesAnswerByStateFlagsHealthAndSeat)
{
    struct Case
    {
        ePedState state;
        // PEDFLAG_A0 stands for "no flag" in this table, so a row cannot use it to test A0 itself.
        ePedFlag flag;  // set when not PEDFLAG_A0
        // Health matters only to IsInControl here, and the limit is exactly zero: 0.001 still
        // counts as being in control. The other five answers are the same at 0 and at 100.
        float health;
        // The answers overlap without being opposites. A ped in control is on foot in each row,
        // but a jumping one is on foot without control. PED_ENTER_TRAIN passes as not entering,
        // unlike PED_ENTER_VEHICLE, and PED_DIVE counts as knocked down while PED_GET_UP no longer
        // does.
        bool inControl, onFoot, knockedDown, canStore, notDeadOrEntering, freeTurn;
    } cases[] = {
        {PED_IDLE, PEDFLAG_A0, 100.0f, true, true, false, true, true, true},
        {PED_IDLE, PEDFLAG_B3, 100.0f, false, true, false, true, true, true},  // falling
        {PED_IDLE, PEDFLAG_B4, 100.0f, false, true, false, true, true, true},  // jumping
        {PED_IDLE, PEDFLAG_A0, 0.0f, false, true, false, true, true, true},    // no health left
        {PED_IDLE, PEDFLAG_A0, 0.001f, true, true, false, true, true, true},
        {PED_LOOK_ENTITY, PEDFLAG_A0, 100.0f, true, true, false, false, true, false},
        {PED_FLEE_ENTITY, PEDFLAG_A0, 100.0f, true, true, false, true, true, true},
        {PED_AIM_FIRST_PERSON, PEDFLAG_A0, 100.0f, true, true, false, false, true, false},
        {PED_ATTACK, PEDFLAG_A0, 100.0f, true, true, false, false, true, true},
        {PED_AIM_GUN, PEDFLAG_A0, 100.0f, true, true, false, false, true, true},
        {PED_EVADE_STEP, PEDFLAG_A0, 100.0f, true, true, false, false, true, false},
        {PED_STATE_34, PEDFLAG_A0, 100.0f, true, true, false, true, true, false},
        {PED_JUMP, PEDFLAG_A0, 100.0f, false, true, false, false, true, true},
        {PED_FALL, PEDFLAG_A0, 100.0f, false, true, true, false, true, false},
        {PED_GET_UP, PEDFLAG_A0, 100.0f, false, true, false, false, true, false},
        {PED_DIVE, PEDFLAG_A0, 100.0f, false, true, true, false, true, false},
        {PED_STATE_40, PEDFLAG_A0, 100.0f, false, true, false, false, true, false},
        {PED_ENTER_TRAIN, PEDFLAG_A0, 100.0f, false, false, false, false, true, false},
        {PED_DYING, PEDFLAG_A0, 100.0f, false, false, true, false, false, false},
        {PED_DEAD, PEDFLAG_A0, 0.0f, false, false, true, false, false, false},
        {PED_JACK_VEHICLE, PEDFLAG_A0, 100.0f, false, false, false, false, false, false},
        {PED_PULLED_OUT, PEDFLAG_A0, 100.0f, false, false, false, false, true, false},
        {PED_ENTER_VEHICLE, PEDFLAG_A0, 100.0f, false, false, false, false, false, false},
        {PED_STATE_53, PEDFLAG_A0, 100.0f, false, false, false, false, false, false},
        {PED_EXIT_VEHICLE, PEDFLAG_A0, 100.0f, false, false, false, false, true, false},
        {PED_BEING_ARRESTED, PEDFLAG_A0, 100.0f, false, false, false, false, false, false},
    };
    CPed* ped = new CPed(PEDTYPE_CIVMALE);
    for (const Case& c : cases) {
        ped->m_nPedState = c.state;
        // One ped serves all rows, so each must set state, flags and health afresh. Zeroing the
        // bytes also drops the flags a new ped starts with, and a B3 or B4 left by an earlier row.
        std::fill(std::begin(ped->m_aPedFlags), std::end(ped->m_aPedFlags), 0);
        if (c.flag != PEDFLAG_A0)
            ped->SetPedFlag(c.flag);
        ped->m_fHealth = c.health;
        EXPECT_EQ(ped->IsInControl(), c.inControl) << c.state << " " << int(c.flag) << " " << c.health;
        EXPECT_EQ(ped->IsOnFootState(), c.onFoot) << c.state;
        EXPECT_EQ(ped->IsKnockedDown(), c.knockedDown) << c.state;
        EXPECT_EQ(ped->CanStorePreviousState(), c.canStore) << c.state;
        EXPECT_EQ(ped->IsNotDeadOrEntering(), c.notDeadOrEntering) << c.state;
        EXPECT_EQ(ped->IsInFreeTurnState(), c.freeTurn) << c.state;
    }

    // Only seated peds and mission peds stay when the population clears up.
    struct Deletable
    {
        uint8_t inVehicle;
        // A plain byte, so that the rows can also try the unnamed values 0 and 3: of the creators
        // tried, only PED_CREATOR_MISSION keeps a ped that is not seated.
        uint8_t creator;
        bool can;
    } deletable[] = {{0, PED_CREATOR_RANDOM, true},
                     {1, PED_CREATOR_RANDOM, false},
                     {0, PED_CREATOR_MISSION, false},
                     {0, 0, true},
                     {0, 3, true}};
    for (const Deletable& d : deletable) {
        ped->m_bInVehicle = d.inVehicle;
        ped->m_nCreator = static_cast<ePedCreator>(d.creator);
        EXPECT_EQ(ped->CanBeDeleted(), d.can) << int(d.inVehicle) << " " << int(d.creator);
    }
    // The ped was marked as seated with no vehicle behind it; it must not be in that state when it
    // is deleted below.
    ped->m_bInVehicle = 0;

    // Players by ped type, whatever their class.
    for (int32_t type : {0, 1, 2, 3, 4, 6, -1}) {
        ped->m_nPedType = type;
        // The four player types are 0 to 3. The range needs its lower bound as well, since -1 is a
        // possible ped type.
        EXPECT_EQ(ped->IsPlayer(), type >= 0 && type <= 3) << type;
    }
    // The ped was counted as a male civilian when it was made, so it gets that type back before
    // the delete takes it off the count.
    ped->m_nPedType = PEDTYPE_CIVMALE;
    delete ped;
}

TEST_F(PedRecordTest, DroppingTheBehaviourHappensOnlyInControlOrDead)
{
    CPed* ped = new CPed(PEDTYPE_CIVMALE);
    CPed* target = new CPed(PEDTYPE_CIVFEMALE);
    // One state for each outcome: fleeing is in control, dead is not but is cleared all the same,
    // and falling is neither, so ClearAll must leave everything alone.
    for (ePedState state : {PED_FLEE_ENTITY, PED_DEAD, PED_FALL}) {
        ped->m_nPedState = state;
        ped->m_nGait = GAIT_RUN;
        ped->m_pSeekEntity = target;
        ped->m_pFleeEntity = target;
        ped->m_nFleeEndTime = 9;
        ped->m_pCollapseEntity = target;
        // Everything ClearAll changes starts from the opposite value, and is set again on each
        // pass because the one before may have cleared it. Collision is off here to show it being
        // switched back on.
        ped->flags.usesCollision = false;
        ped->m_aPedFlags[0] = 0x08;  // A3
        // Zeroing the whole byte also removes C1, so the 0x04 expected below shows that ClearAll
        // sets C2 and nothing else in it.
        ped->m_aPedFlags[2] = 0;
        ped->m_aPedFlags[7] = 0x01;  // H0
        ped->ClearAll();
        const bool cleared = state != PED_FALL;
        // Cleared means PED_NONE and GAIT_NONE, not the PED_IDLE and GAIT_STILL of a new ped. This
        // holds for a dead ped as well, which loses its PED_DEAD state.
        EXPECT_EQ(ped->m_nPedState, cleared ? PED_NONE : state);
        EXPECT_EQ(ped->m_nGait, cleared ? GAIT_NONE : GAIT_RUN);
        EXPECT_EQ(ped->m_pSeekEntity, cleared ? nullptr : target);
        EXPECT_EQ(ped->m_pFleeEntity, cleared ? nullptr : target);
        EXPECT_EQ(ped->m_pCollapseEntity, cleared ? nullptr : target);
        EXPECT_EQ(ped->flags.usesCollision, cleared);
        EXPECT_EQ(ped->m_aPedFlags[0], cleared ? 0 : 0x08);
        EXPECT_EQ(ped->m_aPedFlags[2], cleared ? 0x04 : 0);  // C2
        EXPECT_EQ(ped->m_aPedFlags[7], cleared ? 0 : 0x01);
    }
    delete target;
    delete ped;
}
