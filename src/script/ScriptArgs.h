// The argument buffer as the command families read it: slot i as an int or a float, and the
// subjects their operands name (a player record with its ped, a ped, a vehicle, an object).
#pragma once

#include <bit>
#include <cstdint>

#include "core/Vector.h"
#include "script/TheScripts.h"

class CObject;
class CPed;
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

// Takes the ped out of its vehicle (a driver leaves it abandoned) and puts it on foot at the point
// (z -100 or less: on the ground), idle, the place cleared around it.
void WarpPedFromVehicleToPoint(CPed* ped, float x, float y, float z);

}  // namespace script
