// The world the line weapons are tested in: peds of the ped fixture clump (head 1.2 above their
// position) in the ped tests' world, box models of a wall, a car, a barrel and a crate, a weapon
// table written for the tests (the hand guns, the sniper rifle and the flame thrower), and the
// camera and the audio faked through the weapons' links, recorded.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/SystemFacts.h"
#include "gameplay/EventList.h"
#include "gameplay/Explosion.h"
#include "gameplay/Stats.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/PedWorld.h"
#include "support/WeaponDataWriter.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"

namespace test {

inline constexpr int32_t kWallModel = 701;    // a box 4 wide, 4 deep and 4 high on its base
inline constexpr int32_t kCarModel = 702;     // a box 2 x 4 x 1.5
inline constexpr int32_t kBarrelModel = 703;  // "barrel4": a box 1 x 1 x 1
inline constexpr int32_t kCrateModel = 704;   // a crate of the same box

struct Recorded
{
    struct Sound
    {
        int32_t handle, event;
    };
    std::vector<Sound> events;
    std::vector<std::pair<int32_t, CVector>> scriptSounds;
    bool locked = false;
    CVector crosshairEnd;
};
inline Recorded gSeen;

inline CWeaponLinks RecordingWeaponLinks()
{
    CWeaponLinks links;
    links.queueAudioEvent = [](int32_t handle, int32_t event, float) { gSeen.events.push_back({handle, event}); };
    links.playScriptSoundAt = [](int32_t sound, const CVector& at) { gSeen.scriptSounds.push_back({sound, at}); };
    links.isCameraTargetLocked = [] { return gSeen.locked; };
    links.findCrosshairAimLine = [](float, const CVector& point, CVector& start, CVector& end) {
        start = point;
        end = gSeen.crosshairEnd;
    };
    return links;
}

inline std::string HitWeaponTable()
{
    const auto weapon = [](const char* name, const char* fireType, int damage, float range, float radius) {
        WeaponDataColumns columns;
        columns.name = name;
        columns.fireType = fireType;
        columns.damage = damage;
        columns.range = range;
        columns.radius = radius;
        columns.clipSize = 100;
        columns.reloadTime = 300;
        return columns;
    };
    test::WeaponDataWriter file;
    file.Weapon(weapon("Unarmed", "MELEE", 10, 2.0f, 0.5f));
    WeaponDataColumns bat = weapon("BaseballBat", "MELEE", 10, 2.0f, 0.5f);
    bat.clip = "WEAPON_bat_h";
    bat.secondClip = "WEAPON_bat_v";
    file.Weapon(bat);
    file.Weapon(weapon("Colt45", "INSTANT_HIT", 25, 30.0f, 0.0f));
    file.Weapon(weapon("Uzi", "INSTANT_HIT", 20, 30.0f, 0.0f));
    file.Weapon(weapon("Shotgun", "INSTANT_HIT", 50, 20.0f, 0.0f));
    file.Weapon(weapon("AK47", "INSTANT_HIT", 30, 40.0f, 0.0f));
    file.Weapon(weapon("M16", "INSTANT_HIT", 40, 50.0f, 0.0f));
    file.Weapon(weapon("SniperRifle", "INSTANT_HIT", 60, 100.0f, 0.0f));
    file.Weapon(weapon("RocketLauncher", "PROJECTILE", 75, 90.0f, 0.0f));
    WeaponDataColumns flames = weapon("FlameThrower", "AREA_EFFECT", 25, 5.0f, 3.0f);
    flames.speed = 0.5f;
    flames.lifeSpan = 1000.0f;
    file.Weapon(flames);
    file.End();
    return file.Text();
}

class WeaponHitWorld : public PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        mFolder.WriteFile("DATA/WEAPON.DAT", HitWeaponTable());
        gSeen = Recorded();
        CWeapon::SetLinks(RecordingWeaponLinks());
        CExplosion::SetLinks(CExplosionLinks{});
        CWeapon::InitialiseWeapons();
        CEventList::Initialise();
        CStats::Init();
        CWellKnownModels::MatchName("barrel4", kBarrelModel);
        DeclareBoxModel(kWallModel, CVector(-2, -2, 0), CVector(2, 2, 4));
        DeclareBoxModel(kCarModel, CVector(-1, -2, 0), CVector(1, 2, 1.5f));
        DeclareBoxModel(kBarrelModel, CVector(-0.5f, -0.5f, 0), CVector(0.5f, 0.5f, 1));
        DeclareBoxModel(kCrateModel, CVector(-0.5f, -0.5f, 0), CVector(0.5f, 0.5f, 1));
        mGore = gGoreEnabled;
        // The fixture's head atomic is far larger than a head: its hit sphere (piece 6) would
        // reach 7 units round every ped. A head's size for the lines here.
        CColModel* hits = static_cast<CPedModelInfo*>(CModelInfoStore::GetModelInfo(kPedModel))->hitColModel;
        ASSERT_NE(hits, nullptr);
        for (int16_t i = 0; i < hits->numSpheres; i++)
            if (hits->spheres[i].piece == 6)
                hits->spheres[i].radius = 0.2f;
    }
    void TearDown() override
    {
        gGoreEnabled = mGore;
        CStats::Shutdown();
        CEventList::Shutdown();
        CWeapon::ShutdownWeapons();
        CWeapon::SetLinks(CWeaponLinks{});
        PedWorld::TearDown();
    }

    // The models' boxes made collision boxes, so that lines meet them (the box models have bounds
    // only).
    static void MakeSolid(std::initializer_list<int32_t> models)
    {
        for (const int32_t model : models) {
            CColModel* col = CModelInfoStore::GetModelInfo(model)->colModel;
            ASSERT_NE(col, nullptr);
            col->boxes = new CCollisionBox[1];
            col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
            col->numBoxes = 1;
        }
    }

    // A ped of the fixture clump in the world at the point, facing the heading, its clump placed.
    template <class T> T* InWorld(T* ped)
    {
        ped->flags.usesCollision = true;
        ped->matrix.UpdateRwMatrix();
        CWorld::AddEntity(ped);
        return ped;
    }
    // It does not step aside (flag C1 clear): a shot of the player's warns the peds near its line
    // 1 time in 32 on every fourth frame, and a warned ped dives before the bullet a test looks at
    // reaches it.
    CPed* Walker(const CVector& at, int32_t pedType = PEDTYPE_CIVMALE, float heading = 0.0f)
    {
        CPed* ped = InWorld(MakePed(new CPed(pedType), at, heading));
        ped->ClearPedFlag(PEDFLAG_C1);
        return ped;
    }
    CPlayerPed* ThePlayer(const CVector& at, float heading = 0.0f) { return InWorld(Player(at, heading)); }
    // The victims near the attacker, as its nearby-ped list (nulls kept).
    static void Near(CPed* attacker, std::initializer_list<CPed*> peds)
    {
        attacker->m_nNearbyPedCount = 0;
        for (CPed* ped : peds)
            attacker->m_apNearbyPeds[attacker->m_nNearbyPedCount++] = ped;
    }
    static CWeapon Holding(int32_t type)
    {
        CWeapon weapon;
        weapon.Initialise(type, 100);
        return weapon;
    }
    // A hit of the line at the point of the ped (on its body).
    static CCollisionPoint PointOn(const CEntity* entity, float up)
    {
        CCollisionPoint point;
        point.point = entity->matrix.GetPosition() + CVector(0.0f, -0.3f, up);
        point.normal = CVector(0.0f, -1.0f, 0.0f);
        return point;
    }

    // The swing's fire point 0.8 ahead of an attacker at the origin facing +y, at its chest.
    const CVector kSwingPoint{0.0f, 0.8f, 0.6f};
    bool mGore = true;
};

}  // namespace test
