// The game statistics: best times and records, the criminal rating and its bands, the kills that
// count toward it only once the player got away with them, and the 420-byte save block.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/BoundedBytes.h"
#include "gameplay/Stats.h"
#include "peds/PlayerState.h"
#include "support/TraceCapture.h"

namespace {

// The rating texts as their keys, so that a test reads which band was chosen.
const char16_t* KeyAsText(const char* key)
{
    // The caller gets a bare pointer, so the text must outlive the call. A map does not move its
    // entries when others are added, so pointers handed out for other keys stay good too.
    static std::map<std::string, std::u16string> texts;
    std::u16string& text = texts[key];
    text.assign(key, key + std::strlen(key));
    return text.c_str();
}

std::string Narrow(const char16_t* text)
{
    // Keeps the low byte of each character, which is enough because the keys are plain ASCII. The
    // text must end in a zero.
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

class StatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The statistics are static and carry over between tests. The player's record is cleared
        // as well because his money is part of the rating.
        CStats::Init();
        gPlayers[FocusPlayerIndex].Clear();
        CStatsLinks links;
        links.getText = KeyAsText;
        CStats::SetLinks(links);
    }
    void TearDown() override
    {
        // Puts back empty links, so KeyAsText does not stay installed after the test.
        CStats::SetLinks(CStatsLinks{});
        CStats::Shutdown();
        gPlayers[FocusPlayerIndex].Clear();
    }
};

TEST_F(StatsTest, BestTimesKeepTheSmallerAndRecordsTheLarger)
{
    // The slot holds 0 at first and 5000 is still accepted, so 0 stands for no time yet and not
    // for an unbeatable one. Then 7000 is ignored and 4000 replaces 5000.
    CStats::RegisterFastestTime(3, 5000);
    CStats::RegisterFastestTime(3, 7000);
    CStats::RegisterFastestTime(3, 4000);
    EXPECT_EQ(CStats::fastestTimes[3], 4000);
    CStats::RegisterRace1Time(900);
    CStats::RegisterRace1Time(950);
    EXPECT_EQ(CStats::race1Time, 900);
    CStats::RegisterBdTime(300);
    EXPECT_EQ(CStats::bdTime, 300);

    CStats::RegisterHighestScore(15, 20);
    CStats::RegisterHighestScore(15, 10);
    EXPECT_EQ(CStats::highestScores[15], 20);
    CStats::RegisterHaRecord(7);
    CStats::RegisterHaRecord(3);
    EXPECT_EQ(CStats::haRecord, 7);

    // An index outside the 16 is refused and touches no neighbour.
    test::TraceCapture capture;
    // Three bad indexes through two functions make six traces. In the order of the save block, the
    // fields checked below are the neighbours: fastestTimes[15] lies before the scores,
    // highestScores[0] after the times and pendingKills after the scores.
    for (int32_t index : {-1, 16, 1000}) {
        CStats::RegisterFastestTime(index, 1);
        CStats::RegisterHighestScore(index, 999);
    }
    EXPECT_EQ(capture.Traces().size(), 6u);
    EXPECT_EQ(CStats::fastestTimes[15], 0);
    EXPECT_EQ(CStats::highestScores[0], 0);
    EXPECT_EQ(CStats::pendingKills, 0);
}

TEST_F(StatsTest, TheRatingFallsInTheBandsOfItsTexts)
{
    // Both flags are set so that no cap applies. Otherwise the ratings from 4000 up would be
    // lowered and would land in a lower band.
    CStats::mapProgressFlagA = 1;
    CStats::mapProgressFlagB = 1;
    const struct
    {
        // A band starts at its lower edge: 9 is still RATNG1 and 10 is already RATNG2. The last
        // band has no upper end.
        int32_t rating;
        const char* key;
    } bands[] = {{0, "RATNG1"},       {9, "RATNG1"},       {10, "RATNG2"},     {24, "RATNG2"},     {25, "RATNG3"},
                 {69, "RATNG3"},      {70, "RATNG4"},      {150, "RATNG5"},    {249, "RATNG5"},    {250, "RATNG6"},
                 {450, "RATNG7"},     {700, "RATNG8"},     {1000, "RATNG9"},   {1400, "RATNG10"},  {1900, "RATNG11"},
                 {2500, "RATNG12"},   {3199, "RATNG12"},   {3200, "RATNG13"},  {3999, "RATNG13"},  {4000, "RATNG14"},
                 {4999, "RATNG14"},   {5000, "RATNG15"},   {100000, "RATNG15"}};
    for (const auto& band : bands) {
        // The other terms are all 0 after Init, so the rating equals this one field.
        CStats::ratingKills = band.rating;
        EXPECT_EQ(CStats::GetCriminalRating(), band.rating);
        EXPECT_EQ(Narrow(CStats::GetCriminalRatingText()), band.key) << band.rating;
    }
}

