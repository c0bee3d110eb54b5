// CPlane: the aircraft over the city. They are scenery that follows recorded flight paths as a pure
// function of the game clock, so they need no physics and nothing of them is saved: three airliners
// (model 140) on the airport circuit, three light aircraft (model 141) on a second loop, and the
// scripts' two light aircraft on open paths of their own (the incoming one and the drop-off one).
// A rocket brings a light aircraft down.
#pragma once

#include <cstdint>

#include "vehicles/PathPoints.h"
#include "vehicles/Vehicle.h"

// CFlightPathPoint: one point of a flight path.
struct CFlightPathPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float distance = 0.0f;  // the horizontal length of the path before the point
    uint8_t onGround = 0;   // only set on the airport path
};

class CPlane : public CVehicle
{
public:
    static constexpr int32_t kAirlinerModel = 140;
    static constexpr int32_t kLightAircraftModel = 141;
    static constexpr int32_t kPathSlots = 3;       // aircraft on each of the two loops
    static constexpr int32_t kAirportStages = 6;   // five stages and the end marker
    static constexpr uint32_t kLoopCycle = 524288;  // ms of game time once round a loop
    static constexpr uint32_t kSlotSpacing = 174762;  // ms between the aircraft of a loop
    static constexpr uint32_t kIncomingCycle = 131072;
    static constexpr uint32_t kIncomingArrival = 128072;
    static constexpr uint32_t kDropOffCycle = 524288;
    static constexpr uint32_t kDropOffArrival = 521288;
    static constexpr int32_t kMaxPathPoints = 1000000;  // no path file holds more than this

    // The paths, by the order of their files.
    enum : int32_t
    {
        PATH_AIRPORT = 0,  // "data\paths\flight.dat", looping
        PATH_LOOP = 1,     // "data\paths\flight2.dat", looping
        PATH_INCOMING = 2, // "data\paths\flight3.dat", open
        PATH_DROP_OFF = 3, // "data\paths\flight4.dat", open
        PATH_COUNT = 4,
    };

    // The script aircraft's state.
    enum : int32_t
    {
        SCRIPT_PLANE_NONE = 0,
        SCRIPT_PLANE_FLYING = 1,
        SCRIPT_PLANE_SHOT_DOWN = 2,
        SCRIPT_PLANE_ARRIVED = 3,
    };

    struct FlightPath
    {
        CFlightPathPoint* points = nullptr;  // null while the path is not loaded
        int32_t count = 0;
        float total = 0.0f;  // a looping path's includes the segment back to point 0
    };

    // One of the scripts' two light aircraft.
    struct ScriptPlane
    {
        float duration = 0.0f;  // total length x 0.02
        float distance = 0.0f;
        float speed = 0.0f;
        int32_t state = SCRIPT_PLANE_NONE;
        uint32_t startTime = 0;   // game ms at its creation
        CPlane* plane = nullptr;  // watched
    };

    // ---- the aircraft ----------------------------------------------------------------------------
    int16_t m_nPathSlot = 0;  // which of its loop's three aircraft it is; 0 for the script's two
    int16_t m_nFar = 0;       // 1 beyond 300 units of the camera (horizontally), set by every full step
    int16_t m_nSegment = 0;   // the path point its segment starts at; where the next search begins
    // Where the searches for its two points ahead begin, kept as they move on, so that a step
    // costs the same on a path of many short segments.
    int16_t m_anAheadSegments[2] = {};
    float m_fStepSpeed = 0.0f;         // the speed value / 60
    uint32_t m_nDestructionFrame = 0;  // frame counter when the rocket hit
    uint8_t m_bDestroyed = 0;
    uint8_t m_bIncoming = 0;
    uint8_t m_bDropOff = 0;

    // Kind 4, status 9, the model's handling, the model's instance; never collides, listed with the
    // big entities, seen from every level.
    CPlane(int32_t modelIndex, uint8_t creationType);
    ~CPlane() override;

    // ---- entity operations -------------------------------------------------------------------------
    void AssignModel(int32_t model) override { CVehicle::AssignModel(model); }
    void StepLogic() override;
    // The nose lights when the nose faces the camera, and the blinking tail light.
    void PrepareDraw() override;
    // The world step takes it out and deletes it.
    void MarkForDeletion() override { flags.removeOnUpdate = true; }

    // ---- the paths ---------------------------------------------------------------------------------
    static FlightPath paths[PATH_COUNT];
    static float takeOffDistance;  // -1 when the airport path has no change from ground to air
    static float landingDistance;  // -1 when it has none from air to ground
    static CSpeedStage airportStages[kAirportStages];
    static float airportCycleTime;  // profile time units
    static float airportDistance[kPathSlots];
    static float airportPreviousDistance[kPathSlots];
    static float airportSpeed[kPathSlots];
    static float loopDuration;
    static float loopDistance[kPathSlots];
    static float loopSpeed[kPathSlots];
    static ScriptPlane incoming;
    static ScriptPlane dropOff;
    static uint8_t debrisCounter[2];  // for the airliner and the light aircraft

    // Reads a path file into a new point array and gives it its distances (a looping path's last
    // point adds the way back to point 0 to the total); null when the file is refused.
    static CFlightPathPoint* LoadFlightPath(const char* fileName, int32_t& count, float& totalLength, bool looping);
    // Reads the paths not yet loaded (the airport path's points put on the ground below them and
    // its speed profile built) and creates the six path aircraft; level load, re-initialise, after
    // a saved game was read.
    static void InitPlanes();
    // Frees the four paths; game shutdown.
    static void FreeFlightPaths();
    // The aircraft's distances along their paths from the game clock; per frame, before the world
    // steps the vehicles. Nothing while a replay plays back.
    static void UpdatePathDistances();
    // A rocket at the point within 5 of a light aircraft that is not yet destroyed brings it down
    // (airliners are not hit); true when one was.
    static bool TestProjectileAgainstPlanes(const CVector& point);

    // ---- the scripts' aircraft -------------------------------------------------------------------
    // A new incoming (drop-off) light aircraft, replacing one that still flies.
    static void CreateIncomingCesna();
    static void CreateDropOffCesna();
    static bool IncomingCesnaArrived() { return incoming.state == SCRIPT_PLANE_ARRIVED; }
    static bool IncomingCesnaDestroyed() { return incoming.state == SCRIPT_PLANE_SHOT_DOWN; }
    static bool DropOffCesnaDestroyed() { return dropOff.state == SCRIPT_PLANE_SHOT_DOWN; }
    // The aircraft's position; `point` is left as it is while there is none.
    static void GetIncomingCesnaPosition(CVector& point);
    static void GetDropOffCesnaPosition(CVector& point);

private:
    // The parts of StepLogic.
    void StepDestruction();
    void FlyAirportPath();
    void FlyLightAircraftPath();
    void PickLevelOfDetail();
    // Places the aircraft from the points at d, ahead and further ahead on its path.
    void PlaceOnPath(const CVector& a, const CVector& b, const CVector& c, float lift, float pitch, bool onGround,
                     float speedValue);
    // A new model-141 aircraft of the script, in the world; null when the pool is full.
    static CPlane* CreateScriptPlane(ScriptPlane& script, bool incomingFlag);
};
