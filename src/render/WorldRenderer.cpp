#include "render/WorldRenderer.h"

#include "peds/Ped.h"
#include "render/RenderPlugins.h"
#include "vehicles/Vehicle.h"
#include "world/Entity.h"

namespace {

bool IsSeatedPed(const CPed* ped)
{
    return ped && ped->m_nPedState == PED_DRIVING;
}

}  // namespace

// Nothing is drawn of the world yet, so there are no lists to build or free.
void CWorldRenderer::Init()
{}

void CWorldRenderer::Shutdown()
{}

void CWorldRenderer::BuildRenderLists()
{}

void CWorldRenderer::PrepareListed()
{}

void CWorldRenderer::DrawRoads()
{}

void CWorldRenderer::DrawVisibleEntities()
{}

void CWorldRenderer::DrawSortedBoats()
{}

void CWorldRenderer::DrawPluginAlphaList()
{}

void CWorldRenderer::DrawSpecialEntity()
{}

void CWorldRenderer::DrawEntity(CEntity* entity)
{
    if (entity->type == ENTITY_TYPE_PED && IsSeatedPed(static_cast<const CPed*>(entity)))
        return;
    const bool lit = entity->ApplyDrawLighting();
    CVehicle* vehicle = entity->type == ENTITY_TYPE_VEHICLE ? static_cast<CVehicle*>(entity) : nullptr;
    if (vehicle) {
        CRenderPlugins::ClearAlphaAtomicList();
        if (IsSeatedPed(vehicle->m_pDriver))
            vehicle->m_pDriver->Draw();
        for (CPed* passenger : vehicle->m_apPassengers)
            if (IsSeatedPed(passenger))
                passenger->Draw();
    }
    entity->Draw();
    if (vehicle) {
        // The parts the vehicle's drawing sorted out, far to near over the rest of it.
        entity->flags.isBeingDrawn = true;
        CRenderPlugins::DrawAlphaAtomicList();
        entity->flags.isBeingDrawn = false;
    }
    entity->ClearDrawLighting(lit);
}
