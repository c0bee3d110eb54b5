// A car's impacts: the part each collision piece damages, the health an impact costs (the 25
// floor, the player's and the script's shares, the 1.0 an impact leaves), locked doors, the
// bumper that bares the bonnet, a wreck catching fire, the ramming reward and the law, the pad's
// shake and the proofs; the looks of damage on a car clump whose every part has an intact and a
// damaged atomic, the parts that fall off and how long they live, the repair and the looks after
// a load; a wheel rolling over a body, and the body cast a player's wheel wears down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "loading/DataFileLoader.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Stream.h"
#include "render/RenderPlugins.h"
#include "support/CarClump.h"
#include "support/KitFixture.h"
#include "support/TraceCapture.h"
#include "vehicles/DamageCar.h"
#include "world/PtrNode.h"

namespace {

using test::kDamageCarModel;
using test::ShowsOnly;
using test::ShownOn;
using test::Temporaries;
using test::kArmouredVanModel;
using test::kFireEngineModel;
constexpr int32_t kBodyCastModel = 910;

class CarDamageTest : public test::DamageCar
{};

// ---- impacts ---------------------------------------------------------------------------------------

TEST_F(CarDamageTest, EachPieceDamagesItsOwnPart)
{
    // A blow of 100 on an upright car: 400 on the part, enough for any group.
    struct Case
    {
        int32_t piece;
        const char* what;
        int32_t door, panel, light;  // the part that changes (-1 none)
        int32_t event;               // a sound of the change, -1 none
    } const cases[] = {
        {0, "no piece", -1, -1, -1, -1},
        {CAR_PIECE_BONNET, "bonnet", CARDOOR_BONNET, -1, -1, -1},
        {CAR_PIECE_BOOT, "boot", CARDOOR_BOOT, -1, -1, -1},
        {CAR_PIECE_BUMP_FRONT, "front bumper", -1, CARPANEL_BUMP_FRONT, -1, -1},
        {CAR_PIECE_BUMP_REAR, "rear bumper", -1, CARPANEL_BUMP_REAR, -1, -1},
        {CAR_PIECE_DOOR_FRONT_LEFT, "front left door", CARDOOR_FRONT_LEFT, -1, -1, -1},
        {CAR_PIECE_DOOR_FRONT_RIGHT, "front right door", CARDOOR_FRONT_RIGHT, -1, -1, -1},
        {CAR_PIECE_DOOR_REAR_LEFT, "rear left door", CARDOOR_REAR_LEFT, -1, -1, -1},
        {CAR_PIECE_DOOR_REAR_RIGHT, "rear right door", CARDOOR_REAR_RIGHT, -1, -1, -1},
        {CAR_PIECE_WING_FRONT_LEFT, "front left wing", -1, CARPANEL_WING_FRONT_LEFT, 0, 17},
        {CAR_PIECE_WING_FRONT_RIGHT, "front right wing", -1, CARPANEL_WING_FRONT_RIGHT, 1, 17},
        {CAR_PIECE_WING_REAR_LEFT, "rear left wing", -1, CARPANEL_WING_REAR_LEFT, 2, 17},
        {CAR_PIECE_WING_REAR_RIGHT, "rear right wing", -1, CARPANEL_WING_REAR_RIGHT, 3, 17},
        {CAR_PIECE_WHEEL_FRONT_LEFT, "a wheel", -1, -1, -1, -1},
        {CAR_PIECE_WHEEL_REAR_RIGHT, "another wheel", -1, -1, -1, -1},
        {CAR_PIECE_WINDSCREEN, "windscreen", -1, CARPANEL_WINDSCREEN, -1, 12},
        {18, "past the pieces", -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = Make(kCarModel, STATUS_PHYSICS);
        Events().clear();
        Hit(car, 100.0f, c.piece);
        for (int32_t door = 0; door < CDamageState::kNumDoors; door++)
            EXPECT_EQ(car->m_damageState.GetDoorStatus(door), door == c.door ? 1 : 0) << "door " << door;
        for (int32_t panel = 0; panel < 7; panel++)
            EXPECT_EQ(car->m_damageState.GetPanelStatus(panel), panel == c.panel ? 1u : 0u) << "panel " << panel;
        for (int32_t light = 0; light < 4; light++)
            EXPECT_EQ(car->m_damageState.GetLightStatus(light), light == c.light ? 1u : 0u) << "light " << light;
        for (int32_t wheel = 0; wheel < 4; wheel++)
            EXPECT_EQ(car->m_damageState.GetWheelStatus(wheel), 0);
        if (c.event >= 0) {
            ASSERT_FALSE(Events().empty());
            EXPECT_EQ(Events().back().event, c.event);
            if (c.event == 17) {
                EXPECT_EQ(Events().back().parameter, float(c.light));
            }
        }
        EXPECT_EQ(Heard(12), c.event == 12);
        EXPECT_EQ(Heard(17), c.event == 17);
        // The health takes (100 - 25) x 0.6 x 0.25 all the same.
        EXPECT_FLOAT_EQ(car->m_fHealth, 1000.0f - 75.0f * 0.6f * 0.25f);
    }

    // The three-wheeler's bonnet takes no damage.
    CCar* threeWheeler = Make(126, STATUS_PHYSICS);
    Hit(threeWheeler, 100.0f, CAR_PIECE_BONNET);
    EXPECT_EQ(threeWheeler->m_damageState.GetDoorStatus(CARDOOR_BONNET), 0);
    // Reduced part damage: 45 on a door (x 3.2) stays below its threshold, 360 would not.
    CCar* reduced = Make(kCarModel, STATUS_PHYSICS);
    reduced->m_bReducedPartDamage = true;
    Hit(reduced, 90.0f, CAR_PIECE_DOOR_FRONT_LEFT);
    EXPECT_EQ(reduced->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT), 0);
    // On its side and slow: no part damage, the health still drops.
    CCar* side = Make(kCarModel, STATUS_PHYSICS);
    side->matrix.SetRotateY(1.7f);
    Hit(side, 100.0f, CAR_PIECE_DOOR_FRONT_LEFT);
    EXPECT_EQ(side->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT), 0);
    EXPECT_LT(side->m_fHealth, 1000.0f);
}

