// The cinematic camera (its shot sequence, the shots' places and ends, the police car it looks
// from, the fallback when nothing can be set up) and the train ride camera (its node files with
// their limits, the node the train is in, standing and moving trains).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "camera/Camera.h"
#include "camera/ViewWorld.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "platform/os/Files.h"
#include "support/TempFolder.h"
#include "support/TrainNodesWriter.h"
#include "vehicles/Train.h"

namespace {

using test::ExpectNear;

// The car, boat and train numbers get no shape from this fixture, while the lid and the wall get
// theirs from DeclareWalls in SetUp. A case brings the lid or the wall into the world with Build.
constexpr int32_t kCarModel = 751;
constexpr int32_t kBoatModel = 752;
constexpr int32_t kTrainModel = 753;
constexpr int32_t kLidModel = 754;   // a slab from z 6 to 7 over everything near
constexpr int32_t kWallModel = 755;  // across x at y 3..3.5, tall

// Adds a temporary folder and two blocking shapes to the view world. The helpers place a vehicle
// and, for the player's own vehicle or a train, make it the camera's target. The cases then call
// the camera's steps directly and read back the mode, target and source it asked for. The train
// cases write their node files into the folder first, because the camera loads them from data/ by
// name.
class CinematicCamera : public test::ViewWorld
{
protected:
    void SetUp() override
    {
        ViewWorld::SetUp();
        // A fatal failure inside ViewWorld::SetUp returns only from that function, so it has to be
        // asked about here before going on with a world that is half set up.
        if (HasFatalFailure())
            return;
        mFolder.MakeFolder("data");
        // The temporary folder becomes the current one before CFileAccess starts, so that the
        // relative data/ paths of the node files lead into it.
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        DeclareWalls(kLidModel, {{CVector(-80.0f, -80.0f, 6.0f), CVector(80.0f, 80.0f, 7.0f)}});
        DeclareWalls(kWallModel, {{CVector(-40.0f, 3.0f, 0.0f), CVector(40.0f, 3.5f, 20.0f)}});
        // The shots that ride on a car look from here at it.
        TheCamera.GetActiveView().source = CVector(0.0f, -3.0f, 2.0f);
    }

    void TearDown() override
    {
        // The cinematic camera puts its help text in CHud's static storage, which would otherwise
        // outlive the case. The fixture's own parts go down before the world beneath them.
        CHud::ClearTexts();
        CFileAccess::Shutdown();
        ViewWorld::TearDown();
    }

    // The player at the wheel of a new car (or boat) at the point, facing +y.
    CVehicle* Drive(int32_t model, int32_t kind, const CVector& at)
    {
        CVehicle* vehicle = MakeVehicle(model, kind, CVector(), at);
        // The ped's state, the flag and the vehicle pointer are set together so that they agree
        // that the player is driving.
        player.m_nPedState = PED_DRIVING;
        player.m_bInVehicle = 1;
        player.m_pVehicle = vehicle;
        TheCamera.targetEntity = vehicle;
        return vehicle;
    }

    // A police car at the point, facing the way given.
    CVehicle* LawCar(const CVector& at, float heading, bool officer = true)
    {
        // The camera's target is left alone here, unlike in Drive and Train. A case that finds the
        // police car as the target therefore knows that the shot put it there.
        CVehicle* car = MakeVehicle(kCarModel, VEHICLE_KIND_CAR, CVector(), at);
        car->matrix.SetRotateZOnly(heading);
        car->m_bLawOfficerAboard = officer;
        return car;
    }

    // A train moving along +y at the given speed, 0 for a standing one. The track picks the node
    // list: 0 is served from Train.dat and 1 from Train2.dat. It is built with new and not through
    // MakeVehicle, so it is entered in made by hand.
    CTrain* Train(const CVector& at, float speed, uint8_t track = 0)
    {
        auto* train = new CTrain(kTrainModel, VEHICLE_CREATION_MISSION);
        train->matrix.SetTranslate(at.x, at.y, at.z);
        train->moveSpeed = CVector(0.0f, speed, 0.0f);
        train->m_nTrackId = track;
        made.push_back(train);
        TheCamera.targetEntity = train;
        return train;
    }

