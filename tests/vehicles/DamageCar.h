// The cars of the damage and destruction tests: the driving test car, and a car of the damage
// car clump (every body part with an intact and a damaged atomic, a wheel model of one atomic on
// its wheel frames), with the player's ped, the 1.0 collision damage multiplier and a value of
// 20000 for its handling record; impacts as the last collision, the player at the wheel, and
// temporary objects made to fill the count.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Pools.h"
#include "core/SystemFacts.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Material.h"
#include "platform/kit/Stream.h"
#include "render/RenderPlugins.h"
#include "support/CarClump.h"
#include "support/KitFixture.h"
#include "vehicles/DrivingCar.h"

namespace test {

constexpr int32_t kDamageCarModel = 702;  // the damage car clump
constexpr int32_t kDamageCarWheelModel = 703;
constexpr int32_t kFireEngineModel = 114;
constexpr int32_t kArmouredVanModel = 118;

// Whether each atomic on the frame is drawn, and its damage level (1 intact, 2 damaged).
struct Shown
{
    std::vector<uint32_t> levels;
    std::vector<bool> drawn;
    std::vector<uint32_t> words;
};
inline Shown ShownOn(kit::Frame* frame)
{
    Shown shown;
    kit::FrameForAllObjects(
        frame,
        [](kit::FrameObject* object, void* data) {
            if (object->type == kit::ObjectType::Atomic) {
                auto* atomic = static_cast<kit::Atomic*>(object);
                auto& s = *static_cast<Shown*>(data);
                const auto word = uint32_t(CRenderPlugins::GetAtomicModelInfo(atomic));
                s.levels.push_back(word & 3);
                s.words.push_back(word);
                s.drawn.push_back((kit::AtomicGetFlags(atomic) & kit::ATOMIC_RENDER) != 0);
            }
            return true;
        },
        &shown);
    return shown;
}

// Drawn: the atomics of this level and no other.
inline bool ShowsOnly(kit::Frame* frame, uint32_t level)
{
    const Shown shown = ShownOn(frame);
    if (shown.levels.empty())
        return false;
    for (size_t i = 0; i < shown.levels.size(); i++) {
        if (shown.drawn[i] != (level != 0 && shown.levels[i] == level))
            return false;
    }
    return true;
}

// The temporary objects in the pool.
inline std::vector<CObject*> Temporaries()
{
    std::vector<CObject*> found;
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    for (int32_t i = 0; i < pool->GetSize(); i++) {
        CObject* object = pool->GetSlot(i);
        if (object && object->creationKind == OBJECT_KIND_TEMPORARY)
            found.push_back(object);
    }
    return found;
}

class DamageCar : public DrivingCar
{
protected:
    void SetUp() override
    {
        DrivingCar::SetUp();
        if (HasFatalFailure())
            return;
        handling->m_fCollisionDamageMultiplier = 1.0f;
        handling->m_nMonetaryValue = 20000;
        for (int32_t id : {kFireEngineModel, kArmouredVanModel}) {
            CVehicleModelInfo* other = CModelInfoStore::AddVehicleModel(id);
            other->handlingId = kHandlingIndex;
            auto* box = new CColModel();
            box->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
            box->boundingSphere.Set(2.5f, CVector(), 0, 0);
            other->SetColModel(box, true);
        }
        mGoreBefore = gGoreEnabled;
        gGoreEnabled = true;
        FocusPlayerIndex = 0;
        mPlayer = new CPlayerPed();
        gPlayers[0].ped = mPlayer;
        CTimer::timeInMilliseconds = 100000;
    }
    void TearDown() override
    {
        CObject::PurgeTemporaries();
        DeleteClumpCars();
        for (CObject* object : mObjects) {
            CWorld::RemoveEntity(object);
            delete object;
        }
        for (CCar* car : mCars)
            CWorld::RemoveEntity(car);
        mPlayer->m_bInVehicle = 0;
        mPlayer->m_pVehicle = nullptr;
        gPlayers[0].Clear();
        delete mPlayer;
        gGoreEnabled = mGoreBefore;
        DrivingCar::TearDown();
    }

