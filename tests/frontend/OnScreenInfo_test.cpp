// The place name and the vehicle name handed to the HUD each frame: the player walking through
// nested zones of both types, driving a car across them, and getting in and out of the car.
#include <gtest/gtest.h>

#include <string>

#include "core/FileAccess.h"
#include "core/Pools.h"
#include "frontend/Hud.h"
#include "frontend/OnScreenInfo.h"
#include "frontend/TextTable.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Files.h"
#include "support/LanguageFileWriter.h"
#include "support/TempFolder.h"
#include "vehicles/Car.h"
#include "world/EntityWatchPool.h"
#include "world/ZoneSet.h"

namespace {

constexpr int16_t kCarModel = 90;

// Along x: the type-0 district WIDE (0..1000) holds the type-1 place HARBOUR (100..400), which
// holds the type-0 block QUAY (150..250); the type-1 place MARKET (400..600) touches HARBOUR;
// the type-0 district EAST (1000..1500) stands alone; the whole city's zone CITYZON, of type 0,
// holds them all, and nothing lies past 4000.
class OnScreenInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CPools::Initialise();
        CEntityWatchPool::Init();
        CZoneSet::Init();
        CModelInfoStore::Init();
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarModel);
        ASSERT_NE(model, nullptr);
        std::snprintf(model->gameName, sizeof model->gameName, "%s", "KESTREL");
        CZoneSet::CreateZone("WIDE", 0, 0, -100, -100, 1000, 100, 100, 0);
        CZoneSet::CreateZone("HARBOUR", 1, 100, -50, -100, 400, 50, 100, 0);
        CZoneSet::CreateZone("QUAY", 0, 150, -20, -100, 250, 20, 100, 0);
        CZoneSet::CreateZone("MARKET", 1, 401, -50, -100, 600, 50, 100, 0);
        CZoneSet::CreateZone("EAST", 0, 1001, -100, -100, 1500, 100, 100, 0);
        CZoneSet::BuildTree();
        mFolder.MakeFolder("TEXT");
        mFolder.WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile({{"WIDE", u"Wide District"},
                                                                       {"HARBOUR", u"Harbour"},
                                                                       {"QUAY", u"The Quay"},
                                                                       {"MARKET", u"Market"},
                                                                       {"EAST", u"East End"},
                                                                       {"CITYZON", u"The City"},
                                                                       {"KESTREL", u"Kestrel"}}));
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        CTextTable::Load();
        mPlayer = new CPlayerPed();
        gPlayers[FocusPlayerIndex].ped = mPlayer;
        mCar = new CCar(kCarModel, VEHICLE_CREATION_MISSION);
        mCar->modelIndex = kCarModel;
        COnScreenInfo::Init();
    }

    void TearDown() override
    {
        COnScreenInfo::Shutdown();
        CHud::ShowZoneName(nullptr);
        CHud::ShowVehicleName(nullptr);
        gPlayers[FocusPlayerIndex].Clear();
        delete mPlayer;
        delete mCar;
        CTextTable::Unload();
        CFileAccess::Shutdown();
        CModelInfoStore::Shutdown();
        CZoneSet::Shutdown();
        CEntityWatchPool::Init();
        CPools::Shutdown();
    }

    void WalkTo(float x) { mPlayer->matrix.position = CVector(x, 0.0f, 0.0f); }
    void Enter()
    {
        mPlayer->m_bInVehicle = 1;
        mPlayer->Watch(mPlayer->m_pVehicle, static_cast<CVehicle*>(mCar));
        mPlayer->m_nPedState = PED_DRIVING;
        mCar->m_pDriver = mPlayer;
    }
    void Leave()
    {
        mCar->m_pDriver = nullptr;
        mPlayer->m_bInVehicle = 0;
        mPlayer->Watch(mPlayer->m_pVehicle, static_cast<CVehicle*>(nullptr));
        mPlayer->m_nPedState = PED_IDLE;
    }

    static std::u16string Shown(const char16_t* text) { return text ? std::u16string(text) : u"(none)"; }

    test::TempFolder mFolder;
    CPlayerPed* mPlayer = nullptr;
    CCar* mCar = nullptr;
};

TEST_F(OnScreenInfoTest, ThePlaceNameFollowsTheTypeOnePlaceAndOnlyOutsideItTheTypeZeroDistrict)
{
    struct Step
    {
        float x;
        bool inCar;  // the car stands at x, the player's ped far away
        const char16_t* name;
    };
    const Step walk[] = {
        {50, false, u"Wide District"},   // the district alone
        {120, false, u"Harbour"},        // into the place within it
        {200, false, u"Harbour"},        // the block inside the place changes nothing
        {300, false, u"Harbour"},        // out of the block again
        {500, false, u"Market"},         // straight into the next place: at once
        {700, false, u"Wide District"},  // out of the places
        {1200, false, u"East End"},      // another district
        {2000, false, u"The City"},      // only the whole city's zone
        {5000, false, u"The City"},      // the whole city's zone answers even off the map
        {120, true, u"Harbour"},         // driving: where the car is
        {1200, true, u"East End"},      {5000, true, u"The City"},
    };
    for (const Step& step : walk) {
        if (step.inCar) {
            if (!mPlayer->m_bInVehicle)
                Enter();
            mCar->matrix.position = CVector(step.x, 0.0f, 0.0f);
            WalkTo(-5000.0f);
        } else {
            WalkTo(step.x);
        }
        COnScreenInfo::Process();
        EXPECT_EQ(Shown(CHud::zoneName), Shown(step.name)) << "at " << step.x << (step.inCar ? " in the car" : "");
    }
}

TEST_F(OnScreenInfoTest, OutsideEveryZoneOfEitherTypeThereIsNoPlaceName)
{
    // A city zone of another type leaves the points outside the districts in no zone of type 0 or 1.
    CZoneSet::sZones[0].type = 2;
    WalkTo(120.0f);
    COnScreenInfo::Process();
    ASSERT_EQ(Shown(CHud::zoneName), u"Harbour");
    WalkTo(2000.0f);
    COnScreenInfo::Process();
    EXPECT_EQ(CHud::zoneName, nullptr) << "none, and the HUD fades it out";
    EXPECT_EQ(CZoneNameDisplay::zoneType1, nullptr);
    EXPECT_EQ(CZoneNameDisplay::zoneType0, nullptr);
    WalkTo(1200.0f);
    COnScreenInfo::Process();
    EXPECT_EQ(Shown(CHud::zoneName), u"East End");
}

TEST_F(OnScreenInfoTest, TheVehicleNameShowsWhileThePlayerSitsInTheCarAndGoesWhenHeGetsOut)
{
    WalkTo(50.0f);
    COnScreenInfo::Process();
    EXPECT_EQ(CHud::vehicleName, nullptr) << "on foot";
    EXPECT_EQ(CVehicleNameDisplay::vehicle, nullptr);
    Enter();
    COnScreenInfo::Process();
    EXPECT_EQ(CVehicleNameDisplay::vehicle, mCar);
    EXPECT_EQ(Shown(CHud::vehicleName), u"Kestrel");
    Leave();
    COnScreenInfo::Process();
    EXPECT_EQ(CVehicleNameDisplay::vehicle, nullptr);
    EXPECT_EQ(CHud::vehicleName, nullptr) << "out of the car";
}

}  // namespace
