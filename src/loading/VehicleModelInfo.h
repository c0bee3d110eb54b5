// CVehicleModelInfo: the model kind of vehicles, a clump model with the vehicle's kind and wheels.
#pragma once

#include <cstdint>

#include "loading/HierarchyModelInfo.h"

class CVehicleModelInfo : public CHierarchyModelInfo
{
public:
    static constexpr float kNoBikeValue = 999.99f;
    static constexpr int32_t kNoVehicleKind = -1;

    static constexpr int32_t kGameNameSize = 24;  // at most 23 characters and a terminator
    static constexpr int32_t kNoVehicleClass = -1;

    char gameName[kGameNameSize] = {};     // words joined by blanks
    int32_t vehicleKind = kNoVehicleKind;  // VehicleKind (the VEHICLE_KIND_ values)
    int32_t wheelModelId = -1;             // -1 none
    float wheelScale = 1.0f;
    int32_t handlingId = 0;                  // index into the handling table
    int32_t vehicleClass = kNoVehicleClass;  // 0..6, the traffic classes
    int32_t level = 0;                       // the city level the vehicle belongs to
    uint32_t componentRules = 0;             // which extra components an instance may get
    float bikeValue = kNoBikeValue;          // the wheel-model-id column of a bike line

    CVehicleModelInfo() : CHierarchyModelInfo(MODEL_KIND_VEHICLE) {}

    // Loads the textures all vehicles share; level load.
    static void LoadVehicleTextures();
    // Frees the vehicle colour table; game shutdown.
    static void DeleteVehicleColours();
    // Releases the shared vehicle textures; game shutdown.
    static void ShutdownVehicleTextures();
};
