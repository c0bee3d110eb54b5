// Peds walking round what they bump into: the corner of a parked car chosen by the face, the
// things at its corners, the side the ped wants to pass and the door it goes to; the choice held
// for a while; a phone booth fled from; standing and fallen poles; an overturned car; the detour's
// time by gait.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/General.h"
#include "core/Timer.h"
#include "loading/WellKnownModels.h"
#include "peds/PedCarWorld.h"
#include "world/Building.h"
#include "world/Object.h"

namespace {

using test::carworld::kPi;
using test::carworld::kVehicleModel;

constexpr int32_t kWallModel = 730;
constexpr int32_t kBoothModel = 731;
constexpr int32_t kPoleModel = 732;
constexpr int32_t kBoxModel = 733;   // the pole's box under another name
constexpr int32_t kBareModel = 734;  // no collision model

// The parked car's box grown by 0.35: (-1, -2) .. (1, 2) at the origin, facing +y.
constexpr float kX0 = -1.35f;
constexpr float kX1 = 1.35f;
constexpr float kY0 = -2.35f;
constexpr float kY1 = 2.35f;

// Where a ped stands against the car: behind it, before it, at its left (-x) or right (+x) side,
// facing the car's centre.
enum Face
{
    REAR,
    FRONT,
    LEFT,
    RIGHT,
};

// The corners of the car: front-left, front-right, rear-right, rear-left.
enum Corner
{
    A,
    B,
    C,
    D,
};

class PedObstaclesTest : public test::PedCarWorld
{
protected:
    void SetUp() override
    {
        PedCarWorld::SetUp();
        if (HasFatalFailure())
            return;
        CColModel* wall = DeclareBoxModel(kWallModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 3.0f));
        wall->boxes = new CCollisionBox[1];
        wall->boxes[0].Set(wall->boundingBox.min, wall->boundingBox.max, 0, 0);
        wall->numBoxes = 1;
        DeclareBoxModel(kBoothModel, CVector(-0.6f, -0.6f, 0.0f), CVector(0.6f, 0.6f, 2.5f));
        DeclareBoxModel(kPoleModel, CVector(-0.2f, -0.2f, 0.0f), CVector(0.2f, 0.2f, 5.0f));
        DeclareBoxModel(kBoxModel, CVector(-0.2f, -0.2f, 0.0f), CVector(0.2f, 0.2f, 5.0f));
        CModelInfoStore::AddAtomicModel(kBareModel);
        CWellKnownModels::MatchName("phonebooth1", kBoothModel);
        CWellKnownModels::MatchName("lamppost1", kPoleModel);
        mCar = MakeCar(CVector(0.0f, 0.0f, 1.0f));
    }

    // A wall in the way at the car's corner (a building), or another parked car beside it.
    void WallAt(Corner corner)
    {
        const CVector at = CornerPoint(corner, 0.4f);
        mBlockers.push_back(Keep(Add(new CBuilding(), kWallModel, CVector(at.x, at.y, 0.0f))));
    }
    void CarAt(Corner corner)
    {
        const CVector at = CornerPoint(corner, 1.5f);
        mBlockers.push_back(MakeCar(CVector(at.x, at.y, 1.0f)));
    }
    void ClearBlockers()
    {
        for (CEntity* blocker : mBlockers)
            CWorld::RemoveEntity(blocker);
        mBlockers.clear();
    }
    // The grown corner pushed `out` further out along the car's length.
    static CVector CornerPoint(Corner corner, float out)
    {
        const bool front = corner == A || corner == B;
        const bool right = corner == B || corner == C;
        return CVector(right ? kX1 : kX0, front ? kY1 + out : kY0 - out, 0.0f);
    }

