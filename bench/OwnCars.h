// Cars for the benchmarks that need more of them than the vehicle pool's 110: built in storage of
// the benchmark's own and freed again, and a set of them taken out of the world and put back in
// between the timed runs of a side-by-side comparison.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "world/ColModel.h"
#include "world/World.h"

namespace bench {

// The benchmarks' car: a vehicle model of the handling entry (mass 1500, turn mass 4000, top speed
// 1.0) whose collision box reaches 1.0 to each side, 2.0 ahead and behind and from 0.5 below its
// position to 1.0 above, in a bounding sphere of 2.5.
inline void DeclareOwnCarModel(int32_t model, int32_t handlingIndex)
{
    CHandlingEntry* handling = CHandlingTable::GetEntry(handlingIndex);
    handling->m_fMass = 1500.0f;
    handling->m_fTurnMass = 4000.0f;
    handling->m_transmission.m_fTopSpeed = 1.0f;
    CVehicleModelInfo* info = CModelInfoStore::AddVehicleModel(model);
    info->handlingId = handlingIndex;
    auto* col = new CColModel();
    col->boundingBox.Set(CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f), 0, 0);
    col->boundingSphere.Set(2.5f, CVector(), 0, 0);
    info->SetColModel(col, true);
}

// A car of the model, not in the world.
inline CCar* NewOwnCar(int32_t model, uint8_t creationType)
{
    void* slot = ::operator new(sizeof(CCar), std::align_val_t(alignof(CCar)));
    return new (slot) CCar(model, creationType);
}

// Out of the world, destroyed and its storage given back.
inline void DeleteOwnCar(CCar* car)
{
    CWorld::RemoveEntity(car);
    car->~CCar();
    ::operator delete(static_cast<void*>(car), std::align_val_t(alignof(CCar)));
}

// Every car into the world, or out of it.
inline void SetCarsInWorld(const std::vector<CCar*>& cars, bool inWorld)
{
    for (CCar* car : cars) {
        if (inWorld)
            CWorld::AddEntity(car);
        else
            CWorld::RemoveEntity(car);
    }
}

// Runs work(withCars) twice in every iteration, once with the cars out of the world (the
// baseline) and once with them in, the order swapped from one iteration to the next; the cars
// move untimed between the two. The work times itself and answers false when it failed, which
// stops the run. The cars are in the world again at the end.
template <class Work> void RunWithAndWithoutCars(benchmark::State& state, const std::vector<CCar*>& cars, Work&& work)
{
    bool carsIn = true;
    bool withoutFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool withCars = (turn == 0) != withoutFirst;
            if (withCars != carsIn) {
                SetCarsInWorld(cars, withCars);
                carsIn = withCars;
            }
            if (!work(withCars)) {
                state.SkipWithError("a timed run failed");
                break;
            }
        }
        withoutFirst = !withoutFirst;
    }
    if (!carsIn)
        SetCarsInWorld(cars, true);
}

// The counters of one measure taken both ways (seconds[0] without the cars, [1] with them):
// `<name>_without_us` and `<name>_with_us`, the means per iteration, and `<name>_ratio`, with over
// without, which it answers (0 when nothing was timed).
inline double ReportWithAndWithout(benchmark::State& state, const char* name, const double seconds[2])
{
    const double iterations = double(state.iterations());
    if (iterations <= 0.0 || seconds[0] <= 0.0)
        return 0.0;
    const std::string prefix(name);
    const double ratio = seconds[1] / seconds[0];
    state.counters[prefix + "_without_us"] = seconds[0] * 1e6 / iterations;
    state.counters[prefix + "_with_us"] = seconds[1] * 1e6 / iterations;
    state.counters[prefix + "_ratio"] = ratio;
    return ratio;
}

}  // namespace bench