TEST_F(CarDamageTest, TheHealthAnImpactCostsAndTheOneItLeaves)
{
    CCar* playerCar = Make(kCarModel, STATUS_PHYSICS);
    struct Case
    {
        const char* what;
        float health, impulse;
        bool players, scriptFlag, explicitImpulse;
        float expected;
    } const cases[] = {
        {"at 25 nothing", 1000.0f, 25.0f, false, false, false, 1000.0f},
        {"26: a quarter of 0.6", 1000.0f, 26.0f, false, false, false, 1000.0f - 0.15f},
        {"the script's twelfth", 1000.0f, 125.0f, false, true, false, 1000.0f - 60.0f / 12.0f},
        {"the player's half", 1000.0f, 125.0f, true, false, false, 1000.0f - 30.0f},
        {"the player's sixth", 1000.0f, 125.0f, true, true, false, 1000.0f - 10.0f},
        {"a given impulse counts a fifth", 1000.0f, 125.0f, false, false, true, 1000.0f - 3.0f},
        {"5 keeps 1.0", 5.0f, 3000.0f, false, false, false, 1.0f},
        {"1.2 keeps 1.0", 1.2f, 3000.0f, false, false, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCar* car = c.players ? playerCar : Make(kCarModel, STATUS_PHYSICS);
        if (c.players)
            PlayerDrives(car);
        car->m_fHealth = c.health;
        car->m_bScriptFlag0 = c.scriptFlag;
        if (c.explicitImpulse) {
            car->maxImpulseEntity = nullptr;
            car->ApplyCollisionDamage(c.impulse, 0);
        } else {
            Hit(car, c.impulse, 0);
        }
        EXPECT_NEAR(car->m_fHealth, c.expected, 1e-3f);
    }
    // 0.5 has no whole health left to keep: the impact takes it below 0.
    CCar* frail = Make(kCarModel, STATUS_PHYSICS);
    frail->m_fHealth = 0.5f;
    Hit(frail, 3000.0f, 0);
    EXPECT_LE(frail->m_fHealth, 0.0f);
    EXPECT_NE(frail->status, STATUS_WRECKED);

    // The armoured van hit by the player's car takes seven times as much.
    CCar* van = Make(kArmouredVanModel, STATUS_PHYSICS);
    Hit(van, 125.0f, 0, playerCar);
    EXPECT_NEAR(van->m_fHealth, 1000.0f - 60.0f * 7.0f * 0.25f, 1e-3f);
}

TEST_F(CarDamageTest, LockedDoorsKeepAndAFallenBumperBaresTheBonnet)
{
    for (const auto& [lock, damaged] : {std::pair{0, true}, {CARLOCK_UNLOCKED, true}, {CARLOCK_LOCKED, false},
                                        {CARLOCK_NO_ENTRY, false}}) {
        SCOPED_TRACE(lock);
        CCar* car = Make(kCarModel, STATUS_PHYSICS);
        car->m_nDoorLock = lock;
        Hit(car, 100.0f, CAR_PIECE_DOOR_REAR_RIGHT);
        EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_REAR_RIGHT), damaged ? 1 : 0);
    }

    // The bumper's last step takes it off; with a bonnet there, the bonnet takes the same blow.
    CCar* car = Make(kCarModel, STATUS_PHYSICS);
    Frame(car, CAR_BONNET, CVector(0.0f, 1.5f, 0.5f));
    car->m_damageState.SetPanelStatus(CARPANEL_BUMP_FRONT, 2);
    Hit(car, 100.0f, CAR_PIECE_BUMP_FRONT);
    EXPECT_EQ(car->m_damageState.GetPanelStatus(CARPANEL_BUMP_FRONT), 3u);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BONNET), 1);
    // A bumper not yet off leaves it.
    Hit(car, 100.0f, CAR_PIECE_BUMP_REAR);
    EXPECT_EQ(car->m_damageState.GetPanelStatus(CARPANEL_BUMP_REAR), 1u);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BOOT), 0);
    // Without a bonnet frame the bumper alone goes.
    CCar* bare = Make(kCarModel, STATUS_PHYSICS);
    bare->m_damageState.SetPanelStatus(CARPANEL_BUMP_FRONT, 2);
    Hit(bare, 100.0f, CAR_PIECE_BUMP_FRONT);
    EXPECT_EQ(bare->m_damageState.GetDoorStatus(CARDOOR_BONNET), 0);
}

