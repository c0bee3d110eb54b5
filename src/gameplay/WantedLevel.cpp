#include "gameplay/WantedLevel.h"

int32_t CWantedLevel::maximumWantedLevel = 6;
int32_t CWantedLevel::maximumChaos = 6400;

void CWantedLevel::Initialise()
{
    pursuitCount = 0;
    maxCops = 0;
    flags = 0;
    level = 0;
    for (CPolicePed*& pursuer : pursuers)
        pursuer = nullptr;
    ClearCrimeQueue();
}

void CWantedLevel::ClearCrimeQueue()
{
    for (CCrimeBeingQd& crime : crimeQueue)
        crime = CCrimeBeingQd();
}

bool CWantedLevel::NeedsLevel4Units() const
{
    return level == 4 || (flags & kForceLevel4Units) != 0;
}

bool CWantedLevel::NeedsLevel5Units() const
{
    return level == 5 || (flags & kForceLevel5Units) != 0;
}

bool CWantedLevel::NeedsLevel6Units() const
{
    return level == 6 || (flags & kForceLevel6Units) != 0;
}

int32_t CWantedLevel::GetHelicopterCount() const
{
    if (flags & (kPoliceIgnoreByScript | kPoliceIgnoreSafeMode))
        return 0;
    if (level == 3 || level == 4)
        return 1;
    if (level == 5 || level == 6)
        return 2;
    return 0;
}
