// The ped tests' car world: the ped world with a vehicle model of front and back seats and a seat
// offset of 0.3 whose box stands 1.0 above the floor, its door clips carrying root movements of
// their own so that the door offsets are known, the traffic, the cars and the weapons set up, and
// the pad cleared. A chain of clips is driven by ending its clips as the clip system would.
#pragma once

#include <gtest/gtest.h>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Pad.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WeaponInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PedWorld.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"
#include "world/ColModel.h"

namespace test::carworld {

constexpr int32_t kVehicleModel = 720;
constexpr int32_t kWallModel = 721;
constexpr int32_t kHandlingIndex = 7;
constexpr float kPi = 3.14159265f;

inline test::PedLinksSeen& gLinks = test::PedLinksSeen::Get();
inline bool gPlayerEntered = false;

// The root movement each door clip ends with.
struct DoorClip
{
    const char* name;
    float x, y, z;
};
inline constexpr DoorClip kDoorClips[] = {
    {"CAR_getin_LHS", 0.9f, 0.1f, 0.3f}, {"CAR_getinL_LHS", 0.7f, 0.1f, 0.2f}, {"VAN_getinL", 0.2f, 0.9f, 0.0f},
    {"car_jackedLHS", 1.2f, -0.5f, 0.0f}, {"CAR_Qjacked", 1.0f, 0.0f, 0.0f},
};

class PedCarWorld : public test::PedWorld
{
protected:
    void SetUp() override
    {
        CHandlingTable::Init();
        CHandlingTable::GetEntry(kHandlingIndex)->m_fSeatOffsetDistance = 0.3f;
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CTraffic::Init();
        CCar::Init();
        CWeaponInfo::Initialise();
        CWantedLevel::ResetCaps();  // a wanted level of 1 is within the caps
        gPlayerEntered = false;
        CPedLinks links = RecordingLinks();
        links.notePlayerEnteredVehicle = [] { gPlayerEntered = true; };
        CPed::SetLinks(links);
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kVehicleModel);
        model->handlingId = kHandlingIndex;
        model->doorCount = 4;
        model->dummyPositions[0] = CVector(0.3f, 1.0f, 0.5f);   // a boat's front seat
        model->dummyPositions[2] = CVector(0.5f, 0.4f, 0.2f);   // the front seat
        model->dummyPositions[3] = CVector(0.5f, -0.8f, 0.2f);  // the back seat
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.3f, CVector(), 0, 0);
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
        col->numBoxes = 1;
        model->SetColModel(col, true);
        CPad::ForIndex(0)->DisabledFlags = 0;
    }
    void TearDown() override
    {
        CPad::ForIndex(0)->DisabledFlags = 0;
        CPad::ForIndex(0)->NewState = CPadState();
        PedWorld::TearDown();
        CWeaponInfo::Shutdown();
        CCar::Shutdown();
        CTraffic::Shutdown();
        CHandlingTable::Init();
    }

    test::ClipPackFixture Clips() const override
    {
        test::ClipPackFixture pack = test::MakePedClipPack();
        for (test::ClipFixture& clip : pack.clips) {
            for (const DoorClip& door : kDoorClips) {
                if (clip.name != door.name)
                    continue;
                test::ClipKeyFixture& last = clip.tracks[0].keys.back();
                last.translation[0] = door.x;
                last.translation[1] = door.y;
                last.translation[2] = door.z;
            }
        }
        return pack;
    }

    // A car of the model in the world at the point, turned to the heading, standing still.
    CCar* MakeCar(const CVector& at = CVector(0.0f, 0.0f, 1.0f), float heading = 0.0f)
    {
        CCar* car = Keep(new CCar(kVehicleModel, VEHICLE_CREATION_TRAFFIC));
        car->matrix.SetRotateZ(heading);
        car->matrix.GetPosition() = at;
        car->matrix.UpdateRwMatrix();
        car->status = STATUS_ABANDONED;
        CWorld::AddEntity(car);
        return car;
    }
    // A ped seated at the wheel of the car (state 44 with the seated clip).
    template <class T> T* SeatAtWheel(T* ped, CCar* car)
    {
        car->SetDriver(ped);
        ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
        ped->m_bInVehicle = 1;
        ped->m_nPedState = PED_DRIVING;
        Play(ped, CLIP_CAR_SIT);
        return ped;
    }
    // The ped's current clip ends: its end handler runs as the clip system runs it.
    static CClipInstance* EndCurrent(CPed* ped)
    {
        CClipInstance* clip = ped->m_pActionClip;
        if (clip && clip->callback)
            clip->callback(clip, clip->callbackData);
        return ped->m_pActionClip;
    }
    static int32_t CurrentId(const CPed* ped) { return ped->m_pActionClip ? ped->m_pActionClip->animId : -1; }
};

}  // namespace test::carworld

namespace test {
using carworld::PedCarWorld;
}  // namespace test
