// A car's doors: the door following an enter or exit clip's time (opening clips never close it,
// closing clips never open it, a missing door ignores them all, the bounds exclusive), the sounds
// of a door opening and closing, the door tests, the frame turned and the inside shown on the
// fixture car clump, the way out at a door among buildings and peds, and the automatic front
// doors. The plain car is of a vehicle model without a clump, with the side doors of the default
// handling (opening to -1.256637 about z).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/ClipIds.h"
#include "core/Timer.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "support/CarClump.h"
#include "support/KitFixture.h"
#include "vehicles/Car.h"
#include "vehicles/FrameTurned.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/ColModel.h"
#include "world/PhysicsFixture.h"

namespace {

// The tests move doors through ProcessOpenDoor, OpenDoor and ProcessAutoDoors and read back the
// open ratio, 0 shut and 1 fully open, along with the sounds, which a link function collects in a
// static list. CarDoorsTest sets up the tables and a plain car outside the world, and ClumpCar
// swaps it for one with frames where a turn has to be seen. CarDoorExitTest puts the car into the
// world above a floor, because IsDoorExitClear judges the way out by what stands around it. Models
// are declared before the entities that use them, and entities given to Put are freed by the
// fixture.
constexpr int32_t kCarModel = 700;
constexpr int32_t kClumpCarModel = 701;  // the fixture car clump
constexpr int32_t kPedModel = 1;
constexpr int32_t kFloorModel = 600;
constexpr int32_t kCeilingModel = 601;
constexpr int32_t kWallModel = 602;
constexpr int32_t kPostModel = 603;
constexpr int32_t kHandlingIndex = 7;

// A sound as the audio link receives it, without the entity it came from. The defaulted comparison
// lets whole lists be compared, order included.
struct DoorEvent
{
    // Opening is 6 plus the door's number, shutting the door's number alone.
    int32_t event;
    float parameter;
    bool operator==(const DoorEvent&) const = default;
};
// The list outlives a test, so SetUp empties it.
std::vector<DoorEvent>& Events()
{
    static std::vector<DoorEvent> events;
    return events;
}

// Gives the door for a side door component. Anything else falls to the bonnet, which lets the row
// with no side door check that the bonnet stays put.
int32_t DoorOf(int32_t component)
{
    return component == CAR_DOOR_LF   ? CARDOOR_FRONT_LEFT
           : component == CAR_DOOR_RF ? CARDOOR_FRONT_RIGHT
           : component == CAR_DOOR_LR ? CARDOOR_REAR_LEFT
           : component == CAR_DOOR_RR ? CARDOOR_REAR_RIGHT
                                      : CARDOOR_BONNET;
}

// The render plug-in flags of every atomic on the frame.
std::vector<uint32_t> AtomicFlags(kit::Frame* frame)
{
    std::vector<uint32_t> flags;
    // The callback gets its target through the data pointer, so the list is passed as one and cast
    // back inside.
    kit::FrameForAllObjects(
        frame,
        [](kit::FrameObject* object, void* data) {
            // A frame may carry other kinds of object, for which the cast to an atomic would be
            // wrong.
            if (object->type == kit::ObjectType::Atomic)
                static_cast<std::vector<uint32_t>*>(data)->push_back(
                    uint32_t(CRenderPlugins::GetAtomicModelInfo(static_cast<kit::Atomic*>(object))));
            // True keeps the walk going, so that every atomic is reached.
            return true;
        },
        &flags);
    return flags;
}

// Holds one plain car that is not in the world; moving its doors does not need one.
class CarDoorsTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        if (HasFatalFailure())
            return;
        // The tables must be ready before the car is made at the end, as it takes its handling,
        // and with it its doors, from them.
        CTraffic::Init();
        CHandlingTable::Init();
        CCar::Init();
        Events().clear();
        // Starts from empty links, unlike a fixture that extends the ones it finds, so the audio
        // link is the only one set.
        CVehicleLinks links;
        links.queueAudioEvent = [](int32_t, int32_t event, float parameter) { Events().push_back({event, parameter}); };
        CVehicle::SetLinks(links);
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarModel);
        model->handlingId = kHandlingIndex;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(), 0, 0);
        // The collision model is allocated here and handed over with true; the ped model further
        // down uses a static one and passes false.
        model->SetColModel(col, true);
        mCar = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
    }
    void TearDown() override
    {
        // Entities leave the world before they are deleted. Some tests have already taken theirs
        // out, so RemoveEntity has to accept one that is no longer there.
        for (CEntity* entity : mPlaced) {
            CWorld::RemoveEntity(entity);
            delete entity;
        }
        // The car goes while the tables and the models it was made from still exist.
        delete mCar;
        // Empty links again, so that no later test reports its sounds to this list.
        CVehicle::SetLinks(CVehicleLinks{});
        // CarDoorExitTest changes a handling value through its car, so the table is set up afresh
        // for whoever comes next.
        CHandlingTable::Init();
        CTraffic::Init();
        CCar::Shutdown();
        PhysicsWorld::TearDown();
    }

    // Reads mCar, which after ClumpCar is the clump car.
    float Ratio(int32_t door) const { return mCar->m_aDoors[door].GetAngleOpenRatio(); }

    // A car of the fixture clump (its left front door frame at (-1, 0.3, 0.2), the right front
    // one at the root, no bonnet or boot frames).
    CCar* ClumpCar()
    {
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kClumpCarModel);
        model->SetName("doorcar");
        model->vehicleKind = VEHICLE_KIND_CAR;
        model->handlingId = kHandlingIndex;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(), 0, 0);
        model->SetColModel(col, true);
        const std::vector<uint8_t> bytes = test::carclump::CarClump();
        test::ReadStream stream(bytes);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kClumpCarModel));
        // Any pointer a test took to the plain car is dead from here on.
        delete mCar;
        // Made after the clump is loaded, because the car finds its component frames in it.
        mCar = new CCar(kClumpCarModel, VEHICLE_CREATION_MISSION);
        return mCar;
    }

    // Places an entity in the world and takes over its ownership, so a test may remove it from the
    // world but must not delete it.
    template <class T> T* Put(T* entity, int32_t model, const CVector& at)
    {
        Add(entity, model, at);
        mPlaced.push_back(entity);
        return entity;
    }

    // Owned here, and deleted without being taken out of the world; a fixture that adds it to the
    // world must remove it first.
    CCar* mCar = nullptr;
    std::vector<CEntity*> mPlaced;
};

