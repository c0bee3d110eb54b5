// The argument buffer as the command families read it: slot i as an int or a float, and the
// subjects their operands name (a player record with its ped, a ped, a vehicle, an object).
#pragma once

#include <bit>
#include <cstdint>

#include "core/Vector.h"
#include "script/TheScripts.h"

class CEntity;
class CObject;
class CPed;
class CPhysicalEntity;
class CPlayerState;
class CVehicle;

namespace script {

inline int32_t IntArg(int i)
{
    return CTheScripts::scriptArgs[i];
}

inline float FloatArg(int i)
{
    return std::bit_cast<float>(CTheScripts::scriptArgs[i]);
}

inline void SetIntArg(int i, int32_t value)
{
    CTheScripts::scriptArgs[i] = value;
}

inline void SetFloatArg(int i, float value)
{
    CTheScripts::scriptArgs[i] = std::bit_cast<int32_t>(value);
}

// Three float slots from `first` as a point.
inline CVector PointArg(int first)
{
    return CVector(FloatArg(first), FloatArg(first + 1), FloatArg(first + 2));
}

// A z of -100 or less stands for the ground's height at (x, y).
float GroundZ(float x, float y, float z);

// The player record of a player operand while it has a ped; null, traced through the thread, for
// a number outside 0..3 or a record without a ped.
CPlayerState* PlayerOfOperand(const CScriptThread& thread, int32_t player);
// The ped, vehicle or object of a handle operand; null, traced, for a handle that names none.
CPed* PedOfOperand(const CScriptThread& thread, int32_t handle);
CVehicle* VehicleOfOperand(const CScriptThread& thread, int32_t handle);
CObject* ObjectOfOperand(const CScriptThread& thread, int32_t handle);

// The ped's vehicle while it sits in one; null on foot.
CVehicle* SeatedVehicle(const CPed* ped);
// The entity that stands for the ped's place: its vehicle while in one, else the ped.
CPhysicalEntity* PlaceEntity(CPed* ped);
// Degrees 0..360 of an entity's forward axis.
float HeadingDegrees(const CEntity* entity);
// A ped on foot faces the heading (radians) at once, its current and wanted heading with it; one
// in a vehicle is left as it is.
void FaceHeading(CPed* ped, float heading);
// A ped on foot turned to face the point (x, y).
void FacePoint(CPed* ped, float x, float y);

// Takes the ped out of its vehicle (a driver leaves it abandoned) and puts it on foot at the point
// (z -100 or less: on the ground), idle, the place cleared around it. The player's form tells the
// audio that the player left a vehicle; the character's form instead stops the vehicle left
// behind and forgets the ped's stored state.
enum class WarpForm : uint8_t
{
    Player,
    Character,
};
void WarpPedFromVehicleToPoint(CPed* ped, float x, float y, float z, WarpForm form = WarpForm::Player);

}  // namespace script
