// CVehicleAI: the driving AI of vehicles. The per-frame mission update switches a car between the
// far and close forms of its mission, gives chases up, hands cars back to traffic, lets a law
// car's crew out and starts the short manoeuvres that free a blocked car (VehicleAI.cpp); simple
// cars are moved along their road curves (VehicleAISimpleCar.cpp).
#pragma once

#include <cstdint>

class CVector;
class CVehicle;

class CVehicleAI
{
public:
    // Distances of the mission update (horizontal unless said otherwise).
    static constexpr float kCloseInDistance = 30.0f;
    static constexpr float kLawGiveUpDistance = 50.0f;
    static constexpr float kGiveUpDistance = 35.0f;
    static constexpr float kCrewOutDistance = 10.0f;
    static constexpr float kMovingSpeedSqr = 0.000324f;  // horizontal speed squared
    static constexpr uint16_t kStoppedPlayerTime = 2501;  // ms before the crew gets out

    // ---- the per-frame mission update (VehicleAI.cpp) --------------------------------------------
    // The mission's step of the frame for a car of any status; the car's frame calls it for its
    // simple (2) and physics (3) cars.
    static void UpdateMission(CVehicle* vehicle);

    // Ordinary traffic again: the cruise mission, no temporary action, blocked-check and
    // last-moved times now.
    static void SetCruiseMission(CVehicle* vehicle);
    // The ram (A, mission 15) or intercept (B, 17) of the target vehicle (watched), the engine on
    // and a cruise speed below 7 raised to 6.
    static void StartTargetMissionA(CVehicle* vehicle, CVehicle* target);
    static void StartTargetMissionB(CVehicle* vehicle, CVehicle* target);
    // The car drives to the point as a physics car at 20, along a route when one is found (8),
    // else straight (9); a car already on 8 or 9 only takes a point that moved more than 2.0 in x
    // or y as its destination. The distance from the car to the point.
    static float GoToCoordinates(CVehicle* vehicle, const CVector& point);
    // The chase mission (CarMission) a law car starts at the player's wanted level: the sideswipe
    // (2) more often the higher the level, else the intercept (4).
    static int8_t ChooseChaseMission();
    // A chasing law car's cruise speed at the player's wanted level: 12..15, 25, 34, then 0.9,
    // 1.2, 1.25 and 1.3 times 60 x the handling's top speed for levels 3..6 (held to 127); else 0.
    static int32_t GetLawCruiseSpeed(CVehicle* vehicle);
    // At wanted levels 1 and 2 the law car slows as it nears the player (3D distance), more when
    // the player is on foot.
    static void SetLawCruiseSpeedByDistance(CVehicle* vehicle);
    // The car counts as blocked from now (it waits at a light or a closed road).
    static void ResetBlockedTime(CVehicle* vehicle);
    // The random traffic ahead of the vehicle with its siren on yields: a car driving ahead the
    // same way swerves aside as a physics car, one coming the other way waits.
    static void MakeTrafficGiveWay(CVehicle* vehicle);
    // The driver gets out (the ambulance's driver says so), then every passenger.
    static void CrewLeaveVehicle(CVehicle* vehicle);
    // The speed (in cruise-speed units) the car may drive for what lies ahead of it: until the
    // obstacle scan comes, the cruise speed.
    static float GetObstacleSpeed(CVehicle* vehicle);

    // ---- simple cars (VehicleAISimpleCar.cpp) ----------------------------------------------------
    // A simple car (status 2) moved along its road curve: it waits out a wait, its rail speed
    // follows what lights and traffic allow, it steps on when its curve time is up, and it is set
    // on the road at its point of the curve.
    static void DriveSimpleCar(CVehicle* vehicle);
    // The rail speed towards the speed allowed: 0 at a red light or a raised bridge, else the
    // obstacle speed; it falls by 0.5 a step unit (at once below 0.1) and rises by 0.05.
    static void UpdateRailSpeed(CVehicle* vehicle);
    // The car's matrix and position from its new front point: the rear 3.0 behind it towards the
    // old rear, both set on the ground below (the stored triangles first), the car pitched between.
    static void PlaceSimpleCarOnRoad(CVehicle* vehicle, const CVector& front);

    // ---- the car's frame calls these; each does nothing yet --------------------------------------
    // Steering, gas, brake and handbrake of an AI car with full physics (status 3).
    static void ControlPhysicsCar(CVehicle* vehicle);
    // The peds in the car's way are warned (the avoidance scan of a car its AI did not scan for).
    static void WarnPedsAhead(CVehicle* vehicle);
};
