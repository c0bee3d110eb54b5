// CVehicleAI: the driving AI of vehicles. The per-frame mission update switches a car between the
// far and close forms of its mission, gives chases up, hands cars back to traffic, lets a law
// car's crew out and starts the short manoeuvres that free a blocked car (VehicleAI.cpp); simple
// cars are moved along their road curves (VehicleAISimpleCar.cpp); physics cars and boats are
// steered (VehicleAISteering.cpp) by what lies around them (VehicleAIObstacles.cpp).
#pragma once

#include <cstdint>

class CBoat;
class CEntity;
class CVector;
class CVector2D;
class CVehicle;
class CPtrNodeList;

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
    // A police car's crew, once per car (m_bLawCrewMade): 107 and 117 a driver and passengers in
    // seats 0..2; 116, 122 and 123 a driver, with a passenger in seat 0 above wanted level 1;
    // other models none.
    static void SetUpLawCrew(CVehicle* vehicle);
    // The ambulance's crew: a driver and a passenger in seat 1; the fire engine's: a driver and a
    // passenger in seat 0.
    static void SetUpCrewDriverAndSeat1(CVehicle* vehicle);
    static void SetUpCrewDriverAndSeat0(CVehicle* vehicle);
    // The time the pursued player's vehicle has stood slower than the threshold, counted in the
    // chasing car (held at its largest value); 0 while the player is on foot or faster.
    static void UpdateStoppedPlayerTime(CVehicle* vehicle, const CVehicle* playerVehicle, float threshold);
    // The player has stood long enough (or is on foot, or overturned) for a law crew to get out.
    static bool PlayerHasStopped(const CVehicle* vehicle, const CVehicle* playerVehicle, float threshold);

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

    // ---- physics cars and boats (VehicleAISteering.cpp) -----------------------------------------
    // Headings are the angle of a direction's x and y (ArcTangentXY); a steer above 0 turns left.
    // The outs of the controllers are the steer angle, the gas (-1..1), the brake (0..1) and the
    // handbrake.

    // The steering, gas, brake and handbrake of an AI car with full physics (status 3) for the
    // frame: the temporary action's while one runs (it ends once its end time is past), else the
    // mission's. Missions 7 and 14 have no controller for a car: it gets no gas, no brake and
    // straight wheels.
    static void ControlPhysicsCar(CVehicle* vehicle);
    // The mission's controller: braked with the handbrake (0, 10, 11), along the road (the road
    // missions), at a point (the direct missions), ahead of a moving goal, or stopping beside it.
    // Missions 7 and 14 leave the outs as they are.
    static void SteerByMission(CVehicle* vehicle, float& steer, float& gas, float& brake, bool& handbrake);
    // Along the lanes of the road graph: on to the next curve once the current link's point is
    // reached (a finished route turns 8 and 12 into 9 and 13, with all inputs 0 for the frame), the
    // aim sliding back along the link as the car nears it, the speed lowered for what lies ahead,
    // lights and raised bridges, sharp aims and sharp bends.
    static void FollowRoad(CVehicle* vehicle, float& steer, float& gas, float& brake, bool& handbrake);
    // Straight at (x, y), round obstacles with drive style 2 (the entity driven at is not one), the
    // handbrake pulled for a sharp turn at speed.
    static void SteerToPoint(CVehicle* vehicle, CEntity* entity, float x, float y, float& steer, float& gas,
                             float& brake, bool& handbrake);
    // At the point a goal at (x, y) moving at (vx, vy) a step (at most 0.13 counted) will reach in a
    // second, as an aggressive driver; within 5.0 of it the car turns to stopping beside the goal
    // (mission 6, or 19 from 18).
    static void InterceptPoint(CVehicle* vehicle, float x, float y, float vx, float vy, float& steer, float& gas,
                               float& brake, bool& handbrake);
    // A hard stop with the handbrake beside the goal; beyond 10.0 the car chases again (5, or 18
    // from 19); a law crew gets out once car and goal stand (the player long enough).
    static void StopNextTo(CVehicle* vehicle, float x, float y, float vx, float vy, float& steer, float& gas,
                           float& brake, bool& handbrake);
    // The controller of an AI boat: with no mission its own steer, gas and brake go to 0; on its
    // go-to mission (14) it steers at the destination and holds the cruise speed; the boat's values
    // then become the vehicle's inputs, the handbrake off.
    static void ControlBoat(CBoat* boat);

    // ---- what lies around a car (VehicleAIObstacles.cpp) ----------------------------------------
    // The scans look at the world's sectors under a box about the car, each entity once (a new scan
    // mark each), only entities that collide. A car's box is its model's collision box: half width
    // its largest x, front its largest y, back its smallest y.

    // The speed (in cruise-speed units) a careful driver (styles 0 and 1) may drive for the cars and
    // peds within 11.0: the cruise speed for styles 2 and 3, unscanned. The peds in the way are
    // warned, and the car is marked as scanned (m_bAvoidanceSeen).
    static float GetObstacleSpeed(CVehicle* vehicle);
    // The same scan of the peds only, for a car its AI did not scan: they react, the speed found and
    // the slowed-for-a-ped bit are dropped, and the car is marked as scanned.
    static void WarnPedsAhead(CVehicle* vehicle);
    // The vehicles of the list whose bounding-sphere centre lies in the box (min x, min y, max x,
    // max y) and within 5.0 in z of the car: ReactToCarAhead each.
    static void ScanCarsInList(const CPtrNodeList& list, CVehicle* vehicle, const float box[4], float& limit,
                               float cruiseSpeed);
    // The peds of the list in the box and within 4.0 in z ahead of the car's front in its path: they
    // step aside, dive, flee or (the player) watch it pass, and a careful driver slows for them and
    // waits 3000 ms for one less than 2.0 ahead.
    static void ScanPedsInList(const CPtrNodeList& list, CVehicle* vehicle, const float box[4], float& limit,
                               float cruiseSpeed);
    // The limit for the other vehicle ahead by the time to meet it driving at the cruise speed (the
    // car's slowed-for-a-car bit set under a second); two cars stuck facing each other for 15 s are
    // freed by the one earlier in the vehicle pool, which drives round the other.
    static void ReactToCarAhead(CVehicle* other, CVehicle* vehicle, float& limit, float cruiseSpeed);
    // The earliest time in 0..1 (seconds) at which a corner of A's footprint (on its direction),
    // moving at `velocity` (units a second, x and y) against B, is inside B's footprint (on its
    // direction); 1.0 when none gets there in that time.
    static float TimeToOverlap(const CVehicle* a, const CVehicle* b, const CVector2D& velocity,
                               const CVector2D& directionA, const CVector2D& directionB);
    // The heading, in -pi..pi, to drive at instead of `wanted` past the vehicles, peds, lamps,
    // traffic lights and trees within 12 to 24 (by speed) that the car closes on, in one pass of the
    // scan; the ignored entity (the one driven at, or null) does not count. With obstacles more than
    // a quarter turn off both ways, half-way between the wanted and the current heading.
    static float SteerAroundObstacles(CVehicle* vehicle, CEntity* ignored, float wanted, float heading);
};
