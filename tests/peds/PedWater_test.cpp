// Peds in the water: standing in a boat, the splash of a ped falling in with the ripples and the
// foam after it (one set for splashes close together, none at a ped on dry land), sinking and
// drowning, and climbing out onto a quay.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/ClipInstance.h"
#include "core/Timer.h"
#include "peds/PedCarWorld.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "render/WaterLevels.h"
#include "support/WaterLevelsWriter.h"
#include "vehicles/Boat.h"
#include "world/Building.h"

namespace {

constexpr int32_t kQuayModel = 740;
constexpr float kWaterLevel = 10.0f;
// These ids are matched against what the water code produces: the event recorded in gLinks, the
// kind of an emitter and the type of a particle. They have to change together with that code.
constexpr int32_t kSplashEvent = 143;
constexpr int32_t kSplashKind = 7;
constexpr int32_t kFoamKind = 8;
constexpr int32_t kRippleType = 30;

// Tests call ProcessWater directly and set the clock themselves, so no physics step moves a ped
// and no particle update removes an emitter between two checks. Results are read from the ped, the
// recorded events and the particle lists.
class PedWaterTest : public test::PedCarWorld
{
protected:
    void SetUp() override
    {
        PedCarWorld::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with a half-built world.
        if (HasFatalFailure())
            return;
        CParticle::Initialise();
        // Water at 10.0 west of x 0; a quay east of it whose top stands at 11.0.
        test::WaterLevelsWriter water;
        water.numHeights = 1;
        water.heights[0] = kWaterLevel;
        water.Fill(-2048.0f, -2048.0f, 0.0f, 2048.0f, 0);
        // The file has to be in place before CWaterLevels::Initialise, which loads the levels from
        // it.
        mFolder.WriteFile("DATA/waterpro.dat", water.Bytes());
        CWaterLevels::Initialise();
        // The building is placed at the origin, so these model coordinates are also world
        // coordinates: the quay's edge is at x 0 and its top 1.0 above the water.
        CColModel* col = DeclareBoxModel(kQuayModel, CVector(0, -10, 0), CVector(20, 10, 11));
        col->boxes = new CCollisionBox[1];
        col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
        col->numBoxes = 1;
        Keep(Add(new CBuilding(), kQuayModel, CVector()));
    }
    void TearDown() override
    {
        CWaterLevels::Shutdown();
        CParticle::Shutdown();
        PedCarWorld::TearDown();
    }

