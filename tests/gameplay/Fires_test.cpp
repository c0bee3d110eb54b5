// The fires: point fires and fires on peds and vehicles, who may be set alight and who not, what a
// burning ped and car go through and how the fire ends, the player catching fire, the fire's
// flames, glow and light, the searches of the firemen and the water cannons, putting fires out,
// and the script's fires by index. In the small world of CombatWorld on the null device.
#include <gtest/gtest.h>

#include "gameplay/CombatWorld.h"
#include "loading/VehicleModelInfo.h"

namespace {

using test::EventsOf;

// Starts fires straight in the static table CFires::fires, moves the clock by hand and then reads
// back what the update left in the records, the burning peds and cars, the event list, the
// particles, the lights and the shadows. A fire and the entity it burns point at each other
// through entity and m_pFire, and several tests check that both ends are let go together. Records
// are taken from the lowest free index, so tests name a fire by the order in which it was lit.
// CFires::count covers the game's own fires, while a script's fires hold records without being
// counted.
class FiresTest : public test::CombatWorld
{
protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        // With a step of exactly 1 a ped's burn per frame is the plain 1.2, so the health sums
        // below need no scaling.
        CTimer::timeStep = 1.0f;
    }

    // Pointer subtraction gives the index, so the pointer must point into CFires::fires.
    static int32_t IndexOf(const CFire* fire) { return static_cast<int32_t>(fire - CFires::fires); }
    // The clock moves before the fires are updated, so the first pass already runs ms later than
    // the moment the fire was lit.
    static void Update(int frames, uint32_t ms = 50)
    {
        for (int i = 0; i < frames; i++) {
            NextFrame(ms);
            CFires::Update();
        }
    }
};

TEST_F(FiresTest, APointFireBurnsTenSecondsAsAnEventAndAFullTableTakesNoMore)
{
    CFires::StartFire(1.0f, 2.0f, 3.0f, 1.8f, 0);
    const CFire& fire = CFires::fires[0];
    EXPECT_EQ(fire.burning, 1);
    EXPECT_EQ(fire.scriptFire, 0);
    EXPECT_EQ(fire.starterFlag, 0);
    EXPECT_EQ(fire.audible, 1);
    EXPECT_EQ(fire.position.z, 3.0f);
    EXPECT_EQ(fire.entity, nullptr);
    // The clock stands at 10000 when the fire is lit: ten seconds of burning give 20000, and the
    // next tick is due 400 ms on. The event below lapses much sooner, after 1000 ms.
    EXPECT_EQ(fire.endTime, 20000u);
    EXPECT_EQ(fire.nextTick, 10400u);
    EXPECT_EQ(fire.strength, 1.8f);
    EXPECT_EQ(CFires::count, 1);
    const auto events = EventsOf(EVENT_FIRE);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].expiryTime, 11000);
    EXPECT_EQ(events[0].position.y, 2.0f);

    // Counting starts at 1 because the fire above holds record 0. All of these are lit at the same
    // clock time, so they share one end time.
    for (int i = 1; i < CFires::kNumFires; i++)
        CFires::StartFire(100.0f + float(i), 0.0f, 0.0f, 0.8f, 1);
    EXPECT_EQ(CFires::count, CFires::kNumFires);
    EXPECT_EQ(CFires::FindFreeFire(), nullptr);
    // StartFire returns nothing, so a full table shows only in the count that does not move.
    // StartFireOnEntity reports the same refusal with a null pointer.
    CFires::StartFire(0.0f, 0.0f, 0.0f, 0.8f, 1);
    EXPECT_EQ(CFires::count, CFires::kNumFires);
    EXPECT_EQ(CFires::StartFireOnEntity(Ped(CVector(0, 5, 0)), nullptr, 0.8f, 1), nullptr);

    // It goes out at its time, and its record is free again.
    SetTime(19999);
    CFires::Update();
    EXPECT_EQ(fire.burning, 1);
    // The end time itself already counts as over: at 19999 the fire burns, at 20000 it is out.
    SetTime(20000);
    CFires::Update();
    EXPECT_EQ(fire.burning, 0);
    EXPECT_EQ(CFires::count, 0) << "all forty went out together";
    EXPECT_EQ(CFires::FindFreeFire(), &CFires::fires[0]);
}

