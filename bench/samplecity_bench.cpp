// The level load of the game's own sample folder (CGame::LoadLevel, as a new game starts it)
// against the plain read of the files it reads, in the same run: the two level lists, every file
// they name and the other files the load reads whole (FilesTheLoadReads). Each iteration does
// both, the order alternating; the counters give both times and their ratio (load / plain read),
// and the same by the processor time the process spent (`cpu_ratio`), which a busy machine's
// waits for a processor do not enter.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/Game.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "sampledata/SampleData.h"
#include "shell/AppGlobals.h"
#include "shell/EnginePlugins.h"
#include "support/GameShutdown.h"
#include "support/KitOnWindow.h"
#include "support/TempFolder.h"

namespace {

// The files the level load opens: the level lists with their files, then what the load reads
// beside them: the effect sprites, the archive's directory, the cull zones, the loading screen's
// splash twice (around the level list's own splash line), the clip file, the object data, the
// water, the mission script, the car colours, the particle table and the world markers' models.
// The archive itself is left out: the load reads only the entries it streams in.
std::vector<std::string> FilesTheLoadReads()
{
    std::vector<std::string> files = {"DATA\\DEFAULT.DAT", "DATA\\KRV3.DAT"};
    for (const char* list : {"DATA\\DEFAULT.DAT", "DATA\\KRV3.DAT"}) {
        os::File* file = os::OpenFile(list, "r");
        char line[256];
        while (file && os::ReadFileLine(file, line, sizeof(line))) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
                text.pop_back();
            for (const char* keyword : {"TEXDICTION ", "IDE ", "MODELFILE ", "HIERFILE ", "MAPZONE ", "IPL "})
                if (text.rfind(keyword, 0) == 0)
                    files.push_back(text.substr(std::strlen(keyword)));
            if (text.rfind("COLFILE ", 0) == 0)
                files.push_back(text.substr(10));
        }
        if (file)
            os::CloseFile(file);
    }
    for (const char* other : {"MODELS\\PARTICLE.TXD", "MODELS\\KRV3.DIR", "DATA\\cullzone.dat", "TXD\\mainsc1.txd",
                              "TXD\\loadsc0.txd", "TXD\\mainsc1.txd", "ANIM\\PED.IFP", "DATA\\OBJECT.DAT",
                              "DATA\\waterpro.dat", "data\\main.scm", "DATA\\CARCOLS.DAT", "DATA\\PARTICLE.CFG",
                              "models/generic/arrow.dff", "models/generic/zonecylb.dff"})
        files.push_back(other);
    return files;
}

// Reads every file whole; the bytes read.
int64_t ReadPlain(const std::vector<std::string>& files, std::vector<char>& buffer)
{
    int64_t total = 0;
    for (const std::string& path : files) {
        os::File* file = os::OpenFile(path.c_str(), "rb");
        if (!file)
            return -1;
        const int64_t size = os::GetFileSize(file);
        buffer.resize(size_t(size));
        total += int64_t(os::ReadFile(file, buffer.data(), buffer.size()));
        os::CloseFile(file);
    }
    return total;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Processor time of the whole process (every thread) so far.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_SampleLevelLoadAgainstPlainRead(benchmark::State& state)
{
    test::TempFolder folder;
    std::string error;
    os::Window* window = nullptr;
    if (!sample::BuildSampleFolder(folder.Path("game"), &error) || !os::SetCurrentFolder(folder.Path("game").c_str()) ||
        !test::StartKitOnWindow("null", os::BackendKind::Null, "game", 640, 448, 0, window, AttachEnginePlugins, &error)) {
        state.SkipWithError(error.empty() ? "the sample folder could not be set up" : error.c_str());
        test::StopKitOnWindow(window);
        return;
    }
    // As in the other benchmarks on the null device: the loading screens' draws are counted, not
    // recorded vertex by vertex for tests to look at (records no one clears would pile up over
    // the iterations).
    kit::SetNullDeviceKeepsRecords(false);
    gAppGlobals.screenWidth = 640;
    gAppGlobals.screenHeight = 448;
    CFrontendMenu::Reset();
    CGame::InitialiseBeforeEngine();
    if (!CGame::InitialiseRenderSide() || !CGame::InitialiseCore()) {
        state.SkipWithError("the game did not start");
        test::StopGame();
        test::StopKitOnWindow(window);
        return;
    }
    const std::vector<std::string> files = FilesTheLoadReads();
    std::vector<char> buffer;

    double plainSeconds = 0;
    double loadSeconds = 0;
    double plainCpu = 0;
    double loadCpu = 0;
    bool plainFirst = true;
    for (auto _ : state) {
        double plain = 0, load = 0, cpuPlain = 0, cpuLoad = 0;
        int64_t bytes = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool doPlain = (turn == 0) == plainFirst;
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessSeconds();
            if (doPlain)
                bytes = ReadPlain(files, buffer);
            else
                CGame::LoadLevel("DATA\\KRV3.DAT");
            const auto end = std::chrono::steady_clock::now();
            (doPlain ? cpuPlain : cpuLoad) = ProcessSeconds() - cpuStart;
            (doPlain ? plain : load) = Seconds(end - start);
            if (!doPlain) {
                state.PauseTiming();
                CGame::Shutdown();
                state.ResumeTiming();
            }
        }
        if (bytes <= 0) {
            state.SkipWithError("a file of the sample folder could not be read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        plainSeconds += plain;
        loadSeconds += load;
        plainCpu += cpuPlain;
        loadCpu += cpuLoad;
        plainFirst = !plainFirst;
    }
    CGame::ShutdownRenderSide();
    CGame::ShutdownCore();
    CTextTable::Unload();
    test::StopKitOnWindow(window);
    if (plainSeconds > 0 && loadSeconds > 0) {
        state.counters["plain_ms"] = plainSeconds * 1e3 / double(state.iterations());
        state.counters["load_ms"] = loadSeconds * 1e3 / double(state.iterations());
        state.counters["ratio"] = loadSeconds / plainSeconds;
        if (plainCpu > 0)
            state.counters["cpu_ratio"] = loadCpu / plainCpu;
    }
}
BENCHMARK(BM_SampleLevelLoadAgainstPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace
