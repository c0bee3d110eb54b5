// Two pickups on a road of the sample city, drawn by the OpenGL device through the game's own
// frame: a health pickup and a body armour for sale. Their glows light the road around them, and
// the one for sale carries its price, "$3000", in its own green above it; without the sale mark
// the label is gone and the rest of the picture stays. A bonus number names a vehicle there, and
// a number beyond the names shows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "gameplay/Pickups.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "render/Weather.h"
#include "sampledata/CityPlan.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "world/Object.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

// The sample city's street props that stand in for the two pickup models here.
constexpr int32_t kHealthModel = sample::kFirstPropId + 2;  // the fire hydrant
constexpr int32_t kArmourModel = sample::kFirstPropId + 7;  // the traffic cone
// A floor of collision faces alone, 10 each way, laid on the pavement: the glows are projected on
// the map's faces that look up as the shadows take them (clockwise seen from above), and the
// sample city's pavement faces wind the other way (see the notes of this work).
constexpr int32_t kGlowFloorModel = 4400;

// On the pavement east of a north-south road, with the road's kerb 3 to the west.
const float kLaneX = sample::RoadLine(3) + 8.0f;
const float kLaneY = sample::RoadLine(1) + 20.0f;

int Sum(const kit::Rgba& pixel)
{
    return pixel.red + pixel.green + pixel.blue;
}

bool ProjectToFrame(const CVector& point, int& x, int& y)
{
    const kit::Matrix* view = kit::CameraGetViewMatrix(CGame::renderCamera);
    const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
    if (p.z <= 0.0f)
        return false;
    x = static_cast<int>(p.x / p.z * 640.0f);
    y = static_cast<int>(p.y / p.z * 448.0f);
    return x > 0 && x < 640 && y > 0 && y < 448;
}

// A game time at which the glow of the object in that pool slot (and the next slot's) pulses at
// its height: (slot + time) & 2047 is 512, a quarter of the pulse's 2048 ms.
uint32_t BrightTime(const CObject* object)
{
    const auto slot = static_cast<uint32_t>(CPools::GetObjectPool()->GetIndex(object));
    return 200704u + ((512u - slot) & 2047u);
}

class PickupsBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        // The road alone: the player the new game's script made goes, and the HUD with it.
        if (CPlayerPed* player = gPlayers[0].ped) {
            CWorld::RemoveEntity(player);
            gPlayers[0].ped = nullptr;
            delete player;
        }
        CWellKnownModels::MatchName("health", kHealthModel);
        CWellKnownModels::MatchName("bodyarmour", kArmourModel);
        CModelStreamer::QueueModelLoad(kHealthModel, 0x01);
        CModelStreamer::QueueModelLoad(kArmourModel, 0x01);
        CModelStreamer::FlushModelRequests(false);
        bool found = false;
        mGround = CWorld::GroundHeightBelow(kLaneX, kLaneY, 50.0f, &found);
        ASSERT_TRUE(found);
        CAtomicModelInfo* floor = CModelInfoStore::AddAtomicModel(kGlowFloorModel);
        ASSERT_NE(floor, nullptr);
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-10.0f, -10.0f, -0.1f), CVector(10.0f, 10.0f, 0.0f), 0, 0);
        col->boundingSphere.Set(15.0f, CVector(), 0, 0);
        col->vertices = new CVector[4]{{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
        col->triangles = new CCollisionTriangle[2];
        col->triangles[0].Set(col->vertices, 0, 2, 1, 0, 0);
        col->triangles[1].Set(col->vertices, 0, 3, 2, 0, 0);
        col->numTriangles = 2;
        floor->SetColModel(col, true);
        auto* building = new CBuilding();
        building->AssignModelOnly(kGlowFloorModel);
        building->matrix.SetTranslate(kLaneX, kLaneY, mGround + 0.005f);
        building->flags.usesCollision = true;
        CWorld::AddEntity(building);
    }

    void TearDown() override
    {
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }

    // Noon, the camera 2.5 south of the pickups and 2.5 up, looking at them.
    void Look()
    {
        TheCamera.SetFixedView(CVector(kLaneX, kLaneY - 2.5f, mGround + 2.5f), CVector());
        TheCamera.TakeControlAtPoint(CVector(kLaneX, kLaneY, mGround + 0.3f), 2, 1);
        CClock::SetGameClock(12, 0);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
    }
    // Frames at noon with the game's clock held at `time` (the timer's scale 0, so that every
    // frame spins the pickups and pulses their glows alike), the last one read back.
    static bool DrawAt(uint32_t time, test::ShownFrame& shown)
    {
        CTimer::timeScale = 0.0f;
        for (int frame = 0; frame < 6; ++frame) {
            CTimer::timeInMilliseconds = time;
            CClock::SetGameClock(12, 0);
            RunGameFrame(true);
        }
        CTimer::timeScale = 1.0f;
        return shown.Read();
    }

    float mGround = 0.0f;
};