    // The name is given with its extension, while LoadTrainNodes takes it without: "Train.dat"
    // here is "Train" there.
    void WriteNodes(const char* name, const std::vector<test::TrainNodeFixture>& nodes)
    {
        mFolder.WriteFile(std::string("data/") + name, test::WriteTrainNodeText(nodes));
    }

    test::TempFolder mFolder;
};

// ---- the cinematic shots ------------------------------------------------------------------------------

TEST_F(CinematicCamera, AStandingPlayersShotsAreAheadAlongXAndTheirGroundIsFound)
{
    // A shot's place is so far ahead along the direction of travel, so far to the side, and at a
    // height. Type 1 is 20 ahead and 3 to the right: standing, that is (20, -3), and driving north
    // it turns into (3, 20). Type 5 is 30 ahead and 6 to the left, so (30, 6) becomes (-6, 30).
    struct Case
    {
        int32_t type;
        CVector speed;  // of the player's car
        CVector offset;  // the fixed view's source, the car at (0, 0, 1) over the ground at 0
    };
    // Standing still the velocity normalises to +x, the right side -y; driving north, +y and +x.
    const Case cases[] = {
        {1, CVector(), CVector(20.0f, -3.0f, 1.5f)},
        {2, CVector(), CVector(16.0f, -2.5f, 0.5f)},
        {3, CVector(), CVector(30.0f, -8.0f, 17.0f)},
        {5, CVector(), CVector(30.0f, 6.0f, 3.5f)},
        {1, CVector(0.0f, 0.5f, 0.0f), CVector(3.0f, 20.0f, 1.5f)},
        {5, CVector(0.0f, 0.5f, 0.0f), CVector(-6.0f, 30.0f, 3.5f)},
    };
    CVehicle* car = Drive(kCarModel, VEHICLE_KIND_CAR, CVector(0.0f, 0.0f, 1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " speed " << c.speed.y);
        car->moveSpeed = c.speed;
        // Cleared for each row, as the FixedPoint left by the row before would satisfy the check
        // below even if this shot asked for nothing.
        TheCamera.requestedMode = 0;
        ASSERT_TRUE(TheCamera.TryCinematicShot(c.type));
        ExpectNear(TheCamera.fixedSource, c.offset, 1e-4f);
        EXPECT_EQ(TheCamera.requestedMode, FixedPoint);
        // Style 2 is the one that cuts, where style 1 blends, so the camera does not glide from
        // one shot's place to the next.
        EXPECT_EQ(TheCamera.switchStyle, 2);
        // Tells who holds the camera: 2 for the cinematic shots, 1 for the train camera and 0 once
        // the view is back with the player.
        EXPECT_EQ(TheCamera.controllerKind, 2);
        EXPECT_EQ(TheCamera.targetEntity, car);
    }
}

TEST_F(CinematicCamera, AWantedLevelOfZeroSkipsThePoliceShotsAndTheSequenceMovesOn)
{
    CVehicle* car = Drive(kCarModel, VEHICLE_KIND_CAR, CVector(0.0f, 0.0f, 1.0f));
    // This car is 10 behind and heading the same way, so it meets the police shots' conditions and
    // only the wanted level decides whether they are used.
    CVehicle* police = LawCar(CVector(0.0f, -10.0f, 1.0f), 0.0f);
    CTimer::timeInMilliseconds = 10000;
    TheCamera.ChooseCinematicMode();
    // The first shot rides on the car; the help text shows.
    EXPECT_EQ(TheCamera.controllerMode, 0);
    EXPECT_EQ(TheCamera.requestedMode, BodyMounted);
    EXPECT_EQ(TheCamera.targetEntity, car);
    EXPECT_TRUE(CCamera::cinematicStarted);
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the text starts with CINCAM and ignores what follows.
    EXPECT_EQ(std::u16string(CHud::helpText).rfind(u"CINCAM", 0), 0u);
    // The call that starts the shot leaves the near clip at 0.9. The mounted shot's 0.6 is there
    // after the next call, while the shot is running.
    EXPECT_FLOAT_EQ(NearClip(), 0.9f);

    // It runs for 5 seconds with the near clip at 0.6.
    CTimer::timeInMilliseconds = 15000;
    TheCamera.ChooseCinematicMode();
    // Exactly 5000 ms after the start at 10000 the shot still holds, as the limit has to be passed
    // and not just reached. The rows below use 15001, the first millisecond that ends it.
    EXPECT_EQ(TheCamera.controllerMode, 0);
    EXPECT_FLOAT_EQ(NearClip(), 0.6f);

    struct Case
    {
        int32_t wanted;
        int32_t place;  // the next place in the sequence after the first shot
        int16_t mode;
        const CEntity* target;
    };
    // Place 1 is the police car's view: without a wanted level the sequence goes on to place 2,
    // the high road-side shot.
    const Case cases[] = {{0, 2, FixedPoint, car}, {2, 1, CarFollow, police}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        player.m_Wanted.level = c.wanted;
        // The sequence's place and start time are static, so the second row would go on from where
        // the first one ended. Both rows start from the first shot, begun at 10000 and 5001 ms old
        // at the call.
        CCamera::cinematicIndex = 0;
        CCamera::cinematicShotStart = 10000;
        TheCamera.targetEntity = car;
        CTimer::timeInMilliseconds = 15001;
        TheCamera.ChooseCinematicMode();
        EXPECT_EQ(TheCamera.controllerMode, c.place);
        EXPECT_EQ(TheCamera.requestedMode, c.mode);
        EXPECT_EQ(TheCamera.targetEntity, c.target);
        // One call ends the old shot, passes over a place that cannot be used and starts the next,
        // whose time counts from this same moment.
        EXPECT_EQ(CCamera::cinematicShotStart, 15001u);
    }
}

TEST_F(CinematicCamera, ThePoliceShotsLookFromTheLastLawCarBehindThePlayerHeadingTheSameWay)
{
    // The first row meets every condition, and each later one breaks a single condition: the side
    // of the player, the heading, the distance or the officer. Headings are in radians, so 0.1 is
    // close enough to the player's 0 and 1.0 is not.
    struct Case
    {
        const char* what;
        CVector at;
        float heading;
        bool officer;
        bool found;
    };
    const Case cases[] = {
        {"behind, the same way", CVector(1.0f, -12.0f, 1.0f), 0.1f, true, true},
        {"ahead", CVector(0.0f, 12.0f, 1.0f), 0.0f, true, false},
        {"behind, turned away", CVector(0.0f, -12.0f, 1.0f), 1.0f, true, false},
        {"behind, 31 away", CVector(0.0f, -31.0f, 1.0f), 0.0f, true, false},
        {"behind, no officer", CVector(0.0f, -12.0f, 1.0f), 0.0f, false, false},
    };
    CVehicle* car = Drive(kCarModel, VEHICLE_KIND_CAR, CVector(0.0f, 0.0f, 1.0f));
    // A level above zero, so that a shot refused below is refused because of the car and not for
    // want of a wanted level.
    player.m_Wanted.level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicle* police = LawCar(c.at, c.heading, c.officer);
        // A shot that is found hands the target to the police car, so each row has to give it back
        // to the player's car.
        TheCamera.targetEntity = car;
        EXPECT_EQ(TheCamera.TryCinematicShot(7), c.found);
        // In the found row this call begins with the police car already as the target, and it
        // still finds the car behind the player. The mode checked below is the one this later call
        // asked for.
        EXPECT_EQ(TheCamera.TryCinematicShot(8), c.found);
        if (c.found) {
            EXPECT_EQ(TheCamera.targetEntity, police);
            EXPECT_EQ(TheCamera.requestedMode, BodyMounted);
        }
        // Without this the good car of the first row would still be behind the player, and the
        // rows that expect no shot would find it.
        TakeDown(police);
    }
    // Two behind: the one in the later pool slot.
    CVehicle* first = LawCar(CVector(0.0f, -8.0f, 1.0f), 0.0f);
    CVehicle* second = LawCar(CVector(0.0f, -16.0f, 1.0f), 0.0f);
    ASSERT_TRUE(TheCamera.TryCinematicShot(7));
    CVehicle* chosen = static_cast<CVehicle*>(TheCamera.targetEntity);
    EXPECT_TRUE(chosen == first || chosen == second);
    // Which slots the two cars get is up to the pool, so the expected car is worked out from their
    // indices. Distance does not decide: the cars are 8 and 16 behind, and either may be chosen.
    EXPECT_EQ(chosen, CPools::GetVehiclePool()->GetIndex(first) > CPools::GetVehiclePool()->GetIndex(second) ? first
                                                                                                            : second);
}

