// A car's open door drawn by the OpenGL device through the game's own frame: a car of a clump of
// its own (nothing but a red left front door, a flat box 2.0 long hinged at its front end) floats
// high above the sample city, seen from above. Shut, the door's red shows where it lies along the
// car's side; opened fully, it shows where the door has swung out to, and where it stood shows
// again what was there before the car came.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Stream.h"
#include "render/Weather.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "vehicles/Car.h"
#include "vehicles/CarFrameView.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace {

constexpr int32_t kDoorCarId = 95;         // an id the sample city leaves free
const CVector kCarAt(0.0f, 0.0f, 300.0f);  // nothing of the city up here
// Above the car, a little behind it, looking down at it.
const CVector kEye(0.0f, -2.0f, 312.0f);
// The door's hinge on the car, and two points from it on the car's plane: one the door covers only
// while shut (1.5 back along it), one only once it has swung out by its open angle (-1.256637
// about z, which turns "back" to (-0.951, -0.309)).
const CVector kHinge(-1.0f, 1.0f, 0.0f);
const CVector kShutOnly(0.0f, -1.5f, 0.0f);
const CVector kOpenOnly(-1.427f, -0.464f, 0.0f);
const std::array<uint8_t, 3> kDoorColour = {230, 20, 20};

using test::Difference;
using test::ProjectToFrame;

// The car's clump: the root and the left front door's dummy at the hinge, with the door on it: a
// flat red box 0.6 across reaching 2.0 back from the hinge, drawn in its colour as it is.
std::vector<uint8_t> DoorCarClump()
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    clump.frames.push_back(test::NamedFrame("doorcar", -1));
    clump.frames.push_back(test::NamedFrame("door_lf_dummy", 0, kHinge.x, kHinge.y, kHinge.z));
    test::FixtureGeometry door;
    door.mesh = test::PrelitBoxMesh({-0.3f, -2.0f, -0.05f}, {0.3f, 0.0f, 0.05f}, kDoorColour);
    clump.geometries.push_back(door);
    clump.atomics.push_back(test::FixtureAtomic{1, 0, 0x05, false});
    return test::WriteClump(clump);
}

class CarDoorsBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        ASSERT_EQ(CModelInfoStore::GetModelInfo(kDoorCarId), nullptr);
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kDoorCarId);
        ASSERT_NE(model, nullptr);
        model->SetName("doorcar");
        model->vehicleKind = VEHICLE_KIND_CAR;
        model->handlingId = 0;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(), 0, 0);
        model->SetColModel(col, true);
        const std::vector<uint8_t> bytes = DoorCarClump();
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kDoorCarId));
    }

    void TearDown() override
    {
        if (mCar) {
            CWorld::RemoveEntity(mCar);
            delete mCar;
        }
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }

    // Noon on a clear day, the camera held looking down at the car's place; frames without
    // drawing for the time cycle to catch up, then drawn ones (enough, the first time, for the
    // city's buildings below to have faded in), the last read back.
    static void DrawNoonFrame(test::ShownFrame& shown, int drawn = 2)
    {
        TheCamera.SetFixedView(kEye, CVector());
        TheCamera.TakeControlAtPoint(kCarAt, 2, 1);
        CClock::SetGameClock(12, 0);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
        for (int frame = 0; frame < 20; ++frame)
            RunGameFrame(false);
        for (int frame = 0; frame < drawn; ++frame)
            RunGameFrame(true);
        ASSERT_TRUE(shown.Read());
        ASSERT_EQ(shown.Width(), 640);
    }

    CCar* mCar = nullptr;
};

TEST_F(CarDoorsBackend, TheOpenDoorShowsWhereItHasSwungToAndNotWhereItStood)
{
    test::ShownFrame before;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(before, 60));

    mCar = new CCar(kDoorCarId, VEHICLE_CREATION_MISSION);
    ASSERT_NE(mCar->m_apComponentFrames[CAR_DOOR_LF], nullptr);
    mCar->matrix.SetTranslate(kCarAt.x, kCarAt.y, kCarAt.z);
    mCar->status = STATUS_ABANDONED;
    mCar->physicalFlags.isFixed = true;
    mCar->physicalFlags.affectedByGravity = false;
    CWorld::AddEntity(mCar);

    int openX = 0, openY = 0, shutX = 0, shutY = 0;
    ASSERT_TRUE(ProjectToFrame(kCarAt + kHinge + kOpenOnly, openX, openY));
    ASSERT_TRUE(ProjectToFrame(kCarAt + kHinge + kShutOnly, shutX, shutY));

    // Shut: red along the side, nothing yet where it will swing to.
    test::ShownFrame shut;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(shut));
    const kit::Rgba red{kDoorColour[0], kDoorColour[1], kDoorColour[2], 255};
    EXPECT_LE(Difference(shut.Pixel(shutX, shutY), red), 12) << "the shut door";
    EXPECT_GT(Difference(before.Pixel(shutX, shutY), red), 60) << "no red there before";
    EXPECT_LE(Difference(shut.Pixel(openX, openY), before.Pixel(openX, openY)), 12) << "outside the shut door";

    // Open: the red has moved out.
    mCar->OpenDoor(CAR_DOOR_LF, CARDOOR_FRONT_LEFT, 1.0f);
    ASSERT_TRUE(mCar->IsDoorFullyOpen(CARDOOR_FRONT_LEFT));
    test::ShownFrame open;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(open));
    EXPECT_LE(Difference(open.Pixel(openX, openY), red), 12) << "the open door";
    EXPECT_GT(Difference(before.Pixel(openX, openY), red), 60) << "no red there before";
    EXPECT_LE(Difference(open.Pixel(shutX, shutY), before.Pixel(shutX, shutY)), 12) << "where it stood";
}

}  // namespace
