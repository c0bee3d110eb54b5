/*
 * Feeds the HUD with the names of the player's zone and vehicle, and drives the countdown and the
 * pager alongside. Each name display works in two halves: Process looks up the present zone or
 * vehicle and keeps it in static pointers, and Display turns those pointers into a text or null.
 */
#include "frontend/OnScreenInfo.h"

#include "frontend/Hud.h"
#include "frontend/Pager.h"
#include "frontend/ScreenCountdown.h"
#include "frontend/TextTable.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"
#include "world/ZoneSet.h"

const CZone* CZoneNameDisplay::zoneType1 = nullptr;
const CZone* CZoneNameDisplay::zoneType0 = nullptr;
const CVehicle* CVehicleNameDisplay::vehicle = nullptr;

void CZoneNameDisplay::Init()
{
    zoneType1 = nullptr;
    zoneType0 = nullptr;
}

void CZoneNameDisplay::Process()
{
    CVector position;
    gPlayers[FocusPlayerIndex].GetPos(position);
    const CZone* inner1 = CZoneSet::FindZoneOfTypeAt(position, 1);
    const CZone* inner0 = CZoneSet::FindZoneOfTypeAt(position, 0);
    // Leaving a zone clears its pointer before the comparisons. On stepping out of a type-1 zone,
    // inner1 and zoneType1 are then both null, so the else branch can take up the type-0 zone in
    // the same frame.
    if (!inner1)
        zoneType1 = nullptr;
    if (!inner0)
        zoneType0 = nullptr;
    // Inside a type-1 zone the type-0 zones below it do not change the name.
    if (inner1 != zoneType1)
        zoneType1 = inner1;
    else if (inner0 != zoneType0 && !inner1)
        zoneType0 = inner0;
    Display();
}

void CZoneNameDisplay::Display()
{
    const CZone* zone = zoneType1 ? zoneType1 : zoneType0;
    CHud::ShowZoneName(zone ? CZoneSet::GetZoneText(zone) : nullptr);
}

void CVehicleNameDisplay::Init()
{
    vehicle = nullptr;
}

void CVehicleNameDisplay::Process()
{
    vehicle = GetPlayerVehicle();
    Display();
}

void CVehicleNameDisplay::Display()
{
    // The cast relies on a vehicle's modelIndex naming a vehicle model; without a vehicle or model
    // info the name is null.
    const CModelInfo* model = vehicle ? CModelInfoStore::GetModelInfo(vehicle->modelIndex) : nullptr;
    CHud::ShowVehicleName(model ? CTextTable::Get(static_cast<const CVehicleModelInfo*>(model)->gameName) : nullptr);
}

void COnScreenInfo::Init()
{
    CZoneNameDisplay::Init();
    CScreenCountdown::Init();
    CPager::Init();
    CVehicleNameDisplay::Init();
}

void COnScreenInfo::Shutdown()
{
    CZoneNameDisplay::Init();
    CScreenCountdown::Init();
    CPager::Shutdown();
    CVehicleNameDisplay::Init();
}

void COnScreenInfo::Process()
{
    CZoneNameDisplay::Process();
    CScreenCountdown::Process();
    CPager::Process();
    CVehicleNameDisplay::Process();
}
