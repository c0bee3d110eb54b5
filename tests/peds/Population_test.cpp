// The population manager in a small world: a footpath 30 units east of the centre (the origin,
// no player) on the ped fixture's floor, townsfolk and one crew's models loaded, the zone's
// densities set by each test. Generation by the densities (the target, the cop share, gang
// groups and the zone's group), the classes made for each ped type and for each vehicle, the
// counts, and the removal of far and dead peds and the object and dummy swaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "anim/ClipIds.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/CivilPed.h"
#include "peds/Gangs.h"
#include "peds/PedWorld.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "peds/RescuePed.h"
#include "render/KitHelpers.h"
#include "render/RenderPlugins.h"
#include "render/Shadows.h"
#include "gameplay/Cheats.h"
#include "gameplay/WeaponInfo.h"
#include "support/PedGroupFileWriter.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Boat.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/Treadable.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

constexpr int16_t kFootpathModel = 1250;
constexpr int32_t kMan = 7;     // CIVMALE, drives no class
constexpr int32_t kWoman = 8;   // CIVFEMALE, drives class 2
constexpr int32_t kCrewA = 10;  // the first gang's two models
constexpr int32_t kCrewB = 11;
constexpr int32_t kPropModel = 730;
constexpr int32_t kClassTwoCar = 95;    // a vehicle model of class 2
constexpr int32_t kClassThreeCar = 96;  // ... of class 3
constexpr int32_t kCrewCar = 99;

class PopulationTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        // Nothing is in the camera's view for the footpaths and the peds, and the camera's
        // distance factor is 1.0.
        CPathGraph::SetLinks(CPathGraphLinks{});
        CPopulation::SetLinks(CPopulationLinks{});
        CZoneSet::Init();
        CGangs::Initialise();
        LoadExtraPedModel(kMan, PEDTYPE_CIVMALE, "townman", 0);
        LoadExtraPedModel(kWoman, PEDTYPE_CIVFEMALE, "townwoman", 1 << 2);
        LoadExtraPedModel(kCrewA, PEDTYPE_GANG1, "crewa", 0);
        LoadExtraPedModel(kCrewB, PEDTYPE_GANG1, "crewb", 0);
        test::PedGroupFile groups;
        const std::vector<std::string> men(8, "townman"), women(8, "townwoman");
        groups.lines = {{men, "", ""},
                        {women, "", ""},
                        {{"townman", "townman", "townman", "townman", "townwoman", "townwoman", "townwoman", "townwoman"},
                         "",
                         ""}};
        mFolder.WriteFile("DATA/PEDGRP.DAT", test::WritePedGroupFile(groups));
        CPopulation::Initialise();
        BuildFootpath();
        DeclareBoxModel(kPropModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 1.0f));
        SeedRandomNumber(1234);
        CTimer::frameCounter = 0;
    }
    void TearDown() override
    {
        RemoveMadeHere();
        PedWorld::TearDown();
        CPathGraph::Shutdown();
        delete mPathObject;
        CPopulation::Shutdown();
        CGangs::Shutdown();
        CZoneSet::Shutdown();
    }

    void LoadExtraPedModel(int32_t id, int32_t pedType, const char* name, int32_t classMask)
    {
        const test::FixtureClump clump = test::MakePedFixtureClump();
        CPedModelInfo* model = CModelInfoStore::AddPedModel(id);
        model->SetName(name);
        model->clipGroup = 0;
        model->statistics = 3;
        model->pedType = pedType;
        model->carClassMask = classMask;
        model->SetColModel(&CCollisionTests::pedModel, false);
        const std::vector<uint8_t> bytes = test::WriteClump(clump);
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, id));
    }
    // One footpath from (30, -10) through (30, 0) to (30, 10): 30 to 31.6 from the centre.
    void BuildFootpath()
    {
        CPathGraph::Init();
        CPathGraph::AllocateModelPathTables(kFootpathModel + 1);
        const float ys[] = {-10.0f, 0.0f, 10.0f};
        for (int16_t k = 0; k < 3; k++)
            CPathGraph::StorePedPathEntry(kFootpathModel, k, PATH_ENTRY_INTERNAL, static_cast<int8_t>(k - 1),
                                          static_cast<int16_t>(30 * 16), static_cast<int16_t>(ys[k] * 16.0f), 0, false);
        mPathObject = new CTreadable();
        mPathObject->modelIndex = kFootpathModel;
        CPathGraph::RegisterPathObject(mPathObject);
        CPathGraph::PreparePathData();
        ASSERT_EQ(CPathGraph::sNumPedNodes, 3);
    }
    // Every density record (day and night, every zone) with the values given over the defaults.
    static void SetDensities(const std::map<int32_t, uint16_t>& values)
    {
        for (CZoneDensity& record : CZoneSet::sDensities) {
            record.SetDefaults();
            for (const auto& [index, value] : values)
                record.values[index] = value;
        }
    }
    bool IsMadeByTest(const CEntity* entity) const
    {
        return std::find(mMade.begin(), mMade.end(), entity) != mMade.end();
    }
    // The peds of the pool the fixture did not make.
    std::vector<CPed*> PopulationPeds() const
    {
        std::vector<CPed*> peds;
        CPools::CPedPool* pool = CPools::GetPedPool();
        for (int32_t i = 0; i < pool->GetSize(); i++) {
            CPed* ped = pool->GetSlot(i);
            if (ped && !IsMadeByTest(ped))
                peds.push_back(ped);
        }
        return peds;
    }
    void RemovePopulationPeds()
    {
        for (CPed* ped : PopulationPeds())
            CPopulation::RemovePed(ped);
    }
    // Everything this file's tests leave in the pools: the peds the population made, the
    // objects and the dummies.
    void RemoveMadeHere()
    {
        RemovePopulationPeds();
        CPools::CObjectPool* objects = CPools::GetObjectPool();
        for (int32_t i = 0; i < objects->GetSize(); i++) {
            if (CObject* object = objects->GetSlot(i)) {
                CWorld::RemoveEntity(object);
                delete object;
            }
        }
        CPools::CDummyPool* dummies = CPools::GetDummyPool();
        for (int32_t i = 0; i < dummies->GetSize(); i++) {
            if (CDummy* dummy = dummies->GetSlot(i)) {
                CWorld::RemoveEntity(dummy);
                delete dummy;
            }
        }
    }
    // One attempt with the hidden band about the footpath (nothing is in the camera's view).
    static void Attempt() { CPopulation::AddToPopulation(40.0f, 50.0f, 25.0f, 35.0f); }

    CTreadable* mPathObject = nullptr;
};

