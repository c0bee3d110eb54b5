// CVehicleModelInfo: the model kind of vehicles, a clump model with the vehicle's kind and wheels.
#pragma once

#include <cstdint>

#include "loading/HierarchyModelInfo.h"

class CVehicleModelInfo : public CHierarchyModelInfo
{
public:
    static constexpr float kNoBikeValue = 999.99f;
    static constexpr int32_t kNoVehicleKind = -1;

    int32_t vehicleKind = kNoVehicleKind;  // VehicleKind (the VEHICLE_KIND_ values)
    int32_t wheelModelId = -1;             // -1 none
    float bikeValue = kNoBikeValue;        // the wheel-model-id column of a bike line

    CVehicleModelInfo() : CHierarchyModelInfo(MODEL_KIND_VEHICLE) {}

    // Loads the textures all vehicles share; level load.
    static void LoadVehicleTextures();
    // Frees the vehicle colour table; game shutdown.
    static void DeleteVehicleColours();
    // Releases the shared vehicle textures; game shutdown.
    static void ShutdownVehicleTextures();
};
