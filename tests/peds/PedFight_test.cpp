// Fist fights: the move a blow asked for takes (by the fight target, or among the nearby peds by
// distance and angle, the personality's behaviour bits, lying and dead peds, heavy blows and the
// gore setting), a blow landing once with its damage, sound and event, the knock-downs and the
// push, the victim's reaction rows, the hit sounds, the player's chained move, and a whole fight
// stepped frame by frame from the first blow to the guard dropped. The peds wear the ped fixture
// clump and play the written ped clips (each 0.5 s long).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/ClipIds.h"
#include "core/SystemFacts.h"
#include "gameplay/EventList.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "peds/FightMove.h"
#include "peds/PedStats.h"
#include "peds/PedWorld.h"
#include "platform/kit/Frame.h"

namespace {

constexpr float kPi = 3.14159265f;
// Turns the degrees of the case tables into the radians of the headings.
constexpr float kDegrees = kPi / 180.0f;
// One frame at 30 a second, so a clip of 0.5 s lasts 15 frames.
constexpr float kFrame = 1.0f / 30.0f;

test::PedLinksSeen& gLinks = test::PedLinksSeen::Get();

// Keeps the global gore setting from leaking between tests: it is saved and switched on before
// each one and put back afterwards, since it decides whether lying and dead peds can be hit.
class PedFightTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        mGoreBefore = gGoreEnabled;
        gGoreEnabled = true;
    }
    void TearDown() override
    {
        // Also runs when SetUp gave up early; then it is the member's default that is written
        // back.
        gGoreEnabled = mGoreBefore;
        PedWorld::TearDown();
    }

    // A ped in the world at the point facing the heading, its frames where its matrix is.
    template <class T> T* Placed(T* ped)
    {
        // The order matters. The ped's matrix is passed on first and the frames are then brought
        // in line with it, because the body parts a blow is tested against hang on those frames.
        CWorld::AddEntity(ped);
        ped->matrix.UpdateRwMatrix();
        ped->SyncFrame();
        return ped;
    }
    CPed* Fighter(const CVector& at = CVector(0, 0, 1), float heading = 0.0f) { return Placed(Civilian(at, heading)); }
    // The point `d` away from the ped's position at `degrees` off its facing (to its left).
    static CVector Ahead(const CPed* ped, float d, float degrees)
    {
        // Heading h points along (-sin h, cos h). For a ped facing north, 0 degrees at distance 2
        // gives (0, 2) and 90 degrees gives (-2, 0), to its left.
        const float h = ped->m_fHeading + degrees * kDegrees;
        return ped->matrix.GetPosition() + CVector(-std::sin(h) * d, std::cos(h) * d, 0.0f);
    }
    static void Near(CPed* ped, std::initializer_list<CPed*> peds)
    {
        // Replaces the list instead of adding to it. No scan runs in these tests, so the move
        // choice and the blow find only the peds named here.
        ped->m_nNearbyPedCount = 0;
        for (CPed* other : peds)
            ped->m_apNearbyPeds[ped->m_nNearbyPedCount++] = other;
    }
    // The head brought down beside the feet, as a ped lying on the ground has it.
    static void HeadDown(CPed* ped)
    {
        // The fall state alone does not make a ped a target on the floor. The choice also looks at
        // where the head is, which is what separates LyingLow from LyingHigh below.
        kit::Frame* head = ped->m_apBodyParts[PED_BODY_HEAD]->frame;
        kit::FrameGetMatrix(head)->pos.z = -1.5f;
        kit::FrameUpdateObjects(head);
    }
    // A decision of the fight step with the blow's strength: the move's clip has ended.
    static void AskForBlow(CPed* ped, uint8_t strength)
    {
        // Byte 0 holds the strength asked for. Byte 1 follows the blow, read as signed: 0 ready, 1
        // being swept, -1 landed, -2 the move's clip over. Stored in an unsigned byte, -2 is 254,
        // so comparisons with negative values need the cast to int8_t.
        ped->m_aFightBytes[0] = strength;
        ped->m_aFightBytes[1] = static_cast<uint8_t>(-2);
        ped->StepFight();
    }
    // One frame: the clips move on, then the fight step.
    static void Frame(CPed* ped)
    {
        // The clips move first, so that StepFight judges the move by this frame's clip time and
        // bone positions and not by the last frame's.
        InterpolateClumpBones(ClumpOf(ped), kFrame);
        ped->StepFight();
    }

    bool mGoreBefore = true;
};