TEST_F(CinematicCamera, WithNoShotToSetUpTheCarFollowViewTakesOver)
{
    // In a boat under a lid: only the high shot could be placed, and the lid blocks it.
    Build(kLidModel);
    Drive(kBoatModel, VEHICLE_KIND_BOAT, CVector(0.0f, 0.0f, 1.0f));
    CTimer::timeInMilliseconds = 3000;
    TheCamera.ChooseCinematicMode();
    // The fallback is marked by kCinematicShots in place of a place in the sequence, and it asks
    // for the car follow view even though the player is in a boat.
    EXPECT_EQ(TheCamera.controllerMode, CCamera::kCinematicShots);
    EXPECT_EQ(TheCamera.requestedMode, CarFollow);
    EXPECT_EQ(CCamera::cinematicShotStart, 3000u);
    // The fallback ends after 3 seconds like the follow shot it is.
    CTimer::timeInMilliseconds = 6000;
    // Despite its name, IsCinematicShotValid returns true when the shot is over. Started at 3000,
    // the shot is 3000 ms old here and goes on; at 6001 it is 3001 ms old and ends.
    EXPECT_FALSE(TheCamera.IsCinematicShotValid(6, CCamera::cinematicShotStart));
    CTimer::timeInMilliseconds = 6001;
    EXPECT_TRUE(TheCamera.IsCinematicShotValid(6, CCamera::cinematicShotStart));
}

