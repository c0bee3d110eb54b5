// Damage and death: the proofs by kind (and the lying ped that no proof saves), the resistance,
// armour, the death clips by kind, body part and side, the lost limbs of gunshots and blasts, the
// seated ped that only water kills, the kill counts, the bad input of callers, and the scripted
// kill with effects. The peds wear the ped fixture clump and play the written ped clip file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "anim/ClipIds.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/Stats.h"
#include "gameplay/WeaponInfo.h"
#include "peds/PedWorld.h"
#include "platform/kit/Frame.h"
#include "support/TraceCapture.h"
#include "vehicles/Car.h"

namespace {

// Drives InflictDamage with chosen kinds, amounts, body parts, sides and attackers, then checks
// the health, armour, state, clip, lost limb and kill counts that result. The call returns true
// when it brings on the ped's death, and false for a hit that is survived or refused. Most cases
// take a new ped from Victim(), because a hit leaves health, state and clips changed. Where chance
// decides, the generator is prepared just before the call so that its next number is known. The
// last test covers KillWithEffects, which kills without an amount.
constexpr int32_t kCarModel = 702;

// Damage kinds.
constexpr int32_t kHitByVehicle = 16;
constexpr int32_t kRunOver = 17;
constexpr int32_t kExplosion = 18;
constexpr int32_t kDriveBy = 19;
// Drowning gets past more than the other kinds do: the tests show it ignoring armour, missing
// collision, the limit to damage by the player, and the one health that a seated ped otherwise
// keeps.
constexpr int32_t kDrowning = 20;
constexpr int32_t kCollision = 21;

// Adds to the ped world what damage touches: statistics, the kill frenzy, the gore setting, a
// fixed random seed and a box model for the cars. TearDown undoes these before the base class
// takes its world down.
class PedDamageTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        CStats::Init();
        CKillFrenzy::Init();
        // The gore setting is a global that outlives the test, so the value found here is kept for
        // TearDown to put back.
        mGoreBefore = gGoreEnabled;
        gGoreEnabled = true;
        // Starting from the same seed keeps the draws of a test independent of the tests run
        // before it.
        SeedRandomNumber(kRandomStartSeed);
        DeclareBoxModel(kCarModel, CVector(-1.0f, -2.0f, -0.5f), CVector(1.0f, 2.0f, 1.0f));
    }
    void TearDown() override
    {
        gGoreEnabled = mGoreBefore;
        CKillFrenzy::Shutdown();
        CStats::Shutdown();
        PedWorld::TearDown();
    }

    // A civilian standing in the world, colliding, with full health.
    CPed* Victim()
    {
        CPed* ped = Civilian(CVector(0, 0, 1));
        CWorld::AddEntity(ped);
        ped->matrix.UpdateRwMatrix();  // its bones stand where it does
        ped->SyncFrame();
        // A ped without collision shrugs off a gunshot, so a victim lacking the flag would fail
        // its test for the wrong reason. EXPECT is used because the fatal ASSERT forms need a
        // function that returns void.
        EXPECT_TRUE(ped->flags.usesCollision);
        return ped;
    }
    // Knocked down with the clip, the head on the ground below the ped's position.
    static void LieDown(CPed* ped, int32_t clip)
    {
        // Falling alone does not make a ped count as lying; its head must also be no higher than
        // 0.3. The clip is not played forward here, so the head bone is lowered by hand to -1.5.
        ped->StartFall(0, clip, false);
        kit::FrameGetMatrix(ped->m_apBodyParts[PED_BODY_HEAD]->frame)->pos.z = -1.5f;
        // A failure here leaves only this helper; the calling test carries on.
        ASSERT_FALSE(ped->IsHeadHigherThan(0.3f));
    }
    // The next random number the damage will draw, without using it up.
    static int PeekRandom()
    {
        // The state is saved before the draw and put back after it, so the next caller gets the
        // very number returned here.
        const uint32_t state = GetRandomState();
        const int r = GetRandomNumber();
        SeedRandomNumber(state);
        return r;
    }
    // Seeds the generator so that the next number has the wanted low bits.
    static void NextRandomLowBits(int mask, int bits)
    {
        // Tries the seeds from 1 upward and stops with the generator standing just before the
        // matching number. Only that one draw is fixed, so the damage call has to follow directly.
        // The bits must lie within the mask, as the search would never end for mask 7 and bits 8.
        for (uint32_t seed = 1;; seed++) {
            SeedRandomNumber(seed);
            if ((PeekRandom() & mask) == bits)
                return;
        }
    }

    bool mGoreBefore = true;
};

// ---- proofs ---------------------------------------------------------------------------------------

