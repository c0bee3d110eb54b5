// The weapon table and its data file: the defaults, the columns of a line into a record, the
// comments, the end marker, exact names, clip names found in the standard ped clip group, and the
// file's bad forms (missing, long, short lines, unknown names).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "gameplay/PedClipTest.h"
#include "gameplay/WeaponInfo.h"
#include "support/TraceCapture.h"
#include "support/WeaponDataWriter.h"

namespace {

using test::WeaponDataColumns;
using test::WeaponDataWriter;

// Ids of the clips in the standard ped clip group (their places in group 0).
constexpr int32_t kPunchR = 45;
constexpr int32_t kHandgunBody = 49;
constexpr int32_t kAkBody = 50;
constexpr int32_t kThrow = 53;

// The ped clip file holds the clips the lines below name, and a few more; the clip groups are
// built from it on model 1's skeleton before each test.
class WeaponDataTest : public test::PedClipTest
{
protected:
    void SetUp() override
    {
        PedClipTest::SetUp();
        LoadPedClips({"punchR", "WEAPON_hgun_body", "WEAPON_AK_body", "WEAPON_throw", "WEAPON_throwu"});
        mTemp.MakeFolder("game/data");
    }
    void TearDown() override
    {
        CWeaponInfo::Shutdown();
        PedClipTest::TearDown();
    }

    void Write(const std::string& text) { mTemp.WriteFile("game/data/weapon.dat", text); }