TEST_F(CarDoorsTest, ADoorFollowsTheClipsTimeOnlyTheWayTheClipMovesIt)
{
    // Each row sets the door to one ratio, runs the clip at one time and names the ratio expected
    // after. The opening rows fit a straight ramp from 0.66 to 0.8: at 0.73 the door is at 0.07 /
    // 0.14 = 0.5, and past 0.8 it is fully open. The closing rows fit one from 0.2 to 0.63, with
    // 0.415 as its middle.
    struct Case
    {
        const char* what;
        int32_t component, clip;
        // Where before equals after, the clip must leave the door alone, either because the time
        // is on or outside a bound or because the move would go the wrong way. The van's rear door
        // row goes from 0.9 down to 0.5, so that clip sets the ratio by its time whatever it was.
        float time, before, after;
    } const cases[] = {
        {"opening on its bound", CAR_DOOR_LF, CLIP_CAR_OPEN_LHS, 0.8f, 0.0f, 0.0f},
        {"opening past it", CAR_DOOR_LF, CLIP_CAR_OPEN_LHS, 0.81f, 0.0f, 1.0f},
        {"opening midway", CAR_DOOR_RF, CLIP_CAR_OPEN_RHS, 0.73f, 0.0f, 0.5f},
        {"opening never closes", CAR_DOOR_RF, CLIP_CAR_OPEN_RHS, 0.73f, 0.8f, 0.8f},
        {"before the opening", CAR_DOOR_LF, CLIP_CAR_QJACK, 0.66f, 0.3f, 0.3f},
        {"closing midway", CAR_DOOR_LF, CLIP_CAR_CLOSEDOOR_LHS, 0.415f, 1.0f, 0.5f},
        {"closing never opens", CAR_DOOR_LF, CLIP_CAR_CLOSEDOOR_LHS, 0.415f, 0.2f, 0.2f},
        {"closed past the end", CAR_DOOR_LR, CLIP_CAR_CLOSEDOORL_LHS, 0.7f, 0.6f, 0.0f},
        {"a pull-out opens fully", CAR_DOOR_RR, CLIP_CAR_PULLOUT_RHS, 0.1f, 0.0f, 1.0f},
        {"the roll first opens", CAR_DOOR_LF, CLIP_CAR_ROLLDOOR, 0.25f, 0.2f, 0.5f},
        {"then closes", CAR_DOOR_LF, CLIP_CAR_ROLLDOOR, 0.775f, 1.0f, 0.5f},
        {"getting out opens", CAR_DOOR_LF, CLIP_CAR_GETOUT_LHS, 0.5f, 0.0f, 1.0f},
        {"a van's rear door", CAR_DOOR_LR, CLIP_VAN_OPENL, 0.46f, 0.9f, 0.5f},
        {"the time as the ratio", CAR_DOOR_RF, CLIP_NONE, 0.25f, 0.0f, 0.25f},
        {"another clip", CAR_DOOR_LF, CLIP_CAR_SIT, 0.5f, 0.4f, 0.4f},
        {"no side door", CAR_BONNET, CLIP_CAR_OPEN_LHS, 0.9f, 0.0f, 0.0f},
        {"closing on its bound", CAR_DOOR_RF, CLIP_CAR_CLOSEDOOR_RHS, 0.63f, 0.9f, 0.9f},
        {"the roll on its turn", CAR_DOOR_LF, CLIP_CAR_ROLLDOORLO, 0.6f, 0.7f, 0.7f},
        {"the roll shut past it", CAR_DOOR_LF, CLIP_CAR_ROLLDOORLO, 0.96f, 0.7f, 0.0f},
        {"getting out on its bound", CAR_DOOR_RF, CLIP_CAR_GETOUTL_RHS, 0.06f, 0.2f, 0.2f},
        {"the coach's door", CAR_DOOR_LF, CLIP_COACH_OUTL, 0.15f, 0.0f, 0.5f},
        {"the coach's door at once", CAR_DOOR_RF, CLIP_COACH_OPNR, 0.8001f, 0.0f, 1.0f},
        {"slammed shut", CAR_DOOR_RF, CLIP_CAR_CLOSE_RHS, 0.165f, 1.0f, 0.5f},
        {"a van's rear door shut", CAR_DOOR_RR, CLIP_VAN_CLOSE, 0.65f, 1.0f, 0.5f},
        {"a van's door to get out", CAR_DOOR_RR, CLIP_VAN_GETOUT, 0.55f, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t door = DoorOf(c.component);
        // Sets the door's record directly, which makes no sound.
        mCar->m_aDoors[door].Open(c.before);
        mCar->ProcessOpenDoor(c.component, c.clip, c.time);
        EXPECT_NEAR(Ratio(door), c.after, 1e-4f);
    }
}

TEST_F(CarDoorsTest, AMissingDoorIgnoresEveryClipAndASwingingDoorClosedIsClosed)
{
    // Clips of the opening, closing, rolling, pulling out and getting out kinds, with the coach's,
    // the van's and none at all, so that each way of moving a door is tried on the missing one.
    const int32_t clips[] = {CLIP_CAR_QJACK,    CLIP_CAR_OPEN_LHS,   CLIP_CAR_PULLOUT_RHS, CLIP_CAR_CLOSEDOOR_LHS,
                             CLIP_CAR_ROLLDOOR, CLIP_CAR_GETOUT_LHS, CLIP_CAR_CLOSE_LHS,   CLIP_COACH_OPNL,
                             CLIP_COACH_OUTL,   CLIP_VAN_OPENL,      CLIP_VAN_CLOSEL,      CLIP_VAN_GETOUTL,
                             CLIP_NONE};
    // Status 3 is a missing door.
    mCar->m_damageState.SetDoorStatus(CARDOOR_FRONT_LEFT, 3);
    // Neither shut nor fully open, so a clip that moves the door either way would show.
    mCar->m_aDoors[CARDOOR_FRONT_LEFT].Open(0.4f);
    for (int32_t clip : clips) {
        for (float time : {0.05f, 0.25f, 0.5f, 0.7f, 0.9f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "clip " << clip << " at " << time);
            mCar->ProcessOpenDoor(CAR_DOOR_LF, clip, time);
            EXPECT_NEAR(Ratio(CARDOOR_FRONT_LEFT), 0.4f, 1e-6f);
        }
    }
    EXPECT_TRUE(Events().empty()) << "a missing door makes no sound";
    EXPECT_TRUE(mCar->IsDoorMissing(CARDOOR_FRONT_LEFT));
    // The ratio is still 0.4, so this answer comes from the status and not from the angle.
    EXPECT_TRUE(mCar->IsDoorFullyOpen(CARDOOR_FRONT_LEFT)) << "a missing door counts as open";
    EXPECT_TRUE(mCar->IsDoorReady(CARDOOR_FRONT_LEFT));

    // Status 2 is a door swinging loose. Opening must not change it, and shutting it fully must
    // bring it back to 0.
    mCar->m_damageState.SetDoorStatus(CARDOOR_FRONT_RIGHT, 2);
    mCar->ProcessOpenDoor(CAR_DOOR_RF, CLIP_CAR_OPEN_RHS, 0.9f);
    EXPECT_TRUE(mCar->IsDoorFullyOpen(CARDOOR_FRONT_RIGHT));
    EXPECT_FALSE(mCar->IsDoorClosed(CARDOOR_FRONT_RIGHT));
    EXPECT_EQ(mCar->m_damageState.GetDoorStatus(CARDOOR_FRONT_RIGHT), 2) << "opening leaves it swinging";
    // A time past the end of the closing, so the door lands exactly on 0, which is what clears the
    // swinging status.
    mCar->ProcessOpenDoor(CAR_DOOR_RF, CLIP_CAR_CLOSEDOOR_RHS, 1.0f);
    EXPECT_TRUE(mCar->IsDoorClosed(CARDOOR_FRONT_RIGHT));
    EXPECT_EQ(mCar->m_damageState.GetDoorStatus(CARDOOR_FRONT_RIGHT), 0);
}

// A sound belongs to leaving 0 or arriving at 0, not to movement as such: 0 to 0.1 sounds, 1 to
// 0.4 does not, 0.05 to 0 does.
TEST_F(CarDoorsTest, ADoorSoundsOnceWhenItOpensAndWhenItShutsFromAnyRatio)
{
    struct Case
    {
        const char* what;
        float before, ratio;
        bool opens, shuts;
    } const cases[] = {
        {"a closed door opening a little", 0.0f, 0.1f, true, false},
        {"a closed door opening fully", 0.0f, 1.0f, true, false},
        {"an open door opening further", 0.5f, 1.0f, false, false},
        {"an open door half shut", 1.0f, 0.4f, false, false},
        {"a fully open door shut", 1.0f, 0.0f, false, true},
        {"a door ajar shut", 0.05f, 0.0f, false, true},
        {"a closed door closed", 0.0f, 0.0f, false, false},
    };
    for (int32_t door : {CARDOOR_BONNET, CARDOOR_FRONT_RIGHT, CARDOOR_REAR_RIGHT}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", door " << door);
            mCar->m_aDoors[door].Open(c.before);
            Events().clear();
            // The component stays the same for all three doors, so ratio and sound must follow the
            // door number.
            mCar->OpenDoor(CAR_DOOR_RF, door, c.ratio);
            // No row both opens and shuts, so at most one event is expected and the order of the
            // two additions does not matter.
            std::vector<DoorEvent> expected;
            if (c.opens)
                expected.push_back({6 + door, 0.0f});
            if (c.shuts)
                expected.push_back({door, 0.0f});
            EXPECT_EQ(Events(), expected);
            EXPECT_NEAR(Ratio(door), c.ratio, 1e-6f);
        }
    }

    // A whole entry: the opening clip, then the closing one, frame by frame.
    Events().clear();
    // This door was not among those moved above, so it starts shut. Steps of 0.02 move it over
    // several frames, yet only the first move away from 0 may sound.
    for (float t = 0.0f; t <= 1.0f; t += 0.02f)
        mCar->ProcessOpenDoor(CAR_DOOR_LF, CLIP_CAR_OPEN_LHS, t);
    for (float t = 0.0f; t <= 1.0f; t += 0.02f)
        mCar->ProcessOpenDoor(CAR_DOOR_LF, CLIP_CAR_CLOSEDOOR_LHS, t);
    // Exactly one opening and one shutting sound for the whole entry, in that order.
    EXPECT_EQ(Events(), (std::vector<DoorEvent>{{6 + CARDOOR_FRONT_LEFT, 0.0f}, {CARDOOR_FRONT_LEFT, 0.0f}}));
}