TEST_F(PedDamageTest, EachProofKeepsOutItsKindsOnlyAndNoneSavesALyingPed)
{
    enum Proof
    {
        kNoProof,
        kBullet,
        kFire,
        kExplosionProof,
        kCollisionProof,
        kMelee
    };
    struct
    {
        int32_t kind;
        Proof proof;
        bool lying;
        bool hurt;
    } const cases[] = {
        {WEAPONTYPE_UNARMED, kMelee, false, false},
        {WEAPONTYPE_BASEBALLBAT, kMelee, false, false},
        {WEAPONTYPE_BASEBALLBAT, kBullet, false, true},
        {WEAPONTYPE_COLT45, kBullet, false, false},
        {WEAPONTYPE_SNIPERRIFLE, kBullet, false, false},
        {WEAPONTYPE_COLT45, kMelee, false, true},
        {kDriveBy, kBullet, false, true},  // drive-by fire ignores the bullet-proof flag
        {WEAPONTYPE_FLAMETHROWER, kFire, false, false},
        {WEAPONTYPE_FLAMETHROWER, kExplosionProof, false, true},
        {WEAPONTYPE_ROCKETLAUNCHER, kExplosionProof, false, false},
        {WEAPONTYPE_GRENADE, kExplosionProof, false, false},
        {kExplosion, kExplosionProof, false, false},
        {WEAPONTYPE_MOLOTOV, kExplosionProof, false, false},
        {WEAPONTYPE_MOLOTOV, kFire, false, true},
        {kHitByVehicle, kCollisionProof, false, false},
        {kRunOver, kCollisionProof, false, false},
        {kCollision, kCollisionProof, false, false},
        {kDrowning, kCollisionProof, false, true},
        {WEAPONTYPE_DETONATOR, kExplosionProof, false, true},
        {WEAPONTYPE_HELICANNON, kBullet, false, true},
        // Lying down, the kind's step with its proofs is skipped.
        {WEAPONTYPE_COLT45, kBullet, true, true},
        {WEAPONTYPE_UNARMED, kMelee, true, true},
        {kExplosion, kExplosionProof, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " proof " << c.proof << (c.lying ? " lying" : ""));
        CPed* ped = Victim();
        // Each flag is set by comparison with the case's one proof, so the other four are off and
        // a row shows what that proof alone does.
        ped->flags.bulletProof = c.proof == kBullet;
        ped->flags.fireProof = c.proof == kFire;
        ped->flags.explosionProof = c.proof == kExplosionProof;
        ped->flags.collisionProof = c.proof == kCollisionProof;
        ped->flags.meleeProof = c.proof == kMelee;
        if (c.lying)
            LieDown(ped, CLIP_KO_SKID_BACK);
        // With strength 1.0 the 10 points count in full, and a hurt ped stands at exactly 90.
        ped->m_pStats->defendStrength = 1.0f;
        EXPECT_FALSE(ped->InflictDamage(nullptr, c.kind, 10.0f, 0, 0));
        EXPECT_EQ(ped->m_fHealth, c.hurt ? 90.0f : 100.0f);
        // The field takes the damage kind, not a body part. 255 means that no hit has cost health
        // yet, which also holds after a hit soaked up wholly by armour.
        EXPECT_EQ(ped->m_nLastHitPart, c.hurt ? c.kind : 255);
    }
}

TEST_F(PedDamageTest, NothingHurtsTheDyingTheUncollidingTheUnhurtablePlayerOrAPedOnlyThePlayerMayHurt)
{
    CPed* dying = Victim();
    dying->SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 0.0f);
    // Set by hand after the death has begun, so that a further loss would show as something below
    // 50.
    dying->m_fHealth = 50.0f;
    EXPECT_FALSE(dying->InflictDamage(nullptr, WEAPONTYPE_COLT45, 10.0f, 0, 0));
    EXPECT_EQ(dying->m_fHealth, 50.0f);

    CPed* ghost = Victim();
    ghost->flags.usesCollision = false;
    EXPECT_FALSE(ghost->InflictDamage(nullptr, WEAPONTYPE_COLT45, 10.0f, 0, 0));
    EXPECT_EQ(ghost->m_fHealth, 100.0f);
    ghost->InflictDamage(nullptr, kDrowning, 10.0f, 0, 0);
    EXPECT_EQ(ghost->m_fHealth, 90.0f) << "water reaches a ped without collision";

    CPlayerPed* player = Player(CVector(5, 0, 1));
    player->m_bCanBeHurt = 0;
    // Kept to show that the refused hit stops before its side effects and not merely before the
    // health loss.
    const int32_t temper = player->m_pStats->temper;
    EXPECT_FALSE(player->InflictDamage(nullptr, WEAPONTYPE_COLT45, 30.0f, 0, 0));
    EXPECT_EQ(player->m_fHealth, 100.0f);
    EXPECT_EQ(player->m_pStats->temper, temper) << "not even the temper moves";
    player->m_bCanBeHurt = 1;
    player->InflictDamage(nullptr, WEAPONTYPE_COLT45, 30.0f, 0, 0);
    // The player takes a third of the blow, near enough: 30 * 0.33 = 9.9, leaving 90.1.
    EXPECT_FLOAT_EQ(player->m_fHealth, 100.0f - 30.0f * 0.33f);

    CPed* mission = Victim();
    mission->flags.onlyDamagedByPlayer = true;
    CPed* other = Civilian(CVector(3, 0, 1));
    // Another ped and a missing attacker are both refused for a gunshot. Further down the
    // explosion and the water also have no attacker and still hurt, so with the player's shot
    // three hits of 10 leave 70.
    EXPECT_FALSE(mission->InflictDamage(other, WEAPONTYPE_COLT45, 10.0f, 0, 0));
    EXPECT_FALSE(mission->InflictDamage(nullptr, WEAPONTYPE_COLT45, 10.0f, 0, 0));
    EXPECT_EQ(mission->m_fHealth, 100.0f);
    mission->InflictDamage(player, WEAPONTYPE_COLT45, 10.0f, 0, 0);
    mission->InflictDamage(nullptr, kExplosion, 10.0f, 0, 0);
    mission->InflictDamage(nullptr, kDrowning, 10.0f, 0, 0);
    EXPECT_EQ(mission->m_fHealth, 70.0f);
}

