// Damage and death by kind and body part. So far only the health goes.
#include "peds/Ped.h"

void CPed::InflictDamage(CEntity*, int32_t, float amount, int32_t, int32_t)
{
    m_fHealth = amount >= m_fHealth ? 0.0f : m_fHealth - amount;
}