TEST_F(CarDoorsTest, ADoorOutsideTheCarsDoorsReadsClosedAndChangesNothing)
{
    // One below the range, the first number past its end, and one far beyond.
    for (int32_t door : {-1, CCar::kDoors, 40}) {
        SCOPED_TRACE(door);
        mCar->OpenDoor(CAR_DOOR_LF, door, 1.0f);
        EXPECT_TRUE(mCar->IsDoorClosed(door));
        EXPECT_TRUE(mCar->IsDoorReady(door));
        EXPECT_FALSE(mCar->IsDoorFullyOpen(door));
        EXPECT_FALSE(mCar->IsDoorMissing(door));
    }
    // Makes sure that the calls above did not reach a door inside the range either.
    for (int32_t door = 0; door < CCar::kDoors; door++)
        EXPECT_TRUE(mCar->IsDoorClosed(door)) << door;
    EXPECT_TRUE(Events().empty());
}

// The mask has a bit for each side door, as the rows show: 1 left front, 2 left rear, 4 right
// front, 8 right rear. Only the door's own bit keeps it from being ready: 7 sets the other three
// and leaves the right rear free.
TEST_F(CarDoorsTest, AnOpenDoorIsReadyUnlessAPedGetsInThroughIt)
{
    struct Case
    {
        int32_t door;
        uint8_t entering;
        bool ready;
    } const cases[] = {
        {CARDOOR_FRONT_LEFT, 0, true},   {CARDOOR_FRONT_LEFT, 1, false}, {CARDOOR_FRONT_LEFT, 4, true},
        {CARDOOR_FRONT_RIGHT, 4, false}, {CARDOOR_REAR_LEFT, 2, false},  {CARDOOR_REAR_RIGHT, 8, false},
        {CARDOOR_REAR_RIGHT, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        // Half open, so the door is neither closed, which would always be ready, nor fully open.
        mCar->m_aDoors[c.door].Open(0.5f);
        mCar->m_nDoorsInUseEntering = c.entering;
        EXPECT_EQ(mCar->IsDoorReady(c.door), c.ready);
        EXPECT_FALSE(mCar->IsDoorFullyOpen(c.door));
        // The mask is still set here, so a shut door is ready even while a ped is getting in.
        mCar->m_aDoors[c.door].Open(0.0f);
        EXPECT_TRUE(mCar->IsDoorReady(c.door)) << "a closed door is always ready";
    }
}

const CVector kAboutZ(0.0f, 0.0f, 1.0f);

// True if every atomic on the frame has the flag that keeps it from being culled, which shows the
// door's inside. A frame without atomics fails, or it would pass with nothing looked at.
bool AllShowInside(kit::Frame* frame)
{
    const std::vector<uint32_t> flags = AtomicFlags(frame);
    if (flags.empty())
        return false;
    for (uint32_t word : flags)
        if (!(word & VEHICLE_ATOMIC_NEVER_CULL))
            return false;
    return true;
}
// True for a frame without atomics as well, so the test first asserts that the door's frame has
// some.
bool NoneShowInside(kit::Frame* frame)
{
    for (uint32_t word : AtomicFlags(frame))
        if (word & VEHICLE_ATOMIC_NEVER_CULL)
            return false;
    return true;
}

TEST_F(CarDoorsTest, AnOpenDoorsFrameTurnsAboutItsHingeWhereItStandsAndShowsItsInside)
{
    CCar* car = ClumpCar();
    kit::Frame* left = car->m_apComponentFrames[CAR_DOOR_LF];
    ASSERT_NE(left, nullptr);
    ASSERT_FALSE(AtomicFlags(left).empty()) << "the door's looks are on its frame";
    // Read before the door first moves. Each turn below is checked against this place, as the
    // hinge must stay where it is.
    const kit::V3d at = kit::FrameGetMatrix(left)->pos;
    const CVector hinge(at.x, at.y, at.z);
    EXPECT_FLOAT_EQ(hinge.x, -1.0f);
    EXPECT_FLOAT_EQ(hinge.y, 0.3f);
    EXPECT_FLOAT_EQ(hinge.z, 0.2f);
    EXPECT_TRUE(NoneShowInside(left));

    const float open = car->m_aDoors[CARDOOR_FRONT_LEFT].GetOpenAngle();
    // Makes sure that the turn is large enough for the checks below to mean something.
    ASSERT_LT(open, -1.0f);
    car->OpenDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, 1.0f);
    test::ExpectFrameTurned(left, kAboutZ, open, hinge);
    EXPECT_TRUE(AllShowInside(left));
    car->OpenDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, 0.5f);
    // The angle grows evenly with the ratio: half of -1.256637 is about -0.628.
    test::ExpectFrameTurned(left, kAboutZ, 0.5f * open, hinge);
    EXPECT_TRUE(AllShowInside(left));
    // Shut: square again; the inside is hidden once the closed door is moved next.
    car->OpenDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, 0.0f);
    test::ExpectFrameTurned(left, kAboutZ, 0.0f, hinge);
    car->OpenDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, 0.0f);
    EXPECT_TRUE(NoneShowInside(left));

    // The hinge's axis comes from the door's record.
    kit::Frame* right = car->m_apComponentFrames[CAR_DOOR_RF];
    ASSERT_NE(right, nullptr);
    const kit::V3d rightPos = kit::FrameGetMatrix(right)->pos;
    const CVector rightAt(rightPos.x, rightPos.y, rightPos.z);
    const struct
    {
        uint8_t axis;
        CVector about;
    } axes[] = {{CAR_DOOR_AXIS_X, CVector(1, 0, 0)}, {CAR_DOOR_AXIS_Y, CVector(0, 1, 0)}, {CAR_DOOR_AXIS_Z, kAboutZ}};
    for (const auto& a : axes) {
        SCOPED_TRACE(int(a.axis));
        // The axis is changed while the door is shut, so each turn starts from a square frame.
        car->m_aDoors[CARDOOR_FRONT_RIGHT].m_nAxis = a.axis;
        car->OpenDoor(CAR_DOOR_RF, CARDOOR_FRONT_RIGHT, 1.0f);
        test::ExpectFrameTurned(right, a.about, car->m_aDoors[CARDOOR_FRONT_RIGHT].GetOpenAngle(), rightAt);
        // Shut again before the next axis is set, or the frame would carry over the turn about the
        // old one.
        car->OpenDoor(CAR_DOOR_RF, CARDOOR_FRONT_RIGHT, 0.0f);
    }

    // Doors whose frames the model lacks still open, close and sound.
    ASSERT_EQ(car->m_apComponentFrames[CAR_BONNET], nullptr);
    ASSERT_EQ(car->m_apComponentFrames[CAR_BOOT], nullptr);
    // The doors moved above have left sounds in the list.
    Events().clear();
    car->OpenDoor(CAR_BONNET, CARDOOR_BONNET, 1.0f);
    car->OpenDoor(CAR_BOOT, CARDOOR_BOOT, 0.5f);
    EXPECT_NEAR(Ratio(CARDOOR_BONNET), 1.0f, 1e-6f);
    EXPECT_NEAR(Ratio(CARDOOR_BOOT), 0.5f, 1e-6f);
    car->OpenDoor(CAR_BONNET, CARDOOR_BONNET, 0.0f);
    EXPECT_TRUE(car->IsDoorClosed(CARDOOR_BONNET));
    // The boot is left half open, so it has an opening sound but no shutting one.
    EXPECT_EQ(Events(),
              (std::vector<DoorEvent>{{6 + CARDOOR_BONNET, 0.0f}, {6 + CARDOOR_BOOT, 0.0f}, {CARDOOR_BONNET, 0.0f}}));
    // ...and a door number outside the car's turns no frame.
    car->OpenDoor(CAR_DOOR_LF, CCar::kDoors, 1.0f);
    // The component was a real one, so its frame could have been turned; it must still be square.
    test::ExpectFrameTurned(left, kAboutZ, 0.0f, hinge);
}

