// The world the pickups are tested in: the garages' world (the player on foot at the origin with
// 5000 in money, cars, the garages' message) with the pickup models declared by their names as
// small spheres, the weapon models 172, 173 and 178, the explosions, and the pickups' calls to the
// scripts, the audio and the camera recorded.
#pragma once

#include <vector>

#include "core/Random.h"
#include "core/SystemFacts.h"
#include "gameplay/Explosion.h"
#include "gameplay/GarageWorld.h"
#include "gameplay/Pickups.h"

namespace test {

struct PickupCalls
{
    bool onMission = false;
    std::vector<int32_t> sounds;
    std::vector<uint32_t> soundParameters;
    int32_t shots = 0;
    CVehicle* shotVehicle = nullptr;
    CVector shotPosition;
    CVector camera;
};
inline PickupCalls gPickupCalls;

class PickupWorld : public GarageWorld
{
protected:
    static constexpr int32_t kBat = 172;
    static constexpr int32_t kColt = 173;
    static constexpr int32_t kUzi = 178;
    static constexpr int32_t kHealth = 910;
    static constexpr int32_t kArmour = 911;
    static constexpr int32_t kBribe = 912;
    static constexpr int32_t kKillFrenzy = 913;
    static constexpr int32_t kCameraPickup = 914;
    static constexpr int32_t kMoney = 915;
    static constexpr int32_t kPackage = 916;
    static constexpr int32_t kMine = 917;
    static constexpr int32_t kFloatingMine = 918;
    static constexpr int32_t kFloatingPackage = 919;
    static constexpr int32_t kBonus = 920;
    static constexpr int32_t kAdrenaline = 921;
    static constexpr int32_t kNotAPickup = 922;

    void SetUp() override
    {
        GarageWorld::SetUp();
        if (HasFatalFailure())
            return;
        mOldRandom = GetRandomState();
        mOldGore = gGoreEnabled;
        gGoreEnabled = true;
        for (int32_t model : {kBat, kColt, kUzi, kNotAPickup})
            DeclareSphereModel(model, 0.3f);
        const std::pair<int32_t, const char*> named[] = {
            {kHealth, "health"},         {kArmour, "bodyarmour"},      {kBribe, "bribe"},
            {kKillFrenzy, "killfrenzy"}, {kCameraPickup, "camerapickup"}, {kMoney, "Money"},
            {kPackage, "package1"},      {kMine, "barrel1"},           {kFloatingMine, "barrel2"},
            {kFloatingPackage, "floatpackge1"}, {kBonus, "bonus"},     {kAdrenaline, "adrenaline"}};
        for (const auto& [id, name] : named) {
            DeclareSphereModel(id, 0.3f);
            CModelInfoStore::GetModelInfo(id)->SetName(name);
            CWellKnownModels::MatchName(name, id);
        }
        CExplosion::Initialise();
        gPickupCalls = PickupCalls();
        CPickupsLinks links;
        links.isPlayerOnMission = [] { return gPickupCalls.onMission; };
        links.queueFrontEndEvent = [](int32_t event, uint32_t parameter) {
            gPickupCalls.sounds.push_back(event);
            gPickupCalls.soundParameters.push_back(parameter);
        };
        links.requestPickupShot = [](CVehicle* vehicle, const CVector& position, uint32_t) {
            gPickupCalls.shots++;
            gPickupCalls.shotVehicle = vehicle;
            gPickupCalls.shotPosition = position;
        };
        links.getCameraPosition = [] { return gPickupCalls.camera; };
        CPickups::SetLinks(links);
        CPickups::Init();
    }

    void TearDown() override
    {
        CPickups::Shutdown();
        CPickups::SetLinks(CPickupsLinks{});
        CExplosion::Shutdown();
        gGoreEnabled = mOldGore;
        SeedRandomNumber(mOldRandom);
        GarageWorld::TearDown();
    }

    // Frames of the pickups' update, each `ms` later, with the frame counter moved on; six of
    // them visit every slot once.
    static void PickupFrames(int count, uint32_t ms = 20)
    {
        for (int i = 0; i < count; i++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += ms;
            CTimer::frameCounter++;
            CPickups::Update();
        }
    }
    // Six frames 20 ms apart and then game time moved on to `ms` past the first.
    static void PassAndVisit(uint32_t ms)
    {
        CTimer::timeInMilliseconds += ms;
        PickupFrames(6, 1);
    }

    static CPickup& Record(int32_t handle) { return CPickups::pickups[CPickups::IndexFromHandle(handle)]; }
    static int32_t Make(int32_t model, uint8_t kind, uint16_t quantity = 0, const CVector& at = CVector(3.0f, 0.0f, 1.0f))
    {
        return CPickups::GeneratePickup(at, model, kind, quantity);
    }
    static int32_t UsedPickups()
    {
        int32_t used = 0;
        for (const CPickup& pickup : CPickups::pickups)
            used += pickup.kind != PICKUP_NONE;
        return used;
    }

    uint32_t mOldRandom = 1;
    bool mOldGore = true;
};

}  // namespace test
