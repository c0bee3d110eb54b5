/*
 * Holds the game's counters, records and best times as plain static values and derives the
 * criminal rating from them. One routine, ForEachStatistic, visits them in a fixed order, and
 * clearing, saving and loading are each a small visitor passed to it, so the three cannot disagree
 * about what the block contains. Kills wait in pendingKills until AddPendingKillsToRating moves
 * them to ratingKills, the only kills the rating reads; SaveStats makes that move itself. The last
 * mission's name and the text link lie outside the block.
 */
#include "gameplay/Stats.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <limits>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "peds/PlayerState.h"

int32_t CStats::pedsKilledByPlayer = 0;
int32_t CStats::pedsKilledByOthers = 0;
int32_t CStats::vehiclesDestroyed = 0;
int32_t CStats::weaponShots = 0;
int32_t CStats::pedsKilledByType[kPedTypes] = {};
int32_t CStats::helicoptersDestroyed = 0;
int32_t CStats::progressMade = 0;
int32_t CStats::totalProgress = 0;
int32_t CStats::explosivesUsed = 0;
int32_t CStats::bulletsFired = 0;
int32_t CStats::bulletsHit = 0;
int32_t CStats::carsCrushed = 0;
int32_t CStats::specialKills = 0;
int32_t CStats::timesBusted = 0;
int32_t CStats::timesWasted = 0;
int32_t CStats::daysPassed = 0;
int32_t CStats::mmRain = 0;
float CStats::jumpDistance = 0.0f;
float CStats::jumpHeight = 0.0f;
int32_t CStats::jumpFlips = 0;
int32_t CStats::jumpRotation = 0;
int32_t CStats::bestStunt = 0;
int32_t CStats::perpicFound = 0;
int32_t CStats::perpicTotal = 0;
int32_t CStats::missionsAttempted = 0;
int32_t CStats::missionsPassed = 0;
int32_t CStats::pasdroCount = 0;
int32_t CStats::montaxCount = 0;
int32_t CStats::mapProgressFlagA = 0;
int32_t CStats::mapProgressFlagB = 0;
int32_t CStats::scriptValue = 0;
int32_t CStats::challengeTime = 0;
float CStats::distanceOnFoot = 0.0f;
float CStats::distanceByCar = 0.0f;
int32_t CStats::race1Time = 0;
int32_t CStats::race2Time = 0;
int32_t CStats::race3Time = 0;
int32_t CStats::raceMTime = 0;
int32_t CStats::lsCount = 0;
int32_t CStats::ccCount = 0;
int32_t CStats::haRecord = 0;
int32_t CStats::feCount = 0;
int32_t CStats::lfRecord = 0;
int32_t CStats::bdTime = 0;
int32_t CStats::frenziesPassed = 0;
int32_t CStats::totalFrenzies = 0;
int32_t CStats::totalMissions = 0;
int32_t CStats::fastestTimes[kFastestTimes] = {};
int32_t CStats::highestScores[kHighestScores] = {};
int32_t CStats::pendingKills = 0;
int32_t CStats::ratingKills = 0;
int32_t CStats::scriptValues[2] = {};
char CStats::lastMissionPassedName[8] = {};
CStatsLinks CStats::sLinks;