TEST_F(CinematicCamera, EachShotEndsByItsOwnTest)
{
    CVehicle* car = Drive(kCarModel, VEHICLE_KIND_CAR, CVector(0.0f, 0.0f, 1.0f));
    CCamera::cinematicIndex = 3;
    // Types 0, 4, 6, 7 and 8 are tried against their time limits. Types 1, 2 and 3 are tried by
    // where the fixed source stands: the high shot is still good after 100000 ms with the car in
    // sight, but ends at once behind a wall.
    struct Case
    {
        const char* what;
        int32_t type;
        uint32_t elapsed;
        CVector fixedSource;
        bool wall;
        // The value the call returns, so true stands for a shot that is over.
        bool ends;
    };
    const Case cases[] = {
        {"no shot", -1, 0, CVector(), false, true},
        {"in-car view at 3 s", 4, 3000, CVector(), false, false},
        {"in-car view past 3 s", 4, 3001, CVector(), false, true},
        {"follow view past 3 s", 6, 3001, CVector(), false, true},
        {"mounted at 5 s", 0, 5000, CVector(), false, false},
        {"mounted past 5 s", 0, 5001, CVector(), false, true},
        {"mounted police view past 1 s", 8, 1001, CVector(), false, true},
        {"police view before 2 s", 7, 1999, CVector(), false, false},
        {"high shot in sight", 3, 100000, CVector(30.0f, -8.0f, 17.0f), false, false},
        {"high shot behind a wall", 3, 0, CVector(0.0f, 10.0f, 10.0f), true, true},
        {"road-side shot 20 ahead", 1, 0, CVector(20.0f, -3.0f, 1.5f), false, false},
        {"road-side shot too near", 1, 0, CVector(1.0f, 1.0f, 1.5f), false, true},
        {"low road-side shot behind a wall", 2, 0, CVector(0.0f, 10.0f, 1.5f), true, true},
    };
    // As large as the longest elapsed time in the table, so that the start time, the clock less
    // the elapsed time, comes out at 0 at the lowest and does not wrap.
    CTimer::timeInMilliseconds = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wall stands between the car at y 0 and the sources at y 10. The line from (0, 10,
        // 10) to the car crosses y 3 at a height of 3.7, well inside the wall's 0 to 20.
        CBuilding* wall = c.wall ? Build(kWallModel) : nullptr;
        TheCamera.fixedSource = c.fixedSource;
        TheCamera.targetEntity = car;
        // This comes to (0, -3, 2), on the car's side of the wall, so the wall cannot come between
        // this view and the car.
        TheCamera.GetActiveView().source = car->matrix.GetPosition() + CVector(0.0f, -3.0f, 1.0f);
        EXPECT_EQ(TheCamera.IsCinematicShotValid(c.type, CTimer::timeInMilliseconds - c.elapsed), c.ends);
        if (wall)
            TakeDown(wall);
    }
    // The low road-side shot brings the near clip in to half its distance within 2.
    TheCamera.fixedSource = CVector(1.0f, 0.0f, 1.0f);
    // The source is 1 from the car at (0, 0, 1), so the near clip becomes 0.5. The shot itself
    // goes on at that distance, where the type 1 shot above ends at 1.5.
    EXPECT_FALSE(TheCamera.IsCinematicShotValid(2, CTimer::timeInMilliseconds));
    EXPECT_FLOAT_EQ(NearClip(), 0.5f);
}

