// Fist fights. So far only leaving one: no move table is read and a fight step does nothing.
#include "peds/Ped.h"

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"

void CPed::LoadFightMoves()
{}

void CPed::StepFight()
{}

void CPed::LeaveFight(int32_t kind)
{
    if (m_nPedState != PED_FIST_FIGHT)
        return;
    m_nFightMove = 0;
    ReturnToStoredState();
    if (kit::Clump* clump = GetClump()) {
        if (CClipInstance* guard = FindClipAssociation(clump, CLIP_FIGHTIDLE))
            guard->flags |= CClipInstance::kDeleteWhenBlendedOut;
        switch (kind) {
        case 0:  // guard down
            BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 8.0f);
            BlendInClip(clump, 0, CLIP_FIGHT2IDLE, 8.0f);
            break;
        case 1:  // walk off
            BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 1.0f);
            BlendInClip(clump, 0, CLIP_WALK_START, 8.0f);
            break;
        case 2:  // quick guard down
            BlendInClip(clump, m_nClipGroup, CLIP_IDLE_STANCE, 8.0f);
            if (CClipInstance* down = BlendInClip(clump, 0, CLIP_FIGHT2IDLE, 8.0f))
                down->speed = 2.0f;
            break;
        default:
            break;
        }
    }
    m_nAmbientActionTime = 0;
}

void CPed::ReactToFightHit(int32_t, int32_t, int32_t)
{}

void CPed::StartFight(int32_t)
{}