// ---- resistance and armour ------------------------------------------------------------------------

TEST_F(PedDamageTest, ArmourSoaksTheBlowFirstAndTheDefendStrengthScalesIt)
{
    struct
    {
        // In the third row armour of 10 takes its share of the 25 and the remaining 15 come off
        // the health, leaving 85.
        float armour, amount, health, armourAfter;
    } const cases[] = {
        {20.0f, 20.0f, 100.0f, 0.0f},  // armour equal to the amount: both gone, no health lost
        {30.0f, 20.0f, 100.0f, 10.0f},
        {10.0f, 25.0f, 85.0f, 0.0f},
        {0.0f, 25.0f, 75.0f, 0.0f},
    };
    for (const auto& c : cases) {
        CPed* ped = Victim();
        ped->m_fArmour = c.armour;
        // The part is 0, the torso, here and in most tests, so a gunshot that happens to be
        // part-specific cannot take a limb and kill at once.
        EXPECT_FALSE(ped->InflictDamage(nullptr, WEAPONTYPE_UZI, c.amount, 0, 0));
        EXPECT_EQ(ped->m_fHealth, c.health) << c.armour << " " << c.amount;
        EXPECT_EQ(ped->m_fArmour, c.armourAfter) << c.armour << " " << c.amount;
        EXPECT_EQ(ped->m_nLastHitPart, c.health < 100.0f ? WEAPONTYPE_UZI : 255);
    }
    // Water goes past the armour.
    CPed* swimmer = Victim();
    swimmer->m_fArmour = 50.0f;
    swimmer->InflictDamage(nullptr, kDrowning, 5.0f, 0, 0);
    EXPECT_EQ(swimmer->m_fArmour, 50.0f);
    EXPECT_EQ(swimmer->m_fHealth, 95.0f);

    CPed* tough = Victim();
    tough->m_pStats->defendStrength = 0.5f;
    // 40 * 0.5 = 20 points reach the health.
    tough->InflictDamage(nullptr, WEAPONTYPE_UZI, 40.0f, 0, 0);
    EXPECT_EQ(tough->m_fHealth, 80.0f);
    tough->m_pStats->defendStrength = 1.0f;

    // The player's record notes when armour and health went.
    CPlayerPed* player = Player(CVector(5, 0, 1));
    // 3.0 is less than the armour of 5.0, so only the armour time is noted. The 30.0 that follows
    // exceeds the armour even when cut to 9.9 for the player, so health goes too and gets its own
    // time.
    player->m_fArmour = 5.0f;
    CTimer::timeInMilliseconds = kNow + 10;
    player->InflictDamage(nullptr, WEAPONTYPE_UZI, 3.0f, 0, 0);
    EXPECT_EQ(gPlayers[FocusPlayerIndex].lastArmourLossTime, kNow + 10);
    EXPECT_EQ(gPlayers[FocusPlayerIndex].lastHealthLossTime, 0u);
    CTimer::timeInMilliseconds = kNow + 20;
    player->InflictDamage(nullptr, WEAPONTYPE_UZI, 30.0f, 0, 0);
    EXPECT_EQ(gPlayers[FocusPlayerIndex].lastHealthLossTime, kNow + 20);
}

// ---- dying ----------------------------------------------------------------------------------------