// ---- the target and the kinds -------------------------------------------------------------------

TEST_F(PopulationTest, TheTargetScalesTheZonesPedsAndStopsAtTheMaximum)
{
    struct Case
    {
        uint16_t peds, extra;
        float road, script, file;
        int32_t maximum, target;
    };
    const Case cases[] = {
        {10, 12, 1.0f, 1.0f, 1.0f, 25, 22},  // the defaults
        {10, 12, 1.45f, 1.0f, 1.0f, 25, 25},  // 31.9, held at the maximum
        {10, 12, 1.0f, 0.5f, 1.0f, 25, 11},
        {10, 12, 0.4f, 1.0f, 2.0f, 50, 17},   // 17.6 truncated
        {0, 0, 1.0f, 1.0f, 1.0f, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        uint16_t values[CZoneDensity::kNumValues] = {};
        values[CPopulation::kPedDensityValue] = c.peds;
        values[CPopulation::kExtraPedDensityValue] = c.extra;
        gPlayers[FocusPlayerIndex].roadDensity = c.road;
        CPopulation::pedDensityMultiplier = c.script;
        CPopulation::densityFilePedFactor = c.file;
        CPopulation::maximumPeds = c.maximum;
        EXPECT_EQ(CPopulation::PedTarget(values), c.target);
    }
}

// A live total at the target makes nothing; below it a civilian of the zone's group is made on
// the footpath, faded out, in the world and counted.
TEST_F(PopulationTest, BelowTheTargetACivilianOfTheZonesGroupIsMade)
{
    SetDensities({{CPopulation::kCopChanceValue, 0}, {CPopulation::kPedGroupValue, 1}});
    CPopulation::liveTotal = 22;
    for (int i = 0; i < 20; i++)
        Attempt();
    EXPECT_TRUE(PopulationPeds().empty());

    CPopulation::liveTotal = 21;
    std::vector<CPed*> made;
    for (int i = 0; i < 20 && made.empty(); i++) {
        Attempt();
        made = PopulationPeds();
    }
    ASSERT_EQ(made.size(), 1u);
    CPed* ped = made[0];
    EXPECT_NE(dynamic_cast<CCivilPed*>(ped), nullptr);
    EXPECT_EQ(ped->modelIndex, kWoman);
    EXPECT_EQ(ped->m_nPedType, PEDTYPE_CIVFEMALE);
    EXPECT_EQ(CPopulation::civFemaleCount, 1);
    const CVector& at = ped->matrix.position;
    const float d = std::hypot(at.x, at.y);
    EXPECT_GT(d, 25.0f);
    EXPECT_LT(d, 35.0f);
    EXPECT_NEAR(at.x, 30.0f, 1.3f);
    EXPECT_NEAR(at.z, 0.7f, 0.01f);  // on the floor, 0.7 up
    ASSERT_NE(ped->GetClump(), nullptr);
    EXPECT_EQ(CRenderPlugins::GetClumpAlpha(ped->GetClump()), 0);
}

// With value 18 at 50 and no gangs, about one ped in twenty is a policeman (kind 0, model 1).
TEST_F(PopulationTest, AboutOnePedInTwentyIsACopWithValue18At50)
{
    SetDensities({{CPopulation::kPedDensityValue, 60}, {CPopulation::kCopChanceValue, 50}});
    int cops = 0, civilians = 0;
    for (int i = 0; i < 2000; i++) {
        Attempt();
        for (CPed* ped : PopulationPeds()) {
            if (ped->m_nPedType == PEDTYPE_COP) {
                cops++;
                EXPECT_NE(dynamic_cast<CPolicePed*>(ped), nullptr);
                EXPECT_EQ(ped->modelIndex, 1);
            } else {
                civilians++;
                EXPECT_EQ(ped->modelIndex, kMan);
            }
        }
        RemovePopulationPeds();
    }
    ASSERT_GT(cops + civilians, 1000);
    const double share = double(cops) / double(cops + civilians);
    EXPECT_GT(share, 0.03);
    EXPECT_LT(share, 0.07);
}

// A wanted player on foot the police cannot reach by car gets a cop on foot even when the street
// is full: the forced cop needs a level above 2, fewer cops than the level's limit, the player
// out of any vehicle and one of the three traffic limits reached.
TEST_F(PopulationTest, AWantedPlayerOnFootTheCarsCannotServeGetsACopOnFoot)
{
    SetDensities({{CPopulation::kPedDensityValue, 60}});  // civilians only, were there room
    CPopulation::maximumPeds = 0;                          // ... and there is none
    CCar* car = Car(CVector(500, 500, 1), CVector(), kClassTwoCar);
    enum Limit { kPoliceCars, kRandomCars, kAllCars, kNoLimit };
    struct Case
    {
        int32_t level;
        bool copsAtLimit;
        bool inCar;
        Limit limit;
        bool cop;
    };
    const Case cases[] = {
        {3, false, false, kPoliceCars, true},  {3, false, false, kRandomCars, true},
        {3, false, false, kAllCars, true},     {4, false, false, kPoliceCars, true},
        {3, false, false, kNoLimit, false},    // the cars can still come
        {2, false, false, kPoliceCars, false}, // too low a level
        {3, true, false, kPoliceCars, false},  // as many cops on foot as the level allows
        {3, false, true, kPoliceCars, false},  // the player drives
    };
    CModelInfoStore::AddVehicleModel(kClassTwoCar)->SetColModel(CModelInfoStore::GetModelInfo(kPropModel)->colModel,
                                                                false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", cops at the limit " << c.copsAtLimit << ", in car " << c.inCar
                                        << ", limit " << c.limit);
        CTraffic::Shutdown();
        CTraffic::Init();
        CPlayerPed* player = Player(CVector(0, 0, 1));
        CWantedLevel::ResetCaps();
        player->m_Wanted.SetWantedLevel(c.level);
        ASSERT_GT(player->m_Wanted.maxCops, 0);
        player->m_bInVehicle = c.inCar;
        player->m_pVehicle = c.inCar ? car : nullptr;
        CPopulation::copCount = c.copsAtLimit ? player->m_Wanted.maxCops : 0;
        gPlayers[FocusPlayerIndex].carDensity = 10;
        CTraffic::densityMultiplier = 1.0f;
        CTraffic::maximumCars = 30;
        CTraffic::trafficCount = 0;
        CTraffic::lawCount = 0;
        switch (c.limit) {
        case kPoliceCars:
            CTraffic::lawCount = player->m_Wanted.maxCopCars;
            break;
        case kRandomCars:
            CTraffic::trafficCount = 10;
            break;
        case kAllCars:
            CTraffic::trafficCount = 5;
            CTraffic::parkedCount = 25;
            break;
        case kNoLimit:
            CTraffic::trafficCount = 5;
            break;
        }
        if (c.limit != kPoliceCars) {
            ASSERT_GT(player->m_Wanted.maxCopCars, 0);  // so that no police car fills its limit
        }
        for (int i = 0; i < 20; i++)
            Attempt();
        const std::vector<CPed*> made = PopulationPeds();
        if (c.cop) {
            ASSERT_FALSE(made.empty());
            for (CPed* ped : made) {
                EXPECT_EQ(ped->m_nPedType, PEDTYPE_COP);
                EXPECT_NE(dynamic_cast<CPolicePed*>(ped), nullptr);
            }
        } else {
            EXPECT_TRUE(made.empty());
        }
        RemovePopulationPeds();
        CPopulation::copCount = 0;
        player->m_bInVehicle = 0;
        player->m_pVehicle = nullptr;
    }
    CPopulation::copCount = 0;
    CTraffic::Shutdown();
    CTraffic::Init();
}

