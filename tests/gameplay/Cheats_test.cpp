// The cheats: sequences typed after other keys, every effect with its confirmation text, the game
// speed's limits, the wanted level's top, toggles flipped twice, the reset of a new game or a
// load, effects without a player, the vehicle put on the road, every vehicle blown up and the
// player's new look drawn only from ped models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Random.h"
#include "gameplay/Cheats.h"
#include "gameplay/GarageWorld.h"
#include "peds/PedType.h"
#include "render/Weather.h"
#include "support/RoadGraph.h"
#include "support/TraceCapture.h"
#include "vehicles/PathGraph.h"

namespace {

std::vector<std::string> gShown;

class CheatsTest : public test::GarageWorld
{
protected:
    void SetUp() override
    {
        GarageWorld::SetUp();
        if (HasFatalFailure())
            return;
        gShown.clear();
        CCheatsLinks links;
        links.showHelp = [](const char* key) { gShown.emplace_back(key); };
        CCheats::SetLinks(links);
        CPedType::Initialise();
        CWeather::Init();
        ResetCheats();
    }
    void TearDown() override
    {
        ResetCheats();
        CWeather::Shutdown();
        CPedType::Shutdown();
        CCheats::SetLinks(CCheatsLinks{});
        GarageWorld::TearDown();
    }

