// The radio's frame on the null sound backend: the audio manager's frame (CGameAudio::RunFrame,
// which runs the police radio's service and the music manager's frame) with the wanted player
// driving a car whose station plays while the police radio speaks a crime report and its
// chatter, against the same frame with the player on foot and not wanted (the ambience playing,
// the police radio silent). Both sides are timed in turn (bench/SideBySide.h); `ratio` is the
// radio's frame over the quiet one. The heap allocations of the radio's frames are counted (a
// counting allocator watches): none.
#include <benchmark/benchmark.h>

#include <memory>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/sound/NullSound.h"
#include "support/AudioFixture.h"
#include "support/EnvironmentScope.h"
#include "vehicles/Car.h"
#include "world/EntityWatchPool.h"
#include "world/ZoneSet.h"

#include "CountingAllocator.h"
#include "SideBySide.h"

namespace {

constexpr int kFramesATiming = 300;

class RadioScene
{
public:
    RadioScene() : mSound("KRV3_SOUND_BACKEND", "null")
    {
        CPools::Initialise();
        CEntityWatchPool::Init();
        CZoneSet::Init();
        CZoneSet::CreateZone("DOWNTWN", 0, -100.0f, -100.0f, -50.0f, 100.0f, 100.0f, 50.0f, 1);
        CZoneSet::BuildTree();
        CTimer::Initialise();
        TheCamera.Init();
        TheCamera.distanceToWater = 100.0f;
        test::AudioFolderShape shape;
        shape.trackMs = {{0, 8000}, {3, 8000}, {11, 8000}};
        mAudio = std::make_unique<test::ScopedAudio>(shape);
        CFileAccess::Initialise();
        if (!gAudioManager.IsInitialised())
            return;
        mPlayer = new CPlayerPed();
        gPlayers[FocusPlayerIndex].ped = mPlayer;
        mCar = new CCar(90, VEHICLE_CREATION_MISSION);
        mCar->modelIndex = 90;
        mCar->m_nRadioStation = 3;
        CGameAudio::SetMusicMode(1);
        mReady = true;
    }
    ~RadioScene()
    {
        gPlayers[FocusPlayerIndex].Clear();
        delete mCar;
        delete mPlayer;
        mAudio.reset();
        CFileAccess::Shutdown();
        TheCamera.Init();
        CZoneSet::Shutdown();
        CEntityWatchPool::Init();
        CPools::Shutdown();
    }
    bool Ready() const { return mReady; }

    // The player in the car and wanted, or on foot and not.
    void Drive(bool driving)
    {
        mPlayer->m_bInVehicle = driving ? 1 : 0;
        mPlayer->Watch(mPlayer->m_pVehicle, driving ? static_cast<CVehicle*>(mCar) : nullptr);
        mPlayer->m_nPedState = driving ? PED_DRIVING : PED_IDLE;
        mPlayer->m_Wanted.level = driving ? 3 : 0;
        for (int frame = 0; frame < 5; ++frame)
            Frame();
    }

    // One frame; on the radio's side a crime is reported every 500 frames, the channel's phrase
    // ends every fourth frame and the chatter comes every 50.
    void Frame(bool radio = false)
    {
        CTimer::timeInMillisecondsPauseMode += 33;
        if (radio) {
            ++mFrame;
            if (mFrame % 500 == 0)
                CGameAudio::ReportCrime(1 + int32_t(mFrame / 500 % 16), CVector(float(mFrame % 80), 30.0f, 0.0f));
            if (mFrame % 4 == 0 && gSampleManager.channel2D)
                snd::null::EndSample(gSampleManager.channel2D);
            if (gAudioManager.policeChatterTimer > 50)
                gAudioManager.policeChatterTimer = 50;
        }
        CGameAudio::RunFrame();
    }

    bool Frames(bool radio)
    {
        for (int i = 0; i < kFramesATiming; ++i)
            Frame(radio);
        return true;
    }

private:
    test::EnvironmentScope mSound;
    std::unique_ptr<test::ScopedAudio> mAudio;
    CPlayerPed* mPlayer = nullptr;
    CCar* mCar = nullptr;
    uint32_t mFrame = 0;
    bool mReady = false;
};

void BM_RadioFrame(benchmark::State& state)
{
    RadioScene scene;
    if (!scene.Ready()) {
        state.SkipWithError("audio does not start on the null sound backend");
        return;
    }
    scene.Drive(true);
    scene.Frames(true);  // the station plays and the messages come
    const bool stationPlays = CMusicManager::currentTrack == 3 && gSampleManager.IsTrackPlaying(0);
    gAllocations = 0;
    gCounting = true;
    scene.Frames(true);
    gCounting = false;
    const long allocations = gAllocations;
    const bool spoke = gAudioManager.ringCount > 0 || gSampleManager.IsChannelPlaying(kChannel2D);
    bench::RunSideBySide(
        state, "quiet_frames",
        [&] {
            scene.Drive(false);
            return scene.Frames(false);
        },
        "radio_frames",
        [&] {
            scene.Drive(true);
            return scene.Frames(true);
        });
    state.counters["allocations_in_300_radio_frames"] = double(allocations);
    state.counters["station_played"] = stationPlays ? 1.0 : 0.0;
    state.counters["police_radio_spoke"] = spoke ? 1.0 : 0.0;
}
BENCHMARK(BM_RadioFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

}  // namespace