TEST_F(PedDamageTest, DeathComesBelowOneHealthWithTheClipOfKindAndSide)
{
    struct
    {
        // Fists, the bat, the molotov and a collision choose the clip by side: 0 front skid, 1
        // spin right, 2 back skid, 3 spin left. The rest of the table has one clip per kind,
        // whatever the side.
        int32_t kind, direction;
        int32_t clip;
    } const cases[] = {
        {WEAPONTYPE_UNARMED, 0, CLIP_KO_SKID_FRONT},  {WEAPONTYPE_BASEBALLBAT, 1, CLIP_KO_SPIN_R},
        {WEAPONTYPE_UNARMED, 2, CLIP_KO_SKID_BACK},   {WEAPONTYPE_BASEBALLBAT, 3, CLIP_KO_SPIN_L},
        {WEAPONTYPE_MOLOTOV, 2, CLIP_KO_SKID_BACK},   {kCollision, 3, CLIP_KO_SPIN_L},
        {WEAPONTYPE_FLAMETHROWER, 2, CLIP_KO_SHOT_FRONT}, {kDrowning, 1, CLIP_DROWN},
        {WEAPONTYPE_DETONATOR, 2, CLIP_KO_SHOT_FRONT}, {kDriveBy, 1, CLIP_KO_SHOT_FRONT},
        {22, 3, CLIP_KO_SHOT_FRONT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " side " << c.direction);
        CPed* ped = Victim();
        // 10.5 - 9.5 leaves exactly 1.0, which is still alive. The next 0.5 leaves 0.5, below the
        // limit, so the ped dies and its health is set to 0 instead of staying at the remainder.
        // These amounts are exact in binary, so plain comparison works.
        ped->m_fHealth = 10.5f;
        EXPECT_FALSE(ped->InflictDamage(nullptr, c.kind, 9.5f, 0, c.direction)) << "1.0 left";
        EXPECT_EQ(ped->m_nPedState, PED_IDLE);
        EXPECT_TRUE(ped->InflictDamage(nullptr, c.kind, 0.5f, 0, c.direction));
        EXPECT_EQ(ped->m_fHealth, 0.0f);
        EXPECT_EQ(ped->m_nPedState, PED_DYING);
        EXPECT_NE(Clip(ped, c.clip), nullptr);
    }
}

TEST_F(PedDamageTest, APedLyingLowDiesWithTheFloorHitAndAFallingOneWithItsHeadUpWithNoClip)
{
    CPed* faceUp = Victim();
    LieDown(faceUp, CLIP_KO_SKID_FRONT);
    // Part 6 is the head, which a part-specific shot would take off a standing ped. Lying down
    // skips that choice, so the ped dies whole.
    faceUp->InflictDamage(nullptr, WEAPONTYPE_COLT45, 200.0f, 6, 0);
    EXPECT_EQ(faceUp->m_nPedState, PED_DYING);
    const CClipInstance* floor = Clip(faceUp, CLIP_FLOOR_HIT);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->blendDelta, 8.0f);
    EXPECT_EQ(floor->speed, 0.5f);
    EXPECT_FALSE(faceUp->TestPedFlag(PEDFLAG_C5)) << "the part step is skipped: no head lost";

    CPed* faceDown = Victim();
    LieDown(faceDown, CLIP_KO_SKID_BACK);  // a clip after which the ped lies face down
    faceDown->InflictDamage(nullptr, WEAPONTYPE_UNARMED, 200.0f, 0, 0);
    EXPECT_NE(Clip(faceDown, CLIP_FLOOR_HIT_F), nullptr);

    CPed* stumbling = Victim();
    stumbling->StartFall(0, CLIP_KO_SKID_FRONT, false);
    ASSERT_TRUE(stumbling->IsHeadHigherThan(0.3f));
    // Side 2 would give a standing ped the back skid. This one is already falling with its head
    // above 0.3, so it is neither knocked down again nor given the floor hit.
    stumbling->InflictDamage(nullptr, WEAPONTYPE_UNARMED, 200.0f, 0, 2);
    EXPECT_EQ(stumbling->m_nPedState, PED_DYING);
    EXPECT_EQ(Clip(stumbling, CLIP_KO_SKID_BACK), nullptr);
    EXPECT_EQ(Clip(stumbling, CLIP_FLOOR_HIT), nullptr);
}

