// The player record: the money the HUD shows, the taxi fares, the road density, the enter and leave
// button with the scan for a vehicle to get into, the end of remote control, the car on its roof,
// the levels and distances, the rewards for destroyed vehicles, safe mode, the game state, the
// save block and the find-player services. The vehicles are boxes in the world; the player's ped
// stands beside them, out of the world; the rooms above answer through fake links.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/Pad.h"
#include "core/Timer.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/ByteFields.h"
#include "support/TraceCapture.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "world/PhysicsFixture.h"

namespace {

constexpr int32_t kCarModel = 700;
constexpr int32_t kTallModel = 701;  // a bus-sized box: its sphere centre stands 2.5 above its origin
constexpr int32_t kTaxiModel = 110;
constexpr int32_t kValuedModel = 702;  // a vehicle model with a handling record
constexpr int32_t kHandlingIndex = 5;
constexpr uint32_t kNow = 200000;
constexpr float kPi = 3.14159265f;

// What the rooms above were asked.
struct Asked
{
    struct Message
    {
        std::string key;
        int32_t duration;
        int16_t style;
    };
    std::vector<Message> messages;
    std::vector<std::string> skins;
    std::vector<std::string> camera;  // the camera calls in their order
    std::vector<bool> replays;
    // The lists above record calls, while the fields from here on are answers that a test sets
    // beforehand. The countdown is both, since the clearing link writes 0 into it.
    bool cutscene = false;
    bool hold = false;
    uint8_t countdown = 0;
    CVector cameraPosition{7.0f, 8.0f, 9.0f};
};
Asked gAsked;

// The lambdas capture nothing, so what they record and answer has to be in the global gAsked.
// SetUp replaces that object before every test, which keeps calls from one test out of the next.
CPlayerStateLinks FakeLinks()
{
    CPlayerStateLinks links;
    links.showBigMessage = [](const char* key, int32_t duration, int16_t style) {
        gAsked.messages.push_back({key, duration, style});
    };
    links.getSkinTexture = [](const char* name) -> kit::Texture* {
        gAsked.skins.emplace_back(name);
        // No skin is ever found, which forces SetSkinName to go on to its fallback.
        return nullptr;
    };
    links.isCutsceneRunning = [] { return gAsked.cutscene; };
    links.isHoldFlagSet = [] { return gAsked.hold; };
    links.getSafeModeCountdown = [] { return gAsked.countdown; };
    links.clearSafeModeCountdown = [] { gAsked.countdown = 0; };
    links.setReplaysEnabled = [](bool enabled) { gAsked.replays.push_back(enabled); };
    links.getCameraPosition = [] { return gAsked.cameraPosition; };
    links.setCameraFadeColour = [](uint8_t r, uint8_t g, uint8_t b) {
        // The three parts are added into one number, so "colour 0" can only mean black.
        gAsked.camera.push_back("colour " + std::to_string(r + g + b));
    };
    links.startCameraFade = [](float seconds, int16_t direction) {
        // The time is written in tenths of a second: "out 10" is a fade-out that lasts one second.
        gAsked.camera.push_back((direction ? "in " : "out ") + std::to_string(int(seconds * 10)));
    };
    links.restoreCameraToPlayerWithCut = [] { gAsked.camera.emplace_back("cut"); };
    links.processCamera = [] { gAsked.camera.emplace_back("process"); };
    return links;
}

// The tests set up the record, the player's ped and a few box vehicles, then run
// CPlayerState::Process through Frame, which also moves the clock. What the record asks of the
// layers above ends up in gAsked. The player's ped belongs to the fixture and is deleted in
// TearDown, after the record has been cleared.
class PlayerStateTest : public test::PhysicsWorld
{
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        if (HasFatalFailure())
            return;
        CPad::ResetAll();
        CStats::Init();
        CKillFrenzy::Init();
        CTraffic::Init();
        CHandlingTable::Init();
        // The answers are reset before the links that use them are installed, so no call can reach
        // those of the test before.
        gAsked = Asked();
        CPlayerState::SetLinks(FakeLinks());
        FocusPlayerIndex = 0;
        gPlayers[0].Clear();
        CTimer::timeInMilliseconds = kNow;
        CTimer::previousTimeInMilliseconds = kNow;
        CTimer::frameCounter = 1;  // no 16th or 32nd frame unless a test asks for one
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        DeclareBoxModel(kTallModel, CVector(-1.5f, -5.0f, 0.0f), CVector(1.5f, 5.0f, 5.0f));
        DeclareBoxModel(kTaxiModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
        CVehicleModelInfo* valued = CModelInfoStore::AddVehicleModel(kValuedModel);
        valued->handlingId = kHandlingIndex;
        // The reward is a 500th of the value: 12000 / 500 = 24.
        CHandlingTable::GetEntry(kHandlingIndex)->m_nMonetaryValue = 12000;  // pays 24 a time
        mPlayer = new CPlayerPed();
        gPlayers[0].ped = mPlayer;
        Stand(mPlayer, CVector(0.0f, 0.0f, 1.0f), 0.0f);
    }
    void TearDown() override
    {
        gPlayers[0].Clear();
        // The vehicles are still in the world at this point; the base class takes the world down
        // only after the peds and the static tables.
        for (CPed* ped : mPeds)
            delete ped;
        delete mPlayer;
        CPlayerState::SetLinks(CPlayerStateLinks{});
        // One test turns this static switch on. It is put back here too, in case that test stops
        // before it does so itself.
        CPlayerState::cameraIsCentreOfWorld = false;
        CHandlingTable::Init();
        CTraffic::Init();
        CKillFrenzy::Shutdown();
        CStats::Shutdown();
        CPad::ResetAll();
        PhysicsWorld::TearDown();
    }