TEST_F(CarDamageTest, BelowTwoHundredAndFiftyTheCarCatchesFireAndAWreckStillDoes)
{
    CCar* rammer = Make(kCarModel, STATUS_PHYSICS);
    // A wreck takes no impact damage, but it still catches fire from the one who hit it.
    CCar* wreck = Make(kCarModel, STATUS_WRECKED);
    wreck->m_fHealth = 240.0f;
    wreck->m_fBurnTimer = 300.0f;
    Hit(wreck, 1000.0f, CAR_PIECE_DOOR_FRONT_LEFT, rammer);
    EXPECT_EQ(wreck->m_fHealth, 240.0f);
    EXPECT_EQ(wreck->m_damageState.GetDoorStatus(CARDOOR_FRONT_LEFT), 0);
    EXPECT_EQ(wreck->m_damageState.GetEngineStatus(), 225u);
    EXPECT_EQ(wreck->m_fBurnTimer, 0.0f);
    EXPECT_EQ(wreck->m_pFireCulprit, rammer);

    // An impact that takes it below 250; one already burning keeps its burn time.
    CCar* car = Make(kCarModel, STATUS_PHYSICS);
    car->m_fHealth = 260.0f;
    Hit(car, 125.0f, 0, rammer);
    EXPECT_LT(car->m_fHealth, 250.0f);
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 225u);
    EXPECT_EQ(car->m_pFireCulprit, rammer);
    car->m_fBurnTimer = 1000.0f;
    Hit(car, 30.0f, 0, nullptr);
    EXPECT_EQ(car->m_fBurnTimer, 1000.0f);
    EXPECT_EQ(car->m_pFireCulprit, rammer);
    // The culprit is watched.
    mCars.erase(std::find(mCars.begin(), mCars.end(), rammer));
    delete rammer;
    EXPECT_EQ(car->m_pFireCulprit, nullptr);

    // The fire engine's engine by its health.
    for (const auto& [health, engine] : {std::pair{700.0f, 0u}, {599.0f, 100u}, {399.0f, 200u}}) {
        CCar* engineCar = Make(kFireEngineModel, STATUS_PHYSICS);
        engineCar->m_fHealth = health;
        Hit(engineCar, 10.0f, 0);
        EXPECT_EQ(engineCar->m_damageState.GetEngineStatus(), engine) << health;
    }
}