TEST_F(PedDamageTest, APartSpecificGunshotTakesTheLimbAndKillsWhateverTheHealth)
{
    struct
    {
        int32_t part;
        int32_t clip;
        // A limb here also means death: parts 2 to 6 kill with a mere 10 points, while 0, 1 and 9
        // only lower the health to 90.
        int8_t limb;  // -1 none
    } const cases[] = {
        {0, CLIP_KO_SHOT_FRONT, -1},
        {1, CLIP_KO_SHOT_STOM, -1},
        {2, CLIP_KO_SHOT_ARML, PED_BODY_UPPER_ARM_L},
        {3, CLIP_KO_SHOT_ARMR, PED_BODY_UPPER_ARM_R},
        {4, CLIP_KO_SHOT_LEGL, PED_BODY_UPPER_LEG_L},
        {5, CLIP_KO_SHOT_LEGR, PED_BODY_UPPER_LEG_R},
        {6, CLIP_KO_SHOT_FACE, PED_BODY_HEAD},
        {9, CLIP_KO_SHOT_FRONT, -1},  // a part outside 0..6 is the torso
    };
    for (bool gore : {true, false}) {
        gGoreEnabled = gore;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "part " << c.part << (gore ? " gore" : " no gore"));
            CPed* ped = Victim();
            const bool limb = c.limb >= 0;
            // The sniper rifle's hit is always part-specific.
            EXPECT_EQ(ped->InflictDamage(nullptr, WEAPONTYPE_SNIPERRIFLE, 10.0f, c.part, 0), limb);
            EXPECT_EQ(ped->m_nPedState, limb ? PED_DYING : PED_IDLE);
            EXPECT_EQ(ped->m_fHealth, limb ? 0.0f : 90.0f);
            // The rows without a limb leave the ped alive, so no death clip is started and their
            // clip column goes unchecked.
            if (limb) {
                EXPECT_NE(Clip(ped, c.clip), nullptr);
            }
            // With the gore setting off nothing is severed, yet the limb hit still kills.
            EXPECT_EQ(ped->TestPedFlag(PEDFLAG_C5), limb && gore);
            EXPECT_EQ(ped->m_nLostLimb, limb && gore ? c.limb : -1);
        }
    }
    gGoreEnabled = true;

    // The player and a ped with flag I1 are never hit part-specifically.
    CPed* guarded = Victim();
    guarded->SetPedFlag(PEDFLAG_I1);
    // The same head shot counts as an ordinary hit of 10 for this ped, which stays whole.
    EXPECT_FALSE(guarded->InflictDamage(nullptr, WEAPONTYPE_SNIPERRIFLE, 10.0f, 6, 0));
    EXPECT_EQ(guarded->m_fHealth, 90.0f);
    CPlayerPed* player = Player(CVector(5, 0, 1));
    EXPECT_FALSE(player->InflictDamage(nullptr, WEAPONTYPE_M16, 10.0f, 6, 0));
    EXPECT_FALSE(player->TestPedFlag(PEDFLAG_C5));

    // The shotgun hits part-specifically when the low 3 bits are 0, the pistol the low 4 bits.
    struct
    {
        int32_t kind;
        // The false rows sit just beside the chance: 4 has its two lowest bits clear but not the
        // third, and 8 has three clear but not the fourth. They would pass as specific if fewer
        // bits were tested.
        int mask, bits;
        bool specific;
    } const chances[] = {
        {WEAPONTYPE_SHOTGUN, 7, 0, true},  {WEAPONTYPE_SHOTGUN, 7, 4, false},
        {WEAPONTYPE_COLT45, 15, 0, true},  {WEAPONTYPE_COLT45, 15, 8, false},
    };
    for (const auto& c : chances) {
        CPed* ped = Victim();
        // Prepared after the ped is made, so that nothing drawn while making it could use up the
        // number meant for the shot.
        NextRandomLowBits(c.mask, c.bits);
        EXPECT_EQ(ped->InflictDamage(nullptr, c.kind, 10.0f, 2, 2), c.specific) << c.kind << " " << c.bits;
        if (!c.specific && c.kind == WEAPONTYPE_SHOTGUN) {
            // The first hit left 90 health. It is lowered so that the next ordinary hit kills and
            // the clip for side 2 can be seen.
            ped->m_fHealth = 5.0f;
            NextRandomLowBits(c.mask, c.bits);
            ped->InflictDamage(nullptr, c.kind, 10.0f, 2, 2);
            EXPECT_NE(Clip(ped, CLIP_KO_SKID_BACK), nullptr) << "the shotgun knocks down by the side";
        }
    }
}