    // Types the stored letters from the last to the first, as the player does.
    static void Type(const char* stored)
    {
        for (int i = static_cast<int>(std::strlen(stored)) - 1; i >= 0; i--)
            CheatKeyTyped(static_cast<uint8_t>(stored[i]));
    }
    // The sequence of table entry n.
    static const char* Sequence(int n) { return CCheats::GetSequence(n); }
    enum : int
    {
        kWeapons = 0,
        kMoney = 1,
        kHealth = 2,
        kWantedUp = 3,
        kWantedClear = 4,
        kSpawnVehicle = 5,
        kBlowUp = 6,
        kChangeModel = 7,
        kHostileToAll = 8,
        kAttackPlayer = 9,
        kArmedPeds = 10,
        kFaster = 11,
        kSlower = 12,
        kArmour = 13,
        kWeather0 = 14,
        kFastClock = 18,
        kBodiless = 19,
        kFlyingCars = 20,
        kBoostedCars = 21,
    };
};

TEST_F(CheatsTest, OnlyTheLastKeysCountAndTheHistoryKeepsTwenty)
{
    // Noise first, then all but the last letter: nothing.
    for (const char* noise = "HELLO WORLD 12345 ZZZZZZZZZZZZZ"; *noise; noise++)
        CheatKeyTyped(static_cast<uint8_t>(*noise));
    const char* armour = Sequence(kArmour);
    Type(armour + 1);
    EXPECT_EQ(mPlayer->m_fArmour, 0.0f);
    EXPECT_TRUE(gShown.empty());
    // The last letter completes it.
    CheatKeyTyped(static_cast<uint8_t>(armour[0]));
    EXPECT_EQ(mPlayer->m_fArmour, 100.0f);
    EXPECT_EQ(gShown, std::vector<std::string>{"CHEAT4"});
    // A match leaves the history as it was: the newest 20 codes, newest first.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(CCheats::keyHistory[i], static_cast<uint8_t>(armour[i])) << i;
    for (int i = 0; i < 25; i++)
        CheatKeyTyped(static_cast<uint8_t>('A' + i));
    for (int i = 0; i < CCheats::kHistoryLength; i++)
        EXPECT_EQ(CCheats::keyHistory[i], static_cast<uint8_t>('A' + 24 - i)) << i;
}

TEST_F(CheatsTest, EachEffectActsOnThePlayerAndShowsItsText)
{
    const struct
    {
        int sequence;
        const char* text;
    } texts[] = {
        {kWeapons, "CHEAT2"}, {kMoney, "CHEAT6"},      {kHealth, "CHEAT3"},       {kWantedUp, "CHEAT5"},
        {kWantedClear, "CHEAT5"}, {kArmour, "CHEAT4"}, {kWeather0 + 2, "CHEAT7"}, {kFaster, "CHEAT1"},
        {kSlower, "CHEAT1"},  {kBlowUp, "CHEAT1"},     {kHostileToAll, "CHEAT1"}, {kAttackPlayer, "CHEAT1"},
        {kArmedPeds, "CHEAT1"}, {kFastClock, "CHEAT1"}, {kBodiless, "CHEAT1"},   {kFlyingCars, "CHEAT1"},
        {kBoostedCars, "CHEAT1"},
    };
    for (const auto& c : texts) {
        gShown.clear();
        Type(Sequence(c.sequence));
        EXPECT_EQ(gShown, std::vector<std::string>{c.text}) << Sequence(c.sequence);
    }
    ResetCheats();

    mPlayer->m_fHealth = 12.0f;
    mPlayer->ClearWeapons();
    gPlayers[0].money = 5000;
    Type(Sequence(kWeapons));
    Type(Sequence(kMoney));
    Type(Sequence(kHealth));
    EXPECT_EQ(gPlayers[0].money, 5000 + 250000);
    EXPECT_EQ(mPlayer->m_fHealth, 100.0f);
    const struct
    {
        int32_t type;
        int32_t rounds;
    } weapons[] = {
        {WEAPONTYPE_BASEBALLBAT, 0}, {WEAPONTYPE_COLT45, 100},       {WEAPONTYPE_UZI, 100},
        {WEAPONTYPE_SHOTGUN, 20},    {WEAPONTYPE_AK47, 200},         {WEAPONTYPE_M16, 200},
        {WEAPONTYPE_SNIPERRIFLE, 5}, {WEAPONTYPE_ROCKETLAUNCHER, 5}, {WEAPONTYPE_MOLOTOV, 5},
        {WEAPONTYPE_GRENADE, 5},     {WEAPONTYPE_FLAMETHROWER, 200},
    };
    for (const auto& w : weapons) {
        const int32_t slot = mPlayer->GetWeaponSlot(w.type);
        ASSERT_GE(slot, 0) << w.type;
        const CWeapon& held = mPlayer->m_aWeapons[slot];
        EXPECT_EQ(held.type, w.type);
        EXPECT_EQ(held.ammoTotal, w.rounds) << w.type;
    }

    // In a car the car is mended too, and its engine.
    CCar* car = Car(CVector(10.0f, 0.0f, 1.0f));
    Seat(car);
    car->m_fHealth = 300.0f;
    car->m_damageState.SetEngineStatus(200);
    Type(Sequence(kHealth));
    EXPECT_EQ(car->m_fHealth, 1000.0f);
    EXPECT_EQ(car->m_damageState.GetEngineStatus(), 0u);
    Unseat(CVector());

    // Every ped type from the civilians to the prostitutes fears everyone, then the player.
    Type(Sequence(kHostileToAll));
    for (int32_t type = PEDTYPE_CIVMALE; type <= PEDTYPE_PROSTITUTE; type++)
        EXPECT_EQ(CPedType::GetThreatMask(type), 0xFFFFFu) << type;
    EXPECT_NE(CPedType::GetThreatMask(PEDTYPE_CIVMALE - 1), 0xFFFFFu);
    CPedType::Initialise();
    const uint32_t before = CPedType::GetThreatMask(21);
    Type(Sequence(kAttackPlayer));
    for (int32_t type = PEDTYPE_CIVMALE; type <= PEDTYPE_PROSTITUTE; type++)
        EXPECT_EQ(CPedType::GetThreatMask(type) & 1u, 1u) << type;
    EXPECT_EQ(CPedType::GetThreatMask(21), before);
}

TEST_F(CheatsTest, TheGameSpeedAndTheWantedLevelStopAtTheirLimits)
{
    // From 1.0: 2, 4, then 4 stays; down: 2, 1, 0.5, 0.25, then 0.25 stays.
    const float faster[] = {2.0f, 4.0f, 4.0f};
    for (float expected : faster) {
        Type(Sequence(kFaster));
        EXPECT_EQ(CTimer::timeScale, expected);
    }
    const float slower[] = {2.0f, 1.0f, 0.5f, 0.25f, 0.25f};
    for (float expected : slower) {
        Type(Sequence(kSlower));
        EXPECT_EQ(CTimer::timeScale, expected);
    }

    const struct
    {
        int32_t from;
        int32_t to;
    } wanted[] = {{0, 2}, {3, 5}, {5, 6}, {6, 6}};
    for (const auto& c : wanted) {
        mPlayer->SetWantedLevel(c.from);
        Type(Sequence(kWantedUp));
        EXPECT_EQ(mPlayer->m_Wanted.level, c.to) << c.from;
    }
    Type(Sequence(kWantedClear));
    EXPECT_EQ(mPlayer->m_Wanted.level, 0);
}

TEST_F(CheatsTest, TogglesFlipTwiceAndTheResetSwitchesEverythingOff)
{
    uint8_t* toggles[] = {&CheatToggleFlags.armedPeds, &CheatToggleFlags.fastClock, &CheatToggleFlags.bodilessVehicles,
                          &CheatToggleFlags.flyingCars, &CheatToggleFlags.boostedCars};
    const int sequences[] = {kArmedPeds, kFastClock, kBodiless, kFlyingCars, kBoostedCars};
    for (int i = 0; i < 5; i++) {
        Type(Sequence(sequences[i]));
        EXPECT_EQ(*toggles[i], 1) << i;
        Type(Sequence(sequences[i]));
        EXPECT_EQ(*toggles[i], 0) << i;
        Type(Sequence(sequences[i]));
    }

    // Each weather is forced at once, old and new alike.
    for (int16_t type = 0; type < 4; type++) {
        Type(Sequence(kWeather0 + type));
        EXPECT_EQ(CWeather::forcedWeatherType, type);
        EXPECT_EQ(CWeather::oldWeatherType, type);
        EXPECT_EQ(CWeather::newWeatherType, type);
    }
    Type(Sequence(kFaster));

    ResetCheats();
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(*toggles[i], 0) << i;
    EXPECT_EQ(CTimer::timeScale, 1.0f);
    EXPECT_EQ(CWeather::forcedWeatherType, WEATHER_NONE);
    EXPECT_EQ(CWeather::newWeatherType, 3) << "the weather itself changes at its next hour";
}

TEST_F(CheatsTest, WithoutAPlayerTheEffectsOnThePlayerDoNothingAndTheKeysStillCount)
{
    CWorld::RemoveEntity(mPlayer);
    delete mPlayer;
    mPlayer = nullptr;
    gPlayers[0].ped = nullptr;
    for (int n : {kWeapons, kHealth, kWantedUp, kWantedClear, kArmour, kSpawnVehicle, kChangeModel, kBlowUp})
        Type(Sequence(n));
    EXPECT_EQ(CCheats::keyHistory[0], static_cast<uint8_t>(Sequence(kBlowUp)[0]));
    // Money is the player's record, there before the ped.
    Type(Sequence(kMoney));
    EXPECT_EQ(gPlayers[0].money, 5000 + 250000);
    // The toggles do not need the player.
    Type(Sequence(kFlyingCars));
    EXPECT_EQ(CheatToggleFlags.flyingCars, 1);
}

TEST_F(CheatsTest, TheVehicleStandsAboveTheNearestRoadNodeWithinAHundred)
{
    CPathGraph::Init();
    test::RoadGraph graph;
    graph.Node(CVector(150.0f, 0.0f, 0.0f));
    graph.Node(CVector(60.0f, 20.0f, 1.0f));
    graph.Two(0, 1, 1);
    std::vector<CTreadable*> pieces;
    graph.Lay(pieces);
    auto vehicles = [] { return CPools::GetVehiclePool()->GetNoOfUsedSpaces(); };

    // A model whose entry cannot be read: the text once, no vehicle.
    CModelStreamer::SetImagePosition(122, 1, 1);
    test::TraceCapture traces;
    Type(Sequence(kSpawnVehicle));
    EXPECT_EQ(gShown, std::vector<std::string>{"CHEAT1"});
    EXPECT_EQ(CModelStreamer::GetLoadState(122), STREAMSTATE_NOT_LOADED);
    EXPECT_EQ(vehicles(), 0);

    // Loaded: the text twice and the tank at node 1, raised by 4, unlocked and without a driver.
    CVehicleModelInfo* tank = CModelInfoStore::AddVehicleModel(122);
    tank->SetColModel(CModelInfoStore::GetModelInfo(kCarModel)->colModel, false);
    tank->vehicleKind = VEHICLE_KIND_CAR;
    CModelStreamer::records[122].loadState = STREAMSTATE_LOADED;
    gShown.clear();
    Type(Sequence(kSpawnVehicle));
    EXPECT_EQ(gShown, (std::vector<std::string>{"CHEAT1", "CHEAT1"}));
    ASSERT_EQ(vehicles(), 1);
    CVehicle* spawned = CPools::GetVehiclePool()->GetSlot(CPools::GetVehiclePool()->NextUsedSlot(0));
    EXPECT_EQ(spawned->modelIndex, 122);
    EXPECT_EQ(spawned->matrix.position, CVector(60.0f, 20.0f, 5.0f));
    EXPECT_NEAR(spawned->matrix.GetForward().x, -std::sin(3.4906585f), 1e-5f);
    EXPECT_NEAR(spawned->matrix.GetForward().y, std::cos(3.4906585f), 1e-5f);
    EXPECT_EQ(spawned->status, STATUS_ABANDONED);
    EXPECT_EQ(spawned->m_nDoorLock, CARLOCK_UNLOCKED);
    EXPECT_EQ(spawned->m_nCreationType, VEHICLE_CREATION_MISSION);

    // No node within 100 of the player: nothing.
    Walk(CVector(-100.0f, 0.0f, 1.0f));
    Type(Sequence(kSpawnVehicle));
    EXPECT_EQ(vehicles(), 1);

    // Every vehicle blows up, the tank among them.
    CCar* other = Car(CVector(20.0f, 0.0f, 1.0f));
    Type(Sequence(kBlowUp));
    EXPECT_EQ(spawned->status, STATUS_WRECKED);
    EXPECT_EQ(other->status, STATUS_WRECKED);

    CPathGraph::Shutdown();
    for (CTreadable* piece : pieces)
        delete piece;
}

TEST_F(CheatsTest, TheNewLookIsAPedModelNeverEightOrTheSpecialsAndKeepsTheWayOfMoving)
{
    // Peds at 8, 26..29 and 40, a vehicle at 41 and the rest of 0..82 empty.
    for (int32_t id : {8, 26, 27, 28, 29, 40})
        CModelInfoStore::AddPedModel(id);
    CModelInfoStore::AddVehicleModel(41);
    mPlayer->m_nClipGroup = 7;
    SeedRandomNumber(99);
    for (int i = 0; i < 20; i++) {
        gShown.clear();
        mPlayer->modelIndex = kPedModel;
        Type(Sequence(kChangeModel));
        EXPECT_EQ(mPlayer->modelIndex, 40);
        EXPECT_EQ(mPlayer->m_nClipGroup, 7);
        EXPECT_EQ(gShown, std::vector<std::string>{"CHEAT1"});
    }
    // The model was not kept before: it is let go again.
    EXPECT_EQ(CModelStreamer::records[40].flags & STREAMFLAGS_GAME_KEEP, 0);

    // Not in control: nothing at all, no text either.
    gShown.clear();
    mPlayer->modelIndex = kPedModel;
    mPlayer->m_fHealth = 0.0f;
    Type(Sequence(kChangeModel));
    EXPECT_EQ(mPlayer->modelIndex, kPedModel);
    EXPECT_TRUE(gShown.empty());
}

TEST_F(CheatsTest, AStoreWithoutAPedModelToDrawLeavesThePlayerAsItIs)
{
    for (int32_t id : {8, 26, 27, 28, 29})
        CModelInfoStore::AddPedModel(id);
    CModelInfoStore::AddVehicleModel(41);
    mPlayer->modelIndex = kPedModel;
    test::TraceCapture traces;
    Type(Sequence(kChangeModel));
    EXPECT_EQ(mPlayer->modelIndex, kPedModel);
    EXPECT_EQ(traces.Traces().size(), 1u);
}

}  // namespace
