// The mission's peds and vehicles as the character and vehicle commands make them, take them from
// the random world, give them back and delete them, with the counters and the mission cleanup
// list kept in step.
#pragma once

#include <cstdint>

class CEntity;
class CPed;
class CZone;
class CScriptThread;
class CVector;
class CVehicle;

namespace script {

// The area of the random-ped and random-car walks: the rectangle with its corners in any order,
// or the zone when one is named.
struct WalkArea
{
    const CZone* zone = nullptr;
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;

    bool Contains(const CVector& at) const;
};

// A mission thread notes the handle on its cleanup list, or takes it off; other threads do
// neither.
void TakeForMission(const CScriptThread& thread, int32_t handle, uint8_t kind);
void GiveUpFromMission(const CScriptThread& thread, int32_t handle, uint8_t kind);

// A mission ped (creator 2) of the type and model at the point, not in the world yet: ped type 6
// makes a policeman (models 1..4 its kinds 0, 2, 1, 3), 16 and 17 a rescue worker, any other type
// a civilian of the model. Null, traced, for a model of a used object the script does not name, a
// ped type outside 0..22, a model outside 0..5499 or without a ped model record, and a full pool.
CPed* CreateMissionPed(const CScriptThread& thread, int32_t pedType, int32_t modelOperand, const CVector& at);
// Into the world at its position's level, counted as a mission ped, and for a mission thread on
// its cleanup list.
void AddMissionPed(const CScriptThread& thread, CPed* ped);
// Out of its vehicle: a driver leaves it without one (a vehicle whose doors let nobody in is
// unlocked, a law car driven by a policeman has no officer aboard any more), a passenger leaves
// its seat. Nothing on foot.
void RemovePedFromVehicle(CPed* ped);
// Out of its vehicle, forgotten by the world, deleted; a mission ped counted off, and off a
// mission thread's cleanup list.
void DeleteMissionPed(const CScriptThread& thread, CPed* ped);

// CHAR_WANDER_DIR's direction: 0..7 as it is, any other value a random one of 0..6.
int32_t WanderDirection(int32_t operand);
// SET_CHAR_SAY's comment: 126 for 95 and 96, 120 for 101, 161, 162 and 163 for 103, 104 and 105;
// CPed::kNoComment (nothing said) for any other value.
int16_t SayComment(int32_t what);

// A mission vehicle of the model at the point (z -100 or less on the ground, the centre height
// above it): a boat for a boat model, a car for any other but a bike; no driver, kept from every
// clean-up, its place cleared, in the world at its level, for a mission thread on its cleanup
// list. Null, traced, for a model of a used object the script does not name, a model outside
// 0..5499 or without a vehicle record, a bike model and a full pool.
CVehicle* CreateMissionVehicle(const CScriptThread& thread, int32_t modelOperand, float x, float y, float z);
// A model a car park takes; `known` whether it lies in 90..155 at all.
bool IsCarParkModel(int32_t model, bool& known);

// The seat is one of the vehicle's passenger seats (0 .. seats - 1) and empty.
bool IsPassengerSeatFree(const CVehicle* vehicle, int32_t seat);
// The bounding sphere of the entity's collision model is in the camera's view.
bool IsEntityOnScreen(const CEntity* entity);
// The vehicle's go-to-coordinates missions: along a road route when one is found, else straight;
// driven with full physics, engine on, at no more than the go-to cruise speed.
void SendVehicleToPoint(CVehicle* vehicle, const CVector& point, int8_t routeMission, int8_t directMission);

}  // namespace script
