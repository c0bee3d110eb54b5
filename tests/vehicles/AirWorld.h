// What the aircraft, helicopter and train tests stand on: the ped world (its flat floor 50 each way
// from the origin, the player's ped when a test makes one), the streamer started afresh, the path
// files a test writes into "data\paths", the vehicle links recording the sound events and the
// screen flashes and putting the camera where the test says, and every vehicle the systems made
// taken down again after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "peds/PedWorld.h"
#include "support/PathFileWriter.h"
#include "support/VehiclePool.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Train.h"

namespace test {

struct AirLinksSeen
{
    struct Event
    {
        int32_t handle, event;
    };
    std::vector<Event> events;
    CVector camera;
    CVector cameraForward{0.0f, 1.0f, 0.0f};
    int flashes = 0;

    static AirLinksSeen& Get()
    {
        static AirLinksSeen seen;
        return seen;
    }
    int Count(int32_t event) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.event == event;
        return n;
    }
};

class AirWorld : public PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CModelStreamer::Init();
        mFolder.MakeFolder("data/paths");
        AirLinksSeen::Get() = AirLinksSeen();
        CVehicleLinks links;
        links.queueAudioEvent = [](int32_t handle, int32_t event, float) {
            AirLinksSeen::Get().events.push_back({handle, event});
        };
        links.getCameraPosition = [] { return AirLinksSeen::Get().camera; };
        links.getCameraForward = [] { return AirLinksSeen::Get().cameraForward; };
        links.flashScreenWhite = [] { AirLinksSeen::Get().flashes++; };
        CVehicle::SetLinks(links);
        CHelicopter::InitHelis();
        CTimer::timeInMilliseconds = 0;
        CTimer::previousTimeInMilliseconds = 0;
        CTimer::frameCounter = 0;
    }
    void TearDown() override
    {
        RemoveAllVehicles();
        CHelicopter::ShutdownHelis();
        CPlane::FreeFlightPaths();
        CTrain::FreeTracks();
        CVehicle::SetLinks(CVehicleLinks{});
        AirLinksSeen::Get() = AirLinksSeen();
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        PedWorld::TearDown();
    }

    // Every vehicle of the pool out of the world and deleted (the helicopter slots forget theirs).
    static void RemoveAllVehicles() { DeleteEveryVehicle(); }

    // The vehicles of the pool of the kind (and model, unless -1), in slot order.
    template <class T> static std::vector<T*> VehiclesOf(int32_t kind, int32_t model = -1)
    {
        std::vector<T*> found;
        CPools::CVehiclePool* pool = CPools::GetVehiclePool();
        for (int32_t slot = 0; pool && slot < pool->GetSize(); slot++) {
            CVehicle* vehicle = pool->GetSlot(slot);
            if (vehicle && vehicle->m_nVehicleKind == kind && (model < 0 || vehicle->modelIndex == model))
                found.push_back(static_cast<T*>(vehicle));
        }
        return found;
    }

    void WritePath(const std::string& file, const std::vector<CVector>& points)
    {
        mFolder.WriteFile("data/paths/" + file, WritePathFileText(points));
    }
    void WritePathText(const std::string& file, const std::string& text) { mFolder.WriteFile("data/paths/" + file, text); }

    static void MarkLoaded(int32_t model) { CModelStreamer::records[model].loadState = STREAMSTATE_LOADED; }

    // The clock at `now`, the frame counter one on; the step the last frame's.
    static void SetTime(uint32_t now)
    {
        CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
        CTimer::timeInMilliseconds = now;
        CTimer::frameCounter++;
    }
};

}  // namespace test
