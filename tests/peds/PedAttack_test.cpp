// Weapon attacks, aiming and ducking: the punch a gun gives someone right in front, the reloads
// that hold an attack up, the bat's floor strike looping on a lying ped, one shot for each pass of
// the fire time, the blocked muzzle, the weapon switch of a ped out of rounds, the sounds at the
// loop's end, the clip a ped lacks, aiming and the aim frame, and ducking from cover. The peds
// wear the ped fixture clump and play a written clip file whose attack clips last 1.0 s, with a
// weapon table of the clip times below.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "anim/ClipIds.h"
#include "core/SystemFacts.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponInfo.h"
#include "peds/ClipCallbackTable.h"
#include "peds/PedWorld.h"
#include "platform/kit/Frame.h"
#include "support/WeaponDataWriter.h"

namespace {

constexpr int32_t kWallModel = 701;
constexpr float kStep = 0.02f;  // one frame of clip time at a time step of 1.0

// Clip times (seconds): loop start, loop end, fire time.
constexpr float kLoopStart = 0.2f;
constexpr float kLoopEnd = 0.6f;
constexpr float kFireTime = 0.4f;

test::PedLinksSeen& gLinks = test::PedLinksSeen::Get();

std::string AttackWeaponTable()
{
    const auto weapon = [](const char* name, const char* fireType, const char* clip, const char* second) {
        test::WeaponDataColumns columns;
        columns.name = name;
        columns.fireType = fireType;
        columns.clip = clip;
        columns.secondClip = second;
        columns.clipSize = 1000;
        columns.damage = 5;
        columns.range = 30.0f;
        columns.reloadTime = 300;
        columns.clipFrames[0] = kLoopStart * 30.0f;
        columns.clipFrames[1] = kLoopEnd * 30.0f;
        columns.clipFrames[2] = kFireTime * 30.0f;
        columns.clipFrames[3] = 0.3f * 30.0f;
        return columns;
    };
    test::WeaponDataWriter file;
    test::WeaponDataColumns fists = weapon("Unarmed", "MELEE", "punchR", "null");
    fists.radius = 0.5f;
    file.Weapon(fists);
    test::WeaponDataColumns bat = weapon("BaseballBat", "MELEE", "WEAPON_bat_h", "WEAPON_bat_v");
    bat.radius = 0.6f;
    file.Weapon(bat);
    file.Weapon(weapon("Colt45", "INSTANT_HIT", "WEAPON_hgun_body", "null"));
    test::WeaponDataColumns uzi = weapon("Uzi", "INSTANT_HIT", "WEAPON_hgun_body", "null");
    uzi.flags = 0x40 | 0x80;  // the arms aim at the target and follow the aim while firing
    file.Weapon(uzi);
    file.Weapon(weapon("Shotgun", "INSTANT_HIT", "WEAPON_pump", "null"));
    file.Weapon(weapon("AK47", "INSTANT_HIT", "WEAPON_AK_body", "null"));
    file.Weapon(weapon("M16", "INSTANT_HIT", "WEAPON_AK_body", "null"));
    file.Weapon(weapon("SniperRifle", "INSTANT_HIT", "WEAPON_sniper", "null"));
    file.End();
    return file.Text();
}

class PedAttackTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        if (HasFatalFailure())
            return;
        mFolder.WriteFile("DATA/WEAPON.DAT", AttackWeaponTable());
        CWeapon::InitialiseWeapons();
        mGoreBefore = gGoreEnabled;
        gGoreEnabled = true;
        DeclareBoxModel(kWallModel, CVector(-2.0f, -0.2f, 0.0f), CVector(2.0f, 0.2f, 3.0f));
    }
    void TearDown() override
    {
        gGoreEnabled = mGoreBefore;
        CWeapon::ShutdownWeapons();
        PedWorld::TearDown();
    }
    // The attack clips last 1.0 s; the sniper rifle's is missing.
    test::ClipPackFixture Clips() const override
    {
        test::ClipPackFixture pack = test::MakePedClipPack("WEAPON_sniper");
        for (test::ClipFixture& clip : pack.clips)
            if (clip.name.rfind("WEAPON_", 0) == 0 || clip.name == "RBLOCK_Cshoot")
                clip = test::MakePedClip(clip.name, 1.0f);
        return pack;
    }

    // A civilian in the world holding the weapon with plenty of rounds, its bones where it stands.
    CPed* Armed(int32_t weapon, const CVector& at = CVector(0, 0, 1), float heading = 0.0f)
    {
        CPed* ped = Civilian(at, heading);
        CWorld::AddEntity(ped);
        ped->matrix.UpdateRwMatrix();
        ped->SyncFrame();
        if (weapon != WEAPONTYPE_UNARMED) {
            ped->GiveWeapon(weapon, 500);
            ped->SetCurrentWeapon(weapon);
        }
        return ped;
    }
    static void Near(CPed* ped, std::initializer_list<CPed*> peds)
    {
        ped->m_nNearbyPedCount = 0;
        for (CPed* other : peds)
            ped->m_apNearbyPeds[ped->m_nNearbyPedCount++] = other;
    }
    // One frame: the clips move on, then the attack step runs.
    static void Frame(CPed* ped)
    {
        InterpolateClumpBones(ClumpOf(ped), kStep);
        CTimer::timeInMilliseconds += 20;
        ped->StepAttack();
    }
    static int32_t Rounds(const CPed* ped) { return ped->m_aWeapons[ped->m_nCurrentWeaponSlot].ammoTotal; }

    bool mGoreBefore = true;
};