// A zone's ped group outside the table makes no civilian: the attempt ends.
TEST_F(PopulationTest, AZoneGroupOutsideTheTableMakesNoCivilian)
{
    for (uint16_t group : {uint16_t(31), uint16_t(200), uint16_t(65535)}) {
        SCOPED_TRACE(group);
        SetDensities({{CPopulation::kCopChanceValue, 0}, {CPopulation::kPedGroupValue, group}});
        for (int i = 0; i < 50; i++)
            Attempt();
        EXPECT_TRUE(PopulationPeds().empty());
    }
    // A group of both kinds gives both.
    SetDensities({{CPopulation::kCopChanceValue, 0}, {CPopulation::kPedGroupValue, 2}});
    bool men = false, women = false;
    for (int i = 0; i < 100; i++) {
        Attempt();
        for (CPed* ped : PopulationPeds()) {
            men |= ped->m_nPedType == PEDTYPE_CIVMALE;
            women |= ped->m_nPedType == PEDTYPE_CIVFEMALE;
        }
        RemovePopulationPeds();
    }
    EXPECT_TRUE(men && women);
}

// A gang comes as a group: half the rolls make nothing, the others one to four members, the
// later ones 0.75 x i .. 0.75 x (i + 1) from the leader in x and in y, following it, all standing
// as a group and facing away from the leader. Each member holds one of its gang's two weapons.
TEST_F(PopulationTest, GangsComeInGroupsAroundTheirLeader)
{
    SetDensities({{CPopulation::kCopChanceValue, 0}, {CPopulation::kFirstGangChanceValue, 1000}});
    CGangs::gangs[0].weapon1 = WEAPONTYPE_BASEBALLBAT;
    CGangs::gangs[0].weapon2 = WEAPONTYPE_COLT45;
    std::map<size_t, int> sizes;
    std::map<int32_t, int> weapons;
    const int kAttempts = 600;
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        Attempt();
        const std::vector<CPed*> group = PopulationPeds();
        sizes[group.size()]++;
        CPed* leader = nullptr;
        for (CPed* ped : group) {
            EXPECT_EQ(ped->m_nPedType, PEDTYPE_GANG1);
            EXPECT_TRUE(ped->modelIndex == kCrewA || ped->modelIndex == kCrewB);
            const CWeapon& weapon = ped->m_aWeapons[ped->m_nCurrentWeaponSlot];
            weapons[weapon.type]++;
            EXPECT_EQ(weapon.ammoTotal, 25001);
            if (!ped->m_pLeader)
                leader = ped;
        }
        ASSERT_TRUE(group.empty() || leader);
        std::vector<int> bands;
        for (CPed* ped : group) {
            if (ped == leader)
                continue;
            EXPECT_EQ(ped->m_pLeader, leader);
            EXPECT_EQ(ped->m_nPedState, PED_GANG_GROUP);
            EXPECT_EQ(leader->m_nPedState, PED_GANG_GROUP);
            const float dx = std::fabs(ped->matrix.position.x - leader->matrix.position.x);
            const float dy = std::fabs(ped->matrix.position.y - leader->matrix.position.y);
            const int band = int(dx / 0.75f);
            EXPECT_EQ(int(dy / 0.75f), band);
            EXPECT_GE(band, 1);
            bands.push_back(band);
            const CVector& at = ped->matrix.position;
            const CVector& lead = leader->matrix.position;
            const float away = std::atan2(-(at.x - lead.x), at.y - lead.y);
            EXPECT_NEAR(std::remainder(ped->m_fHeading - away, 6.2831853f), 0.0f, 1e-3f);
        }
        std::sort(bands.begin(), bands.end());
        for (size_t i = 0; i < bands.size(); i++)
            EXPECT_EQ(bands[i], int(i) + 1) << "the members stand in bands 1, 2, 3";
        RemovePopulationPeds();
    }
    EXPECT_GT(sizes[0], kAttempts * 40 / 100);
    EXPECT_LT(sizes[0], kAttempts * 60 / 100);
    for (size_t size = 1; size <= 4; size++)
        EXPECT_GT(sizes[size], 0) << size;
    EXPECT_EQ(sizes.rbegin()->first, 4u);
    EXPECT_GT(weapons[WEAPONTYPE_BASEBALLBAT], 0);
    EXPECT_GT(weapons[WEAPONTYPE_COLT45], 0);
}

