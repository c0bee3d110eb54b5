/*
 * Runs one frame of the program, in play or in a menu-only loop, from timer and input through the
 * game systems' updates to the finished picture. In play the simulation step comes first and may
 * end the pass before anything is drawn. Drawing then goes from back to front: sky and world,
 * effects, motion blur, 2D overlays, menu, fades, and last the HUD parts that stay above a fade.
 * The steps share the render camera, the fade and blur state in TheCamera, the pause flags of
 * CTimer and the leave request in gShell. Once a frame has begun successfully it must be closed
 * with EndRenderFrame; after a failed begin the callers return without closing it.
 */
#include "game/GameFrame.h"

#include <cmath>

#include "audio/GameAudio.h"
#include "audio/MusicManager.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "frontend/Credits.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/LoadingScreen.h"
#include "frontend/Hud.h"
#include "frontend/Messages.h"
#include "frontend/OnScreenInfo.h"
#include "frontend/ScreenCountdown.h"
#include "frontend/TimedTextList.h"
#include "game/Game.h"
#include "gameplay/Cranes.h"
#include "gameplay/DeliveryRun.h"
#include "gameplay/EventList.h"
#include "gameplay/Fires.h"
#include "gameplay/Garages.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/PayPhones.h"
#include "gameplay/Pickups.h"
#include "gameplay/PlayerRespawn.h"
#include "gameplay/RoadBlocks.h"
#include "gameplay/WaterCannons.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponEffects.h"
#include "loading/ModelStreamer.h"
#include "peds/InjuredPeds.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "platform/kit/RenderState.h"
#include "render/BreakableGlass.h"
#include "render/Clouds.h"
#include "render/Coronas.h"
#include "render/KitHelpers.h"
#include "render/Litter.h"
#include "render/Particle.h"
#include "render/PointLights.h"
#include "render/RenderPlugins.h"
#include "render/Ropes.h"
#include "render/SceneLights.h"
#include "render/ScreenSprite.h"
#include "render/Shadows.h"
#include "render/SignBoards.h"
#include "render/Skidmarks.h"
#include "render/SpecialEffects.h"
#include "render/TimeCycle.h"
#include "render/WaterLevels.h"
#include "render/Weather.h"
#include "render/WorldRenderer.h"
#include "save/ChaseRecording.h"
#include "save/InputRecording.h"
#include "save/Replay.h"
#include "script/CutsceneDirector.h"
#include "script/MovieEditor.h"
#include "script/TheScripts.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Plane.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "world/CollisionTests.h"
#include "world/CullZoneSet.h"
#include "world/LiftBridge.h"
#include "world/World.h"
#include "world/ZoneSet.h"

// One-shot request: RenderFadesAndSplash clears it and stores the current game time as the start
// of the wait. While the game is paused it stays pending.
bool gStartFadeTimerRequest = false;
// While set, RenderFadesAndSplash holds the fade until more than 1750 ms have passed since the
// stored time, then clears the flag itself. Raise gStartFadeTimerRequest along with it, or the
// wait is measured from an older time.
bool PostLoadFadeFlag = false;

