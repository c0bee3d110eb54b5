// How a car dies: blowing up wrecks it, throws its doors, lids and front left wheel off, kills its
// occupants (the player dead but kept), puts out its lights and duties, shakes the camera and
// explodes (the toy car small and whole); a car that cannot be damaged, or is a wreck already, is
// left. A car below 250 burns and blows up past 5000 ms of burning, paid to the player; a damaged
// engine smokes by its status; the bombs are armed from the pad and the remote ones set off by
// their owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/Garages.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "render/Particle.h"
#include "vehicles/ExplodingCar.h"

namespace {

// Each test writes a car's fields into a chosen state, calls one of its damage or bomb methods
// directly and reads the outcome from the car, the explosion slots, the loose parts, the particles
// and the game's counters. The camera is stood in for by two link functions working on
// function-level statics, which SetUp resets because they outlive a test. Cars with a clump serve
// where parts must come off, plain ones where numbers and particles are enough. Peds made for the
// seats belong to the fixture, which unseats and deletes them before its base is torn down.
constexpr int32_t kToyCarModel = 131;

// One call of the camera shake link, with the point copied because it arrives by reference.
struct Shake
{
    float strength;
    CVector point;
};
// The link function captures nothing and reaches the list through this call.
std::vector<Shake>& Shakes()
{
    static std::vector<Shake> shakes;
    return shakes;
}
// Returned by reference so that a test can assign the answer the view link will give.
bool& InCarView()
{
    static bool on = false;
    return on;
}

class CarDestructionTest : public test::ExplodingCar
{
protected:
    void SetUp() override
    {
        ExplodingCar::SetUp();
        // A failed ASSERT in the base's SetUp only leaves that function, so without this check the
        // rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        Shakes().clear();
        // The engine smoke test leaves this true, which would carry over into the next test.
        InCarView() = false;
        // Start from the links the base has set and replace just two, so that its other link
        // functions stay in place.
        CVehicleLinks links = CVehicle::GetLinks();
        links.startCameraShakeAtPoint = [](float strength, const CVector& point) {
            Shakes().push_back({strength, point});
        };
        links.isInCarViewLookingAhead = [] { return InCarView(); };
        CVehicle::SetLinks(links);
    }
    void TearDown() override
    {
        // Unseat every ped before deleting it, or its car would keep a pointer to freed memory.
        // This has to come before the base's TearDown.
        for (CPed* ped : mPeds) {
            if (ped->m_bInVehicle && ped->m_pVehicle) {
                // The driver has a pointer of his own and is not in the passenger array, so the
                // two need different ways out.
                if (ped->m_pVehicle->m_pDriver == ped)
                    ped->m_pVehicle->m_pDriver = nullptr;
                else
                    ped->m_pVehicle->RemovePassenger(ped);
            }
            delete ped;
        }
        ExplodingCar::TearDown();
    }

    // Seats a ped in the given state: a seat below 0 makes him the driver, any other is an index
    // into m_apPassengers. A new ped goes to mPeds and is freed by TearDown. The player is not put
    // there, so a test that seats him must also take him out again.
    CPed* Occupant(CCar* car, int seat, int32_t state, bool player = false)
    {
        CPed* ped = player ? mPlayer : new CPed(PEDTYPE_CIVMALE);
        if (!player)
            mPeds.push_back(ped);
        ped->m_nPedState = static_cast<ePedState>(state);
        // The ped's side of the link is filled as well as the car's, since TearDown finds the car
        // through the ped.
        ped->m_bInVehicle = 1;
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        // A passenger is written straight into the array with no check of the model's seat count,
        // which lets a test use seat 7.
        if (seat < 0)
            car->SetDriver(ped);
        else
            car->m_apPassengers[seat] = ped;
        return ped;
    }

    // The explosions that are going off, and how many.
    static int LiveExplosions(CEntity* victim, int32_t type)
    {
        int n = 0;
        for (int i = 0; i < CExplosion::kNumExplosions; i++) {
            const CExplosion* explosion = CExplosion::GetExplosion(i);
            // A slot is in use while its counter is not 0. Matching the victim keeps explosions of
            // other cars in the same test out of the count.
            if (explosion->counter != 0 && explosion->victim == victim && explosion->type == type)
                n++;
        }
        return n;
    }