TEST_F(StatsTest, TheRatingAddsItsTermsAndIsCappedByTheMapProgress)
{
    CStats::mapProgressFlagA = 1;
    CStats::mapProgressFlagB = 1;
    gPlayers[FocusPlayerIndex].money = 24999;  // 4 in whole 5000s
    CStats::ratingKills = 100;
    CStats::timesBusted = 2;
    CStats::timesWasted = 1;
    CStats::helicoptersDestroyed = 2;
    CStats::lsCount = 3;
    CStats::ccCount = 4;
    CStats::haRecord = 5;
    CStats::feCount = 6;
    // Each arrest costs 3 and each death 3, a helicopter gives 30 and haRecord counts tenfold,
    // while the three counts are added as they are. The sum is 218. No bullets were fired and no
    // progress made, so those terms add nothing.
    EXPECT_EQ(CStats::GetCriminalRating(), 4 + 100 - 6 - 3 + 60 + 3 + 4 + 50 + 6);

    // Below 1 before the accuracy and the progress terms: those start from 0.
    gPlayers[FocusPlayerIndex].money = 0;
    CStats::Init();
    CStats::mapProgressFlagA = 1;
    CStats::mapProgressFlagB = 1;
    // Forty arrests make -120, which is raised to 0.
    CStats::timesBusted = 40;
    EXPECT_EQ(CStats::GetCriminalRating(), 0);
    CStats::bulletsFired = 100;  // the accuracy counts only past 100 bullets
    CStats::bulletsHit = 50;
    EXPECT_EQ(CStats::GetCriminalRating(), 0);
    // Half of the bullets hit, which adds 250. Had the -120 not been raised to 0 first, the result
    // would be 130.
    CStats::bulletsFired = 200;
    CStats::bulletsHit = 100;
    EXPECT_EQ(CStats::GetCriminalRating(), 250);
    // A quarter of the progress, 10 of 40, adds another 250 on top of the accuracy term.
    CStats::totalProgress = 40;
    CStats::progressMade = 10;
    EXPECT_EQ(CStats::GetCriminalRating(), 500);

    // With map progress flag A clear a rating of 4000 shows as 3521; with only B clear a rating
    // past 4551 as 4552.
    CStats::Init();
    // Init has cleared both flags, so the lower cap applies here. The text is chosen from the
    // capped value: 3521 falls in RATNG13, while 4000 would give RATNG14.
    CStats::ratingKills = 4000;
    EXPECT_EQ(CStats::GetCriminalRating(), 3521);
    EXPECT_EQ(Narrow(CStats::GetCriminalRatingText()), "RATNG13");
    CStats::ratingKills = 3520;
    EXPECT_EQ(CStats::GetCriminalRating(), 3520);
    // Flag B is still clear, so the higher cap takes over: 6000 shows as 4552. Once B is set as
    // well, the full 6000 comes through.
    CStats::mapProgressFlagA = 1;
    CStats::ratingKills = 6000;
    EXPECT_EQ(CStats::GetCriminalRating(), 4552);
    CStats::mapProgressFlagB = 1;
    EXPECT_EQ(CStats::GetCriminalRating(), 6000);

    // Values from a saved game that would overflow 32 bits are held within them.
    CStats::ratingKills = 0x7fffffff;
    CStats::helicoptersDestroyed = 0x7fffffff;
    EXPECT_EQ(CStats::GetCriminalRating(), 0x7fffffff);
}