namespace {

uint32_t gFadeRequestTime = 0;  // game time at which the start fade timer request was taken

// The 2D layout is designed for 640 x 448 and scaled to the screen.
float ScaleX()
{
    // Pixels per layout unit across: a 1280 pixel wide screen gives 2.0, so a 210 unit offset
    // becomes 420 pixels.
    return static_cast<float>(gAppGlobals.screenWidth) / 640.0f;
}

float ScaleY()
{
    // Kept apart from ScaleX because the two factors differ whenever the screen is not in the 640
    // to 448 proportion; 896 lines give 2.0.
    return static_cast<float>(gAppGlobals.screenHeight) / 448.0f;
}

CRect FullScreen()
{
    // In real pixels, not layout units, and read afresh on each call, so a changed screen size
    // takes effect at once.
    return CRect(0.0f, 0.0f, static_cast<float>(gAppGlobals.screenWidth), static_cast<float>(gAppGlobals.screenHeight));
}

float ViewWindowFromFieldOfView()
{
    // Half the field of view, turned from degrees to radians, gives the half width of the view at
    // distance 1: 90 degrees gives tan(45) = 1.0, 70 degrees about 0.70.
    return std::tan(GetFieldOfView() * 0.5f * 3.14159265f / 180.0f);
}

// Readies the render camera for a frame with nothing but a cleared depth buffer under it.
bool PrepareCameraOnly()
{
    kit::Camera* camera = CGame::renderCamera;
    // The aspect is fixed at 4:3 here, whatever the wide screen setting says; BeginCameraFrame is
    // the one that follows the setting.
    ResizeCameraRasters(camera, nullptr, ViewWindowFromFieldOfView(), 4.0f / 3.0f);
    StoreScreenSizeOfCamera(camera);
    CRenderPlugins::SetRenderCamera(camera);
    // On false the caller must draw nothing and must not call EndRenderFrame, since no camera
    // update is open.
    if (!camera || !BeginCameraUpdate(camera))
        return false;
    kit::CameraClear(camera, kit::Rgba{}, kit::CAMERA_CLEAR_Z);
    return true;
}

// Begins a frame: the camera readied with the menu's aspect, the depth buffer cleared.
bool BeginCameraFrame()
{
    kit::Camera* camera = CGame::renderCamera;
    ResizeCameraRasters(camera, nullptr, ViewWindowFromFieldOfView(),
                        CFrontendMenu::GetWideScreen() ? 16.0f / 9.0f : 4.0f / 3.0f);
    StoreScreenSizeOfCamera(camera);
    CRenderPlugins::SetRenderCamera(camera);
    if (!camera || !BeginCameraUpdate(camera))
        return false;
    // The update has brought the kit camera's view matrix up to date; the game's copy follows.
    TheCamera.viewMatrix.UpdateFromRwMatrix();
    // Clears depth but not colour, so the background has to come from what the caller draws next,
    // the gradient or the sky.
    kit::CameraClear(camera, kit::Rgba{}, kit::CAMERA_CLEAR_Z);
    return true;
}

CRGBA Colour(int r, int g, int b, int a)
{
    // The casts wrap instead of clamping, so 256 would become 0 and -1 would become 255. Callers
    // have to pass values from 0 to 255.
    return CRGBA(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a));
}

// ---- drawing passes -----------------------------------------------------------------------------------

void RenderScene()
{
    // The sky goes first so that the world is drawn over it.
    CClouds::Render();
    CClouds::RenderHorizon(CFrontendMenu::GetFlatSky() != 0);
    CWorldRenderer::DrawRoads();
    CCoronas::RenderReflections();
    // Switched on after the sky, roads and reflections, so this call affects the entity passes
    // that follow. SetDefaultRenderStates then puts the states back before the water is drawn.
    kit::RenderStateSet(kit::RenderState::FogEnable, 1);
    CWorldRenderer::DrawVisibleEntities();
    CWorldRenderer::DrawSortedBoats();
    SetDefaultRenderStates();
    CWaterLevels::RenderWater();
    CWorldRenderer::DrawPluginAlphaList();
    CWeather::RenderNearItems();
}

void RenderDebugLines()
{
    CTheScripts::DrawDebugLines();
}

void RenderEffects()
{
    // Runs on top of the finished scene and before the motion blur, so these effects are part of
    // the picture the blur works on, unlike the 2D overlays.
    CBreakableGlass::Render();
    CWaterCannons::Render();
    CSpecialEffects::Render();
    CShadows::RenderStaticShadows();
    CShadows::RenderFrameShadows();
    CSkidmarks::Render();
    CRopes::Render();
    CLitter::Render();
    CCoronas::Render();
    CParticle::Render();
    CDeliveryRun::Render();
    CWeaponEffects::Render();
    CPointLights::Render();
    CSignBoards::Render();
    CWorldRenderer::DrawSpecialEntity();
}

// Compared with the type stored in the player's weapon slot, so both constants must keep to the
// numbering used there.
constexpr int32_t kWeaponSniperRifle = 7;
constexpr int32_t kWeaponRocketLauncher = 8;