    // A walking civilian 1.5 off the face, facing the car's centre, wanting to pass to its left
    // (`side` > 0) or right (< 0) of that.
    CPed* Walker(Face face, float side)
    {
        static constexpr CVector kAt[4] = {{0, -3.85f, 1}, {0, 3.85f, 1}, {-2.85f, 0, 1}, {2.85f, 0, 1}};
        const CVector at = kAt[face];
        const float dir = AngleBetweenPointsRad(0.0f, 0.0f, at.x, at.y);
        CPed* ped = Civilian(at, dir);
        ped->m_nGait = GAIT_WALK;
        ped->m_fWantedHeading = dir + side;
        return ped;
    }
    // The ped goes to get into the car at the door.
    void GoingToDoor(CPed* ped, int16_t door)
    {
        ped->m_nObjective = OBJ_ENTER_VEHICLE_AS_DRIVER;
        ped->Watch(ped->m_pSeekEntity, static_cast<CEntity*>(mCar));
        ped->m_nVehicleDoor = door;
    }
    static float Distance(const CPed* ped, float x, float y)
    {
        return std::hypot(ped->m_vecDetourPoint.x - x, ped->m_vecDetourPoint.y - y);
    }

    CCar* mCar = nullptr;
    std::vector<CEntity*> mBlockers;
};

// ---- the corner choice -----------------------------------------------------------------------------

TEST_F(PedObstaclesTest, AWalkerBehindACarWithAWallAtItsRearLeftGoesRoundTheRearRight)
{
    WallAt(D);
    CPed* ped = Walker(REAR, 0.3f);
    ped->WalkAroundObstacle(mCar);
    EXPECT_EQ(ped->m_nDetourCorner, 2);
    EXPECT_NEAR(ped->m_vecDetourPoint.x, kX1, 1e-4f);
    EXPECT_NEAR(ped->m_vecDetourPoint.y, kY0, 1e-4f);
    const CVector& at = ped->matrix.GetPosition();
    EXPECT_NEAR(ped->m_fWantedHeading, AngleBetweenPointsRad(kX1, kY0, at.x, at.y), 1e-5f);
    EXPECT_LT(ped->m_fWantedHeading, 0.0f) << "it turns right, away from the side it wanted";
    // 280 ms a unit of the way to the corner, twice over for a walker.
    const float way = std::hypot(kX1 - at.x, kY0 - at.y);
    EXPECT_EQ(ped->m_nStateTimer, CTimer::timeInMilliseconds + static_cast<uint32_t>(280.0f * way * 2.0f));
    EXPECT_EQ(ped->m_pObstacleEntity, mCar);

    // Without the wall it passes on the side it wanted: the rear-left.
    ClearBlockers();
    CPed* free = Walker(REAR, 0.3f);
    free->WalkAroundObstacle(mCar);
    EXPECT_EQ(free->m_nDetourCorner, 0);
    EXPECT_NEAR(free->m_vecDetourPoint.x, kX0, 1e-4f);
    EXPECT_NEAR(free->m_vecDetourPoint.y, kY0, 1e-4f);
}