    static const CWeaponInfo& Info(int32_t type) { return *CWeaponInfo::GetWeaponInfo(type); }
};

TEST_F(WeaponDataTest, ALineFillsItsWeaponsRecordColumnByColumn)
{
    WeaponDataColumns uzi;
    uzi.name = "Uzi";
    uzi.fireType = "INSTANT_HIT";
    uzi.range = 45.5f;
    uzi.firingRate = 120;
    uzi.reloadTime = 1250;
    uzi.clipSize = 28;
    uzi.damage = 16;
    uzi.speed = 0.25f;
    uzi.radius = 1.5f;
    uzi.lifeSpan = 700.0f;
    uzi.spread = 0.125f;
    uzi.fireOffsetX = 0.1f;
    uzi.fireOffsetY = 0.45f;
    uzi.fireOffsetZ = 0.6f;
    uzi.clip = "weapon_HGUN_body";  // clip names are found without regard to case
    uzi.secondClip = "WEAPON_AK_body";
    uzi.clipFrames[0] = 30.0f;
    uzi.clipFrames[1] = 60.0f;
    uzi.clipFrames[2] = 15.0f;
    uzi.clipFrames[3] = 0.0f;
    uzi.modelId = 262;
    uzi.flags = 0x9A;
    WeaponDataWriter file;
    file.Weapon(uzi);
    file.End();
    Write(file.Text(true));

    test::TraceCapture capture;
    CWeaponInfo::Initialise();
    const std::vector<std::string> traces = {"Initialising CWeaponInfo...\n", "Loading weapon data...\n",
                                             "CWeaponInfo ready\n"};
    EXPECT_EQ(capture.Traces(), traces);
    EXPECT_TRUE(capture.Errors().empty());

    const CWeaponInfo& info = Info(WEAPONTYPE_UZI);
    EXPECT_EQ(info.fireType, WEAPON_FIRE_INSTANT_HIT);
    EXPECT_FLOAT_EQ(info.range, 45.5f);
    EXPECT_EQ(info.firingRate, 120);
    EXPECT_EQ(info.reloadTime, 1250);
    EXPECT_EQ(info.clipSize, 28);
    EXPECT_EQ(info.damage, 16);
    EXPECT_FLOAT_EQ(info.speed, 0.25f);
    EXPECT_FLOAT_EQ(info.radius, 1.5f);
    EXPECT_FLOAT_EQ(info.lifeSpan, 700.0f);
    EXPECT_FLOAT_EQ(info.spread, 0.125f);
    EXPECT_FLOAT_EQ(info.fireOffset.x, 0.1f);
    EXPECT_FLOAT_EQ(info.fireOffset.y, 0.45f);
    EXPECT_FLOAT_EQ(info.fireOffset.z, 0.6f);
    EXPECT_EQ(info.clipId, kHandgunBody);
    EXPECT_EQ(info.secondClipId, kAkBody);
    // Frames of 1/30 s into seconds.
    EXPECT_FLOAT_EQ(info.clipTimes[0], 1.0f);
    EXPECT_FLOAT_EQ(info.clipTimes[1], 2.0f);
    EXPECT_FLOAT_EQ(info.clipTimes[2], 0.5f);
    EXPECT_FLOAT_EQ(info.clipTimes[3], 0.0f);
    EXPECT_EQ(info.modelId, 262);
    EXPECT_EQ(info.flags, 0x9A);

    // A weapon without a line keeps the defaults.
    const CWeaponInfo& none = Info(WEAPONTYPE_SHOTGUN);
    EXPECT_EQ(none.fireType, WEAPON_FIRE_INSTANT_HIT);
    EXPECT_EQ(none.range, 0.0f);
    EXPECT_EQ(none.clipSize, 0);
    EXPECT_EQ(none.clipId, kPunchR);
    EXPECT_EQ(none.secondClipId, CWeaponInfo::kNoSecondClip);
    EXPECT_EQ(none.flags, 59);
    EXPECT_EQ(none.modelId, 0);
}

TEST_F(WeaponDataTest, CommentsTheEndMarkerNamesAndLaterLinesDecideWhatIsRead)
{
    WeaponDataWriter file;
    file.Comment(" a comment at the start of its line");
    file.Comment("an indented comment, whose '#' follows blanks and a tab", "   \t");
    file.Raw("");
    file.Raw("    ");
    WeaponDataColumns colt;
    colt.name = "Colt45";
    colt.clipSize = 12;
    colt.secondClip = "WEAPON_throw";
    file.Weapon(colt);
    colt.clipSize = 17;  // the later line for the same weapon wins
    colt.secondClip = "null";
    file.Weapon(colt);
    WeaponDataColumns lower;
    lower.name = "uzi";  // not "Uzi": the name is compared exactly and the line goes to Unarmed
    lower.fireType = "MELEE";
    lower.damage = 3;
    file.Weapon(lower);
    file.Raw("ENDWEAPONDATA and whatever follows it on its line");
    WeaponDataColumns after;
    after.name = "AK47";
    after.clipSize = 30;
    file.Weapon(after);
    Write(file.Text());

    CWeaponInfo::Initialise();
    EXPECT_EQ(Info(WEAPONTYPE_COLT45).clipSize, 17);
    // "null" keeps the second clip as none, even after a line that named one.
    EXPECT_EQ(Info(WEAPONTYPE_COLT45).secondClipId, kThrow);
    EXPECT_EQ(Info(WEAPONTYPE_UNARMED).fireType, WEAPON_FIRE_MELEE);
    EXPECT_EQ(Info(WEAPONTYPE_UNARMED).damage, 3);
    EXPECT_EQ(Info(WEAPONTYPE_UZI).clipSize, 0);
    EXPECT_EQ(Info(WEAPONTYPE_AK47).clipSize, 0) << "read after the end marker";
}

TEST_F(WeaponDataTest, NullKeepsNoSecondClipAndAnyOtherNameReplacesIt)
{
    WeaponDataWriter file;
    WeaponDataColumns with;
    with.name = "Molotov";
    with.clip = "WEAPON_throw";
    with.secondClip = "WEAPON_throwu";
    file.Weapon(with);
    WeaponDataColumns without;
    without.name = "Grenade";
    without.secondClip = "null";
    file.Weapon(without);
    file.End();
    Write(file.Text());
    CWeaponInfo::Initialise();
    EXPECT_EQ(Info(WEAPONTYPE_MOLOTOV).clipId, kThrow);
    EXPECT_EQ(Info(WEAPONTYPE_MOLOTOV).secondClipId, kThrow + 1);
    EXPECT_EQ(Info(WEAPONTYPE_GRENADE).secondClipId, CWeaponInfo::kNoSecondClip);
}

TEST_F(WeaponDataTest, AnUnknownFireTypeIsReportedAndFiresInstantHits)
{
    WeaponDataWriter file;
    WeaponDataColumns bat;
    bat.name = "BaseballBat";
    bat.fireType = "melee";
    file.Weapon(bat);
    file.End();
    Write(file.Text());
    test::TraceCapture capture;
    CWeaponInfo::Initialise();
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"Unknown weapon fire type, WeaponInfo"});
    EXPECT_EQ(Info(WEAPONTYPE_BASEBALLBAT).fireType, WEAPON_FIRE_INSTANT_HIT);
}

