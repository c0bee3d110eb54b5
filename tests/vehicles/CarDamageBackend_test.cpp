// A car's damage drawn by the OpenGL device through the game's own frame: a car of a clump of its
// own (a bonnet of a green intact and a red damaged look, and a blue front left wheel) floats high
// above the sample city, seen from above. A hard blow on the bonnet turns its pixels red, the
// bonnet gone shows the city below (neither green nor red), the repair brings the green back,
// and once the car has blown up the front left wheel's place shows the city (no blue) again.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/GameFrame.h"
#include "gameplay/Explosion.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Stream.h"
#include "render/Particle.h"
#include "render/Weather.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "support/ShownGameFixture.h"
#include "vehicles/Car.h"
#include "vehicles/CarFrameView.h"
#include "vehicles/VehicleKind.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

using test::Difference;
using test::ProjectToFrame;

constexpr int32_t kCarId = 95;    // ids the sample city leaves free
constexpr int32_t kWheelId = 96;
const CVector kCarAt(0.0f, 0.0f, 300.0f);  // nothing of the city up here
const CVector kEye(0.0f, -2.0f, 312.0f);   // above the car, a little behind it, looking down
const CVector kBonnetAt(0.0f, 1.2f, 0.4f);
const CVector kWheelAt(-1.3f, 1.2f, 0.0f);
const std::array<uint8_t, 3> kGreen = {20, 200, 20};
const std::array<uint8_t, 3> kRed = {230, 20, 20};
const std::array<uint8_t, 3> kBlue = {20, 20, 230};

kit::Rgba Colour(const std::array<uint8_t, 3>& c)
{
    return kit::Rgba{c[0], c[1], c[2], 255};
}

// The root, the bonnet's dummy with its two looks (a flat box 1.2 across and 0.8 long each), and
// the front left wheel's frame.
std::vector<uint8_t> CarClumpBytes()
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    clump.frames.push_back(test::NamedFrame("damagedcar", -1));
    clump.frames.push_back(test::NamedFrame("bonnet_dummy", 0, kBonnetAt.x, kBonnetAt.y, kBonnetAt.z));
    clump.frames.push_back(test::NamedFrame("bonnet_hi_ok", 1));
    clump.frames.push_back(test::NamedFrame("bonnet_hi_dam", 1));
    clump.frames.push_back(test::NamedFrame("wheel_lf_dummy", 0, kWheelAt.x, kWheelAt.y, kWheelAt.z));
    for (const auto& colour : {kGreen, kRed}) {
        test::FixtureGeometry part;
        part.mesh = test::PrelitBoxMesh({-0.6f, -0.4f, -0.05f}, {0.6f, 0.4f, 0.05f}, colour);
        clump.geometries.push_back(part);
    }
    clump.atomics.push_back(test::FixtureAtomic{2, 0, 0x05, false});
    clump.atomics.push_back(test::FixtureAtomic{3, 1, 0x05, false});
    return test::WriteClump(clump);
}

// The wheel: a blue box 0.3 wide and 0.8 across.
std::vector<uint8_t> WheelClumpBytes()
{
    test::FixtureClump wheel;
    wheel.frameNameChunkId = test::kFrameNameChunkId;
    wheel.frames.push_back(test::NamedFrame("damagedwheel", -1));
    test::FixtureGeometry geometry;
    geometry.mesh = test::PrelitBoxMesh({-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}, kBlue);
    wheel.geometries.push_back(geometry);
    wheel.atomics.push_back(test::FixtureAtomic{});
    return test::WriteClump(wheel);
}

class CarDamageBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        ASSERT_EQ(CModelInfoStore::GetModelInfo(kCarId), nullptr);
        ASSERT_EQ(CModelInfoStore::GetModelInfo(kWheelId), nullptr);

        CAtomicModelInfo* wheel = CModelInfoStore::AddAtomicModel(kWheelId);
        wheel->SetName("damagedwheel");
        wheel->numAtomics = 1;
        wheel->SetDrawDistances(100.0f, 0.0f, 0.0f);
        {
            const std::vector<uint8_t> bytes = WheelClumpBytes();
            test::ReadStream stream(bytes);
            ASSERT_TRUE(CDataFileLoader::LoadStreamedAtomicModel(*stream, kWheelId));
        }

        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kCarId);
        ASSERT_NE(model, nullptr);
        model->SetName("damagedcar");
        model->vehicleKind = VEHICLE_KIND_CAR;
        model->handlingId = 0;
        model->wheelModelId = kWheelId;
        model->wheelScale = 1.0f;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(), 0, 0);
        model->SetColModel(col, true);
        const std::vector<uint8_t> bytes = CarClumpBytes();
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kCarId));
    }

    void TearDown() override
    {
        if (mCar) {
            CWorld::RemoveEntity(mCar);
            delete mCar;
        }
        CObject::PurgeTemporaries();
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }

    static void ClearParticles()
    {
        for (int32_t type = 0; type < 68; type++)
            CParticle::RemoveAllOfType(type);
    }

    // Noon on a clear day, the camera held looking down at the car's place; frames without
    // drawing for the time cycle to catch up, then drawn ones, the last read back.
    static void DrawNoonFrame(test::ShownFrame& shown, int drawn = 2)
    {
        TheCamera.SetFixedView(kEye, CVector());
        TheCamera.TakeControlAtPoint(kCarAt, 2, 1);
        CClock::SetGameClock(12, 0);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
        // The clock is set back to noon before every frame: on a loaded machine a frame takes game
        // minutes, and the light of the minutes gone by would differ between the frames compared.
        // A blow's shake is stopped as well: its blur would tint the frame. The particles are
        // cleared before every frame: a damaged engine's smoke drifts over the bonnet, thicker the
        // longer the machine takes over a frame.
        for (int frame = 0; frame < 20 + drawn; ++frame) {
            CClock::SetGameClock(12, 0);
            TheCamera.shakeStrength = 0.0f;
            ClearParticles();
            RunGameFrame(frame >= 20);
        }
        ASSERT_TRUE(shown.Read());
        ASSERT_EQ(shown.Width(), 640);
    }

    CCar* mCar = nullptr;
};