    // Owned by the fixture; a test that deletes one of these itself must take it out of the list
    // first.
    std::vector<CPed*> mPeds;
};

// Every field that blowing up should clear is first given another value, so that a step left out
// of BlowUp shows as a leftover.
TEST_F(CarDestructionTest, BlowingUpWrecksTheCarAndAllAboutIt)
{
    CCar* car = ClumpCar();
    // The height of 1.0 is the base for the lift checked below: the wreck is expected at 1.0 +
    // 0.13 = 1.13.
    car->matrix.SetTranslate(10.0f, 20.0f, 1.0f);
    car->m_fHealth = 600.0f;
    car->m_nBlowUpTimer = 300;
    car->m_nBombType = CCar::kBombTimed;
    car->m_bLightsOn = true;
    car->m_bSirenOrAlarm = 1;
    car->m_bMarkerLight = true;
    car->m_bAmbulanceOnDuty = true;
    car->m_bFireTruckOnDuty = true;
    // The duty flags above were written directly, so the counters are set to match; BlowUp then
    // has one of each to take off.
    CTraffic::ambulancesOnDuty = 1;
    CTraffic::fireEnginesOnDuty = 1;
    car->SetLawOfficerAboard(true);
    // Read with the officer already aboard, so that BlowUp must take off exactly one.
    const int32_t lawCount = CTraffic::lawCount;
    CTimer::timeInMilliseconds = 123456;
    // A car as the culprit, not the player, so the wreck must stay out of the player's statistics.
    CCar* culprit = Make(kCarModel, STATUS_PHYSICS);

    car->BlowUp(culprit);
    EXPECT_EQ(car->status, STATUS_WRECKED);
    EXPECT_NEAR(car->matrix.position.z, 1.13f, 1e-6f);
    EXPECT_TRUE(car->flags.isBurnt);
    EXPECT_EQ(car->m_nTimeOfDeath, 123456u);
    EXPECT_EQ(car->m_fHealth, 0.0f);
    EXPECT_EQ(car->m_nBlowUpTimer, 0);
    EXPECT_EQ(car->m_nBombType, CCar::kBombNone);
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 250u);
    EXPECT_EQ(car->m_damageState.GetWheelStatus(CARWHEEL_FRONT_LEFT), 2);
    EXPECT_FALSE(car->m_bEngineOn);
    EXPECT_FALSE(car->m_bLightsOn);
    EXPECT_EQ(car->m_bSirenOrAlarm, 0);
    EXPECT_FALSE(car->m_bMarkerLight);
    EXPECT_FALSE(car->m_bAmbulanceOnDuty);
    EXPECT_FALSE(car->m_bFireTruckOnDuty);
    EXPECT_EQ(CTraffic::ambulancesOnDuty, 0);
    EXPECT_EQ(CTraffic::fireEnginesOnDuty, 0);
    EXPECT_FALSE(car->m_bLawOfficerAboard);
    EXPECT_EQ(CTraffic::lawCount, lawCount - 1);
    ASSERT_EQ(Shakes().size(), 1u);
    EXPECT_EQ(Shakes()[0].strength, 0.7f);
    // The car's position is read after the lift, so the shake must be centred on the raised wreck.
    EXPECT_EQ(Shakes()[0].point, car->matrix.position);
    EXPECT_EQ(LiveExplosions(car, EXPLOSION_CAR), 1);
    // Not the player's doing: no wreck of the player's counted.
    EXPECT_EQ(CStats::vehiclesDestroyed, 0);