TEST_F(PedObstaclesTest, TheCornerFollowsTheFaceTheBlockersTheSideAndTheDoor)
{
    // Blockers: W a wall (a building), V another car (blocked, but no building).
    struct Case
    {
        const char* what;
        Face face;
        float side;
        std::vector<Corner> walls, cars;
        int16_t door;  // 0: the ped goes to no door
        bool vanFlag;
        int16_t corner;
        float x, y;
    };
    const Case cases[] = {
        {"rear, right wanted, nothing", REAR, -0.3f, {}, {}, 0, false, 0, kX1, kY0},
        {"rear, right wanted, wall at C", REAR, -0.3f, {C}, {}, 0, false, 1, kX0, kY0},
        {"rear, right wanted, car at C only", REAR, -0.3f, {}, {C}, 0, false, 1, kX0, kY0},
        {"rear, right wanted, cars at C and D", REAR, -0.3f, {}, {C, D}, 0, false, 0, kX1, kY0},
        {"rear, all four corners taken count as none", REAR, 0.3f, {A, B, C, D}, {}, 0, false, 0, kX0, kY0},
        {"front, left wanted, nothing", FRONT, 0.3f, {}, {}, 0, false, 0, kX1, kY1},
        {"front, left wanted, wall at B", FRONT, 0.3f, {B}, {}, 0, false, 4, kX0, kY1},
        {"front, right wanted, wall at A", FRONT, -0.3f, {A}, {}, 0, false, 3, kX1, kY1},
        {"left side, rear wanted, nothing", LEFT, -0.3f, {}, {}, 0, false, 0, kX0, kY0},
        {"left side, rear wanted, wall at D", LEFT, -0.3f, {D}, {}, 0, false, 2, kX0, kY1},
        {"left side, front wanted, wall at A", LEFT, 0.3f, {A}, {}, 0, false, 3, kX0, kY0},
        {"right side, rear wanted, nothing", RIGHT, 0.3f, {}, {}, 0, false, 0, kX1, kY0},
        {"right side, rear wanted, wall at C", RIGHT, 0.3f, {C}, {}, 0, false, 1, kX1, kY1},
        {"right side, front wanted, wall at B", RIGHT, -0.3f, {B}, {}, 0, false, 4, kX1, kY0},
        // Going to a door: the door's side, whatever the ped wanted.
        {"rear, door 15", REAR, -0.3f, {}, {}, 15, false, 0, kX0, kY0},
        {"rear, door 16, left corner walled", REAR, -0.3f, {D}, {}, 16, false, 2, kX0, kY0},
        {"rear, door 11", REAR, 0.3f, {}, {}, 11, false, 0, kX1, kY0},
        {"rear, door 12 without the bit", REAR, 0.3f, {}, {}, 12, false, 0, kX1, kY0},
        {"rear, door 11, car at C", REAR, 0.3f, {}, {C}, 11, false, 0, kX0, kY0},
        {"front, door 15", FRONT, 0.3f, {}, {}, 15, false, 0, kX0, kY1},
        {"front, door 12", FRONT, 0.3f, {}, {}, 12, false, 0, kX1, kY1},
        {"front, door 16 with the bit: the ped's own rules", FRONT, 0.3f, {}, {}, 16, true, 0, kX1, kY1},
        {"left side, door 16 with the bit: the rear", LEFT, 0.3f, {}, {}, 16, true, 0, kX0, kY0},
        {"left side, door 11: the ped's own rules", LEFT, 0.3f, {}, {}, 11, false, 0, kX0, kY1},
        {"right side, door 12 with the bit: the rear", RIGHT, -0.3f, {}, {}, 12, true, 0, kX1, kY0},
        {"right side, door 15: the ped's own rules", RIGHT, -0.3f, {}, {}, 15, false, 0, kX1, kY1},
        // A door code that is no side door: the rules of a ped with no door.
        {"rear, door 3", REAR, 0.3f, {}, {}, 3, false, 0, kX0, kY0},
        {"front, door 7", FRONT, -0.3f, {}, {}, 7, false, 0, kX0, kY1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Corner corner : c.walls)
            WallAt(corner);
        for (Corner corner : c.cars)
            CarAt(corner);
        mCar->m_bHandlingFlag20 = c.vanFlag;
        CPed* ped = Walker(c.face, c.side);
        if (c.door != 0)
            GoingToDoor(ped, c.door);
        ped->WalkAroundObstacle(mCar);
        EXPECT_EQ(ped->m_nDetourCorner, c.corner);
        EXPECT_LT(Distance(ped, c.x, c.y), 1e-4f)
            << "went to (" << ped->m_vecDetourPoint.x << ", " << ped->m_vecDetourPoint.y << ")";
        ClearBlockers();
    }
}