// The cases run in order against one world, so a repeated entity meets the fire that its first
// entry left on it. The limit on engine status lies between 224, which is accepted, and 225, which
// is refused.
TEST_F(FiresTest, OnlyPedsInControlAndVehiclesNotAboutToBurnAreSetAlightOnce)
{
    CPed* walker = Ped(CVector(0, 5, 0));
    CPed* falling = Ped(CVector(1, 5, 0));
    falling->m_nPedState = PED_FALL;
    CPed* dead = Ped(CVector(2, 5, 0));
    dead->m_fHealth = 0.0f;
    CCar* car = Car(CVector(0, 10, 0));
    CCar* aboutToBurn = Car(CVector(4, 10, 0));
    aboutToBurn->m_damageState.SetEngineStatus(225);
    CCar* smoking = Car(CVector(8, 10, 0));
    smoking->m_damageState.SetEngineStatus(224);
    CBuilding* wall = PlaceBuilding(kGridModel, CVector(0, 50, 0));

    struct
    {
        CEntity* entity;
        bool lit;
    } const cases[] = {
        {walker, true}, {walker, false},  // the second time it burns already
        {falling, false}, {dead, false}, {car, true},   {car, false},
        {aboutToBurn, false}, {smoking, true}, {wall, false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        CFire* fire = CFires::StartFireOnEntity(c.entity, nullptr, 0.8f, 1);
        // The null entity is a case of its own, so the failure text prints -1 for it instead of
        // reading a model index.
        EXPECT_EQ(fire != nullptr, c.lit) << (c.entity ? c.entity->modelIndex : -1);
        if (fire) {
            EXPECT_EQ(fire->entity, c.entity);
        }
    }
    // The walker, the car and the smoking car hold the three fires; the refused cases took no
    // record.
    EXPECT_EQ(CFires::count, 3);
    EXPECT_NE(walker->m_pFire, nullptr);
    EXPECT_NE(car->m_pFire, nullptr);
    EXPECT_EQ(aboutToBurn->m_pFire, nullptr);
}

// Each victim is lit at 10000, so the end times give the burning time directly: ten seconds for a
// ped, four for a car and 3.333 for the player. Peds and cars may get up to a second more, which
// is why they are checked as a range, while the player's time is exact.
TEST_F(FiresTest, ABurningPedRunsFromWhoSetItAlightAndEachKindBurnsItsOwnTime)
{
    CPed* arsonist = Ped(CVector(-5, 0, 0));
    CPed* victim = Ped(CVector(0, 5, 0));
    CPed* cop = Ped(CVector(3, 5, 0), PEDTYPE_COP);
    CPed* alone = Ped(CVector(6, 5, 0));
    CCar* car = Car(CVector(0, 12, 0));
    CPlayerPed* player = Player(CVector(-8, 8, 0));

    CFire* fire = CFires::StartFireOnEntity(victim, arsonist, 0.8f, 1);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(victim->m_pFire, fire);
    EXPECT_EQ(victim->m_nPedState, PED_ON_FIRE);
    EXPECT_EQ(victim->m_nGait, GAIT_SPRINT);
    // The starter becomes both the creator of the fire and the one the victim flees from, for the
    // same ten seconds that the fire burns at least.
    EXPECT_EQ(victim->m_pFleeEntity, arsonist);
    EXPECT_EQ(victim->m_nFleeEndTime, 20000u);
    EXPECT_EQ(fire->creator, arsonist);
    EXPECT_GE(fire->endTime, 20000u);
    EXPECT_LT(fire->endTime, 21000u);

    ASSERT_NE(CFires::StartFireOnEntity(cop, arsonist, 0.8f, 1), nullptr);
    // Without anyone to blame it runs from where it stands, and no one is reported.
    alone->m_nStateTimer = CTimer::timeInMilliseconds + 5000;  // a timed state does not hold it back
    ASSERT_NE(CFires::StartFireOnEntity(alone, nullptr, 0.8f, 1), nullptr);
    EXPECT_EQ(alone->m_nPedState, PED_ON_FIRE);
    EXPECT_EQ(alone->m_pFleeEntity, nullptr);
    // With no starter to flee from, the ped's own position, x = 6, becomes the point it runs from.
    EXPECT_EQ(alone->m_vecFleePoint.x, 6.0f);
    EXPECT_EQ(alone->m_nFleeEndTime, 20000u);

    CFire* carFire = CFires::StartFireOnEntity(car, arsonist, 0.8f, 1);
    ASSERT_NE(carFire, nullptr);
    EXPECT_GE(carFire->endTime, 14000u);
    EXPECT_LT(carFire->endTime, 15000u);
    CFire* playerFire = CFires::StartFireOnEntity(player, nullptr, 0.8f, 1);
    ASSERT_NE(playerFire, nullptr);
    EXPECT_EQ(playerFire->endTime, 13333u);
    EXPECT_EQ(player->m_nPedState, PED_IDLE) << "the player keeps its own state";

    // Only victims with a starter raise an event of their own kind, so the lone ped and the player
    // add nothing to these three. The general fire event comes once per fire, hence five.
    EXPECT_EQ(EventsOf(EVENT_PED_SET_ON_FIRE).size(), 1u);
    EXPECT_EQ(EventsOf(EVENT_COP_SET_ON_FIRE).size(), 1u);
    EXPECT_EQ(EventsOf(EVENT_CAR_SET_ON_FIRE).size(), 1u);
    EXPECT_EQ(EventsOf(EVENT_FIRE).size(), 5u);
    EXPECT_EQ(CFires::count, 5);
}

// Follows one fire from start to end. The ped's former state has to be stored when the fire
// starts, because the burning state overwrites it and the end of the fire needs it back.
TEST_F(FiresTest, TheFireFollowsAndBurnsItsPedUntilItsTimeThenThePedGoesBack)
{
    CPed* victim = Ped(CVector(0, 5, 0));
    victim->m_nPedState = PED_WANDER_PATH;
    CFire* fire = CFires::StartFireOnEntity(victim, nullptr, 0.8f, 1);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(victim->m_nStoredState, PED_WANDER_PATH);
    // The ped is moved after it was lit, so a fire that stayed at its starting point would fail
    // the position checks.
    victim->matrix.SetTranslate(1.0f, 6.0f, 0.0f);

    Update(1);
    // A sprinting ped's fire sits 1.0 below it; a running one's on it.
    EXPECT_EQ(fire->position.x, 1.0f);
    EXPECT_EQ(fire->position.z, -1.0f);
    // The loss is 1.2 times the time step: 1.2 in this frame at a step of 1, then 2.4 in the next
    // at a step of 2.
    EXPECT_NEAR(victim->m_fHealth, 100.0f - 1.2f, 1e-4f);
    victim->m_nGait = GAIT_RUN;
    CTimer::timeStep = 2.0f;
    Update(1);
    EXPECT_EQ(fire->position.z, 0.0f);
    EXPECT_NEAR(victim->m_fHealth, 100.0f - 1.2f - 2.4f, 1e-4f);

    // The end time varies within a second for a ped, so it is read from the record instead of
    // being written as a number.
    SetTime(fire->endTime);
    CFires::Update();
    EXPECT_EQ(fire->burning, 0);
    EXPECT_EQ(fire->entity, nullptr);
    EXPECT_EQ(victim->m_pFire, nullptr);
    // Back to its wander walk, which starts anew from the footpaths: there are none here, so the
    // walk finds no node and the ped stands idle.
    EXPECT_EQ(victim->m_nStoredState, PED_NONE);
    EXPECT_EQ(victim->m_nPedState, PED_IDLE);
    EXPECT_EQ(CFires::count, 0);
}

TEST_F(FiresTest, APedBurntToDeathIsScorchedAndAPedInACarKeepsItBurning)
{
    // A ped dies once a step's 1.2 would leave it below 1.0; the player takes a third of it.
    CPed* victim = Ped(CVector(0, 5, 0));
    // The first update takes 3.0 to 1.8, which is still at least 1.0. The second would leave 0.6,
    // so the ped dies and its health becomes exactly 0. The player loses 0.4 a step: 1.5, then
    // 1.1, then 0.7, which also falls below 1.0 in the second update.
    victim->m_fHealth = 3.0f;
    CPlayerPed* player = Player(CVector(-10, 0, 0));
    player->m_fHealth = 1.5f;
    ASSERT_NE(CFires::StartFireOnEntity(victim, nullptr, 0.8f, 1), nullptr);
    ASSERT_NE(CFires::StartFireOnEntity(player, nullptr, 0.8f, 1), nullptr);
    Update(1);
    EXPECT_FALSE(victim->flags.isBurnt);
    Update(1);
    EXPECT_EQ(victim->m_fHealth, 0.0f);
    EXPECT_TRUE(victim->flags.isBurnt);
    EXPECT_EQ(player->m_fHealth, 0.0f);
    EXPECT_FALSE(player->flags.isBurnt) << "the player is never scorched";

    CCar* car = Car(CVector(0, 12, 0));
    CPed* driver = Ped(CVector(0, 12, 0));
    // The ped is lit while still on foot and seated by hand only afterwards, so the fire finds its
    // victim inside a car at the next update.
    CFire* fire = CFires::StartFireOnEntity(driver, nullptr, 0.8f, 1);
    ASSERT_NE(fire, nullptr);
    driver->Watch(driver->m_pVehicle, static_cast<CVehicle*>(car));
    driver->m_bInVehicle = 1;
    car->m_fHealth = 900.0f;
    Update(1);
    // The burning occupant pulls the car's health from 900 down to 75 in a single update, while
    // its own health stays whole.
    EXPECT_EQ(car->m_fHealth, 75.0f);
    EXPECT_EQ(driver->m_fHealth, 100.0f) << "a seated ped takes no burns";
    driver->m_bInVehicle = 0;
    driver->m_pVehicle = nullptr;
}

// An entity's m_pFire decides which fire it has. A fire that finds another one there goes out by
// itself, and must not clear a pointer that is no longer its own.
TEST_F(FiresTest, AFireWhoseEntityGotAnotherFireGoesOutAndLeavesTheOtherBurning)
{
    CPed* victim = Ped(CVector(0, 5, 0));
    CCar* car = Car(CVector(0, 12, 0));
    CFire* pedFire = CFires::StartFireOnEntity(victim, nullptr, 0.8f, 1);
    CFire* carFire = CFires::StartFireOnEntity(car, nullptr, 0.8f, 1);
    ASSERT_NE(pedFire, nullptr);
    ASSERT_NE(carFire, nullptr);
    CFires::StartFire(50.0f, 0.0f, 0.0f, 0.8f, 1);
    // The ped and the car took records 0 and 1, so the point fire is in record 2.
    CFire* other = &CFires::fires[2];
    victim->m_pFire = other;
    car->m_pFire = other;
    Update(1);
    EXPECT_EQ(pedFire->burning, 0);
    EXPECT_EQ(carFire->burning, 0);
    EXPECT_EQ(victim->m_pFire, other) << "only this fire's own pointer is let go";
    EXPECT_EQ(car->m_pFire, other);
    EXPECT_EQ(other->burning, 1);
    // The other fire is a point fire without an entity, so the pointers that were bent to it by
    // hand are also set back by hand.
    victim->m_pFire = nullptr;
    car->m_pFire = nullptr;
}

TEST_F(FiresTest, ThePlayerCatchesFireWithinTheSquareRootOfTwo)
{
    struct
    {
        float distance;
        // The comparison is on squared distance with a limit of 2: 1.4 gives 1.96 and catches, 1.5
        // gives 2.25 and does not.
        bool catches;
    } const cases[] = {{1.4f, true}, {1.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        CFires::Init();
        CPlayerPed* player = Player(CVector(c.distance, 0, 0));
        CFires::StartFire(0.0f, 0.0f, 0.0f, 0.8f, 1);
        Update(1);
        EXPECT_EQ(player->m_pFire != nullptr, c.catches);
        if (player->m_pFire) {
            EXPECT_EQ(player->m_pFire->endTime, CTimer::timeInMilliseconds + 3333);
            // The fire lets go of the player before the ped is removed, and the player table is
            // cleared as well, so the next case starts with neither pointing at the old ped.
            player->m_pFire->Extinguish();
        }
        gPlayers[FocusPlayerIndex].ped = nullptr;
        Remove(player);
    }
    // Nor does it catch fire when fire-proof or in a vehicle.
    CFires::Init();
    CPlayerPed* player = Player(CVector(0.5f, 0, 0));
    CFires::StartFire(0.0f, 0.0f, 0.0f, 0.8f, 1);
    // Half a unit away is well within reach, so each protection is tried alone: fire-proof on foot
    // first, then seated without being fire-proof.
    player->flags.fireProof = true;
    Update(1);
    player->flags.fireProof = false;
    player->m_bInVehicle = 1;
    Update(1);
    EXPECT_EQ(player->m_pFire, nullptr);
    player->m_bInVehicle = 0;
}

TEST_F(FiresTest, AFireThrowsFlamesEvery80MsAndGlowsAndLightsEveryFrame)
{
    CTimer::frameCounter = 0;
    CFires::StartFire(0.0f, 5.0f, 0.0f, 2.0f, 1);
    // The frames fall at 40, 80 and 121 ms after the start. The first flames come at 40, the frame
    // at 80 is only 40 ms later and adds none, and the one at 121 is 81 ms later and adds the
    // second.
    Update(1, 40);  // its first flames at once
    EXPECT_EQ(Live(21).size(), 1u);
    EXPECT_EQ(CPointLights::numLights, 1);
    EXPECT_EQ(CPointLights::lights[0].radius, 12.0f);
    EXPECT_EQ(CPointLights::lights[0].blue, 0.0f);
    Update(1, 40);
    EXPECT_EQ(Live(21).size(), 1u);
    Update(1, 41);
    EXPECT_EQ(Live(21).size(), 2u);
    for (const CParticle* flame : Live(21)) {
        // Flame size scales with the fire's strength, here 2.0, so the range is 0.025 to 0.2.
        EXPECT_GE(flame->size, 0.0125f * 2.0f);
        EXPECT_LE(flame->size, 0.1f * 2.0f);
    }
    int32_t glows = 0;
    for (const CStaticShadow& shadow : CShadows::staticShadows)
        glows += shadow.id != 0;
    // Three updates leave a single shadow record in use: the glow is renewed from frame to frame,
    // not added again.
    EXPECT_EQ(glows, 1);

    // A car's flames come from the first position dummy of its model, 0.15 higher.
    CFires::Init();
    // The flames of the first fire are removed so that Live(21) holds only the car's.
    CParticle::RemoveAllOfType(21);
    auto* model = static_cast<CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(kCarModel));
    model->dummyPositions[0] = CVector(0.0f, 2.0f, 0.5f);
    CCar* car = Car(CVector(3.0f, 10.0f, 0.0f));
    ASSERT_NE(CFires::StartFireOnEntity(car, nullptr, 0.8f, 1), nullptr);
    Update(1, 100);
    ASSERT_EQ(Live(21).size(), 1u);
    // The car stands at y = 10 and the dummy is 2 ahead, which gives 12; the height is 0.5 + 0.15
    // = 0.65. The tolerance leaves room for scatter around that point.
    EXPECT_NEAR(Live(21)[0]->position.y, 12.0f, 0.5f);
    EXPECT_NEAR(Live(21)[0]->position.z, 0.65f, 0.5f);
}

TEST_F(FiresTest, TheSearchesSkipScriptFiresAndPreferThoseNoFiremanTends)
{
    CFires::StartFire(10.0f, 0.0f, 0.0f, 0.8f, 1);  // 0: 10 away, tended by one
    CFires::StartFire(20.0f, 0.0f, 0.0f, 0.8f, 1);  // 1: 20 away
    CFires::StartFire(0.0f, 30.0f, 5.0f, 0.8f, 1);  // 2: 30 away across
    const int32_t script = CFires::StartScriptFire(CVector(2.0f, 0.0f, 0.0f), nullptr, 0.8f, 1);
    ASSERT_EQ(script, 3);
    CFires::fires[0].firemenCount = 1;

    float distance = 0.0f;
    // Fire 0 is nearer but has a fireman, so the nearest one without any wins: fire 1 at 20.
    EXPECT_EQ(CFires::FindNearestFire(0.0f, 0.0f, distance), &CFires::fires[1]);
    EXPECT_EQ(distance, 20.0f);
    CFires::fires[1].firemenCount = 1;
    CFires::fires[2].firemenCount = 2;
    // Now no fire is untended, and the search falls back to those with a single fireman. Fire 0 at
    // 10 beats fire 1 at 20. With two firemen at each fire nothing is left, and the distance keeps
    // its large starting value.
    EXPECT_EQ(CFires::FindNearestFire(0.0f, 0.0f, distance), &CFires::fires[0]);
    EXPECT_EQ(distance, 10.0f);
    CFires::fires[0].firemenCount = 2;
    CFires::fires[1].firemenCount = 2;
    EXPECT_EQ(CFires::FindNearestFire(0.0f, 0.0f, distance), nullptr);
    EXPECT_EQ(distance, 999999.0f);

    // This search pays no heed to firemen, since all three fires have two by now. It also measures
    // across only: fire 2 lies 5 higher, yet counts as exactly 30 away.
    EXPECT_EQ(CFires::FindFurthestFire(0.0f, 0.0f, 5.0f, 40.0f), &CFires::fires[2]);
    EXPECT_EQ(CFires::FindFurthestFire(0.0f, 0.0f, 5.0f, 30.0f), &CFires::fires[1]) << "strictly below the bound";
    // Both bounds are exclusive: fire 1 at exactly 20 and fire 2 at exactly 30 fall outside.
    EXPECT_EQ(CFires::FindFurthestFire(0.0f, 0.0f, 20.0f, 30.0f), nullptr);
    EXPECT_EQ(CFires::FindFurthestFire(0.0f, 0.0f, 0.0f, 5.0f), nullptr) << "the script's fire is not found";
}

TEST_F(FiresTest, PuttingOutAPointReachesScriptFiresAndLetsGoOfWhoItBlamed)
{
    CPed* arsonist = Ped(CVector(-5, 0, 0));
    CPed* victim = Ped(CVector(0, 5, 0));
    CFire* fire = CFires::StartFireOnEntity(victim, arsonist, 0.8f, 1);
    ASSERT_NE(fire, nullptr);
    const int32_t script = CFires::StartScriptFire(CVector(0.0f, 7.0f, 0.0f), nullptr, 0.8f, 1);
    CFires::StartFire(0.0f, 9.0f, 0.0f, 0.8f, 1);
    // The ped's fire and the last point fire are counted; the script's fire between them is not.
    EXPECT_EQ(CFires::count, 2);

    // Measured from the point, the ped's fire is 0 away, the script's 2 and the last one 4, so the
    // first two go out.
    CFires::ExtinguishPoint(0.0f, 5.0f, 0.0f, 4.0f);
    EXPECT_EQ(fire->burning, 0);
    EXPECT_EQ(fire->creator, nullptr);
    EXPECT_EQ(fire->entity, nullptr);
    EXPECT_EQ(victim->m_pFire, nullptr);
    EXPECT_TRUE(CFires::IsScriptFireExtinguished(script));
    EXPECT_EQ(CFires::fires[2].burning, 1) << "4.0 away is not closer than 4.0";
    EXPECT_EQ(CFires::count, 1);
    EXPECT_EQ(CFires::FindFreeFire(), &CFires::fires[0]) << "a script's fire keeps its record";

    // A creator that goes is let go of by a fire still burning.
    CFire* again = CFires::StartFireOnEntity(victim, arsonist, 0.8f, 1);
    ASSERT_NE(again, nullptr);
    Remove(arsonist);
    EXPECT_EQ(again->creator, nullptr);
    Update(1);
    EXPECT_EQ(again->burning, 1);
}

TEST_F(FiresTest, ScriptFiresAreHeldByIndexAndAnOldIndexReachesNoOtherFire)
{
    CPed* victim = Ped(CVector(0, 5, 0));
    CFire* old = CFires::StartFireOnEntity(victim, nullptr, 0.8f, 1);
    ASSERT_NE(old, nullptr);
    CCar* car = Car(CVector(0, 12, 0));
    car->m_damageState.SetEngineStatus(240);
    // Clears the events of the ped's first fire, so the check below that no fire event exists
    // speaks for the script's fires alone.
    CEventList::Initialise();

    const int32_t onPed = CFires::StartScriptFire(victim->matrix.GetPosition(), victim, 1.0f, 0);
    const int32_t onCar = CFires::StartScriptFire(car->matrix.GetPosition(), car, 1.0f, 0);
    const int32_t atPoint = CFires::StartScriptFire(CVector(20, 0, 0), nullptr, 1.0f, 0);
    // The ped's fire was put out first, and its record is the one the script's takes.
    ASSERT_EQ(onPed, IndexOf(old));
    EXPECT_EQ(CFires::fires[onPed].scriptFire, 1);
    EXPECT_EQ(victim->m_pFire, &CFires::fires[onPed]);
    EXPECT_EQ(victim->m_nPedState, PED_ON_FIRE);
    EXPECT_EQ(car->m_pFire, &CFires::fires[onCar]);
    // The game refuses to light a car with an engine status of 225 or more. A script's fire takes
    // this one at 240 and lowers its status to 215.
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 215);
    EXPECT_EQ(CFires::count, 0);
    EXPECT_TRUE(EventsOf(EVENT_FIRE).empty());

    // A script's fire has no end time.
    SetTime(100000);
    CFires::Update();
    EXPECT_FALSE(CFires::IsScriptFireExtinguished(atPoint));
    CFires::SetScriptFireFlag(atPoint, false);
    EXPECT_EQ(CFires::fires[atPoint].audible, 0);

    CFires::RemoveScriptFire(atPoint);
    EXPECT_TRUE(CFires::IsScriptFireExtinguished(atPoint));
    // The record is taken by a fire of the game; the script's old index never reaches it.
    CFires::StartFire(30.0f, 0.0f, 0.0f, 0.8f, 1);
    // Records 0 and 1 are still held by the script, so the new fire lands in record 2, the one
    // atPoint names. The index alone is not enough: the record must also be marked as a script's
    // for the calls below to touch it.
    ASSERT_EQ(CFires::fires[atPoint].burning, 1);
    EXPECT_TRUE(CFires::IsScriptFireExtinguished(atPoint));
    CFires::RemoveScriptFire(atPoint);
    CFires::SetScriptFireFlag(atPoint, false);
    EXPECT_EQ(CFires::fires[atPoint].burning, 1);
    EXPECT_EQ(CFires::fires[atPoint].audible, 1);
    // One below the table, the first index past its end and one far beyond must all be ignored,
    // and count as a fire that is out.
    for (int32_t index : {-1, CFires::kNumFires, 1000}) {
        EXPECT_TRUE(CFires::IsScriptFireExtinguished(index));
        CFires::RemoveScriptFire(index);
        CFires::SetScriptFireFlag(index, true);
    }

    CFires::RemoveAllScriptFires();
    EXPECT_EQ(victim->m_pFire, nullptr);
    EXPECT_EQ(car->m_pFire, nullptr);
    EXPECT_EQ(CFires::fires[onPed].scriptFire, 0);
    EXPECT_EQ(CFires::fires[atPoint].burning, 1);

    // With every record taken the script gets -1.
    for (int i = 0; i < CFires::kNumFires; i++)
        CFires::StartScriptFire(CVector(float(i), 50, 0), nullptr, 1.0f, 0);
    // The game's fire still holds one record, so the last request in the loop already went
    // unanswered, and this one returns the failure value.
    EXPECT_EQ(CFires::StartScriptFire(CVector(0, 60, 0), nullptr, 1.0f, 0), CFires::kNoFire);
}

}  // namespace