    // Every door, the bonnet and the boot off, and the front left wheel.
    for (int32_t component : {CAR_BONNET, CAR_BOOT, CAR_DOOR_LF, CAR_DOOR_RF, CAR_DOOR_LR, CAR_DOOR_RR}) {
        // A lost part is expected to show 0, while the front bumper below, which stays on, shows
        // 1.
        SCOPED_TRACE(component);
        EXPECT_TRUE(test::ShowsOnly(car->m_apComponentFrames[component], 0));
    }
    EXPECT_TRUE(test::ShowsOnly(car->m_apComponentFrames[CAR_BUMP_FRONT], 1));
    // The wheel is hidden rather than taken off its frame: its one atomic is still listed, but not
    // drawn.
    const test::Shown wheel = test::ShownOn(car->m_apComponentFrames[CAR_WHEEL_LF]);
    ASSERT_EQ(wheel.drawn.size(), 1u);
    EXPECT_FALSE(wheel.drawn[0]);
    const test::Shown otherWheel = test::ShownOn(car->m_apComponentFrames[CAR_WHEEL_RF]);
    ASSERT_EQ(otherWheel.drawn.size(), 1u);
    EXPECT_TRUE(otherWheel.drawn[0]);
    std::vector<int32_t> models;
    CObject* flyingWheel = nullptr;
    for (CObject* part : test::Temporaries()) {
        models.push_back(part->modelIndex);
        EXPECT_TRUE(part->flags.isBurnt);
        if (part->modelIndex == 195)
            flyingWheel = part;
    }
    // Sorted so that the order in which the parts were thrown does not matter. Seven are expected:
    // four doors sharing model 190, the wheel as 195, and 193 and 194 for the two lids.
    std::sort(models.begin(), models.end());
    EXPECT_EQ(models, (std::vector<int32_t>{190, 190, 190, 190, 193, 194, 195}));
    ASSERT_NE(flyingWheel, nullptr);
    EXPECT_EQ(flyingWheel->turnMass, 5.0f);
    EXPECT_EQ(flyingWheel->airResistance, 0.99f);

    // The player's doing counts for the frenzy's statistics.
    CCar* second = ClumpCar();
    // The count goes from 0 to 1, so just this second wreck is put down to the player.
    second->BlowUp(mPlayer);
    EXPECT_EQ(CStats::vehiclesDestroyed, 1);
}

// Four occupants cover the ways to die: a seated driver and passenger are removed, the seated
// player is kept, and one in another state only begins to die.
TEST_F(CarDestructionTest, TheOccupantsDieAndThePlayerIsKept)
{
    CCar* car = ClumpCar();
    CPed* driver = Occupant(car, -1, PED_DRIVING);
    CPed* seated = Occupant(car, 0, PED_DRIVING);
    CPed* gettingOut = Occupant(car, 7, PED_IDLE);  // past the model's seats all the same
    CPed* player = Occupant(car, 2, PED_DRIVING, true);
    const int32_t killed = CStats::pedsKilledByPlayer;

    car->BlowUp(nullptr);
    // All four count, the player himself included, although no culprit was given.
    EXPECT_EQ(CStats::pedsKilledByPlayer, killed + 4);
    for (CPed* ped : {driver, seated, player})
        EXPECT_EQ(ped->m_fHealth, 0.0f);
    // The ped is only marked for removal, so he can still be read here and deleted in TearDown.
    EXPECT_TRUE(driver->flags.removeOnUpdate);
    EXPECT_TRUE(seated->flags.removeOnUpdate);
    EXPECT_EQ(car->m_pDriver, nullptr);
    EXPECT_EQ(car->m_apPassengers[0], nullptr);
    // The player dies in the seat and stays there.
    EXPECT_EQ(player->m_nPedState, PED_DEAD);
    EXPECT_FALSE(player->flags.removeOnUpdate);
    EXPECT_EQ(car->m_apPassengers[2], player);
    // One who is not seated starts dying.
    EXPECT_EQ(gettingOut->m_nPedState, PED_DYING);
    EXPECT_FALSE(gettingOut->flags.removeOnUpdate);
    // The player is not in mPeds, so TearDown will not unseat him; both sides of the link are
    // undone by hand.
    car->m_apPassengers[2] = nullptr;
    player->m_bInVehicle = 0;
    player->m_pVehicle = nullptr;
}

