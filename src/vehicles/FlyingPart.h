// A part torn from a vehicle (a car's door, bonnet or wheel, a helicopter's rotor): a copy of the
// part's visible atomic on a frame of its own where the part stands in the world, held by a new
// temporary object of the model that falls and collides as a loose part does (mass 10, turn mass
// 25, elasticity 0.1, the buoyancy of its mass), counted among the temporary objects. The caller
// sets its air resistance, speeds and removal time and adds it to the world.
#pragma once

#include <cstdint>

class CObject;

namespace kit {
struct Atomic;
struct Frame;
}  // namespace kit

namespace flyingpart {

// Null (nothing made) when the atomic cannot be copied or no frame or object record is left.
CObject* Make(kit::Atomic* visible, kit::Frame* frame, int32_t model);

}  // namespace flyingpart
