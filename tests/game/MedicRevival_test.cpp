// A medic at work in the sample city: the city's game started as the program starts it, a
// townsman shot dead on the street beside the player and a medic (model 5) a few steps from him.
// Whole game frames run: the death's event lists the body, the medic walks to it, kneels with
// "CPR" and the body stands up again with 100 health.
#include <gtest/gtest.h>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "frontend/TextTable.h"
#include "gameplay/WeaponInfo.h"
#include "game/GameFrame.h"
#include "loading/ModelStreamer.h"
#include "peds/CivilPed.h"
#include "peds/InjuredPeds.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/RescuePed.h"
#include "platform/os/Os.h"
#include "sampledata/CityPlan.h"
#include "shell/EnginePlugins.h"
#include "support/GameFixture.h"
#include "world/World.h"

namespace {

class MedicRevivalTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
    }
    void TearDown() override
    {
        CTextTable::Unload();
        GameFixture::TearDown();
    }

    static void Frame()
    {
        os::AdvanceNullTime(33);
        RunGameFrame(false);
    }
};

TEST_F(MedicRevivalTest, AMedicBesideABodyWalksToItKneelsAndTheBodyStandsUp)
{
    for (int32_t model : {sample::kMedicPedId, sample::kCivilianMaleId})
        CModelStreamer::QueueModelLoad(model, 0x01);
    CModelStreamer::FlushModelRequests(false);
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kMedicPedId));
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kCivilianMaleId));

    CPlayerPed* player = gPlayers[0].ped;
    ASSERT_NE(player, nullptr);
    const CVector at = player->matrix.GetPosition();
    const auto place = [](CPed* ped, float x, float y) {
        const float ground = CWorld::GroundHeightAt(x, y);
        ped->matrix.SetTranslate(x, y, ground + 1.04f);
        CWorld::AddEntity(ped);
    };

    auto* body = new CCivilPed(PEDTYPE_CIVMALE, sample::kCivilianMaleId);
    ASSERT_NE(body, nullptr);
    // Along the pavement the player stands on, ahead of it, clear of the lamp posts at the kerb.
    place(body, at.x, at.y + 2.0f);
    auto* medic = new CRescuePed(PEDTYPE_EMERGENCY);
    ASSERT_NE(medic, nullptr);
    EXPECT_EQ(medic->modelIndex, sample::kMedicPedId);
    ASSERT_NE(medic->GetClump(), nullptr);
    place(medic, at.x, at.y + 7.0f);
    medic->m_fHeading = medic->m_fWantedHeading = 3.14159265f;  // facing -y, towards the body

    body->InflictDamage(nullptr, WEAPONTYPE_COLT45, 1000.0f, 0, 0);
    for (int frame = 0; frame < 200 && body->m_nPedState != PED_DEAD; frame++)
        Frame();
    ASSERT_EQ(body->m_nPedState, PED_DEAD);

    bool listed = false;
    bool walked = false;
    bool knelt = false;
    for (int frame = 0; frame < 900 && body->m_fHealth == 0.0f; frame++) {
        Frame();
        for (const CInjuredPedEntry& entry : CInjuredPeds::entries)
            listed = listed || entry.m_pPed == body;
        walked = walked || (medic->m_nPedState == PED_SEEK_POS && medic->m_nGait >= GAIT_WALK);
        if (medic->m_nPedState == PED_TREAT_VICTIM && FindClipAssociation(medic->GetClump(), CLIP_CPR))
            knelt = true;
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(walked);
    EXPECT_TRUE(knelt);
    ASSERT_EQ(body->m_fHealth, 100.0f);
    const CVector medicAt = medic->matrix.GetPosition();
    const CVector bodyAt = body->matrix.GetPosition();
    EXPECT_LT(CVector2D(medicAt.x - bodyAt.x, medicAt.y - bodyAt.y).Magnitude(), 1.5f) << "the medic came to it";

    // The body gets up and is in control again; the medic is done and leaves the list empty.
    for (int frame = 0; frame < 150 && !body->IsInControl(); frame++)
        Frame();
    EXPECT_TRUE(body->IsInControl());
    EXPECT_TRUE(body->flags.usesCollision);
    EXPECT_EQ(CInjuredPeds::Count(), 0);
    EXPECT_EQ(medic->m_pVictim, nullptr);
}

}  // namespace