TEST_F(CinematicCamera, LeavingTheCinematicZoomStepGivesTheCameraBackInTheSameFrame)
{
    CVehicle* car = Drive(kCarModel, VEHICLE_KIND_CAR, CVector(0.0f, 0.0f, 1.0f));
    // Process runs the whole frame, the active view included, so the view needs the car as its
    // target as well as the camera.
    TheCamera.GetActiveView().targetEntity = car;
    // Step 5 of the car zoom is the cinematic one and step 0 the in-car view. The level is set
    // directly, without the change-view buttons.
    TheCamera.carZoomLevel = 5.0f;
    CTimer::timeInMilliseconds += 20;
    TheCamera.Process();
    EXPECT_EQ(TheCamera.controllerKind, 2);
    EXPECT_EQ(TheCamera.followsPlayer, 0);
    EXPECT_EQ(TheCamera.GetActiveView().mode, BodyMounted);
    TheCamera.carZoomLevel = 0.0f;
    CTimer::timeInMilliseconds += 20;
    // This single call has to drop the cinematic hold and then choose the in-car view. Were the
    // choice left to the next frame, the view would still be BodyMounted below.
    TheCamera.Process();
    EXPECT_FALSE(CCamera::cinematicStarted);
    EXPECT_EQ(TheCamera.controllerKind, 0);
    EXPECT_EQ(TheCamera.followsPlayer, 1);
    EXPECT_EQ(TheCamera.GetActiveView().mode, InVehicle);
}

// ---- the train ride camera ----------------------------------------------------------------------------

