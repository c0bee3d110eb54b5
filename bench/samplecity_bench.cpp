// The level load of the game's own sample folder (CGame::LoadLevel, as a new game starts it)
// against the plain read of the files it reads, in the same run: the two level lists, every file
// they name and the other files the load reads whole (FilesTheLoadReads), and of the image
// archives the entries the load streams in (StreamedEntries). Each iteration does both, the order
// alternating; the counters give both times and their ratio (load / plain read),
// and the same by the processor time the process spent (`cpu_ratio`), which a busy machine's
// waits for a processor do not enter.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SampleGame.h"
#include "core/FileAccess.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "loading/CdStream.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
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
// The archives are not read whole: the load reads only the entries it streams in.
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

// Every file under the folder, sorted.
std::vector<std::string> FolderFiles(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// One image archive (its path on this machine) and the entries in memory after a level load: where
// each starts and how long it is, in sectors, in the archive's order.
struct ArchiveEntries
{
    std::string path;
    std::vector<std::pair<int64_t, int64_t>> entries;
};

// The archive entries in memory after the level load just done: every record that is loaded and
// has an entry, grouped by archive.
std::vector<ArchiveEntries> StreamedEntries()
{
    std::vector<ArchiveEntries> archives(size_t(CdStream::GetImageCount()));
    for (size_t image = 0; image < archives.size(); ++image)
        archives[image].path = os::ResolvePath(CdStream::GetImageName(int32_t(image)));
    for (const CStreamingRecord& record : CModelStreamer::records) {
        const int32_t image = record.position >> 24;
        if (record.loadState != STREAMSTATE_LOADED || !record.HasEntry() || image < 0 ||
            image >= int32_t(archives.size()))
            continue;
        archives[size_t(image)].entries.emplace_back(record.position & 0xFFFFFF, record.sizeInSectors);
    }
    for (ArchiveEntries& archive : archives)
        std::sort(archive.entries.begin(), archive.entries.end());
    return archives;
}

// Reads every file whole and every streamed entry of the archives (one positioned read each, as the
// disc reader reads them); the bytes read, -1 when a file cannot be opened or an entry is short.
int64_t ReadPlain(const std::vector<std::string>& files, const std::vector<ArchiveEntries>& archives,
                  std::vector<char>& buffer)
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
    for (const ArchiveEntries& archive : archives) {
        if (archive.entries.empty())
            continue;
        const int descriptor = ::open(archive.path.c_str(), O_RDONLY);
        if (descriptor < 0)
            return -1;
        for (const auto& [sector, sectors] : archive.entries) {
            const size_t bytes = size_t(sectors) * 2048;
            buffer.resize(std::max(buffer.size(), bytes));
            if (::pread(descriptor, buffer.data(), bytes, off_t(sector) * 2048) != ssize_t(bytes)) {
                ::close(descriptor);
                return -1;
            }
            total += int64_t(bytes);
        }
        ::close(descriptor);
    }
    return total;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

using bench::ProcessSeconds;

void BM_SampleLevelLoadAgainstPlainRead(benchmark::State& state)
{
    bench::SampleGame game("null", os::BackendKind::Null);
    if (!game.Ready()) {
        state.SkipWithError(game.Error().c_str());
        return;
    }
    const std::vector<std::string> files = FilesTheLoadReads();
    // A load before the timed ones names the archive entries the load streams in (the same on
    // every load: the camera and the start-up models do not change). What it wrote into the folder
    // (the texture archive a first load makes) goes again, so the timed loads start as before.
    const std::vector<std::string> before = FolderFiles(game.Folder());
    CGame::LoadLevel("DATA\\KRV3.DAT");
    const std::vector<ArchiveEntries> archives = StreamedEntries();
    CGame::Shutdown();
    for (const std::string& path : FolderFiles(game.Folder()))
        if (!std::binary_search(before.begin(), before.end(), path))
            std::filesystem::remove(path);
    int64_t streamedSectors = 0;
    size_t streamedEntries = 0;
    for (const ArchiveEntries& archive : archives) {
        streamedEntries += archive.entries.size();
        for (const auto& entry : archive.entries)
            streamedSectors += entry.second;
    }
    std::vector<char> buffer;

    double plainSeconds = 0;
    double loadSeconds = 0;
    double plainCpu = 0;
    double loadCpu = 0;
    // The load goes first: the plain read's archive entries include those of the texture archive
    // that the first load writes.
    bool plainFirst = false;
    for (auto _ : state) {
        double plain = 0, load = 0, cpuPlain = 0, cpuLoad = 0;
        int64_t bytes = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool doPlain = (turn == 0) == plainFirst;
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessSeconds();
            if (doPlain)
                bytes = ReadPlain(files, archives, buffer);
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
    if (plainSeconds > 0 && loadSeconds > 0) {
        state.counters["plain_ms"] = plainSeconds * 1e3 / double(state.iterations());
        state.counters["load_ms"] = loadSeconds * 1e3 / double(state.iterations());
        state.counters["ratio"] = loadSeconds / plainSeconds;
        state.counters["streamed_kB"] = double(streamedSectors) * 2048.0 / 1024.0;
        state.counters["streamed_entries"] = double(streamedEntries);
        if (plainCpu > 0)
            state.counters["cpu_ratio"] = loadCpu / plainCpu;
    }
}
BENCHMARK(BM_SampleLevelLoadAgainstPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace
