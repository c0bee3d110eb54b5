// CTraffic: the random traffic around the player (its counts, its making and removal, the kept
// vehicles), and the car models it chooses from per vehicle class.
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "core/Vector2D.h"

class CAutoDriver;
class CVehicle;
struct CZoneDensity;

// What random traffic asks of the camera and the cutscenes, which stand above it. The game sets it
// at start-up; unset, the distance factor is 1.0, no cutscene runs, the camera stands at the centre
// of the world looking ahead along +y and level, it looks neither aside nor behind and sees nothing.
struct CTrafficLinks
{
    // The camera's distance factor k (as the population's: 70 over the field of view, a third
    // more in the widescreen setting, 1.0 during cutscenes).
    float (*getDistanceFactor)() = nullptr;
    bool (*isCutsceneRunning)() = nullptr;
    // The camera's forward axis and position.
    CVector (*getCameraForward)() = nullptr;
    CVector (*getCameraPosition)() = nullptr;
    // The active view looks left, right or behind this frame.
    bool (*isCameraLookingAround)() = nullptr;
    // The camera's look direction: 0 behind, 1 left, 2 right, 3 ahead.
    int32_t (*getCameraLookDirection)() = nullptr;
    // The camera sees the sphere (unset: it sees nothing).
    bool (*isSphereVisible)(const CVector& centre, float radius) = nullptr;

    static constexpr int32_t kLookBehind = 0;
    static constexpr int32_t kLookAhead = 3;

    float DistanceFactor() const { return getDistanceFactor ? getDistanceFactor() : 1.0f; }
    bool IsCutsceneRunning() const { return isCutsceneRunning && isCutsceneRunning(); }
    CVector CameraForward() const { return getCameraForward ? getCameraForward() : CVector(0.0f, 1.0f, 0.0f); }
    // `centre` where the link is unset.
    CVector CameraPosition(const CVector& centre) const { return getCameraPosition ? getCameraPosition() : centre; }
    bool IsCameraLookingAround() const { return isCameraLookingAround && isCameraLookingAround(); }
    int32_t CameraLookDirection() const { return getCameraLookDirection ? getCameraLookDirection() : kLookAhead; }
    bool IsSphereVisible(const CVector& centre, float radius) const
    {
        return isSphereVisible && isSphereVisible(centre, radius);
    }
};

class CTraffic
{
public:
    static constexpr int32_t kNumClasses = 7;       // poorfamily .. taxi
    static constexpr int32_t kClassCapacity = 256;  // model ids per class
    // Class codes of the zone choice beyond the car classes: the gangs 0..8 and the police.
    static constexpr int32_t kFirstGangClass = 8;
    static constexpr int32_t kLawClass = 17;
    // Random traffic is made while fewer than this many random cars live.
    static constexpr int32_t kTrafficCeiling = 30;
    static constexpr int8_t kInitialFillFrames = 2;
    static constexpr int32_t kInitialFillCars = 50;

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
    // The density settings file's car factor (0.5..3.0) and the most counted vehicles it allows,
    // int(12.0 x the factor); set by LoadDensitySettings at every level load, which comes before
    // Init, so only Shutdown puts them back to 1.0 and 12.
    static constexpr int32_t kDefaultMaximumCars = 12;
    static float carDensityFactor;
    static int32_t maximumCars;
    // The two vehicles peds took or got into last, which traffic removal leaves alone, with the
    // game ms each was kept at; null where none (watched).
    static CVehicle* keptVehicles[2];
    static uint32_t keptTimes[2];
    // The scripts' factor on the wanted number of cars (1.0).
    static float densityMultiplier;
    // Frames before the first mass generation of a game; then 0.
    static int8_t initialFillCountdown;
    // Game ms at which the last random police car was made (0 not yet), and the last ambulance and
    // fire engine sent.
    static uint32_t lastPoliceCarTime;
    static uint32_t lastAmbulanceTime;
    static uint32_t lastFireEngineTime;

