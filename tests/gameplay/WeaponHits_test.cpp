// The weapons that hit at once: the melee swing over the nearby-ped list (reach, shapes, damage,
// knock-over, events), the instant hit's line (the leader, the aim at a target, the event and
// the statistics), the impact on peds, vehicles, objects, buildings and explosive props, the
// vertical auto-aim and the muzzle effects. Peds of the ped fixture clump (head 1.2 above their
// position) in the ped tests' world, a weapon table written for the tests, and the camera and the
// audio faked through the weapons' links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/CombatWorld.h"
#include "gameplay/WeaponHitWorld.h"
#include "gameplay/EventList.h"
#include "gameplay/Explosion.h"
#include "gameplay/Stats.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "core/Random.h"
#include "core/SystemFacts.h"
#include "loading/WellKnownModels.h"
#include "peds/PedWorld.h"
#include "render/PointLights.h"
#include "support/WeaponDataWriter.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"

namespace {

using test::EventsOf;
using test::WeaponDataColumns;

using test::kBarrelModel;
using test::kCarModel;
using test::kCrateModel;
using test::kWallModel;
using test::gSeen;

// Places a few peds, cars or objects around a shooter, strikes them through CWeapon, then reads
// the outcome from health, ped state, playing clips, reported events and the sounds collected in
// gSeen. Some tests go through Fire, which finds its own victim along the line; others call
// DoBulletImpact directly with a chosen victim and collision point, so only the impact is under
// test. Time, the player slot, the camera, the lights and the random seed are global, so a loop
// that changes the time or the player slot puts them back before its next round. With no heading
// given, a walker faces along +y, so a shooter at the origin stands behind it.
class WeaponHitTest : public test::WeaponHitWorld
{};

// ---- the melee swing ----------------------------------------------------------------------------

TEST_F(WeaponHitTest, MeleeDamageByWeaponAdrenalineAndVictim)
{
    // The damage is the blow before the player's reduction. A ped's bat counts 20 against the
    // player, who loses 20 x 0.33 = 6.6 and ends at 193.4. The same bat costs another ped only 10,
    // as the test of the lying ped shows.
    struct
    {
        const char* name;
        int32_t weapon;
        bool attackerIsPlayer, adrenaline, heavy, victimIsPlayer;
        float damage;
    } const cases[] = {
        {"a ped's fist", WEAPONTYPE_UNARMED, false, false, false, false, 10.0f},
        {"the player's fist", WEAPONTYPE_UNARMED, true, false, false, false, 10.0f},
        {"the player's fist on adrenaline", WEAPONTYPE_UNARMED, true, true, false, false, 35.0f},
        {"a ped's bat on the player", WEAPONTYPE_BASEBALLBAT, false, false, false, true, 20.0f},
        {"the player's heavy bat swing", WEAPONTYPE_BASEBALLBAT, true, false, true, false, 100.0f},
        {"the player's light bat swing", WEAPONTYPE_BASEBALLBAT, true, false, false, false, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPed* attacker = c.attackerIsPlayer ? ThePlayer(CVector()) : Walker(CVector(), PEDTYPE_GANG1);
        // Adrenaline is the only difference from the row before it, and takes the player's fist
        // from 10 to 35.
        if (c.adrenaline)
            static_cast<CPlayerPed*>(attacker)->m_bTimeScaleActive = 1;
        // The heavy swing is recognised by the weapon's second clip playing on the attacker.
        // Without this clip the same bat does 10 instead of 100.
        if (c.heavy) {
            ASSERT_NE(Play(attacker, CWeaponInfo::GetWeaponInfo(c.weapon)->secondClipId), nullptr);
        }
        CPed* victim = c.victimIsPlayer ? ThePlayer(CVector(0, 1.2f, 0)) : Walker(CVector(0, 1.2f, 0));
        // 200 leaves even the blow of 100 well clear of death, so the whole damage shows in the
        // health.
        victim->m_fHealth = 200.0f;
        // FireMelee looks for victims in the attacker's nearby list, so the victim has to be
        // entered there as well as stand in reach.
        Near(attacker, {victim});
        CWeapon weapon = Holding(c.weapon);
        EXPECT_TRUE(weapon.FireMelee(attacker, kSwingPoint));
        // The player feels a third of any blow.
        EXPECT_EQ(victim->m_fHealth, 200.0f - (c.victimIsPlayer ? c.damage * 0.33f : c.damage));
        EXPECT_EQ(weapon.state, WEAPONSTATE_MELEE_MADECONTACT);
        CWorld::RemoveEntity(attacker);
        CWorld::RemoveEntity(victim);
        // The slot would otherwise still point at the ped just removed from the world when the
        // next case begins.
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// The knock-over depends on crossing 20, not on being below it: health must be above 20 before the
// blow, below 20 after it, and still above zero. So 21 to 11 falls, while 20 to 10, 15 to 5 and 8
// to a death do not. The bat skips this test for peds but not for the player.
TEST_F(WeaponHitTest, ABlowThatTakesHealthBelow20KnocksOverAndTheBatKnocksOverAnyoneButThePlayer)
{
    // The bat on the player from 100 leaves 93.4 and no fall, while from 25 it leaves 25 - 6.6 =
    // 18.4, which crosses 20. The fall time enters the expected get-up time only for victims other
    // than the player.
    struct
    {
        const char* name;
        int32_t weapon;
        bool victimIsPlayer;
        float health;
        bool knocked;
        uint32_t fallTime;
    } const cases[] = {
        {"25 to 15", WEAPONTYPE_UNARMED, false, 25.0f, true, 1500},
        {"15 to 5", WEAPONTYPE_UNARMED, false, 15.0f, false, 0},
        {"21 to 11", WEAPONTYPE_UNARMED, false, 21.0f, true, 1500},
        {"20 to 10 does not fall from above 20", WEAPONTYPE_UNARMED, false, 20.0f, false, 0},
        {"the bat from full health", WEAPONTYPE_BASEBALLBAT, false, 100.0f, true, 3000},
        {"the bat from 15", WEAPONTYPE_BASEBALLBAT, false, 15.0f, true, 3000},
        {"the bat on the player", WEAPONTYPE_BASEBALLBAT, true, 100.0f, false, 0},
        {"the bat on the player from 25 (a third of the blow)", WEAPONTYPE_BASEBALLBAT, true, 25.0f, true, 1500},
        {"a blow that kills", WEAPONTYPE_UNARMED, false, 8.0f, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPed* attacker = Walker(CVector(), PEDTYPE_GANG1);
        CPed* victim = c.victimIsPlayer ? ThePlayer(CVector(0, 1.2f, 0)) : Walker(CVector(0, 1.2f, 0));
        victim->m_fHealth = c.health;
        victim->SetPedFlag(PEDFLAG_A0);
        Near(attacker, {victim});
        Holding(c.weapon).FireMelee(attacker, kSwingPoint);
        // The comparison covers both directions: a row with no knock-over fails if the victim
        // falls.
        EXPECT_EQ(victim->m_nPedState == PED_FALL, c.knocked);
        if (c.knocked) {
            // It falls with the knock-over clip of the side the blow came from (behind it) and
            // gets up after the fall time, the clip and its own spread (the player only after
            // the clip).
            const CClipInstance* clip = Clip(victim, 25 + 2);
            ASSERT_NE(clip, nullptr);
            const uint32_t clipMs = static_cast<uint32_t>(1000.0f * clip->clip->length);
            // The spread is worked out from the victim's seed and the frame counter, giving 0 to
            // 999 ms, so the expected time is exact and not a range.
            const uint32_t spread = (victim->randomSeed + CTimer::frameCounter) % 1000;
            EXPECT_EQ(victim->m_nGetUpTime,
                      CTimer::timeInMilliseconds + clipMs + (c.victimIsPlayer ? 500 : spread + c.fallTime));
            EXPECT_FALSE(victim->IsStanding());
            EXPECT_GT(victim->moveSpeed.y, 0.0f) << "pushed away from the attacker";
            EXPECT_GT(victim->moveSpeed.z, 0.0f);
            EXPECT_EQ(attacker->m_pSeekEntity, victim) << "the fallen victim becomes its target";
        }
        CWorld::RemoveEntity(attacker);
        CWorld::RemoveEntity(victim);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

// One swing runs through the whole nearby list and does not stop at its first victim. The peds
// stand close together, so that what spares one of them is its relation to the attacker or its
// state, except for the one placed out of reach.
TEST_F(WeaponHitTest, ASwingHitsEveryPedInReachOnceAndSparesFriendsAndTheLeader)
{
    CPed* attacker = Walker(CVector(), PEDTYPE_GANG1);
    CPed* leader = Walker(CVector(0.3f, 1.2f, 0), PEDTYPE_GANG2);
    attacker->Watch(attacker->m_pLeader, leader);
    CPed* friendly = Walker(CVector(-0.3f, 1.2f, 0), PEDTYPE_GANG1);
    CPed* target = Walker(CVector(0.0f, 1.2f, 0.2f), PEDTYPE_GANG1);
    // Being the attacker's target outweighs being of its own gang: this ped has the same type as
    // the spared one beside it and is still struck.
    attacker->Watch(attacker->m_pSeekEntity, static_cast<CEntity*>(target));
    CPed* cop = Walker(CVector(0.0f, 1.3f, -0.2f), PEDTYPE_COP);
    CPed* beyond = Walker(CVector(0.0f, 3.0f, 0), PEDTYPE_CIVMALE);
    CPed* ghost = Walker(CVector(0.1f, 1.2f, 0), PEDTYPE_CIVMALE);
    ghost->flags.usesCollision = false;
    // The player is spared here because of the state set on the next line, not because of the
    // position, which is within reach.
    CPed* gettingUp = ThePlayer(CVector(-0.1f, 1.2f, 0));
    gettingUp->m_nPedState = PED_GET_UP;
    // The empty entry checks that the swing passes over a null in the list and goes on to the peds
    // behind it.
    Near(attacker, {leader, nullptr, friendly, target, cop, beyond, ghost, gettingUp});

    // Seeds whose next draws do not let the friendly ones be struck (one in 32 would).
    for (uint32_t seed = 1;; seed++) {
        // The seed is set once to look at its first two draws and again when they suit, because
        // looking uses them up. The swing then meets the same two draws, neither of them a
        // multiple of 32.
        SeedRandomNumber(seed);
        if ((GetRandomNumber() & 31) != 0 && (GetRandomNumber() & 31) != 0) {
            SeedRandomNumber(seed);
            break;
        }
    }
    CWeapon fists = Holding(WEAPONTYPE_UNARMED);
    fists.FireMelee(attacker, kSwingPoint);
    EXPECT_EQ(leader->m_fHealth, 100.0f);
    EXPECT_EQ(friendly->m_fHealth, 100.0f);
    EXPECT_EQ(target->m_fHealth, 90.0f) << "its own kind, but its target";
    EXPECT_EQ(cop->m_fHealth, 90.0f);
    EXPECT_EQ(beyond->m_fHealth, 100.0f);
    EXPECT_EQ(ghost->m_fHealth, 100.0f) << "without collision";
    EXPECT_EQ(gettingUp->m_fHealth, 100.0f) << "the player getting up";
    // Two peds are struck but only one event of this kind appears, because the blow on the cop is
    // reported under its own event.
    EXPECT_EQ(EventsOf(EVENT_HIT_PED).size(), 1u);
    EXPECT_EQ(EventsOf(EVENT_HIT_COP).size(), 1u);
    ASSERT_EQ(EventsOf(EVENT_HIT_COP).size(), 1u);
    EXPECT_EQ(EventsOf(EVENT_HIT_COP)[0].criminal, attacker);
    EXPECT_EQ(EventsOf(EVENT_HIT_COP)[0].expiryTime, int32_t(kNow + 2000));
}

// A lying ped is tested with a different shape from a standing one. With its position at height
// 1.4 the shape lies at 1.4 - 0.9 = 0.5, close to the swing's 0.6, and 0.3 ahead of it. A dead ped
// is reached even with its collision off, whereas a living one without collision is passed over.
TEST_F(WeaponHitTest, AFistReachesALyingPedByItsLyingShapeAndTheDeadWithoutCollision)
{
    CPed* attacker = Walker(CVector(), PEDTYPE_GANG1);
    // Lying 1.0 below the fire point's height: its shape lies 0.9 below its position.
    CPed* lying = Walker(CVector(0.0f, 1.1f, 1.4f));
    lying->m_nPedState = PED_FALL;
    CPed* dead = Walker(CVector(0.3f, 1.1f, 1.4f));
    dead->m_nPedState = PED_DEAD;
    dead->flags.usesCollision = false;
    Near(attacker, {lying, dead});
    const CVector low(0.0f, 0.8f, 0.6f);
    Holding(WEAPONTYPE_BASEBALLBAT).FireMelee(attacker, low);
    EXPECT_EQ(lying->m_fHealth, 90.0f);
    EXPECT_EQ(dead->m_fHealth, 100.0f) << "reached, but the dead take no damage";
    // The blow on the dead ped is reported too, although it costs no health.
    EXPECT_EQ(EventsOf(EVENT_HIT_PED).size(), 2u);
}

// ---- the instant hit ----------------------------------------------------------------------------

TEST_F(WeaponHitTest, APedDoesNotShootThroughItsLeaderAndSpendsNoRound)
{
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    CPed* leader = Walker(CVector(0, 4, 0), PEDTYPE_GANG1);
    shooter->Watch(shooter->m_pLeader, leader);
    CWeapon pistol = Holding(WEAPONTYPE_COLT45);
    const CVector muzzle(0.0f, 0.6f, 0.3f);
    EXPECT_FALSE(pistol.Fire(shooter, &muzzle));
    EXPECT_EQ(pistol.ammoTotal, 100);
    EXPECT_EQ(leader->m_fHealth, 100.0f);
    EXPECT_TRUE(EventsOf(EVENT_GUNSHOT).empty());

    // The same ped stays in the same place, so the changed result comes from the leader link
    // alone. The shot now goes off and costs a round, but a member of the shooter's own gang still
    // takes no harm.
    shooter->m_pLeader = nullptr;
    EXPECT_TRUE(pistol.Fire(shooter, &muzzle));
    EXPECT_EQ(pistol.ammoTotal, 99);
    EXPECT_EQ(leader->m_fHealth, 100.0f) << "its own gang";
    ASSERT_EQ(EventsOf(EVENT_GUNSHOT).size(), 1u);
    EXPECT_EQ(EventsOf(EVENT_GUNSHOT)[0].criminal, shooter);
}

TEST_F(WeaponHitTest, AShotAlongTheHeadingHitsThePedAheadWithItsEventAndTheWorldForgetsTheLine)
{
    CPlayerPed* player = ThePlayer(CVector());
    CPed* victim = Walker(CVector(0, 6, 0), PEDTYPE_CIVMALE, 3.14159265f);  // facing the shooter
    // The handle lets the recorded sound event be matched to this victim.
    victim->audioEntity = 12;
    CPed* cop = Walker(CVector(0, 12, 0), PEDTYPE_COP);
    CWeapon pistol = Holding(WEAPONTYPE_COLT45);
    const CVector muzzle(0.0f, 0.6f, 0.3f);
    ASSERT_TRUE(pistol.Fire(player, &muzzle));
    EXPECT_EQ(victim->m_fHealth, 75.0f);
    EXPECT_EQ(cop->m_fHealth, 100.0f) << "the first ped along the line takes the bullet";
    EXPECT_EQ(CStats::bulletsFired, 1);
    // The fired and hit counts both go up here because the shooter is the player and the bullet
    // found a ped.
    EXPECT_EQ(CStats::bulletsHit, 1);
    ASSERT_EQ(EventsOf(EVENT_SHOOT_PED).size(), 1u);
    EXPECT_EQ(EventsOf(EVENT_SHOOT_PED)[0].expiryTime, int32_t(kNow + 10000));
    ASSERT_EQ(gSeen.events.size(), 1u);
    EXPECT_EQ(gSeen.events[0].handle, 12);
    EXPECT_EQ(gSeen.events[0].event, 55);
    // The victim flinches with the clip of the side the shot came from: the front.
    const CClipInstance* flinch = Clip(victim, 29);
    ASSERT_NE(flinch, nullptr);
    // The flinch starts at no weight and blends in, instead of replacing the victim's pose at
    // once.
    EXPECT_EQ(flinch->blendAmount, 0.0f);
    EXPECT_EQ(flinch->blendDelta, 8.0f);
    // Both are static settings of CWorld, so a value left over from this shot would change what
    // later line tests find.
    EXPECT_EQ(CWorld::sIgnoredEntity, nullptr);
    EXPECT_FALSE(CWorld::sIncludeDeadPeds);

    // With the first victim gone the same line reaches the cop behind, and the hit is reported as
    // a shot at a cop.
    CWorld::RemoveEntity(victim);
    pistol.Fire(player, &muzzle);
    ASSERT_EQ(EventsOf(EVENT_SHOOT_COP).size(), 1u);
    EXPECT_EQ(cop->m_fHealth, 75.0f);
}

// The target stands 45 degrees off the shooter's heading, so a shot along the heading would miss
// it. The aim turns to the target through m_pSeekEntity together with the aim-reached flag, and
// the accuracy sets how far the end of the line strays.
TEST_F(WeaponHitTest, APedAimingAtItsTargetShootsAtItsBodyWithinItsAccuracy)
{
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    CPed* target = Walker(CVector(5, 5, 0));
    shooter->Watch(shooter->m_pSeekEntity, static_cast<CEntity*>(target));
    shooter->m_aimJoints.jointFlags |= CPedAimJoints::kAimReached;
    shooter->m_nWeaponAccuracy = 100;
    CWeapon rifle = Holding(WEAPONTYPE_AK47);
    const CVector muzzle(0.0f, 0.6f, 0.3f);
    ASSERT_TRUE(rifle.Fire(shooter, &muzzle));
    EXPECT_EQ(target->m_fHealth, 70.0f) << "aimed at its body although it does not face it";

    // With an accuracy of 0 the end strays by up to 20 across at 40 out: far off the target.
    shooter->m_nWeaponAccuracy = 0;
    // The target is about 6.7 from the muzzle, where a stray of 20 at 40 out has shrunk to about
    // 3.3. Some shots can therefore still hit, and the bound of 15 in 20 leaves room for them.
    int hits = 0;
    for (int i = 0; i < 20; i++) {
        // At 30 a hit the target would die after four, and the dead lose no health, so later hits
        // would go uncounted.
        target->m_fHealth = 100.0f;
        rifle.Fire(shooter, &muzzle);
        hits += target->m_fHealth < 100.0f;
    }
    EXPECT_LT(hits, 15);
}

// The player faces +y while the victim and the crosshair's end lie along +x. Only a shot that
// follows the camera's line can hit, as one along the heading passes the victim by.
TEST_F(WeaponHitTest, ThePlayerLockedOnShootsAlongTheCrosshairLine)
{
    CPlayerPed* player = ThePlayer(CVector());
    CPed* aside = Walker(CVector(8, 0, 0));
    gSeen.locked = true;
    gSeen.crosshairEnd = CVector(30, 0, 0.3f);
    CWeapon pistol = Holding(WEAPONTYPE_COLT45);
    const CVector muzzle(0.2f, 0.0f, 0.3f);
    ASSERT_TRUE(pistol.Fire(player, &muzzle));
    EXPECT_EQ(aside->m_fHealth, 75.0f);
}

// ---- the impact ---------------------------------------------------------------------------------

TEST_F(WeaponHitTest, AGangMemberShootingItsOwnGangDoesNoHarmButIsHeard)
{
    gGoreEnabled = true;
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG2);
    CPed* member = Walker(CVector(0, 5, 0), PEDTYPE_GANG2);
    member->audioEntity = 30;
    CWeapon pistol = Holding(WEAPONTYPE_COLT45);
    // The impact is called directly, since the question is what happens once a ped of the same
    // gang has been hit. The hit sound comes even though damage, event and flinch are all left
    // out.
    pistol.DoBulletImpact(shooter, member, CVector(0, 0.6f, 0.3f), CVector(0, 30, 0.3f), PointOn(member, 0.3f), 0, 1);
    EXPECT_EQ(member->m_fHealth, 100.0f);
    EXPECT_TRUE(EventsOf(EVENT_SHOOT_PED).empty());
    EXPECT_EQ(Clip(member, 29), nullptr);
    ASSERT_EQ(gSeen.events.size(), 1u);
    EXPECT_EQ(gSeen.events[0].event, 55);
    // Two players of type 1 are no gang.
    CPed* one = Walker(CVector(3, 0, 0), PEDTYPE_PLAYER2);
    CPed* two = Walker(CVector(3, 5, 0), PEDTYPE_PLAYER2);
    pistol.DoBulletImpact(one, two, CVector(), CVector(), PointOn(two, 0.3f), 0, 1);
    // Sharing a type spares only gang members. These two share one and the bullet still counts: 25
    // x 0.33 = 8.25, leaving 91.75.
    EXPECT_EQ(two->m_fHealth, 100.0f - 25.0f * 0.33f) << "a ped of a player type feels a third";
}

// The impact is judged by the height of the collision point over the victim. The limit lies
// between 1.39 and 1.41, about 0.2 above the head's centre, and a bullet higher than that passes
// over without damage.
TEST_F(WeaponHitTest, ABulletOverTheHeadAndIntoTheFallenOrTheDeadDoesNoDamage)
{
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    CPed* victim = Walker(CVector(0, 5, 0));
    CWeapon pistol = Holding(WEAPONTYPE_COLT45);
    // The head stands 1.2 above the position: 1.41 is over it, 1.39 the head itself.
    pistol.DoBulletImpact(shooter, victim, CVector(), CVector(), PointOn(victim, 1.41f), 0, 1);
    EXPECT_EQ(victim->m_fHealth, 100.0f);
    EXPECT_EQ(victim->GetHeadHeightClass(PointOn(victim, 1.39f).point), 2);
    pistol.DoBulletImpact(shooter, victim, CVector(), CVector(), PointOn(victim, 1.39f), 0, 1);
    EXPECT_EQ(victim->m_fHealth, 75.0f);

    // A dead one only jerks on the floor (with the gore on).
    gGoreEnabled = true;
    CPed* dead = Walker(CVector(3, 5, 0));
    dead->m_nPedState = PED_DEAD;
    pistol.DoBulletImpact(shooter, dead, CVector(), CVector(), PointOn(dead, 0.3f), 0, 1);
    EXPECT_EQ(dead->m_fHealth, 100.0f);
    const CClipInstance* jerk = Clip(dead, 37);
    ASSERT_NE(jerk, nullptr);
    // The jerk begins at the start of its clip and is running, so a hit on the body sets it going
    // and does not merely add it.
    EXPECT_EQ(jerk->currentTime, 0.0f);
    EXPECT_TRUE(jerk->IsPlaying());
}

// The shotgun knocks the victim over and takes 50, while the other guns make the player flinch and
// set a time before which no new flinch may start. That time holds back the flinch only, not the
// damage.
TEST_F(WeaponHitTest, TheShotgunKnocksDownAndThePlayerFlinchesOnlyOnceInItsReactionTime)
{
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    CPed* victim = Walker(CVector(0, 5, 0));
    Holding(WEAPONTYPE_SHOTGUN).DoBulletImpact(shooter, victim, CVector(), CVector(), PointOn(victim, 0.3f), 0, 1);
    EXPECT_EQ(victim->m_nPedState, PED_FALL);
    EXPECT_NE(Clip(victim, 25 + 2), nullptr) << "knocked over from behind";
    EXPECT_GT(victim->moveSpeed.y, 0.0f) << "away from the shooter";
    EXPECT_EQ(victim->m_fHealth, 50.0f);

    struct
    {
        int32_t weapon;
        uint32_t reaction;
    } const guns[] = {{WEAPONTYPE_AK47, 2500}, {WEAPONTYPE_M16, 2500}, {WEAPONTYPE_COLT45, 1000}};
    for (const auto& gun : guns) {
        SCOPED_TRACE(gun.weapon);
        CPlayerPed* player = ThePlayer(CVector(0, 5, 0), 3.14159265f);  // facing the shooter
        player->m_fHealth = 1000.0f;
        CWeapon weapon = Holding(gun.weapon);
        weapon.DoBulletImpact(shooter, player, CVector(), CVector(), PointOn(player, 0.3f), 0, 1);
        ASSERT_NE(Clip(player, 29), nullptr);
        EXPECT_EQ(player->m_nHitReactionTime, kNow + gun.reaction);
        // The altered weight serves as a marker: a flinch started again would set it back to 0.
        Clip(player, 29)->blendAmount = 0.5f;
        // This is exactly the stored time, which still counts as too early. A new flinch needs a
        // later moment, and the unchanged reaction time below confirms that none began.
        CTimer::timeInMilliseconds = kNow + gun.reaction;
        weapon.DoBulletImpact(shooter, player, CVector(), CVector(), PointOn(player, 0.3f), 0, 1);
        EXPECT_EQ(Clip(player, 29)->blendAmount, 0.5f) << "no new flinch before its time";
        EXPECT_EQ(player->m_nHitReactionTime, kNow + gun.reaction);
        EXPECT_LT(player->m_fHealth, 1000.0f);
        // The clock goes back so that the next gun's reaction time is again measured from kNow.
        CTimer::timeInMilliseconds = kNow;
        CWorld::RemoveEntity(player);
        gPlayers[FocusPlayerIndex].ped = nullptr;
    }
}

TEST_F(WeaponHitTest, WhatABulletHitsIsHeardAndAVehicleAttackerTurnsAwayFromAnotherVehicle)
{
    CPlayerPed* shooter = ThePlayer(CVector());
    auto* wall = Keep(Add(new CBuilding(), kWallModel, CVector(0, 20, 0)));
    CWeapon pistol = Holding(WEAPONTYPE_COLT45);
    const CVector muzzle(0.0f, 0.6f, 0.3f);
    CCollisionPoint point;
    point.point = CVector(0, 18, 1);
    point.normal = CVector(0, -1, 0);
    pistol.DoBulletImpact(shooter, wall, muzzle, CVector(0, 30, 1), point, 0, 1);
    ASSERT_EQ(gSeen.scriptSounds.size(), 1u);
    EXPECT_EQ(gSeen.scriptSounds[0].first, 106);
    // The sound comes from the point of impact at y = 18, not from the building's own position at
    // y = 20.
    EXPECT_EQ(gSeen.scriptSounds[0].second.y, 18.0f);

    CCar* car = Keep(Place(new CCar(kCarModel, VEHICLE_CREATION_MISSION), kCarModel, CVector(5, 10, 0)));
    car->audioEntity = 40;
    CPed* gunman = Walker(CVector(10, 0, 0), PEDTYPE_GANG3);
    // The car is not this gunman's target, so hitting it takes the value from 3 to 2 and sets a
    // pause of 15 seconds. Once the car is its target, the same hit leaves the value at 3.
    gunman->m_nVehicleAttackFlags = 3;
    pistol.DoBulletImpact(gunman, car, muzzle, CVector(), PointOn(car, 0.5f), 0, 1);
    ASSERT_EQ(gSeen.events.size(), 1u);
    EXPECT_EQ(gSeen.events[0].handle, 40);
    EXPECT_EQ(gSeen.events[0].event, 56);
    EXPECT_EQ(gunman->m_nVehicleAttackFlags, 2);
    EXPECT_EQ(gunman->m_nVehicleAttackPauseTime, kNow + 15000);
    // Its target vehicle it keeps shooting at.
    gunman->m_nVehicleAttackFlags = 3;
    gunman->Watch(gunman->m_pSeekEntity, static_cast<CEntity*>(car));
    pistol.DoBulletImpact(gunman, car, muzzle, CVector(), PointOn(car, 0.5f), 0, 1);
    EXPECT_EQ(gunman->m_nVehicleAttackFlags, 3);
    // The player's one bullet struck a building, and both hits on the car were the gunman's, so
    // nothing has been counted.
    EXPECT_EQ(CStats::bulletsHit, 0) << "only the player's hits on peds and vehicles count";
}

TEST_F(WeaponHitTest, ABulletKnocksALooseObjectAndSetsOffABarrelOnce)
{
    CPed* shooter = Walker(CVector());
    CWeapon pistol = Holding(WEAPONTYPE_COLT45);
    // A static crate comes loose only if it is not fixed and the bullet overcomes its uproot
    // limit. A limit of 0 gives way to this pistol and one of 10 does not.
    struct
    {
        bool fixed;
        float uproot;
        bool moves;
    } const crates[] = {{false, 0.0f, true}, {false, 10.0f, false}, {true, 0.0f, false}};
    for (const auto& c : crates) {
        // The crates share one spot without disturbing the result, because the impact is given its
        // victim directly and searches for nothing.
        auto* crate = Keep(Place(new CObject(), kCrateModel, CVector(0, 5, 0)));
        crate->mass = 10.0f;
        crate->flags.isStatic = true;
        crate->uprootLimit = c.uproot;
        crate->physicalFlags.isFixed = c.fixed;
        pistol.DoBulletImpact(shooter, crate, CVector(), CVector(), PointOn(crate, 0.5f), 0, 1);
        EXPECT_EQ(!crate->flags.isStatic, c.moves) << c.fixed << " " << c.uproot;
        EXPECT_EQ(crate->moveSpeed.y > 0.0f, c.moves) << "pushed along the bullet";
    }
    // All three crates are heard, including the two that stayed where they were.
    ASSERT_EQ(gSeen.scriptSounds.size(), 3u);
    EXPECT_EQ(gSeen.scriptSounds[0].first, 107);

    auto* barrel = Keep(Place(new CObject(), kBarrelModel, CVector(3, 5, 0)));
    barrel->mass = 10.0f;
    barrel->flags.isStatic = true;
    // A limit far above the 10 that held a crate in place shows that the explosion frees the
    // barrel by itself, not the bullet's push.
    barrel->uprootLimit = 100.0f;
    pistol.DoBulletImpact(shooter, barrel, CVector(), CVector(), PointOn(barrel, 0.5f), 0, 1);
    EXPECT_TRUE(barrel->objectFlags & CObject::kBlownUp);
    EXPECT_FALSE(barrel->flags.isStatic);
    EXPECT_NEAR(barrel->moveSpeed.z, 0.75f, 1e-5f);
    // The sideways speed is random within 128 steps of 0.0002, at most 0.0256 either way, so only
    // its bound can be checked.
    EXPECT_LE(std::fabs(barrel->moveSpeed.x), 128 * 0.0002f + 1e-6f);
    const CExplosion* explosion = CExplosion::GetExplosion(0);
    ASSERT_NE(explosion->counter, 0);
    EXPECT_EQ(explosion->type, EXPLOSION_BARREL);
    // The explosion is entered at once but takes effect 100 ms later.
    EXPECT_EQ(explosion->activateTime, kNow + 100);
    EXPECT_EQ(explosion->victim, barrel);
    EXPECT_NEAR(explosion->position.z, 0.5f, 1e-5f);
    pistol.DoBulletImpact(shooter, barrel, CVector(), CVector(), PointOn(barrel, 0.5f), 0, 1);
    // A counter of 0 marks a free slot. The barrel's blown-up flag is already set, so the second
    // bullet adds no explosion.
    EXPECT_EQ(CExplosion::GetExplosion(1)->counter, 0) << "a barrel goes off once";
}

// ---- the aim ------------------------------------------------------------------------------------

TEST_F(WeaponHitTest, AnAIShotRisesOrFallsToTheNearestPedAheadButNotForADuckingShooter)
{
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    CPed* high = Walker(CVector(0, 10, 3));
    Walker(CVector(0, 15, -2));
    CPed* aside = Walker(CVector(8, 2, 0));  // nearer, but far off the heading
    const CVector start(0, 0.5f, 0.5f);
    // AutoAimVertical writes its result into this vector, so it is filled again before every call.
    // Only the height is expected to change: the line is tilted to pass through the chosen ped and
    // carried on to its full length of 30.
    CVector end(0, 30.5f, 0.5f);
    CWeapon::AutoAimVertical(shooter, start, end);
    // Through 3.3 at 9.5 along: at 30.0 along, 0.5 + 2.8 x 30 / 9.5.
    EXPECT_NEAR(end.z, 0.5f + 2.8f * 30.0f / 9.5f, 1e-3f);

    high->SetPedFlag(PEDFLAG_E4);  // crouching: 0.8 lower
    end = CVector(0, 30.5f, 0.5f);
    CWeapon::AutoAimVertical(shooter, start, end);
    // The aim point drops from 3.3 to 2.5, so the rise is 2.0 and the end comes to about 6.82.
    EXPECT_NEAR(end.z, 0.5f + 2.0f * 30.0f / 9.5f, 1e-3f);

    shooter->SetPedFlag(PEDFLAG_E3);
    end = CVector(0, 30.5f, 0.5f);
    CWeapon::AutoAimVertical(shooter, start, end);
    EXPECT_EQ(end.z, 0.5f);
    (void)aside;
}

// ---- the muzzle ---------------------------------------------------------------------------------

TEST_F(WeaponHitTest, TheRiflesShowTheirMuzzleEffectsOnEverySecondShotOnly)
{
    CPed* shooter = Walker(CVector(), PEDTYPE_GANG1);
    const CVector muzzle(0.0f, 0.6f, 0.3f);
    struct
    {
        int32_t weapon;
        int lights[4];
    } const guns[] = {
        {WEAPONTYPE_COLT45, {1, 1, 1, 1}},
        {WEAPONTYPE_UZI, {1, 1, 1, 1}},
        {WEAPONTYPE_AK47, {1, 0, 1, 0}},
        {WEAPONTYPE_M16, {1, 0, 1, 0}},
        {WEAPONTYPE_SHOTGUN, {0, 0, 0, 0}},
    };
    TheCamera.matrix.SetTranslate(0, -2, 1);
    for (const auto& gun : guns) {
        // The same CWeapon fires all four shots of a row, so the rifles' alternation can be
        // followed from the first shot, which shows its light.
        CWeapon weapon = Holding(gun.weapon);
        for (int shot = 0; shot < 4; shot++) {
            // Clearing before the shot makes the count below that of this shot alone.
            CPointLights::ClearLights();
            weapon.FireInstantHit(shooter, muzzle);
            EXPECT_EQ(CPointLights::numLights, gun.lights[shot]) << gun.weapon << " shot " << shot;
        }
    }
    // The shotgun added no light and clearing resets only the count, so the first slot still holds
    // the light of the M16's third shot.
    EXPECT_EQ(CPointLights::lights[0].green, 0.8f);
    CPointLights::ClearLights();
    // The camera is global and was moved for this test, so it is set up afresh for the tests that
    // follow.
    TheCamera.Init();
}

// The flash of a shooter that has not moved 1.5 since its last full one is the small one.
class MuzzleFlashTest : public test::CombatWorld
{
protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        CWeapon::InitialiseWeapons();
    }
    void TearDown() override
    {
        // The weapons are shut down while the world they were started in still stands, in the
        // reverse of the order in SetUp.
        CWeapon::ShutdownWeapons();
        CombatWorld::TearDown();
    }
};

// The distance is the sum of the differences along the axes, taken from the place of the last full
// flash and not from the last shot. The third step gives 0.5 + 0.5 + 0.4 = 1.4 and stays small.
// The fourth gives 1.0 + 0.5 + 0 = 1.5 and is full, although the straight line is only about 1.12.
// The fifth is measured from there, 0.5 away, and is small again.
TEST_F(MuzzleFlashTest, AShooterStandingStillShowsTheSmallFlash)
{
    CPed* shooter = Ped(CVector(0, 2, 1));
    const struct
    {
        CVector at;
        ParticleType flash;
    } steps[] = {
        {{0, 2, 1}, 61}, {{0.5f, 2, 1}, 62}, {{0.5f, 2.5f, 1.4f}, 62}, {{1.0f, 2.5f, 1.0f}, 61}, {{1.0f, 3.0f, 1.0f}, 62},
    };
    for (const auto& step : steps) {
        shooter->matrix.SetTranslate(step.at.x, step.at.y, step.at.z);
        // Flashes of earlier steps are still alive, so a step is judged by the growth of the two
        // lists: one grows by one and the other stays the same.
        const size_t big = Live(61).size();
        const size_t small = Live(62).size();
        CWeapon::AddMuzzleFlash(shooter, CVector(0, 5, 1), CVector(1, 0, 0), 0.02f);
        EXPECT_EQ(Live(61).size(), big + (step.flash == 61));
        EXPECT_EQ(Live(62).size(), small + (step.flash == 62));
    }
    const CParticle* flash = Live(61).front();
    // The flash drifts along the given direction at 0.05 and also rises, at a random speed from
    // 0.02 up to but not including 0.08.
    EXPECT_NEAR(flash->velocity.x, 0.05f, 1e-6f);
    EXPECT_GE(flash->velocity.z, 0.02f);
    EXPECT_LT(flash->velocity.z, 0.08f);
    CWeapon::AddMuzzleFlash(nullptr, CVector(0, 5, 1), CVector(1, 0, 0), 0.02f);
    // The five steps left two full and three small flashes. The call without a shooter adds none
    // and must not fail.
    EXPECT_EQ(Live(61).size() + Live(62).size(), 5u);
}

}  // namespace