TEST_F(PedDamageTest, ABlastThatKillsSeversLimbsByItsRandomBitsAndOneThatLeavesOneHealthNone)
{
    // Enough to kill: the random number's bits choose the limbs.
    CPed* ped = Victim();
    NextRandomLowBits(31, 0b00101);  // the left arm and the head
    EXPECT_TRUE(ped->InflictDamage(nullptr, kExplosion, 150.0f, 0, 1));
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_C5));
    // The field has room for one limb only, so of the two taken off here just one can be read
    // back.
    EXPECT_EQ(ped->m_nLostLimb, PED_BODY_HEAD) << "the last one severed";
    EXPECT_NE(Clip(ped, CLIP_KO_SPIN_R), nullptr);

    // Leaving 1.0 (the amount + 1 not above health and armour) severs nothing.
    CPed* survivor = Victim();
    survivor->m_fArmour = 10.0f;
    // All five bits are set, so limbs would go if the severing were reached. Health and armour
    // make 110, and 109 + 1 is not above that. The armour then soaks 10 and the other 99 leave
    // 1.0.
    NextRandomLowBits(31, 31);
    EXPECT_FALSE(survivor->InflictDamage(nullptr, WEAPONTYPE_GRENADE, 109.0f, 0, 0));
    EXPECT_FALSE(survivor->TestPedFlag(PEDFLAG_C5));
    EXPECT_EQ(survivor->m_fHealth, 1.0f);

    // A blast that kills without the gore setting, or with no bit set, severs nothing.
    gGoreEnabled = false;
    CPed* plain = Victim();
    EXPECT_TRUE(plain->InflictDamage(nullptr, WEAPONTYPE_ROCKETLAUNCHER, 150.0f, 0, 0));
    EXPECT_FALSE(plain->TestPedFlag(PEDFLAG_C5));
    gGoreEnabled = true;
    CPed* lucky = Victim();
    // Here the blast kills and gore is on, but the number chooses no limb.
    NextRandomLowBits(31, 0);
    EXPECT_TRUE(lucky->InflictDamage(nullptr, kExplosion, 150.0f, 0, 0));
    EXPECT_FALSE(lucky->TestPedFlag(PEDFLAG_C5));
}

TEST_F(PedDamageTest, AVehicleHitPicksItsClipBySideCodeAndChanceAndBlendsByTheVehiclesSpeed)
{
    struct
    {
        // For side 0, code 2 with r 2 or code 1 with r 1 spins right, and code 3 with r 3 or code
        // 1 with r 2 spins left. Code 1 thus leaves the direction to chance, and the other pairs
        // shown skid to the front.
        int32_t side, code, r;
        bool diving;
        int32_t clip;
    } const cases[] = {
        {0, 2, 2, false, CLIP_KO_SPIN_R},     {0, 1, 1, false, CLIP_KO_SPIN_R},
        {0, 3, 3, false, CLIP_KO_SPIN_L},     {0, 1, 2, false, CLIP_KO_SPIN_L},
        {0, 2, 1, false, CLIP_KO_SKID_FRONT}, {0, 1, 3, false, CLIP_KO_SKID_FRONT},
        {1, 1, 0, false, CLIP_KO_SPIN_R},     {1, 1, 0, true, CLIP_KD_LEFT},
        {2, 2, 3, false, CLIP_KD_LEFT},       {2, 1, 1, false, CLIP_KD_LEFT},
        {2, 3, 2, false, CLIP_KD_RIGHT},      {2, 1, 2, false, CLIP_KD_RIGHT},
        {2, 3, 0, false, CLIP_KO_SKID_BACK},  {3, 2, 0, false, CLIP_KO_SPIN_L},
        {3, 2, 0, true, CLIP_KD_RIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " code " << c.code << " r " << c.r);
        CPed* ped = Victim();
        // Sides 1 and 3 do not spin a diving ped but knock it down, to the left and to the right.
        if (c.diving)
            ped->m_nPedState = PED_DIVE;
        NextRandomLowBits(3, c.r);
        // For the vehicle kinds the argument that carries the body part of a gunshot carries the
        // code instead. 200 points kill outright, so a clip is started in each case.
        EXPECT_TRUE(ped->InflictDamage(nullptr, kHitByVehicle, 200.0f, c.code, c.side));
        EXPECT_NE(Clip(ped, c.clip), nullptr);
    }

    // The blend and speed follow the attacker's speed: kind 16 only blends faster, 17 also plays
    // faster.
    CCar* car = Car(CVector(0, -5, 1), CVector(0.0f, 0.3f, 0.4f), kCarModel);
    CPed* hit = Victim();
    // With low bits 0, code 1 neither spins left nor right, so both peds get the front skid and
    // can be compared by its numbers.
    NextRandomLowBits(3, 0);
    hit->InflictDamage(car, kHitByVehicle, 200.0f, 1, 0);
    const CClipInstance* skid = Clip(hit, CLIP_KO_SKID_FRONT);
    ASSERT_NE(skid, nullptr);
    // The car's velocity (0, 0.3, 0.4) has length 0.5, so the blend is 8 * 0.5 + 4 = 8. For kind
    // 17 it is 12 * 0.5 + 4 = 10, with a playing speed of 16 * 0.5 + 1 = 9.
    EXPECT_FLOAT_EQ(skid->blendDelta, 8.0f * 0.5f + 4.0f);
    EXPECT_EQ(skid->speed, 1.0f);
    CPed* run = Victim();
    NextRandomLowBits(3, 0);
    run->InflictDamage(car, kRunOver, 200.0f, 1, 0);
    const CClipInstance* over = Clip(run, CLIP_KO_SKID_FRONT);
    ASSERT_NE(over, nullptr);
    EXPECT_FLOAT_EQ(over->blendDelta, 12.0f * 0.5f + 4.0f);
    EXPECT_FLOAT_EQ(over->speed, 16.0f * 0.5f + 1.0f);
}