    static void SetLinks(const CTrafficLinks& links);
    static const CTrafficLinks& GetLinks() { return sLinks; }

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
    // the car classes 0..5, the police (class code 17) and the gangs 0..8 (codes 8..16), the rest
    // class 6), its class code in `classCode`; the choice is made again while it gives no loaded
    // model. -1 when 16 choices in a row give none, so that a zone without loaded models cannot
    // keep the caller choosing.
    static int32_t ChooseModelByZone(const CZoneDensity& densities, int32_t& classCode);
    // The police car for the player's wanted record: 117 (one in 16, else 116) where the level-4
    // units are needed and 117 and ped model 2 are loaded, 107 for level 5 with ped model 3, 123 or
    // 122 (even chances) for level 6 with ped model 4; else, and without a player, 116.
    static int32_t ChooseLawModel();
    // The gang's car model once both its ped models (10 + 2g, 11 + 2g) are loaded; else -1, and
    // -1 for a gang outside 0..8.
    static int32_t ChooseGangModel(int32_t gang);
    // The vehicles of the model in the vehicle pool.
    static int32_t CountVehiclesOfModel(int32_t modelId);
    // The vehicles that limit traffic: traffic, law (so a random car with a law officer aboard
    // counts twice), mission and parked vehicles, and the ambulances and fire engines on duty.
    static int32_t CountedVehicles();
    // Per frame, except while a cutscene runs: below 30 random cars, the second frame of a game
    // tries 50 cars at once (and starts the car generators' forced countdown of 20), every later
    // frame one; the emergency dispatch runs each time the game clock passes a multiple of 4096 ms.
    static void SpawnTraffic();
    // One try at a random car on a road around the player, in a band ahead of the camera or of
    // the player's vehicle or behind it, by the frame. Every failed test leaves no car.
    static void GenerateOneCar();
    // Per frame: every vehicle, last pool slot first, through RemoveVehicleIfUnneeded; a road-block
    // car still there within 51.0 of the centre of the world gets its officers.
    static void RemoveDistantVehicles();
    // Deletes the vehicle when traffic no longer needs it: far from the centre of the world (50.0,
    // or 130.0 x k when it is seen or may soon be, 1.5 times that for a road-block car; one still in
    // view only starts fading and goes once faded), stuck out of view more than 25.0 away for over
    // 5 s, or a wreck older than 60 s more than 7.5 away out of view. Kept, exempt, unremovable,
    // hooked and garaged vehicles stay (the wreck rule asks only the garage).
    static void RemoveVehicleIfUnneeded(CVehicle* vehicle);
    // Every 4096 ms of game time: an ambulance for two injured peds or more, one of them within 30.0
    // of the player, and a fire engine for three fires or more, one within 30.0, each while none of
    // its kind is on duty, fewer than two of its model exist and 30000 ms (ambulance) or 35000 ms
    // (fire engine) have passed since the last; its models are asked for first. Nothing for a
    // wanted level above 3 or while the vehicles that limit traffic pass its maximum.
    static void DispatchEmergencyServices();
    // Creates the ambulance (106) or fire engine (97) on a free road crossing the circle of 120
    // round the centre of the world (the first four of five searches), facing the target, on the
    // ground there, with its crew, on duty and its siren on, sent along a route to the target
    // (mission 8) or, without one, straight at it (9). False, with nothing made, when no place,
    // no ground or no room in the vehicle pool was found.
    static bool CreateEmergencyVehicle(int32_t model, float targetX, float targetY, float targetZ);
    // Both kept-vehicle slots empty.
    static void ClearKeptVehicles();
    // The fixed rectangle of the map where cars never freeze at rest: -342 <= x < -219 and
    // -677 <= y < -580.
    static bool IsInFixedRectangle(float x, float y);

    // ---- stepping along the car roads (TrafficRoads.cpp) -------------------------------------------
    // A car drives one curve at a time, from the middle of its current road link round its current
    // node to the middle of its next link. These move it on when a curve is done, put it onto the
    // graph, and give it a destination with a route.