// The black bars around a weapon's scope while the player looks through it.
void RenderScopeBars()
{
    const CPlayerPed* player = GetPlayerPed();
    // The slot number is used as an array index below, so a slot outside 0 to kWeaponSlots - 1
    // leaves before the array is touched.
    if (!player || player->m_nCurrentWeaponSlot < 0 || player->m_nCurrentWeaponSlot >= CPed::kWeaponSlots)
        return;
    const int32_t weapon = player->m_aWeapons[player->m_nCurrentWeaponSlot].type;
    if (weapon != kWeaponSniperRifle && weapon != kWeaponRocketLauncher)
        return;
    // Holding the weapon is not enough: the active view must also be in one of these four modes,
    // otherwise the bars would cover the normal view.
    const int16_t mode = TheCamera.GetActiveView().mode;
    if (mode != 7 && mode != 8 && mode != 38 && mode != 39)
        return;

    const float width = static_cast<float>(gAppGlobals.screenWidth);
    const float height = static_cast<float>(gAppGlobals.screenHeight);
    const float halfWidth = static_cast<float>(gAppGlobals.screenWidth / 2);
    const float halfHeight = static_cast<float>(gAppGlobals.screenHeight / 2);
    // Distances from the screen's centre in layout units. At 640 x 448 the sniper rifle leaves
    // rows 14 to 434 and columns 110 to 530 open, a 420 unit square. The rocket launcher leaves
    // rows 44 to 394 with the same columns, so its opening is lower and off centre.
    const float top = weapon == kWeaponRocketLauncher ? 180.0f : 210.0f;
    const float bottom = weapon == kWeaponRocketLauncher ? 170.0f : 210.0f;
    const CRGBA black(0, 0, 0, 255);
    CScreenSprite::DrawUntexturedRect(CRect(0.0f, 0.0f, width, halfHeight - top * ScaleY()), black);
    CScreenSprite::DrawUntexturedRect(CRect(0.0f, halfHeight + bottom * ScaleY(), width, height), black);
    CScreenSprite::DrawUntexturedRect(CRect(0.0f, 0.0f, halfWidth - 210.0f * ScaleX(), height), black);
    CScreenSprite::DrawUntexturedRect(CRect(halfWidth + 210.0f * ScaleX(), 0.0f, width, height), black);
}

void Render2dOverlays()
{
    // Depth testing is off so that the scene's depth values cannot hide the overlays, and depth
    // writing is off so that the overlays leave those values alone. Blending by source alpha lets
    // them be partly transparent.
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::CullMode, kit::CULL_NONE);

    CReplay::Display();
    CPickups::DrawPickupTexts();
    if (TheCamera.letterboxOn)
        TheCamera.DrawLetterboxBars();
    RenderScopeBars();
    CMusicManager::DrawStationName();
    CTimedTextList::Draw();
    CScreenCountdown::PrepareDisplay();
    // The movie editor's display takes the place of the HUD; the two are never drawn in the same
    // frame.
    if (CMovieEditor::active)
        CMovieEditor::Draw();
    else
        CHud::Draw();
    CMessages::Display();
    CKillFrenzy::Draw();
    CGarages::PrintMessages();
    CPad::DrawControllerNotice();
    // Text still held in batches is put out here, before the menu and the fade are drawn, so that
    // the fade covers it.
    CFont::FlushBatches();
}

void RenderMenus()
{
    if (CFrontendMenu::IsVisible())
        CFrontendMenu::Render();
}