TEST_F(WeaponDataTest, NamesAndFireTypesAreComparedExactly)
{
    const struct
    {
        const char* name;
        eWeaponType type;
    } names[] = {{"Unarmed", WEAPONTYPE_UNARMED},
                 {"BaseballBat", WEAPONTYPE_BASEBALLBAT},
                 {"Colt45", WEAPONTYPE_COLT45},
                 {"Uzi", WEAPONTYPE_UZI},
                 {"Shotgun", WEAPONTYPE_SHOTGUN},
                 {"AK47", WEAPONTYPE_AK47},
                 {"M16", WEAPONTYPE_M16},
                 {"SniperRifle", WEAPONTYPE_SNIPERRIFLE},
                 {"RocketLauncher", WEAPONTYPE_ROCKETLAUNCHER},
                 {"FlameThrower", WEAPONTYPE_FLAMETHROWER},
                 {"Molotov", WEAPONTYPE_MOLOTOV},
                 {"Grenade", WEAPONTYPE_GRENADE},
                 {"Detonator", WEAPONTYPE_DETONATOR},
                 {"HeliCannon", WEAPONTYPE_HELICANNON},
                 {"uzi", WEAPONTYPE_UNARMED},
                 {"Colt", WEAPONTYPE_UNARMED},
                 {"Colt45 ", WEAPONTYPE_UNARMED},
                 {"", WEAPONTYPE_UNARMED}};
    for (const auto& c : names)
        EXPECT_EQ(CWeaponInfo::FindWeaponType(c.name), c.type) << "\"" << c.name << "\"";

    test::TraceCapture capture;
    EXPECT_EQ(CWeaponInfo::FindWeaponFireType("MELEE"), WEAPON_FIRE_MELEE);
    EXPECT_EQ(CWeaponInfo::FindWeaponFireType("INSTANT_HIT"), WEAPON_FIRE_INSTANT_HIT);
    EXPECT_EQ(CWeaponInfo::FindWeaponFireType("PROJECTILE"), WEAPON_FIRE_PROJECTILE);
    EXPECT_EQ(CWeaponInfo::FindWeaponFireType("AREA_EFFECT"), WEAPON_FIRE_AREA_EFFECT);
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_EQ(CWeaponInfo::FindWeaponFireType("Projectile"), WEAPON_FIRE_INSTANT_HIT);
    EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(WeaponDataTest, AMissingFileIsTracedAndKeepsTheDefaults)
{
    test::TraceCapture capture;
    CWeaponInfo::Initialise();
    EXPECT_TRUE(capture.HasTrace("Failed to load WEAPON.DAT\n"));
    EXPECT_EQ(capture.Traces().back(), "CWeaponInfo ready\n");
    for (int32_t type = 0; type < WEAPONTYPE_TOTALWEAPONS; type++) {
        EXPECT_EQ(Info(type).fireType, WEAPON_FIRE_INSTANT_HIT) << type;
        EXPECT_EQ(Info(type).clipId, kPunchR) << type;
        EXPECT_EQ(Info(type).flags, 59) << type;
    }
    // The data folder is left as it was found: the current folder is the game folder again.
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}

// Lines of any length: a line is cut at 255 characters, so what lies beyond is lost; a line
// left with fewer than 22 columns is traced and skipped.
TEST_F(WeaponDataTest, LongAndShortLinesAreCutWhereStoredAndIncompleteOnesSkipped)
{
    WeaponDataColumns padded;
    padded.name = "Colt45";
    padded.clipSize = 13;
    std::string paddedLine = test::WeaponDataLine(padded);
    paddedLine += std::string(300 - paddedLine.size(), ' ');  // a 300-character line, blanks after its columns
    ASSERT_EQ(paddedLine.size(), 300u);

    WeaponDataColumns wide;
    wide.name = "Uzi";
    wide.clipSize = 25;
    std::string wideLine = test::WeaponDataLine(wide, std::string(14, ' '));  // its last columns lie past 255
    ASSERT_GT(wideLine.size(), 300u);

    WeaponDataColumns longWord;
    longWord.name = std::string(300, 'S');  // a word longer than the line buffer
    longWord.clipSize = 99;

    WeaponDataColumns shortLine;
    shortLine.name = "AK47";
    shortLine.clipSize = 30;
    std::string shortText = test::WeaponDataLine(shortLine);
    shortText = shortText.substr(0, shortText.rfind(' '));  // 21 columns

    WeaponDataColumns longClip;
    longClip.name = "M16";
    longClip.clip = std::string(150, 'c');  // a clip name no group knows: the default clip stays
    longClip.clipSize = 31;

    WeaponDataWriter file;
    file.Raw(paddedLine);
    file.Raw(wideLine);
    file.Weapon(longWord);
    file.Raw(shortText);
    file.Weapon(longClip);
    file.End();
    Write(file.Text());

    test::TraceCapture capture;
    CWeaponInfo::Initialise();
    EXPECT_EQ(Info(WEAPONTYPE_COLT45).clipSize, 13);
    EXPECT_EQ(Info(WEAPONTYPE_UZI).clipSize, 0);
    EXPECT_EQ(Info(WEAPONTYPE_UNARMED).clipSize, 0);
    EXPECT_EQ(Info(WEAPONTYPE_AK47).clipSize, 0);
    EXPECT_EQ(Info(WEAPONTYPE_M16).clipSize, 31);
    EXPECT_EQ(Info(WEAPONTYPE_M16).clipId, kPunchR);
    EXPECT_TRUE(capture.HasTrace("WEAPON.DAT: line 2 holds 15 of its 22 columns; it is skipped\n"));
    EXPECT_TRUE(capture.HasTrace("WEAPON.DAT: line 3 holds 1 of its 22 columns; it is skipped\n"));
    EXPECT_TRUE(capture.HasTrace("WEAPON.DAT: line 4 holds 21 of its 22 columns; it is skipped\n"));
    EXPECT_TRUE(capture.HasTrace("WEAPON.DAT: M16 has no clip \"" + std::string(150, 'c') + "\"; it keeps clip 45\n"));
}

// The whole file is read at any size: a weapon after 80,000 bytes of comments arrives.
TEST_F(WeaponDataTest, AFileOfAnySizeIsReadWhole)
{
    WeaponDataWriter file;
    for (int i = 0; i < 1000; i++)
        file.Comment(std::string(79, 'x'));
    WeaponDataColumns sniper;
    sniper.name = "SniperRifle";
    sniper.damage = 125;
    file.Weapon(sniper);
    file.End();
    const std::string text = file.Text(true);
    ASSERT_GT(text.size(), 80000u);
    Write(text);
    CWeaponInfo::Initialise();
    EXPECT_EQ(Info(WEAPONTYPE_SNIPERRIFLE).damage, 125);
}

TEST_F(WeaponDataTest, ATypeOutsideTheTableGetsUnarmedsRecord)
{
    test::TraceCapture capture;
    for (int32_t type : {-1, 14, 200})
        EXPECT_EQ(CWeaponInfo::GetWeaponInfo(type), CWeaponInfo::GetWeaponInfo(WEAPONTYPE_UNARMED)) << type;
    EXPECT_EQ(capture.Traces().size(), 3u);
}

// The model a line gave stays through a second load that gives none; the shutdown forgets it.
TEST_F(WeaponDataTest, TheModelOutlivesALoadWithoutALineButNotTheShutdown)
{
    WeaponDataWriter file;
    WeaponDataColumns uzi;
    uzi.name = "Uzi";
    uzi.modelId = 262;
    uzi.clipSize = 20;
    file.Weapon(uzi);
    Write(file.Text());
    CWeaponInfo::Initialise();
    Write("");
    CWeaponInfo::Initialise();
    EXPECT_EQ(Info(WEAPONTYPE_UZI).modelId, 262);
    EXPECT_EQ(Info(WEAPONTYPE_UZI).clipSize, 0);
    CWeaponInfo::Shutdown();
    EXPECT_EQ(Info(WEAPONTYPE_UZI).modelId, 0);
}

}  // namespace