TEST_F(CarDestructionTest, TheToyCarWreckAndTheUndamageableAreLeftWhole)
{
    // The toy car loses nothing and goes off small.
    CCar* toy = ClumpCar();
    // The index is changed only for the call. The car was built from the clump with all its parts,
    // so a bonnet still in place is BlowUp's choice and not a lack of parts to throw.
    toy->modelIndex = kToyCarModel;
    toy->BlowUp(nullptr);
    // Put back at once, so that the car goes on under the model it was built from.
    toy->modelIndex = test::kDamageCarModel;
    EXPECT_EQ(toy->status, STATUS_WRECKED);
    EXPECT_EQ(LiveExplosions(toy, EXPLOSION_CAR_QUICK), 1);
    EXPECT_TRUE(test::Temporaries().empty());
    EXPECT_TRUE(test::ShowsOnly(toy->m_apComponentFrames[CAR_BONNET], 1));

    // A wreck is not blown up again: no second explosion, no more kills.
    CCar* car = ClumpCar();
    car->BlowUp(nullptr);
    const size_t parts = test::Temporaries().size();
    const int32_t killed = CStats::pedsKilledByPlayer;
    // A live ped is seated in the wreck, and its health raised, so that a second pass through
    // BlowUp would show as a kill or as health back at 0.
    Occupant(car, 1, PED_DRIVING);
    car->m_fHealth = 500.0f;
    car->BlowUp(mPlayer);
    EXPECT_EQ(LiveExplosions(car, EXPLOSION_CAR), 1);
    EXPECT_EQ(CStats::pedsKilledByPlayer, killed);
    EXPECT_EQ(car->m_fHealth, 500.0f);
    EXPECT_EQ(test::Temporaries().size(), parts);
    // One shake from the toy car and one from the first wreck; the repeated call adds none.
    EXPECT_EQ(Shakes().size(), 2u);

    // Damage off: nothing at all, whoever asks.
    CCar* kept = ClumpCar();
    kept->m_bCanBeDamaged = false;
    kept->BlowUp(mPlayer);
    EXPECT_EQ(kept->status, STATUS_PHYSICS);
    EXPECT_EQ(kept->m_fHealth, 1000.0f);
    EXPECT_FALSE(kept->flags.isBurnt);
    EXPECT_EQ(LiveExplosions(kept, EXPLOSION_CAR), 0);
    EXPECT_EQ(test::Temporaries().size(), parts);
}

TEST_F(CarDestructionTest, ABurningCarBlowsUpPastFiveSecondsAndThePlayerIsPaid)
{
    CCar* car = Make(kCarModel, STATUS_PHYSICS);
    CCar* culprit = Make(kCarModel, STATUS_PHYSICS);
    // Just under the limit of 250, below which the burn time runs.
    car->m_fHealth = 249.0f;
    car->m_damageState.SetEngineStatus(225);
    car->m_pFireCulprit = culprit;
    // The culprit was written by hand, so the pointer is also registered by hand with the entity
    // it points at.
    culprit->WatchPointer(&car->m_pFireCulprit);
    gPlayers[0].money = 0;

    car->ProcessBurning();
    EXPECT_EQ(car->m_fBurnTimer, 20.0f);
    EXPECT_EQ(Particles(21), 1);
    EXPECT_EQ(Particles(50), 1);
    EXPECT_EQ(Particles(49), 1);
    // 250 frames of 20 ms make 5000: not past it yet.
    for (int frame = 1; frame < 250; frame++)
        car->ProcessBurning();
    // One call before the loop and 249 in it make 250 x 20 = 5000. The limit itself does not set
    // the car off; the next call, reaching 5020, does.
    EXPECT_EQ(car->m_fBurnTimer, 5000.0f);
    EXPECT_EQ(car->status, STATUS_PHYSICS);
    car->ProcessBurning();
    EXPECT_EQ(car->status, STATUS_WRECKED);
    EXPECT_EQ(gPlayers[0].money, 40);  // 20000 x 0.002, the player did not start it
    EXPECT_EQ(LiveExplosions(car, EXPLOSION_CAR), 1);
    // Found by its victim, to check that the explosion is blamed on whoever lit the fire.
    const CExplosion* explosion = nullptr;
    for (int i = 0; i < CExplosion::kNumExplosions; i++) {
        if (CExplosion::GetExplosion(i)->victim == car)
            explosion = CExplosion::GetExplosion(i);
    }
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->creator, culprit);
    // A wreck burns no more.
    car->ProcessBurning();
    EXPECT_EQ(car->m_fBurnTimer, 0.0f);

    // At 250 and above the burn time starts again.
    CCar* saved = Make(kCarModel, STATUS_PHYSICS);
    // Exactly 250 no longer counts as burning, and the 3000 ms already gathered are dropped rather
    // than kept for a later fire.
    saved->m_fHealth = 250.0f;
    saved->m_fBurnTimer = 3000.0f;
    saved->ProcessBurning();
    EXPECT_EQ(saved->m_fBurnTimer, 0.0f);
    EXPECT_EQ(saved->status, STATUS_PHYSICS);
}