void RenderFadesAndSplash()
{
    // While paused neither the fade nor the brightness rectangle is drawn, and the wait after a
    // load does not advance.
    if (CTimer::userPause || CTimer::discErrorPause)
        return;
    if (gStartFadeTimerRequest) {
        gStartFadeTimerRequest = false;
        gFadeRequestTime = CTimer::timeInMilliseconds;
    }
    if (PostLoadFadeFlag) {
        // The subtraction is unsigned, so it stays right even if the millisecond counter wraps
        // between the two times.
        if (CTimer::timeInMilliseconds - gFadeRequestTime > 1750) {
            PostLoadFadeFlag = false;
            TheCamera.StartFade(3.0f, 1);
        } else {
            // The screen stays black until the loaded scene has had time to settle.
            TheCamera.SetFadeColour(0, 0, 0);
            // Started again on every frame of the wait, so a fade begun elsewhere meanwhile is
            // overridden.
            TheCamera.StartFade(0.0f, 0);
        }
        TheCamera.ProcessScreenFade();
        TheCamera.ProcessMusicFade();
    }

    const int fade = static_cast<int>(TheCamera.fadeAlpha);
    const int brightness = CFrontendMenu::GetBrightness();
    // A brightness of 256 or more with no fade changes nothing in the picture, so both layers are
    // skipped.
    if (fade == 0 && brightness >= 256)
        return;

    // Keeps the level between 50 and 256, so the lowest setting still leaves a visible picture: 30
    // counts as 50, 300 as 256. With the menu up the level is 256, so the setting does not darken
    // the menu.
    int level = brightness > 256 ? 256 : (brightness < 50 ? 50 : brightness);
    if (CFrontendMenu::IsVisible())
        level = 256;
    // A fade to black is carried by the splash overlay below; the rectangle only darkens.
    const int colourFade = TheCamera.fadeToBlack ? 0 : fade;
    // One rectangle does both the brightness darkening and the coloured fade; d is the sum of the
    // two shares. With brightness 200, fade 128 and a fade red of 255, d is 56 + 128 = 184, alpha
    // is 255 - 128 * 200 / 256 = 155 and red is 255 * 128 / 184 = 177. With no fade the colour is
    // black and alpha is 55. As d is never below colourFade, no channel exceeds the fade colour.
    const int d = 256 - level + colourFade;
    CRGBA colour(0, 0, 0, 0);
    // d is 0 at full level without a coloured fade; the test avoids a division by zero and leaves
    // the rectangle fully transparent.
    if (d != 0) {
        const int alpha = 255 - ((256 - colourFade) * level) / 256;
        colour = Colour(fadeRed * colourFade / d, fadeGreen * colourFade / d, fadeBlue * colourFade / d,
                        alpha > 0 ? alpha : 0);
    }

    CRect rect = FullScreen();
    if (TheCamera.letterboxOn) {
        // The band between the bars, each edge moved 8 pixels towards the middle.
        const float bar = static_cast<float>(gAppGlobals.screenHeight / 2) * TheCamera.letterboxSize * 0.01f;
        rect.top = bar + 8.0f;
        rect.bottom = static_cast<float>(gAppGlobals.screenHeight) - bar - 8.0f;
    }
    CScreenSprite::DrawUntexturedRect(rect, colour);

    // Drawn after the rectangle and over the full screen, letterbox bars included, with the fade
    // value as its opacity.
    if (fade != 0 && TheCamera.fadeToBlack) {
        const CRGBA white = Colour(255, 255, 255, fade);
        GetSplashSprite().DrawRectFourColours(FullScreen(), white, white, white, white);
    }
}

void RenderLateHud()
{
    // Comes after the fade layers, so what is drawn here stays readable on a fully faded screen.
    // The flush puts its text out at once.
    CHud::DrawAfterFade();
    CFont::FlushBatches();
}

}  // namespace

// ---- game processing ----------------------------------------------------------------------------------

