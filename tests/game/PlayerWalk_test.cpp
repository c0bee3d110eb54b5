// The player walks in the city: the sample city's game started as the program starts it, the
// player's ped its script made moved onto a floor of its own with a wall 6.0 ahead of it, and
// whole game frames run with pad 0's walk stick held forward and then let go. The camera, handed
// to the player, follows it from behind; the player walks along +y as the camera looks, stays
// on its feet 1.04 above the floor, stops at the wall and stands idle once the stick is released.
// On the pavement where the script made it, the stick walks it north.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "core/Pad.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Os.h"
#include "sampledata/CityPlan.h"
#include "sampledata/SampleData.h"
#include "shell/EnginePlugins.h"
#include "support/GameFixture.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/World.h"

namespace {

constexpr int32_t kFloorModel = 5400;
constexpr int32_t kWallModel = 5401;
// The floor lies high above the city, so that nothing of the city stands on it.
const CVector kStart(0.0f, 0.0f, 300.0f + 1.04f);
constexpr float kWallY = 6.0f;

bool gStickForward = false;
void (*gPollJoystick)(int) = nullptr;

// The joystick's poll, with the walk stick held forward while the test says so.
void PollWithStick(int index)
{
    if (gPollJoystick)
        gPollJoystick(index);
    if (index == 0 && gStickForward)
        CPad::ForIndex(0)->JoystickSource.LeftStickY = -128;
}

// An atomic model that only collides: a box with its faces as one box primitive, or a floor of
// two triangles.
CColModel* AddCollidingModel(int32_t id, const char* name, const CVector& min, const CVector& max, bool floor)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
    if (!model)
        return nullptr;
    model->SetName(name);
    auto* col = new CColModel();
    col->boundingBox.Set(min, max, 0, 0);
    col->boundingSphere.Set((max - min).Magnitude() * 0.5f, (min + max) * 0.5f, 0, 0);
    if (floor) {
        col->vertices = new CVector[4]{{min.x, min.y, max.z}, {max.x, min.y, max.z}, {max.x, max.y, max.z},
                                       {min.x, max.y, max.z}};
        col->triangles = new CCollisionTriangle[2];
        col->triangles[0].Set(col->vertices, 0, 2, 1, 0, 0);
        col->triangles[1].Set(col->vertices, 0, 3, 2, 0, 0);
        col->numTriangles = 2;
    } else {
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(min, max, 0, 0);
        col->numBoxes = 1;
    }
    model->SetColModel(col, true);
    return col;
}

class PlayerWalkTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());

        CPadLinks pads = CPad::GetLinks();
        gPollJoystick = pads.pollJoystick;
        pads.pollJoystick = PollWithStick;
        CPad::SetLinks(pads);
        gStickForward = false;
    }
    void TearDown() override
    {
        gStickForward = false;
        CTextTable::Unload();
        GameFixture::TearDown();
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; i++) {
            os::AdvanceNullTime(33);
            RunGameFrame(false);
        }
    }
};