// ---- starting -------------------------------------------------------------------------------------

TEST_F(PedAttackTest, APistolPunchesSomeoneRightInFrontThenLeavesTheFightBecauseItIsArmed)
{
    struct
    {
        const char* what;
        CVector victimAt;
        int16_t cameraMode;
        bool punches;
    } const cases[] = {
        {"1.0 in front", CVector(0, 1, 1), 4, true},
        {"1.0 to the side", CVector(1, 0, 1), 4, false},
        {"1.5 in front", CVector(0, 1.5f, 1), 4, false},
        {"in front in the sniper view", CVector(0, 1, 1), 7, false},
        {"in front in a first-person view", CVector(0, 1, 1), 34, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gLinks.cameraMode = c.cameraMode;
        CPed* ped = Armed(WEAPONTYPE_COLT45, CVector(10, 10, 1));
        CPed* victim = Civilian(CVector(10, 10, 0) + c.victimAt);
        Near(ped, {victim});
        ped->StartAttack(victim);
        if (c.punches) {
            EXPECT_EQ(ped->m_nPedState, PED_FIST_FIGHT);
            EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A7)) << "the aim is dropped";
            ped->StepFight();
            EXPECT_EQ(ped->m_nPedState, PED_FIST_FIGHT) << "the punch plays out first";
            for (int frame = 0; frame < 120 && ped->m_nPedState == PED_FIST_FIGHT; frame++) {
                InterpolateClumpBones(ClumpOf(ped), 1.0f / 30.0f);
                ped->StepFight();
            }
            EXPECT_EQ(ped->m_nPedState, PED_IDLE) << "an armed ped leaves the fight once its punch ends";
            EXPECT_EQ(Rounds(ped), 500) << "no shot";
        } else {
            EXPECT_EQ(ped->m_nPedState, PED_ATTACK);
            EXPECT_NE(Clip(ped, CLIP_WEAPON_HGUN_BODY), nullptr);
        }
        CWorld::RemoveEntity(ped);
    }
}

TEST_F(PedAttackTest, AnAttackAskedForDuringAReloadOnlyTouchesTheHeldFlag)
{
    CPed* ped = Armed(WEAPONTYPE_COLT45);
    ped->SetPedFlag(PEDFLAG_A2);
    ASSERT_NE(Play(ped, CLIP_WEAPON_HGUN_RLOAD), nullptr);
    ped->StartAttack(nullptr);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A2));
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    EXPECT_EQ(Clip(ped, CLIP_WEAPON_HGUN_BODY), nullptr);

    // The rifle's reload holds the player's attack while fire is still held.
    CPlayerPed* player = Player(CVector(5, 0, 1));
    player->GiveWeapon(WEAPONTYPE_AK47, 100);
    player->SetCurrentWeapon(WEAPONTYPE_AK47);
    ASSERT_NE(Play(player, CLIP_WEAPON_AK_RLOAD), nullptr);
    player->m_nPedState = PED_ATTACK;
    player->StartAttack(nullptr);
    EXPECT_TRUE(player->TestPedFlag(PEDFLAG_A2));
    player->m_bFireReleased = 1;
    player->StartAttack(nullptr);
    EXPECT_FALSE(player->TestPedFlag(PEDFLAG_A2));

    // Not before the attack timer.
    CPed* waiting = Armed(WEAPONTYPE_COLT45, CVector(-5, 0, 1));
    waiting->m_nAttackTimer = CTimer::timeInMilliseconds + 100;
    waiting->StartAttack(nullptr);
    EXPECT_EQ(waiting->m_nPedState, PED_IDLE);
}

