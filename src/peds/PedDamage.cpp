// Damage and death by kind and body part. So far the health goes and the kind is kept.
#include "peds/Ped.h"

bool CPed::InflictDamage(CEntity*, int32_t kind, float amount, int32_t, int32_t)
{
    if (amount > 0.0f)
        m_nLastHitPart = static_cast<uint8_t>(kind);
    const bool alive = m_fHealth > 0.0f;
    m_fHealth = amount >= m_fHealth ? 0.0f : m_fHealth - amount;
    return alive && m_fHealth == 0.0f;
}