// ---- the way out at a door ------------------------------------------------------------------------

// The plain car at (0, 0, 1) on a floor at z 0, its front seat 0.5 right of and 0.5 ahead of its
// centre and the ped's point 1.0 further out: the way out at the right front door ends at
// (1.5, 0.5, 1), at the left at (-1.5, 0.5, 1).
class CarDoorExitTest : public CarDoorsTest
{
protected:
    void SetUp() override
    {
        CarDoorsTest::SetUp();
        if (HasFatalFailure())
            return;
        auto* model = static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kCarModel));
        // The seats are given for the right side, and the left doors use them mirrored. The exit's
        // x is 0.5 for the seat plus 1.0 for the offset, 1.5 in all.
        model->dummyPositions[2] = CVector(0.5f, 0.5f, 0.0f);   // the front seat
        model->dummyPositions[3] = CVector(0.5f, -0.5f, 0.0f);  // the back seat
        mCar->m_pHandling->m_fSeatOffsetDistance = 1.0f;
        mCar->matrix.SetTranslate(0.0f, 0.0f, 1.0f);
        // Added only after it has been placed. The tests that move it later take it out, set the
        // matrix and add it again, so that the world never holds it under an old place.
        CWorld::AddEntity(mCar);
        DeclareFloorModel(kFloorModel, 50.0f);
        // The ground under the car, without which no way out would count as clear.
        Put(new CBuilding(), kFloorModel, CVector(0.0f, 0.0f, 0.0f));
        // Only the models are declared here; each test puts in the obstacles it needs.
        DeclareFloorModel(kCeilingModel, 30.0f);
        // A wall across the right side's way out, 1.8 out from the car's centre.
        SolidBox(kWallModel, CVector(-0.1f, -3.0f, -0.5f), CVector(0.1f, 3.0f, 3.0f));
        SolidBox(kPostModel, CVector(-0.1f, -0.1f, -0.5f), CVector(0.1f, 0.1f, 3.0f));
        CPedModelInfo* ped = CModelInfoStore::AddPedModel(kPedModel);
        // A static collision model shared with other tests, so it is passed with false and not
        // given away.
        ped->SetColModel(&CCollisionTests::pedModel, false);
    }
    void TearDown() override
    {
        // The base deletes the car without removing it, so it has to leave the world here.
        if (mCar)
            CWorld::RemoveEntity(mCar);
        CarDoorsTest::TearDown();
    }

    // A building model of one solid box.
    static void SolidBox(int32_t id, const CVector& min, const CVector& max)
    {
        CColModel* col = DeclareBoxModel(id, min, max);
        // The box fills the declared bounds. The count is set together with the array, as it says
        // how many entries may be read.
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(min, max, 0, 0);
        col->numBoxes = 1;
    }
};