    // The ped at the point facing the heading (a heading h faces along (-sin h, cos h)).
    static void Stand(CPed* ped, const CVector& at, float heading)
    {
        // The position is written after the rotation, so it holds whatever the rotation call does
        // to it.
        ped->matrix.SetRotateZ(heading);
        ped->matrix.position = at;
        ped->m_fHeading = heading;
    }
    // A vehicle of the class and model at the point, upright and still, in the world.
    template <class T = CCar> T* Vehicle(const CVector& at, int32_t model = kCarModel)
    {
        // Vehicles are created as mission vehicles, which is why the remote control test sees the
        // mission count fall when one is handed over to traffic.
        return Add(new T(model, VEHICLE_CREATION_MISSION), model, at);
    }
    // The player seated as the vehicle's driver.
    void Seat(CVehicle* vehicle)
    {
        // This writes the links and the ped's state only; the vehicle keeps the status it had.
        // Seating the player in a second vehicle moves the player's own link but leaves the first
        // vehicle still naming it as driver.
        mPlayer->m_bInVehicle = 1;
        mPlayer->Watch(mPlayer->m_pVehicle, vehicle);
        mPlayer->m_nPedState = PED_DRIVING;
        // Watched as SetDriver watches it, without the first entry's bonus (a taxi's money).
        mPlayer->Watch(vehicle->m_pDriver, static_cast<CPed*>(mPlayer));
    }
    CPed* Passenger(CVehicle* vehicle, int seat)
    {
        CPed* ped = new CPed(PEDTYPE_CIVMALE);
        mPeds.push_back(ped);
        ped->m_bInVehicle = 1;
        ped->Watch(ped->m_pVehicle, vehicle);
        // The level test expects 0 after a frame, so a start at 2 shows that the update wrote it.
        ped->level = 2;
        // The slot is filled directly and the count raised by hand, so a test that empties the
        // seat has to undo both.
        vehicle->m_apPassengers[seat] = ped;
        vehicle->m_nPassengerCount++;
        return ped;
    }
    // The enter/leave button: held since the last frame, or pressed in this one.
    static void HoldButton() { CPad::ForIndex(0)->NewState.FaceButton2 = CPad::ForIndex(0)->OldState.FaceButton2 = 255; }
    // Getting in needs this fresh press, while a held button is enough to get out. Frame does not
    // update the pad, so the press counts again in every following frame until the pad is changed.
    static void PressButton()
    {
        CPad::ForIndex(0)->NewState.FaceButton2 = 255;
        CPad::ForIndex(0)->OldState.FaceButton2 = 0;
    }
    static void Frame(uint32_t ms, uint32_t frameCounter = 1)
    {
        // The old time is saved before the clock moves on, so the update sees exactly ms as the
        // time passed and can tell when a limit was crossed. The frame counter of 1 keeps the work
        // of every 16th and 32nd frame out unless a test passes another number.
        CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
        CTimer::timeInMilliseconds += ms;
        CTimer::frameCounter = frameCounter;
        gPlayers[0].Process();
    }
    // The car turned about its forward axis so that its up axis has the z.
    static void Tip(CVehicle* vehicle, float upZ)
    {
        // The side is chosen so that both axes keep length 1 and stay at right angles: for -0.3 it
        // is sqrt(1 - 0.09), about 0.954. The z must lie from -1 to 1, or the root has no real
        // value.
        const float side = std::sqrt(1.0f - upZ * upZ);
        vehicle->matrix.GetRight() = CVector(upZ, 0.0f, side);
        vehicle->matrix.GetUp() = CVector(-side, 0.0f, upZ);
    }