// ---- the move choice ----------------------------------------------------------------------------

TEST_F(PedFightTest, TheMoveABlowTakesByDistanceAngleBehaviourAndTheOthersLying)
{
    // LyingLow and LyingHigh share the state PED_FALL and differ only in the head's height. Dead
    // sets the state alone and leaves the head up.
    enum Other
    {
        Standing,
        LyingLow,  // falling with the head beside the feet
        LyingHigh,
        Dead,
    };
    struct
    {
        const char* what;
        bool player;
        // The personality's bits as the cases use them: 0x01 jabs only, 0x02 close moves, 0x04
        // kicks, 0x40 roundhouse only. The player's rows show that it is not bound by them: it
        // knees with no bits set and kicks with 0x01.
        uint16_t bits;
        bool onTarget;  // the other is the fight target (objective entity)
        // Without a fight target the angle counts as much as the distance: at 1.6 a kick finds a
        // ped 20 degrees off but nobody at 40, while at 1.2 a ped 40 degrees off is still hit. A
        // target at 90 or 120 degrees counts the same as one straight ahead.
        float d, degrees;
        Other other;
        // What counts as heavy depends on who strikes: 200 is heavy for both, but the player's 150
        // is not.
        uint8_t strength;  // 50 a light blow
        bool gore;
        int32_t expected;  // FIGHTMOVE_STDPUNCH also where the choice keeps the guard's row
    } const cases[] = {
        {"close with close moves: knee", false, 0x02, false, 0.7f, 0, Standing, 50, true, FIGHTMOVE_KNEE},
        {"close and heavy: head butt", false, 0x02, false, 0.7f, 0, Standing, 200, true, FIGHTMOVE_HEADBUTT},
        {"close without close moves: jab", false, 0x00, false, 0.7f, 0, Standing, 50, true, FIGHTMOVE_PUNCHJAB},
        {"within 1.3 and heavy: hook", false, 0x00, false, 1.2f, 40, Standing, 200, true, FIGHTMOVE_PUNCHHOOK},
        {"jabs only stay jabs when heavy", false, 0x01, false, 1.2f, 0, Standing, 200, true, FIGHTMOVE_PUNCHJAB},
        {"within 1.7 and 35 degrees with kicks: kick", false, 0x04, false, 1.6f, 20, Standing, 50, true, FIGHTMOVE_KICK},
        {"kick range but 40 degrees off: nobody", false, 0x04, false, 1.6f, 40, Standing, 50, true,
         FIGHTMOVE_STDPUNCH},
        {"roundhouse only, close", false, 0x40, false, 1.2f, 0, Standing, 50, true, FIGHTMOVE_ROUNDHOUSE},
        {"within 2.0 with kicks: long kick", false, 0x04, false, 1.9f, 10, Standing, 50, true, FIGHTMOVE_LONGKICK},
        {"beyond reach but ahead: shuffle", false, 0x04, false, 2.5f, 10, Standing, 50, true, FIGHTMOVE_SHUFFLE_F},
        {"beyond reach and aside: jab", false, 0x00, false, 2.5f, 60, Standing, 50, true, FIGHTMOVE_STDPUNCH},
        {"beyond 3.0 ahead counts for nothing", false, 0x00, false, 3.2f, 0, Standing, 50, true, FIGHTMOVE_STDPUNCH},
        {"lying low in reach: floor kick", false, 0x00, false, 1.0f, 0, LyingLow, 50, true, FIGHTMOVE_GROUNDKICK},
        {"lying low without gore: ahead only", false, 0x00, false, 1.0f, 0, LyingLow, 50, false, FIGHTMOVE_SHUFFLE_F},
        {"lying low, jabs only: ahead only", false, 0x01, false, 1.0f, 0, LyingLow, 50, true, FIGHTMOVE_SHUFFLE_F},
        {"a dead ped is no target for a non-player", false, 0x00, false, 1.0f, 0, Dead, 50, true,
         FIGHTMOVE_STDPUNCH},
        {"the player kicks the dead", true, 0x00, false, 1.0f, 0, Dead, 50, true, FIGHTMOVE_GROUNDKICK},
        {"the player's 150 is not heavy", true, 0x00, false, 0.7f, 0, Standing, 150, true, FIGHTMOVE_KNEE},
        {"the player's 200 is heavy", true, 0x00, false, 0.7f, 0, Standing, 200, true, FIGHTMOVE_HEADBUTT},
        {"the player kicks at 1.6", true, 0x01, false, 1.6f, 0, Standing, 50, true, FIGHTMOVE_KICK},
        // A fight target decides by distance alone.
        {"target, roundhouse only, 1.5", false, 0x40, true, 1.5f, 90, Standing, 50, true, FIGHTMOVE_ROUNDHOUSE},
        {"target, roundhouse only, 2.5", false, 0x40, true, 2.5f, 0, Standing, 50, true, FIGHTMOVE_SHUFFLE_F},
        {"target, jabs only, 1.2", false, 0x01, true, 1.2f, 90, Standing, 50, true, FIGHTMOVE_PUNCHJAB},
        {"target, jabs only, 1.5", false, 0x01, true, 1.5f, 0, Standing, 50, true, FIGHTMOVE_SHUFFLE_F},
        {"target beyond 3.0", false, 0x00, true, 3.5f, 0, Standing, 50, true, FIGHTMOVE_STDPUNCH},
        {"target close with close moves", false, 0x02, true, 0.7f, 120, Standing, 50, true, FIGHTMOVE_KNEE},
        {"target at 1.0, heavy", false, 0x00, true, 1.0f, 0, Standing, 200, true, FIGHTMOVE_PUNCHHOOK},
        {"target at 1.6 with kicks", false, 0x04, true, 1.6f, 0, Standing, 50, true, FIGHTMOVE_KICK},
        {"target at 1.9 with kicks, heavy", false, 0x04, true, 1.9f, 0, Standing, 200, true, FIGHTMOVE_ROUNDHOUSE},
        {"target at 1.6 without kicks", false, 0x00, true, 1.6f, 0, Standing, 50, true, FIGHTMOVE_SHUFFLE_F},
        {"target lying low", false, 0x00, true, 1.0f, 0, LyingLow, 50, true, FIGHTMOVE_GROUNDKICK},
        {"target lying with its head up: guard", false, 0x00, true, 1.0f, 0, LyingHigh, 50, true, FIGHTMOVE_STDPUNCH},
        {"target dead, head up or not", false, 0x00, true, 1.0f, 0, Dead, 50, true, FIGHTMOVE_GROUNDKICK},
        {"target lying, no gore: guard", false, 0x00, true, 1.0f, 0, LyingLow, 50, false, FIGHTMOVE_STDPUNCH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gGoreEnabled = c.gore;
        // Lives for one round only, so the ped's pointer to it must be moved elsewhere before the
        // round ends.
        CPedStats stats;
        stats.behaviourBits = c.bits;
        CPed* ped = c.player ? Placed(Player(CVector(0, 0, 1))) : Fighter();
        ped->m_pStats = &stats;
        CPed* other = Fighter(Ahead(ped, c.d, c.degrees), kPi);
        if (c.other == LyingLow || c.other == LyingHigh)
            other->m_nPedState = PED_FALL;
        if (c.other == LyingLow)
            HeadDown(other);
        if (c.other == Dead)
            other->m_nPedState = PED_DEAD;
        // The other ped is listed as nearby also when it is the fight target, so those cases show
        // that the target's own rules come first.
        Near(ped, {other});
        if (c.onTarget)
            ped->Watch(ped->m_pObjectiveEntity, static_cast<CEntity*>(other));

        ped->StartFight(0);
        ASSERT_EQ(ped->m_nPedState, PED_FIST_FIGHT);
        ped->m_nFightMove = FIGHTMOVE_STDPUNCH;  // the first move, whatever the search found
        // Byte 1 says that the clip is over, so this one step has to choose the next move straight
        // away, without any frames being played.
        AskForBlow(ped, c.strength);
        EXPECT_EQ(ped->m_nFightMove, c.expected);
        // Where the expected row is the standard punch, it may just as well mean that nothing new
        // was chosen, so neither a clip nor a spent strength can be asked for.
        if (c.expected != FIGHTMOVE_STDPUNCH) {
            EXPECT_NE(Clip(ped, gFightMoves[c.expected].m_nClipId), nullptr) << "the move's clip comes in";
            EXPECT_EQ(ped->m_aFightBytes[0], 0) << "the strength is used up";
        }
        // Back to a record that outlives the round, since the ped itself is only deleted later.
        ped->m_pStats = CPedStats::GetPedStats(0);
        CWorld::RemoveEntity(ped);
        CWorld::RemoveEntity(other);
    }
}

TEST_F(PedFightTest, AFightTargetInRangeIsFacedAtOnce)
{
    CPed* ped = Fighter();
    CPed* target = Fighter(CVector(1.0f, 0.0f, 1.0f));  // to the right of the facing
    // The nearby list is left empty, so the target can be found only through the objective entity.
    ped->Watch(ped->m_pObjectiveEntity, static_cast<CEntity*>(target));
    ped->StartFight(0);
    AskForBlow(ped, 50);
    EXPECT_EQ(ped->m_nFightMove, FIGHTMOVE_PUNCHJAB);
    EXPECT_NEAR(ped->m_fHeading, -kPi / 2, 1e-3f);
    // The wanted heading has to follow as well, or the ped would start turning back to its old
    // one.
    EXPECT_NEAR(ped->m_fWantedHeading, -kPi / 2, 1e-3f);
}

// ---- a blow landing -----------------------------------------------------------------------------

TEST_F(PedFightTest, ABlowLandsOnceWithItsDamageSoundAndEvent)
{
    CPed* attacker = Fighter();
    CPed* victim = Fighter(CVector(0.0f, 0.6f, 1.0f), kPi);  // facing the attacker
    Near(attacker, {victim});
    attacker->StartFight(0);
    // The move is set by hand and StrikeFight is called directly, so no clip has to reach its
    // striking time first.
    attacker->m_nFightMove = FIGHTMOVE_PUNCHJAB;
    // This is 0.55 above the victim's middle, which counts as the head: the reaction row and the
    // sound below both depend on it.
    const CVector point = victim->matrix.GetPosition() + CVector(0.0f, 0.0f, 0.55f);

    attacker->StrikeFight(point);
    // (2 or 3) x 1 + 1, three times over, on a defend strength of 1.
    const float lost = 100.0f - victim->m_fHealth;
    // A draw of 2 gives 2 x 1 + 1 = 3 and three times that is 9; a draw of 3 gives 4 and so 12.
    // Nothing in between is possible.
    EXPECT_TRUE(lost == 9.0f || lost == 12.0f) << lost;
    EXPECT_EQ(static_cast<int8_t>(attacker->m_aFightBytes[1]), -1);
    EXPECT_EQ(victim->m_nPedState, PED_FIST_FIGHT) << "the victim fights back";
    EXPECT_EQ(victim->m_nFightMove, FIGHTMOVE_HITHEAD) << "a light high blow from the front";
    EXPECT_EQ(gLinks.Count(41), 1) << "the jab on a hit head";
    int32_t event = -1;
    ASSERT_TRUE(CEventList::FindEventOfType(EVENT_HIT_PED, event));
    EXPECT_EQ(CEventList::events[event].entityKind, EVENT_ENTITY_PED);

    const float health = victim->m_fHealth;
    // Byte 1 still holds -1 from the first blow, and that alone must turn the same point away.
    attacker->StrikeFight(point);
    EXPECT_EQ(victim->m_fHealth, health) << "one blow per move";
    EXPECT_EQ(gLinks.Count(41), 1);

    // A point beyond every sphere misses.
    attacker->m_aFightBytes[1] = 0;
    // Byte 1 was put back to 0, so a miss here is down to the place of the point and not to a blow
    // already spent.
    attacker->StrikeFight(victim->matrix.GetPosition() + CVector(0.0f, 0.0f, 2.5f));
    EXPECT_EQ(victim->m_fHealth, health);
    EXPECT_EQ(attacker->m_aFightBytes[1], 1) << "the blow is being swept";
}

TEST_F(PedFightTest, KnockDownsByHealthCrossingsTheFelledBitAndAnArmedPlayer)
{
    // The armed case gives and selects a bat, so the weapon data has to be set up before the loop
    // and shut down after it.
    CWeapon::InitialiseWeapons();
    struct
    {
        const char* what;
        bool playerVictim;
        // The start values lie just above the line to be crossed. A ped at 45 falls on passing 40;
        // the player at 41 passes 40 too but stands, since its own line is 20, which the start at
        // 21 crosses.
        float health;
        bool felled;
        bool armedPlayerAttacker;
        bool falls;
    } const cases[] = {
        {"a fresh ped stands", false, 100.0f, false, false, false},
        {"a ped crossing 40 falls", false, 45.0f, false, false, true},
        {"the player crossing 40 stands", true, 41.0f, false, false, false},
        {"the player crossing 20 falls", true, 21.0f, false, false, true},
        {"a ped felled by every blow", false, 100.0f, true, false, true},
        {"the armed player fells anyone", false, 100.0f, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPedStats stats;
        stats.behaviourBits = c.felled ? CPedStats::kFelledByBlow : 0;
        stats.fear = 0;  // the victim stands its ground: a fleeing ped only staggers now and then
        CPed* attacker = c.armedPlayerAttacker ? Placed(Player(CVector(0, 0, 1))) : Fighter();
        CPed* victim = c.playerVictim ? Placed(Player(CVector(0.0f, 0.6f, 1.0f), kPi))
                                      : Fighter(CVector(0.0f, 0.6f, 1.0f), kPi);
        if (!c.playerVictim)
            victim->m_pStats = &stats;
        victim->m_fHealth = c.health;
        victim->SetPedFlag(PEDFLAG_A0);
        Near(attacker, {victim});
        attacker->StartFight(0);
        attacker->m_nFightMove = FIGHTMOVE_PUNCHHOOK;
        // The bat is put in hand after StartFight, so the player is already in the fist fight when
        // it becomes armed.
        if (c.armedPlayerAttacker) {
            attacker->GiveWeapon(WEAPONTYPE_BASEBALLBAT, 1);
            attacker->SetCurrentWeapon(WEAPONTYPE_BASEBALLBAT);
        }
        attacker->StrikeFight(victim->matrix.GetPosition() + CVector(0.0f, 0.0f, 0.55f));
        // Without this a blow that missed would pass for a victim that kept its feet.
        ASSERT_LT(victim->m_fHealth, c.health) << "the blow landed";
        EXPECT_EQ(victim->m_nPedState == PED_FALL, c.falls);
        EXPECT_EQ(victim->IsStanding(), !c.falls);
        // The push upwards goes with the fall: a victim that stays standing must not be lifted off
        // the ground.
        EXPECT_EQ(victim->moveSpeed.z > 0.0f, c.falls) << "a ped off its feet is pushed up and away";
        victim->m_pStats = CPedStats::GetPedStats(0);
        // The player slot would otherwise go on naming this round's player after it has left the
        // world, while a later round makes a new one.
        gPlayers[FocusPlayerIndex].ped = nullptr;
        CWorld::RemoveEntity(attacker);
        CWorld::RemoveEntity(victim);
    }
    CWeapon::ShutdownWeapons();
}

TEST_F(PedFightTest, ADyingVictimTakesNoDamageButIsPushed)
{
    CPed* attacker = Fighter();
    CPed* victim = Fighter(CVector(0.0f, 0.6f, 1.0f), kPi);
    victim->SetDying(CLIP_KO_SHOT_FRONT, 4.0f, 0.0f);
    ASSERT_EQ(victim->m_nPedState, PED_DYING);
    // Read after SetDying, so that the comparison covers the blow alone and not what dying did to
    // the health.
    const float health = victim->m_fHealth;
    Near(attacker, {victim});
    attacker->StartFight(0);
    attacker->m_nFightMove = FIGHTMOVE_GROUNDKICK;
    // The point is 0.9 below the victim's middle, down where a kick at the floor lands.
    attacker->StrikeFight(victim->matrix.GetPosition() + CVector(0.0f, 0.0f, -0.9f));
    EXPECT_EQ(victim->m_fHealth, health);
    EXPECT_EQ(static_cast<int8_t>(attacker->m_aFightBytes[1]), -1) << "the blow landed";
    EXPECT_GT(victim->moveSpeed.z, 0.0f);
    // The attacker is at y = 0 and the victim at y = 0.6, so away from the attacker is along +y.
    EXPECT_GT(victim->moveSpeed.y, 0.0f) << "away from the attacker";
}

// ---- the victim ---------------------------------------------------------------------------------

TEST_F(PedFightTest, TheVictimsReactionRowByHitLevelSideAndDamage)
{
    struct
    {
        // Side 0 is the front, 1 the left, 2 the back and 3 the right. The damage matters only
        // from the front: a high blow of 3 shows the head row and one of 8 the big step, while a
        // medium blow of 9 from the left still takes the left row. A low blow from behind knocks
        // the victim down.
        int32_t level, side, damage;
        int32_t row;  // 0: the victim falls instead
    } const cases[] = {
        {HITLEVEL_GROUND, 0, 3, FIGHTMOVE_HITONFLOOR}, {HITLEVEL_LOW, 0, 3, FIGHTMOVE_HITBODY},
        {HITLEVEL_LOW, 2, 3, 0},                       {HITLEVEL_HIGH, 1, 3, FIGHTMOVE_HITLEFT},
        {HITLEVEL_HIGH, 2, 3, FIGHTMOVE_HITBACK},      {HITLEVEL_HIGH, 3, 3, FIGHTMOVE_HITRIGHT},
        {HITLEVEL_HIGH, 0, 3, FIGHTMOVE_HITHEAD},      {HITLEVEL_HIGH, 0, 8, FIGHTMOVE_HITBIGSTEP},
        {HITLEVEL_MEDIUM, 0, 3, FIGHTMOVE_HITCHEST},   {HITLEVEL_MEDIUM, 0, 6, FIGHTMOVE_HITBIGSTEP},
        {HITLEVEL_MEDIUM, 1, 9, FIGHTMOVE_HITLEFT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " side " + std::to_string(c.side) + " damage " +
                     std::to_string(c.damage));
        CPed* victim = Fighter();
        victim->ReactToFightHit(c.side, c.level, c.damage);
        if (c.row == 0) {
            EXPECT_EQ(victim->m_nPedState, PED_FALL);
            EXPECT_NE(Clip(victim, CLIP_KO_SKID_BACK), nullptr);
        } else {
            EXPECT_EQ(victim->m_nPedState, PED_FIST_FIGHT);
            // The state from before the fight is kept, so that the victim can go back to it when
            // the fight is over.
            EXPECT_EQ(victim->m_nStoredState, PED_IDLE);
            EXPECT_EQ(victim->m_nFightMove, c.row);
            EXPECT_NE(Clip(victim, gFightMoves[c.row].m_nClipId), nullptr);
            EXPECT_TRUE(victim->TestPedFlag(PEDFLAG_A2));
            // Hit again while fighting: the new row's clip from its start.
            victim->ReactToFightHit(1, HITLEVEL_HIGH, 3);
            EXPECT_EQ(victim->m_nFightMove, FIGHTMOVE_HITLEFT);
            EXPECT_EQ(Clip(victim, CLIP_HIT_L)->currentTime, 0.0f);
        }
        CWorld::RemoveEntity(victim);
    }
}

TEST_F(PedFightTest, AFleeingPedADeadOneAndTheArmedPlayerStayOutOfTheFight)
{
    CPed* fleeing = Fighter();
    fleeing->m_nObjective = OBJ_FLEE_PED;
    fleeing->ReactToFightHit(0, HITLEVEL_MEDIUM, 3);
    EXPECT_NE(fleeing->m_nPedState, PED_FIST_FIGHT);

    CPed* dead = Fighter(CVector(3, 0, 1));
    dead->m_nPedState = PED_DEAD;
    // The call without gore has to come first. Once the floor hit's clip is in, its absence could
    // no longer be checked on this ped.
    gGoreEnabled = false;
    dead->ReactToFightHit(0, HITLEVEL_GROUND, 3);
    EXPECT_EQ(Clip(dead, CLIP_FLOOR_HIT), nullptr) << "without gore nothing";
    gGoreEnabled = true;
    dead->ReactToFightHit(0, HITLEVEL_GROUND, 3);
    EXPECT_NE(Clip(dead, CLIP_FLOOR_HIT), nullptr) << "the floor hit of the reaction row";
    EXPECT_EQ(dead->m_nPedState, PED_DEAD);

    CWeapon::InitialiseWeapons();
    CPlayerPed* player = Placed(Player(CVector(6, 0, 1)));
    player->GiveWeapon(WEAPONTYPE_BASEBALLBAT, 1);
    player->SetCurrentWeapon(WEAPONTYPE_BASEBALLBAT);
    player->ReactToFightHit(2, HITLEVEL_HIGH, 3);
    EXPECT_NE(player->m_nPedState, PED_FIST_FIGHT);
    // The armed player does not enter the fist fight, yet plays the clip of the row the blow would
    // have taken, a high one from behind.
    ASSERT_NE(Clip(player, CLIP_HIT_BACK), nullptr) << "the blow shows";
    EXPECT_FLOAT_EQ(Clip(player, CLIP_HIT_BACK)->speed, 1.3f);
    CWeapon::ShutdownWeapons();
}

TEST_F(PedFightTest, TheHitSoundByTheAttackersRowAndTheVictimsRowOrLying)
{
    struct
    {
        // Both rows are written straight into the peds, with no fight started. The same standard
        // punch sounds as 42 on a victim in the back-hit row and as 39 on one with no row; an
        // attacker in the guard or in a reaction row makes no sound.
        int32_t attackerRow;
        int32_t victimRow;
        bool victimDown;
        int32_t sound;  // -1 none
    } const cases[] = {
        {FIGHTMOVE_STDPUNCH, FIGHTMOVE_HITBACK, false, 42},  {FIGHTMOVE_STDPUNCH, FIGHTMOVE_NULL, false, 39},
        {FIGHTMOVE_GROUNDKICK, FIGHTMOVE_NULL, true, 33},    {FIGHTMOVE_ROUNDHOUSE, FIGHTMOVE_HITBEHIND, false, 40},
        {FIGHTMOVE_KNEE, FIGHTMOVE_HITBODY, false, 33},      {FIGHTMOVE_IDLE, FIGHTMOVE_HITFRONT, false, -1},
        {FIGHTMOVE_HITFRONT, FIGHTMOVE_HITFRONT, false, -1}, {FIGHTMOVE_NULL, FIGHTMOVE_NULL, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("attacker row " + std::to_string(c.attackerRow) + " victim row " + std::to_string(c.victimRow));
        CPed* attacker = Fighter();
        CPed* victim = Fighter(CVector(0, 1, 1));
        attacker->m_nFightMove = c.attackerRow;
        victim->m_nFightMove = c.victimRow;
        if (c.victimDown)
            victim->m_nPedState = PED_FALL;
        // Emptied for every case, so that the size checked below counts the events of this one
        // call.
        gLinks.events.clear();
        attacker->PlayFightHitSound(victim);
        if (c.sound < 0) {
            EXPECT_TRUE(gLinks.events.empty());
        } else {
            ASSERT_EQ(gLinks.events.size(), 1u);
            EXPECT_EQ(gLinks.events[0].event, c.sound);
            // The sound belongs to the attacker's audio entity, not to the victim's.
            EXPECT_EQ(gLinks.events[0].handle, attacker->audioEntity);
        }
        CWorld::RemoveEntity(attacker);
        CWorld::RemoveEntity(victim);
    }
}

// ---- whole fights -------------------------------------------------------------------------------

TEST_F(PedFightTest, ThePlayerChainsTheJabIntoTheHookOncePerChosenMove)
{
    CPlayerPed* player = Placed(Player(CVector(0, 0, 1)));
    // At 1.2 a light blow takes the jab, the move that can lead on to the hook; nearer, the player
    // would use the knee.
    CPed* other = Fighter(Ahead(player, 1.2f, 0.0f), kPi);
    Near(player, {other});
    player->StartFight(0);
    AskForBlow(player, 100);
    ASSERT_EQ(player->m_nFightMove, FIGHTMOVE_PUNCHJAB);
    // The button again: after 10 frames of the jab the hook follows, a tenth into its clip.
    bool chained = false;
    for (int frame = 0; frame < 20 && !chained; frame++) {
        // A chain needs a blow asked for at the right moment, so the strength is written anew
        // before each frame, like a button pressed over and over.
        player->m_aFightBytes[0] = 100;
        const float before = Clip(player, CLIP_FIGHTPUNCH)->currentTime;
        Frame(player);
        chained = player->m_nFightMove == FIGHTMOVE_PUNCHHOOK;
        if (chained) {
            // The frame itself moves the clip on by kFrame before StepFight decides, so the
            // deciding time is the earlier one plus a frame. It must have reached 10 / 30 s, with
            // a little room for rounding.
            EXPECT_GT(before + kFrame, 10 * kFrame - 1e-4f) << "not before the chain time";
        }
    }
    ASSERT_TRUE(chained);
    EXPECT_EQ(gFightComboUsed, 1);
    ASSERT_NE(Clip(player, CLIP_FIGHTLHOOK), nullptr);
    // A tenth of the 0.5 s clip: the hook skips its start because the jab leads straight into it.
    EXPECT_NEAR(Clip(player, CLIP_FIGHTLHOOK)->currentTime, 0.05f, 1e-4f);
    // Once per chosen move: a second chain waits for the next choice.
    gFightMoves[FIGHTMOVE_PUNCHHOOK].m_fChainTime = 0.01f;
    // The hook already stands at 0.05 s, past the chain time of 0.01, so only the used-up combo
    // holds back another chain. Five frames bring it to about 0.22 s, well short of its end at
    // 0.5, where a new move would be chosen anyway.
    for (int frame = 0; frame < 5; frame++) {
        player->m_aFightBytes[0] = 100;
        Frame(player);
    }
    EXPECT_EQ(player->m_nFightMove, FIGHTMOVE_PUNCHHOOK);
}

TEST_F(PedFightTest, AWholeFightLandsItsBlowOnceThenGuardsAndLeaves)
{
    CPed* attacker = Fighter();
    CPed* victim = Fighter(Ahead(attacker, 0.6f, 0.0f), kPi);
    // Enough health that the punch cannot bring the victim near the line of 40 where a ped is
    // knocked down.
    victim->m_fHealth = 1000.0f;
    Near(attacker, {victim});
    attacker->StartFight(0);
    ASSERT_EQ(attacker->m_nFightMove, FIGHTMOVE_STDPUNCH);
    int hits = 0;
    float health = victim->m_fHealth;
    // Only the attacker is stepped, so no blow comes back. The punch's clip ends after about 15
    // frames; the limit of 40 just keeps a move that never ends from hanging the test.
    for (int frame = 0; frame < 40 && attacker->m_nFightMove == FIGHTMOVE_STDPUNCH; frame++) {
        Frame(attacker);
        // Counting the frames in which health drops, instead of comparing the total at the end,
        // shows a blow that lands again while the hand is still passing through the victim.
        if (victim->m_fHealth < health)
            hits++;
        health = victim->m_fHealth;
    }
    EXPECT_EQ(hits, 1) << "the right hand lands the punch once";
    EXPECT_EQ(attacker->m_nFightMove, FIGHTMOVE_IDLE) << "no blow asked for: the guard";
    EXPECT_EQ(attacker->m_nPedState, PED_FIST_FIGHT);
    // Frame moves the clips but not the clock, so the guard began at the time still showing here.
    // This stops 1 ms short of the 2000, and the next 2 ms go 1 past it.
    CTimer::timeInMilliseconds += 1999;
    attacker->StepFight();
    EXPECT_EQ(attacker->m_nPedState, PED_FIST_FIGHT);
    CTimer::timeInMilliseconds += 2;
    attacker->StepFight();
    EXPECT_EQ(attacker->m_nPedState, PED_IDLE) << "the guard dropped after 2000 ms";
    EXPECT_EQ(attacker->m_nFightMove, 0);
    EXPECT_NE(Clip(attacker, CLIP_FIGHT2IDLE), nullptr);
}

}  // namespace