// ---- peds of a type and for a vehicle -------------------------------------------------------

TEST_F(PopulationTest, AddPedMakesTheClassOfTheType)
{
    struct Case
    {
        int32_t type, model;
        const char* kind;
        int32_t expectedModel;
    };
    const Case cases[] = {
        {PEDTYPE_CIVMALE, kMan, "civil", kMan},      {PEDTYPE_CIVFEMALE, kWoman, "civil", kWoman},
        {PEDTYPE_COP, 0, "cop", 1},                  {PEDTYPE_GANG1, kCrewA, "civil", kCrewA},
        {PEDTYPE_EMERGENCY, kMan, "rescue", CRescuePed::kMedicModel},
        {PEDTYPE_CRIMINAL, kMan, "civil", kMan},     {PEDTYPE_PROSTITUTE, kWoman, "civil", kWoman},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CPed* ped = CPopulation::AddPed(c.type, c.model, CVector(3.0f, 4.0f, 1.0f));
        ASSERT_NE(ped, nullptr);
        EXPECT_EQ(ped->m_nPedType, c.type);
        EXPECT_EQ(ped->modelIndex, c.expectedModel);
        const std::string kind = c.kind;
        EXPECT_EQ(dynamic_cast<CCivilPed*>(ped) != nullptr, kind == "civil");
        EXPECT_EQ(dynamic_cast<CPolicePed*>(ped) != nullptr, kind == "cop");
        EXPECT_EQ(dynamic_cast<CRescuePed*>(ped) != nullptr, kind == "rescue");
        EXPECT_EQ(ped->matrix.position, CVector(3.0f, 4.0f, 1.0f));
        EXPECT_EQ(ped->matrix.forward, CVector(0.0f, 1.0f, 0.0f));
        CPopulation::RemovePed(ped);
    }

    test::TraceCapture traces;
    for (int32_t type : {0, 19, 21, 22, 23, -1})
        EXPECT_EQ(CPopulation::AddPed(type, kMan, CVector()), nullptr) << type;
    ASSERT_EQ(traces.Errors().size(), 6u);
    EXPECT_EQ(traces.Errors()[1], "Unknown ped type, AddPed, Population");
    EXPECT_TRUE(PopulationPeds().empty());
}

// The arming cheat gives the civilians a random weapon (or none) with 25001 rounds.
TEST_F(PopulationTest, TheArmingCheatArmsTheCivilians)
{
    CheatToggleFlags.armedPeds = 1;
    int armed = 0;
    for (int i = 0; i < 40; i++) {
        CPed* ped = CPopulation::AddPed(PEDTYPE_CIVMALE, kMan, CVector());
        ASSERT_NE(ped, nullptr);
        const CWeapon& weapon = ped->m_aWeapons[ped->m_nCurrentWeaponSlot];
        if (weapon.type != WEAPONTYPE_UNARMED) {
            armed++;
            EXPECT_EQ(weapon.ammoTotal, 25001);
            EXPECT_LT(weapon.type, 12);
        }
        CPopulation::RemovePed(ped);
    }
    ResetCheats();
    EXPECT_GT(armed, 30);
    CPed* ped = CPopulation::AddPed(PEDTYPE_CIVMALE, kMan, CVector());
    EXPECT_EQ(ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type, WEAPONTYPE_UNARMED);
    CPopulation::RemovePed(ped);
}

// With the ped pool full nothing is made, for a type, for a vehicle, or by a generation attempt.
TEST_F(PopulationTest, AFullPedPoolMakesNothing)
{
    CPools::CPedPool* pool = CPools::GetPedPool();
    std::vector<CPed*> filling;
    while (pool->GetNoOfUsedSpaces() < pool->GetSize())
        filling.push_back(new CPed(PEDTYPE_CIVMALE));
    CCar* car = Car(CVector(0, 0, 1), CVector(), kPropModel);
    EXPECT_EQ(CPopulation::AddPed(PEDTYPE_CIVMALE, kMan, CVector()), nullptr);
    EXPECT_EQ(CPopulation::AddPed(PEDTYPE_COP, 0, CVector()), nullptr);
    EXPECT_EQ(CPopulation::AddPedInCar(car), nullptr);
    SetDensities({});
    for (int i = 0; i < 20; i++)
        Attempt();
    for (CPed* ped : filling)
        delete ped;
}