    // Counts the active and the far list together, so an emitter is counted wherever its distance
    // has put it.
    static int Emitters(int32_t kind)
    {
        int n = 0;
        for (CParticleEmitter* list : {CParticleEmitter::activeList, CParticleEmitter::farList}) {
            for (CParticleEmitter* e = list; e; e = e->next)
                n += e->kind == kind;
        }
        return n;
    }
    // Searches the active list alone: an emitter on the far list is counted by Emitters but gives
    // null here.
    static CParticleEmitter* FirstEmitter(int32_t kind)
    {
        for (CParticleEmitter* e = CParticleEmitter::activeList; e; e = e->next) {
            if (e->kind == kind)
                return e;
        }
        return nullptr;
    }
    static int Ripples()
    {
        int n = 0;
        for (CParticle* p = CParticle::FirstOfType(kRippleType); p; p = p->next)
            n++;
        return n;
    }
    // The level includes the waves, so it should be read at the clock time of the effect it is
    // compared with. Where there is no water the expectation fails and 0.0 is returned.
    static float LevelAt(const CVector& at)
    {
        float level = 0.0f;
        EXPECT_TRUE(CWaterLevels::GetLevelWithWaves(at.x, at.y, at.z, &level, false));
        return level;
    }
    // A civilian in the water, its box's foot `depth` below the surface.
    CPed* Swimmer(float x, float depth, const CVector& speed = CVector())
    {
        // A ped's foot lies 1.0 below its centre: a depth of 0.8 puts the centre at 10.2, a depth
        // of 2.5 at 8.5.
        CPed* ped = Civilian(CVector(x, 0.0f, kWaterLevel - depth + 1.0f));
        ped->moveSpeed = speed;
        return ped;
    }
    // Sets the clock to an offset from kNow and does not advance it, so At(80) followed by At(81)
    // is one millisecond later.
    static void At(uint32_t ms) { CTimer::timeInMilliseconds = test::PedWorld::kNow + ms; }
};

// ---- splashes ---------------------------------------------------------------------------------------

TEST_F(PedWaterTest, APedFallingInSplashesOnceThenTheFoamAndTheRipplesFollow)
{
    CPed* ped = Swimmer(-3.0f, 0.8f, CVector(0.05f, 0.0f, -0.2f));
    ped->ProcessWater();
    EXPECT_TRUE(ped->flags.floats);
    EXPECT_TRUE(ped->physicalFlags.isInWater);
    EXPECT_FLOAT_EQ(ped->moveSpeed.z, -0.01f);
    EXPECT_EQ(test::carworld::gLinks.Count(kSplashEvent), 1);
    ASSERT_EQ(Emitters(kSplashKind), 1);
    const CParticleEmitter* splash = FirstEmitter(kSplashKind);
    EXPECT_EQ(splash->endTime, test::PedWorld::kNow + 200);
    // The splash is placed ahead of the ped by 2.2 times the speed that ProcessWater has left it,
    // which is why this is worked out after the call.
    const CVector ahead = ped->matrix.GetPosition() + 2.2f * ped->moveSpeed;
    EXPECT_NEAR(splash->matrix.GetPosition().x, ahead.x, 1e-4f);
    EXPECT_NEAR(splash->matrix.GetPosition().z, LevelAt(ahead), 1e-4f) << "on the surface";
    EXPECT_EQ(CPed::GetFoamTime(), test::PedWorld::kNow + 80);
    EXPECT_EQ(CPed::GetRippleTime(), test::PedWorld::kNow + 100);

    // In the water now: no second splash, and nothing until the timers pass.
    struct Step
    {
        uint32_t ms;
        int foam, ripples;
    };
    float foamLevel = 0.0f;
    float rippleLevel = 0.0f;
    // A timer fires once the clock is past it, not on it: foam due at 80 appears at 81, ripples
    // due at 100 appear at 101. The step at 400 shows that neither repeats.
    for (const Step step :
         {Step{0, 0, 0}, Step{80, 0, 0}, Step{81, 1, 0}, Step{100, 1, 0}, Step{101, 1, 4}, Step{400, 1, 4}}) {
        SCOPED_TRACE(step.ms);
        At(step.ms);
        ped->ProcessWater();
        EXPECT_EQ(Emitters(kFoamKind), step.foam);
        EXPECT_EQ(Ripples(), step.ripples);
        if (step.ms == 81)
            foamLevel = LevelAt(ped->matrix.GetPosition());
        if (step.ms == 101)
            rippleLevel = LevelAt(ped->matrix.GetPosition());
    }
    EXPECT_EQ(test::carworld::gLinks.Count(kSplashEvent), 1);
    EXPECT_EQ(Emitters(kSplashKind), 1);
    // Zero means that nothing is pending; each timer is reset when its effect has been made.
    EXPECT_EQ(CPed::GetFoamTime(), 0u);
    EXPECT_EQ(CPed::GetRippleTime(), 0u);

    const CParticleEmitter* foam = FirstEmitter(kFoamKind);
    const CVector& at = ped->matrix.GetPosition();
    EXPECT_NEAR(foam->matrix.GetPosition().z, foamLevel + 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(foam->scale, 4.5f);
    // The lifetime of 1500 runs from the call that made the foam, at 81, not from the time it was
    // due, at 80.
    EXPECT_EQ(foam->endTime, test::PedWorld::kNow + 81 + 1500);
    for (CParticle* p = CParticle::FirstOfType(kRippleType); p; p = p->next) {
        EXPECT_LE(std::fabs(p->position.x - at.x), 0.76f);
        EXPECT_LE(std::fabs(p->position.y - at.y), 0.76f);
        EXPECT_NEAR(p->position.z, rippleLevel, 0.01f) << "on the surface";
    }
}

TEST_F(PedWaterTest, TwoSplashesWithinATenthOfASecondMakeOneSetOfRipplesAndFoam)
{
    CPed* first = Swimmer(-3.0f, 0.8f, CVector(0.0f, 0.0f, -0.2f));
    CPed* second = Swimmer(-6.0f, 0.8f, CVector(0.0f, 0.0f, -0.3f));
    // The second ped joins at 50, while the first one's foam (80) and ripples (100) are still
    // pending. The timers belong to CPed as a whole, so both splashes share them; running on to
    // 400 would reveal a late second set.
    for (uint32_t ms = 0; ms <= 400; ms += 10) {
        At(ms);
        first->ProcessWater();
        if (ms >= 50)
            second->ProcessWater();
    }
    EXPECT_EQ(test::carworld::gLinks.Count(kSplashEvent), 2);
    EXPECT_EQ(Emitters(kSplashKind), 2);
    EXPECT_EQ(Emitters(kFoamKind), 1);
    EXPECT_EQ(Ripples(), 4);
}

TEST_F(PedWaterTest, APedOnDryLandMakesNoFoamAndLeavesTheTimersToAPedInTheWater)
{
    CPed* wet = Swimmer(-3.0f, 0.8f, CVector(0.0f, 0.0f, -0.2f));
    wet->ProcessWater();
    // The centre at 12.0 puts the foot at 11.0, level with the top of the quay.
    CPed* dry = Civilian(CVector(5.0f, 0.0f, 12.0f));  // on the quay
    // Both timers are overdue by now, so a ped in the water would set them off. The dry one must
    // leave them as they are, and the wet one's next call then makes the foam and the ripples.
    At(150);
    dry->ProcessWater();
    EXPECT_FALSE(dry->flags.floats);
    EXPECT_FALSE(dry->physicalFlags.isInWater);
    EXPECT_EQ(Emitters(kFoamKind), 0);
    EXPECT_EQ(Ripples(), 0);
    EXPECT_NE(CPed::GetFoamTime(), 0u);
    EXPECT_NE(CPed::GetRippleTime(), 0u);
    wet->ProcessWater();
    EXPECT_EQ(Emitters(kFoamKind), 1);
    EXPECT_EQ(Ripples(), 4);
}

// ---- boats, sinking and drowning ----------------------------------------------------------------------

TEST_F(PedWaterTest, APedStandingInABoatNeitherFloatsNorDrownsNorSplashes)
{
    for (const bool boat : {true, false}) {
        SCOPED_TRACE(boat);
        CBoat* hull = nullptr;
        if (boat) {
            hull = Keep(new CBoat(test::carworld::kVehicleModel, VEHICLE_CREATION_TRAFFIC));
            hull->matrix.SetTranslate(-3.0f, 0.0f, 7.5f);  // its deck at 8.5
            CWorld::AddEntity(hull);
        }
        test::carworld::gLinks.events.clear();
        // The foot is at 8.6, just above the deck at 8.5 and 1.4 below the surface. Without the
        // boat the same spot costs the ped health.
        CPed* ped = Swimmer(-3.0f, 1.4f, CVector(0.0f, 0.0f, -0.2f));
        ped->ProcessWater();
        EXPECT_EQ(ped->physicalFlags.isInWater, !boat);
        EXPECT_EQ(ped->m_fHealth < 100.0f, !boat);
        EXPECT_EQ(test::carworld::gLinks.Count(kSplashEvent), boat ? 0 : 1);
        if (boat) {
            EXPECT_EQ(ped->moveSpeed.z, -0.2f) << "not lifted";
            // The next round puts a ped in the same place and needs it to have no deck beneath it.
            CWorld::RemoveEntity(hull);
        }
    }
}

TEST_F(PedWaterTest, ASinkingPedSlowsAndDrownsByTheTimeStep)
{
    struct Case
    {
        float step;
        ePedState state;
        float health;
    };
    // Drowning takes 3.0 health per unit of time step: 97.0 after a step of 1.0 and 98.5 after
    // 0.5. A dying ped loses none.
    for (const Case c : {Case{1.0f, PED_IDLE, 97.0f}, Case{0.5f, PED_IDLE, 98.5f}, Case{1.0f, PED_DYING, 100.0f}}) {
        SCOPED_TRACE(c.step);
        CTimer::timeStep = c.step;
        CPed* ped = Swimmer(-3.0f, 2.5f, CVector(0.1f, -0.1f, -0.05f));
        ped->m_nPedState = c.state;
        ped->SetPedFlag(PEDFLAG_A0);
        ped->ProcessWater();
        EXPECT_FLOAT_EQ(ped->m_fHealth, c.health);
        EXPECT_TRUE(ped->physicalFlags.isInWater);
        if (c.state == PED_DYING) {
            EXPECT_EQ(ped->moveSpeed.x, 0.1f) << "only lifted";
            continue;
        }
        EXPECT_EQ(ped->m_nLastHitPart, 20) << "drowning";
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A0));
        // Slowed as it sinks, and across the water once more.
        const float drag = std::pow(0.9f, c.step);
        // The drag is applied twice in one call: a step of 1.0 leaves 0.081 of the 0.1, a step of
        // 0.5 leaves 0.09.
        EXPECT_NEAR(ped->moveSpeed.x, 0.1f * drag * drag, 1e-6f);
        EXPECT_NEAR(ped->moveSpeed.y, -0.1f * drag * drag, 1e-6f);
    }
}