TEST_F(StatsTest, KillsCountOnlyOnceThePlayerGotAwayWithThem)
{
    CStats::mapProgressFlagA = 1;
    CStats::mapProgressFlagB = 1;
    // Kills made and then lost by dying do not raise the rating.
    CStats::pendingKills = 40;
    EXPECT_EQ(CStats::GetCriminalRating(), 0);
    CStats::ClearPendingKills();
    EXPECT_EQ(CStats::GetCriminalRating(), 0);
    // Kills followed by a respray do.
    CStats::pendingKills = 40;
    // Moves the 40 into ratingKills and empties the pending count, so the same kills cannot be
    // added twice.
    CStats::AddPendingKillsToRating();
    EXPECT_EQ(CStats::pendingKills, 0);
    EXPECT_EQ(CStats::GetCriminalRating(), 40);
    // The save moves them over too.
    CStats::pendingKills = 5;
    uint8_t block[CStats::kSaveBlockSize];
    uint32_t length = 0;
    // Saving changes the live statistics: the 5 pending kills join the 40 already counted, giving
    // 45.
    ASSERT_TRUE(CStats::SaveStats(block, sizeof(block), length));
    EXPECT_EQ(CStats::pendingKills, 0);
    EXPECT_EQ(CStats::ratingKills, 45);
}