void CGame::Process()
{
    CPad::UpdatePads();
    // The blur is reset at the start of each frame for types 0 to 2, so an effect that wants it
    // must ask again every frame, as RunGameFrame does for the letterbox. Other types keep their
    // blur settings, but their alpha is cleared too.
    TheCamera.SetMotionBlurAlpha(0);
    if (TheCamera.blurType == 0 || TheCamera.blurType == 1 || TheCamera.blurType == 2)
        TheCamera.SetMotionBlur(0, 0, 0, 0, 0);
    CCutsceneDirector::Update();
    // The menu gets no processing while a cutscene is loaded or a disc error holds the game.
    if (!CCutsceneDirector::loaded && !CTimer::discErrorPause) {
        CFrontendMenu::Process();
        // The menu ends the loop's pass for a new game or a load.
        if (CFrontendMenu::IsLeavingLoop())
            gShell.leaveLoop = 1;
    }
    // Placed above the pause test so that streaming goes on while the game is paused. What must
    // also run in a pause belongs above that test, the rest below it.
    CModelStreamer::Update();
    if (CTimer::userPause || CTimer::discErrorPause)
        return;

    CZoneSet::Update();
    CScreenSprite::UpdateRecipNearClip();
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    CInputRecording::Update();
    CChaseRecording::RecordUpdate();
    CPad::ForIndex(0)->ServiceShake();
    CClock::Update();
    CWeather::Update();
    CTheScripts::Process();
    CCollisionTests::Update();
    CTrain::UpdateTrackDistances();
    CPlane::UpdatePathDistances();
    CHelicopter::UpdateHelis();
    CKillFrenzy::Update();
    CSkidmarks::Update();
    CRopes::Update();
    CBreakableGlass::Update();
    CMovieEditor::Process();
    CEventList::Update();
    CParticle::Update();
    CFires::Update();
    CPopulation::Update();
    CWeapon::UpdateWeapons();
    // No generated cars are added while a cutscene runs.
    if (!CCutsceneDirector::running)
        CCarGenerator::ProcessAll();
    // Cranes, garages, player respawn, traffic and road blocks are left out during replay
    // playback. The mode is read again at each place, because CReplay::Update runs between this
    // test and the later ones.
    if (CReplay::Mode != CReplay::MODE_PLAYBACK)
        CCranes::Update();
    CClouds::Update();
    CSignBoards::Update();
    CWaterCannons::Update();
    COnScreenInfo::Process();
    CReplay::Update();
    CWorld::UpdateEntities();
    CInjuredPeds::Update();
    CDeliveryRun::Update();
    CPickups::Update();
    if (CReplay::Mode != CReplay::MODE_PLAYBACK)
        CGarages::Update();
    CLitter::Update();
    CSpecialEffects::Update();
    CTimeCycle::Update();
    // The replay code can withhold the normal camera step. The steps below come after it, so they
    // see the camera as it stands for this frame.
    if (CReplay::ShouldStandardCameraBeProcessed())
        TheCamera.Process();
    CCullZoneSet::Update();
    if (CReplay::Mode != CReplay::MODE_PLAYBACK)
        CPlayerRespawn::Update();
    CLiftBridge::Update();
    CCoronas::RegisterSun();
    CCoronas::Update();
    CShadows::UpdateStaticShadows();
    CShadows::UpdatePermanentShadows();
    CPayPhones::Update();
    if (CReplay::Mode != CReplay::MODE_PLAYBACK) {
        CTraffic::SpawnTraffic();
        CRoadBlocks::Update();
        CTraffic::RemoveDistantVehicles();
    }
}

// ---- frames -------------------------------------------------------------------------------------------

