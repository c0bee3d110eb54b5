// The radio's scene: the audio started over the null sound backend on a folder whose stations and
// ambience tracks each have a length of their own (so that the stream opened tells which track
// plays), the station names in the text table, a player on foot at the origin, cars of listed
// models to get into, the pad's radio button, a real-time clock the test moves and the camera's
// water distance. The pools, the watch pool, the zones, the replay, the pads and the timer are
// started and stopped around each test through their owners.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/TextTable.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Os.h"
#include "platform/sound/NullSound.h"
#include "save/Replay.h"
#include "support/AudioFixture.h"
#include "support/LanguageFileWriter.h"
#include "vehicles/Car.h"
#include "world/EntityWatchPool.h"
#include "world/ZoneSet.h"

namespace test {

// Station names of the scene's text table.
inline const char16_t* const kStationNames[10] = {u"ZERO FM", u"ONE FM",   u"TWO FM",  u"THREE FM", u"FOUR FM",
                                                  u"FIVE FM", u"SIX FM",   u"SEVEN FM", u"EIGHT FM", u"MY MUSIC"};

// The scene's parts, for fixtures of either kind (a plain test, or one on a screen).
class RadioWorld
{
public:
    static constexpr int16_t kCarModel = 90;      // a car with a radio
    static constexpr int16_t kPoliceModel = 116;  // a police car
    static constexpr int16_t kNoRadioModel = 97;  // a vehicle without a radio

    // Track t of 0..12 is 7000 + 100 t ms long (the user's station 9 plays the user's music).
    static int TrackMs(int track) { return 7000 + 100 * track; }

    // The shape may be changed and files added before the audio starts; `camera` starts the game
    // camera afresh at the origin (a screen fixture keeps its own).
    void StartRadio(const std::function<void(AudioFolderShape&)>& shapeChange = {},
                    const std::function<void(AudioFolder&)>& addFiles = {}, bool camera = true)
    {
        CPools::Initialise();
        CEntityWatchPool::Init();
        CZoneSet::Init();
        CReplay::Init();
        CPad::ResetAll();
        CTimer::Initialise();
        CTimer::timeInMillisecondsPauseMode = 50000;
        if (camera) {
            TheCamera.Init();
            TheCamera.matrix.SetTranslate(0.0f, 0.0f, 0.0f);
        }
        TheCamera.distanceToWater = 100.0f;
        AudioFolderShape shape;
        for (int track = 0; track <= 12; ++track)
            shape.trackMs.push_back({track, TrackMs(track == kUserMP3Station ? 0 : track)});  // one file
        if (shapeChange)
            shapeChange(shape);
        mFolder = std::make_unique<AudioFolder>(shape);
        CFileAccess::Initialise();
        std::vector<LanguageEntry> texts;
        for (int i = 0; i < 10; ++i)
            texts.push_back({"FEA_FM" + std::to_string(i), kStationNames[i]});
        mFolder->Folder().MakeFolder("TEXT");
        mFolder->Folder().WriteFile("TEXT/ENGLISH.LNG", WriteLanguageFile(texts));
        if (addFiles)
            addFiles(*mFolder);
        CTextTable::Load();
        CGameAudio::Initialise();
        player = new CPlayerPed();
        gPlayers[FocusPlayerIndex].ped = player;
        CGameAudio::SetMusicMode(1);
        // The start's clock restart leaves the fades at 0 until the game fades in.
        CGameAudio::SetEffectsFadeVolume(127);
        CGameAudio::SetMusicFadeVolume(127);
        snd::null::ClearCalls();
    }

    void StopRadio(bool camera = true)
    {
        CGameAudio::Terminate();
        gPlayers[FocusPlayerIndex].Clear();
        for (CVehicle* vehicle : mVehicles)
            delete vehicle;
        mVehicles.clear();
        delete player;
        player = nullptr;
        CTextTable::Unload();
        mFolder.reset();
        CFileAccess::Shutdown();
        if (camera)
            TheCamera.Init();
        CTimer::Initialise();
        CPad::ResetAll();
        CReplay::Shutdown();
        CZoneSet::Shutdown();
        CEntityWatchPool::Init();
        CPools::Shutdown();
        os::SetNullLocalTime(nullptr);
    }

    // A car of the model with its radio on the station, at the point.
    CCar* Car(int16_t model = kCarModel, uint8_t station = 3, const CVector& at = CVector())
    {
        auto* car = new CCar(model, VEHICLE_CREATION_MISSION);
        car->modelIndex = model;
        car->m_nRadioStation = station;
        car->matrix.position = at;
        mVehicles.push_back(car);
        return car;
    }
    void Enter(CVehicle* vehicle)
    {
        player->m_bInVehicle = 1;
        player->Watch(player->m_pVehicle, vehicle);
        player->m_nPedState = PED_DRIVING;
        vehicle->m_pDriver = player;
    }
    void Leave()
    {
        if (player->m_pVehicle)
            player->m_pVehicle->m_pDriver = nullptr;
        player->m_bInVehicle = 0;
        player->m_nPedState = PED_IDLE;
    }

    // One audio frame, 33 ms of real time later; with the radio button going down when asked.
    void Frame(bool pressRadio = false)
    {
        CPad* pad = CPad::ForIndex(0);
        pad->OldState.LeftShoulder1 = 0;
        pad->NewState.LeftShoulder1 = pressRadio ? 255 : 0;
        CTimer::timeInMillisecondsPauseMode += 33;
        CGameAudio::RunFrame();
        pad->NewState.LeftShoulder1 = 0;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    void Wait(uint32_t ms) { CTimer::timeInMillisecondsPauseMode += ms; }

    // ---- what the music stream does ----
    static snd::Stream* Stream() { return gSampleManager.streams[0]; }
    static bool Playing() { return gSampleManager.IsTrackPlaying(0); }
    // The track the music stream has open, told by its length; -1 for none or another length.
    static int OpenTrack()
    {
        if (!Stream())
            return -1;
        const snd::null::CallRecord* open = snd::null::LastCall(snd::null::Call::OpenStream, snd::null::StreamId(Stream()));
        if (!open)
            return -1;
        for (int track = 0; track <= 12; ++track)
            if (track != kUserMP3Station && open->a == TrackMs(track))
                return track;
        return -1;
    }
    // Where the stream was set to start, ms.
    static int32_t StartPosition()
    {
        const snd::null::CallRecord* set =
            Stream() ? snd::null::LastCall(snd::null::Call::SetStreamPosition, snd::null::StreamId(Stream())) : nullptr;
        return set ? set->a : -1;
    }
    static uint8_t Volume() { return gSampleManager.streamVolumes[0]; }
    static void EndStream()
    {
        if (Stream())
            snd::null::EndStream(Stream());
    }

    CPlayerPed* player = nullptr;
    std::vector<CVehicle*> mVehicles;
    std::unique_ptr<AudioFolder> mFolder;
};

class RadioScene : public ::testing::Test, public RadioWorld
{
protected:
    void SetUp() override
    {
        StartRadio();
        ASSERT_TRUE(gAudioManager.IsInitialised());
    }
    void TearDown() override { StopRadio(); }
};

}  // namespace test
