// EffectId: the owner id of an effect kept across frames (a static shadow, a corona): often the
// owner's address plus a small number, so it is as wide as a pointer and two owners never share
// one. 0 is no owner.
#pragma once

#include <cstdint>

using EffectId = uintptr_t;

// The id of an owner's effect `number`.
inline EffectId EffectIdOf(const void* owner, uintptr_t number = 0)
{
    return reinterpret_cast<uintptr_t>(owner) + number;
}