TEST_F(CarDamageTest, RammingPaysAtMostFortyAndRammingTheLawMakesThePlayerWanted)
{
    CCar* playerCar = Make(kCarModel, STATUS_PHYSICS);
    PlayerDrives(playerCar);
    struct Case
    {
        const char* what;
        uint32_t value;
        float impulse;
        int32_t piece;
        int32_t paid;
    } const cases[] = {
        {"2 is not paid", 20000, 100.0f, 0, 0},            // 20000 x 100 x 1e-6
        {"3 is", 30000, 100.0f, 0, 3},                     // 30000 x 100 x 1e-6
        {"something broke: twice", 20000, 100.0f, CAR_PIECE_BOOT, 4},
        {"at most 40", 2000000, 100.0f, CAR_PIECE_BOOT, 40},
        {"no pay at 10", 4000000, 10.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handling->m_nMonetaryValue = c.value;
        gPlayers[0].money = 0;
        CCar* car = Make(kCarModel, STATUS_PHYSICS);
        Hit(car, c.impulse, c.piece, playerCar);
        EXPECT_EQ(gPlayers[0].money, c.paid);
    }
    // Not the player's car: nothing.
    gPlayers[0].money = 0;
    Hit(Make(kCarModel, STATUS_PHYSICS), 100.0f, CAR_PIECE_BOOT, Make(kCarModel, STATUS_PHYSICS));
    EXPECT_EQ(gPlayers[0].money, 0);

    // A law car that is not getting away.
    struct Law
    {
        const char* what;
        float lawSpeed, playerSpeed;
        uint8_t status;
        int32_t wanted;
    } const laws[] = {
        {"slower than the player", 0.1f, 0.3f, STATUS_PHYSICS, 1},
        {"faster", 0.4f, 0.3f, STATUS_PHYSICS, 0},
        {"the player barely moving", 0.0f, 0.1f, STATUS_PHYSICS, 0},
        {"abandoned", 0.0f, 0.3f, STATUS_ABANDONED, 0},
    };
    for (const Law& c : laws) {
        SCOPED_TRACE(c.what);
        mPlayer->m_Wanted.SetWantedLevel(0);
        CCar* law = Make(116, c.status);
        law->SetLawOfficerAboard(true);
        law->moveSpeed = CVector(c.lawSpeed, 0.0f, 0.0f);
        playerCar->moveSpeed = CVector(0.0f, c.playerSpeed, 0.0f);
        Hit(law, 60.0f, 0, playerCar);
        EXPECT_EQ(mPlayer->m_Wanted.level, c.wanted);
        law->SetLawOfficerAboard(false);
    }
}

TEST_F(CarDamageTest, ThePadShakesWithTheBlowAndProofsAndLandingsStopTheDamage)
{
    CPad& pad = CPad::pads[0];
    struct Shake
    {
        float mass, impulse;
        int16_t duration;
        uint8_t strength;
    } const shakes[] = {
        {1500.0f, 50.0f, 0, 0},     // not above 50
        {1500.0f, 150.0f, 222, 180},  // 0.4 x 150 x 2000 / 1500 + 100 = 180
        {100.0f, 300.0f, 160, 250},   // at most 250
        {0.0f, 300.0f, 0, 0},         // no mass: no shake
    };
    for (const Shake& c : shakes) {
        SCOPED_TRACE(testing::Message() << c.mass << ", " << c.impulse);
        pad.ShakeDuration = 0;
        pad.ShakeFrequency = 0;
        CCar* car = Make(kCarModel, STATUS_PLAYER);
        car->mass = c.mass;
        Hit(car, c.impulse, 0);
        EXPECT_EQ(pad.ShakeDuration, c.duration);
        EXPECT_EQ(pad.ShakeFrequency, c.strength);
    }

    // What stops the damage after the shake.
    CCar* playerCar = Make(kCarModel, STATUS_PHYSICS);
    PlayerDrives(playerCar);
    CBuilding ground;
    ground.type = ENTITY_TYPE_BUILDING;
    struct Proof
    {
        const char* what;
        bool onlyPlayer, collisionProof;
        CEntity* by;
        CVector normal;
        bool damaged;
    } const proofs[] = {
        {"only the player hurts it: another", true, false, nullptr, CVector(1, 0, 0), false},
        {"only the player hurts it: the player", true, false, playerCar, CVector(1, 0, 0), true},
        {"collision-proof", false, true, playerCar, CVector(1, 0, 0), false},
        {"landing on the ground", false, false, &ground, CVector(0, 0, 1), false},
        {"a wall", false, false, &ground, CVector(1, 0, 0), true},
    };
    for (const Proof& c : proofs) {
        SCOPED_TRACE(c.what);
        CCar* car = Make(kCarModel, STATUS_PHYSICS);
        car->flags.onlyDamagedByPlayer = c.onlyPlayer;
        car->flags.collisionProof = c.collisionProof;
        Hit(car, 100.0f, CAR_PIECE_BOOT, c.by, c.normal);
        EXPECT_EQ(car->m_fHealth < 1000.0f, c.damaged);
        EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BOOT) != 0, c.damaged);
    }

    // Upside down: 4 a step of health, unless kept from it; never for the player's car.
    struct Upside
    {
        const char* what;
        bool noDamage, water, remote, players;
        float health;
    } const upsides[] = {
        {"upside down", false, false, false, false, 996.0f},
        {"kept from it", true, false, false, false, 1000.0f},
        {"in water", false, true, false, false, 1000.0f},
        {"remote controlled", false, false, true, false, 1000.0f},
        {"the player's", false, false, false, true, 1000.0f},
    };
    for (const Upside& c : upsides) {
        SCOPED_TRACE(c.what);
        CCar* car = c.players ? playerCar : Make(kCarModel, c.remote ? STATUS_PLAYER_REMOTE : STATUS_PHYSICS);
        car->m_fHealth = 1000.0f;
        car->matrix.SetRotateY(3.1415926f);
        car->m_bNoUpsideDownDamage = c.noDamage;
        car->physicalFlags.isInWater = c.water;
        Hit(car, 0.0f, 0);
        EXPECT_NEAR(car->m_fHealth, c.health, 1e-3f);
    }
    // Nothing at all with damage off.
    CCar* proof = Make(kCarModel, STATUS_PHYSICS);
    proof->m_bCanBeDamaged = false;
    proof->m_fHealth = 100.0f;
    Hit(proof, 1000.0f, CAR_PIECE_BOOT);
    EXPECT_EQ(proof->m_fHealth, 100.0f);
    EXPECT_EQ(proof->m_damageState.GetEngineStatus(), 0u);
    EXPECT_EQ(proof->m_damageState.GetDoorStatus(CARDOOR_BOOT), 0);
}