    // The car has finished its curve: the next node by its mission (towards the player for 2 and
    // 4, the target for 15 and 17, along the route for 8 and 12, at random for the rest). True only
    // when the route step found the route finished. A driving state that does not fit the graph
    // (a loaded or scripted one) is attached anew instead of stepped.
    static bool PickNextNode(CVehicle* vehicle);
    // The cruise step: a random turn the car's lane allows, round a dead end or a switched-off
    // road only when it came from one; with no way on it turns round and drives as a physics car
    // on a fresh cruise.
    static void StepAtRandom(CVehicle* vehicle);
    // The chase step towards (x, y), the road piece under the goal's vehicle (may be null) giving
    // the destination node; the car keeps its lane.
    static void StepTowardsGoal(CVehicle* vehicle, float x, float y, CVehicle* goal);
    // The route step: the first route node is next (the route planned again when empty); true,
    // without a step, when there is no route at all.
    static bool StepAlongRoute(CVehicle* vehicle);
    // The turn from A through B to C: 4 to the left (sine at least 0.77), 2 to the right (below
    // -0.77), 1 straight on, 0 when two of the nodes stand at one point.
    static uint8_t TurnKind(int32_t nodeA, int32_t nodeB, int32_t nodeC);
    // Onto the graph where the car stands: from the node nearest it facing its forward towards
    // that node's nearest neighbour, or from the neighbour, whichever way the car faces. Off the
    // graph (every node 0) when there is no such pair.
    static void AttachCarToRoadNodes(CVehicle* vehicle);
    // The destination, and a route of at most 8 nodes to it on which the car is put. True when no
    // usable route (two nodes or more) was found: the car is then off the graph.
    static bool SetCarTargetAndRoute(CVehicle* vehicle, float x, float y, float z);
    // The next link (current node to next node) and a current link as if the car had come along
    // another road of the current node. With no link to the next node the car is left off the
    // graph (every node 0).
    static void SetUpLinksAfterJump(CVehicle* vehicle);
    static void SetUpLinksAfterJump(CAutoDriver& driver);
    // The route's first node goes; the others move up.
    static void DropFirstRouteNode(CVehicle* vehicle);
    // The rail speed (at least 0.01 a second) and the present curve's duration by it, the start
    // time moved so that the share of the curve already covered stays the same.
    static void SetRailSpeed(CAutoDriver& driver, float speed);
    // The game ms since the present curve started (negative before it starts). Curve times count
    // round the clock, so that a curve slowed to a crawl may start before the game did.
    static int32_t CurveTimeSpent(const CAutoDriver& driver);
    // The length of the curve from P0 heading d0 to P1 heading d1 (unit directions, ground plane).
    static float CurveLength(const CVector2D& p0, const CVector2D& p1, const CVector2D& d0, const CVector2D& d1);
    // The point at share t (0..1) of that curve and the velocity there (units a second) for a
    // curve of `duration` ms; both with z 0.
    static void CurvePoint(const CVector2D& p0, const CVector2D& p1, const CVector2D& d0, const CVector2D& d1,
                           float t, int32_t duration, CVector& point, CVector& velocity);
    // The present curve of the driving state: the lane points of its current and next links and
    // the travel directions on them.
    static void GetCurve(const CAutoDriver& driver, CVector2D& p0, CVector2D& p1, CVector2D& d0, CVector2D& d1);
    // The driving state's nodes, links, directions and route fit the car graph: the next link joins
    // the current node to the next node and the current link is one of the current node's.
    static bool FitsRoadGraph(const CAutoDriver& driver);
    // The road link of the car link from one node to another; -1 without one.
    static int32_t FindRoadLink(int32_t fromNode, int32_t toNode);
    // The lanes for travel from node A to its neighbour B over the road link: the link's first
    // count when its stored node is B, else the second.
    static int8_t LanesFromTo(int32_t roadLink, int32_t nodeB);
    // The duration (ms, at least 10) of the driving state's present curve at its rail speed.
    static int32_t CurveDuration(const CAutoDriver& driver);

private:
    static CTrafficLinks sLinks;
};