TEST_F(PedAttackTest, ABlockedMuzzleStopsAnArmAimingWeaponAndAMissingClipEndsTheAttack)
{
    // The Uzi aims with the arms: a wall at the muzzle stops the attack before anything else.
    CBuilding* wall = Keep(Add(new CBuilding(), kWallModel, CVector(0.0f, 0.35f, 0.0f)));
    CColModel* col = CModelInfoStore::GetModelInfo(kWallModel)->colModel;
    col->boxes = new CCollisionBox[1];
    col->boxes[0].Set(col->boundingBox.min, col->boundingBox.max, 0, 0);
    col->numBoxes = 1;
    CPed* blocked = Armed(WEAPONTYPE_UZI);
    blocked->StartAttack(nullptr);
    EXPECT_EQ(blocked->m_nPedState, PED_IDLE);
    EXPECT_FALSE(blocked->TestPedFlag(PEDFLAG_A7));
    CWorld::RemoveEntity(wall);
    blocked->StartAttack(nullptr);
    EXPECT_EQ(blocked->m_nPedState, PED_ATTACK);
    EXPECT_TRUE(blocked->TestPedFlag(PEDFLAG_A7)) << "the arms aim along the heading";

    // The pistol does not aim with the arms; the wall does not stop it.
    CWorld::AddEntity(wall);
    CPed* pistol = Armed(WEAPONTYPE_COLT45);
    pistol->StartAttack(nullptr);
    EXPECT_EQ(pistol->m_nPedState, PED_ATTACK);

    // The sniper rifle's clip is not among the ped's clips (the table named it when another clip
    // file was read): the attack ends at once.
    CWeaponInfo::GetWeaponInfo(WEAPONTYPE_SNIPERRIFLE)->clipId = CLIP_WEAPON_SNIPER;
    ASSERT_EQ(FindClipAssociation(ClumpOf(pistol), CLIP_WEAPON_SNIPER), nullptr);
    CPed* sniper = Armed(WEAPONTYPE_SNIPERRIFLE, CVector(8, 0, 1));
    sniper->StartAttack(nullptr);
    EXPECT_EQ(sniper->m_nPedState, PED_IDLE);
    sniper->m_nPedState = PED_ATTACK;
    sniper->SetPedFlag(PEDFLAG_A2);
    sniper->StepAttack();
    EXPECT_EQ(sniper->m_nPedState, PED_IDLE) << "a held attack cannot restart a clip it lacks";
}

// ---- firing ---------------------------------------------------------------------------------------

TEST_F(PedAttackTest, AHeldPistolShootsOnceForEachPassOfTheFireTimeAndStopsOnRelease)
{
    CPed* ped = Armed(WEAPONTYPE_COLT45);
    ped->StartAttack(nullptr);
    ASSERT_EQ(ped->m_nPedState, PED_ATTACK);
    const CClipInstance* clip = Clip(ped, CLIP_WEAPON_HGUN_BODY);
    ASSERT_NE(clip, nullptr);
    // Held for three loops: from the loop start (0.2) to the loop end (0.6) it passes the fire
    // time (0.4) once a loop.
    int frames = 0;
    int loops = 0;
    float last = clip->currentTime;
    while (loops < 3 && frames < 200) {
        ped->SetPedFlag(PEDFLAG_A2);
        Frame(ped);
        frames++;
        if (clip->currentTime < last)
            loops++;
        last = clip->currentTime;
    }
    ASSERT_EQ(loops, 3);
    EXPECT_EQ(Rounds(ped), 500 - 3);
    EXPECT_EQ(ped->m_nPedState, PED_ATTACK);
    // Let go: it plays on past the loop's end to the clip's end, without more shots.
    for (int i = 0; i < 60 && ped->m_nPedState == PED_ATTACK; i++)
        Frame(ped);
    EXPECT_LE(Rounds(ped), 500 - 3);
    EXPECT_GE(Rounds(ped), 500 - 4);
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
}