// ---- looks ---------------------------------------------------------------------------------------------

TEST_F(CarDamageTest, APartShowsItsDamageThenSwingsThenFallsOff)
{
    CCar* car = ClumpCar();
    kit::Frame* bonnet = car->m_apComponentFrames[CAR_BONNET];
    ASSERT_NE(bonnet, nullptr);
    ASSERT_TRUE(ShowsOnly(bonnet, 1));
    EXPECT_FALSE(car->m_bScriptFlag1);

    Hit(car, 100.0f, CAR_PIECE_BONNET);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BONNET), 1);
    EXPECT_TRUE(ShowsOnly(bonnet, 2));
    EXPECT_TRUE(car->m_bScriptFlag1);

    // Swinging: drawn from both sides, whichever way they face.
    Hit(car, 100.0f, CAR_PIECE_BONNET);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BONNET), 2);
    for (uint32_t word : ShownOn(bonnet).words)
        EXPECT_TRUE(word & VEHICLE_ATOMIC_NEVER_CULL);

    // Gone: hidden, and a copy of its drawn atomic flies off as a bonnet.
    ASSERT_TRUE(Temporaries().empty());
    car->moveSpeed = CVector(0.2f, 0.0f, -0.1f);
    Hit(car, 100.0f, CAR_PIECE_BONNET);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BONNET), 3);
    EXPECT_TRUE(ShowsOnly(bonnet, 0));
    const std::vector<CObject*> parts = Temporaries();
    ASSERT_EQ(parts.size(), 1u);
    const CObject* part = parts[0];
    EXPECT_EQ(part->modelIndex, 193);
    EXPECT_EQ(part->sourceModel, kDamageCarModel);
    EXPECT_EQ(part->mass, 10.0f);
    EXPECT_EQ(part->turnMass, 25.0f);
    EXPECT_EQ(part->centreOfMass, CVector(0.0f, 0.4f, 0.0f));
    EXPECT_EQ(part->removalTime, CTimer::timeInMilliseconds + 20000);
    EXPECT_EQ(CObject::numTemporaries, 1);
    // The car's speed across, and a bonnet of an upright car falling lifts off; the push is away
    // from the car and up, a tenth of it over the part's mass.
    const float length = std::sqrt(1.5f * 1.5f + 0.5f * 0.5f);
    const CVector away = (CVector(0.0f, 1.5f / length, 0.5f / length) + CVector(0.0f, 0.0f, 1.0f)) * 0.1f;
    EXPECT_NEAR(part->moveSpeed.x, 0.15f + away.x, 1e-5f);
    EXPECT_NEAR(part->moveSpeed.y, away.y, 1e-5f);
    EXPECT_NEAR(part->moveSpeed.z, 0.1f * 1.5f + 0.04f + away.z, 1e-5f);
    // Where the bonnet was, lifted by the car's speed across.
    EXPECT_NEAR(part->matrix.position.y, 1.5f, 1e-5f);
    EXPECT_NEAR(part->matrix.position.z, 0.5f + 0.2f, 1e-5f);
    ASSERT_NE(part->renderObject, nullptr);
    EXPECT_EQ(part->renderObject->type, kit::ObjectType::Atomic);

    // A swinging boot of a record whose boot falls off goes at once.
    handling->m_nModelFlags |= 0x400;
    CCar* van = ClumpCar();
    van->m_damageState.SetDoorStatus(CARDOOR_BOOT, 2);
    van->SetDoorDamageLook(CAR_BOOT, CARDOOR_BOOT, true);
    EXPECT_EQ(van->m_damageState.GetDoorStatus(CARDOOR_BOOT), 3);
    EXPECT_TRUE(ShowsOnly(van->m_apComponentFrames[CAR_BOOT], 0));
    EXPECT_EQ(Temporaries().size(), 1u);  // without a falling part
}