TEST_F(CinematicCamera, TheNodeFileFillsNodesOfFourteenNumbersAndAMissingOneReadsAsEmpty)
{
    test::TrainNodeFixture a;
    a.source = {10.0f, -20.0f, 5.5f};
    a.corner1 = {-5.0f, -5.0f, -5.0f};
    a.corner2 = {5.0f, 5.0f, 5.0f};
    a.nearClip = 0.3f;
    test::TrainNodeFixture b = a;
    b.lookAt = {999.0f, 999.0f, 998.0f};
    WriteNodes("Train.dat", {a, b});
    TheCamera.LoadTrainNodes("Train");
    ASSERT_EQ(TheCamera.trainNodeCount, 2);
    // The second node is the one checked because it also proves the length of the first: one
    // number too many or too few there would shift every field here.
    const CTrainCameraNode& n = TheCamera.trainNodes[1];
    ExpectNear(n.source, CVector(10.0f, -20.0f, 5.5f), 0.0f);
    ExpectNear(n.lookAt, CVector(999.0f, 999.0f, 998.0f), 0.0f);
    ExpectNear(n.boxCorner1, CVector(-5.0f, -5.0f, -5.0f), 0.0f);
    ExpectNear(n.boxCorner2, CVector(5.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(n.nearClip, 0.3f);
    // The current folder is the root again.
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());

    TheCamera.LoadTrainNodes("Nowhere");
    EXPECT_EQ(TheCamera.trainNodeCount, 0);
    // A missing file clears the nodes themselves and not only their count, so the 0.3 loaded
    // before is gone.
    EXPECT_EQ(TheCamera.trainNodes[1].nearClip, 0.0f);
}

TEST_F(CinematicCamera, ANodeFileIsReadToTwentyThousandBytesAndEightHundredNodes)
{
    struct Case
    {
        const char* what;
        std::string text;
        int32_t nodes;
        float firstX;
    };
    std::vector<test::TrainNodeFixture> many(900);
    // Each node carries its own index as its source's x, so a node read back tells which one of
    // the text it was.
    for (size_t i = 0; i < many.size(); i++)
        many[i].source = {static_cast<float>(i), 1.0f, 2.0f};
    std::string long900 = test::WriteTrainNodeText(many);
    while (long900.size() < 25000)
        long900 += ' ';
    // Complete nodes in the first 20,000 bytes: those whose ';' lies within them.
    const int32_t within = static_cast<int32_t>(std::count(long900.begin(), long900.begin() + 20000, ';'));
    // One number of 50 digits, then 13 more to complete a node of fourteen. The blanks between are
    // to be skipped.
    std::string longNumber = "12345678901234567890123456789012345678901234567890," + std::string(13 * 2, ' ');
    for (int i = 0; i < 13; i++)
        longNumber += "1,";
    // A node is complete at its fourteenth number, whatever ends it: the long number's text has no
    // ';' at all, and the row with letters has one after its second number. Of the 50 digits the
    // first 31 count, which gives about 1.23e30; all of them would make 1.23e49, beyond what a
    // float can hold.
    const Case cases[] = {
        {"900 nodes in 25,000 bytes", long900, std::min(within, 800), 0.0f},
        {"a number of 50 digits", longNumber, 1, 1234567890123456789012345678901.0f},
        {"letters and blanks between", "a1b ,c2;\n3,4,5,6,7,8,9,10,11,12,13,14;", 1, 1.0f},
        {"an empty file", "", 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mFolder.WriteFile("data/Train2.dat", c.text);
        TheCamera.LoadTrainNodes("Train2");
        EXPECT_EQ(TheCamera.trainNodeCount, c.nodes);
        EXPECT_LE(TheCamera.trainNodeCount, CCameraState::kTrainNodes);
        if (c.nodes > 0) {
            EXPECT_FLOAT_EQ(TheCamera.trainNodes[0].source.x, c.firstX);
        }
    }
    // Makes sure the first row expected some nodes, since with none it would pass on a loader that
    // reads nothing.
    EXPECT_GT(within, 0);
    // Parsed whole, the 900 nodes stop at 800.
    TheCamera.trainNodeCount = 0;
    // Parsing the text directly goes round the loader's byte limit. Fourteen numbers with their
    // separators take at least 28 bytes, so 20,000 bytes hold at most 714 nodes and the limit of
    // 800 could not be reached through a file.
    TheCamera.ParseTrainNodes(long900.data(), static_cast<int32_t>(long900.size()));
    EXPECT_EQ(TheCamera.trainNodeCount, CCameraState::kTrainNodes);
    // The last node kept is the 800th of the text, so the first ones are kept in order and the
    // rest are dropped.
    EXPECT_FLOAT_EQ(TheCamera.trainNodes[799].source.x, 799.0f);
}

TEST_F(CinematicCamera, TheTrainIsShownFromTheNodeItIsInAndThePlayerWhileItStands)
{
    test::TrainNodeFixture atTrain;  // looks at the train
    atTrain.source = {20.0f, 0.0f, 10.0f};
    // Here the first corner is the higher one, and in the other node it is the lower one: a box is
    // given by two opposite corners in either order.
    atTrain.corner1 = {10.0f, 10.0f, 10.0f};
    atTrain.corner2 = {-10.0f, -10.0f, -10.0f};
    atTrain.nearClip = 0.35f;
    test::TrainNodeFixture atPoint = atTrain;  // looks at a point near 999
    atPoint.source = {0.0f, 120.0f, 10.0f};
    atPoint.lookAt = {999.0f, 999.0f, 998.0f};
    // This box runs from y 90 to 110 and the first from -10 to 10, so a train at y 50 is in
    // neither.
    atPoint.corner1 = {-10.0f, 90.0f, -10.0f};
    atPoint.corner2 = {10.0f, 110.0f, 10.0f};
    WriteNodes("Train.dat", {atTrain, atPoint});
    test::TrainNodeFixture second = atTrain;
    // The box is the same as in the first file and only the source is on the other side, so the
    // sign of x shows which file's node was used.
    second.source = {-20.0f, 0.0f, 10.0f};
    WriteNodes("Train2.dat", {second});

    struct Case
    {
        const char* what;
        CVector at;
        float speed;
        uint8_t track;
        int16_t doors;
        int16_t mode;
        CVector fixedSource;
        bool letterbox;
    };
    const Case cases[] = {
        {"moving in node 0", CVector(0.0f, 0.0f, 0.0f), 0.5f, 0, CTrain::kDoorsClosed, FixedPoint,
         CVector(20.0f, 0.0f, 10.0f), true},
        {"moving in node 1", CVector(0.0f, 100.0f, 0.0f), 0.5f, 0, CTrain::kDoorsClosed, FixedPoint,
         CVector(0.0f, 120.0f, 10.0f), true},
        {"moving on the second track", CVector(0.0f, 0.0f, 0.0f), 0.5f, 1, CTrain::kDoorsClosed, FixedPoint,
         CVector(-20.0f, 0.0f, 10.0f), true},
        {"standing in node 0, doors shut", CVector(0.0f, 0.0f, 0.0f), 0.0f, 0, CTrain::kDoorsClosed, PedFollow,
         CVector(), true},
        {"standing in node 0, doors open", CVector(0.0f, 0.0f, 0.0f), 0.0f, 0, CTrain::kDoorsOpen, PedFollow,
         CVector(), false},
        {"standing between nodes", CVector(0.0f, 50.0f, 0.0f), 0.0f, 0, CTrain::kDoorsOpen, PedFollow, CVector(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshCamera();
        // Put back for each row, so that a near clip of 0.35 can only have come from this row's
        // node.
        kit::CameraSetNearClipPlane(kitCamera, 0.9f);
        CTrain* train = Train(c.at, c.speed, c.track);
        train->m_nDoorState = c.doors;
        train->OpenDoors(c.doors == CTrain::kDoorsOpen ? 1.0f : 0.0f);
        // The rows with a standing train expect this zero to remain, which shows that the node's
        // source is not taken then even though the train is inside its box.
        TheCamera.fixedSource = CVector();
        TheCamera.ProcessTrainCamera();
        EXPECT_TRUE(TheCamera.trainCameraOn);
        EXPECT_TRUE(TheCamera.fixedViewActive);
        EXPECT_EQ(TheCamera.requestedMode, c.mode);
        EXPECT_EQ(TheCamera.controllerKind, 1);
        ExpectNear(TheCamera.fixedSource, c.fixedSource, 0.0f);
        if (c.speed > 0.0f) {
            EXPECT_FLOAT_EQ(NearClip(), 0.35f);
        }
        if (c.mode == PedFollow) {
            // Train() made the train the target, so the camera itself has moved it to the player.
            EXPECT_EQ(TheCamera.targetEntity, &player);
        }
        // The bars count as gone as soon as their removal is asked for, even if they are still on.
        // A standing train keeps them until its doors are open.
        EXPECT_EQ(TheCamera.letterboxOn != 0 && !TheCamera.letterboxOffRequested, c.letterbox);
        TakeDown(train);
    }

    // The node looking at (999, 999, 998) looks at that point, not at the train.
    FreshCamera();
    Train(CVector(0.0f, 100.0f, 0.0f), 0.5f);
    TheCamera.ProcessTrainCamera();
    EXPECT_EQ(TheCamera.scriptTargetHeld, 1);
    ExpectNear(TheCamera.lookAtPoint, CVector(999.0f, 999.0f, 998.0f), 0.0f);
    EXPECT_EQ(TheCamera.trainCurrentNode, 1);
    // The search starts from the last node found and wraps round.
    TheCamera.targetEntity->matrix.GetPosition() = CVector(0.0f, 0.0f, 0.0f);
    TheCamera.ProcessTrainCamera();
    EXPECT_EQ(TheCamera.trainCurrentNode, 0);
    // A moving train outside every box leaves the camera as it was.
    TheCamera.targetEntity->matrix.GetPosition() = CVector(0.0f, 50.0f, 0.0f);
    // A marker value: had the call asked for any view, it would have been overwritten. The train
    // still has its speed of 0.5, so this is not the standing case, which would ask for PedFollow.
    TheCamera.requestedMode = 99;
    TheCamera.ProcessTrainCamera();
    EXPECT_EQ(TheCamera.requestedMode, 99);
}

}  // namespace
