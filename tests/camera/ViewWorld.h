// A world of boxes for the camera's views: the physics fixture's world with a floor, a kit camera
// bound to TheCamera (whose clip planes the tests read back), the player on the floor, and the
// steps the view tests repeat: walls of boxes, a ped clump with a head frame, a vehicle with a
// clump and a seat, one frame of a view.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "anim/ClumpClipData.h"
#include "camera/Camera.h"
#include "camera/CameraFixture.h"
#include "camera/CameraMaths.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "support/PadFixture.h"
#include "support/PedHead.h"
#include "vehicles/Vehicle.h"
#include "world/PhysicsFixture.h"
#include "world/World.h"

namespace test {

// One box of a wall model, in the model's frame.
struct WallBox
{
    CVector min, max;
};

// A building model of the boxes, through the fixture's declaration of a box model of their bounds.
inline CColModel* DeclareWallModel(int32_t id, std::initializer_list<WallBox> boxes,
                                   CColModel* (*declareBoxModel)(int32_t, const CVector&, const CVector&))
{
    CVector low = boxes.begin()->min;
    CVector high = boxes.begin()->max;
    for (const auto& [min, max] : boxes) {
        low = CVector(std::fmin(low.x, min.x), std::fmin(low.y, min.y), std::fmin(low.z, min.z));
        high = CVector(std::fmax(high.x, max.x), std::fmax(high.y, max.y), std::fmax(high.z, max.z));
    }
    CColModel* col = declareBoxModel(id, low, high);
    col->boxes = new CCollisionBox[boxes.size()];
    int i = 0;
    for (const auto& [min, max] : boxes)
        col->boxes[i++].Set(min, max, 0, 0);
    col->numBoxes = static_cast<int16_t>(boxes.size());
    return col;
}

class ViewWorld : public PhysicsWorld
{
protected:
    static constexpr int32_t kFloorModel = 720;
    static constexpr float kHeadHeight = 1.1f;  // the head frame above the ped's position

    void SetUp() override
    {
        PhysicsWorld::SetUp();
        if (HasFatalFailure())
            return;
        ResetPadsAndWhatTheyRead();
        kitCamera = kit::CameraCreate();
        kitFrame = kit::FrameCreate();
        kit::CameraSetFrame(kitCamera, kitFrame);
        kit::CameraSetFarClipPlane(kitCamera, 2000.0f);
        kit::CameraSetNearClipPlane(kitCamera, 0.9f);
        TheCamera.SetRenderCamera(kitCamera);
        CTimer::timeStep = 1.0f;
        CTimer::timeInMilliseconds = 1000;
        DeclareFloorModel(kFloorModel, 200.0f);
        Add(new CBuilding(), kFloorModel, CVector());

        player.matrix.SetTranslate(0.0f, 0.0f, 1.0f);  // on the floor, facing +y
        player.m_nPedState = PED_IDLE;
        gPlayers[0].ped = &player;
        TheCamera.targetEntity = &player;
    }

    void TearDown() override
    {
        player.m_bInVehicle = 0;
        player.m_pVehicle = nullptr;
        for (CEntity* entity : made) {
            CWorld::RemoveEntity(entity);
            delete entity;
        }
        player.DestroyRenderObject();
        for (CClumpBone*& part : player.m_apBodyParts)
            part = nullptr;
        ResetPadsAndWhatTheyRead();
        TheCamera.SetRenderCamera(nullptr);
        kit::CameraDestroy(kitCamera);
        kit::FrameDestroy(kitFrame);
        PhysicsWorld::TearDown();
    }

    static void DeclareWalls(int32_t id, std::initializer_list<WallBox> boxes)
    {
        DeclareWallModel(id, boxes, &DeclareBoxModel);
    }

    // A building of the model in the world.
    CBuilding* Build(int32_t model, const CVector& at = CVector())
    {
        CBuilding* building = Add(new CBuilding(), model, at);
        made.push_back(building);
        return building;
    }

    void TakeDown(CEntity* entity)
    {
        CWorld::RemoveEntity(entity);
        delete entity;
        made.erase(std::find(made.begin(), made.end(), entity));
    }

    void GivePlayerAHead() { GiveAHead(player, headBone); }

    // A vehicle of a vehicle model of the kind (VEHICLE_KIND_CAR or _BOAT) with its front seat at
    // `seat`, a clump of its own, at the point facing +y.
    CVehicle* MakeVehicle(int32_t model, int32_t kind, const CVector& seat, const CVector& at)
    {
        CModelInfo* known = CModelInfoStore::GetModelInfo(model);
        CVehicleModelInfo* info =
            known ? static_cast<CVehicleModelInfo*>(known) : CModelInfoStore::AddVehicleModel(model);
        info->vehicleKind = kind;
        info->dummyPositions[kind == VEHICLE_KIND_BOAT ? 0 : 2] = seat;
        CVehicle* vehicle = new CVehicle(VEHICLE_CREATION_MISSION);
        vehicle->AssignModelOnly(model);
        vehicle->m_nVehicleKind = kind;
        kit::Clump* clump = kit::ClumpCreate();
        kit::ClumpSetFrame(clump, kit::FrameCreate());
        vehicle->AttachRenderObject(reinterpret_cast<kit::Object*>(clump));
        vehicle->matrix.SetTranslate(at.x, at.y, at.z);
        vehicle->matrix.UpdateRwMatrix();
        made.push_back(vehicle);
        return vehicle;
    }

    // A fresh camera (its Init) on the fixture's kit camera, following the player.
    void FreshCamera()
    {
        TheCamera.Init();
        TheCamera.SetRenderCamera(kitCamera);
        TheCamera.targetEntity = &player;
    }

    // The active view in the mode following the entity from the source, starting afresh.
    static CCameraView& StartView(int16_t mode, CEntity* target, const CVector& source = CVector())
    {
        CCameraView& view = TheCamera.GetActiveView();
        view.Init();
        view.mode = mode;
        view.targetEntity = target;
        view.source = source;
        view.fov = 70.0f;
        view.resetThisFrame = true;
        return view;
    }

    // One frame of the active view alone (no chooser, no switch), as the camera runs it, 20 ms on.
    static void Step(CCameraView& view, int count = 1)
    {
        for (int i = 0; i < count; i++) {
            CTimer::timeInMilliseconds += 20;
            view.Process();
            view.UpdateObstacleHeights();
            TheCamera.gamePosition = view.source;
            ++CTimer::frameCounter;
        }
    }

    static float NearClip() { return kit::CameraGetNearClipPlane(TheCamera.renderCamera); }
    static float FarClip() { return kit::CameraGetFarClipPlane(TheCamera.renderCamera); }

    kit::Camera* kitCamera = nullptr;
    kit::Frame* kitFrame = nullptr;
    CPlayerPed player;
    CClumpBone headBone;
    std::vector<CEntity*> made;
};

inline float Wrapped(float angle)
{
    WrapAnglePi(angle);
    return angle;
}

}  // namespace test
