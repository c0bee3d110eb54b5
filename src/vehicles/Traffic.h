// CTraffic: the random traffic around the player, and the car models it chooses from per
// vehicle class.
#pragma once

#include <cstdint>

class CVehicle;
struct CZoneDensity;

class CTraffic
{
public:
    static constexpr int32_t kNumClasses = 7;       // poorfamily .. taxi
    static constexpr int32_t kClassCapacity = 256;  // model ids per class

    static int16_t classModels[kNumClasses][kClassCapacity];
    static int32_t classCounts[kNumClasses];
    static int32_t classCursors[kNumClasses];  // where the next pick of each class list is
    // Vehicles by creation type, counted by the vehicles themselves (UpdateCarCounts): random
    // traffic (1), of which those with a law officer aboard again in lawCount (kept in step by
    // CVehicle::SetLawOfficerAboard too), mission (2), parked (3) and the systems' own (4).
    static int32_t trafficCount;
    static int32_t lawCount;
    static int32_t missionCount;
    static int32_t parkedCount;
    static int32_t systemCount;
    // Ambulances and fire engines the dispatch sent and has not released; an on-duty vehicle
    // takes itself off when it goes.
    static int32_t ambulancesOnDuty;
    static int32_t fireEnginesOnDuty;
    // The two vehicles peds took or got into last, which traffic removal leaves alone, with the
    // game ms each was kept at; null where none (watched).
    static CVehicle* keptVehicles[2];
    static uint32_t keptTimes[2];

    // Resets random traffic and empties the class lists; level load.
    static void Init();
    // No model in any class, every count and cursor at 0, as the program starts.
    static void Shutdown();
    // Resets random traffic; re-initialise.
    static void ReInit();
    // One more (removing false) or one fewer (true) on the count of the vehicle's creation type
    // 1..4, and on lawCount for random traffic with a law officer aboard; other types count
    // nowhere. The vehicles' constructor and destructor call it.
    static void UpdateCarCounts(const CVehicle* vehicle, bool removing);
    // Keeps the vehicle: a kept one is kept from now again, else it takes a free slot, or the slot
    // kept longest (the first on equal times).
    static void KeepVehicle(CVehicle* vehicle);
    static bool IsKeptVehicle(const CVehicle* vehicle);
    // Takes the vehicle out of the slots traffic keeps vehicles in, before it is deleted.
    static void ForgetKeptVehicle(CVehicle* vehicle);
    // Appends the model to the class's list; a class outside 0..6 or a full list refuses (traced).
    static void AddModelToClass(int32_t modelId, int32_t vehicleClass);
    // The model at the class's cursor, the cursor then moved on by a random step and wrapped; -1
    // for a class outside 0..6 or one without models (told to the debug output).
    static int32_t ChooseCarModel(int32_t vehicleClass);
    // A model by the zone's density record (its values 1..16, the cumulative shares out of 1000 of
    // the car classes 0..5, the police and the gangs 0..8, the rest class 6), its class code in
    // `classCode`; the choice is made again while it gives no loaded model. The police's and the
    // gangs' own model choices come with the random traffic: until then those shares give no
    // model. -1 when a few choices in a row give none, so that a zone without loaded models cannot
    // keep the caller choosing.
    static int32_t ChooseModelByZone(const CZoneDensity& densities, int32_t& classCode);
    // Creates random cars around the player; per frame.
    static void SpawnTraffic();
    // Removes far or stuck random vehicles; per frame.
    static void RemoveDistantVehicles();
    // Removes the vehicle when traffic no longer needs it; the removal comes with the traffic, so
    // far every vehicle stays.
    static void RemoveVehicleIfUnneeded(CVehicle* vehicle);
    // The fixed rectangle of the map where cars never freeze at rest: -342 <= x < -219 and
    // -677 <= y < -580.
    static bool IsInFixedRectangle(float x, float y);
};
