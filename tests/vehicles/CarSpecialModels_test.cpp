// The special car models: the tank's turret, cannon and crushing, the toy car's wheel test, the
// toy aircraft and helicopters, and the hydraulic suspension of model 135 with the player's copy
// of its collision model. The cars are the driving test car's box (the tank, the toy car) and the
// damage car clump with its four wheel dummies at (+-1, +-1.5, 0) (the hydraulic car, the cars the
// toy car meets); a wall stands in the tank's line of fire where a test needs one.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vehicles/ExplodingCar.h"

namespace {

constexpr int32_t kTankModel = 122;
constexpr int32_t kToyCarModel = 131;
constexpr int32_t kHydraulicModel = 135;
constexpr int32_t kToyPlaneModel = 154;
constexpr int32_t kToyHeliModel = 155;
constexpr int32_t kWallModel = 710;
constexpr float kTwoPi = 6.28318530718f;
// Where the tank's barrel ends with the turret ahead, on a tank at the origin facing north.
const CVector kMuzzle(0.0f, 3.207f - 1.394f, 1.979f);

// Fixture for the special models on top of the exploding car's fixture, which supplies Make,
// ClumpCar, PlayerDrives, the event log and the particle counts. Tests call one Process method at
// a time on a car they set up by hand, so pad state, clock, contacts and suspension ratios are
// written directly instead of coming from a running game.
class CarSpecialModelsTest : public test::ExplodingCar
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only returns from that function, so the check after
        // it is what keeps this one from building on a half-made world.
        ExplodingCar::SetUp();
        if (HasFatalFailure())
            return;
        // These models all share the test car's handling entry, so a test that changes that
        // handling changes it for each of them.
        for (int32_t id : {kToyCarModel, kToyPlaneModel, kToyHeliModel, 159}) {
            CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
            model->handlingId = kHandlingIndex;
            model->wheelScale = kWheelScale;
            auto* box = new CColModel();
            // The half sizes 0.3, 0.5 and 0.2 put a corner 0.62 from the centre, so the sphere of
            // 0.7 below encloses the whole box.
            box->boundingBox.Set(CVector(-0.3f, -0.5f, -0.2f), CVector(0.3f, 0.5f, 0.2f), 0, 0);
            box->boundingSphere.Set(0.7f, CVector(), 0, 0);
            model->SetColModel(box, true);
        }
        // The clock starts far from zero so that a last shot time of 0 means a shot long past: the
        // cannon is ready, and any shot leaves a time other than 0 behind.
        CTimer::timeInMilliseconds = 100000;
    }
    void TearDown() override
    {
        // The walls belong to this fixture, so they leave the world and are deleted before the
        // base class takes the rest of the set-up down.
        for (CEntity* building : mBuildings) {
            CWorld::RemoveEntity(building);
            delete building;
        }
        ExplodingCar::TearDown();
    }

    // The player's tank at the origin facing north, at rest.
    CCar* Tank()
    {
        CCar* tank = Make(kTankModel);
        PlayerDrives(tank);
        return tank;
    }
    // A wall across the line of fire, its near face `ahead` beyond the muzzle.
    void Wall(float ahead)
    {
        // The model is declared by the first wall of a test and reused by later ones; a second
        // declaration would repeat the set-up of the same id.
        if (!CModelInfoStore::GetModelInfo(kWallModel)) {
            CColModel* col = DeclareBoxModel(kWallModel, CVector(-20.0f, 0.0f, -5.0f), CVector(20.0f, 2.0f, 10.0f));
            col->boxes = new CCollisionBox[1];
            // The one solid box fills the bounding box: 40 wide and from 5 below to 10 above the
            // ground, so a level shot at the muzzle's height of 1.979 cannot miss it.
            col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
            col->numBoxes = 1;
        }
        // The model's box starts at y = 0, so the building's own y is the near face. With 30 ahead
        // that is 1.813 + 30 = 31.813.
        mBuildings.push_back(Add(new CBuilding(), kWallModel, CVector(0.0f, kMuzzle.y + ahead, 0.0f)));
    }
    // Pad 0's fire button (and the toy helicopters' rotor button): down this frame or not, held
    // last frame or not.
    static void FireButton(bool now, bool before)
    {
        // No pad update runs here, so the old state has to be written too. Down now and up before
        // is a fresh press; down in both is a button being held.
        CPad& pad = CPad::pads[0];
        pad.NewState.FaceButton4 = now ? 255 : 0;
        pad.OldState.FaceButton4 = before ? 255 : 0;
    }
    // Counts the explosion slots in use of one type; a slot whose counter is 0 is free and its
    // remaining fields say nothing.
    static int LiveExplosions(int32_t type)
    {
        int n = 0;
        for (int i = 0; i < CExplosion::kNumExplosions; i++)
            n += CExplosion::GetExplosion(i)->counter != 0 && CExplosion::GetExplosionType(i) == type;
        return n;
    }
    // Counts the logged audio events with this id. The log grows until it is cleared, so a test
    // that wants one step's sounds clears it just before that step.
    int Heard(int32_t event) const
    {
        int n = 0;
        for (const AudioEvent& e : Events())
            n += e.event == event;
        return n;
    }

    // A car of the damage clump with its four wheel dummies, of the model (the damage car's, or
    // another given the same clump), in the world at the point.
    CCar* WheeledCar(const CVector& at, uint8_t status, int32_t model = test::kDamageCarModel)
    {
        if (model == test::kDamageCarModel) {
            CCar* car = ClumpCar(status);
            car->matrix.SetTranslate(at.x, at.y, at.z);
            CWorld::AddEntity(car);
            return car;
        }
        auto* info = static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(model));
        // The clump is loaded only when the model has none yet; later cars of the same model in a
        // test share it. The name, kind and wheel model are set before the load.
        if (!info->clump) {
            info->SetName("hydraulic");
            info->vehicleKind = VEHICLE_KIND_CAR;
            info->wheelModelId = WheelModel();
            const std::vector<uint8_t> bytes = test::carclump::DamageCarClump();
            test::ReadStream stream(bytes);
            // An EXPECT and not an ASSERT, because a fatal gtest assertion returns without a value
            // and so cannot stand in a function that returns a car.
            EXPECT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, model));
        }
        auto* car = new CCar(model, VEHICLE_CREATION_MISSION);
        car->status = status;
        car->matrix.SetTranslate(at.x, at.y, at.z);
        // The list is what DeleteClumpCars goes by; a test that deletes such a car itself has to
        // take it off the list first.
        mClumpCars.push_back(car);
        CWorld::AddEntity(car);
        return car;
    }

    std::vector<CEntity*> mBuildings;
};