// The driver of each vehicle model: the rescue workers and the officers of the kind by model,
// a crew's member for its car, model 8 for the three models of one half, else a civilian of the
// zone's group who drives the car's class (the fallback model 7 after 16 tries). Each sits
// without collision, its clips paused on "CAR_sit".
TEST_F(PopulationTest, TheDriverOfAVehicleComesByItsModel)
{
    for (int32_t id : {97, 106, 107, 116, 117, 122, 123, 110, 128, 148, kCrewCar})
        DeclareBoxModel(id, CVector(-1, -2, 0), CVector(1, 2, 1.5f));
    for (const auto& [id, vehicleClass] : {std::pair{kClassTwoCar, 2}, std::pair{kClassThreeCar, 3}}) {
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
        model->vehicleClass = vehicleClass;
        model->SetColModel(CModelInfoStore::GetModelInfo(kPropModel)->colModel, false);
    }
    CGangs::gangs[0].vehicleModel = kCrewCar;
    SetDensities({{CPopulation::kPedGroupValue, 2}});  // four men, four women
    struct Case
    {
        int32_t vehicle, type, model;  // model -1: either crew model
    };
    const Case cases[] = {
        {97, PEDTYPE_FIREMAN, CRescuePed::kFiremanModel},
        {106, PEDTYPE_EMERGENCY, CRescuePed::kMedicModel},
        {107, PEDTYPE_COP, 3},
        {116, PEDTYPE_COP, 1},
        {117, PEDTYPE_COP, 2},
        {122, PEDTYPE_COP, 4},
        {123, PEDTYPE_COP, 4},
        {kCrewCar, PEDTYPE_GANG1, -1},
        {kClassTwoCar, PEDTYPE_CIVFEMALE, kWoman},  // only the women drive class 2
        {kClassThreeCar, PEDTYPE_CIVMALE, kMan},    // nobody does: the fallback
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vehicle);
        CCar* car = Car(CVector(5, 5, 1), CVector(), c.vehicle);
        for (int i = 0; i < 6; i++) {
            CPed* ped = CPopulation::AddPedInCar(car);
            ASSERT_NE(ped, nullptr);
            EXPECT_EQ(ped->m_nPedType, c.type);
            if (c.model >= 0)
                EXPECT_EQ(ped->modelIndex, c.model);
            else
                EXPECT_TRUE(ped->modelIndex == kCrewA || ped->modelIndex == kCrewB);
            EXPECT_FALSE(ped->flags.usesCollision);
            EXPECT_EQ(ped->matrix.position, car->matrix.position);
            CPopulation::RemovePed(ped);
        }
    }
    // Model 8 either way: half of them as a man's type, the others as the model's own.
    std::map<int32_t, int> types;
    for (int32_t vehicle : {110, 128, 148}) {
        CCar* car = Car(CVector(5, 5, 1), CVector(), vehicle);
        for (int i = 0; i < 20; i++) {
            CPed* ped = CPopulation::AddPedInCar(car);
            ASSERT_NE(ped, nullptr);
            EXPECT_EQ(ped->modelIndex, kWoman);
            types[ped->m_nPedType]++;
            CPopulation::RemovePed(ped);
        }
    }
    EXPECT_GT(types[PEDTYPE_CIVMALE], 10);
    EXPECT_GT(types[PEDTYPE_CIVFEMALE], 10);

    CPed* ped = CPopulation::AddPedInCar(Car(CVector(5, 5, 1), CVector(), kClassTwoCar));
    ASSERT_NE(ped, nullptr);
    ASSERT_NE(ped->m_pActionClip, nullptr);
    EXPECT_EQ(ped->m_pActionClip, Clip(ped, CLIP_CAR_SIT));
    CPopulation::RemovePed(ped);
}

// ---- the counts ------------------------------------------------------------------------------

TEST_F(PopulationTest, EachTypeIsCountedWhereItBelongs)
{
    const auto counts = [] {
        std::vector<int32_t> all = {CPopulation::civMaleCount, CPopulation::civFemaleCount, CPopulation::copCount,
                                    CPopulation::emergencyCount, CPopulation::type22Count};
        all.insert(all.end(), CPopulation::gangCounts.begin(), CPopulation::gangCounts.end());
        return all;
    };
    struct Case
    {
        int32_t type;
        int counter;  // index in counts(); -1 none
    };
    const Case cases[] = {{0, -1},  {3, -1},  {4, 0},  {18, 0},  {5, 1},   {20, 1},  {6, 2},   {16, 3},
                          {17, 3},  {22, 4},  {7, 5},  {11, 9},  {15, 13}, {19, -1}, {21, -1}};
    test::TraceCapture traces;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<int32_t> expected = counts();
        if (c.counter >= 0)
            expected[size_t(c.counter)]++;
        CPopulation::UpdatePedCount(c.type, false);
        EXPECT_EQ(counts(), expected);
        CPopulation::UpdatePedCount(c.type, true);
        if (c.counter >= 0)
            expected[size_t(c.counter)]--;
        EXPECT_EQ(counts(), expected);
    }
    EXPECT_TRUE(traces.Errors().empty());  // the uncounted types are no fault
    const std::vector<int32_t> before = counts();
    for (int32_t type : {-1, 23, 1000})
        CPopulation::UpdatePedCount(type, false);
    EXPECT_EQ(counts(), before);
    ASSERT_EQ(traces.Errors().size(), 3u);
    EXPECT_EQ(traces.Errors()[0], "Unknown ped type, UpdatePedCount, Population");

    CPopulation::UpdateTotals();
    const int32_t live = CPopulation::liveTotal;
    CPed* a = CPopulation::AddPed(PEDTYPE_GANG1, kCrewA, CVector());
    CPed* b = CPopulation::AddPed(PEDTYPE_CIVFEMALE, kWoman, CVector(2, 0, 0));
    CPopulation::UpdateTotals();
    EXPECT_EQ(CPopulation::gangTotal, 1);
    EXPECT_EQ(CPopulation::liveTotal, live + 2);
    CPopulation::RemovePed(a);
    CPopulation::RemovePed(b);
    CPopulation::UpdateTotals();
    EXPECT_EQ(CPopulation::liveTotal, live);
}

TEST_F(PopulationTest, TheDensityFactorFollowsThePlayersVehicle)
{
    EXPECT_FLOAT_EQ(CPopulation::DensityFactor(), 1.0f);  // no player
    CPlayerPed* player = Player(CVector(0, 0, 1));
    EXPECT_FLOAT_EQ(CPopulation::DensityFactor(), 1.0f);  // on foot
    CCar* car = Car(CVector(0, 0, 1), CVector(), kPropModel);
    player->m_pVehicle = car;
    player->m_bInVehicle = 1;
    struct Case
    {
        CVector speed;
        float factor;
    };
    for (const Case& c : {Case{{0, 0, 0}, 1.0f}, Case{{0.3f, 0.4f, 5.0f}, 1.4f}, Case{{1.0f, 0, 0}, 1.5f},
                          Case{{0.05f, 0, 0}, 1.0f}}) {
        car->moveSpeed = c.speed;
        EXPECT_NEAR(CPopulation::DensityFactor(), c.factor, 1e-5f);
    }
    player->m_pVehicle = nullptr;
    player->m_bInVehicle = 0;
}

// ---- removal ---------------------------------------------------------------------------------

