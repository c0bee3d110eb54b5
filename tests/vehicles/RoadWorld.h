// What the driving AI's tests drive on: the ped world (its floor, a player that can be made) with
// a car model of its own handling record, and a car road graph laid out by hand (RoadGraph).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/Random.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PedWorld.h"
#include "support/RoadGraph.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "world/Treadable.h"

namespace test {

class RoadWorld : public PedWorld
{
protected:
    static constexpr int32_t kCarModel = 730;  // a 2 x 4 box, 0.5 below its centre to 1.0 above
    static constexpr int32_t kHandlingIndex = 7;
    static constexpr float kTopSpeed = 1.5f;  // units a step
    static constexpr float kRideHeight = 0.5f;

    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CTraffic::Init();
        CHandlingTable::Init();
        CCar::Init();
        CPathGraph::Init();
        SeedRandomNumber(kRandomStartSeed);
        CHandlingEntry* handling = CHandlingTable::GetEntry(kHandlingIndex);
        handling->m_fMass = 1500.0f;
        handling->m_fTurnMass = 4000.0f;
        handling->m_transmission.m_fTopSpeed = kTopSpeed;
        for (int32_t id : {kCarModel, 106, 116, 122, 126})
            DeclareCarModel(id);
    }
    // A vehicle model of the test's handling record and the car's 2 x 4 box.
    static void DeclareCarModel(int32_t id)
    {
        CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
        model->handlingId = kHandlingIndex;
        auto* col = new CColModel();
        col->boundingBox.Set(CVector(-1.0f, -2.0f, -kRideHeight), CVector(1.0f, 2.0f, 1.0f), 0, 0);
        col->boundingSphere.Set(2.5f, CVector(), 0, 0);
        model->SetColModel(col, true);
    }
    void TearDown() override
    {
        for (CCar* car : mCars) {
            CWorld::RemoveEntity(car);
            delete car;
        }
        for (CTreadable* piece : mPieces)
            delete piece;
        CPathGraph::Shutdown();
        CCar::Shutdown();
        CHandlingTable::Init();
        CTraffic::Init();
        PedWorld::TearDown();
    }

    void Lay(const RoadGraph& graph)
    {
        mGraph = graph;
        mGraph.Lay(mPieces);
    }

    // A junction J of roads west (to W, and on to W2), east (E), north (N) and south (S), `lanes`
    // lanes every way, and a node H on its own far off.
    struct Cross
    {
        int w2, w, j, e, n, s, h;
    };
    Cross LayCross(int8_t lanes)
    {
        RoadGraph graph;
        Cross k;
        k.w2 = graph.Node(CVector(-45.0f, 0.0f, 0.0f));
        k.w = graph.Node(CVector(-20.0f, 0.0f, 0.0f));
        k.j = graph.Node(CVector(0.0f, 0.0f, 0.0f));
        k.e = graph.Node(CVector(40.0f, 0.0f, 0.0f));
        k.n = graph.Node(CVector(0.0f, 40.0f, 0.0f));
        k.s = graph.Node(CVector(0.0f, -40.0f, 0.0f));
        k.h = graph.Node(CVector(300.0f, 300.0f, 0.0f));
        graph.Two(k.w2, k.w, lanes);
        graph.Two(k.w, k.j, lanes);
        for (const int end : {k.e, k.n, k.s})
            graph.Two(k.j, end, lanes);
        Lay(graph);
        return k;
    }

    // A car of the model at the point, facing the heading, in the status, not in the world.
    CCar* MakeCar(const CVector& at, float heading = 0.0f, uint8_t status = STATUS_SIMPLE,
                  int32_t model = kCarModel, uint8_t creation = VEHICLE_CREATION_MISSION)
    {
        auto* car = new CCar(model, creation);
        mCars.push_back(car);
        car->matrix.SetRotateZ(heading);
        car->matrix.position = at;
        car->status = status;
        return car;
    }

    // The car's driving state put on the graph (RoadGraph::PutOn).
    void PutOn(CCar* car, int from, int at, int ahead, int8_t lane = 0, int8_t aheadLane = 0) const
    {
        mGraph.PutOn(car->m_autoDriver, from, at, ahead, lane, aheadLane);
    }

    RoadGraph mGraph;
    std::vector<CTreadable*> mPieces;
    std::vector<CCar*> mCars;
};

}  // namespace test