// ---- the tank ---------------------------------------------------------------------------------

TEST_F(CarSpecialModelsTest, TheTurretTurnsByTheAxisAndWrapsIntoOneTurnInOneStep)
{
    // The step is 0.00015 x time step x axis, taken off the heading, so a negative axis turns
    // left. Left from 6.2822 with axis -128 adds 0.0192 and wraps to 0.0182. The step of 1000 is
    // 19.2 radians, over three turns, which a single addition or subtraction of a full turn would
    // not bring back into range.
    const struct
    {
        const char* what;
        float heading;
        int16_t axis;
        float step;
    } cases[] = {
        {"left from ahead", 0.0f, -128, 1.0f},
        {"right from ahead wraps below 0", 0.0f, 128, 1.0f},
        {"left past a full turn", kTwoPi - 0.001f, -128, 1.0f},
        {"a long step turns several times round", 1.0f, 128, 1000.0f},
        {"a long step the other way", 1.0f, -128, 777.0f},
        {"no axis", 2.0f, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Events().clear();
        CCar* tank = Tank();
        tank->m_fCannonHeading = c.heading;
        CTimer::timeStep = c.step;
        CPad::pads[0].NewState.RightStickX = c.axis;
        tank->ProcessTankTurret();
        const double turn = 0.00015 * c.step * c.axis;
        // fmod keeps the sign of its first operand, so a heading below 0 needs one more full turn.
        // For 1 - 19.2 = -18.2 it gives -5.634, and the turn added makes 0.649. Doubles keep the
        // long steps from losing digits in the expected value.
        double expected = std::fmod(double(c.heading) - turn, double(kTwoPi));
        if (expected < 0.0)
            expected += kTwoPi;
        // The range is half open: 0 is a valid heading and a full turn is not, so each direction
        // has one value.
        EXPECT_GE(tank->m_fCannonHeading, 0.0f);
        EXPECT_LT(tank->m_fCannonHeading, kTwoPi);
        EXPECT_NEAR(tank->m_fCannonHeading, expected, 1e-3);
        ASSERT_EQ(Heard(26), c.axis != 0 ? 1 : 0);
        if (c.axis != 0) {
            for (const AudioEvent& e : Events()) {
                if (e.event == 26) {
                    // The sound carries the size of the turn without its sign, 0.0192 for a full
                    // axis over a step of 1.
                    EXPECT_NEAR(e.parameter, std::fabs(turn), 1e-4);
                }
            }
        }
    }
}

// Turning and firing are asked for in the same frame, so each case shows that both are allowed or
// both refused. The heading leaving 0 marks a turn, and the shot time leaving 0 marks a shot.
TEST_F(CarSpecialModelsTest, OnlyThePlayersTankWhilePlayingTurnsAndFires)
{
    const struct
    {
        const char* what;
        bool playerDrives;
        uint8_t gameState;
        bool acts;
    } cases[] = {
        {"the player's, playing", true, PLAYERSTATE_PLAYING, true},
        {"the player's, wasted", true, PLAYERSTATE_WASTED, false},
        {"another's", false, PLAYERSTATE_PLAYING, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* tank = Make(kTankModel);
        if (c.playerDrives)
            PlayerDrives(tank);
        gPlayers[0].gameState = c.gameState;
        gPlayers[0].lastTurretShotTime = 0;
        CPad::pads[0].NewState.RightStickX = 100;
        FireButton(true, false);
        tank->ProcessTankTurret();
        EXPECT_EQ(tank->m_fCannonHeading != 0.0f, c.acts);
        EXPECT_EQ(gPlayers[0].lastTurretShotTime != 0, c.acts);
        // The player gets out by hand so that the next case decides afresh whether he drives;
        // otherwise he would still be tied to the previous case's tank.
        mPlayer->m_bInVehicle = 0;
        mPlayer->m_pVehicle = nullptr;
    }
    // The player record is global, so the playing state is put back for whatever runs next.
    gPlayers[0].gameState = PLAYERSTATE_PLAYING;
}

TEST_F(CarSpecialModelsTest, AShellFliesSixtyAheadOrGoesOffFourPercentShortOfAWall)
{
    const struct
    {
        const char* what;
        float wall;  // ahead of the muzzle, 0 none
        float lands;  // ahead of the muzzle
    } cases[] = {
        {"open ground", 0.0f, 60.0f},
        {"a wall 30 ahead", 30.0f, 30.0f * 0.96f},
        {"a wall 10 ahead", 10.0f, 10.0f * 0.96f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the explosion table puts this case's shell in slot 0, where it is read below,
        // and keeps the previous shell out of the count.
        CExplosion::Shutdown();
        CExplosion::Initialise();
        if (c.wall > 0.0f)
            Wall(c.wall);
        CCar* tank = Tank();
        // The clock stands still between the cases, so without this reset the previous case's shot
        // would still hold the cannon back.
        gPlayers[0].lastTurretShotTime = 0;
        FireButton(true, false);
        tank->ProcessTankTurret();
        ASSERT_EQ(LiveExplosions(8), 1);
        const CExplosion* shell = CExplosion::GetExplosion(0);
        // The shell is put down to the ped who drives, unlike the crushing further down, where the
        // tank itself is the creator.
        EXPECT_EQ(shell->creator, mPlayer);
        EXPECT_NEAR(shell->position.x, 0.0f, 1e-3f);
        EXPECT_NEAR(shell->position.y, kMuzzle.y + c.lands, 1e-3f);
        EXPECT_NEAR(shell->position.z, kMuzzle.z, 1e-3f);
        // The recoil: back along the barrel and up.
        EXPECT_NEAR(tank->moveSpeed.y, -0.06f, 1e-6f);
        EXPECT_NEAR(tank->moveSpeed.z, 0.05f, 1e-6f);
        // The wall has to go before the next case or it would stop that shell as well. It stays in
        // the list, since deleting it is left to TearDown.
        for (CEntity* building : mBuildings)
            CWorld::RemoveEntity(building);
    }
}

TEST_F(CarSpecialModelsTest, TheBarrelFollowsTheTurretAndTheTank)
{
    // The tank faces east (heading -pi/2) with the turret a quarter turn left of it: the barrel
    // points north.
    CCar* tank = Tank();
    tank->matrix.SetRotateZOnly(-kTwoPi / 4.0f);
    tank->matrix.position = CVector(100.0f, 200.0f, 0.0f);
    tank->m_fCannonHeading = kTwoPi / 4.0f;
    FireButton(true, false);
    tank->ProcessTankTurret();
    ASSERT_EQ(LiveExplosions(8), 1);
    // The muzzle: 3.207 along the turret's heading and the turret 1.394 behind the tank's centre.
    const CVector muzzle = tank->matrix * CVector(-3.207f, -1.394f, 1.979f);
    const CVector& at = CExplosion::GetExplosion(0)->position;
    EXPECT_NEAR(at.x, muzzle.x, 1e-3f);
    EXPECT_NEAR(at.y, muzzle.y + 60.0f, 1e-3f);
}

TEST_F(CarSpecialModelsTest, TheCannonFiresAtMostOncePer800MsWhateverTheButtonRate)
{
    for (const int every : {1, 2, 3, 7, 9}) {
        SCOPED_TRACE(every);
        CCar* tank = Tank();
        gPlayers[0].lastTurretShotTime = 0;
        std::vector<uint32_t> shots;
        for (int frame = 0; frame < 60; frame++) {
            CTimer::timeInMilliseconds = 100000 + 100 * frame;
            // Passing the button as up before makes every frame with it down a fresh press, so
            // only the reload time can hold a shot back.
            FireButton(frame % every == 0, false);
            const uint32_t before = gPlayers[0].lastTurretShotTime;
            tank->ProcessTankTurret();
            // A shot shows as a change of the shot time. That works because the clock moves on 100
            // ms each frame, so no two shots can have the same time.
            if (gPlayers[0].lastTurretShotTime != before)
                shots.push_back(gPlayers[0].lastTurretShotTime);
        }
        // With fewer than two shots the loop over the gaps would check nothing and pass.
        ASSERT_GE(shots.size(), 2u);
        // The first press after 800 ms have passed fires.
        const uint32_t pressGap = 100u * static_cast<uint32_t>(every);
        // Integer division gives the presses that come too early, and the next one fires. Presses
        // every 200 ms: 800 / 200 + 1 = 5, a gap of 1000, because a press at exactly 800 ms is
        // still refused. Every 300 ms gives 900, every 700 ms gives 1400.
        const uint32_t gap = (800u / pressGap + 1u) * pressGap;
        for (size_t i = 1; i < shots.size(); i++)
            EXPECT_EQ(shots[i] - shots[i - 1], gap);
        CExplosion::Shutdown();
        CExplosion::Initialise();
    }
    // A held button fires once only.
    CCar* tank = Tank();
    gPlayers[0].lastTurretShotTime = 0;
    int fired = 0;
    // Thirty frames are 3 seconds, more than three reload times, so it is the held button and not
    // the reload that prevents a second shot.
    for (int frame = 0; frame < 30; frame++) {
        CTimer::timeInMilliseconds = 200000 + 100 * frame;
        FireButton(true, frame > 0);
        const uint32_t before = gPlayers[0].lastTurretShotTime;
        tank->ProcessTankTurret();
        fired += gPlayers[0].lastTurretShotTime != before;
    }
    EXPECT_EQ(fired, 1);
}

// The second case works out the flash from the speed after the recoil: (0.1, 0, 0) becomes (0.1,
// -0.06, 0.05), and five times that moves the flash by (0.5, -0.3, 0.25). The recoil therefore has
// to be applied before the flash is placed. The standing tank's flash stays at the muzzle,
// although the recoil has given that tank some speed too.
TEST_F(CarSpecialModelsTest, AShotLeavesItsTrailTheMuzzleSmokeAndAFlash)
{
    const struct
    {
        const char* what;
        CVector speed;
        uint32_t flashLife;
        CVector flashAt;
    } cases[] = {
        {"standing", CVector(), 250, kMuzzle},
        {"moving fast", CVector(0.1f, 0.0f, 0.0f), 125, kMuzzle + CVector(0.1f, -0.06f, 0.05f) * 5.0f},
    };
    for (const auto& c : cases) {
        // The particle counts below are absolute, so puffs left by the previous case would be
        // added to this one's.
        SCOPED_TRACE(c.what);
        for (int32_t type : {12, 15, 46})
            CParticle::RemoveAllOfType(type);
        CCar* tank = Tank();
        tank->moveSpeed = c.speed;
        gPlayers[0].lastTurretShotTime = 0;
        FireButton(true, false);
        tank->ProcessTankTurret();
        EXPECT_EQ(Particles(46), 15) << "60 units of flight, a puff every 4";
        EXPECT_EQ(Particles(15), 15);
        ASSERT_EQ(Particles(12), 1);
        const CParticle* flash = CParticle::FirstOfType(12);
        EXPECT_EQ(flash->deathTime - CTimer::timeInMilliseconds, c.flashLife);
        EXPECT_NEAR((flash->position - c.flashAt).Magnitude(), 0.0f, 1e-3f);
        // The smoke leaves the barrel ever faster and bigger, at most at its speed.
        for (CParticle* p = CParticle::FirstOfType(15); p; p = p->next) {
            EXPECT_LE(p->velocity.Magnitude(), 1.0f);
            // The smoke follows the barrel, which points north, and does not take on the tank's
            // sideways speed of 0.1 in the second case.
            EXPECT_NEAR(p->velocity.x, 0.0f, 1e-6f);
        }
    }
}

// The contacts are written by hand, as no collision step runs. The speeds 0.2 and 0.1 lie on
// either side of the speed the crushing needs, and the tank and the wreck are tried at the higher
// one so that speed cannot be what spares them.
TEST_F(CarSpecialModelsTest, AMovingTankBlowsUpTheVehiclesItTouchesButNotTanksOrWrecks)
{
    const struct
    {
        const char* what;
        int32_t model;
        bool burnt;
        float tankSpeed;
        bool blows;
    } cases[] = {
        {"a car", kCarModel, false, 0.2f, true},
        {"a car, the tank too slow", kCarModel, false, 0.1f, false},
        {"another tank", kTankModel, false, 0.2f, false},
        {"a burnt car", kCarModel, true, 0.2f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* tank = Tank();
        tank->moveSpeed = CVector(0.0f, c.tankSpeed, 0.0f);
        // The car starts in the physics status, also when it is flagged as burnt, so a wrecked
        // status afterwards can only come from the crushing.
        CCar* other = Make(c.model, STATUS_PHYSICS);
        other->flags.isBurnt = c.burnt;
        tank->contacts[0] = mPlayer;  // a ped touched is not crushed
        tank->contacts[1] = other;
        tank->contactCount = 2;
        // An explosion left from an earlier case could otherwise be taken for this one's in the
        // search below.
        CExplosion::Shutdown();
        CExplosion::Initialise();
        tank->TankCrushCars();
        EXPECT_EQ(other->status == STATUS_WRECKED, c.blows);
        bool blamed = false;
        for (int i = 0; i < CExplosion::kNumExplosions; i++) {
            const CExplosion* explosion = CExplosion::GetExplosion(i);
            // One live explosion has to name both the car as victim and the tank as creator; the
            // two found in separate slots would not count.
            blamed = blamed || (explosion->counter != 0 && explosion->victim == other && explosion->creator == tank);
        }
        EXPECT_EQ(blamed, c.blows);
    }
}

// ---- the toy car ------------------------------------------------------------------------------

TEST_F(CarSpecialModelsTest, TheToyCarTouchesTheWheelsOnTheGroundOrEveryWheelOfASimpleCar)
{
    // The other car stands at (10, 10): its front left wheel at (9, 11.5), a sphere of 0.2 there.
    // The toy car's box reaches 0.5 back from its centre.
    const struct
    {
        const char* what;
        uint8_t status;
        float ratio;   // of every wheel of the other car
        CVector toy;   // the toy car's place
        bool touches;
    } cases[] = {
        {"a wheel on the ground, just touching", STATUS_PHYSICS, 0.5f, CVector(9.0f, 12.15f, 0.0f), true},
        {"a wheel on the ground, just clear", STATUS_PHYSICS, 0.5f, CVector(9.0f, 12.25f, 0.0f), false},
        {"a parked car's wheels in the air", STATUS_ABANDONED, 1.0f, CVector(9.0f, 12.15f, 0.0f), false},
        {"a simple car's wheels in the air", STATUS_SIMPLE, 1.0f, CVector(9.0f, 12.15f, 0.0f), true},
        {"beside the body, clear of the wheels", STATUS_SIMPLE, 0.5f, CVector(10.0f, 10.0f, 0.0f), false},
        {"a rear wheel", STATUS_PHYSICS, 0.5f, CVector(11.0f, 7.9f, 0.0f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* other = WheeledCar(CVector(10.0f, 10.0f, 0.0f), c.status);
        // The scale of 0.8 gives the sphere of 0.2. It sits on the model, so it holds for every
        // car of that model and not just this one.
        static_cast<CVehicleModelInfo*>(other->GetModelInfo())->wheelScale = 0.8f;
        for (float& ratio : other->m_afSuspensionRatio)
            ratio = c.ratio;
        CCar* toy = Make(kToyCarModel, STATUS_PLAYER_REMOTE);
        toy->matrix.SetTranslate(c.toy.x, c.toy.y, c.toy.z);
        CWorld::AddEntity(toy);
        EXPECT_EQ(toy->RcCarTouchesWheel(), c.touches);
        // Both cars leave the world, since the next case puts its cars in the same places and
        // would otherwise find these wheels too.
        CWorld::RemoveEntity(toy);
        CWorld::RemoveEntity(other);
    }
}

TEST_F(CarSpecialModelsTest, TheToyCarIgnoresItsOwnWheelsAndFindsACarAcrossASectorEdge)
{
    // The toy car has no wheel dummies: its own wheels would stand at its centre.
    CCar* toy = Make(kToyCarModel, STATUS_PLAYER_REMOTE);
    // Its own wheels are put on the ground, so the first check cannot pass merely because they are
    // in the air.
    for (float& ratio : toy->m_afSuspensionRatio)
        ratio = 0.5f;
    toy->matrix.SetTranslate(0.5f, 12.15f, 0.0f);
    CWorld::AddEntity(toy);
    EXPECT_FALSE(toy->RcCarTouchesWheel());
    // x = 0 is a sector edge: the other car stands in the sector west of the toy car's, its
    // front right wheel at (0.5, 11.5).
    CCar* other = WheeledCar(CVector(-0.5f, 10.0f, 0.0f), STATUS_SIMPLE);
    static_cast<CVehicleModelInfo*>(other->GetModelInfo())->wheelScale = 0.8f;
    // Makes sure the two cars really are in different sectors; if the sector size changed, the
    // check below would pass without crossing an edge.
    ASSERT_NE(CWorld::GetSectorX(-0.5f), CWorld::GetSectorX(0.5f));
    EXPECT_TRUE(toy->RcCarTouchesWheel());
    CWorld::RemoveEntity(toy);
}

// ---- flying -----------------------------------------------------------------------------------

TEST_F(CarSpecialModelsTest, AToyHelicoptersRotorSpinsUpBeforeItLiftsAndNeverBelowZero)
{
    // A call adds 0.001 to the rotor, and above 0.15 the helicopter flies. A fresh press first
    // takes off 0.03, stopping at 0, and then the 0.001 is added: 0.2 becomes 0.171, and 0.02
    // becomes 0 and then 0.001, not -0.009. A parked one loses 0.0005 a call, again down to 0 at
    // the lowest.
    const struct
    {
        const char* what;
        uint8_t status;
        float rotor;
        bool pressed, heldBefore;
        float after;
        bool flies;
    } cases[] = {
        {"at rest", STATUS_PLAYER, 0.0f, false, false, 0.001f, false},
        {"spinning up", STATUS_PLAYER, 0.148f, false, false, 0.149f, false},
        {"just above the lift", STATUS_PLAYER, 0.150f, false, false, 0.151f, true},
        {"at its top", STATUS_PLAYER, 0.25f, false, false, 0.25f, true},
        {"checked by the button", STATUS_PLAYER, 0.2f, true, false, 0.171f, true},
        {"checked to a stop", STATUS_PLAYER, 0.02f, true, false, 0.001f, false},
        {"the button held", STATUS_PLAYER, 0.02f, true, true, 0.021f, false},
        {"the AI's", STATUS_PHYSICS, 0.2f, false, false, 0.201f, true},
        {"parked, running down", STATUS_ABANDONED, 0.2f, false, false, 0.1995f, false},
        {"parked, stopped", STATUS_ABANDONED, 0.0002f, false, false, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* heli = Make(kToyHeliModel, c.status);
        heli->matrix.SetTranslate(0.0f, 0.0f, 20.0f);
        // The toy helicopter has its rotor speed in the first wheel's speed, which is why the
        // plane's test further down looks for 0 there.
        heli->m_afWheelSpeed[0] = c.rotor;
        heli->moveSpeed = CVector(0.0f, 0.1f, 0.0f);
        FireButton(c.pressed, c.heldBefore);
        heli->ProcessFlying();
        EXPECT_NEAR(heli->m_afWheelSpeed[0], c.after, 1e-6f);
        EXPECT_GE(heli->m_afWheelSpeed[0], 0.0f);
        // Flight is seen only by its effect: any change to the speed given above means the flying
        // forces ran.
        EXPECT_EQ(heli->moveSpeed != CVector(0.0f, 0.1f, 0.0f), c.flies);
    }
    // Held down frame after frame the rotor still spins up.
    CCar* heli = Make(kToyHeliModel, STATUS_PLAYER);
    for (int frame = 0; frame < 250; frame++) {
        FireButton(true, frame > 0);
        heli->ProcessFlying();
        ASSERT_GE(heli->m_afWheelSpeed[0], 0.0f);
    }
    // Only the first frame counts as a press. Steps of 0.001 over 250 frames would reach 0.25, but
    // the climb ends near 0.22; a rotor that is already faster, as in the case at 0.25 above,
    // keeps its speed.
    EXPECT_NEAR(heli->m_afWheelSpeed[0], 0.22f, 0.002f);
}

// The speed changes where the flight model runs and stays exactly as set where it does not, so the
// abandoned plane is compared without a tolerance.
TEST_F(CarSpecialModelsTest, TheToyPlaneFliesAsAnAircraftInTheFlyingStatusesOnly)
{
    for (const uint8_t status : {STATUS_PLAYER, STATUS_PHYSICS, STATUS_PLAYER_REMOTE, STATUS_ABANDONED}) {
        SCOPED_TRACE(static_cast<int>(status));
        CCar* plane = Make(kToyPlaneModel, status);
        plane->matrix.SetTranslate(0.0f, 0.0f, 20.0f);
        plane->moveSpeed = CVector(0.0f, 0.3f, 0.0f);
        plane->ProcessFlying();
        EXPECT_EQ(plane->moveSpeed != CVector(0.0f, 0.3f, 0.0f), status != STATUS_ABANDONED);
        EXPECT_EQ(plane->m_afWheelSpeed[0], 0.0f) << "no rotor";
    }
}

// ---- the hydraulics ---------------------------------------------------------------------------

class HydraulicsTest : public CarSpecialModelsTest
{
protected:
    // The handling's lines: 0.3 over the wheel down to -0.2, half the wheel (0.4) below that.
    static constexpr float kUpper = 0.3f;
    static constexpr float kLower = -0.2f;
    // Lowering brings the line's top down by 0.12, from 0.3 to 0.18, and shortens the travel by
    // 0.14, from 0.5 to 0.36. The lower end of the travel thus rises by only 0.02, from -0.2 to
    // -0.18.
    static constexpr float kLoweredUpper = 0.18f;
    static constexpr float kLoweredLower = 0.18f - 0.36f;

    CCar* HydraulicCar(const CVector& at = CVector())
    {
        CCar* car = WheeledCar(at, STATUS_PLAYER, kHydraulicModel);
        PlayerDrives(car);
        return car;
    }
    // The copy is part of the player's record and not of the car, so it outlives the car and there
    // is one for the player, whichever car uses it.
    static const CColModel& Copy() { return gPlayers[0].borrowedColModel; }
    static const CColModel& Own(CCar* car) { return *car->GetModelInfo()->colModel; }
    // The line's top over the wheel dummy (z 0) at a factor between lowered and raised.
    static float Top(float factor) { return kLoweredUpper + factor * (kUpper - kLoweredUpper); }
    static void Stick(int16_t lr, int16_t fb)
    {
        CPad::pads[0].NewState.RightStickX = lr;
        CPad::pads[0].NewState.RightStickY = fb;
    }
    // The old state is always written as up, so each frame run while the horn is down counts as a
    // new press and toggles again. Let it go with Horn(false) before running further frames.
    static void Horn(bool down)
    {
        CPad::pads[0].NewState.LeftStickPress = down ? 255 : 0;
        CPad::pads[0].OldState.LeftStickPress = 0;
    }
};

TEST_F(HydraulicsTest, TheFirstFrameTakesTheLoweredCopyKeepingEveryContact)
{
    CCar* car = HydraulicCar();
    // Taken by value before the first frame, to compare with the model's line afterwards.
    const CCollisionLine ownBefore = Own(car).lines[CARWHEEL_REAR_RIGHT];
    // The front left wheel touches half way down its line: 0.3 - 0.5 x 0.9 = -0.15.
    car->m_afSuspensionRatio[CARWHEEL_FRONT_LEFT] = 0.5f;
    // The contact lies at 0.3 - 0.99 x 0.9 = -0.591, while the lowered line ends at -0.18 - 0.4 =
    // -0.58. The wheel can no longer reach it, so its ratio has to become 1.
    car->m_afSuspensionRatio[CARWHEEL_REAR_LEFT] = 0.99f;  // low: the shorter line ends above it
    car->ProcessHydraulics();

    EXPECT_TRUE(car->m_bUsePlayerColModel);
    EXPECT_EQ(gPlayers[0].borrowingVehicle, car);
    EXPECT_EQ(car->GetActiveColModel(), &gPlayers[0].borrowedColModel);
    EXPECT_EQ(car->m_nHydraulicCounter, 0);
    EXPECT_EQ(Heard(19), 2) << "lowered, then the lines rebuilt";
    for (int32_t wheel = 0; wheel < CCar::kWheels; wheel++) {
        SCOPED_TRACE(wheel);
        const CCollisionLine& line = Copy().lines[wheel];
        EXPECT_NEAR(line.p0.z, kLoweredUpper, 1e-5f);
        EXPECT_NEAR(line.p1.z, kLoweredLower - 0.4f, 1e-5f);
        EXPECT_NEAR(car->m_afSpringLength[wheel], 0.36f, 1e-5f);
        EXPECT_NEAR(car->m_afSuspensionLineLength[wheel], 0.76f, 1e-5f);
    }
    EXPECT_EQ(Copy().lines[CARWHEEL_FRONT_LEFT].p0.x, -1.0f) << "from the wheel dummies";
    EXPECT_EQ(Copy().lines[CARWHEEL_FRONT_LEFT].p0.y, 1.5f);
    // The contact at -0.15 is 0.33 down the lowered line of 0.76.
    EXPECT_NEAR(car->m_afSuspensionRatio[CARWHEEL_FRONT_LEFT], 0.33f / 0.76f, 1e-5f);
    EXPECT_EQ(car->m_afSuspensionRatio[CARWHEEL_REAR_LEFT], 1.0f);
    EXPECT_EQ(car->m_afSuspensionRatio[CARWHEEL_FRONT_RIGHT], 1.0f) << "a wheel in the air stays so";
    // The model's own lines are not touched; the copy holds the lines in its bounds.
    EXPECT_EQ(Own(car).lines[CARWHEEL_REAR_RIGHT].p0, ownBefore.p0);
    EXPECT_EQ(Own(car).lines[CARWHEEL_REAR_RIGHT].p1, ownBefore.p1);
    // The bounds have to reach down to the lines' ends at -0.58, or a test against the bounds
    // could reject the car before its wheel lines are looked at.
    EXPECT_LE(Copy().boundingBox.min.z, kLoweredLower - 0.4f + 1e-5f);
}

TEST_F(HydraulicsTest, TheHornTogglesBetweenRaisedAndLowered)
{
    CCar* car = HydraulicCar();
    car->ProcessHydraulics();
    // The first frame has already logged its lowering sounds, which would otherwise be counted
    // with the horn's.
    Events().clear();
    Horn(true);
    car->ProcessHydraulics();
    EXPECT_EQ(car->m_nHydraulicCounter, 100);
    EXPECT_NEAR(Copy().lines[CARWHEEL_FRONT_LEFT].p0.z, kUpper, 1e-5f);
    EXPECT_NEAR(car->m_afSpringLength[CARWHEEL_FRONT_LEFT], 0.5f, 1e-5f);
    EXPECT_EQ(Heard(19), 1);

    // Raised, it counts up to 104 while the wheels drop, and stands on its full lines.
    Horn(false);
    const float wheelZ = car->m_afWheelPosZ[0];
    // Six frames are more than the four counts from 100 to 104, so the extra ones show that the
    // counter stops there and that the wheels drop 0.4 in all and no further.
    for (int frame = 0; frame < 6; frame++)
        car->ProcessHydraulics();
    EXPECT_EQ(car->m_nHydraulicCounter, 104);
    EXPECT_NEAR(car->m_afWheelPosZ[0], wheelZ - 0.4f, 1e-5f);
    EXPECT_NEAR(Copy().lines[CARWHEEL_REAR_RIGHT].p0.z, kUpper, 1e-5f);

    Horn(true);
    car->ProcessHydraulics();
    EXPECT_EQ(car->m_nHydraulicCounter, 0);
    EXPECT_NEAR(Copy().lines[CARWHEEL_FRONT_LEFT].p0.z, kLoweredUpper, 1e-5f);
}

TEST_F(HydraulicsTest, TheRightStickLiftsEachWheelByItsShare)
{
    // A wheel's lift is the stick's part towards its side plus the part towards its end, over 128
    // and held between 0 and 1. Half forward right gives the front right wheel (64 + 64) / 128 = 1
    // and the front left (-64 + 64) / 128 = 0. Pushed fully into that corner, the front right
    // would get 2 and is capped at 1.
    const struct
    {
        const char* what;
        int16_t lr, fb;
        float fl, rl, fr, rr;  // the lifts
    } cases[] = {
        {"centred", 0, 0, 0.0f, 0.0f, 0.0f, 0.0f},
        {"right", 128, 0, 0.0f, 0.0f, 1.0f, 1.0f},
        {"left", -128, 0, 1.0f, 1.0f, 0.0f, 0.0f},
        {"forward", 0, -128, 1.0f, 0.0f, 1.0f, 0.0f},
        {"back", 0, 128, 0.0f, 1.0f, 0.0f, 1.0f},
        {"half right", 64, 0, 0.0f, 0.0f, 0.5f, 0.5f},
        {"forward right", 64, -64, 0.0f, 0.0f, 1.0f, 0.0f},
        {"back left", -64, 64, 0.0f, 1.0f, 0.0f, 0.0f},
        {"far forward right, capped", 128, -128, 0.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const bool raised : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(raised ? "raised" : "lowered");
            CCar* car = HydraulicCar();
            car->ProcessHydraulics();
            if (raised) {
                Horn(true);
                car->ProcessHydraulics();
                Horn(false);
            }
            Stick(c.lr, c.fb);
            car->ProcessHydraulics();
            Stick(0, 0);
            // The order has to be that of the wheel indices: front left, rear left, front right,
            // rear right.
            const float lifts[CCar::kWheels] = {c.fl, c.rl, c.fr, c.rr};
            for (int32_t wheel = 0; wheel < CCar::kWheels; wheel++) {
                SCOPED_TRACE(wheel);
                // On a raised car the stick works the other way and lets the line down. Half right
                // on a raised car gives the right wheels 1 - 0.5 = 0.5: the top at 0.24 and a
                // travel of 0.43.
                const float factor = raised ? 1.0f - lifts[wheel] : lifts[wheel];
                const CCollisionLine& line = Copy().lines[wheel];
                EXPECT_NEAR(line.p0.z, Top(factor), 1e-5f);
                const float travel = 0.36f + factor * (0.5f - 0.36f);
                EXPECT_NEAR(car->m_afSpringLength[wheel], travel, 1e-5f);
                EXPECT_NEAR(line.p0.z - line.p1.z, travel + 0.4f, 1e-5f);
                EXPECT_NEAR(car->m_afSuspensionLineLength[wheel], travel + 0.4f, 1e-5f);
            }
            // The next case needs a new car, as this one's counter, lines and ratios are already
            // where the stick or the horn left them.
            DeleteClumpCars();
        }
    }
}

TEST_F(HydraulicsTest, ALiftKeepsTheContactAndRaisesTheWheelWithTheLine)
{
    CCar* car = HydraulicCar();
    car->ProcessHydraulics();
    // Every wheel touches 0.2 down its lowered line.
    for (float& ratio : car->m_afSuspensionRatio)
        ratio = 0.2f / 0.76f;
    const float wheelZ = car->m_afWheelPosZ[CARWHEEL_FRONT_RIGHT];
    Stick(128, 0);  // the right wheels up to the raised line
    car->ProcessHydraulics();
    // The contact at 0.18 - 0.2 = -0.02 is 0.32 down the raised line from 0.3.
    EXPECT_NEAR(car->m_afSuspensionRatio[CARWHEEL_FRONT_RIGHT], 0.32f / 0.9f, 1e-5f);
    EXPECT_NEAR(car->m_afSuspensionRatio[CARWHEEL_REAR_RIGHT], 0.32f / 0.9f, 1e-5f);
    EXPECT_NEAR(car->m_afSuspensionRatio[CARWHEEL_FRONT_LEFT], 0.2f / 0.76f, 1e-5f) << "not moved";
    // The line's top moves by 0.12, and the wheel goes up with it by 0.3 of that, 0.036.
    EXPECT_NEAR(car->m_afWheelPosZ[CARWHEEL_FRONT_RIGHT], wheelZ + 0.3f * 0.12f, 1e-5f);
    // Back down again: the contact below the lowered line's end leaves the wheel in the air.
    for (float& ratio : car->m_afSuspensionRatio)
        ratio = 0.99f;
    Stick(0, 0);
    car->ProcessHydraulics();
    EXPECT_EQ(car->m_afSuspensionRatio[CARWHEEL_FRONT_RIGHT], 1.0f);
}

TEST_F(HydraulicsTest, ThePumpSoundsByHowFarTheLinesMoveAgainstTheTravel)
{
    // A short travel of 0.2 (0.1 to -0.1), lowered to 0.06 below -0.02.
    const struct
    {
        const char* what;
        int16_t from, to;  // the stick's x before and now
        float q;           // -1 none
        int up, down;
    } cases[] = {
        {"full lift", 0, 128, (0.12f + 0.2f) * 0.5f / 0.2f, 1, 0},
        {"full drop", 128, 0, (-0.12f + 0.2f) * 0.5f / 0.2f, 0, 1},
        {"half lift", 0, 64, (0.06f + 0.2f) * 0.5f / 0.2f, 0, 0},
        {"a move below 1 % of the travel", 0, 2, -1.0f, 0, 0},
    };
    // The limits have to be set before the car's first hydraulic frame, which builds the copy's
    // lines from the handling.
    handling->m_fSuspensionUpperLimit = 0.1f;
    handling->m_fSuspensionLowerLimit = -0.1f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = HydraulicCar();
        car->ProcessHydraulics();
        // The starting position gets a frame of its own, and the log is cleared after it, so only
        // the move from there to the new position is heard.
        Stick(c.from, 0);
        car->ProcessHydraulics();
        Events().clear();
        Stick(c.to, 0);
        car->ProcessHydraulics();
        int pumps = 0;
        for (const AudioEvent& e : Events()) {
            if (e.event == 20) {
                pumps++;
                EXPECT_NEAR(e.parameter, c.q, 1e-4f);
            }
        }
        EXPECT_EQ(pumps, c.q < 0.0f ? 0 : 1);
        EXPECT_EQ(Heard(18), c.up);
        EXPECT_EQ(Heard(19), c.down);
        DeleteClumpCars();
    }
}

// Lowering takes 0.14 off the travel. The three cases have a travel of 0.14, 0.1 and 0, so the
// shortened travel would be 0 or negative, and the lines have to stay as the handling has them
// whatever the stick does.
TEST_F(HydraulicsTest, ASuspensionWithoutTravelToLowerIsNeverLoweredAndNothingDividesByZero)
{
    const struct
    {
        const char* what;
        float upper, lower;
    } cases[] = {
        {"travel just the shortening", 0.2f, 0.06f},
        {"travel below it", 0.2f, 0.1f},
        {"no travel at all", 0.2f, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handling->m_fSuspensionUpperLimit = c.upper;
        handling->m_fSuspensionLowerLimit = c.lower;
        CCar* car = HydraulicCar();
        // One wheel has a contact, so the conversion of a ratio between lines is run with a real
        // value and not only with wheels in the air.
        car->m_afSuspensionRatio[0] = 0.5f;
        car->ProcessHydraulics();
        for (const int16_t lr : {128, 0, -128}) {
            Stick(lr, 0);
            car->ProcessHydraulics();
            for (int32_t wheel = 0; wheel < CCar::kWheels; wheel++) {
                EXPECT_NEAR(Copy().lines[wheel].p0.z, c.upper, 1e-5f) << "on the handling's lines";
                EXPECT_NEAR(car->m_afSpringLength[wheel], c.upper - c.lower, 1e-5f);
                // Ratios and sound values come from divisions by a length or by the travel, and a
                // zero there would show up as an infinity or a NaN.
                EXPECT_TRUE(std::isfinite(car->m_afSuspensionRatio[wheel]));
            }
        }
        for (const AudioEvent& e : Events())
            EXPECT_TRUE(std::isfinite(e.parameter));
        EXPECT_EQ(Heard(20), 0) << "the lines never move";
        Events().clear();
        DeleteClumpCars();
    }
}

TEST_F(HydraulicsTest, TheCopyHasOneOwnerAndASecondCarSendsTheFirstBack)
{
    CCar* first = HydraulicCar(CVector(0.0f, 0.0f, 0.0f));
    first->ProcessHydraulics();
    CCar* second = HydraulicCar(CVector(10.0f, 0.0f, 0.0f));
    second->ProcessHydraulics();
    EXPECT_FALSE(first->m_bUsePlayerColModel);
    EXPECT_EQ(first->GetActiveColModel(), first->GetModelInfo()->colModel);
    // Losing the copy has to rebuild the car's own lengths as well: 0.5 is the handling's full
    // travel, where the lowered copy had left 0.36.
    EXPECT_NEAR(first->m_afSpringLength[0], 0.5f, 1e-5f) << "back on its model's lines";
    EXPECT_TRUE(second->m_bUsePlayerColModel);
    EXPECT_EQ(gPlayers[0].borrowingVehicle, second);

    // The first one again takes it back.
    first->ProcessHydraulics();
    EXPECT_TRUE(first->m_bUsePlayerColModel);
    EXPECT_FALSE(second->m_bUsePlayerColModel);

    // A car that goes leaves no one holding it; the copy stays until the record is cleared.
    CWorld::RemoveEntity(first);
    // Taken off the list before the delete, or the fixture would delete the same car a second
    // time.
    mClumpCars.erase(std::find(mClumpCars.begin(), mClumpCars.end(), first));
    delete first;
    // The car deleted was the one using the copy, so its going has to clear the pointer in the
    // player's record, which would otherwise point at freed memory.
    EXPECT_EQ(gPlayers[0].borrowingVehicle, nullptr);
    EXPECT_EQ(Copy().numLines, 4);
    gPlayers[0].Clear();
    EXPECT_EQ(Copy().numLines, 0);
    EXPECT_EQ(Copy().lines, nullptr);
}

TEST_F(HydraulicsTest, TheCounterSettlesAndNothingMovesOutOfPlay)
{
    CCar* car = HydraulicCar();
    car->ProcessHydraulics();
    // Standing (20) with the car low, it counts down to lowered and tells it once.
    car->m_nHydraulicCounter = 20;
    Events().clear();
    for (int frame = 0; frame < 25; frame++)
        car->ProcessHydraulics();
    EXPECT_EQ(car->m_nHydraulicCounter, 0);
    EXPECT_EQ(Heard(19), 1);
    // Lifted high (above 0.2), lowered gets up to 20 with the wheels dropping 0.06.
    car->m_fHydraulicHeight = 0.3f;
    const float wheelZ = car->m_afWheelPosZ[0];
    Events().clear();
    car->ProcessHydraulics();
    EXPECT_EQ(car->m_nHydraulicCounter, 20);
    EXPECT_NEAR(car->m_afWheelPosZ[0], wheelZ - 0.06f, 1e-5f);
    EXPECT_EQ(Heard(18), 1);
    // Wasted, nothing moves.
    gPlayers[0].gameState = PLAYERSTATE_WASTED;
    // The stick asks for a full lift of the right wheels, so a frame that did run would move the
    // line compared below.
    Stick(128, 0);
    const float top = Copy().lines[CARWHEEL_FRONT_RIGHT].p0.z;
    car->ProcessHydraulics();
    EXPECT_EQ(Copy().lines[CARWHEEL_FRONT_RIGHT].p0.z, top);
    gPlayers[0].gameState = PLAYERSTATE_PLAYING;
    // Another status, nothing either.
    car->status = STATUS_ABANDONED;
    car->ProcessHydraulics();
    EXPECT_EQ(Copy().lines[CARWHEEL_FRONT_RIGHT].p0.z, top);
}

}  // namespace