// The camera at the origin looking along +y: peds north of it are in view, those south not.
class PopulationRemovalTest : public PopulationTest
{
protected:
    void SetUp() override
    {
        PopulationTest::SetUp();
        if (HasFatalFailure())
            return;
        TheCamera.Init();
        mOldFieldOfView = GetFieldOfView();
        SetFieldOfView(70.0f);
        TheCamera.matrix.SetScale(1.0f);
        TheCamera.CalculateViewFrustum();
    }
    void TearDown() override
    {
        SetFieldOfView(mOldFieldOfView);
        TheCamera.Init();
        TheCamera.CalculateViewFrustum();
        PopulationTest::TearDown();
    }
    // A random civilian in the world at the point (the population's own, not the fixture's).
    static CPed* Walker(const CVector& at)
    {
        CPed* ped = CPopulation::AddPed(PEDTYPE_CIVMALE, kMan, at);
        ped->m_nCreator = PED_CREATOR_RANDOM;
        return ped;
    }
    bool Lives(const CPed* ped) const
    {
        const std::vector<CPed*> peds = PopulationPeds();
        return std::find(peds.begin(), peds.end(), ped) != peds.end();
    }
    static int PermanentShadows()
    {
        int n = 0;
        for (const CPermanentShadow& shadow : CShadows::permanentShadows)
            n += shadow.type != 0;
        return n;
    }
    float mOldFieldOfView = 0.0f;
};

// With k and f at 1.0: 50 units away in view stays; at 52 marked in view and removed out of it;
// a road-block officer at 60 stays in view and goes out of it; beyond 65 every ped is far.
TEST_F(PopulationRemovalTest, FarPedsAreMarkedInViewAndRemovedOutOfIt)
{
    struct Case
    {
        const char* name;
        float distance;
        bool inView, roadBlock;
        bool lives, fading;
    };
    const Case cases[] = {
        {"50 in view", 50.0f, true, false, true, false},
        {"24 out of view", 24.0f, false, false, true, false},
        {"30 out of view", 30.0f, false, false, false, false},
        {"52 in view", 52.0f, true, false, true, true},
        {"52 out of view", 52.0f, false, false, false, false},
        {"road block 60 in view", 60.0f, true, true, true, false},
        {"road block 60 out of view", 60.0f, false, true, false, false},
        {"road block 66 in view", 66.0f, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPed* ped = Walker(CVector(0.0f, c.inView ? c.distance : -c.distance, 1.0f));
        ped->m_bRoadBlockExempt = c.roadBlock;
        EXPECT_EQ(ped->InView(), c.inView);
        CPopulation::ManagePopulation();
        EXPECT_EQ(Lives(ped), c.lives);
        if (c.lives) {
            EXPECT_EQ(ped->TestPedFlag(PEDFLAG_G7), c.fading);
        }
        RemovePopulationPeds();
    }
    // Looking behind, every ped beyond 25 counts as seen.
    test::PedLinksSeen::Get().lookDirection = 1;
    CPed* ped = Walker(CVector(0.0f, -30.0f, 1.0f));
    CPopulation::ManagePopulation();
    EXPECT_TRUE(Lives(ped));
    // Mission peds and the ones in vehicles stay wherever they are.
    test::PedLinksSeen::Get().lookDirection = CPedLinks::kLookAhead;
    ped->m_nCreator = PED_CREATOR_MISSION;
    CPopulation::ManagePopulation();
    EXPECT_TRUE(Lives(ped));
}

// A body lies 60 s; after that, in view it fades and goes once its alpha is 0; far and out of
// view it goes at once and leaves a chalk outline for 40 s.
TEST_F(PopulationRemovalTest, ABodyFadesInViewAndLeavesAnOutlineOutOfIt)
{
    const auto body = [](const CVector& at, uint32_t diedAgo) {
        CPed* ped = Walker(at);
        ped->m_nPedState = PED_DEAD;
        ped->m_nBloodyFootprints = CTimer::timeInMilliseconds - diedAgo;
        return ped;
    };
    CPed* seen = body(CVector(0.0f, 10.0f, 1.0f), 59000);
    CPopulation::ManagePopulation();
    EXPECT_FALSE(seen->TestPedFlag(PEDFLAG_G7));
    seen->m_nBloodyFootprints = CTimer::timeInMilliseconds - 61000;
    CPopulation::ManagePopulation();
    ASSERT_TRUE(Lives(seen));
    EXPECT_TRUE(seen->TestPedFlag(PEDFLAG_G7));
    CRenderPlugins::SetClumpAlpha(seen->GetClump(), 0);
    CPopulation::ManagePopulation();
    EXPECT_FALSE(Lives(seen));
    EXPECT_EQ(PermanentShadows(), 0);

    CPed* far = body(CVector(0.0f, -70.0f, 1.0f), 61000);
    CPopulation::ManagePopulation();
    EXPECT_FALSE(Lives(far));
    ASSERT_EQ(PermanentShadows(), 1);
    const CPermanentShadow& outline = CShadows::permanentShadows[0];
    EXPECT_EQ(outline.type, 1);
    EXPECT_EQ(outline.position, CVector(0.0f, -70.0f, 1.0f));
    EXPECT_NEAR(std::hypot(outline.frontX, outline.frontY), 0.9f, 1e-4f);
    EXPECT_NEAR(outline.frontX * outline.sideX + outline.frontY * outline.sideY, 0.0f, 1e-5f);
}

// Objects within 80 stay objects and those beyond become dummies (by where they stand or where
// they were placed); temporary ones go when their time is up near by and at once far away;
// dummies within 80 come alive.
TEST_F(PopulationRemovalTest, ObjectsAndDummiesSwapAt80)
{
    const auto object = [](const CVector& at, const CVector& placed, uint8_t kind) {
        CObject* o = new CObject(kPropModel, false);
        o->matrix.SetTranslate(at.x, at.y, at.z);
        o->placementMatrix.SetTranslate(placed.x, placed.y, placed.z);
        o->creationKind = kind;
        CWorld::AddEntity(o);
        return o;
    };
    const auto objectCount = [] { return CPools::GetObjectPool()->GetNoOfUsedSpaces(); };
    const auto dummyCount = [] { return CPools::GetDummyPool()->GetNoOfUsedSpaces(); };
    const auto allSlices = [] {
        for (uint32_t frame = 0; frame < 32; frame++) {
            CTimer::frameCounter = frame;
            CPopulation::ManagePopulation();
        }
    };
    object(CVector(0, 79, 0), CVector(0, 79, 0), OBJECT_KIND_MAP);
    allSlices();
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(dummyCount(), 0);
    object(CVector(0, 81, 0), CVector(0, 79, 0), OBJECT_KIND_MAP);  // placed within reach
    allSlices();
    EXPECT_EQ(objectCount(), 2);
    RemoveMadeHere();

    object(CVector(0, 81, 0), CVector(0, 81, 0), OBJECT_KIND_MAP);
    allSlices();
    EXPECT_EQ(objectCount(), 0);
    ASSERT_EQ(dummyCount(), 1);
    RemoveMadeHere();

    CObject* due = object(CVector(0, 79, 0), CVector(0, 79, 0), OBJECT_KIND_TEMPORARY);
    due->removalTime = CTimer::timeInMilliseconds - 1;
    object(CVector(0, 50, 0), CVector(0, 50, 0), OBJECT_KIND_TEMPORARY)->removalTime = CTimer::timeInMilliseconds + 1;
    object(CVector(0, 81, 0), CVector(0, 81, 0), OBJECT_KIND_TEMPORARY)->removalTime = CTimer::timeInMilliseconds + 1;
    object(CVector(0, 90, 0), CVector(0, 90, 0), OBJECT_KIND_MISSION);  // never the population's
    allSlices();
    EXPECT_EQ(objectCount(), 2);  // the one not due and the mission's
    EXPECT_EQ(dummyCount(), 0);
    RemoveMadeHere();

    // A dormant object at 79 comes alive; one at 81 stays dormant.
    for (float y : {79.0f, 81.0f}) {
        CDormantObject* dormant = new CDormantObject();
        dormant->AssignModelOnly(kPropModel);
        dormant->matrix.SetTranslate(0, y, 0);
        CWorld::AddEntity(dormant);
    }
    allSlices();
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(dummyCount(), 1);
}

// With the Dummys pool full a far object stays an object (it is not lost) and is turned into a
// dummy once there is room.
TEST_F(PopulationRemovalTest, AFullDummyPoolKeepsTheObject)
{
    CPools::CDummyPool* pool = CPools::GetDummyPool();
    std::vector<CDormantObject*> filling;
    while (pool->GetNoOfUsedSpaces() < pool->GetSize()) {
        filling.push_back(new CDormantObject());
        filling.back()->matrix.SetTranslate(0.0f, 1000.0f, 0.0f);  // out of reach: stays dormant
    }
    CObject* far = new CObject(kPropModel, false);
    far->matrix.SetTranslate(0, 100, 0);
    far->placementMatrix.SetTranslate(0, 100, 0);
    far->creationKind = OBJECT_KIND_MAP;
    CWorld::AddEntity(far);
    EXPECT_FALSE(CPopulation::ConvertObjectToDummy(far));
    for (uint32_t frame = 0; frame < 32; frame++) {
        CTimer::frameCounter = frame;
        CPopulation::ManagePopulation();
    }
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 1);
    delete filling.back();
    filling.pop_back();
    EXPECT_TRUE(CPopulation::ConvertObjectToDummy(far));
    EXPECT_EQ(CPools::GetObjectPool()->GetNoOfUsedSpaces(), 0);
    for (CDormantObject* dummy : filling)
        delete dummy;
}