TEST_F(PickupsBackend, AHealthPickupAndOneForSaleLightTheRoadAndTheSecondShowsItsPrice)
{
    // The road without them.
    Look();
    test::ShownFrame road;
    ASSERT_TRUE(DrawAt(200704u, road));
    ASSERT_EQ(road.Width(), 640);

    const CVector healthAt(kLaneX - 1.0f, kLaneY, mGround + 0.3f);
    const CVector armourAt(kLaneX + 1.0f, kLaneY, mGround + 0.3f);
    const int32_t health = CPickups::GeneratePickup(healthAt, kHealthModel, PICKUP_REGENERATING, 0);
    const int32_t armour = CPickups::GeneratePickup(armourAt, kArmourModel, PICKUP_FOR_SALE, 0);
    ASSERT_GE(CPickups::IndexFromHandle(health), 0);
    ASSERT_GE(CPickups::IndexFromHandle(armour), 0);
    CObject* healthObject = CPickups::pickups[CPickups::IndexFromHandle(health)].object;
    CObject* armourObject = CPickups::pickups[CPickups::IndexFromHandle(armour)].object;
    ASSERT_NE(healthObject, nullptr);
    ASSERT_NE(armourObject, nullptr);
    ASSERT_NE(healthObject->renderObject, nullptr);

    const uint32_t bright = BrightTime(healthObject);
    ASSERT_EQ(CPools::GetObjectPool()->GetIndex(armourObject), CPools::GetObjectPool()->GetIndex(healthObject) + 1);
    test::ShownFrame lit;
    ASSERT_TRUE(DrawAt(bright, lit));

    // The road beside each pickup, toward the camera, is brighter than it was.
    for (const CVector& at : {healthAt, armourAt}) {
        int x = 0, y = 0;
        ASSERT_TRUE(ProjectToFrame(CVector(at.x, at.y - 0.6f, mGround + 0.02f), x, y));
        EXPECT_GT(Sum(lit.Pixel(x, y)), Sum(road.Pixel(x, y)) + 20) << at.x << ": " << x << ", " << y;
    }
    // The sky's corner stays.
    EXPECT_LE(std::abs(Sum(lit.Pixel(4, 4)) - Sum(road.Pixel(4, 4))), 6);

    // The price above the armour: green text where the same frame without the sale mark has none.
    int labelX = 0, labelY = 0;
    ASSERT_TRUE(ProjectToFrame(armourObject->matrix.GetPosition() + CVector(0.0f, 0.0f, 0.7f), labelX, labelY));
    armourObject->objectFlags &= static_cast<uint8_t>(~CObject::kPickupForSale);
    test::ShownFrame unlabelled;
    ASSERT_TRUE(DrawAt(bright, unlabelled));
    const auto greenerThan = [labelX, labelY](const test::ShownFrame& with, const test::ShownFrame& without,
                                              int shift) {
        int count = 0;
        for (int y = std::max(1, labelY - 4); y < std::min(447, labelY + 30); ++y) {
            for (int dx = -70; dx <= 70; ++dx) {
                const int x = labelX + dx + shift;
                if (x > 0 && x < 640)
                    count += with.Pixel(x, y).green - without.Pixel(x, y).green > 30;
            }
        }
        return count;
    };
    EXPECT_GT(greenerThan(lit, unlabelled, 0), 25) << "the label's strokes, at " << labelX << ", " << labelY;
    EXPECT_LT(greenerThan(lit, unlabelled, labelX > 320 ? -250 : 250), 5) << "nothing changed aside";

    // A bonus number names a vehicle ("BON_03"); one beyond the 39 names shows nothing.
    armourObject->bonusNumber = 3;
    test::ShownFrame named;
    ASSERT_TRUE(DrawAt(bright, named));
    EXPECT_GT(greenerThan(named, unlabelled, 0), 25);
    armourObject->bonusNumber = 200;
    test::ShownFrame beyond;
    ASSERT_TRUE(DrawAt(bright, beyond));
    EXPECT_LT(greenerThan(beyond, unlabelled, 0), 5);
}

}  // namespace
