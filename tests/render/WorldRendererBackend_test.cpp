// The first picture of the city: prelit box buildings of four colours and a road piece, their
// models written with the kit stream writer and read by the game's model loader, stand in the
// world, and the game draws one of its frames through the OpenGL device. One building is hidden
// by a cull zone around the camera.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Stream.h"
#include "render/TimeCycle.h"
#include "render/WorldRenderer.h"
#include "support/CullZoneFileWriter.h"
#include "support/KitStreamWriter.h"
#include "support/RenderWorld.h"
#include "support/ScreenCamera.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "support/TimeCycleWriter.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CullZoneSet.h"
#include "world/Treadable.h"
#include "world/World.h"

namespace {

constexpr std::array<uint8_t, 3> kSky{30, 40, 70};
constexpr std::array<uint8_t, 3> kRoadGrey{90, 90, 90};

// The camera stands 5 above the ground looking level along +y.
const CVector kEye(0.0f, 0.0f, 5.0f);

struct Building
{
    const char* name;
    float x, y;  // where it stands; 10 wide, 10 deep and 10 high
    std::array<uint8_t, 3> colour;
    bool culled;
};
constexpr Building kBuildings[] = {
    {"box_red", -20.0f, 60.0f, {220, 30, 30}, false},
    {"box_green", 0.0f, 60.0f, {30, 200, 40}, false},
    {"box_blue", 20.0f, 60.0f, {40, 60, 230}, false},
    {"box_hidden", 50.0f, 100.0f, {230, 220, 30}, true},
};

test::FixtureMesh PrelitBox(const CVector& low, const CVector& high, const std::array<uint8_t, 3>& colour)
{
    return test::PrelitBoxMesh({low.x, low.y, low.z}, {high.x, high.y, high.z}, colour);
}

// A flat piece of road: a quad at the height of the ground.
test::FixtureMesh RoadPiece(float halfX, float halfY)
{
    test::FixtureMesh mesh;
    mesh.positions = {{-halfX, -halfY, 0.0f}, {halfX, -halfY, 0.0f}, {halfX, halfY, 0.0f}, {-halfX, halfY, 0.0f}};
    mesh.prelit.assign(4, {kRoadGrey[0], kRoadGrey[1], kRoadGrey[2], 255});
    mesh.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    mesh.materials.push_back({});
    return mesh;
}

// The model file of an atomic model: one frame named as the model, holding the mesh.
std::vector<uint8_t> ModelBytes(const std::string& name, const test::FixtureMesh& mesh)
{
    test::FixtureClump clump;
    clump.frameNameChunkId = test::kFrameNameChunkId;
    test::FixtureFrame frame;
    frame.name = name;
    clump.frames.push_back(frame);
    test::FixtureGeometry geometry;
    geometry.mesh = mesh;
    clump.geometries.push_back(geometry);
    clump.atomics.push_back(test::FixtureAtomic{});
    return test::WriteClump(clump);
}

class WorldRendererBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A day of one light: the sky one colour, far clip 2000, fog only from 1000 on.
        const test::TimeCycleFile table = test::PlainSkyTimeCycle(kSky);
        mFolder.MakeFolder("game/DATA");
        mFolder.WriteFile("game/DATA/TIMECYC.DAT", test::WriteTimeCycle(table));
        ASSERT_TRUE(CGame::InitialiseCore());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    }

    // An atomic model of the id read from its model file, seen up to 500 units away, with
    // collision bounds of the box from `low` to `high`.
    static void AddModel(int32_t id, const char* name, const test::FixtureMesh& mesh, const CVector& low,
                         const CVector& high)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        ASSERT_NE(model, nullptr);
        model->SetName(name);
        model->SetDrawDistances(500.0f, 0.0f, 0.0f);
        model->numAtomics = 1;
        const std::vector<uint8_t> bytes = ModelBytes(name, mesh);
        kit::Stream* stream = kit::Stream::OpenMemoryRead(bytes.data(), bytes.size());
        ASSERT_TRUE(CDataFileLoader::LoadStreamedAtomicModel(*stream, id));
        kit::Stream::Close(stream);
        ASSERT_NE(model->GetRenderObject(), nullptr);
        model->alpha = 255;  // as a model asked for without fading in
        const float radius = (high - low).Magnitude() * 0.5f;
        test::GiveBounds(model, radius);
        model->colModel->boundingSphere.centre = (low + high) * 0.5f;
        model->colModel->boundingBox.min = low;
        model->colModel->boundingBox.max = high;
    }

    template <class Entity> static Entity* Place(Entity* entity, int32_t model, float x, float y)
    {
        entity->matrix.SetTranslate(x, y, 0.0f);
        entity->AssignModel(model);
        CWorld::AddEntity(entity);
        return entity;
    }

    // Where the world point shows on the screen.
    static void Project(const CVector& point, int& x, int& y)
    {
        test::ProjectToFrame(CGame::renderCamera, point, 640, 448, x, y);
    }

    // The colour at the pixel is the one given, give or take a little of the device's rounding.
    static void ExpectColour(const kit::Rgba& pixel, const std::array<uint8_t, 3>& colour, const std::string& what)
    {
        EXPECT_LE(std::abs(pixel.red - colour[0]), 3) << what << ": red " << int(pixel.red);
        EXPECT_LE(std::abs(pixel.green - colour[1]), 3) << what << ": green " << int(pixel.green);
        EXPECT_LE(std::abs(pixel.blue - colour[2]), 3) << what << ": blue " << int(pixel.blue);
    }
};