void RunGameFrame(bool draw)
{
    CTimer::Update();
    // CGame::Process makes these two calls as well, but not while paused, and a paused frame still
    // draws the menu and text.
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    CPointLights::ClearLights();

    CGame::Process();
    CGameAudio::RunFrame();
    // Leaves before any drawing when the menu asked for a new game or a load. The audio step has
    // already run for this pass.
    if (gShell.leaveLoop || CFrontendMenu::IsSavedGamePending())
        return;
    CSceneLights::SetFromTimeCycle(CFrontendMenu::GetBrightness());
    // With draw false the simulation, audio and scene lights still advance; just the picture is
    // left out.
    if (!draw)
        return;

    // With the menu up or the fade in state 2 the whole world pass is skipped, overlays and HUD
    // included. The menu, the fade and the late HUD still need an open camera update, which
    // PrepareCameraOnly provides.
    if (CFrontendMenu::IsVisible() || TheCamera.GetScreenFadeState() == 2) {
        if (!PrepareCameraOnly())
            return;
    } else {
        // The lists are built before the camera update begins, and RenderScene then draws from
        // them.
        CWorldRenderer::BuildRenderLists();
        CWorldRenderer::PrepareListed();
        // A lightning flash turns the whole sky white for the frame, unless the camera is
        // somewhere the rain is blocked.
        const bool flash = CWeather::lightningFlash && !CCullZoneSet::RainBlockedAtCamera();
        const bool begun = flash ? BeginSkyRenderFrame(255, 255, 255, 255, 255, 255, 255)
                                 : BeginSkyRenderFrame(CTimeCycle::skyTopRed, CTimeCycle::skyTopGreen,
                                                       CTimeCycle::skyTopBlue, CTimeCycle::skyBottomRed,
                                                       CTimeCycle::skyBottomGreen, CTimeCycle::skyBottomBlue, 255);
        if (!begun)
            return;
        SetDefaultRenderStates();
        // Both distances come from the time cycle, which CGame::Process updated earlier in this
        // frame, and must be set before RenderScene draws with them.
        kit::CameraSetFarClipPlane(CGame::renderCamera, CTimeCycle::farClip);
        kit::CameraSetFogDistance(CGame::renderCamera, CTimeCycle::fogStart);
        RenderScene();
        RenderDebugLines();
        RenderEffects();
        // Process cleared the alpha, so this request holds for one frame and must come before
        // RenderMotionBlur. Blur type 1 is left out on purpose of the test and keeps an alpha of 0
        // here.
        if ((TheCamera.blurType == 0 || TheCamera.blurType == 2) && TheCamera.letterboxSize > 0.0f)
            TheCamera.SetMotionBlurAlpha(150);
        TheCamera.RenderMotionBlur();
        // Follows the motion blur so that text and HUD stay sharp.
        Render2dOverlays();
    }
    RenderMenus();
    RenderFadesAndSplash();
    RenderLateHud();
    CCredits::Render();
    EndRenderFrame();
}

void RunMenuFrame()
{
    // CGame::Process does not run in this loop, so the pads, the menu, the near clip value and the
    // leave request are handled here directly. No game system is updated.
    CTimer::Update();
    CScreenSprite::UpdateRecipNearClip();
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    CPad::UpdatePads();
    CFrontendMenu::Process();
    if (CFrontendMenu::IsLeavingLoop())
        gShell.leaveLoop = 1;
    // Quitting skips the drawing, while a leave request still lets this last menu frame be drawn.
    if (gAppGlobals.quit)
        return;
    if (!PrepareCameraOnly())
        return;
    SetDefaultRenderStates();
    RenderMenus();
    RenderFadesAndSplash();
    RenderLateHud();
    CFont::FlushBatches();
    EndRenderFrame();
}

bool BeginRenderFrame(int r1, int g1, int b1, int r2, int g2, int b2, int a)
{
    if (!BeginCameraFrame())
        return false;
    // An alpha of 0 asks for no background: the frame is open and true is returned, but the colour
    // buffer keeps what it held.
    if (a == 0)
        return true;
    const CRGBA top = Colour(r1, g1, b1, a);
    const CRGBA bottom = Colour(r2, g2, b2, a);
    // The first colour triple is the top of the screen and the second the bottom, while the call
    // takes the bottom pair of corners first.
    CScreenSprite::DrawOpaqueGradientRect(FullScreen(), bottom, bottom, top, top);
    return true;
}

bool BeginSkyRenderFrame(int r1, int g1, int b1, int r2, int g2, int b2, int a)
{
    // Works like BeginRenderFrame, but the cloud code paints the background and there is no
    // shortcut for an alpha of 0.
    if (!BeginCameraFrame())
        return false;
    CClouds::RenderBackground(r1, g1, b1, r2, g2, b2, a, CFrontendMenu::GetFlatSky() != 0);
    return true;
}

void EndRenderFrame()
{
    // The update has to be closed before the raster is shown, so that the finished picture is what
    // reaches the screen.
    kit::CameraEndUpdate(CGame::renderCamera);
    ShowCameraRaster(CGame::renderCamera);
}