TEST_F(PedAttackTest, AnEmptiedClipBringsInTheReloadWhichEndsAPedsAttackAndHoldsThePlayers)
{
    // Clips of two rounds: the second shot empties the clip.
    CWeaponInfo::GetWeaponInfo(WEAPONTYPE_COLT45)->clipSize = 2;
    for (bool isPlayer : {false, true}) {
        SCOPED_TRACE(isPlayer ? "the player" : "a ped");
        CPed* ped = isPlayer ? Player(CVector(0, 0, 1)) : Armed(WEAPONTYPE_COLT45, CVector(0, 0, 1));
        if (isPlayer) {
            CWorld::AddEntity(ped);
            ped->GiveWeapon(WEAPONTYPE_COLT45, 500);
            ped->SetCurrentWeapon(WEAPONTYPE_COLT45);
        }
        ASSERT_EQ(ped->m_aWeapons[ped->m_nCurrentWeaponSlot].ammoInClip, 2);
        ped->StartAttack(nullptr);
        ped->SetPedFlag(PEDFLAG_A3);
        int frames = 0;
        while (!Clip(ped, CLIP_WEAPON_HGUN_RLOAD) && frames++ < 100) {
            ped->SetPedFlag(PEDFLAG_A2);
            Frame(ped);
        }
        ASSERT_NE(Clip(ped, CLIP_WEAPON_HGUN_RLOAD), nullptr);
        EXPECT_EQ(Rounds(ped), 498);
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A2));
        EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A3));
        EXPECT_EQ(ped->m_nShootTimer, CTimer::timeInMilliseconds);
        EXPECT_EQ(ped->m_nPedState, PED_ATTACK);
        Frame(ped);
        // A ped gives up the attack while reloading; the player waits with fire held.
        EXPECT_EQ(ped->m_nPedState, isPlayer ? PED_ATTACK : PED_IDLE);
        CWorld::RemoveEntity(ped);
    }
}

TEST_F(PedAttackTest, AFinishedAttackClipFadesOutAndEndsTheAttackOnceGone)
{
    EXPECT_EQ(GetClipCallbackNumber(&CPed::AttackClipCB), 19) << "the number a replay stores it by";
    CPed* ped = Armed(WEAPONTYPE_COLT45);
    ped->StartAttack(nullptr);
    CClipInstance* clip = Clip(ped, CLIP_WEAPON_HGUN_BODY);
    ASSERT_NE(clip, nullptr);
    ped->FinishAttackAnim();
    EXPECT_EQ(clip->blendDelta, -8.0f);
    EXPECT_FALSE(clip->IsPlaying());
    EXPECT_EQ(ped->m_nPedState, PED_ATTACK);
    for (int i = 0; i < 20 && Clip(ped, CLIP_WEAPON_HGUN_BODY); i++)
        InterpolateClumpBones(ClumpOf(ped), kStep);
    EXPECT_EQ(Clip(ped, CLIP_WEAPON_HGUN_BODY), nullptr);
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);

    // With no attack clip the attack ends at once; ducked, it waits.
    CPed* bare = Armed(WEAPONTYPE_COLT45, CVector(5, 0, 1));
    bare->m_nPedState = PED_ATTACK;
    bare->SetPedFlag(PEDFLAG_E4);
    bare->FinishAttackAnim();
    EXPECT_EQ(bare->m_nPedState, PED_ATTACK);
    bare->ClearPedFlag(PEDFLAG_E4);
    bare->FinishAttackAnim();
    EXPECT_EQ(bare->m_nPedState, PED_IDLE);
}