TEST_F(CarDamageTest, FallenPartsLiveShorterTheMoreThereAreAndNoneFallPastThirty)
{
    struct Case
    {
        int before;
        uint32_t life;  // 0: no part
    } const cases[] = {{0, 20000}, {9, 20000}, {10, 10000}, {19, 10000}, {20, 4000}, {29, 4000}, {30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CObject::PurgeTemporaries();
        ASSERT_EQ(CObject::numTemporaries, 0);
        MakeTemporaries(c.before);
        CCar* car = ClumpCar();
        car->m_damageState.SetPanelStatus(CARPANEL_WING_FRONT_RIGHT, 3);
        car->SetPanelDamageLook(CAR_WING_RF, CARPANEL_WING_FRONT_RIGHT, false);
        EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_WING_RF], 0));  // hidden all the same
        const std::vector<CObject*> parts = Temporaries();
        CObject* part = nullptr;
        for (CObject* object : parts) {
            if (object->modelIndex == 192)
                part = object;
        }
        if (c.life == 0) {
            EXPECT_EQ(part, nullptr);
            EXPECT_EQ(CObject::numTemporaries, 30);
        } else {
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->removalTime, CTimer::timeInMilliseconds + c.life);
            EXPECT_EQ(CObject::numTemporaries, c.before + 1);
        }
    }
    // A frame with nothing drawn gives no part.
    CObject::PurgeTemporaries();
    CCar* car = ClumpCar();
    car->m_damageState.SetPanelStatus(CARPANEL_WING_FRONT_RIGHT, 3);
    car->SetPanelDamageLook(CAR_WING_RF, CARPANEL_WING_FRONT_RIGHT, false);
    EXPECT_EQ(car->SpawnFlyingPart(CAR_WING_RF, CCar::kFlyingPanel), nullptr);
    EXPECT_EQ(CObject::numTemporaries, 1);
}

TEST_F(CarDamageTest, AMissingComponentIsTracedAndLeft)
{
    CCar* car = Make(kCarModel, STATUS_PHYSICS);
    car->GetModelInfo()->SetName("plaincar");
    car->m_damageState.SetDoorStatus(CARDOOR_BONNET, 3);
    test::TraceCapture traces;
    car->SetDoorDamageLook(CAR_BONNET, CARDOOR_BONNET, false);
    EXPECT_TRUE(traces.HasTrace("Trying to damage component 17 of plaincar\n"));
    EXPECT_FALSE(car->m_bScriptFlag1);
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(car->SpawnFlyingPart(CAR_BONNET, CCar::kFlyingBonnet), nullptr);
}

TEST_F(CarDamageTest, FixMakesEveryPartWholeAndStraightAgain)
{
    CCar* car = ClumpCar();
    Hit(car, 100.0f, CAR_PIECE_BUMP_FRONT);
    car->m_damageState.SetPanelStatus(CARPANEL_WINDSCREEN, 3);
    car->SetPanelDamageLook(CAR_WINDSCREEN, CARPANEL_WINDSCREEN, true);
    car->OpenDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, 1.0f);
    car->m_damageState.SetEngineStatus(225);
    ASSERT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_BUMP_FRONT], 2));
    const kit::V3d doorAt = kit::FrameGetMatrix(car->m_apComponentFrames[CAR_DOOR_LF])->pos;

    car->Fix();
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 0u);
    EXPECT_EQ(car->m_damageState.GetPanelStatus(CARPANEL_BUMP_FRONT), 0u);
    EXPECT_EQ(car->m_damageState.m_fBurstTyreGrip, CDamageState::kBurstTyreGrip);
    EXPECT_FALSE(car->m_bScriptFlag1);
    for (int32_t component = CAR_BUMP_FRONT; component <= CAR_WINDSCREEN; component++) {
        SCOPED_TRACE(component);
        EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[component], 1));
    }
    const kit::Matrix& door = *kit::FrameGetMatrix(car->m_apComponentFrames[CAR_DOOR_LF]);
    EXPECT_EQ(door.right.x, 1.0f);
    EXPECT_EQ(door.up.y, 1.0f);
    EXPECT_EQ(door.at.z, 1.0f);
    EXPECT_EQ(door.pos.x, doorAt.x);
    EXPECT_EQ(door.pos.y, doorAt.y);

    // A record without doors is without them again.
    handling->m_nModelFlags |= 0x10;
    car->Fix();
    for (int32_t door = CARDOOR_FRONT_LEFT; door <= CARDOOR_REAR_RIGHT; door++)
        EXPECT_EQ(car->m_damageState.GetDoorStatus(door), 3);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BONNET), 0);
}