namespace {

// The smaller of the two, a stored 0 meaning none yet; a time of 0 is no time and never takes
// the place of one kept.
void KeepBestTime(int32_t& stored, int32_t time)
{
    if (time == 0)
        return;
    // From 0, a time of 90 is stored, 75 then replaces it, and 80 after that is ignored.
    if (stored == 0 || time < stored)
        stored = time;
}

// A rating term worked out in floats, truncated toward zero and held within 32 bits.
int64_t TruncateRating(float value)
{
    // The largest 32-bit integer would round up to 2^31 as a float and no longer fit, so the limit
    // is one float lower. This lets GetCriminalRating narrow its result at the end without
    // overflow.
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

// Every statistic in block order, for the save and the load alike.
template <typename Visit>
void ForEachStatistic(Visit&& visit)
{
    // This order is the save format: 105 values of 4 bytes make the 420 of kSaveBlockSize. Moving
    // a line makes older saves load into the wrong statistics, and adding or removing one needs a
    // new size, after which LoadStats refuses older blocks.
    visit(CStats::pedsKilledByPlayer);
    visit(CStats::pedsKilledByOthers);
    visit(CStats::vehiclesDestroyed);
    visit(CStats::weaponShots);
    for (int32_t& kills : CStats::pedsKilledByType)
        visit(kills);
    visit(CStats::helicoptersDestroyed);
    visit(CStats::progressMade);
    visit(CStats::totalProgress);
    visit(CStats::explosivesUsed);
    visit(CStats::bulletsFired);
    visit(CStats::bulletsHit);
    visit(CStats::carsCrushed);
    visit(CStats::specialKills);
    visit(CStats::timesBusted);
    visit(CStats::timesWasted);
    visit(CStats::daysPassed);
    visit(CStats::mmRain);
    visit(CStats::jumpDistance);
    visit(CStats::jumpHeight);
    visit(CStats::jumpFlips);
    visit(CStats::jumpRotation);
    visit(CStats::bestStunt);
    visit(CStats::perpicFound);
    visit(CStats::perpicTotal);
    visit(CStats::missionsAttempted);
    visit(CStats::missionsPassed);
    visit(CStats::pasdroCount);
    visit(CStats::montaxCount);
    visit(CStats::mapProgressFlagA);
    visit(CStats::mapProgressFlagB);
    visit(CStats::scriptValue);
    visit(CStats::challengeTime);
    visit(CStats::distanceOnFoot);
    visit(CStats::distanceByCar);
    visit(CStats::race1Time);
    visit(CStats::race2Time);
    visit(CStats::race3Time);
    visit(CStats::raceMTime);
    visit(CStats::lsCount);
    visit(CStats::ccCount);
    visit(CStats::haRecord);
    visit(CStats::feCount);
    visit(CStats::lfRecord);
    visit(CStats::bdTime);
    visit(CStats::frenziesPassed);
    visit(CStats::totalFrenzies);
    visit(CStats::totalMissions);
    for (int32_t& time : CStats::fastestTimes)
        visit(time);
    for (int32_t& score : CStats::highestScores)
        visit(score);
    visit(CStats::pendingKills);
    visit(CStats::ratingKills);
    for (int32_t& value : CStats::scriptValues)
        visit(value);
}

struct CWriteStatistic
{
    CBoundedWriter& out;
    // The two overloads let ForEachStatistic pass integers and floats alike, each written in its
    // own form with no conversion.
    void operator()(const int32_t& value) const { out.I32(value); }
    void operator()(const float& value) const { out.F32(value); }
};

struct CReadStatistic
{
    CBoundedReader& in;
    void operator()(int32_t& value) const { value = in.I32(); }
    void operator()(float& value) const { value = in.F32(); }
};

struct CClearStatistic
{
    void operator()(int32_t& value) const { value = 0; }
    void operator()(float& value) const { value = 0.0f; }
};

// The rating's bands: the text of band i for a rating below kRatingBands[i].
constexpr int32_t kRatingBands[] = {10, 25, 70, 150, 250, 450, 700, 1000, 1400, 1900, 2500, 3200, 4000, 5000};
// One key more than there are bands: the last is for ratings of 5000 and above, which no band
// holds.
constexpr const char* kRatingKeys[] = {"RATNG1",  "RATNG2",  "RATNG3",  "RATNG4",  "RATNG5",
                                       "RATNG6",  "RATNG7",  "RATNG8",  "RATNG9",  "RATNG10",
                                       "RATNG11", "RATNG12", "RATNG13", "RATNG14", "RATNG15"};
static_assert(std::size(kRatingKeys) == std::size(kRatingBands) + 1);

}  // namespace

void CStats::Init()
{
    ForEachStatistic(CClearStatistic{});
    // Cleared by hand because ForEachStatistic does not visit it. sLinks is left alone, so the
    // text link survives a level load.
    std::memset(lastMissionPassedName, 0, sizeof lastMissionPassedName);
}

void CStats::Shutdown()
{
    Init();
}

void CStats::SetLinks(const CStatsLinks& links)
{
    sLinks = links;
}

void CStats::RegisterFastestTime(int32_t index, int32_t time)
{
    if (index < 0 || index >= kFastestTimes) {
        TraceMessage("Fastest time %d is not one of the %d; time %d not registered\n", index, kFastestTimes, time);
        return;
    }
    KeepBestTime(fastestTimes[index], time);
}

void CStats::RegisterChallengeTime(int32_t time)
{
    KeepBestTime(challengeTime, time);
}

void CStats::RegisterRace1Time(int32_t time)
{
    KeepBestTime(race1Time, time);
}

void CStats::RegisterRace2Time(int32_t time)
{
    KeepBestTime(race2Time, time);
}

void CStats::RegisterRace3Time(int32_t time)
{
    KeepBestTime(race3Time, time);
}

void CStats::RegisterRaceMTime(int32_t time)
{
    KeepBestTime(raceMTime, time);
}

void CStats::RegisterBdTime(int32_t time)
{
    KeepBestTime(bdTime, time);
}

void CStats::RegisterHighestScore(int32_t index, int32_t score)
{
    if (index < 0 || index >= kHighestScores) {
        TraceMessage("Highest score %d is not one of the %d; score %d not registered\n", index, kHighestScores,
                     score);
        return;
    }
    // Scores start at 0, so a negative one is never kept.
    highestScores[index] = std::max(highestScores[index], score);
}

void CStats::RegisterHaRecord(int32_t value)
{
    haRecord = std::max(haRecord, value);
}

void CStats::RegisterLfRecord(int32_t value)
{
    lfRecord = std::max(lfRecord, value);
}

void CStats::AddPendingKillsToRating()
{
    // Emptying the pending count means a second call adds nothing, and no kill is counted twice.
    ratingKills += pendingKills;
    pendingKills = 0;
}

// For example, 50000 in money gives 10, 40 rating kills give 40, two arrests and three deaths take
// 15 and a helicopter adds 30: 65. With 100 hits from 200 bullets, accuracy adds 250, making 315,
// and half the progress adds 500, making 815.
int32_t CStats::GetCriminalRating()
{
    // Worked in 64 bits: values read from a saved game can be anything.
    int64_t rating = gPlayers[FocusPlayerIndex].money / 5000 + int64_t(ratingKills) - 3 * int64_t(timesBusted) -
                     3 * int64_t(timesWasted) + 30 * int64_t(helicoptersDestroyed) + lsCount + ccCount +
                     10 * int64_t(haRecord) + feCount;
    rating = std::clamp<int64_t>(rating, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // Raised to 0 before the bonuses, so many arrests and deaths cannot eat into what accuracy and
    // progress add.
    if (rating < 1)
        rating = 0;
    // At 100 bullets or fewer accuracy counts for nothing, so a few lucky shots earn no bonus and
    // the divisor is never 0.
    if (bulletsFired > 100)
        rating = TruncateRating(float(bulletsHit) / float(bulletsFired) * 500.0f + float(rating));
    // Full progress is worth 1000; the test guards the division while no total has been set.
    if (totalProgress != 0)
        rating = TruncateRating(float(progressMade) / float(totalProgress) * 1000.0f + float(rating));
    // The caps come after the bonuses, so nothing can lift a rating past them. 3521 falls in the
    // band of RATNG13 and 4552 in that of RATNG14, so RATNG15 needs both flags set. With both
    // clear the lower cap wins.
    if (!mapProgressFlagA && rating > 3520)
        rating = 3521;
    if (!mapProgressFlagB && rating > 4551)
        rating = 4552;
    return static_cast<int32_t>(rating);
}

const char16_t* CStats::GetCriminalRatingText()
{
    const int32_t rating = GetCriminalRating();
    size_t band = 0;
    // A rating equal to a limit belongs to the next band: 9 stays at RATNG1, 10 moves to RATNG2,
    // and the 815 above stops at RATNG8. The loop can end one past the bands, where the extra key
    // waits.
    while (band < std::size(kRatingBands) && rating >= kRatingBands[band])
        band++;
    const char16_t* text = sLinks.getText ? sLinks.getText(kRatingKeys[band]) : nullptr;
    return text ? text : u"";
}

bool CStats::SaveStats(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    length = 0;
    if (!buffer || capacity < kSaveBlockSize)
        return false;
    // Comes after the size check, so a refused buffer leaves the pending kills pending. The block
    // therefore stores 0 for them.
    AddPendingKillsToRating();
    CBoundedWriter out(buffer, kSaveBlockSize);
    ForEachStatistic(CWriteStatistic{out});
    // Catches a ForEachStatistic that no longer matches kSaveBlockSize; length is then still 0, so
    // the caller is not handed a partial block.
    if (out.Failed() || out.Position() != kSaveBlockSize)
        return false;
    length = kSaveBlockSize;
    return true;
}

bool CStats::LoadStats(const uint8_t* buffer, uint32_t length)
{
    // The length must match exactly, since the block carries no names or version to tell its
    // values apart.
    if (!buffer || length != kSaveBlockSize) {
        TraceMessage("The statistics block holds %u bytes, not %u; the statistics stay as they were\n", length,
                     kSaveBlockSize);
        return false;
    }
    CBoundedReader in(buffer, length);
    // Values go straight into the statistics with no range check, which is why the rating is
    // worked out in 64 bits and clamped.
    ForEachStatistic(CReadStatistic{in});
    return !in.Failed();
}