// Every statistic set to a value of its own goes into the block at its offset and comes back.
TEST_F(StatsTest, TheSaveBlockHoldsEveryStatisticAtItsOffsetAndReadsBack)
{
    int32_t next = 1;
    // Gives 3, 6, 9 and so on, a new value at each call, so two fields swapped in the block would
    // not compare equal.
    const auto value = [&next] { return next++ * 3; };
    CStats::pedsKilledByPlayer = value();
    CStats::weaponShots = value();
    for (int32_t& kills : CStats::pedsKilledByType)
        kills = value();
    CStats::helicoptersDestroyed = value();
    CStats::mmRain = value();
    // The fractions used in this test are exact in binary, so the floats can be compared with
    // plain equality after the round trip.
    CStats::jumpDistance = 12.5f;
    CStats::jumpHeight = -3.25f;
    CStats::bestStunt = value();
    CStats::mapProgressFlagA = 1;
    CStats::mapProgressFlagB = 1;
    CStats::challengeTime = value();
    CStats::distanceOnFoot = 1234.5f;
    CStats::distanceByCar = 99999.0f;
    CStats::raceMTime = value();
    CStats::bdTime = value();
    CStats::totalMissions = value();
    for (int32_t& time : CStats::fastestTimes)
        time = value();
    for (int32_t& score : CStats::highestScores)
        score = value();
    // Pending and counted kills get different values so that the move made by the save is visible:
    // 7 + 30 = 37 at offset 408, and 0 at offset 404.
    CStats::pendingKills = 7;
    CStats::ratingKills = 30;
    // A negative value checks that the sign survives.
    CStats::scriptValues[0] = -1;
    CStats::scriptValues[1] = value();

    // Eight spare bytes of 0xAA follow the block; the first of them shows whether the save ran
    // past its end.
    std::vector<uint8_t> block(CStats::kSaveBlockSize + 8, 0xAA);
    uint32_t length = 0;
    ASSERT_TRUE(CStats::SaveStats(block.data(), uint32_t(block.size()), length));
    ASSERT_EQ(length, 420u);
    EXPECT_EQ(block[420], 0xAA) << "nothing written past the block";

    // The reader covers just the 420 bytes reported. The two helpers seek before each read, so the
    // checks below can stand in any order.
    CBoundedReader in(block.data(), length);
    const auto i32At = [&in](size_t offset) {
        in.Seek(offset);
        return in.I32();
    };
    const auto f32At = [&in](size_t offset) {
        in.Seek(offset);
        return in.F32();
    };
    EXPECT_EQ(i32At(0), CStats::pedsKilledByPlayer);
    EXPECT_EQ(i32At(12), CStats::weaponShots);
    EXPECT_EQ(i32At(16), CStats::pedsKilledByType[0]);
    // There are 23 types of four bytes each from offset 16, so the last is at 16 + 22 * 4 = 104.
    // The sixteen times and sixteen scores follow the same rule: 276 + 60 = 336 and 340 + 60 =
    // 400.
    EXPECT_EQ(i32At(104), CStats::pedsKilledByType[22]);
    EXPECT_EQ(i32At(108), CStats::helicoptersDestroyed);
    EXPECT_EQ(i32At(152), CStats::mmRain);
    EXPECT_EQ(f32At(156), 12.5f);
    EXPECT_EQ(f32At(160), -3.25f);
    EXPECT_EQ(i32At(172), CStats::bestStunt);
    EXPECT_EQ(i32At(200), 1);
    EXPECT_EQ(i32At(204), 1);
    EXPECT_EQ(i32At(212), CStats::challengeTime);
    EXPECT_EQ(f32At(216), 1234.5f);
    EXPECT_EQ(f32At(220), 99999.0f);
    EXPECT_EQ(i32At(236), CStats::raceMTime);
    EXPECT_EQ(i32At(260), CStats::bdTime);
    EXPECT_EQ(i32At(272), CStats::totalMissions);
    EXPECT_EQ(i32At(276), CStats::fastestTimes[0]);
    EXPECT_EQ(i32At(336), CStats::fastestTimes[15]);
    EXPECT_EQ(i32At(340), CStats::highestScores[0]);
    EXPECT_EQ(i32At(400), CStats::highestScores[15]);
    EXPECT_EQ(i32At(404), 0) << "the pending kills were moved over before the save";
    EXPECT_EQ(i32At(408), 37);
    EXPECT_EQ(i32At(412), -1);
    EXPECT_EQ(i32At(416), CStats::scriptValues[1]);

    // Back from the block, every statistic as it was saved.
    const std::vector<uint8_t> saved(block.begin(), block.begin() + length);
    // Wipes the statistics, so a field that the load skipped would come out different in the
    // second save.
    CStats::Init();
    ASSERT_TRUE(CStats::LoadStats(saved.data(), length));
    // A buffer of exactly the block's size is enough. The second block can equal the first because
    // no kills are pending after the load, so this save moves nothing.
    std::vector<uint8_t> again(CStats::kSaveBlockSize);
    ASSERT_TRUE(CStats::SaveStats(again.data(), uint32_t(again.size()), length));
    EXPECT_EQ(again, saved);
    EXPECT_EQ(CStats::distanceOnFoot, 1234.5f);
    // The values were handed out three apart in the order of the types, so this checks that the
    // array came back in order.
    EXPECT_EQ(CStats::pedsKilledByType[22], CStats::pedsKilledByType[21] + 3);
}

TEST_F(StatsTest, ABlockOfAnotherSizeIsRefusedAndTheStatisticsStay)
{
    CStats::carsCrushed = 12;
    // One byte longer than a block, so the length 421 tried below still lies inside the buffer. If
    // a refused block were read all the same, its 0x11 bytes would replace the 12.
    std::vector<uint8_t> block(CStats::kSaveBlockSize + 1, 0x11);
    test::TraceCapture capture;
    // Empty, one byte short and one byte long: the length must match exactly, and each refusal
    // leaves one trace.
    for (uint32_t length : {0u, 419u, 421u}) {
        EXPECT_FALSE(CStats::LoadStats(block.data(), length)) << length;
        EXPECT_EQ(CStats::carsCrushed, 12) << length;
    }
    EXPECT_EQ(capture.Traces().size(), 3u);
    EXPECT_FALSE(CStats::LoadStats(nullptr, CStats::kSaveBlockSize));

    // Starts at 99 to show that the refused save sets it to 0. The first byte keeps its 0x11, so
    // the size is checked before anything is written.
    uint32_t length = 99;
    EXPECT_FALSE(CStats::SaveStats(block.data(), CStats::kSaveBlockSize - 1, length));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(block[0], 0x11);
}

}  // namespace