TEST_F(PedDamageTest, ASeatedPedKeepsOneHealthAndOnlyWaterKillsIt)
{
    CCar* car = Car(CVector(10, 0, 1), CVector(), kCarModel);
    CPed* passenger = Victim();
    passenger->Watch(passenger->m_pVehicle, static_cast<CVehicle*>(car));
    // The seat is put together by hand from the vehicle pointer, this mark and the driving state,
    // and the first two are cleared again at the end.
    passenger->m_bInVehicle = 1;
    passenger->m_nPedState = PED_DRIVING;
    EXPECT_FALSE(passenger->InflictDamage(nullptr, WEAPONTYPE_AK47, 500.0f, 0, 0));
    EXPECT_EQ(passenger->m_fHealth, 1.0f);
    EXPECT_EQ(passenger->m_nPedState, PED_DRIVING);
    // On a standing ped this shot takes the head and kills whatever the health. In the seat it
    // does neither, and the health stays at the 1.0 left by the shot before.
    EXPECT_FALSE(passenger->InflictDamage(nullptr, WEAPONTYPE_SNIPERRIFLE, 500.0f, 6, 0));
    EXPECT_EQ(passenger->m_fHealth, 1.0f);
    EXPECT_TRUE(passenger->InflictDamage(nullptr, kDrowning, 2.0f, 0, 0));
    EXPECT_EQ(passenger->m_fHealth, 0.0f);
    EXPECT_EQ(passenger->m_nPedState, PED_DYING);
    passenger->m_pVehicle = nullptr;
    passenger->m_bInVehicle = 0;

    // The player drowning at the wheel leaves its car to no one's control.
    CPlayerPed* player = Player(CVector(20, 0, 1));
    CCar* own = Car(CVector(20, 0, 1), CVector(), kCarModel);
    player->Watch(player->m_pVehicle, static_cast<CVehicle*>(own));
    player->m_bInVehicle = 1;
    player->m_nPedState = PED_DRIVING;
    own->status = STATUS_PLAYER;
    EXPECT_FALSE(player->InflictDamage(nullptr, WEAPONTYPE_AK47, 500.0f, 0, 0));
    EXPECT_EQ(player->m_fHealth, 1.0f);
    // Even cut to 3.3 by the player's factor, the 10 points exceed the 1.0 left, so this hit
    // kills. The car then goes from STATUS_PLAYER to STATUS_PLAYER_DISABLED.
    EXPECT_TRUE(player->InflictDamage(nullptr, kDrowning, 10.0f, 0, 0));
    EXPECT_EQ(own->status, STATUS_PLAYER_DISABLED);
    EXPECT_EQ(player->m_nPedState, PED_DYING);
    player->m_pVehicle = nullptr;
    player->m_bInVehicle = 0;
}

TEST_F(PedDamageTest, AKillCountsForThePlayerOnFootOrAtTheWheelElseForOthers)
{
    CPlayerPed* player = Player(CVector(5, 0, 1));
    CPed* byPlayer = Victim();
    EXPECT_TRUE(byPlayer->InflictDamage(player, WEAPONTYPE_COLT45, 200.0f, 0, 0));
    EXPECT_EQ(CStats::pedsKilledByPlayer, 1);
    // The killer is remembered as the threat when it is the player; further down a civilian killer
    // leaves the field null.
    EXPECT_EQ(byPlayer->m_pThreatEntity, player);

    CCar* car = Car(CVector(5, 5, 1), CVector(), kCarModel);
    player->Watch(player->m_pVehicle, static_cast<CVehicle*>(car));
    player->m_bInVehicle = 1;
    CPed* runDown = Victim();
    // The attacker passed in is the car, not the player. The kill is still credited to the player,
    // who is seated in it.
    EXPECT_TRUE(runDown->InflictDamage(car, kHitByVehicle, 200.0f, 1, 0));
    EXPECT_EQ(CStats::pedsKilledByPlayer, 2);
    player->m_pVehicle = nullptr;
    player->m_bInVehicle = 0;

    CPed* killer = Civilian(CVector(-5, 0, 1));
    CPed* byOther = Victim();
    EXPECT_TRUE(byOther->InflictDamage(killer, WEAPONTYPE_COLT45, 200.0f, 0, 0));
    CPed* byNothing = Victim();
    // A death with no attacker counts with those caused by other peds, which gives the 2 checked
    // below.
    EXPECT_TRUE(byNothing->InflictDamage(nullptr, kExplosion, 200.0f, 0, 0));
    EXPECT_EQ(CStats::pedsKilledByPlayer, 2);
    EXPECT_EQ(CStats::pedsKilledByOthers, 2);
    EXPECT_EQ(byOther->m_pThreatEntity, nullptr);

    // Drowning in free fall ends the fall.
    CPed* falling = Victim();
    // The flag stands for the free fall here, and dying in the water clears it.
    falling->SetPedFlag(PEDFLAG_B3);
    EXPECT_TRUE(falling->InflictDamage(nullptr, kDrowning, 200.0f, 0, 0));
    EXPECT_FALSE(falling->TestPedFlag(PEDFLAG_B3));
}