TEST_F(CarDamageTest, TheLooksComeBackAfterALoadWithoutFallingParts)
{
    CCar* car = ClumpCar();
    CDamageState& state = car->m_damageState;
    state.SetPanelStatus(CARPANEL_BUMP_REAR, 1);
    state.SetPanelStatus(CARPANEL_BUMP_FRONT, 3);
    state.SetDoorStatus(CARDOOR_FRONT_RIGHT, 1);
    state.SetDoorStatus(CARDOOR_BOOT, 3);
    state.SetPanelStatus(CARPANEL_WING_REAR_LEFT, 1);
    state.SetPanelStatus(CARPANEL_WING_FRONT_RIGHT, 2);  // a dent that looks as it did
    car->ApplyAllDamageLooks();
    EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_BUMP_REAR], 2));
    EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_BUMP_FRONT], 0));
    EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_DOOR_RF], 2));
    EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_BOOT], 0));
    EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_WING_LR], 2));
    EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_WING_RF], 1));
    EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_DOOR_LF], 1));
    EXPECT_TRUE(car->m_bScriptFlag1);
    EXPECT_TRUE(Temporaries().empty());
}

TEST_F(CarDamageTest, ASwingingBonnetFlungPastItsLimitTearsOff)
{
    CCar* car = ClumpCar();
    CCarDoor& swing = car->m_aDoors[CARDOOR_BONNET];
    car->m_damageState.SetDoorStatus(CARDOOR_BONNET, 2);
    swing.m_fAngle = 0.85f * swing.GetOpenAngle();
    EXPECT_EQ(car->TearOffSwingingBonnet(), nullptr);
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BONNET), 2);
    EXPECT_TRUE(Temporaries().empty());

    swing.m_fAngle = 0.95f * swing.GetOpenAngle();
    CObject* bonnet = car->TearOffSwingingBonnet();
    EXPECT_EQ(car->m_damageState.GetDoorStatus(CARDOOR_BONNET), 3);
    EXPECT_TRUE(ShowsOnly(car->m_apComponentFrames[CAR_BONNET], 0));
    ASSERT_EQ(Temporaries().size(), 1u);
    EXPECT_EQ(Temporaries()[0], bonnet);
    EXPECT_EQ(bonnet->modelIndex, 190);

    // A bonnet that is only damaged stays however far it stands open.
    CCar* other = ClumpCar();
    other->m_damageState.SetDoorStatus(CARDOOR_BONNET, 1);
    other->m_aDoors[CARDOOR_BONNET].m_fAngle = other->m_aDoors[CARDOOR_BONNET].GetOpenAngle();
    other->TearOffSwingingBonnet();
    EXPECT_EQ(other->m_damageState.GetDoorStatus(CARDOOR_BONNET), 1);
}

// ---- wheels over bodies and the body cast -------------------------------------------------------------