TEST_F(PedObstaclesTest, AtItsDoorsOwnSideOrAVanRearDoorBehindThePedKeepsItsWay)
{
    struct Case
    {
        const char* what;
        Face face;
        int16_t door;
        bool vanFlag;
    };
    const Case cases[] = {
        {"rear, door 16 of a van", REAR, 16, true}, {"rear, door 12 of a van", REAR, 12, true},
        {"left side, door 15", LEFT, 15, false},    {"left side, door 16", LEFT, 16, false},
        {"right side, door 11", RIGHT, 11, false},  {"right side, door 12", RIGHT, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mCar->m_bHandlingFlag20 = c.vanFlag;
        CPed* ped = Walker(c.face, 0.3f);
        GoingToDoor(ped, c.door);
        ped->m_vecDetourPoint = CVector2D(7.0f, 7.0f);
        ped->m_nStateTimer = 123;
        const float wanted = ped->m_fWantedHeading;
        ped->WalkAroundObstacle(mCar);
        EXPECT_EQ(ped->m_vecDetourPoint.x, 7.0f);
        EXPECT_EQ(ped->m_nStateTimer, 123u);
        EXPECT_EQ(ped->m_fWantedHeading, wanted);
    }
}

TEST_F(PedObstaclesTest, TheChoiceIsHeldForThatCarAndMadeAfreshForAnother)
{
    WallAt(D);
    CPed* ped = Walker(REAR, 0.3f);
    const uint32_t start = CTimer::timeInMilliseconds;
    ped->WalkAroundObstacle(mCar);
    ASSERT_EQ(ped->m_nDetourCorner, 2);
    EXPECT_GE(ped->m_nObstacleTime, start + 512);
    EXPECT_LE(ped->m_nObstacleTime, start + 767);

    // The wall goes; until the time is up the ped keeps to the rear-right.
    ClearBlockers();
    const uint32_t held = ped->m_nObstacleTime;
    CTimer::timeInMilliseconds = held;
    ped->WalkAroundObstacle(mCar);
    EXPECT_EQ(ped->m_nDetourCorner, 2);
    EXPECT_EQ(ped->m_nObstacleTime, held);
    EXPECT_NEAR(ped->m_vecDetourPoint.x, kX1, 1e-4f);

    // Another car is chosen for at once, and the first one again once the time is up.
    CCar* other = MakeCar(CVector(0.0f, -8.0f, 1.0f), kPi);
    WallAt(D);
    ped->WalkAroundObstacle(other);
    EXPECT_EQ(ped->m_pObstacleEntity, other);
    EXPECT_EQ(ped->m_nDetourCorner, 0);
    CTimer::timeInMilliseconds = ped->m_nObstacleTime + 1;
    ClearBlockers();
    ped->m_fWantedHeading = 0.3f;
    ped->WalkAroundObstacle(mCar);
    EXPECT_EQ(ped->m_pObstacleEntity, mCar);
    EXPECT_EQ(ped->m_nDetourCorner, 0);
    EXPECT_NEAR(ped->m_vecDetourPoint.x, kX0, 1e-4f);
    CWorld::RemoveEntity(other);
}

TEST_F(PedObstaclesTest, AnOverturnedCarIsNotProbedAndItsCornersStayWhereTheyStand)
{
    WallAt(D);
    CWorld::RemoveEntity(mCar);
    mCar->matrix.SetRotateY(kPi);
    mCar->matrix.GetPosition() = CVector(0.0f, 0.0f, 1.0f);
    CWorld::AddEntity(mCar);
    CPed* ped = Walker(REAR, 0.3f);
    ped->WalkAroundObstacle(mCar);
    EXPECT_EQ(ped->m_nDetourCorner, 0) << "no corner chosen for a car on its roof";
    // The wanted left side: the rear-left corner in the world, as for the car upright.
    EXPECT_LT(Distance(ped, kX0, kY0), 1e-4f);
}

// ---- what is not a car ------------------------------------------------------------------------------

TEST_F(PedObstaclesTest, APedRunsFromAPhoneBoothForFiveSecondsUnlessOnAMission)
{
    CObject* booth = Keep(Add(new CObject(kBoothModel, false), kBoothModel, CVector(0.0f, 0.0f, 0.0f)));
    struct Case
    {
        eGait gait;
        eGait fleeing;
    };
    for (const Case c : {Case{GAIT_WALK, GAIT_WALK}, Case{GAIT_RUN, GAIT_RUN}, Case{GAIT_SPRINT, GAIT_RUN}}) {
        SCOPED_TRACE(c.gait);
        CPed* ped = Civilian(CVector(0.0f, -1.5f, 1.0f));
        ped->m_nGait = c.gait;
        ped->m_pNextPathNode = reinterpret_cast<CPathNode*>(ped);  // any node
        ped->WalkAroundObstacle(booth);
        EXPECT_EQ(ped->m_nPedState, PED_FLEE_ENTITY);
        EXPECT_EQ(ped->m_pFleeEntity, booth);
        EXPECT_EQ(ped->m_nFleeEndTime, CTimer::timeInMilliseconds + 5000);
        EXPECT_EQ(ped->m_nGait, c.fleeing);
        EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_D5));
        EXPECT_EQ(ped->m_pNextPathNode, nullptr);
        EXPECT_EQ(ped->m_vecDetourPoint.x, 0.0f) << "no detour";
    }

    CPed* mission = Civilian(CVector(0.0f, -1.5f, 1.0f));
    mission->m_nCreator = PED_CREATOR_MISSION;
    mission->m_nGait = GAIT_WALK;
    mission->WalkAroundObstacle(booth);
    EXPECT_NE(mission->m_nPedState, PED_FLEE_ENTITY);
    EXPECT_NE(mission->m_vecDetourPoint.x, 0.0f) << "it walks round the booth";
    CWorld::RemoveEntity(booth);
}

