// What a physics benchmark stands on: the null os layer, the world with its stores (the kit with
// the game's plug-ins, the pools, the model stores, test::WorldScope), the timer at its start and
// a surface table in which every pair of surface groups grips with 0.5, read from a game folder
// of its own that stays current for the run. Everything is stopped again in reverse.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>

#include "core/FileAccess.h"
#include "core/Timer.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "support/SurfaceTableWriter.h"
#include "support/TempFolder.h"
#include "support/WorldScope.h"
#include "world/SurfaceAdhesion.h"

namespace bench {

class PhysicsRun
{
public:
    // Skips the benchmark, and leaves Started false, when the os layer or the kit does not start.
    explicit PhysicsRun(benchmark::State& state)
    {
        if (!os::StartupWith(os::BackendKind::Null)) {
            state.SkipWithError("the os layer did not start");
            return;
        }
        mOsStarted = true;
        mWorld.emplace();
        if (!mWorld->Started()) {
            state.SkipWithError("the kit did not start");
            return;
        }
        CTimer::Initialise();
        test::SurfaceTableFile table;
        for (auto& row : table.values)
            row.fill(0.5f);
        mFolder.MakeFolder("DATA");
        mFolder.WriteFile("DATA/SURFACE.DAT", test::WriteSurfaceTable(table));
        os::SetCurrentFolder(mFolder.Path().c_str());
        CFileAccess::Initialise();
        CSurfaceAdhesion::Load("DATA\\SURFACE.DAT");
        mStarted = true;
    }
    ~PhysicsRun()
    {
        if (mStarted)
            CFileAccess::Initialise();
        mWorld.reset();
        if (mOsStarted) {
            CTimer::Initialise();
            os::Shutdown();
        }
    }
    PhysicsRun(const PhysicsRun&) = delete;
    PhysicsRun& operator=(const PhysicsRun&) = delete;

    bool Started() const { return mStarted; }
    // The game folder, current while the run lasts.
    test::TempFolder& Folder() { return mFolder; }

private:
    bool mOsStarted = false;
    bool mStarted = false;
    test::TempFolder mFolder;
    std::optional<test::WorldScope> mWorld;
};

}  // namespace bench