// ---- level transitions -----------------------------------------------------------------------

// Cars and peds that strayed into a level whose data is not loaded: on the frames of their
// phase, those that may go are deleted and the others taken to the transition's points, cars
// in fours, peds onto the ground at the destination. Anything on
// the loaded level, below z -4, a car the player drives, a wreck or a ped in a car stays.
TEST_F(PopulationTest, StraysOnALevelNotLoadedAreDeletedOrBroughtToTheTransition)
{
    CModelInfoStore::AddVehicleModel(kClassTwoCar)->SetColModel(CModelInfoStore::GetModelInfo(kPropModel)->colModel,
                                                                false);
    // Level 2 east of x 100, level 1 (loaded) everywhere else.
    CZoneSet::sMapZones[0].level = 1;
    CZoneSet::CreateMapZone("EASTSIDE", 3, 100.0f, -500.0f, -500.0f, 500.0f, 500.0f, 500.0f, 2);
    CCollisionTests::collisionLevel = 1;
    CPopulation::transitionDestination = CVector(10.0f, 20.0f, 3.0f);
    CPopulation::transitionSecondPoint = CVector(14.0f, 26.0f, 3.0f);
    CPopulation::transitionDirection = CVector(0.0f, 1.0f, 0.0f);
    static std::vector<const CEntity*> cleared;
    cleared.clear();
    CPopulationLinks links;
    links.clearSpaceForEntity = [](const CVector&, CEntity* entity) { cleared.push_back(entity); };
    CPopulation::SetLinks(links);

    const auto mission = [](CCar* car) {
        car->m_nCreationType = VEHICLE_CREATION_MISSION;
        car->status = STATUS_PHYSICS;
        return car;
    };
    CCar* kept[5];
    for (int i = 0; i < 5; i++)
        kept[i] = mission(Car(CVector(200.0f + 10.0f * static_cast<float>(i), 0.0f, 1.0f), CVector(), kClassTwoCar));
    CCar* loaded = mission(Car(CVector(50.0f, 0.0f, 1.0f), CVector(), kClassTwoCar));
    CCar* deep = mission(Car(CVector(260.0f, 0.0f, -5.0f), CVector(), kClassTwoCar));
    CCar* wreck = mission(Car(CVector(270.0f, 0.0f, 1.0f), CVector(), kClassTwoCar));
    wreck->status = STATUS_WRECKED;
    // A traffic car nobody sits in may go: made here outside the fixture's list, since it is deleted.
    CCar* stray = Place(new CCar(kClassTwoCar, VEHICLE_CREATION_TRAFFIC), kClassTwoCar, CVector(280.0f, 0.0f, 1.0f));
    stray->status = STATUS_SIMPLE;
    const auto countStrays = [this]() {
        int n = 0;
        CPools::CVehiclePool* pool = CPools::GetVehiclePool();
        for (int32_t i = 0; i < pool->GetSize(); i++)
            n += pool->GetSlot(i) && !IsMadeByTest(pool->GetSlot(i)) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(countStrays(), 1);

    // The peds: one the population may delete, a mission ped, a player, one in a car.
    CPed* walker = new CPed(PEDTYPE_CIVMALE);
    walker->AssignModel(kPedModel);
    walker->matrix.SetTranslate(300.0f, 0.0f, 1.0f);
    CPed* missionPed = Civilian(CVector(300.0f, 5.0f, 1.0f));
    missionPed->m_nCreator = PED_CREATOR_MISSION;
    CPlayerPed* player = Player(CVector(300.0f, 10.0f, 1.0f));
    CPed* passenger = Civilian(CVector(300.0f, 15.0f, 1.0f));
    passenger->m_bInVehicle = 1;
    ASSERT_EQ(PopulationPeds().size(), 1u);

    // Other frames of the eight move nothing.
    for (uint32_t frame : {0u, 2u, 3u, 4u, 6u, 7u}) {
        CTimer::frameCounter = frame;
        CPopulation::ManageLevelTransitions();
    }
    EXPECT_EQ(countStrays(), 1);
    EXPECT_EQ(PopulationPeds().size(), 1u);
    EXPECT_NEAR(kept[0]->matrix.position.x, 200.0f, 1e-4f);

    CTimer::frameCounter = 9;  // the cars' phase
    CPopulation::ManageLevelTransitions();
    EXPECT_EQ(countStrays(), 0);
    EXPECT_EQ(PopulationPeds().size(), 1u);  // not the peds' phase
    // Last slot first: the cars made later are the first moved.
    std::vector<CCar*> byOrder(kept, kept + 5);
    std::sort(byOrder.begin(), byOrder.end(), [](CCar* a, CCar* b) {
        return CPools::GetVehiclePool()->GetIndex(a) > CPools::GetVehiclePool()->GetIndex(b);
    });
    const CVector d = CPopulation::transitionDestination, e = CPopulation::transitionSecondPoint;
    const CVector expected[5] = {d, e, CVector(d.x, e.y, d.z), CVector(e.x, d.y, d.z), d};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(byOrder[i]->matrix.position.x, expected[i].x, 1e-3f);
        EXPECT_NEAR(byOrder[i]->matrix.position.y, expected[i].y, 1e-3f);
        EXPECT_NEAR(byOrder[i]->matrix.forward.y, 1.0f, 1e-3f);
        EXPECT_NE(std::find(cleared.begin(), cleared.end(), byOrder[i]), cleared.end());
    }
    EXPECT_NEAR(loaded->matrix.position.x, 50.0f, 1e-4f);
    EXPECT_NEAR(deep->matrix.position.x, 260.0f, 1e-4f);
    EXPECT_NEAR(wreck->matrix.position.x, 270.0f, 1e-4f);

    cleared.clear();
    CTimer::frameCounter = 13;  // the peds' phase
    CPopulation::ManageLevelTransitions();
    EXPECT_TRUE(PopulationPeds().empty());
    EXPECT_NEAR(missionPed->matrix.position.x, d.x, 1e-4f);
    EXPECT_NEAR(missionPed->matrix.position.y, d.y, 1e-4f);
    EXPECT_NEAR(missionPed->matrix.position.z, 1.0f, 1e-3f);  // ground (the floor at 0) + 1
    EXPECT_EQ(cleared, std::vector<const CEntity*>{missionPed});
    EXPECT_NEAR(player->matrix.position.x, 300.0f, 1e-4f);
    EXPECT_NEAR(passenger->matrix.position.x, 300.0f, 1e-4f);
    passenger->m_bInVehicle = 0;
    CPopulation::SetLinks(CPopulationLinks{});
}