TEST_F(PedObstaclesTest, AStandingPoleIsAShortDetourAndAFallenOneLiesTheWayItFell)
{
    CObject* pole = Keep(Add(new CObject(kPoleModel, false), kPoleModel, CVector(0.0f, 0.0f, 0.0f)));
    CObject* box = Keep(Add(new CObject(kBoxModel, false), kBoxModel, CVector(0.0f, 0.0f, 0.0f)));

    // Standing: the same corner as a box of its size, but the detour's time is that of 0.75 at
    // most (the box's runs to 8.0).
    CPed* atPole = Civilian(CVector(0.0f, -6.0f, 1.0f));
    atPole->m_nGait = GAIT_WALK;
    atPole->m_fWantedHeading = 0.3f;
    atPole->WalkAroundObstacle(pole);
    EXPECT_EQ(atPole->m_nStateTimer, CTimer::timeInMilliseconds + static_cast<uint32_t>(280.0f * 0.75f * 2.0f));
    CPed* atBox = Civilian(CVector(0.0f, -6.0f, 1.0f));
    atBox->m_nGait = GAIT_WALK;
    atBox->m_fWantedHeading = 0.3f;
    atBox->WalkAroundObstacle(box);
    const float way = std::hypot(atBox->m_vecDetourPoint.x, atBox->m_vecDetourPoint.y + 6.0f);
    EXPECT_GT(way, 0.75f);
    EXPECT_EQ(atBox->m_nStateTimer, CTimer::timeInMilliseconds + static_cast<uint32_t>(280.0f * way * 2.0f));
    EXPECT_NEAR(atPole->m_vecDetourPoint.x, -0.55f, 1e-4f);
    EXPECT_NEAR(atPole->m_vecDetourPoint.y, -0.55f, 1e-4f);

    // Fallen along +x: a square of 1.2 times its width on each side, 0.35 more around it, turned
    // to the way it fell; a ped coming from -y passes it to the left corner of that square.
    CWorld::RemoveEntity(pole);
    pole->matrix.SetRotateY(kPi / 2.0f);  // its up axis now points along +x
    ASSERT_NEAR(pole->matrix.GetUp().x, 1.0f, 1e-5f);
    CWorld::AddEntity(pole);
    CPed* fallen = Civilian(CVector(0.0f, -6.0f, 1.0f));
    fallen->m_nGait = GAIT_WALK;
    fallen->m_fWantedHeading = 0.3f;
    fallen->WalkAroundObstacle(pole);
    const float reach = 1.2f * 0.4f + 0.35f;
    EXPECT_NEAR(std::fabs(fallen->m_vecDetourPoint.x), reach, 1e-4f);
    EXPECT_NEAR(std::fabs(fallen->m_vecDetourPoint.y), reach, 1e-4f);
    EXPECT_LT(fallen->m_vecDetourPoint.y, 0.0f) << "the near side";
    EXPECT_LT(fallen->m_vecDetourPoint.x, 0.0f) << "the side it wanted to pass";
    const float fallenWay = std::hypot(fallen->m_vecDetourPoint.x, fallen->m_vecDetourPoint.y + 6.0f);
    EXPECT_EQ(fallen->m_nStateTimer, CTimer::timeInMilliseconds + static_cast<uint32_t>(280.0f * fallenWay * 2.0f))
        << "a fallen pole's detour is not capped at 0.75";
    CWorld::RemoveEntity(pole);
    CWorld::RemoveEntity(box);
}

