// The time cycle read from a table of the test's own, in a game folder of its own (the current
// folder while the scope lives), with the clock at 12:00 and the weather as a new game starts
// it; afterwards the time cycle is shut down (no table, every value 0) and the clock and the
// weather are reset again.
#pragma once

#include <cstdint>

#include "support/TempFolder.h"
#include "support/TimeCycleWriter.h"

namespace test {

class TimeCycleScope
{
public:
    TimeCycleScope();  // no table: every value 0
    explicit TimeCycleScope(const TimeCycleFile& file);
    ~TimeCycleScope();
    TimeCycleScope(const TimeCycleScope&) = delete;
    TimeCycleScope& operator=(const TimeCycleScope&) = delete;

    // Writes the table and reads it again (CTimeCycle::Initialise).
    void Load(const TimeCycleFile& file, LineEnd end = LineEnd::CrLf) const;
    // The clock at hours:minutes with the weather blending from `oldType` to `newType`; then the
    // time cycle's update.
    static void At(int hours, int minutes, int16_t oldType, int16_t newType, float interpolation);
    // hours:00 of the sunny weather.
    static void At(int hours) { At(hours, 0, 0, 0, 0.0f); }

    const TempFolder& Folder() const { return mFolder; }

private:
    TempFolder mFolder;
};

}  // namespace test