TEST_F(CarDoorExitTest, TheWayOutNeedsAFreeLineRoomToStandHeadRoomAndGround)
{
    // The distances below are all worked out from this point, so the test stops if it is
    // elsewhere.
    ASSERT_NEAR(CPed::GetDoorPosition(mCar, CAR_DOOR_RF).x, 1.5f, 1e-5f);
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr)) << "the car itself is no obstacle";
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_LF, nullptr));
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_RR, nullptr));
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_BONNET, nullptr)) << "no side door";

    // A ceiling 0.7 above the point leaves head room; 0.5 above does not.
    CBuilding* ceiling = Put(new CBuilding(), kCeilingModel, CVector(0.0f, 0.0f, 1.7f));
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr));
    // Out, moved and in again, so that the world files the ceiling at its new height.
    CWorld::RemoveEntity(ceiling);
    ceiling->matrix.SetTranslate(0.0f, 0.0f, 1.5f);
    CWorld::AddEntity(ceiling);
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr));
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_DOOR_LF, nullptr));
    CWorld::RemoveEntity(ceiling);

    // A ped where the ped would stand blocks nothing: it is the one coming to get in as often as not.
    CPed* ped = Put(new CPed(PEDTYPE_CIVMALE), kPedModel, CVector(-1.6f, 0.5f, 1.0f));
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_LF, nullptr));
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr));
    // Taken out so that only the wall is left to account for what follows.
    CWorld::RemoveEntity(ped);

    // A wall across the right side's way out blocks that side only.
    CBuilding* wall = Put(new CBuilding(), kWallModel, CVector(1.9f, 0.0f, 0.0f));
    // The wall's near face is at 1.9 - 0.1 = 1.8, beyond the point at 1.5. The line to the point
    // is therefore free, and it is the room to stand that is missing.
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr));
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_LF, nullptr));
    // The offset is in the left doors' axes: +x is inward there, and mirrored inward at the right.
    const CVector inward(0.6f, 0.0f, 0.0f);
    const CVector outward(-0.6f, 0.0f, 0.0f);
    // The offset brings the point in to 1.5 - 0.6 = 0.9, well clear of the wall; the outward one
    // takes it to 2.1, on the wall's far side.
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_RF, &inward));
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_DOOR_RF, &outward));
    CWorld::RemoveEntity(wall);

    // A post the sphere at the point does not reach, on the line from the seat to it.
    Put(new CBuilding(), kPostModel, CVector(1.0f, 2.0f, 0.0f));
    // Moves the point to (1.5, 3.5). The line from the seat at (0.5, 0.5) then crosses y 2.0 at x
    // 1.0, right through the post, while the post stays about 1.6 from the point itself.
    const CVector ahead(0.0f, 3.0f, 0.0f);
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_DOOR_RF, &ahead));
    // The left door's line runs on the other side of the car, away from the post.
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_LF, &ahead));
    // Without the offset the line does not go near the post, so the post alone does not shut the
    // door's way out.
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr));
}