TEST_F(PedObstaclesTest, StandingPedsAndObstaclesWithoutACollisionModelGiveNoDetour)
{
    CBuilding* bare = Keep(Place(new CBuilding(), kBareModel, CVector(0.0f, 3.0f, 0.0f)));
    struct Case
    {
        const char* what;
        eGait gait;
        CEntity* obstacle;
    };
    for (const Case& c : {Case{"still", GAIT_STILL, mCar}, Case{"no gait", GAIT_NONE, mCar},
                          Case{"no collision model", GAIT_WALK, bare}}) {
        SCOPED_TRACE(c.what);
        CPed* ped = Walker(REAR, 0.3f);
        ped->m_nGait = c.gait;
        const float wanted = ped->m_fWantedHeading;
        ped->WalkAroundObstacle(c.obstacle);
        EXPECT_EQ(ped->m_vecDetourPoint.x, 0.0f);
        EXPECT_EQ(ped->m_vecDetourPoint.y, 0.0f);
        EXPECT_EQ(ped->m_nStateTimer, 0u);
        EXPECT_EQ(ped->m_fWantedHeading, wanted);
        EXPECT_EQ(ped->m_pObstacleEntity, nullptr);
    }
}

// ---- the detour's time ------------------------------------------------------------------------------

TEST_F(PedObstaclesTest, TheDetourLastsByTheGaitAndThePlayersSpeed)
{
    struct Case
    {
        const char* what;
        bool player;
        eGait gait;
        float moveMagnitude;
        bool toDoor;
        float factor;
    };
    const Case cases[] = {
        {"walker", false, GAIT_WALK, 0.0f, false, 2.0f},
        {"runner", false, GAIT_RUN, 0.0f, false, 0.5f},
        {"sprinter", false, GAIT_SPRINT, 0.0f, false, 0.5f},
        {"walker to its door", false, GAIT_WALK, 0.0f, true, 2.0f},
        {"player walking", true, GAIT_WALK, 1.0f, false, 2.0f},
        {"player running", true, GAIT_RUN, 2.0f, false, 1.0f},
        {"player standing on the stick", true, GAIT_WALK, 0.0f, false, 0.0f},
        {"player to its door", true, GAIT_WALK, 1.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPed* ped = nullptr;
        if (c.player) {
            CPlayerPed* player = Player(CVector(0.0f, -3.85f, 1.0f));
            player->m_fMoveMagnitude = c.moveMagnitude;
            ped = player;
        } else {
            ped = Civilian(CVector(0.0f, -3.85f, 1.0f));
        }
        ped->m_nGait = c.gait;
        ped->m_fWantedHeading = -0.3f;
        if (c.toDoor)
            GoingToDoor(ped, 11);
        ped->WalkAroundObstacle(mCar);
        const float way = std::hypot(ped->m_vecDetourPoint.x, ped->m_vecDetourPoint.y + 3.85f);
        ASSERT_NEAR(way, std::hypot(kX1, kY0 + 3.85f), 1e-4f);
        EXPECT_EQ(ped->m_nStateTimer, CTimer::timeInMilliseconds + static_cast<uint32_t>(280.0f * way * c.factor));
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }

    // Far off, the way counts as 8.0 at most.
    CPed* far = Civilian(CVector(0.0f, -20.0f, 1.0f));
    far->m_nGait = GAIT_WALK;
    far->WalkAroundObstacle(mCar);
    EXPECT_EQ(far->m_nStateTimer, CTimer::timeInMilliseconds + static_cast<uint32_t>(280.0f * 8.0f * 2.0f));
}

TEST_F(PedObstaclesTest, APedStuckFacingTheCornerTurnsAlongTheFace)
{
    // In line behind the rear-left corner, already facing it.
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck);
        CPed* ped = Civilian(CVector(kX0, -5.0f, 1.0f), 0.0f);
        ped->m_nGait = GAIT_WALK;
        ped->m_fWantedHeading = 0.6f;
        ped->SetPedFlag(PEDFLAG_B6, stuck);
        ped->WalkAroundObstacle(mCar);
        ASSERT_LT(Distance(ped, kX0, kY0), 1e-4f);
        EXPECT_NEAR(ped->m_fWantedHeading, stuck ? kPi / 2.0f : 0.0f, 1e-5f);
    }
}

}  // namespace
