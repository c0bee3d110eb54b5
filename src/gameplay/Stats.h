// CStats: the game statistics: the counters, records and best times that the front end's
// statistics page lists, and the player's criminal rating made from them. Most counters are
// raised by the systems they describe; records and best times are registered by the mission
// script. All of them are saved with the game.
#pragma once

#include <cstdint>

// What the statistics ask of the text table, which stands above them. The game sets it at
// start-up; unset, every text is empty.
struct CStatsLinks
{
    const char16_t* (*getText)(const char* key) = [](const char*) { return u""; };
};

class CStats
{
public:
    static constexpr int kPedTypes = 23;
    static constexpr int kFastestTimes = 16;
    static constexpr int kHighestScores = 16;
    static constexpr uint32_t kSaveBlockSize = 420;

    // ---- the statistics, in the order of the save block ---------------------------------------
    static int32_t pedsKilledByPlayer;  // "PE_WAST"
    static int32_t pedsKilledByOthers;  // "PE_WSOT"
    static int32_t vehiclesDestroyed;   // "CAR_EXP": by the player
    static int32_t weaponShots;         // the player's shots that leave a round in the clip
    // "GNG_WST" sums types 7 to 15, "DED_CRI" is type 18 (which also takes peds flagged as criminals).
    static int32_t pedsKilledByType[kPedTypes];
    static int32_t helicoptersDestroyed;  // "HEL_DST"
    static int32_t progressMade;          // "PER_COM" with totalProgress; while 0 the lifting bridge is held up
    static int32_t totalProgress;
    static int32_t explosivesUsed;  // "KGS_EXP"
    static int32_t bulletsFired;    // "ACCURA" with bulletsHit
    static int32_t bulletsHit;
    static int32_t carsCrushed;   // "CAR_CRU"
    static int32_t specialKills;
    static int32_t timesBusted;   // "TM_BUST"
    static int32_t timesWasted;   // "TM_DED"
    static int32_t daysPassed;    // "DAYSPS"
    static int32_t mmRain;        // "MMRAIN": the weather adds 0..7 at the start of each rainy hour
    static float jumpDistance;    // "MXCARD"
    static float jumpHeight;      // "MXCARJ"
    static int32_t jumpFlips;     // "MXFLIP"
    static int32_t jumpRotation;  // "MXJUMP"
    static int32_t bestStunt;     // "BSTSTU"
    static int32_t perpicFound;   // "PERPIC": found of total
    static int32_t perpicTotal;
    static int32_t missionsAttempted;  // "NMISON"
    static int32_t missionsPassed;     // "FEST_MP" with totalMissions
    static int32_t pasdroCount;        // "PASDRO"
    static int32_t montaxCount;        // "MONTAX"
    // Map progress flags, set by the scripts as parts of the story are passed; the lifting bridge,
    // the zone names and the sign boards read them, and the rating is capped while they are clear.
    static int32_t mapProgressFlagA;
    static int32_t mapProgressFlagB;
    static int32_t scriptValue;
    static int32_t challengeTime;   // best time of the challenge; 0 none yet
    static float distanceOnFoot;    // "FEST_DF"
    static float distanceByCar;     // "FEST_DC"
    static int32_t race1Time;       // "FEST_R1" .. "FEST_R3", "FEST_RM"; 0 none yet
    static int32_t race2Time;
    static int32_t race3Time;
    static int32_t raceMTime;
    static int32_t lsCount;         // "FEST_LS"
    static int32_t ccCount;         // "FEST_CC"
    static int32_t haRecord;        // "FEST_HA"
    static int32_t feCount;         // "FEST_FE"
    static int32_t lfRecord;        // "FEST_LF"
    static int32_t bdTime;          // "FEST_BD"; 0 none yet
    static int32_t frenziesPassed;  // "FEST_RP" with totalFrenzies
    static int32_t totalFrenzies;
    static int32_t totalMissions;
    static int32_t fastestTimes[kFastestTimes];    // "FEST_BB" and others; 0 none yet
    static int32_t highestScores[kHighestScores];  // "FEST_H0" (the sum of 1-4), "FEST_H1".."FEST_H4", "FEST_GC"
    static int32_t pendingKills;  // the player's kills not yet got away with
    static int32_t ratingKills;   // kills that count toward the rating
    static int32_t scriptValues[2];
    // The text key of the last mission passed, which names a saved game; empty in a new game.
    static char lastMissionPassedName[8];

    // ---- lifetime -----------------------------------------------------------------------------
    // Every statistic 0; level load and re-initialise.
    static void Init();
    // The same: nothing is kept past the game.
    static void Shutdown();
    static void SetLinks(const CStatsLinks& links);

    // ---- best times keep the smaller value (0 meaning none yet) ---------------------------------
    // Index 0..15; another index is refused (traced).
    static void RegisterFastestTime(int32_t index, int32_t time);
    static void RegisterChallengeTime(int32_t time);
    static void RegisterRace1Time(int32_t time);
    static void RegisterRace2Time(int32_t time);
    static void RegisterRace3Time(int32_t time);
    static void RegisterRaceMTime(int32_t time);
    static void RegisterBdTime(int32_t time);

    // ---- records keep the larger value ----------------------------------------------------------
    // Index 0..15; another index is refused (traced).
    static void RegisterHighestScore(int32_t index, int32_t score);
    static void RegisterHaRecord(int32_t value);
    static void RegisterLfRecord(int32_t value);

    // ---- counters -------------------------------------------------------------------------------
    static void AddLsCount() { lsCount++; }
    static void AddCcCount() { ccCount++; }
    static void AddFeCount() { feCount++; }
    static void AddFrenzyPassed() { frenziesPassed++; }
    static void SetTotalNumberOfFrenzies(int32_t total) { totalFrenzies = total; }
    static void SetTotalNumberOfMissions(int32_t total) { totalMissions = total; }

    // ---- the criminal rating ----------------------------------------------------------------------
    // The pending kills join the rating kills: the player got away with them (a respray, a save).
    static void AddPendingKillsToRating();
    // The pending kills are lost (the player died or was arrested).
    static void ClearPendingKills() { pendingKills = 0; }
    // The rating from the money, the kills, the arrests and deaths, the records and counters, the
    // accuracy (past 100 bullets fired) and the progress; capped at 3521 while map progress flag
    // A is clear and at 4552 while flag B is clear.
    static int32_t GetCriminalRating();
    // The text of "RATNG1" .. "RATNG15" for the rating's band; never null.
    static const char16_t* GetCriminalRatingText();

    // ---- the save block ---------------------------------------------------------------------------
    // The pending kills join the rating, then the 420-byte block; false, writing nothing, when it
    // does not fit.
    static bool SaveStats(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // Every statistic from a 420-byte block; a block of any other length is refused (traced) and
    // the statistics stay as they were.
    static bool LoadStats(const uint8_t* buffer, uint32_t length);

private:
    static CStatsLinks sLinks;
};