TEST_F(CarDoorExitTest, ACarOnItsRoofNeedsMoreHeadRoomAndACarOverNothingHasNoWayOut)
{
    CBuilding* ceiling = Put(new CBuilding(), kCeilingModel, CVector(0.0f, 0.0f, 1.9f));
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr)) << "0.9 above the point";
    CWorld::RemoveEntity(mCar);
    // Half a turn about y puts the car on its roof. The position is written afterwards, so it
    // holds whatever the turn leaves there.
    mCar->matrix.SetRotateY(3.1415927f);
    mCar->matrix.position = CVector(0.0f, 0.0f, 1.0f);
    CWorld::AddEntity(mCar);
    // Confirms that the car really is upside down before its exits are judged.
    ASSERT_LT(mCar->matrix.GetUp().z, 0.0f);
    // The point is now at 1.5 and the ceiling at 1.9, which leaves 0.4, less than the 0.5 already
    // found too little for a car on its wheels.
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr)) << "the point rises by 0.5";
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_DOOR_LF, nullptr));
    CWorld::RemoveEntity(ceiling);
    // With the ceiling gone the way is clear, so lying on the roof does not block a door by
    // itself.
    EXPECT_TRUE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr));

    // Far off the floor, over nothing.
    CWorld::RemoveEntity(mCar);
    // Well off the floor's edge, so the one thing missing is ground.
    mCar->matrix.SetTranslate(300.0f, 300.0f, 1.0f);
    CWorld::AddEntity(mCar);
    EXPECT_FALSE(mCar->IsDoorExitClear(CAR_DOOR_RF, nullptr));
}

