#include "vehicles/Boat.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/Pools.h"
#include "vehicles/Car.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Train.h"
#include "world/World.h"

CBoat* CBoat::apFrameWakeGeneratingBoats[kWakeBoats] = {};

CBoat::CBoat(int32_t model, uint8_t creationType) : CVehicle(creationType)
{
    m_pHandling = CHandlingTable::GetEntryForModel(model);
    m_nVehicleKind = VEHICLE_KIND_BOAT;
    modelIndex = static_cast<int16_t>(model);
}

void CBoat::MoveTo(float x, float y, float z)
{
    CWorld::RemoveEntity(this);
    matrix.SetTranslate(x, y, z);
    moveSpeed = CVector();
    turnSpeed = CVector();
    CWorld::AddEntity(this);
}

namespace {

// How far a wake point reaches: farther down the trail and the older, the wider.
float Reach(int index, float life)
{
    return 0.4f * static_cast<float>(index) + 0.05f * (CBoat::kWakePointLife - life);
}

}  // namespace

void CBoat::FillBoatList()
{
    std::fill(std::begin(apFrameWakeGeneratingBoats), std::end(apFrameWakeGeneratingBoats), nullptr);
    CPools::CVehiclePool* pool = CPools::GetVehiclePool();
    if (!pool)
        return;
    for (int32_t slot = pool->GetSize() - 1; slot >= 0; --slot) {
        CVehicle* vehicle = pool->GetSlot(slot);
        if (!vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_BOAT)
            continue;
        CBoat* boat = static_cast<CBoat*>(vehicle);
        if (boat->m_nNumWakePoints == 0)
            continue;
        CBoat** fewest = nullptr;
        for (CBoat*& listed : apFrameWakeGeneratingBoats) {
            if (!listed) {
                fewest = &listed;
                break;
            }
            if (!fewest || listed->m_nNumWakePoints < (*fewest)->m_nNumWakePoints)
                fewest = &listed;
        }
        if (!*fewest || (*fewest)->m_nNumWakePoints < boat->m_nNumWakePoints)
            *fewest = boat;
    }
}

bool CBoat::IsVertexAffectedByWake(float x, float y, float radius, CBoat* boats[2])
{
    bool found = false;
    for (CBoat* boat : apFrameWakeGeneratingBoats) {
        if (!boat)
            break;
        const int count = std::min<int>(boat->m_nNumWakePoints, kMaxWakePoints);
        for (int i = 0; i < count; ++i) {
            const float reach = Reach(i, boat->m_afWakePointLife[i]) + radius;
            const CVector2D& point = boat->m_avecWakePoints[i];
            if (std::fabs(point.x - x) < reach && std::fabs(point.y - y) < reach) {
                boats[found ? 1 : 0] = boat;
                found = true;
                break;
            }
        }
    }
    return found;
}

float CBoat::IsWakePoint(const CBoat* boat, float x, float y)
{
    if (!boat)
        return 0.0f;
    const int count = std::min<int>(boat->m_nNumWakePoints, kMaxWakePoints);
    for (int i = 0; i < count; ++i) {
        const float life = boat->m_afWakePointLife[i];
        const float reach = Reach(i, life);
        const float dx = boat->m_avecWakePoints[i].x - x;
        const float dy = boat->m_avecWakePoints[i].y - y;
        const float distanceSqr = dx * dx + dy * dy;
        if (distanceSqr < reach * reach)
            return 1.0f -
                   std::min(1.0f, (kWakePointLife - life) * 0.0025f + 0.75f * std::sqrt(distanceSqr / (reach * reach)));
    }
    return 0.0f;
}
