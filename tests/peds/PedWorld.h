// What the ped tests stand on: the physics world with a floor, the written ped clip file and its
// clip groups, a ped model of the ped fixture clump (with hands and feet) that collides as
// every ped model does, the personalities and the ped set-up, the links the peds call up through
// (their audio events recorded, the camera's mode and look direction set by the test), and the
// peds, vehicles and buildings a test makes, taken down again after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClips.h"
#include "gameplay/EventList.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "peds/PedStats.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Clump.h"
#include "render/Shadows.h"
#include "support/ClipFileWriter.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "world/PhysicsFixture.h"

namespace test {

// What the links saw, and what the camera they stand for shows.
struct PedLinksSeen
{
    struct Event
    {
        int32_t handle, event;
        float parameter;
    };
    std::vector<Event> events;
    int16_t cameraMode = CPedLinks::kPlainCameraMode;
    int32_t lookDirection = CPedLinks::kLookAhead;
    bool targetLocked = false;

    static PedLinksSeen& Get()
    {
        static PedLinksSeen seen;
        return seen;
    }
    // The events of that number queued so far.
    int Count(int32_t event) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.event == event;
        return n;
    }
};

class PedWorld : public PhysicsWorld
{
protected:
    static constexpr int32_t kPedModel = 1;  // the clip groups' skeleton
    static constexpr int32_t kFloorModel = 700;
    static constexpr uint32_t kNow = 100000;

    void SetUp() override
    {
        PhysicsWorld::SetUp();
        if (HasFatalFailure())
            return;
        mFolder.MakeFolder("ANIM");
        const std::vector<uint8_t> clips = WriteClipPackFile(Clips());
        mFolder.WriteFile("ANIM/PED.IFP", std::string(clips.begin(), clips.end()));
        CClipStore::Init();
        LoadPedModel();
        CClipStore::LoadClipGroups();
        CShadows::Init();
        CEventList::Initialise();
        CPedStats::Initialise();
        CPed::Initialise();
        PedLinksSeen::Get() = PedLinksSeen();
        CPed::SetLinks(RecordingLinks());
        CTimer::timeInMilliseconds = kNow;
        CTimer::timeStep = 1.0f;
        DeclareFloorModel(kFloorModel, 50.0f);
        mFloor = Keep(Add(new CBuilding(), kFloorModel, CVector()));
    }
    void TearDown() override
    {
        gPlayers[FocusPlayerIndex].Clear();
        for (auto it = mMade.rbegin(); it != mMade.rend(); ++it) {
            CWorld::RemoveEntity(*it);
            delete *it;
        }
        CPed::SetLinks(CPedLinks{});
        PedLinksSeen::Get() = PedLinksSeen();
        CPed::Shutdown();
        CPedStats::Shutdown();
        CEventList::Shutdown();
        CShadows::Shutdown();
        CClipStore::Shutdown();
        PhysicsWorld::TearDown();
    }

    // The ped clip bank the peds play; a fixture may make some of its clips longer or leave some
    // out.
    virtual ClipPackFixture Clips() const { return MakePedClipPack(); }

    static CPedLinks RecordingLinks()
    {
        CPedLinks links;
        links.queueAudioEvent = [](int32_t handle, int32_t event, float parameter) {
            PedLinksSeen::Get().events.push_back({handle, event, parameter});
        };
        links.getCameraMode = []() { return PedLinksSeen::Get().cameraMode; };
        links.getCameraLookDirection = []() { return PedLinksSeen::Get().lookDirection; };
        links.isCameraTargetLocked = []() { return PedLinksSeen::Get().targetLocked; };
        return links;
    }

    // The ped model: the fixture clump, personality 3, clip group 0, and the
    // standing ped's collision model of every ped model.
    static void LoadPedModel()
    {
        const FixtureClump clump = MakePedFixtureClump();
        CPedModelInfo* model = CModelInfoStore::AddPedModel(kPedModel);
        model->SetName("walker");
        model->clipGroup = 0;
        model->statistics = 3;
        model->SetColModel(&CCollisionTests::pedModel, false);
        const std::vector<uint8_t> bytes = WriteClump(clump);
        ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kPedModel));
    }

    template <class T> T* Keep(T* entity)
    {
        mMade.push_back(entity);
        return entity;
    }
    // A ped of the model at the point, facing the heading; not in the world.
    template <class T = CPed> T* MakePed(T* ped, const CVector& at, float heading = 0.0f)
    {
        Keep(ped);
        ped->AssignModel(kPedModel);
        ped->matrix.SetTranslate(at.x, at.y, at.z);
        ped->m_fHeading = ped->m_fWantedHeading = heading;
        ped->TurnToHeading(heading);
        return ped;
    }
    CPed* Civilian(const CVector& at = CVector(), float heading = 0.0f)
    {
        return MakePed(new CPed(PEDTYPE_CIVMALE), at, heading);
    }
    CPlayerPed* Player(const CVector& at = CVector(), float heading = 0.0f)
    {
        CPlayerPed* player = MakePed(new CPlayerPed(), at, heading);
        gPlayers[FocusPlayerIndex].ped = player;
        return player;
    }
    CCar* Car(const CVector& at, const CVector& speed, int32_t model)
    {
        CCar* car = Keep(Place(new CCar(model, VEHICLE_CREATION_TRAFFIC), model, at));
        car->moveSpeed = speed;
        car->audioEntity = 77;
        return car;
    }
    static kit::Clump* ClumpOf(CPed* ped) { return static_cast<kit::Clump*>(ped->renderObject); }
    static CClipInstance* Clip(CPed* ped, int32_t id) { return FindClipAssociation(ClumpOf(ped), id); }
    static CClipInstance* Play(CPed* ped, int32_t id) { return StartClip(ClumpOf(ped), 0, id); }

    CBuilding* mFloor = nullptr;
    std::vector<CEntity*> mMade;
};

}  // namespace test