// ---- the automatic front doors ----------------------------------------------------------------------

TEST_F(CarDoorsTest, TheAutomaticDoorsShutOverTheirLastHalfSecondUnlessInUseOrMissing)
{
    // A fixed clock, so that the times below can be given as plain numbers.
    CTimer::timeInMilliseconds = 10000;
    mCar->OpenDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, 1.0f);
    mCar->OpenDoor(CAR_DOOR_RF, CARDOOR_FRONT_RIGHT, 1.0f);
    // Sets only the times, from now to now plus 2000; the doors were opened by hand above.
    mCar->OpenAutoDoors(2000, false);
    EXPECT_EQ(mCar->m_nAutoDoorsOpenTime, 10000u);
    EXPECT_EQ(mCar->m_nAutoDoorsCloseTime, 12000u);

    // Over the last 500 ms the ratio is the time left divided by 500: at 11750 it is 250 / 500 =
    // 0.5, at 11900 100 / 500 = 0.2. At 11499 there are 501 ms left and the door is still fully
    // open.
    struct Step
    {
        uint32_t now;
        float left, right;
    } const steps[] = {
        {11000, 1.0f, 1.0f},  // still open
        {11499, 1.0f, 1.0f},
        {11750, 0.5f, 1.0f},  // the right door in use stays open
        {11900, 0.2f, 1.0f},
    };
    // Bit 4 is the right front door, so only the left one may follow the clock.
    mCar->m_nDoorsInUseEntering = 4;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        CTimer::timeInMilliseconds = step.now;
        mCar->ProcessAutoDoors();
        EXPECT_NEAR(Ratio(CARDOOR_FRONT_LEFT), step.left, 1e-5f);
        EXPECT_NEAR(Ratio(CARDOOR_FRONT_RIGHT), step.right, 1e-5f);
    }
    // At the close time both free doors shut and the times are cleared.
    mCar->m_nDoorsInUseEntering = 0;
    Events().clear();
    // Exactly the close time, which already counts as over. The right door, held until now, goes
    // from fully open to shut in one call.
    CTimer::timeInMilliseconds = 12000;
    mCar->ProcessAutoDoors();
    EXPECT_TRUE(mCar->IsDoorClosed(CARDOOR_FRONT_LEFT));
    EXPECT_TRUE(mCar->IsDoorClosed(CARDOOR_FRONT_RIGHT));
    EXPECT_EQ(Events(), (std::vector<DoorEvent>{{CARDOOR_FRONT_LEFT, 0.0f}, {CARDOOR_FRONT_RIGHT, 0.0f}}));
    EXPECT_EQ(mCar->m_nAutoDoorsOpenTime, 0u);
    EXPECT_EQ(mCar->m_nAutoDoorsCloseTime, 0u);
    // Then nothing until they are opened again.
    mCar->OpenDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, 1.0f);
    // Far past any close time, but with both times at 0 no wait is running, so the door stays
    // open.
    CTimer::timeInMilliseconds = 20000;
    mCar->ProcessAutoDoors();
    EXPECT_NEAR(Ratio(CARDOOR_FRONT_LEFT), 1.0f, 1e-6f);
}

