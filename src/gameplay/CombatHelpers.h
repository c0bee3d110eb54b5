// Small helpers the weapons, the explosions and the fires share: the entity kinds they tell apart,
// the headings they fire along, the watched pointers of their records and the random fractions of
// their effects.
#pragma once

#include <cmath>

#include "core/Random.h"
#include "peds/Ped.h"
#include "vehicles/Vehicle.h"
#include "world/Entity.h"

namespace combat {

inline CPed* AsPed(CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_PED ? static_cast<CPed*>(entity) : nullptr;
}

inline CVehicle* AsVehicle(CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_VEHICLE ? static_cast<CVehicle*>(entity) : nullptr;
}

inline bool IsPlayerPed(const CEntity* entity)
{
    return entity && entity->type == ENTITY_TYPE_PED && static_cast<const CPed*>(entity)->IsPlayer();
}

inline CVector Horizontal(const CVector& v)
{
    return CVector(v.x, v.y, 0.0f);
}

// The unit vector of the horizontal part, (0, 0, 0) when there is none.
inline CVector HorizontalUnit(const CVector& v)
{
    const CVector h = Horizontal(v);
    const float length = h.Magnitude();
    return length > 0.0f ? h * (1.0f / length) : CVector();
}

// The entity's heading: the angle of its forward axis, 0 along +y, growing toward -x.
inline float HeadingOf(const CEntity& entity)
{
    const CVector& forward = entity.matrix.GetForward();
    return std::atan2(-forward.x, forward.y);
}

inline CVector HeadingDirection(float heading)
{
    return CVector(-std::sin(heading), std::cos(heading), 0.0f);
}

// HeadingDirection(HeadingOf(entity)) without the turn to an angle and back: the level part of
// the forward vector made unit (the angle's way only when the forward vector stands upright).
inline CVector HeadingDirectionOf(const CEntity& entity)
{
    const CVector& forward = entity.matrix.GetForward();
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    if (!(length > 0.0f))
        return HeadingDirection(HeadingOf(entity));
    return CVector(forward.x / length, forward.y / length, 0.0f);
}

// The ped's target entity, at which it aims its attacks (its seek entity); null for a shooter that
// is no ped.
inline CEntity* TargetOf(CEntity* shooter)
{
    const CPed* ped = AsPed(shooter);
    return ped ? ped->m_pSeekEntity : nullptr;
}

// A record's watched pointer takes the entity (none for null).
inline void Watch(CEntity* entity, CEntity*& variable)
{
    variable = entity;
    if (entity)
        entity->WatchPointer(&variable);
}

// random / 32768: 0 up to 1.
inline float RandomFraction()
{
    return static_cast<float>(GetRandomNumber()) / 32768.0f;
}

}  // namespace combat