// The rows stand on both sides of the bounds at 100, 150, 200 and 225, where the mix of particles
// changes.
TEST_F(CarDestructionTest, ADamagedEngineSmokesByItsStatusWhileTheCarGoesSlowly)
{
    CCar* car = Make(kCarModel, STATUS_PHYSICS);
    car->moveSpeed = CVector(0.0f, 0.4f, 0.0f);
    struct Case
    {
        uint32_t engine;
        // Fire depends on health as well as status: at 225 there is one flame with health 1000 and
        // none with 250.
        float health;
        int smoke26, steam48, fire49;
        float size;
        float rise;  // the smoke's speed up
    } const cases[] = {
        {99, 1000.0f, 0, 0, 0, 0.0f, 0.0f},
        {100, 1000.0f, 1, 0, 0, 0.1f, 0.05f},
        {149, 1000.0f, 1, 0, 0, 0.1f, 0.05f},
        {150, 1000.0f, 1, 0, 0, 0.0f, 0.0f},
        {200, 1000.0f, 1, 1, 0, 0.0f, 0.0f},
        {224, 1000.0f, 1, 1, 0, 0.0f, 0.0f},
        {225, 1000.0f, 0, 0, 1, 0.0f, 0.0f},
        {225, 250.0f, 0, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.engine << " at " << c.health);
        // Emptied for every row, so that each count belongs to one call.
        for (int32_t type : {26, 48, 49})
            CParticle::RemoveAllOfType(type);
        car->m_damageState.SetEngineStatus(c.engine);
        car->m_fHealth = c.health;
        car->AddEngineSmoke();
        EXPECT_EQ(Particles(26), c.smoke26);
        EXPECT_EQ(Particles(48), c.steam48);
        EXPECT_EQ(Particles(49), c.fire49);
        if (CParticle* smoke = CParticle::FirstOfType(26)) {
            // Smoke takes half of the car's speed: 0.4 x 0.5 = 0.2.
            EXPECT_NEAR(smoke->velocity.y, 0.2f, 1e-6f);
            EXPECT_NEAR(smoke->velocity.z, c.rise, 1e-6f);
        }
    }
    // Going 0.5 forward or faster, or seen from inside the player's car: none.
    car->m_damageState.SetEngineStatus(150);
    CParticle::RemoveAllOfType(26);
    // The limit includes 0.5 and looks at the signed forward speed. The count of 1 after both
    // calls is the smoke of the car going backwards at 0.8.
    car->moveSpeed = CVector(0.0f, 0.5f, 0.0f);
    car->AddEngineSmoke();
    car->moveSpeed = CVector(0.0f, -0.8f, 0.0f);  // backwards smokes
    car->AddEngineSmoke();
    EXPECT_EQ(Particles(26), 1);
    // The car still goes backwards, at a speed that has just smoked, so only the view can hold the
    // smoke back now.
    PlayerDrives(car);
    InCarView() = true;
    CParticle::RemoveAllOfType(26);
    car->AddEngineSmoke();
    EXPECT_EQ(Particles(26), 0);
}