TEST_F(PedAttackTest, APedOutOfRoundsTakesALoadedGunAndTheLoopEndSoundsBySubMachineGunAndRifles)
{
    CPed* ped = Armed(WEAPONTYPE_COLT45);
    ped->SetAmmo(WEAPONTYPE_COLT45, 1);
    ped->GiveWeapon(WEAPONTYPE_SHOTGUN, 20);
    ped->StartAttack(nullptr);
    for (int i = 0; i < 25; i++)
        Frame(ped);
    EXPECT_EQ(ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type, WEAPONTYPE_SHOTGUN);

    // The player keeps its empty gun.
    CPlayerPed* player = Player(CVector(5, 0, 1));
    player->GiveWeapon(WEAPONTYPE_COLT45, 1);
    player->SetCurrentWeapon(WEAPONTYPE_COLT45);
    player->GiveWeapon(WEAPONTYPE_SHOTGUN, 20);
    player->StartAttack(nullptr);
    for (int i = 0; i < 25; i++)
        Frame(player);
    EXPECT_EQ(player->m_aWeapons[player->m_nCurrentWeaponSlot].type, WEAPONTYPE_COLT45);

    struct
    {
        int32_t weapon;
        int32_t sound;  // -1 none
    } const sounds[] = {
        {WEAPONTYPE_UZI, 50}, {WEAPONTYPE_AK47, 49}, {WEAPONTYPE_M16, 51}, {WEAPONTYPE_COLT45, -1}};
    for (const auto& c : sounds) {
        gLinks.events.clear();
        CPed* shooter = Armed(c.weapon, CVector(-6, 0, 1));
        shooter->audioEntity = 12;
        shooter->StartAttack(nullptr);
        ASSERT_EQ(shooter->m_nPedState, PED_ATTACK) << c.weapon;
        for (int i = 0; i < 40; i++)
            Frame(shooter);
        int tails = 0;
        for (const test::PedLinksSeen::Event& e : gLinks.events)
            tails += e.event == 49 || e.event == 50 || e.event == 51;
        EXPECT_EQ(tails, c.sound < 0 ? 0 : 1) << c.weapon;
        if (c.sound >= 0) {
            EXPECT_EQ(gLinks.Count(c.sound), 1) << c.weapon;
        }
        CWorld::RemoveEntity(shooter);
    }
}

TEST_F(PedAttackTest, ABatLoopsItsFloorStrikeOnALyingPedWhileHeld)
{
    CPed* ped = Armed(WEAPONTYPE_BASEBALLBAT);
    CPed* lying = Civilian(CVector(0, 1.2f, 1));
    lying->matrix.UpdateRwMatrix();
    lying->SyncFrame();
    lying->StartFall(0, CLIP_KO_SKID_FRONT, false);
    kit::FrameGetMatrix(lying->m_apBodyParts[PED_BODY_HEAD]->frame)->pos.z = -1.5f;
    Near(ped, {lying});
    ASSERT_EQ(ped->FindFightTarget(nullptr), 2);
    // Told to attack the lying ped itself, a ped only looks at it (one getting up is waited for).
    ped->StartAttack(lying);
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    EXPECT_EQ(ped->m_pLookEntity, lying);
    lying->m_nPedState = PED_GET_UP;
    ped->StartAttack(lying);
    EXPECT_EQ(ped->m_nAmbientAction, 11);
    ped->SetAmbientAction(0);
    lying->m_nPedState = PED_FALL;
    // Swinging at what is ahead, it strikes at the floor.
    ped->StartAttack(nullptr);
    ASSERT_EQ(ped->m_nPedState, PED_ATTACK);
    const CClipInstance* floor = Clip(ped, CLIP_WEAPON_BAT_V);
    ASSERT_NE(floor, nullptr) << "the floor strike";
    EXPECT_EQ(Clip(ped, CLIP_WEAPON_BAT_H), nullptr);

    // Held: past 0.5666667 it starts again at 0.1, over and over (at half speed once a strike lands
    // on the lying ped, so the frames are enough for three loops either way).
    int restarts = 0;
    float last = floor->currentTime;
    for (int i = 0; i < 200; i++) {
        ped->SetPedFlag(PEDFLAG_A2);
        Frame(ped);

        if (floor->currentTime < last) {
            restarts++;
            EXPECT_NEAR(floor->currentTime, 0.1f, 1e-4f);
        }
        EXPECT_LE(floor->currentTime, 0.5666667f + kStep + 1e-4f);
        last = floor->currentTime;
    }
    EXPECT_GE(restarts, 3);
    EXPECT_EQ(ped->m_nPedState, PED_ATTACK);

    // Without the gore setting nobody lies within reach, and the bat swings its plain clip.
    gGoreEnabled = false;
    CPed* plain = Armed(WEAPONTYPE_BASEBALLBAT, CVector(10, 0, 1));
    Near(plain, {lying});
    plain->StartAttack(nullptr);
    EXPECT_NE(Clip(plain, CLIP_WEAPON_BAT_H), nullptr);
    EXPECT_EQ(Clip(plain, CLIP_WEAPON_BAT_V), nullptr);
}

// ---- aiming and ducking ---------------------------------------------------------------------------