TEST_F(WorldRendererBackend, BuildingsShowTheirColoursOnTheRoadAndTheCulledOneNothing)
{
    int32_t id = 100;
    std::vector<CBuilding*> buildings;
    for (const Building& b : kBuildings) {
        AddModel(id, b.name, PrelitBox({-5.0f, -5.0f, 0.0f}, {5.0f, 5.0f, 10.0f}, b.colour), {-5.0f, -5.0f, 0.0f},
                 {5.0f, 5.0f, 10.0f});
        buildings.push_back(Place(new CBuilding(), id, b.x, b.y));
        id++;
    }
    // The road reaches far enough ahead and to the sides to be the ground of the whole picture
    // below the horizon.
    AddModel(200, "road_piece", RoadPiece(300.0f, 300.0f), {-300.0f, -300.0f, -0.5f}, {300.0f, 300.0f, 0.5f});
    CTreadable* road = Place(new CTreadable(), 200, 0.0f, 250.0f);

    // A cull zone round the camera hides the last building while the camera stands in it.
    test::CullZoneFileWriter zones;
    test::CullZoneFileWriter::CullZone zone;
    zone.minX = -10.0f, zone.maxX = 10.0f, zone.minY = -10.0f, zone.maxY = 10.0f, zone.minZ = 0.0f, zone.maxZ = 20.0f;
    zone.numBuildings = 1;
    zones.cullZones.push_back(zone);
    zones.indices[0] = static_cast<uint16_t>(CPools::GetBuildingPool()->GetIndex(buildings.back()));
    mFolder.WriteFile("game/DATA/cullzone.dat", zones.Bytes());
    CCullZoneSet::Load();

    CCameraView& view = TheCamera.GetActiveView();
    view.source = kEye;
    view.front = CVector(0.0f, 1.0f, 0.0f);
    view.ResetUpVector();
    view.fov = 70.0f;

    // The display brightness at normal: nothing darkens the picture.
    CFrontendMenu::SetBrightness(256);
    // The game runs without drawing until the cull zones have looked where the camera stands.
    // Then frames are drawn: the render camera takes the time cycle's far clip and fog start once
    // a frame has begun, so the first drawn frame is fogged as the camera was before; the second
    // is the one looked at.
    for (int frame = 0; frame < 8 && !buildings.back()->flags.hiddenByCullZone; frame++)
        RunGameFrame(false);
    ASSERT_TRUE(buildings.back()->flags.hiddenByCullZone);
    RunGameFrame(true);
    RunGameFrame(true);
    ASSERT_TRUE(CWorldRenderer::visibleCount >= 4);  // three buildings and the road
    test::ShownFrame shown;
    ASSERT_TRUE(shown.Read());
    ASSERT_EQ(shown.Width(), 640);

    const auto pixelAt = [&](const CVector& point) {
        int x = 0, y = 0;
        Project(point, x, y);
        EXPECT_TRUE(x > 0 && x < 640 && y > 0 && y < 448);
        return shown.Pixel(x, y);
    };
    for (size_t i = 0; i < buildings.size(); i++) {
        const Building& b = kBuildings[i];
        // The middle of its front face, and a point of it above the horizon and one below.
        const CVector front = buildings[i]->matrix.GetPosition() + CVector(0.0f, -5.0f, 0.0f);
        if (!b.culled) {
            for (float z : {5.0f, 8.0f, 2.0f})
                ExpectColour(pixelAt(front + CVector(0.0f, 0.0f, z)), b.colour, b.name);
        } else {
            ExpectColour(pixelAt(front + CVector(0.0f, 0.0f, 8.0f)), kSky, b.name);
            ExpectColour(pixelAt(front + CVector(0.0f, 0.0f, 2.0f)), kRoadGrey, b.name);
        }
    }
    ExpectColour(pixelAt(road->matrix.GetPosition() + CVector(0.0f, -200.0f, 0.0f)), kRoadGrey, "the road");
    // Above the buildings and to their sides, the sky's clear colour.
    ExpectColour(shown.Pixel(320, 40), kSky, "the sky above");
    ExpectColour(shown.Pixel(10, 200), kSky, "the sky to the left");
    ExpectColour(shown.Pixel(630, 200), kSky, "the sky to the right");
}

}  // namespace