TEST_F(PlayerWalkTest, ThePlayerWalksAheadOnTheFloorStopsAtTheWallAndStandsIdleOnceTheStickIsLetGo)
{
    // The player's model in memory, as the game's start of a mission asks for it.
    CModelStreamer::QueueModelLoad(sample::kPlayerPedId, 0x01);
    CModelStreamer::FlushModelRequests(false);
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kPlayerPedId));

    // A floor of 40 by 40 and a wall across the way 6.0 ahead.
    ASSERT_NE(AddCollidingModel(kFloorModel, "walkfloor", CVector(-20.0f, -20.0f, -1.0f), CVector(20.0f, 20.0f, 0.0f), true),
              nullptr);
    ASSERT_NE(AddCollidingModel(kWallModel, "walkwall", CVector(-10.0f, 0.0f, 0.0f), CVector(10.0f, 1.0f, 4.0f), false),
              nullptr);
    auto* floor = new CBuilding();
    floor->matrix.SetTranslate(0.0f, 0.0f, kStart.z - 1.04f);
    floor->AssignModel(kFloorModel);
    CWorld::AddEntity(floor);
    auto* wall = new CBuilding();
    wall->matrix.SetTranslate(0.0f, kWallY, kStart.z - 1.04f);
    wall->AssignModel(kWallModel);
    CWorld::AddEntity(wall);

    // The player the new game's script made, moved onto the floor.
    CPlayerPed* player = gPlayers[0].ped;
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetClump(), nullptr);
    EXPECT_EQ(player->m_nClipGroup, PLAYER_CLIPS);
    player->MoveTo(kStart.x, kStart.y, kStart.z);
    // The camera comes back to the player with a cut, as the city's script gives it, and follows
    // it on foot from behind.
    TheCamera.RestoreToPlayerWithCut();

    // It settles on its feet, the camera behind it (it faces +y) and a little above.
    Frames(20);
    const float floorZ = kStart.z - 1.04f;
    EXPECT_NEAR(player->matrix.GetPosition().z - floorZ, 1.04f, 0.05f);
    EXPECT_NEAR(player->matrix.GetPosition().y, 0.0f, 0.05f);
    const auto expectCameraBehind = [&]() {
        const CVector at = player->matrix.GetPosition();
        const CVector camera = TheCamera.GetPosition();
        EXPECT_EQ(TheCamera.GetActiveView().mode, PedFollow);
        EXPECT_LT(std::fabs(camera.x - at.x), 0.25f * (at.y - camera.y));  // within 14 degrees of -y
        EXPECT_GT(at.y - camera.y, 2.0f);
        EXPECT_LT(at.y - camera.y, 5.0f);
        EXPECT_GT(camera.z, at.z);
        EXPECT_GT(TheCamera.matrix.GetForward().y, 0.9f);
    };
    expectCameraBehind();

    // The stick forward: it sets off (the start clip), then walks along +y on its feet, in
    // control at full health.
    gStickForward = true;
    Frames(30);
    EXPECT_GT(player->matrix.GetPosition().y, 0.3f);
    EXPECT_TRUE(player->IsInControl());
    Frames(30);
    const CVector walked = player->matrix.GetPosition();
    EXPECT_GT(walked.y, 1.5f);
    EXPECT_NEAR(walked.x, 0.0f, 0.2f);
    EXPECT_NEAR(walked.z - floorZ, 1.04f, 0.05f);
    EXPECT_TRUE(player->IsInControl());
    EXPECT_EQ(player->m_fHealth, 100.0f);
    EXPECT_GE(player->m_nGait, GAIT_WALK);
    EXPECT_FLOAT_EQ(player->m_fMoveMagnitude, 2.0f);
    expectCameraBehind();

    // It stops short of the wall, and 300 frames on it has not passed it.
    Frames(60);
    const float stopped = player->matrix.GetPosition().y;
    EXPECT_LT(stopped, kWallY);
    EXPECT_GT(stopped, kWallY - 1.5f);
    Frames(300);
    EXPECT_LT(player->matrix.GetPosition().y, kWallY);
    EXPECT_NEAR(player->matrix.GetPosition().z - floorZ, 1.04f, 0.05f);
    EXPECT_TRUE(player->IsInControl());
    // The camera has come along, and stays out of the wall ahead.
    expectCameraBehind();
    EXPECT_LT(TheCamera.GetPosition().y, kWallY);

    // Let go: it stands idle.
    gStickForward = false;
    Frames(60);
    EXPECT_EQ(player->m_nPedState, PED_IDLE);
    EXPECT_EQ(player->m_nGait, GAIT_STILL);
    EXPECT_EQ(player->m_fMoveMagnitude, 0.0f);
    EXPECT_NE(FindClipAssociation(player->GetClump(), CLIP_IDLE_STANCE), nullptr);
    const float idleY = player->matrix.GetPosition().y;
    Frames(30);
    EXPECT_NEAR(player->matrix.GetPosition().y, idleY, 0.02f);
}

// A new game's script makes the player on the pavement of the road at x -50: a mission ped of
// record 0 in the world, its clump loaded, standing on the pavement; pad 0's walk stick held
// forward walks it north along the pavement, as it and the camera behind it face, and it stays on
// its feet in control.
TEST_F(PlayerWalkTest, ANewGamesScriptMakesThePlayerOnTheStreetAndTheStickWalksIt)
{
    CPlayerPed* player = gPlayers[0].ped;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->m_nCreator, PED_CREATOR_MISSION);
    ASSERT_NE(player->GetClump(), nullptr);
    const CVector start = player->matrix.GetPosition();
    EXPECT_FLOAT_EQ(start.x, -58.0f);
    EXPECT_FLOAT_EQ(start.y, -225.0f);
    const float ground = CWorld::GroundHeightAt(start.x, start.y);
    EXPECT_NEAR(start.z, ground + player->GetCentreHeight(), 1e-3f);

    Frames(20);
    EXPECT_NEAR(player->matrix.GetPosition().z - ground, 1.04f, 0.05f);
    EXPECT_TRUE(player->IsInControl());

    gStickForward = true;
    Frames(60);
    const CVector walked = player->matrix.GetPosition();
    EXPECT_GT(walked.y - start.y, 1.5f);
    EXPECT_NEAR(walked.x, start.x, 0.3f);
    EXPECT_NEAR(walked.z - ground, 1.04f, 0.1f);
    EXPECT_TRUE(player->IsInControl());
    EXPECT_EQ(player->m_fHealth, 100.0f);
}

}  // namespace