TEST_F(PedAttackTest, AimingHoldsTheClipAtItsLoopStartAndClearingItReturns)
{
    CPed* ped = Armed(WEAPONTYPE_COLT45);
    CPed* target = Civilian(CVector(0, 8, 1));
    ped->SetAimWeapon(target);
    EXPECT_EQ(ped->m_nPedState, PED_AIM_GUN);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_A3));
    EXPECT_EQ(ped->m_pLookEntity, target);
    CClipInstance* aim = Clip(ped, CLIP_WEAPON_HGUN_BODY);
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->blendAmount, 0.0f);
    EXPECT_EQ(aim->blendDelta, 8.0f);
    for (int i = 0; i < 30; i++) {
        InterpolateClumpBones(ClumpOf(ped), kStep);
        ped->HoldAimFrame();
    }
    EXPECT_FLOAT_EQ(aim->currentTime, kLoopStart);
    EXPECT_FALSE(aim->IsPlaying());

    // An attack that ends with A3 goes back to aiming.
    ped->StartAttack(target);
    EXPECT_EQ(ped->m_nPedState, PED_ATTACK);
    ped->EndAttack();
    EXPECT_EQ(ped->m_nPedState, PED_AIM_GUN);

    ped->ClearAimWeapon();
    EXPECT_EQ(ped->m_nPedState, PED_IDLE);
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_A3));
    EXPECT_EQ(aim->blendDelta, -4.0f);
}

TEST_F(PedAttackTest, ADuckFromCoverTurnsIntoTheCrouchedShotAndEndsWithItsClip)
{
    CPed* ped = Armed(WEAPONTYPE_COLT45);
    ped->SetPedFlag(PEDFLAG_E3);
    ped->StartAttack(nullptr);
    ASSERT_EQ(ped->m_nPedState, PED_ATTACK);
    EXPECT_NE(Clip(ped, CLIP_RBLOCK_CSHOOT), nullptr) << "shooting from cover";
    ped->StartDucking(1000);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_E4));
    EXPECT_NE(Clip(ped, CLIP_DUCK_LOW), nullptr);
    EXPECT_EQ(Clip(ped, CLIP_DUCK_DOWN), nullptr);
    EXPECT_EQ(ped->m_nDuckTime, CTimer::timeInMilliseconds + 1000);
    // Ducked, the attack step waits.
    const int32_t rounds = Rounds(ped);
    for (int i = 0; i < 30; i++)
        Frame(ped);
    EXPECT_EQ(Rounds(ped), rounds);
    // The crouched shot fades out meanwhile; once the duck's time is up it comes back in.
    CClipInstance* shoot = Clip(ped, CLIP_RBLOCK_CSHOOT);
    if (shoot)
        shoot->blendDelta = -4.0f;
    ped->UpdateDucking();
    EXPECT_EQ(Clip(ped, CLIP_RBLOCK_CSHOOT) ? Clip(ped, CLIP_RBLOCK_CSHOOT)->blendDelta : -4.0f, -4.0f)
        << "not before the duck's time";
    CTimer::timeInMilliseconds = ped->m_nDuckTime + 1;
    ped->UpdateDucking();
    ASSERT_NE(Clip(ped, CLIP_RBLOCK_CSHOOT), nullptr);
    EXPECT_GT(Clip(ped, CLIP_RBLOCK_CSHOOT)->blendDelta, 0.0f);
    EXPECT_TRUE(ped->TestPedFlag(PEDFLAG_E4));
    // No new duck before the time, none while ducking; the duck ends when its clip has gone.
    DeleteClipsWithFlags(ClumpOf(ped), 0);
    ped->RefreshDucking();
    EXPECT_FALSE(ped->TestPedFlag(PEDFLAG_E4));

    // Out in the open the duck is the plain one.
    CPed* open = Armed(WEAPONTYPE_COLT45, CVector(5, 0, 1));
    open->StartDucking(300);
    EXPECT_NE(Clip(open, CLIP_DUCK_DOWN), nullptr);
    const uint32_t end = open->m_nDuckTime;
    CTimer::timeInMilliseconds += 100;
    open->StartDucking(300);
    EXPECT_EQ(open->m_nDuckTime, end) << "not while ducking";
    open->ClearPedFlag(PEDFLAG_E4);
    open->StartDucking(300);
    EXPECT_EQ(open->m_nDuckTime, end) << "not before the first duck's time has passed";
    CTimer::timeInMilliseconds = end + 1;
    open->StartDucking(300);
    EXPECT_EQ(open->m_nDuckTime, end + 301);
}

}  // namespace