TEST_F(CarDoorsTest, AClosedAutomaticDoorEndsTheWaitAndEarlyDoorsCloseSooner)
{
    // Early: opened as if half a second ago, for at least a second.
    CTimer::timeInMilliseconds = 10000;
    mCar->OpenAutoDoors(200, true);
    EXPECT_EQ(mCar->m_nAutoDoorsOpenTime, 9500u);
    // The 200 asked for is raised to 1000 and counted from the earlier open time: 9500 + 1000 =
    // 10500.
    EXPECT_EQ(mCar->m_nAutoDoorsCloseTime, 10500u);

    // The left door shut already, the right one open, the rear one untouched, a missing one kept.
    mCar->OpenDoor(CAR_DOOR_RF, CARDOOR_FRONT_RIGHT, 1.0f);
    // Opened to show that only the front doors are handled.
    mCar->OpenDoor(CAR_DOOR_LR, CARDOOR_REAR_LEFT, 1.0f);
    // 400 ms before the close time the right door would only have begun to shut. The left door
    // being closed moves the close time up to now, and the right one shuts in the same call.
    CTimer::timeInMilliseconds = 10100;
    mCar->ProcessAutoDoors();
    EXPECT_EQ(mCar->m_nAutoDoorsCloseTime, 10100u) << "a closed door ends the wait";
    EXPECT_TRUE(mCar->IsDoorClosed(CARDOOR_FRONT_RIGHT));
    EXPECT_NEAR(Ratio(CARDOOR_REAR_LEFT), 1.0f, 1e-6f);
    CTimer::timeInMilliseconds = 10120;
    // The call that ended the wait left the times standing; this later one clears them.
    mCar->ProcessAutoDoors();
    EXPECT_EQ(mCar->m_nAutoDoorsOpenTime, 0u);

    mCar->m_damageState.SetDoorStatus(CARDOOR_FRONT_LEFT, 3);
    // A ratio other than 0, so that shutting the missing door would show.
    mCar->m_aDoors[CARDOOR_FRONT_LEFT].Open(0.7f);
    mCar->OpenAutoDoors(1000, false);
    // The wait was started at 10120 for 1000 ms and ended at 11120, so a door still on its hinges
    // would be shut by now.
    CTimer::timeInMilliseconds = 11500;
    mCar->ProcessAutoDoors();
    EXPECT_NEAR(Ratio(CARDOOR_FRONT_LEFT), 0.7f, 1e-6f) << "a missing door is left alone";
}

}  // namespace