TEST_F(CarDamageBackend, TheBonnetShowsItsDamageAndGoesAndTheWreckLosesItsWheel)
{
    test::ShownFrame before;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(before, 60));

    mCar = new CCar(kCarId, VEHICLE_CREATION_MISSION);
    ASSERT_NE(mCar->m_apComponentFrames[CAR_BONNET], nullptr);
    ASSERT_NE(mCar->m_apComponentFrames[CAR_WHEEL_LF], nullptr);
    mCar->matrix.SetTranslate(kCarAt.x, kCarAt.y, kCarAt.z);
    mCar->status = STATUS_ABANDONED;
    mCar->physicalFlags.isFixed = true;
    mCar->physicalFlags.affectedByGravity = false;
    CWorld::AddEntity(mCar);

    // Whole: the green bonnet and the blue wheel (its top where the car's drawing put it).
    test::ShownFrame whole;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(whole));
    const kit::V3d wheelAt = kit::FrameGetWorldMatrix(mCar->m_apComponentFrames[CAR_WHEEL_LF])->pos;
    int bonnetX = 0, bonnetY = 0, wheelX = 0, wheelY = 0;
    ASSERT_TRUE(ProjectToFrame(kCarAt + kBonnetAt, bonnetX, bonnetY));
    ASSERT_TRUE(ProjectToFrame(CVector(wheelAt.x, wheelAt.y, wheelAt.z + 0.4f), wheelX, wheelY));
    ASSERT_GT(Difference(before.Pixel(bonnetX, bonnetY), Colour(kGreen)), 60) << "no green there before";
    ASSERT_GT(Difference(before.Pixel(bonnetX, bonnetY), Colour(kRed)), 60) << "no red there before";
    ASSERT_GT(Difference(before.Pixel(wheelX, wheelY), Colour(kBlue)), 60) << "no blue there before";

    EXPECT_LE(Difference(whole.Pixel(bonnetX, bonnetY), Colour(kGreen)), 12) << "the intact bonnet";
    EXPECT_LE(Difference(whole.Pixel(wheelX, wheelY), Colour(kBlue)), 12) << "the wheel";

    // A hard blow on the bonnet: its damaged look (the blow's sparks, smoke and debris, which
    // fly wherever the random numbers send them, are cleared away).
    mCar->maxImpulse = 100.0f;
    mCar->maxImpulsePiece = CAR_PIECE_BONNET;
    mCar->ApplyCollisionDamage(0.0f, 0);
    ASSERT_EQ(mCar->m_damageState.GetDoorStatus(CARDOOR_BONNET), 1);
    ClearParticles();
    test::ShownFrame dented;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(dented, 4));
    EXPECT_LE(Difference(dented.Pixel(bonnetX, bonnetY), Colour(kRed)), 12) << "the damaged bonnet";

    // Gone: what lies below shows again. The city's peds and traffic move down there, so what
    // shows is told by its being neither of the bonnet's looks rather than by the frame before.
    mCar->m_damageState.SetDoorStatus(CARDOOR_BONNET, 3);
    mCar->SetDoorDamageLook(CAR_BONNET, CARDOOR_BONNET, true);
    test::ShownFrame gone;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(gone, 4));
    EXPECT_GT(Difference(gone.Pixel(bonnetX, bonnetY), Colour(kGreen)), 60) << "no intact bonnet";
    EXPECT_GT(Difference(gone.Pixel(bonnetX, bonnetY), Colour(kRed)), 60) << "no damaged bonnet";

    // Repaired: green again.
    mCar->Fix();
    test::ShownFrame fixed;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(fixed, 4));
    EXPECT_LE(Difference(fixed.Pixel(bonnetX, bonnetY), Colour(kGreen)), 12) << "the repaired bonnet";

    // Blown up: the wheel's place shows the city. The blast's fire and smoke, and the wheel that
    // flew off, are cleared away first so that only the car is drawn.
    mCar->BlowUp(nullptr);
    ASSERT_EQ(mCar->status, STATUS_WRECKED);
    CExplosion::RemoveAllInArea(mCar->matrix.position, 50.0f);
    CObject::PurgeTemporaries();
    ClearParticles();
    // The camera's shake dies down meanwhile, and whatever is left of it is stopped: on a loaded
    // machine the frames' game time differs, and a shake's blur would tint the frame.
    for (int frame = 0; frame < 60; ++frame)
        RunGameFrame(false);
    TheCamera.shakeStrength = 0.0f;
    test::ShownFrame wrecked;
    ASSERT_NO_FATAL_FAILURE(DrawNoonFrame(wrecked, 4));
    EXPECT_GT(Difference(wrecked.Pixel(wheelX, wheelY), Colour(kBlue)), 60) << "no wheel";
}

}  // namespace