// ---- bad input ------------------------------------------------------------------------------------

TEST_F(PedDamageTest, BadKindsPartsSidesAndAmountsFromCallers)
{
    // A kind outside 0..22 is traced and hurts as a plain hit that no proof stops.
    test::TraceCapture trace;
    CPed* ped = Victim();
    // All five proofs are on, so the 10 points lost below show that an unknown kind passes them
    // all.
    ped->flags.bulletProof = ped->flags.explosionProof = ped->flags.collisionProof = ped->flags.meleeProof = true;
    ped->flags.fireProof = true;
    EXPECT_FALSE(ped->InflictDamage(nullptr, 99, 10.0f, 0, 0));
    EXPECT_EQ(ped->m_fHealth, 90.0f);
    EXPECT_FALSE(trace.Traces().empty());
    // 90 health is left, so 100 points kill, and the death clip is the plain shot to the front.
    EXPECT_TRUE(ped->InflictDamage(nullptr, -4, 100.0f, 0, 0));
    EXPECT_NE(Clip(ped, CLIP_KO_SHOT_FRONT), nullptr);

    // A side outside 0..3 is the front.
    CPed* turned = Victim();
    // Fists choose their clip by side, so a side that was not put right would show in the clip.
    EXPECT_TRUE(turned->InflictDamage(nullptr, WEAPONTYPE_UNARMED, 200.0f, 0, 7));
    EXPECT_NE(Clip(turned, CLIP_KO_SKID_FRONT), nullptr);
    CPed* negative = Victim();
    EXPECT_TRUE(negative->InflictDamage(nullptr, kCollision, 200.0f, 0, -1));
    EXPECT_NE(Clip(negative, CLIP_KO_SKID_FRONT), nullptr);

    // A negative or non-finite amount does nothing at all.
    CPlayerPed* player = Player(CVector(5, 0, 1));
    const int32_t temper = player->m_pStats->temper;
    // NaN compares false with everything, so a simple test for a negative amount would let it
    // through. Infinity is refused as well and does not act as a very large hit.
    for (float amount : {-5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()}) {
        CPed* target = Victim();
        EXPECT_FALSE(target->InflictDamage(nullptr, WEAPONTYPE_COLT45, amount, 0, 0)) << amount;
        EXPECT_EQ(target->m_fHealth, 100.0f) << amount;
        // 255 shows that the call stopped before it noted a hit.
        EXPECT_EQ(target->m_nLastHitPart, 255) << amount;
        EXPECT_FALSE(player->InflictDamage(nullptr, WEAPONTYPE_COLT45, amount, 0, 0));
    }
    EXPECT_EQ(player->m_fHealth, 100.0f);
    EXPECT_EQ(player->m_pStats->temper, temper);
}

// ---- the scripted kill ----------------------------------------------------------------------------

TEST_F(PedDamageTest, AKillWithEffectsCountsAHeadShotAndSparesThePlayerUnlessAsked)
{
    CPed* ped = Victim();
    // The flag says whether the player may be killed too. It makes no difference to this civilian,
    // who dies at once from full health.
    ped->KillWithEffects(ped->matrix.GetPosition(), false);
    EXPECT_EQ(ped->m_nPedState, PED_DYING);
    EXPECT_NE(Clip(ped, CLIP_KO_SHOT_FRONT), nullptr);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_C5));
    // The state timer runs from the present time, 150 ms ahead.
    EXPECT_EQ(ped->m_nStateTimer, kNow + 150);
    EXPECT_EQ(CStats::specialKills, 1);
    // Once more on the dying ped: counted, no new death.
    ped->KillWithEffects(ped->matrix.GetPosition(), false);
    EXPECT_EQ(CStats::specialKills, 2);
    EXPECT_EQ(ped->m_nPedState, PED_DYING);

    CPlayerPed* player = Player(CVector(5, 0, 1));
    // Without the flag the call leaves the player standing and does not even count. With it the
    // player dies, and the total comes to 3 with the two calls on the ped.
    player->KillWithEffects(player->matrix.GetPosition(), false);
    EXPECT_EQ(player->m_nPedState, PED_IDLE);
    EXPECT_EQ(CStats::specialKills, 2);
    player->KillWithEffects(player->matrix.GetPosition(), true);
    EXPECT_EQ(player->m_nPedState, PED_DYING);
    EXPECT_EQ(CStats::specialKills, 3);
}

}  // namespace
