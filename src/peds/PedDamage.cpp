// Damage and death by kind and body part. So far the health goes and the kind is kept; and the
// test of whether the ped lies on the ground.
#include "peds/Ped.h"

#include "anim/ClumpClipData.h"
#include "peds/PedAimJoints.h"

bool CPed::InflictDamage(CEntity*, int32_t kind, float amount, int32_t, int32_t)
{
    if (amount > 0.0f)
        m_nLastHitPart = static_cast<uint8_t>(kind);
    const bool alive = m_fHealth > 0.0f;
    m_fHealth = amount >= m_fHealth ? 0.0f : m_fHealth - amount;
    return alive && m_fHealth == 0.0f;
}

bool CPed::IsHeadHigherThan(float height) const
{
    // A model without a head frame has its head where the ped stands.
    float head = matrix.GetPosition().z;
    if (const CClumpBone* bone = m_apBodyParts[PED_BODY_HEAD]; bone && bone->frame)
        head = GetFrameWorldMatrix(bone->frame).pos.z;
    return head > matrix.GetPosition().z + height;
}

int32_t CPed::GetHeadHeightClass(const CVector& point) const
{
    const CClumpBone* bone = m_apBodyParts[PED_BODY_HEAD];
    if (m_nPedState == PED_FALL || !bone || !bone->frame)
        return 1;
    const float head = GetFrameWorldMatrix(bone->frame).pos.z;
    if (point.z < head)
        return 1;
    return point.z <= head + 0.2f ? 2 : 0;
}