TEST_F(CarDamageTest, AWheelRollingOverABodyBumpsTheCarOnce)
{
    CPed* body = new CPed(PEDTYPE_CIVMALE);
    body->matrix.SetTranslate(10.0f, 20.0f, 0.0f);
    CCar* car = Make(kCarModel, STATUS_PHYSICS);
    // The front left wheel's corner (-1, 2) stands 0.5 from the body.
    car->matrix.SetTranslate(11.0f, 18.5f, 0.3f);
    car->moveSpeed = CVector(0.3f, 0.0f, 0.0f);
    Touch(car, CARWHEEL_FRONT_LEFT, 0.5f);
    CWorld::AddEntity(car);
    // A far car moving over nothing, and one nearby that stands.
    CCar* still = Make(kCarModel, STATUS_PHYSICS);
    still->matrix.SetTranslate(11.0f, 18.5f, 0.3f);
    TouchAll(still, 0.5f);
    CWorld::AddEntity(still);

    CCar::BumpCarsOverPed(body);
    EXPECT_EQ(car->m_abWheelBumpedPed[CARWHEEL_FRONT_LEFT], 1);
    EXPECT_EQ(car->m_abWheelBumpedPed[CARWHEEL_REAR_LEFT], 0);
    EXPECT_TRUE(Heard(145));
    EXPECT_NEAR(car->moveSpeed.z, 50.0f / 1500.0f, 1e-6f);
    EXPECT_NE(car->turnSpeed, CVector());
    EXPECT_EQ(still->m_abWheelBumpedPed[CARWHEEL_FRONT_LEFT], 0);
    EXPECT_EQ(still->moveSpeed, CVector());
    EXPECT_EQ(CPad::pads[0].ShakeDuration, 0);  // not the player's car

    // Once a wheel.
    Events().clear();
    CCar::BumpCarsOverPed(body);
    EXPECT_FALSE(Heard(145));
    EXPECT_NEAR(car->moveSpeed.z, 50.0f / 1500.0f, 1e-6f);

    // The player's car shakes the pad; without gore nothing marks the wheel, so it bumps again.
    gGoreEnabled = false;
    car->m_abWheelBumpedPed[CARWHEEL_FRONT_LEFT] = 0;
    PlayerDrives(car);
    car->moveSpeed = CVector(0.3f, 0.0f, 0.0f);
    CCar::BumpCarsOverPed(body);
    CCar::BumpCarsOverPed(body);
    EXPECT_EQ(car->m_abWheelBumpedPed[CARWHEEL_FRONT_LEFT], 0);
    EXPECT_FALSE(Heard(145));
    EXPECT_NEAR(car->moveSpeed.z, 2.0f * 50.0f / 1500.0f, 1e-6f);
    EXPECT_EQ(CPad::pads[0].ShakeDuration, 300);
    EXPECT_EQ(CPad::pads[0].ShakeFrequency, 70);

    // Too high above the body, or a wheel off the ground: no bump.
    car->moveSpeed = CVector(0.3f, 0.0f, 0.0f);
    car->matrix.position.z = 2.5f;
    CCar::BumpCarsOverPed(body);
    car->matrix.position.z = 0.3f;
    car->m_afSuspensionRatio[CARWHEEL_FRONT_LEFT] = 1.0f;
    CCar::BumpCarsOverPed(body);
    EXPECT_EQ(car->moveSpeed.z, 0.0f);
    delete body;
}

TEST_F(CarDamageTest, ThePlayersWheelsWearTheBodyCastDownAndWakeIt)
{
    DeclareFloorModel(kBodyCastModel, 20.0f, 1);
    CWellKnownModels::MatchName("bodycast", kBodyCastModel);
    // A new body cast gives every body cast its full strength back.
    auto* cast = new CObject(kBodyCastModel, false);
    mObjects.push_back(cast);
    cast->mass = 50.0f;
    ASSERT_TRUE(cast->flags.isStatic);
    const int16_t full = CObject::bodyCastStrength;

    CCar* car = Make(kCarModel, STATUS_PLAYER);
    car->matrix.SetTranslate(0.0f, 0.0f, 0.3f);
    car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    CCollisionPoint points[CPhysicalEntity::kCollisionPointCapacity];
    car->CollideWithEntity(cast, points);
    // Each of the four wheels on it takes 0.1 x 1500 x 0.25 off the shared strength, each time
    // to a whole number.
    int32_t expected = full;
    for (int wheel = 0; wheel < CCar::kWheels; wheel++)
        expected = static_cast<int32_t>(static_cast<float>(expected) - 37.5f);
    EXPECT_EQ(CObject::bodyCastStrength, expected);
    EXPECT_TRUE(Heard(134));
    // Woken once, pushed along the car's way by one over its mass.
    EXPECT_FALSE(cast->flags.isStatic);
    EXPECT_NE(cast->movingNode, nullptr);
    EXPECT_NEAR(cast->moveSpeed.y, 1.0f / 50.0f, 1e-6f);
    EXPECT_EQ(cast->moveSpeed.x, 0.0f);

    // A car slower than that wears nothing; a car the player does not drive does nothing.
    Events().clear();
    auto* second = new CObject(kBodyCastModel, false);
    mObjects.push_back(second);
    second->mass = 50.0f;
    CCar* slow = Make(kCarModel, STATUS_PLAYER);
    slow->matrix.SetTranslate(0.0f, 0.0f, 0.3f);
    slow->moveSpeed = CVector(0.0f, 0.3f, 0.0f);
    slow->CollideWithEntity(second, points);
    EXPECT_EQ(CObject::bodyCastStrength, full);
    EXPECT_FALSE(Heard(134));
    EXPECT_FALSE(second->flags.isStatic);
    second->LeaveMovingList();
    second->flags.isStatic = true;
    second->moveSpeed = CVector();
    CCar* traffic = Make(kCarModel, STATUS_PHYSICS);
    traffic->matrix.SetTranslate(0.0f, 0.0f, 0.3f);
    traffic->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    traffic->CollideWithEntity(second, points);
    EXPECT_EQ(CObject::bodyCastStrength, full);
    EXPECT_TRUE(second->flags.isStatic);
    cast->LeaveMovingList();
}

}  // namespace
