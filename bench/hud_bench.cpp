// The HUD's two passes on the null render device with every element on the screen at once: the
// money, the weapon icon and its rounds, health, armour and three wanted stars, the place and
// vehicle names, the clock, the script's timer and counter, the pager, the radar with blips of
// every kind, the brief, the big messages and the help box, on the sample city's fonts and HUD
// pictures. BM_HudFrame times CHud::Draw and CHud::DrawAfterFade with the font's batches and
// counts the heap allocations of a frame (none: a counting allocator watches them), reported as
// `allocations_a_frame`; `draws_a_frame` is what the device was asked to draw.
#include <benchmark/benchmark.h>

#include "SampleGame.h"
#include "camera/Camera.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/Hud.h"
#include "frontend/Radar.h"
#include "frontend/ScreenCountdown.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/Camera.h"
#include "platform/kit/null/NullDevice.h"
#include "render/ScreenSprite.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"

#include "CountingAllocator.h"

namespace {

class HudScene
{
public:
    static HudScene& Get()
    {
        static HudScene scene;
        return scene;
    }
    bool Ready() const { return mReady; }

private:
    HudScene() : mGame("null", os::BackendKind::Null)
    {
        if (!mGame.Ready())
            return;
        mCamera = kit::CameraCreate(640, 448, true);
        if (!mCamera || !kit::CameraBeginUpdate(mCamera))
            return;
        TheCamera.SetRenderCamera(mCamera);
        TheCamera.letterboxOn = 0;
        CRadar::Initialise();
        CRadar::LoadTextures();
        mPlayer.m_fArmour = 60.0f;
        mPlayer.m_fHealth = 80.0f;
        mPlayer.m_Wanted.level = 3;
        gPlayers[0].ped = &mPlayer;
        gPlayers[0].shownMoney = 1234567;
        CRadar::AddPositionBlip(BLIP_COORD, 40.0f, 30.0f, 0.0f, 4, BLIP_DISPLAY_BOTH);
        CRadar::AddPositionBlip(BLIP_CONTACT_POINT, -300.0f, 900.0f, 0.0f, 1, BLIP_DISPLAY_BOTH);
        CRadar::SetBlipSprite(CRadar::AddPositionBlip(BLIP_COORD, 10.0f, -50.0f, 0.0f, 0, 2),
                              CRadar::RADAR_SPRITE_SAVE);
        CScriptThread::WriteCell(CTheScripts::scriptSpace + 100, 90000);
        CScriptThread::WriteCell(CTheScripts::scriptSpace + 104, 40);
        CScreenCountdown::AddTimer(100, nullptr);
        CScreenCountdown::AddCounter(104, CScreenCountdown::COUNTER_BAR, nullptr);
        CHud::ShowZoneName(u"TOLLGATE CENTRE");
        CHud::ShowVehicleName(u"SALOON");
        CHud::ShowPagerText(u"MEET ME AT THE DOCKS");
        CHud::ShowHelp(u"PRESS FIRE TO SHOOT", false);
        mReady = true;
    }

    bench::SampleGame mGame;
    kit::Camera* mCamera = nullptr;
    CPlayerPed mPlayer;
    bool mReady = false;
};

// One frame: the texts handed over as the messages hand them, the countdown's texts, both passes.
void HudFrame()
{
    ++CTimer::frameCounter;
    CTimer::timeInMilliseconds += 20;
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    CScreenCountdown::PrepareDisplay();
    CHud::Draw();
    CHud::ShowBrief(u"GET TO THE CAR");
    CHud::ShowBigMessage(u"MISSION PASSED", 1);
    CHud::ShowBigMessage(u"BONUS", 5);
    CHud::ShowBigMessage(u"STAGE 2", 3);
    CHud::DrawAfterFade();
    CFont::FlushBatches();
}

void BM_HudFrame(benchmark::State& state)
{
    if (!HudScene::Get().Ready()) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    for (int frame = 0; frame < 60; ++frame)
        HudFrame();  // every machine past its first frames
    for (auto _ : state)
        HudFrame();
    const int before = kit::GetNullDeviceLog().drawCalls;
    gAllocations = 0;
    gCounting = true;
    for (int frame = 0; frame < 100; ++frame)
        HudFrame();
    gCounting = false;
    state.counters["allocations_a_frame"] = double(gAllocations) / 100.0;
    state.counters["draws_a_frame"] = double(kit::GetNullDeviceLog().drawCalls - before) / 100.0;
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