TEST_F(PopulationTest, LevelTransitionsChooseTheSideOfTheLevelEntered)
{
    // The default point lies in the first box: entering level 1 puts peds on level 1's side.
    CPopulation::SelectLevelTransition(2, 1, 1);
    EXPECT_EQ(CPopulation::transitionDestination, CVector(424.0f, -942.0f, 38.0f));
    EXPECT_EQ(CPopulation::transitionSecondPoint, CVector(439.0f, -938.0f, 38.0f));
    CVector along = CVector(790.0f, -917.0f, 39.0f) - CVector(424.0f, -942.0f, 38.0f);
    along.Normalise();
    EXPECT_NEAR(CPopulation::transitionDirection.x, along.x, 1e-5f);
    EXPECT_NEAR(CPopulation::transitionDirection.y, along.y, 1e-5f);
    CPopulation::SelectLevelTransition(1, 2, 1);
    EXPECT_EQ(CPopulation::transitionDestination, CVector(790.0f, -917.0f, 39.0f));

    // The player outside every box: the nearest box between the two levels.
    Player(CVector(-300.0f, 0.0f, -20.0f));
    CPopulation::SelectLevelTransition(2, 3, 0);
    // Record 5 is the nearest between levels 2 and 3, level 3 its second.
    EXPECT_EQ(CPopulation::transitionDestination, CVector(-185.0f, 40.8f, -20.5f));
    int32_t index = -2, level = -2;
    CPopulation::FindTransitionBox(CVector(690.0f, -920.0f, 42.0f), index, level);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(level, 0);
    EXPECT_TRUE(CPopulation::IsPointInTransitionBox(CVector(400.0f, -954.0f, 30.0f)));  // a corner
    CPopulation::FindTransitionBox(CVector(400.0f, -954.0f, 30.0f), index, level);
    EXPECT_EQ(index, -1);  // not strictly inside
    EXPECT_FALSE(CPopulation::IsPointInTransitionBox(CVector(0.0f, 0.0f, 0.0f)));
    CPopulation::FindNearestTransitionBox(CVector(0.0f, 0.0f, 0.0f), index, 1, 3);
    EXPECT_EQ(index, -1);
}

}  // namespace