    CPlayerPed* mPlayer = nullptr;
    std::vector<CPed*> mPeds;
};

// ---- money ------------------------------------------------------------------------------------------

TEST_F(PlayerStateTest, TheShownMoneyClosesTheGapByAStepThatGrowsWithIt)
{
    struct Case
    {
        int32_t gap;                // money minus shown money
        std::vector<int32_t> steps;  // the first steps taken
        int frames;                 // frames until the two agree
    };
    // A gap of 50 closes by 1 a frame. At 51 the first step is 42, which leaves 9 steps of 1, 10
    // frames in all. From 12346 two steps of 1234 leave 9878, which is closed by 123 at a time.
    // From -1001 one step of -123 leaves -878, and from there the step is -42.
    const Case cases[] = {
        {50, {1, 1, 1}, 50},
        {51, {42, 1, 1}, 10},
        {12346, {1234, 1234, 123}, 0},
        {-1001, {-123, -42, -42}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        CPlayerState& player = gPlayers[0];
        // The large starting amount keeps the shown money positive in the case with a negative
        // gap.
        player.shownMoney = 1000000;
        player.money = player.shownMoney + c.gap;
        for (int32_t step : c.steps) {
            const int32_t before = player.shownMoney;
            Frame(16);
            EXPECT_EQ(player.shownMoney - before, step);
        }
        if (c.frames == 0)
            continue;
        // The frames spent on checking the single steps count towards the total. The limit of 1000
        // ends the loop if the two amounts never meet.
        int frames = int(c.steps.size());
        while (player.shownMoney != player.money && frames < 1000) {
            Frame(16);
            frames++;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(PlayerStateTest, ATaxiPaysAUnitAFullSecondCarriesTheRestAndStartsAgainAfterAStepOut)
{
    CPlayerState& player = gPlayers[0];
    CCar* taxi = Vehicle(CVector(0.0f, 0.0f, 1.0f), kTaxiModel);
    Frame(16);  // on foot: the fare clock stands at now
    Seat(taxi);
    Passenger(taxi, 0);
    player.fareMode = 1;
    const uint32_t start = CTimer::timeInMilliseconds;
    // The 35 frames are 3500 ms, so three units are paid and the clock moves on by exactly 3000.
    // The 500 ms left over complete the fourth unit in the next frame.
    for (int i = 0; i < 35; i++)
        Frame(100);
    EXPECT_EQ(player.money, 3);
    EXPECT_EQ(player.lastFareTime, start + 3000);  // 500 ms carried over
    Frame(500);
    EXPECT_EQ(player.money, 4);

    mPlayer->m_bInVehicle = 0;  // stepping out starts the clock afresh
    // On foot the clock is set to the present in every frame, so these 900 ms do not count. The
    // 900 and 100 ms spent inside afterwards make up one full second.
    Frame(900);
    mPlayer->m_bInVehicle = 1;
    Frame(900);
    EXPECT_EQ(player.money, 4);
    Frame(100);
    EXPECT_EQ(player.money, 5);

    // A clock wound back before the last fare restarts it; nothing is paid for the difference.
    player.lastFareTime = CTimer::timeInMilliseconds + 60000;
    // With unsigned times the difference to a later moment would wrap to nearly 4.3 billion ms,
    // which would be worth over four million units. The clock is set to now and nothing is paid.
    Frame(16);
    EXPECT_EQ(player.money, 5);
    EXPECT_EQ(player.lastFareTime, CTimer::timeInMilliseconds);

    // Without a passenger, or with fares off, nothing is paid.
    taxi->m_apPassengers[0] = nullptr;
    // The seat and the count are cleared together, so neither of them can still report a
    // passenger. Five seconds then pay nothing.
    taxi->m_nPassengerCount = 0;
    Frame(5000);
    EXPECT_EQ(player.money, 5);
}

TEST_F(PlayerStateTest, MoneyNeverWrapsWhenFaresOrRewardsPassItsLimit)
{
    CPlayerState& player = gPlayers[0];
    CCar* taxi = Vehicle(CVector(0.0f, 0.0f, 1.0f), kTaxiModel);
    Frame(16);
    Seat(taxi);
    Passenger(taxi, 0);
    player.fareMode = 1;
    player.money = std::numeric_limits<int32_t>::max() - 1;
    // Five seconds are worth 5 units but there is room for 1, so the sum has to be limited before
    // it is stored; signed overflow is undefined in C++.
    Frame(5000);
    EXPECT_EQ(player.money, std::numeric_limits<int32_t>::max());

    CCar* valued = Vehicle(CVector(50.0f, 50.0f, 0.0f), kValuedModel);
    // The reward of 24 takes a different path to the money and has to stop at the same limit.
    player.RewardDestroyedVehicle(valued);
    EXPECT_EQ(player.money, std::numeric_limits<int32_t>::max());
}

TEST_F(PlayerStateTest, ADestroyedVehiclePaysOnceForEveryVehicleOfItsRun)
{
    CPlayerState& player = gPlayers[0];
    CCar* valued = Vehicle(CVector(50.0f, 50.0f, 0.0f), kValuedModel);
    // The payment is 24 times the vehicle's place in the run: 24, 48, 72. A gap of 5999 ms still
    // continues the run, while one of exactly 6000 starts a new one, as 7000 does.
    const struct
    {
        uint32_t after;  // ms after the previous one
        int32_t paid;
    } runs[] = {{0, 24}, {1000, 48}, {5999, 72}, {7000, 24}, {6000, 24}};
    for (const auto& run : runs) {
        CTimer::timeInMilliseconds += run.after;
        const int32_t before = player.money;
        // The same vehicle can be used again and again, because only the time since the last
        // reward and the model's value matter here.
        player.RewardDestroyedVehicle(valued);
        EXPECT_EQ(player.money - before, run.paid) << run.after;
    }
    CCar* worthless = Vehicle(CVector(60.0f, 50.0f, 0.0f));  // no handling record: nothing to pay
    const int32_t before = player.money;
    player.RewardDestroyedVehicle(worthless);
    EXPECT_EQ(player.money, before);
}

// ---- road density -----------------------------------------------------------------------------------

TEST_F(PlayerStateTest, RoadDensityIsTheLeastOnAnEmptyMapAndNeverAboveTheMostBetweenRefreshes)
{
    CPlayerState& player = gPlayers[0];
    EXPECT_FLOAT_EQ(player.roadDensity, 1.0f);
    Frame(16, 5);  // not a 16th frame: only the bounds
    EXPECT_FLOAT_EQ(player.roadDensity, 1.0f);
    // Frame 32 is a multiple of 16, so the density is worked out afresh, and an empty map gives
    // the lower bound of 0.4.
    Frame(16, 32);
    EXPECT_FLOAT_EQ(player.roadDensity, 0.4f);
    // A NaN fails every comparison, so limits written as two plain comparisons could let it
    // through. The checks below fail for a NaN as well, so the value has to come out as a real
    // number within the bounds.
    for (float set : {3.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f}) {
        player.roadDensity = set;
        Frame(16, 33);
        EXPECT_GE(player.roadDensity, 0.4f) << set;
        EXPECT_LE(player.roadDensity, 1.45f) << set;
    }
    player.roadDensity = 3.0f;
    Frame(16, 7);
    EXPECT_FLOAT_EQ(player.roadDensity, 1.45f);
}

// ---- the enter button ---------------------------------------------------------------------------------

TEST_F(PlayerStateTest, TheButtonOnABoatBoardsItWithoutLookingForAnotherVehicle)
{
    CBoat* boat = Vehicle<CBoat>(CVector(0.0f, 0.0f, 0.0f));
    Vehicle(CVector(0.0f, 4.0f, 1.0f));  // dead ahead and near: the scan would have chosen it
    // What the ped stands on is looked at before any scan, so the boat is taken although the car
    // ahead would score.
    mPlayer->m_pStandingOn = boat;
    PressButton();
    Frame(16);
    // The flag alone does not mean that the player boards: it is set for the wrecked boat below as
    // well, where the ped stays idle. The state and the vehicle show the boarding, which uses no
    // objective.
    EXPECT_TRUE(mPlayer->TestPedFlag(PEDFLAG_G4));
    EXPECT_EQ(mPlayer->m_nPedState, PED_SEEK_BOAT);
    EXPECT_EQ(mPlayer->m_pObjectiveVehicle, boat);
    EXPECT_EQ(mPlayer->m_nObjective, OBJ_NONE);

    // A wrecked boat is stood on, not boarded; held rather than pressed does nothing on foot.
    mPlayer->m_nPedState = PED_IDLE;
    // The state and the flag are cleared by hand because the press is still in force, and the next
    // frame has to set the flag anew to prove anything.
    mPlayer->ClearPedFlag(PEDFLAG_G4);
    boat->status = STATUS_WRECKED;
    Frame(16);
    EXPECT_TRUE(mPlayer->TestPedFlag(PEDFLAG_G4));
    EXPECT_EQ(mPlayer->m_nPedState, PED_IDLE);
    boat->status = STATUS_ABANDONED;
    mPlayer->ClearPedFlag(PEDFLAG_G4);
    HoldButton();
    Frame(16);
    EXPECT_FALSE(mPlayer->TestPedFlag(PEDFLAG_G4));
}

TEST_F(PlayerStateTest, OnACarThatNoVehicleOutscoresThePlayerGetsIntoThatCar)
{
    // The ped stands on the roof of a tall vehicle, too far above its middle to score it; a car
    // 11 away scores nothing either.
    CCar* tall = Vehicle(CVector(0.0f, 0.0f, 0.0f), kTallModel);
    Vehicle(CVector(0.0f, 11.5f, 4.5f));
    Stand(mPlayer, CVector(0.0f, 0.0f, 5.0f), 0.0f);
    // The vehicle underfoot is the fallback for a car: it is used when the scan around the player
    // comes back with nothing.
    mPlayer->m_pStandingOn = tall;
    PressButton();
    Frame(16);
    EXPECT_EQ(mPlayer->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
    EXPECT_EQ(mPlayer->m_pObjectiveVehicle, tall);
}

TEST_F(PlayerStateTest, OfTwoVehiclesAtOneDistanceTheOneNearerTheFacingWins)
{
    for (float heading : {0.0f, -kPi / 2.0f}) {  // facing +y, then +x
        SCOPED_TRACE(heading);
        // All three stand 6 units away, so distance cannot decide between them. Facing +y the
        // north car is dead ahead, facing +x the east one; the west car is dead ahead in neither
        // case.
        CCar* north = Vehicle(CVector(0.0f, 6.0f, 1.0f));
        CCar* east = Vehicle(CVector(6.0f, 0.0f, 1.0f));
        CCar* west = Vehicle(CVector(-6.0f, 0.0f, 1.0f));
        Stand(mPlayer, CVector(0.0f, 0.0f, 1.0f), heading);
        EXPECT_EQ(CPlayerState::ScanForVehicleToEnter(mPlayer, nullptr), heading == 0.0f ? north : east);
        // Tipped over, wrecked, too high or lifted out of reach, it is passed over.
        CCar* ahead = heading == 0.0f ? north : east;
        ahead->status = STATUS_WRECKED;
        EXPECT_NE(CPlayerState::ScanForVehicleToEnter(mPlayer, nullptr), ahead);
        // The status is restored before the car is tipped, so that the tilt alone is what rules it
        // out.
        ahead->status = STATUS_PHYSICS;
        Tip(ahead, 0.3f);
        EXPECT_NE(CPlayerState::ScanForVehicleToEnter(mPlayer, nullptr), ahead);
        // The cars are removed and deleted in each round, so the second heading starts with three
        // fresh ones and the scan after the loop finds an empty world.
        for (CCar* car : {north, east, west}) {
            CWorld::RemoveEntity(car);
            delete car;
        }
    }
    EXPECT_EQ(CPlayerState::ScanForVehicleToEnter(mPlayer, nullptr), nullptr);  // nothing scores
}

TEST_F(PlayerStateTest, TheVehicleChosenIsEnteredByItsKind)
{
    struct Case
    {
        const char* name;
        bool boat;
        uint8_t status;
        bool driver;
        int32_t objective;  // the objective the player is given
        ePedState state;    // and the state it is in
    };
    // The train is a plain car with a train's status, so the status and not the class decides how
    // it is entered. A car with a driver is still entered as driver. A free boat is entered at
    // once without an objective, and one that already has a driver is left alone.
    const Case cases[] = {
        {"train", false, STATUS_TRAIN_NOT_MOVING, false, OBJ_ENTER_VEHICLE_AS_PASSENGER, PED_IDLE},
        {"car", false, STATUS_ABANDONED, true, OBJ_ENTER_VEHICLE_AS_DRIVER, PED_IDLE},
        {"boat", true, STATUS_ABANDONED, false, OBJ_NONE, PED_ENTER_VEHICLE},
        {"boat with a driver", true, STATUS_PHYSICS, true, OBJ_NONE, PED_IDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVehicle* vehicle = c.boat ? static_cast<CVehicle*>(Vehicle<CBoat>(CVector(0.0f, 4.0f, 1.0f)))
                                   : static_cast<CVehicle*>(Vehicle(CVector(0.0f, 4.0f, 1.0f)));
        vehicle->status = c.status;
        CPed* driver = c.driver ? Passenger(vehicle, 0) : nullptr;
        if (driver) {
            // The helper puts the ped into a passenger seat, so that seat is emptied before the
            // ped becomes the driver; otherwise it would be counted in two places.
            vehicle->m_apPassengers[0] = nullptr;
            vehicle->m_nPassengerCount = 0;
            vehicle->SetDriver(driver);
        }
        PressButton();
        Frame(16);
        EXPECT_EQ(mPlayer->m_nObjective, c.objective);
        EXPECT_EQ(mPlayer->m_nPedState, c.state);
        if (c.state == PED_ENTER_VEHICLE) {
            EXPECT_EQ(mPlayer->m_pVehicle, vehicle);
            EXPECT_EQ(mPlayer->m_nVehicleDoor, 0);
            // Collision is off while the player climbs in, so giving up the entry has to turn it
            // on again.
            EXPECT_FALSE(mPlayer->flags.usesCollision);
            // A null vehicle cancels whatever entry is under way, without comparing it with a
            // particular one.
            gPlayers[0].CancelVehicleEntry(nullptr);  // and given up again
            EXPECT_EQ(mPlayer->m_nPedState, PED_IDLE);
            EXPECT_TRUE(mPlayer->flags.usesCollision);
            EXPECT_EQ(vehicle->m_nPedsGettingIn, 0);
        }
        // The next case has to start with a player that has no objective and no vehicle, and the
        // pointer must be gone before the vehicle is deleted.
        mPlayer->m_nObjective = OBJ_NONE;
        mPlayer->m_nPendingObjective = OBJ_NONE;
        mPlayer->m_pVehicle = nullptr;
        vehicle->m_pDriver = nullptr;
        CWorld::RemoveEntity(vehicle);
        delete vehicle;
    }
}

TEST_F(PlayerStateTest, TheButtonTakesThePlayerOutOfANearlyStillCarOnly)
{
    CCar* car = Vehicle(CVector(0.0f, 0.0f, 1.0f));
    Seat(car);
    struct Case
    {
        const char* name;
        float speed;
        bool cannotLeave;
        bool remote;
        uint8_t status;
        bool leaves;
    };
    // The speed limit lies between 0.16 and 0.17. The last three cars stand still, so each is held
    // back by the one thing its row changes.
    const Case cases[] = {
        {"still", 0.0f, false, false, STATUS_PLAYER, true},
        {"at 0.16", 0.16f, false, false, STATUS_PLAYER, true},
        {"at 0.17", 0.17f, false, false, STATUS_PLAYER, false},
        {"forbidden", 0.0f, true, false, STATUS_PLAYER, false},
        {"driving a remote car", 0.0f, false, true, STATUS_PLAYER, false},
        {"wrecked", 0.0f, false, false, STATUS_WRECKED, false},
    };
    CCar* remote = Vehicle(CVector(100.0f, 0.0f, 1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mPlayer->m_nObjective = OBJ_NONE;
        mPlayer->m_nPendingObjective = OBJ_NONE;
        car->moveSpeed = CVector(c.speed, 0.0f, 0.0f);
        car->m_bPlayerCannotLeave = c.cannotLeave;
        car->status = c.status;
        gPlayers[0].remoteVehicle = c.remote ? remote : nullptr;
        // The button is held and not newly pressed, and that is enough to leave.
        HoldButton();
        Frame(16);
        EXPECT_EQ(mPlayer->m_nObjective == OBJ_LEAVE_VEHICLE, c.leaves);
    }
    // The record must not go on naming the remote car after the test.
    gPlayers[0].remoteVehicle = nullptr;
}

TEST_F(PlayerStateTest, OutOfABoatThePlayerStandsWhereItSatWithTheBoatsSpeed)
{
    CBoat* boat = Vehicle<CBoat>(CVector(0.0f, 0.0f, 1.0f));
    Seat(boat);
    // This is a speed of about 0.22, which would keep the player in a car, yet the boat lets it
    // out.
    boat->moveSpeed = CVector(0.1f, 0.2f, 0.0f);
    const CVector at(0.5f, 0.5f, 1.5f);
    mPlayer->matrix.position = at;
    HoldButton();
    Frame(16);
    EXPECT_EQ(mPlayer->m_bInVehicle, 0);
    EXPECT_EQ(boat->m_pDriver, nullptr);
    EXPECT_EQ(boat->status, STATUS_ABANDONED);
    EXPECT_EQ(mPlayer->m_nPedState, PED_IDLE);
    EXPECT_EQ(mPlayer->m_nVehicleDoor, 11);
    EXPECT_EQ(mPlayer->m_pLastGround, boat);
    EXPECT_TRUE(mPlayer->TestPedFlag(PEDFLAG_A0));
    EXPECT_TRUE(mPlayer->TestPedFlag(PEDFLAG_H4));
    // Only x and y are compared with the place where the player sat; the height is left open.
    EXPECT_EQ(mPlayer->matrix.position.x, at.x);
    EXPECT_EQ(mPlayer->matrix.position.y, at.y);
    EXPECT_EQ(mPlayer->moveSpeed.y, 0.2f);
}

// ---- remote control -------------------------------------------------------------------------------

TEST_F(PlayerStateTest, RemoteControlEndsInTheDarkAndTheCameraComesBackAfterTwoSeconds)
{
    CPlayerState& player = gPlayers[0];
    CCar* mine = Vehicle(CVector(0.0f, 0.0f, 1.0f));
    Seat(mine);
    mine->status = STATUS_PLAYER_DISABLED;
    CCar* remote = Vehicle(CVector(30.0f, 0.0f, 1.0f));
    remote->status = STATUS_PLAYER_REMOTE;
    remote->m_bRemoteControlled = true;
    remote->m_bRemovalExempt = true;
    player.remoteVehicle = remote;
    // The counts are compared with their values before the call, so vehicles made by the fixture
    // do not disturb the check.
    const int32_t missionCars = CTraffic::missionCount;
    const int32_t trafficCars = CTraffic::trafficCount;
    // The car is handed over from the mission to traffic, the counts follow, and it is flagged for
    // removal. The record keeps naming it and stays in remote mode until the camera is back with
    // the player.
    CPlayerState::EndRemoteControl();
    EXPECT_EQ(remote->m_nCreationType, VEHICLE_CREATION_TRAFFIC);
    EXPECT_FALSE(remote->m_bRemoteControlled);
    EXPECT_FALSE(remote->m_bRemovalExempt);
    EXPECT_TRUE(remote->flags.removeOnUpdate);
    EXPECT_EQ(CTraffic::missionCount, missionCars - 1);
    EXPECT_EQ(CTraffic::trafficCount, trafficCars + 1);
    EXPECT_TRUE(player.IsInRemoteMode());

    Frame(999);
    EXPECT_TRUE(gAsked.camera.empty());
    // The fade-out starts in the one frame that takes the time since the end from below 1000 ms to
    // 1000, so it is asked for once.
    Frame(1);  // crosses 1000
    EXPECT_EQ(gAsked.camera, (std::vector<std::string>{"colour 0", "out 10"}));
    Frame(1000);  // 2000: not past it yet
    EXPECT_EQ(player.remoteVehicle, remote);
    // At 2001 ms the limit has been passed. The order matters: the camera is cut back while the
    // picture is dark, and only then does the fade-in begin.
    Frame(1);
    EXPECT_EQ(gAsked.camera, (std::vector<std::string>{"colour 0", "out 10", "cut", "colour 0", "in 10", "process"}));
    EXPECT_EQ(player.remoteVehicle, nullptr);
    EXPECT_EQ(player.remoteEnded, 0);
    EXPECT_FALSE(player.IsInRemoteMode());
    EXPECT_EQ(mine->status, STATUS_PLAYER);
}

TEST_F(PlayerStateTest, AWastedPlayersRemoteControlEndsWithoutTheCamera)
{
    CPlayerState& player = gPlayers[0];
    CCar* remote = Vehicle(CVector(30.0f, 0.0f, 1.0f));
    player.remoteVehicle = remote;
    CPlayerState::BlowUpRemoteVehicle();
    EXPECT_TRUE(remote->flags.removeOnUpdate);
    const uint32_t ended = player.remoteEndTime;
    CTimer::timeInMilliseconds += 10;
    // The clock has moved on by 10 ms, so a second start of the ending would show in
    // remoteEndTime.
    CPlayerState::BlowUpRemoteVehicle();  // flagged for removal already: nothing more
    EXPECT_EQ(player.remoteEndTime, ended);
    player.gameState = PLAYERSTATE_WASTED;
    // The three frames bring the time since the end to 1005, 2005 and 2015 ms. They pass both
    // moments at which the camera would be moved, and for a wasted player neither of them calls
    // it.
    Frame(995);
    Frame(1000);
    Frame(10);
    EXPECT_TRUE(gAsked.camera.empty());
    EXPECT_EQ(player.remoteVehicle, nullptr);
    EXPECT_EQ(player.remoteEnded, 0);
}

// ---- the car on its roof ----------------------------------------------------------------------------

TEST_F(PlayerStateTest, ACarOnItsRoofCountsEvery32FramesAndBurnsOutPastSix)
{
    struct Case
    {
        float upZ;
        bool canBeDamaged;
        int checksToDamage;  // 32nd frames until the car is set to burn out; 0 never
    };
    // The car burns out when the count passes 6. At -0.3 each check adds 1, so the seventh gets
    // there. At -0.9 each adds 2, giving 2, 4, 6 and then 8 on the fourth. A car that cannot be
    // damaged, or one whose up axis still points upwards, is left as it is.
    const Case cases[] = {{-0.3f, true, 7}, {-0.9f, true, 4}, {-0.9f, false, 0}, {0.2f, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upZ);
        CCar* car = Vehicle(CVector(0.0f, 0.0f, 1.0f));
        Seat(car);
        Tip(car, c.upZ);
        car->m_bCanBeDamaged = c.canBeDamaged;
        // A culprit is set beforehand so that its clearing can be seen when the car burns out.
        car->m_pFireCulprit = mPlayer;
        gPlayers[0].upsideDownCount = 0;
        int checks = 0;
        // The 320 frames hold 10 checks, more than the 7 that the slowest case needs. The loop
        // ends early once the health has been set to 249.
        for (uint32_t frame = 1; frame <= 320 && car->m_fHealth > 249.0f; frame++) {
            Frame(16, frame);
            checks += frame % 32 == 0;
        }
        if (c.checksToDamage == 0) {
            EXPECT_EQ(car->m_fHealth, 1000.0f);
            EXPECT_EQ(car->m_damageState.GetEngineStatus(), 0u);
        } else {
            EXPECT_EQ(checks, c.checksToDamage);
            EXPECT_EQ(car->m_fHealth, 249.0f);
            EXPECT_EQ(car->m_damageState.GetEngineStatus(), 225u);
            EXPECT_EQ(car->m_pFireCulprit, nullptr);
        }
        // Moving, or the player out of it, starts the count again.
        car->moveSpeed = CVector(0.1f, 0.0f, 0.0f);
        // Frame 352 is 11 times 32, so a check does take place, and the speed is what sets the
        // count back to 0.
        Frame(16, 352);
        EXPECT_EQ(gPlayers[0].upsideDownCount, 0u);
        // The player is marked as on foot before the car it sat in is deleted.
        mPlayer->m_bInVehicle = 0;
        CWorld::RemoveEntity(car);
        delete car;
    }
}

// ---- levels and statistics --------------------------------------------------------------------------

TEST_F(PlayerStateTest, ThePlayersVehicleAndItsPassengersAreOfEveryLevelAndItsDistanceCounts)
{
    CCar* car = Vehicle(CVector(0.0f, 0.0f, 1.0f));
    Seat(car);
    // With one passenger in seat 2, going through only as many seats as there are passengers would
    // miss it. Every seat has to be looked at and the empty ones skipped.
    CPed* back = Passenger(car, 2);  // seats 0, 1 and 3..7 stay empty
    car->movedDistance = 1.5f;
    Frame(16);
    EXPECT_EQ(car->level, 255);
    EXPECT_EQ(back->level, 0);
    EXPECT_FLOAT_EQ(CStats::distanceByCar, 1.5f);
    EXPECT_FLOAT_EQ(CStats::distanceOnFoot, 0.0f);
    // The car still holds its 1.5, but with the player on foot only the ped's own distance is
    // added, so each frame counts for one of the two.
    mPlayer->m_bInVehicle = 0;
    mPlayer->movedDistance = 0.25f;
    Frame(16);
    EXPECT_FLOAT_EQ(CStats::distanceOnFoot, 0.25f);
    EXPECT_FLOAT_EQ(CStats::distanceByCar, 1.5f);
}

// ---- the game state and safe mode ---------------------------------------------------------------------

TEST_F(PlayerStateTest, TheGameStateMovesAwayFromPlayingOnceWithItsMessageAndCount)
{
    CPlayerState& player = gPlayers[0];
    // An arrest ends a kill frenzy that is running, as failed.
    CKillFrenzy::state = CKillFrenzy::kRunning;
    player.SetBusted();
    EXPECT_TRUE(player.IsBusted());
    EXPECT_EQ(player.gameStateTime, kNow);
    EXPECT_EQ(CKillFrenzy::state, CKillFrenzy::kFailed);
    // The 100 ms make a second change visible: if SetWasted or SetFinished still took effect, the
    // time would no longer be kNow.
    CTimer::timeInMilliseconds += 100;
    player.SetWasted();
    player.SetFinished();
    EXPECT_TRUE(player.IsBusted());
    EXPECT_EQ(player.gameStateTime, kNow);
    ASSERT_EQ(gAsked.messages.size(), 1u);
    EXPECT_EQ(gAsked.messages[0].key, "BUSTED");
    EXPECT_EQ(gAsked.messages[0].duration, 5000);
    EXPECT_EQ(gAsked.messages[0].style, 2);
    EXPECT_EQ(CStats::timesBusted, 1);
    EXPECT_EQ(CStats::timesWasted, 0);

    player.Clear();
    player.SetWasted();
    EXPECT_TRUE(player.IsWasted());
    ASSERT_EQ(gAsked.messages.size(), 2u);
    EXPECT_EQ(gAsked.messages[1].key, "DEAD");
    EXPECT_EQ(gAsked.messages[1].duration, 4000);
    EXPECT_EQ(CStats::timesWasted, 1);

    // Clear goes back to playing, which is the one state these calls can leave. Finishing changes
    // the state but shows no message.
    player.Clear();
    player.SetFinished();
    EXPECT_EQ(player.gameState, PLAYERSTATE_FINISHED);
    EXPECT_EQ(gAsked.messages.size(), 2u);
}

TEST_F(PlayerStateTest, SafeModeFreezesThePlayerAndOnlyAnEndedCountdownOrCutsceneLetsItGo)
{
    CPlayerState& player = gPlayers[0];
    CPad* pad = CPad::ForIndex(0);
    CCar* car = Vehicle(CVector(20.0f, 0.0f, 1.0f));
    // The player starts with slowed time and an entry under way, so that the test can see safe
    // mode end both. The scale goes from 0.5 back to 1, and the objective is dropped.
    mPlayer->m_nTimeScaleEndTime = kNow + 5000;
    mPlayer->m_bTimeScaleActive = 1;
    CTimer::timeScale = 0.5f;
    mPlayer->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, car);
    gAsked.countdown = 9;
    player.SetSafeMode(true);
    EXPECT_EQ(gAsked.countdown, 0);
    EXPECT_NE(pad->DisabledFlags & CPad::DISABLED_SAFE_MODE, 0);
    EXPECT_NE(mPlayer->m_Wanted.flags & CWantedLevel::kPoliceIgnoreSafeMode, 0);
    EXPECT_TRUE(mPlayer->flags.bulletProof && mPlayer->flags.fireProof && mPlayer->flags.explosionProof &&
                mPlayer->flags.collisionProof && mPlayer->flags.meleeProof && mPlayer->flags.onlyDamagedByPlayer);
    EXPECT_EQ(mPlayer->m_bCanBeHurt, 0);
    EXPECT_EQ(CTimer::timeScale, 1.0f);
    EXPECT_EQ(mPlayer->m_nObjective, OBJ_NONE);  // the entry is cancelled
    // The protection also reaches the car standing 20 units away, which nobody drives, and it is
    // taken away again with safe mode.
    EXPECT_FALSE(car->m_bCanBeDamaged);
    EXPECT_EQ(gAsked.replays, std::vector<bool>{false});

    // Each round sets exactly one of the three conditions, so each of them has to be enough by
    // itself to refuse the release.
    for (int which = 0; which < 3; which++) {  // the script's countdown, a cutscene, the hold flag
        gAsked.countdown = which == 0 ? 50 : 0;
        gAsked.cutscene = which == 1;
        gAsked.hold = which == 2;
        player.SetSafeMode(false);
        EXPECT_NE(pad->DisabledFlags & CPad::DISABLED_SAFE_MODE, 0) << which;
        EXPECT_EQ(mPlayer->m_bCanBeHurt, 0) << which;
    }
    gAsked.cutscene = false;
    gAsked.hold = false;
    player.SetSafeMode(false);
    EXPECT_EQ(pad->DisabledFlags & CPad::DISABLED_SAFE_MODE, 0);
    EXPECT_EQ(mPlayer->m_Wanted.flags & CWantedLevel::kPoliceIgnoreSafeMode, 0);
    EXPECT_FALSE(mPlayer->flags.bulletProof || mPlayer->flags.fireProof || mPlayer->flags.explosionProof ||
                 mPlayer->flags.collisionProof || mPlayer->flags.meleeProof || mPlayer->flags.onlyDamagedByPlayer);
    EXPECT_EQ(mPlayer->m_bCanBeHurt, 1);
    EXPECT_TRUE(car->m_bCanBeDamaged);
    // The two entries are the first call and the last. The three refused releases did not touch
    // the replays.
    EXPECT_EQ(gAsked.replays, (std::vector<bool>{false, true}));
}

TEST_F(PlayerStateTest, CancellingAnEntryAbandonsOnlyTheEntryIntoThatVehicle)
{
    CCar* car = Vehicle(CVector(0.0f, 3.0f, 1.0f));
    CCar* other = Vehicle(CVector(20.0f, 3.0f, 1.0f));
    mPlayer->GiveObjectiveOnEntity(OBJ_ENTER_VEHICLE_AS_DRIVER, car);
    mPlayer->m_nVehicleDoor = 15;
    // The entry marks the door as in use with bit 1 on the car. It also counts the player among
    // the peds getting in, and cancelling has to undo both.
    mPlayer->EnterVehicleAtDoor(car);
    ASSERT_EQ(mPlayer->m_nPedState, PED_ENTER_VEHICLE);
    EXPECT_EQ(car->m_nDoorsInUseEntering, 1);
    // Another vehicle's: the entry goes on, but its objective is to be dropped once the player is
    // back in control (flag H3: getting in, the player is not).
    gPlayers[0].CancelVehicleEntry(other);
    EXPECT_EQ(mPlayer->m_nPedState, PED_ENTER_VEHICLE);
    EXPECT_EQ(mPlayer->m_nObjective, OBJ_ENTER_VEHICLE_AS_DRIVER);
    EXPECT_TRUE(mPlayer->TestPedFlag(PEDFLAG_H3));
    // Named with its own vehicle, the entry is undone completely: the ped is idle, the objective
    // gone, and the door and the count are free for others.
    gPlayers[0].CancelVehicleEntry(car);
    EXPECT_EQ(mPlayer->m_nPedState, PED_IDLE);
    EXPECT_EQ(mPlayer->m_nObjective, OBJ_NONE);
    EXPECT_EQ(car->m_nDoorsInUseEntering, 0);
    EXPECT_EQ(car->m_nPedsGettingIn, 0);
}

// ---- the skin ---------------------------------------------------------------------------------------

TEST_F(PlayerStateTest, ASkinThatCannotBeFoundFallsBackToTheBuiltInPicture)
{
    gPlayers[0].SetSkinName("a name far longer than the thirty-one characters a skin name keeps");
    // The name is cut to 31 characters, which leaves room for the closing zero.
    EXPECT_EQ(std::strlen(gPlayers[0].skinName), 31u);
    // The first request uses the name as already cut, not the one passed in. When that fails, the
    // built-in name is asked for, and since the fake finds nothing either time, the texture stays
    // null.
    ASSERT_EQ(gAsked.skins.size(), 2u);
    EXPECT_EQ(gAsked.skins[0], std::string(gPlayers[0].skinName));
    EXPECT_EQ(gAsked.skins[1], "$$\"\"");
    EXPECT_EQ(gPlayers[0].skinTexture, nullptr);
}

// ---- the save block ---------------------------------------------------------------------------------

TEST_F(PlayerStateTest, TheSaveBlockGoesRoundAndHoldsZerosAfterItsFields)
{
    CPlayerState& player = gPlayers[0];
    player.money = 123456;
    player.gameState = PLAYERSTATE_BUSTED;
    player.gameStateTime = 777;
    player.carDensity = 0x1234;
    player.roadDensity = 0.75f;
    player.shownMoney = 123000;
    player.collectablesFound = 17;
    player.collectablesTotal = 100;
    player.unlimitedSprint = 1;
    player.fastReload = 2;
    player.keepWeaponsAfterArrest = 3;
    player.keepWeaponsAfterDeath = 4;
    for (int i = 0; i < CPlayerState::kSavedBlockSize; i++)
        player.savedBlock[i] = uint8_t(i + 1);
    // The filler shows where Save writes. Zeros after the fields must come from Save itself, and
    // the first byte past the block must still be 0xAA.
    std::vector<uint8_t> block(400, 0xAA);
    uint32_t length = 0;
    ASSERT_TRUE(CPlayerState::Save(block.data(), uint32_t(block.size()), length));
    ASSERT_EQ(length, 316u);
    EXPECT_EQ(test::ReadAt(block, 0).I32(), 123456);
    EXPECT_EQ(test::ReadAt(block, 4).U8(), 2);
    // The fields lie next to each other without padding, so this 16-bit value starts at an odd
    // offset and the bytes are read through a helper instead of a struct.
    EXPECT_EQ(test::ReadAt(block, 9).U16(), 0x1234);
    EXPECT_EQ(test::ReadAt(block, 11).F32(), 0.75f);
    EXPECT_EQ(test::ReadAt(block, 30).U8(), 4);
    // The 70 bytes of savedBlock fill offsets 31 to 100 and hold 1 to 70, so the first and the
    // last show that the whole run is in place.
    EXPECT_EQ(test::ReadAt(block, 31).U8(), 1);
    EXPECT_EQ(test::ReadAt(block, 100).U8(), 70);
    for (size_t at = 101; at < 316; at++)
        ASSERT_EQ(block[at], 0) << at;
    EXPECT_EQ(block[316], 0xAA);  // nothing past the block
    // One byte less than the 316 needed is refused; the block is not cut short to fit.
    EXPECT_FALSE(CPlayerState::Save(block.data(), 315, length));

    // After Clear, the values checked below can only have come from the block. The two set next
    // are not stored in it, so Load has to leave them as they are.
    player.Clear();
    player.pedsFleeCarTime = 4242;  // not in the block: kept
    player.fareMode = 1;
    ASSERT_TRUE(CPlayerState::Load(block.data(), length));
    EXPECT_EQ(player.money, 123456);
    EXPECT_EQ(player.gameState, PLAYERSTATE_BUSTED);
    EXPECT_EQ(player.gameStateTime, 777u);
    EXPECT_EQ(player.carDensity, 0x1234);
    EXPECT_EQ(player.roadDensity, 0.75f);
    EXPECT_EQ(player.shownMoney, 123000);
    EXPECT_EQ(player.collectablesFound, 17);
    EXPECT_EQ(player.collectablesTotal, 100);
    EXPECT_EQ(player.keepWeaponsAfterDeath, 4);
    EXPECT_EQ(player.savedBlock[69], 70);
    EXPECT_EQ(player.pedsFleeCarTime, 4242u);
    EXPECT_EQ(player.fareMode, 1);
}

TEST_F(PlayerStateTest, AShortOrDamagedSaveBlockIsRefusedOrReadSafely)
{
    CPlayerState& player = gPlayers[0];
    player.money = 50;
    std::vector<uint8_t> block(316, 0);
    uint32_t length = 0;
    ASSERT_TRUE(CPlayerState::Save(block.data(), uint32_t(block.size()), length));
    {
        // This capture ends with its scope, so the one trace of the refused load is not mixed up
        // with those counted further down.
        test::TraceCapture traces;
        player.money = 99;
        // The fields end after 31 + 70 = 101 bytes, so 100 is one too few. The record is left
        // untouched, and the money stays at 99.
        EXPECT_FALSE(CPlayerState::Load(block.data(), 100));
        EXPECT_EQ(player.money, 99);
        EXPECT_EQ(traces.Traces().size(), 1u);
    }
    // The state 7 is outside the known ones and becomes playing, and the infinite density becomes
    // 1.0. Each repair leaves a trace, which makes two, and the rest of the block, such as the
    // money of 50, is still taken.
    test::WriteAt(block, 4).U8(7);
    test::WriteAt(block, 11).F32(std::numeric_limits<float>::infinity());
    test::TraceCapture traces;
    EXPECT_TRUE(CPlayerState::Load(block.data(), 101));  // 101 bytes are all it reads
    EXPECT_EQ(player.money, 50);
    EXPECT_EQ(player.gameState, PLAYERSTATE_PLAYING);
    EXPECT_EQ(player.roadDensity, 1.0f);
    EXPECT_EQ(traces.Traces().size(), 2u);
}

// ---- the find-player services -----------------------------------------------------------------------

TEST_F(PlayerStateTest, TheServicesAnswerForThePedItsVehicleATrainARemoteCarAndTheCamera)
{
    CCar* car = Vehicle(CVector(10.0f, 20.0f, 1.0f));
    car->moveSpeed = CVector(0.5f, 0.0f, 0.0f);
    CTrain* train = Vehicle<CTrain>(CVector(-30.0f, 5.0f, 1.0f));
    CCar* remote = Vehicle(CVector(100.0f, 200.0f, 1.0f));
    // This call turns the car and leaves its position alone: the centre of the world is later read
    // at x 100.
    remote->matrix.SetRotateZOnly(kPi / 2.0f);
    Stand(mPlayer, CVector(1.0f, 2.0f, 3.0f), -kPi / 2.0f);
    mPlayer->moveSpeed = CVector(0.0f, 0.1f, 0.0f);
    CVector out;

    // On foot.
    EXPECT_EQ(GetPlayerPed(), mPlayer);
    EXPECT_EQ(GetPlayerVehicle(), nullptr);
    EXPECT_EQ(GetPlayerEntity(), mPlayer);
    EXPECT_EQ(GetPlayerTrain(), nullptr);
    // The function fills the vector passed in and also returns it, so either can be checked.
    EXPECT_EQ(GetPlayerCoords(out).x, 1.0f);
    EXPECT_EQ(GetPlayerSpeed()->y, 0.1f);
    EXPECT_EQ(GetCentreOfWorld()->y, 2.0f);
    EXPECT_NEAR(GetPlayerHeading(), -kPi / 2.0f, 1e-5f);

    // In a car.
    Seat(car);
    EXPECT_EQ(GetPlayerVehicle(), car);
    EXPECT_EQ(GetPlayerEntity(), car);
    EXPECT_EQ(GetPlayerTrain(), nullptr);
    EXPECT_EQ(GetPlayerCoords(out).y, 20.0f);
    EXPECT_EQ(out.x, 10.0f);
    EXPECT_EQ(GetPlayerSpeed()->x, 0.5f);
    EXPECT_EQ(GetCentreOfWorldForPlayer(0)->x, 10.0f);
    // The car faces 0 and the ped -pi/2, so the 0 shows that the vehicle's heading is used once
    // the player is inside.
    EXPECT_NEAR(GetPlayerHeading(), 0.0f, 1e-5f);

    // In a train.
    Seat(train);
    EXPECT_EQ(GetPlayerTrain(), train);
    EXPECT_EQ(GetPlayerCoords(out).x, -30.0f);

    // With a remote car, the world is centred on it and the heading is its.
    gPlayers[0].remoteVehicle = remote;
    EXPECT_EQ(GetCentreOfWorld()->x, 100.0f);
    EXPECT_NEAR(GetPlayerHeading(), kPi / 2.0f, 1e-5f);
    EXPECT_EQ(GetPlayerCoords(out).x, -30.0f);  // the player is still in the train

    // With the camera as the centre, the camera's position; an index outside the records, the origin.
    CPlayerState::cameraIsCentreOfWorld = true;
    EXPECT_EQ(GetCentreOfWorldForPlayer(0)->z, 9.0f);
    // The switch goes before everything else in choosing the centre, so it has to be off again
    // before the index outside the records is tried.
    CPlayerState::cameraIsCentreOfWorld = false;
    EXPECT_EQ(GetCentreOfWorldForPlayer(9)->x, 0.0f);
    gPlayers[0].remoteVehicle = nullptr;
}

TEST_F(PlayerStateTest, WithoutAPedTheServicesAnswerNothingAndTheUpdateRunsWhatNeedsNone)
{
    CPlayerState& player = gPlayers[0];
    player.ped = nullptr;
    player.money = 60;
    player.roadDensity = 2.0f;
    test::TraceCapture traces;
    // Starting from 5 in every part shows that the function writes the origin into the vector when
    // there is no ped, and does not leave it as it was.
    CVector out(5.0f, 5.0f, 5.0f);
    EXPECT_EQ(GetPlayerPed(), nullptr);
    EXPECT_EQ(GetPlayerVehicle(), nullptr);
    EXPECT_EQ(GetPlayerEntity(), nullptr);
    EXPECT_EQ(GetPlayerTrain(), nullptr);
    EXPECT_EQ(GetPlayerCoords(out).x, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(GetPlayerSpeed()->Magnitude(), 0.0f);
    EXPECT_EQ(GetCentreOfWorld()->Magnitude(), 0.0f);
    EXPECT_EQ(GetPlayerHeading(), 0.0f);
    EXPECT_EQ(traces.Traces().size(), 1u);  // once a game

    PressButton();
    // The frame is one on which the density would normally be worked out afresh, which on this
    // empty map gives 0.4. Without a ped only the bounds apply, so 2.0 becomes 1.45. The pressed
    // button has no effect that needs a ped.
    Frame(16, 32);
    // The gap of 60 is above 50, so the first step is 42.
    EXPECT_EQ(player.shownMoney, 42);          // the HUD's money still rolls
    EXPECT_FLOAT_EQ(player.roadDensity, 1.45f);  // kept within its bounds, not refreshed
    EXPECT_EQ(player.lastFareTime, CTimer::timeInMilliseconds);
    player.SetSafeMode(true);  // the pad's part only
    EXPECT_NE(CPad::ForIndex(0)->DisabledFlags & CPad::DISABLED_SAFE_MODE, 0);
    player.SetSafeMode(false);
    // The ped goes back into the record, which is how the fixture set it up and how TearDown finds
    // it in the other tests.
    gPlayers[0].ped = mPlayer;
}

}  // namespace