TEST_F(CarDestructionTest, TheBombsAreArmedFromThePadAndTheRemoteOnesByTheirOwner)
{
    // The button is read within ProcessSuspension, so the car must be the player's and be set up
    // for a suspension step.
    CCar* car = Make(kCarModel, STATUS_PLAYER);
    PlayerDrives(car);
    TouchAll(car, 0.5f);
    CPad& pad = CPad::pads[0];
    struct Case
    {
        const char* what;
        uint8_t bomb, armed;
        uint16_t timer;
        // The event expected on arming, or -1 for none. A timer other than 0 also means that the
        // player is expected as the culprit.
        int32_t event;
    } const cases[] = {
        {"no bomb", CCar::kBombNone, CCar::kBombNone, 0, -1},
        {"a timed bomb", CCar::kBombTimed, CCar::kBombTimedRunning, 7000, 84},
        {"an ignition bomb", CCar::kBombIgnition, CCar::kBombIgnitionArmed, 0, 86},
        {"a remote bomb", CCar::kBombRemote, CCar::kBombRemote, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Events().clear();
        // Set up anew for each row, so that the message of the row before cannot pass for this
        // one's.
        CGarages::Init();
        car->m_nBombType = c.bomb;
        car->m_nBlowUpTimer = 0;
        car->m_pBlowUpCulprit = nullptr;
        // Arming needs a fresh press: up in the old state and down in the new.
        pad.OldState.FaceButton4 = 0;
        pad.NewState.FaceButton4 = 255;
        car->ProcessSuspension(false, false);
        EXPECT_EQ(car->m_nBombType, c.armed);
        EXPECT_EQ(car->m_nBlowUpTimer, c.timer);
        EXPECT_EQ(car->m_pBlowUpCulprit, c.timer ? static_cast<CEntity*>(mPlayer) : nullptr);
        bool heard = false;
        for (const AudioEvent& e : Events())
            heard = heard || e.event == c.event;
        EXPECT_EQ(heard, c.event >= 0);
        EXPECT_EQ(std::string(CGarages::messageKey), c.event >= 0 ? "GA_12" : "");
        // Held down, nothing more.
        pad.OldState.FaceButton4 = 255;
        // Back to the unarmed type, so that arming again without a fresh press would show.
        car->m_nBombType = c.bomb;
        car->ProcessSuspension(false, false);
        EXPECT_EQ(car->m_nBombType, c.bomb);
    }
    CGarages::Shutdown();

    // The remote bombs of one owner start their fuse.
    CPed* bomber = new CPed(PEDTYPE_CIVMALE);
    // Listed so that TearDown frees him if the test ends early.
    mPeds.push_back(bomber);
    // Of the three cars only this one has both the right bomb and the right owner; each of the
    // others differs in one of them.
    CCar* armed = Make(kCarModel, STATUS_ABANDONED);
    armed->m_nBombType = CCar::kBombRemote;
    armed->m_pBombOwner = bomber;
    CCar* others = Make(kCarModel, STATUS_ABANDONED);
    others->m_nBombType = CCar::kBombRemote;
    others->m_pBombOwner = mPlayer;
    CCar* timed = Make(kCarModel, STATUS_ABANDONED);
    timed->m_nBombType = CCar::kBombTimed;
    timed->m_pBombOwner = bomber;
    DetonateArmedCars(bomber);
    EXPECT_EQ(armed->m_nBombType, CCar::kBombNone);
    // Setting off does not blow the car up at once but starts a fuse of 500 and takes the bomb
    // away.
    EXPECT_EQ(armed->m_nBlowUpTimer, 500);
    EXPECT_EQ(armed->m_pBlowUpCulprit, bomber);
    EXPECT_EQ(others->m_nBlowUpTimer, 0);
    EXPECT_EQ(others->m_nBombType, CCar::kBombRemote);
    EXPECT_EQ(timed->m_nBlowUpTimer, 0);
    // The fuse burns down and the car blows up, blamed on the owner.
    CTimer::timeStep = 1.0f;
    // The cap of 40 frames ends the loop even if the fuse never runs out; 500 in 40 frames needs
    // at least 12.5 a frame.
    for (int frame = 0; frame < 40 && armed->status != STATUS_WRECKED; frame++)
        armed->UpdateBlowUpCountdown();
    EXPECT_EQ(armed->status, STATUS_WRECKED);
    // Taken off the list before the delete, or TearDown would free him a second time.
    mPeds.pop_back();
    delete bomber;
    EXPECT_EQ(armed->m_pBlowUpCulprit, nullptr);  // watched
}

}  // namespace