    // A car of the damage clump (its parts' frames kept by the clump, not by the tear-down).
    CCar* ClumpCar(uint8_t status = STATUS_PHYSICS)
    {
        if (!CModelInfoStore::GetModelInfo(kDamageCarModel)) {
            CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(kDamageCarModel);
            model->SetName("damagecar");
            model->vehicleKind = VEHICLE_KIND_CAR;
            model->handlingId = kHandlingIndex;
            model->wheelModelId = WheelModel();
            auto* col = new CColModel();
            col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
            col->boundingSphere.Set(2.5f, CVector(), 0, 0);
            model->SetColModel(col, true);
            const std::vector<uint8_t> bytes = test::carclump::DamageCarClump();
            test::ReadStream stream(bytes);
            EXPECT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kDamageCarModel));
        }
        auto* car = new CCar(kDamageCarModel, VEHICLE_CREATION_MISSION);
        car->status = status;
        mClumpCars.push_back(car);
        return car;
    }

    // The wheel model: one atomic of one triangle.
    static int32_t WheelModel()
    {
        if (CModelInfoStore::GetModelInfo(kDamageCarWheelModel))
            return kDamageCarWheelModel;
        CAtomicModelInfo* wheel = CModelInfoStore::AddAtomicModel(kDamageCarWheelModel);
        wheel->SetName("damagewheel");
        wheel->numAtomics = 1;
        wheel->SetDrawDistances(50.0f, 0.0f, 0.0f);
        kit::Atomic* atomic = kit::AtomicCreate();
        kit::Frame* frame = kit::FrameCreate();
        kit::AtomicSetFrame(atomic, frame);
        kit::Geometry* geometry = kit::GeometryCreate(3, 1, kit::GEOMETRY_POSITIONS);
        kit::Material* material = kit::MaterialCreate();
        kit::GeometryAddMaterial(geometry, material);
        kit::MaterialDestroy(material);
        kit::AtomicSetGeometry(atomic, geometry);
        kit::GeometryDestroy(geometry);
        CRenderPlugins::SetAtomicModelInfo(atomic, wheel);
        wheel->SetAtomic(0, atomic);
        return kDamageCarWheelModel;
    }

    // An impact of the last collision: its impulse, piece, entity and normal.
    static void Hit(CCar* car, float impulse, int32_t piece, CEntity* by = nullptr,
                    const CVector& normal = CVector(1.0f, 0.0f, 0.0f))
    {
        car->maxImpulse = impulse;
        car->maxImpulsePiece = static_cast<uint16_t>(piece);
        car->maxImpulseEntity = by;
        car->maxImpulseNormal = normal;
        car->ApplyCollisionDamage(0.0f, 0);
    }

    // The player drives the car.
    void PlayerDrives(CCar* car)
    {
        mPlayer->m_bInVehicle = 1;
        mPlayer->m_pVehicle = car;
        car->status = STATUS_PLAYER;
    }

    // Temporary objects out of the world, as many as asked.
    void MakeTemporaries(int count)
    {
        for (int i = 0; i < count; i++) {
            auto* object = new CObject();
            object->creationKind = OBJECT_KIND_TEMPORARY;
            CObject::numTemporaries++;
        }
    }

    bool Heard(int32_t event) const
    {
        for (const AudioEvent& e : Events()) {
            if (e.event == event)
                return true;
        }
        return false;
    }

    void DeleteClumpCars()
    {
        for (CCar* car : mClumpCars) {
            CWorld::RemoveEntity(car);
            delete car;
        }
        mClumpCars.clear();
    }

    CPlayerPed* mPlayer = nullptr;
    bool mGoreBefore = true;
    std::vector<CCar*> mClumpCars;
    std::vector<CObject*> mObjects;
};

}  // namespace test
