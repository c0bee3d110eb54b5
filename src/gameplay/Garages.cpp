#include "gameplay/Garages.h"

#include "loading/WellKnownModels.h"

// Nothing of it is built yet, so it keeps no state and each call does nothing.
void CGarages::Init()
{}

void CGarages::Shutdown()
{}

void CGarages::RestoreDoorPositions()
{}

void CGarages::Update()
{}

void CGarages::PrintMessages()
{}

bool CGarages::IsPointNearGarage(const CVector&)
{
    return false;
}

bool CGarages::IsCameraInGarage()
{
    return false;
}

// The 33 door models: the garages' own doors, the crusher's two parts and the four doors of the
// story's places.
bool CGarages::IsGarageDoorModel(int32_t model)
{
    if (model < 0)
        return false;
    const auto isModel = [model](eWellKnownModel door) { return CWellKnownModels::Get(door) == model; };
    for (int32_t door = WKM_ODDJGARAGDOOR; door <= WKM_IND_PLYRWOOR; door++) {
        if (isModel(static_cast<eWellKnownModel>(door)))
            return true;
    }
    for (int32_t door = WKM_DOOR5_GARAGE; door <= WKM_DOOR8_GARAGE; door++) {
        if (isModel(static_cast<eWellKnownModel>(door)))
            return true;
    }
    return isModel(WKM_CRUSHERCRUSH) || isModel(WKM_CRUSHERTOP);
}
