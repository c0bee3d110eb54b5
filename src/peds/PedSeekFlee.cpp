// Seeking and fleeing: running away from a point or an entity. The flee step itself comes with the
// seeking; until then a fleeing ped keeps its heading.
#include "peds/Ped.h"

#include "core/General.h"
#include "core/Timer.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// The heading away from the point, wrapped and brought within pi of the ped's heading.
float HeadingAwayFrom(const CPed& ped, float x, float y)
{
    const CVector& at = ped.matrix.GetPosition();
    float heading = WrapAngleRadians(AngleBetweenPointsRad(at.x, at.y, x, y));
    if (heading - ped.m_fHeading > kPi)
        heading -= kTwoPi;
    else if (heading - ped.m_fHeading < -kPi)
        heading += kTwoPi;
    return heading;
}

}  // namespace

void CPed::SetFleeFromPosition(const CVector2D& point, uint32_t ms)
{
    if (CTimer::timeInMilliseconds < m_nStateTimer || !IsInControl() || TestPedFlag(PEDFLAG_E0))
        return;
    if (m_nPedState != PED_FLEE_ENTITY) {
        StorePreviousState();
        m_nPedState = PED_FLEE_POS;
        m_nGait = GAIT_RUN;
        m_vecFleePoint = point;
    }
    SetPedFlag(PEDFLAG_D5);
    m_pNextPathNode = nullptr;
    m_nFleeEndTime = CTimer::timeInMilliseconds + ms;
    m_fWantedHeading = HeadingAwayFrom(*this, point.x, point.y);
}

void CPed::SetFleeFromEntity(CEntity* entity, uint32_t ms)
{
    if (!IsInControl() || TestPedFlag(PEDFLAG_E0) || !entity)
        return;
    StorePreviousState();
    m_nPedState = PED_FLEE_ENTITY;
    SetPedFlag(PEDFLAG_D5);
    m_nGait = GAIT_RUN;
    Watch(m_pFleeEntity, entity);
    m_nFleeEndTime = ms >= 1 ? CTimer::timeInMilliseconds + ms : 0;
    const CVector& from = entity->matrix.GetPosition();
    m_fWantedHeading = HeadingAwayFrom(*this, from.x, from.y);
}

void CPed::Flee()
{}

void CPed::SetSeekPosition(const CVector& point, float radius)
{
    if (!IsInControl())
        return;
    if (m_nPedState == PED_SEEK_POS && m_vecSeekPoint.x == point.x && m_vecSeekPoint.y == point.y)
        return;
    // The heavy guns are not carried aimed while walking.
    const int32_t weapon = m_aWeapons[m_nCurrentWeaponSlot].type;
    if (weapon >= 4 && weapon <= 8)
        ClearAimWeapon();
    if (m_nPedState != PED_SEEK_POS)
        StorePreviousState();
    m_nPedState = PED_SEEK_POS;
    m_fSeekRadius = radius;
    m_vecSeekPoint = point;
}

void CPed::SetSeekEntity(CEntity* entity, float radius)
{
    if (!IsInControl() || !entity || (m_nPedState == PED_SEEK_ENTITY && m_pSeekEntity == entity))
        return;
    if (m_nPedState != PED_SEEK_ENTITY)
        StorePreviousState();
    m_nPedState = PED_SEEK_ENTITY;
    m_fSeekRadius = radius;
    Watch(m_pSeekEntity, entity);
    m_nGait = GAIT_STILL;  // the seek step sets the walking gait
}

bool CPed::Seek()
{
    const CVector& at = matrix.GetPosition();
    const float dx = m_vecSeekPoint.x - at.x;
    const float dy = m_vecSeekPoint.y - at.y;
    if (dx * dx + dy * dy < m_fSeekRadius * m_fSeekRadius)
        return true;
    m_fWantedHeading = std::atan2(-dx, dy);
    return false;
}