// ---- climbing out ---------------------------------------------------------------------------------------

TEST_F(PedWaterTest, APedWhoFellOffABoatClimbsOntoTheQuayLosing15OnlyAbove20)
{
    // A civilian takes the whole 15.0; the player its resisted share of it.
    struct Case
    {
        bool player;
        float health, after;
    };
    // Health must be above 20 for the loss to apply: 30 drops to 15, while 20 stays. The player
    // loses 0.33 of 15.0, which leaves 95.05 of 100.
    for (const Case c : {Case{false, 100.0f, 85.0f}, Case{false, 30.0f, 15.0f}, Case{false, 20.0f, 20.0f},
                         Case{true, 100.0f, 100.0f - 15.0f * 0.33f}, Case{true, 20.0f, 20.0f}}) {
        SCOPED_TRACE(testing::Message() << (c.player ? "player " : "civilian ") << c.health);
        const CVector start(-2.0f, 0.0f, kWaterLevel + 0.2f);
        CPed* player = c.player ? Player(start) : Civilian(start);
        player->m_fHealth = c.health;
        player->moveSpeed = CVector(0.0f, 0.0f, -0.3f);
        // PEDFLAG_H4 makes ProcessWater look for land to climb onto; PEDFLAG_B3, the fall and the
        // partial clip below are there to be cleared by the climb.
        player->SetPedFlag(PEDFLAG_H4);
        player->SetPedFlag(PEDFLAG_B3);
        player->m_nPedState = PED_FALL;
        CClipInstance* partial = Play(player, CLIP_IDLE_STANCE);
        partial->flags |= CClipInstance::kPartial;
        partial->blendDelta = 0.0f;
        // The emitters and the recorded events outlive a case, so both are emptied to let the
        // counts below start from zero.
        CParticleEmitter::ResetAll();
        test::carworld::gLinks.events.clear();

        player->ProcessWater();
        EXPECT_FLOAT_EQ(player->m_fHealth, c.after);
        EXPECT_FALSE(player->TestPedFlag(PEDFLAG_H4));
        EXPECT_FALSE(player->TestPedFlag(PEDFLAG_B3));
        EXPECT_EQ(partial->blendDelta, -1000.0f);
        EXPECT_EQ(player->m_nPedState, PED_IDLE);
        EXPECT_EQ(player->moveSpeed.MagnitudeSqr(), 0.0f);
        const CVector& at = player->matrix.GetPosition();
        EXPECT_GT(at.x, 0.0f) << "on the quay";
        ASSERT_EQ(Emitters(kSplashKind), 1);
        const CParticleEmitter* splash = FirstEmitter(kSplashKind);
        // Climbing out makes a shorter splash than falling in, 50 ms against 200, and it is set
        // 0.8 below the ped's new position on the quay.
        EXPECT_EQ(splash->endTime, CTimer::timeInMilliseconds + 50);
        EXPECT_NEAR(splash->matrix.GetPosition().z, at.z - 0.8f, 1e-4f);
        EXPECT_EQ(test::carworld::gLinks.Count(kSplashEvent), 0) << "out before it could splash";
        // Empties the player's slot so that the next case does not find this case's ped in it.
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }

    // Without H4 a ped stays in the water; with it but no land within reach it stays too, and
    // the flag is spent.
    CPed* swimmer = Swimmer(-2.0f, 0.8f);
    swimmer->ProcessWater();
    EXPECT_LT(swimmer->matrix.GetPosition().x, 0.0f);
    // The quay's edge is 30 away here, out of reach. The failed try still clears the flag, so the
    // ped gets a single attempt.
    CPed* far = Swimmer(-30.0f, 0.8f);
    far->SetPedFlag(PEDFLAG_H4);
    far->ProcessWater();
    EXPECT_LT(far->matrix.GetPosition().x, 0.0f);
    EXPECT_FALSE(far->TestPedFlag(PEDFLAG_H4));
    EXPECT_TRUE(far->physicalFlags.isInWater);
}

}  // namespace
