#include "game/Game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/ClipStore.h"
#include "audio/AudioScriptObject.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "frontend/Credits.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/LoadingScreen.h"
#include "frontend/Hud.h"
#include "frontend/Messages.h"
#include "frontend/OnScreenInfo.h"
#include "frontend/PlayerSkin.h"
#include "frontend/Radar.h"
#include "frontend/TextTable.h"
#include "frontend/TimedTextList.h"
#include "game/GameFrame.h"
#include "gameplay/Cheats.h"
#include "gameplay/Cranes.h"
#include "gameplay/DeliveryRun.h"
#include "gameplay/EventList.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "gameplay/Garages.h"
#include "gameplay/KillFrenzy.h"
#include "gameplay/PayPhones.h"
#include "gameplay/Pickups.h"
#include "gameplay/PlayerRespawn.h"
#include "gameplay/Restart.h"
#include "gameplay/RoadBlocks.h"
#include "gameplay/Stats.h"
#include "gameplay/WantedLevel.h"
#include "gameplay/WaterCannons.h"
#include "gameplay/Weapon.h"
#include "gameplay/WeaponEffects.h"
#include "loading/CdStream.h"
#include "loading/DataFileLoader.h"
#include "loading/LoadingScreen.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/VideoCaps.h"
#include "loading/WellKnownModels.h"
#include "peds/DensitySettings.h"
#include "peds/Gangs.h"
#include "peds/InjuredPeds.h"
#include "peds/Ped.h"
#include "peds/PedRoutes.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "platform/kit/World.h"
#include "platform/os/Os.h"
#include "render/BreakableGlass.h"
#include "render/Clouds.h"
#include "render/Coronas.h"
#include "render/D3DTexturePool.h"
#include "render/KitHelpers.h"
#include "render/Litter.h"
#include "render/MotionBlur.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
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
#include "save/SaveGame.h"
#include "script/CutsceneActor.h"
#include "script/CutsceneDirector.h"
#include "script/MovieEditor.h"
#include "script/TheScripts.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "vehicles/Car.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Helicopter.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Plane.h"
#include "vehicles/Traffic.h"
#include "vehicles/TrafficLights.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionTests.h"
#include "world/CullZoneSet.h"
#include "world/EntityWatchPool.h"
#include "world/LiftBridge.h"
#include "world/SurfaceAdhesion.h"
#include "world/World.h"
#include "world/ZoneSet.h"

char CGame::versionText[kVersionTextSize] = "";
kit::Camera* CGame::renderCamera = nullptr;
kit::World* CGame::renderWorld = nullptr;

namespace {

// ---- the data set's version stamp ---------------------------------------------------------------
// The version text is spread through the ped collision file: character i is the byte at
// kStampOffset + i * kStampStride plus kStampAddend. It starts with kStampMark; the version itself
// follows up to the first zero character. Our data builder writes it the same way.
constexpr const char* kStampFile = "models\\coll\\peds.col";
constexpr int32_t kStampOffset = 48;
constexpr int32_t kStampStride = 29;
constexpr uint8_t kStampAddend = 0x3D;
constexpr int32_t kStampMaxCharacters = 128;
constexpr const char* kStampMark = "KRV3 DATA ";

// The splash picker's stage splash; every stage marked so passes a newly picked name.
const char* NewSplash()
{
    return PickLoadingSplashName();
}

constexpr const char* kLoadingLabel = "Loading the Game";

void LoadingStage(const char* detail, const char* splash = nullptr)
{
    ShowLoadingScreen(kLoadingLabel, detail, splash);
}

// The name the 3D-provider search looks for: the game's plain positional provider.
constexpr const char* kPreferredProvider = "OPENAL SOFT 3D";  // the sound stand-in's default provider
constexpr int8_t kProviderNone = -1;
constexpr int8_t kProviderNotSaved = -99;
constexpr int8_t kProviderNotSavedOld = -2;

// Whether a provider name, folded as the menu shows it (widened, narrowed back, upper-cased),
// is the preferred one.
bool IsPreferredProvider(const char* name)
{
    char folded[256];
    size_t length = 0;
    for (; name[length] != '\0' && length < sizeof(folded) - 1; ++length) {
        // Narrowing turns codes of 128 and above into '#', as the text conversion does.
        const unsigned char code = static_cast<unsigned char>(name[length]);
        char c = code >= 128 ? '#' : static_cast<char>(code);
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        folded[length] = c;
    }
    folded[length] = '\0';
    return std::strcmp(folded, kPreferredProvider) == 0;
}

void ClearBothPads()
{
    CPad::ForIndex(0)->Clear(true);
    CPad::ForIndex(1)->Clear(true);
}

// The player's ped leaves the world and is deleted; the record is cleared with or without one.
void RemovePlayerPed()
{
    CPlayerState& player = gPlayers[0];
    if (player.ped) {
        CWorld::RemoveEntity(player.ped);
        delete player.ped;
        player.ped = nullptr;
    }
    player.Clear();
}

int32_t gGenericSlot = -1;  // the "generic" texture dictionary slot of the loaded level

}  // namespace

// ---- start-up ---------------------------------------------------------------------------------------

bool CheckDataVersionStamp()
{
    os::File* file = CFileAccess::OpenFile(kStampFile, "rb");
    if (!file)
        return false;
    char text[kStampMaxCharacters + 1];
    int32_t length = 0;
    bool ended = false;
    while (length < kStampMaxCharacters) {
        uint8_t byte = 0;
        if (CFileAccess::Seek(file, kStampOffset + length * kStampStride, 0) || CFileAccess::Read(file, &byte, 1) != 1)
            break;  // past the end of the file before the text ended
        const char c = static_cast<char>(static_cast<uint8_t>(byte + kStampAddend));
        if (c == '\0') {
            ended = true;
            break;
        }
        text[length++] = c;
    }
    text[length] = '\0';
    CFileAccess::CloseFile(file);

    const size_t markLength = std::strlen(kStampMark);
    if ((!ended && length < kStampMaxCharacters) || std::strncmp(text, kStampMark, markLength) != 0)
        return false;
    // The version follows the mark; the text keeps at most what its buffer holds.
    std::strncpy(CGame::versionText, text + markLength, sizeof(CGame::versionText) - 1);
    CGame::versionText[sizeof(CGame::versionText) - 1] = '\0';
    return true;
}

namespace {

void StopDiscReaderAtExit()
{
    CdStream::Shutdown();
}

}  // namespace

bool CGame::InitialiseBeforeEngine()
{
    ConnectLinks();
    // Every run of the program draws the same sequence of random numbers.
    SeedRandomNumber(kRandomStartSeed);
    CFileAccess::Initialise();
    CdStream::StartReader(5);
    // A run can end without the terminate event (a refused system, a wrong version); the reader
    // thread is stopped before the program's own objects go, whichever way it ends.
    static bool stopAtExit = false;
    if (!stopAtExit) {
        stopAtExit = true;
        std::atexit(StopDiscReaderAtExit);
    }
    if (!CheckDataVersionStamp()) {
        // The data set does not belong to this game: nothing of it can be trusted.
        os::MessageBox(nullptr, "Invalid version", gAppGlobals.appName, 0);
        std::exit(EXIT_FAILURE);
    }
    return true;
}

bool CGame::InitialiseRenderSide()
{
    CD3DTexturePool::Initialise();
    CTexDictionaryStore::Init();
    CRenderPlugins::InitLists();

    renderCamera = CreateCameraWithRasters(gAppGlobals.screenWidth, gAppGlobals.screenHeight, true);
    if (!renderCamera)
        return false;
    kit::CameraSetFarClipPlane(renderCamera, 2000.0f);
    kit::CameraSetNearClipPlane(renderCamera, 0.9f);
    ResizeCameraRasters(renderCamera, nullptr, 0.7f, 4.0f / 3.0f);
    StoreScreenSizeOfCamera(renderCamera);

    renderWorld = kit::WorldCreate(kit::V3d{-10000.0f, -10000.0f, -10000.0f}, kit::V3d{10000.0f, 10000.0f, 10000.0f});
    if (!renderWorld) {
        DestroyCamera(renderCamera);
        renderCamera = nullptr;
        return false;
    }
    kit::WorldAddCamera(renderWorld, renderCamera);
    // The game camera renders with the new camera from here on: the front end's frames before a
    // game, and a game going on after a video-mode change, ask the camera for it. The level load
    // binds it again after resetting the camera.
    TheCamera.SetRenderCamera(renderCamera);
    CSceneLights::Create(renderWorld);

    CFont::Initialise();
    CHud::Initialise();
    CPlayerSkin::Initialise();
    return true;
}

void CGame::ShutdownRenderSide()
{
    MBlurClose();
    ReleaseSplashTexture();
    // The loading screen's bar starts from nothing with the next render side.
    ResetLoadingBar();
    CHud::Shutdown();
    CFont::Shutdown();
    gPlayers[0].DeleteSkin();
    CPlayerSkin::Shutdown();
    CSceneLights::Destroy(renderWorld);
    if (renderWorld && renderCamera)
        kit::WorldRemoveCamera(renderWorld, renderCamera);
    kit::WorldDestroy(renderWorld);
    renderWorld = nullptr;
    TheCamera.SetRenderCamera(nullptr);
    DestroyCamera(renderCamera);
    renderCamera = nullptr;
    CRenderPlugins::ShutdownLists();
    CD3DTexturePool::Shutdown();
}

namespace {

// ---- the seams ------------------------------------------------------------------------------------
// The lower rooms reach the rooms above them only through their links records; here each record
// meets the owners of what it asks for.

uint8_t InputRecordingMode()
{
    return static_cast<uint8_t>(CInputRecording::Mode);
}

uint8_t ChaseRecordingState()
{
    return CChaseRecording::state;
}

bool SecondPadRightShoulder1Down()
{
    return CPad::ForIndex(1)->NewState.RightShoulder1 != 0;
}

bool FastClockOn()
{
    return CheatToggleFlags.fastClock != 0;
}

bool IsQuitting()
{
    return gAppGlobals.quit != 0;
}

void Quit()
{
    gAppGlobals.quit = 1;
}

bool IsCutsceneLoaded()
{
    return CCutsceneDirector::loaded != 0;
}

bool IsCutsceneRunning()
{
    return CCutsceneDirector::running != 0;
}

bool IsScriptHoldFlagSet()
{
    return CTheScripts::holdFlag != 0;
}

bool IsMenuVisible()
{
    return CFrontendMenu::IsVisible();
}

bool IsClassicControls()
{
    return CFrontendMenu::GetControlMethod() == 1;
}

bool IsPlayerDriving()
{
    const CPed* ped = GetPlayerPed();
    return GetPlayerVehicle() != nullptr && ped != nullptr && ped->m_nPedState == PED_DRIVING;
}

// The camera modes in which the player aims (the on-foot bindings give way to the aiming ones).
bool IsAimingView()
{
    const int16_t mode = TheCamera.GetActiveView().mode;
    return mode == 7 || mode == 8 || mode == 16 || mode == 34;
}

int32_t PlayerVehicleModel()
{
    const CVehicle* vehicle = GetPlayerVehicle();
    return vehicle ? vehicle->modelIndex : -1;
}

bool IsMouseInverted()
{
    return CFrontendMenu::GetInvertMouse() != 0 && !CFrontendMenu::IsVisible();
}

bool MayPadsVibrate()
{
    return CFrontendMenu::GetVibrationOn() != 0 && CCutsceneDirector::running == 0 && !CMovieEditor::active &&
           CTheScripts::holdFlag == 0;
}

bool IsReplayPlaying()
{
    return CReplay::Mode == CReplay::MODE_PLAYBACK;
}

int32_t CutsceneActorSlots()
{
    return CCutsceneDirector::kMaxActors;
}

CPhysicalEntity* CutsceneActor(int32_t slot)
{
    return slot >= 0 && slot < CCutsceneDirector::kMaxActors ? CCutsceneDirector::actors[slot] : nullptr;
}

void DropLoadedCutscene()
{
    if (CCutsceneDirector::loaded)
        CCutsceneDirector::DeleteLoadedCutscene();
}

bool IsPlayerInTrain()
{
    return GetPlayerTrain() != nullptr;
}

void StopPadZeroShake()
{
    CPad::StopPadZeroShake();
}

void PrepareForBulkLoad()
{
    CModelStreamer::PrepareForBulkLoad();
}

void FlushModelRequests(bool priorityOnly)
{
    CModelStreamer::FlushModelRequests(priorityOnly);
}

void LoadLevelSplash(int32_t level)
{
    LoadSplashTexture(GetLevelSplashName(level));
}

void LoadNewSplash()
{
    LoadSplashTexture(PickLoadingSplashName());
}

void ShowDiscError(const char* textKey)
{
    CHud::ShowBrief(CTextTable::Get(textKey));
}

int32_t ScreenWidth()
{
    return gAppGlobals.screenWidth;
}

int32_t ScreenHeight()
{
    return gAppGlobals.screenHeight;
}

// The peds and the pads ask the camera where it stands and looks.
CVector CameraPosition()
{
    return TheCamera.GetPosition();
}

void PlaceCameraBehindPlayer()
{
    TheCamera.PlaceBehindPlayer();
}

// The garages' and the cheats' help texts, by key.
void ShowHelpOfKey(const char* key)
{
    CHud::ShowHelp(CTextTable::Get(key));
}

int16_t ActiveCameraMode()
{
    return TheCamera.GetActiveView().mode;
}

int32_t CameraLookDirection()
{
    return TheCamera.GetLookDirection();
}

float CameraHeading()
{
    const CVector& forward = TheCamera.matrix.GetForward();
    return std::atan2(-forward.x, forward.y);
}

// The weapons also ask whether the active view looks aside and along which axes, kick its aim
// and shake it.
bool IsCameraLookingLeft()
{
    return TheCamera.GetActiveView().lookingLeft;
}

bool IsInCarViewLookingAside()
{
    return TheCamera.IsInCarViewLookingAside();
}

bool IsCameraLookingRight()
{
    return TheCamera.GetActiveView().lookingRight;
}

// Random traffic asks where the camera looks, and whether it looks left, right or behind.
CVector CameraForward()
{
    return TheCamera.matrix.GetForward();
}

bool IsCameraLookingAround()
{
    const CCameraView& view = TheCamera.GetActiveView();
    return view.lookingLeft || view.lookingRight || view.lookingBehind;
}

void GetCameraAxes(CVector& source, CVector& front, CVector& up)
{
    const CCameraView& view = TheCamera.GetActiveView();
    source = view.source;
    front = view.front;
    up = view.up;
}

bool CameraTargetLocked()
{
    return TheCamera.GetActiveView().IsTargetLocked();
}

void FindCrosshairAimLine(float range, const CVector& point, CVector& start, CVector& end)
{
    TheCamera.FindCrosshairAimLine(range, point.x, point.y, point.z, start, end);
}

void KickCameraAim(float alpha, float beta)
{
    CCameraView& view = TheCamera.GetActiveView();
    view.alpha += alpha;
    view.beta += beta;
}

void StartCameraShake(float strength)
{
    TheCamera.StartShake(strength);
}

// The player record shows its big messages, finds its skin, asks the scripts and the cutscene,
// switches the replay keys and brings the camera back after remote control.
void ShowBigMessageOfKey(const char* textKey, int32_t duration, int16_t style)
{
    CMessages::ShowBigMessageNow(CTextTable::Get(textKey), duration, style);
}

uint8_t ScriptSafeModeCountdown()
{
    return CTheScripts::playerControlCountdown;
}

void ClearScriptSafeModeCountdown()
{
    CTheScripts::playerControlCountdown = 0;
}

void SetReplaysEnabled(bool enabled)
{
    if (enabled)
        CReplay::EnableReplays();
    else
        CReplay::DisableReplays();
}

void SetCameraFadeColour(uint8_t red, uint8_t green, uint8_t blue)
{
    TheCamera.SetFadeColour(red, green, blue);
}

void StartCameraFade(float seconds, int16_t direction)
{
    TheCamera.StartFade(seconds, direction);
}

void RestoreCameraToPlayerWithCut()
{
    TheCamera.RestoreToPlayerWithCut();
}

void ProcessCamera()
{
    TheCamera.Process();
}

void ClearCameraAimModeRequest()
{
    TheCamera.ClearAimModeRequest();
}

// The explosions shake the camera from where they go off.
void StartCameraShakeAtPoint(float strength, const CVector& point)
{
    TheCamera.StartShakeAtPoint(strength, point.x, point.y, point.z);
}

// The path graph asks whether a spawn point can be seen, in the view of a given matrix or the
// camera's own.
bool IsSphereInView(const CVector& centre, float radius, const CMatrix* view)
{
    return view ? TheCamera.IsSphereVisible(centre, radius, *view) : TheCamera.IsSphereVisible(centre, radius);
}

// The population's distance factor: 70 over the active view's field of view, a third more in the
// widescreen setting, 1.0 while a cutscene runs.
float PopulationDistanceFactor()
{
    if (IsCutsceneRunning())
        return 1.0f;
    const float fov = TheCamera.GetActiveView().fov;
    float factor = fov > 0.0f ? 70.0f / fov : 1.0f;
    if (CFrontendMenu::GetWideScreen())
        factor *= 4.0f / 3.0f;
    return factor;
}

void ClearSpaceForPopulationEntity(const CVector& point, CEntity* entity)
{
    CTheScripts::ClearSpaceForMissionEntity(point, entity);
}

}  // namespace

void CGame::ConnectLinks()
{
    // The timer and the clock read the recorders, the audio, the second pad and the cheats.
    CTimerLinks timer;
    timer.getInputRecordingMode = InputRecordingMode;
    timer.getChaseRecordingState = ChaseRecordingState;
    timer.restartAudioClocksAt = CGameAudio::RestartClocksAt;
    CTimer::SetLinks(timer);
    CClockLinks clock;
    clock.isSecondPadRightShoulder1Down = SecondPadRightShoulder1Down;
    clock.isFastClockOn = FastClockOn;
    CClock::SetLinks(clock);

    // The pads read the system mouse and the joysticks through the window layer, and the menu's
    // settings, the cutscenes, the scene editor, the camera, the replay and the player's train.
    CPadLinks pads;
    pads.readMouse = ReadMouseForPads;
    pads.pollJoystick = PollJoystick;
    pads.isMouseInverted = IsMouseInverted;
    pads.mayVibrate = MayPadsVibrate;
    pads.isTargetLocked = CameraTargetLocked;
    pads.isReplayPlaying = IsReplayPlaying;
    pads.getCameraPosition = CameraPosition;
    pads.isPlayerInTrain = IsPlayerInTrain;
    CPad::SetLinks(pads);
    // The input bindings write the pads' inputs by the menu, the player's situation and the
    // camera's view.
    CInputBindingsLinks bindings;
    bindings.isMenuVisible = IsMenuVisible;
    bindings.isClassicControls = IsClassicControls;
    bindings.isPlayerDriving = IsPlayerDriving;
    bindings.isAimingView = IsAimingView;
    bindings.getPlayerVehicleModel = PlayerVehicleModel;
    CInputBindings::SetLinks(bindings);

    // The model streamer hands read bytes to the level loader's model readers and tells the
    // player of a disc error through the HUD.
    CModelStreamerLinks streamer = CModelStreamer::GetGameLoaders();
    streamer.showDiscError = ShowDiscError;
    CModelStreamer::SetLinks(streamer);

    // The loaders and the level switch show the front end's loading screens; the texture
    // archive's conversion screens take the window's messages and end the program through the
    // shell's quit flag.
    CLoadingScreenLinks loading;
    loading.showLoadingScreen = ShowLoadingScreen;
    loading.loadNewSplash = LoadNewSplash;
    loading.loadLevelSplash = LoadLevelSplash;
    loading.showWelcomeScreen = ShowWelcomeScreen;
    loading.showConversionScreen = ShowConversionScreen;
    loading.processMessages = ProcessPendingMessages;
    loading.isQuitting = IsQuitting;
    loading.quit = Quit;
    CLoadingScreen::SetLinks(loading);

    // The level switch, in the order it makes its calls.
    CCollisionTestsLinks level;
    level.isCutsceneLoaded = IsCutsceneLoaded;
    level.isCutsceneRunning = IsCutsceneRunning;
    level.syncPreviousTime = &CTimer::SyncPreviousTime;
    level.setEffectsFadeVolume = &CGameAudio::SetEffectsFadeVolume;
    level.stopPadZeroShake = StopPadZeroShake;
    level.runAudioFrame = &CGameAudio::RunFrame;
    level.selectLevelTransition = &CPopulation::SelectLevelTransition;
    level.removeUnneededIslandLods = &CModelStreamer::RemoveUnneededIslandLods;
    level.removeLevelBigBuildings = &CModelStreamer::RemoveLevelBigBuildings;
    level.freeOtherLevelsCollision = &CModelInfoStore::FreeOtherLevelsCollision;
    level.prepareForBulkLoad = PrepareForBulkLoad;
    level.loadLevelCollision = &CDataFileLoader::LoadLevelCollision;
    level.emptyReplayBuffer = &CReplay::EmptyReplayBuffer;
    level.removeOtherLevelsBigBuildings = &CModelStreamer::RemoveOtherLevelsBigBuildings;
    level.removeOtherLevelsModels = &CModelStreamer::RemoveOtherLevelsModels;
    level.requestLevelBigBuildings = &CModelStreamer::RequestLevelBigBuildings;
    level.flushModelRequests = FlushModelRequests;
    level.removeOtherLevelsWhenLoaded = &CModelStreamer::RemoveOtherLevelsWhenLoaded;
    level.updateTimer = &CTimer::Update;
    CCollisionTests::SetLinks(level);

    // The world moves the cutscene's actors, steps the chase recording, leaves a replay's places
    // alone, expires the messages in its update and tells the audio of its entities.
    CWorldLinks world;
    world.getCutsceneActorSlots = CutsceneActorSlots;
    world.getCutsceneActor = CutsceneActor;
    world.dropLoadedCutscene = DropLoadedCutscene;
    world.driveRecordedCars = &CChaseRecording::DriveRecordedCars;
    world.updateChasePlayback = &CChaseRecording::PlaybackUpdate;
    world.isReplayPlaying = IsReplayPlaying;
    world.processMessages = &CMessages::Process;
    world.setAudioEntityActive = &CGameAudio::SetEntityActive;
    world.reportCollision = &CGameAudio::ReportCollision;
    CWorld::SetLinks(world);

    // The front-end menu asks the window layer for the cursor, the video modes, the quit request
    // and the joystick's buttons, and the game for the map reload; the loading screens draw in
    // the game frame's frames, on the screen the shell keeps.
    CFrontendMenuLinks menu;
    menu.centreCursor = CentreMenuCursor;
    menu.getVideoModeList = GetVideoModeList;
    menu.getVideoModeCount = GetVideoModeCount;
    menu.changeVideoMode = ChangeVideoMode;
    menu.requestQuit = RequestQuitFromMenu;
    menu.getJoystickButtonCount = MenuJoystickButtonCount;
    menu.reloadMap = ReloadMap;
    menu.beginRenderFrame = BeginRenderFrame;
    menu.endRenderFrame = EndRenderFrame;
    menu.isQuitting = IsQuitting;
    menu.getScreenWidth = ScreenWidth;
    menu.getScreenHeight = ScreenHeight;
    CFrontendMenu::SetLinks(menu);

    // The peds give their sounds to the audio, take their blips off the radar and ask the camera
    // where it looks.
    CPedLinks peds;
    peds.createAudioEntity = CGameAudio::CreateEntity;
    peds.setAudioEntityActive = CGameAudio::SetEntityActive;
    peds.destroyAudioEntity = CGameAudio::DestroyEntity;
    peds.queueAudioEvent = CGameAudio::QueueEvent;
    peds.removeEntityBlips = CRadar::RemoveEntityBlips;
    peds.getCameraPosition = CameraPosition;
    peds.getCameraMode = ActiveCameraMode;
    peds.getCameraLookDirection = CameraLookDirection;
    peds.getCameraHeading = CameraHeading;
    peds.isCameraTargetLocked = CameraTargetLocked;
    peds.clearCameraAimModeRequest = ClearCameraAimModeRequest;
    peds.hasUserMusic = CGameAudio::HasUserMP3s;
    peds.notePlayerEnteredVehicle = CGameAudio::NotePlayerEnteredVehicle;
    peds.notePlayerLeftVehicle = CGameAudio::NotePlayerLeftVehicle;
    peds.queueFrontEndEvent = [](int32_t event) { CGameAudio::QueueFrontEndEvent(event, 0); };
    peds.setCameraAimModeRequest = [](int16_t mode) { TheCamera.SetAimModeRequest(mode, -1, 1); };
    peds.storeCameraAimPoint = [](const CVector& point) { TheCamera.StoreAimPoint(point); };
    peds.setCameraAimSway = [](float sway) { TheCamera.aimSway = sway; };
    peds.isSphereVisibleToCamera = [](const CVector& centre, float radius) {
        return TheCamera.IsSphereVisible(centre, radius);
    };
    peds.isPlayerOnMission = CTheScripts::IsPlayerOnMission;
    peds.getCrosshairPitch = [] { return TheCamera.GetCrosshairPitch(); };
    peds.getCameraDrawDistanceFactor = [] { return TheCamera.lodDistanceScale; };
    peds.getCameraClearanceAbove = [] { return TheCamera.clearanceAbove; };
    peds.getCameraAverageSpeed = [] { return TheCamera.averageSpeed; };
    CPed::SetLinks(peds);
    // The vehicles the same with theirs.
    CVehicleLinks vehicles;
    vehicles.createAudioEntity = CGameAudio::CreateEntity;
    vehicles.setAudioEntityActive = CGameAudio::SetEntityActive;
    vehicles.destroyAudioEntity = CGameAudio::DestroyEntity;
    vehicles.queueAudioEvent = CGameAudio::QueueEvent;
    vehicles.removeEntityBlips = CRadar::RemoveEntityBlips;
    vehicles.isMouseSteeringOn = [] { return CFrontendMenu::IsMouseLookOn() && CFrontendMenu::GetMouseSteering() == 0; };
    vehicles.startCameraShakeAtPoint = StartCameraShakeAtPoint;
    vehicles.isInCarViewLookingAhead = [] { return TheCamera.IsInCarViewLookingAhead(); };
    vehicles.getCameraPosition = CameraPosition;
    vehicles.getCameraDrawDistanceFactor = [] { return TheCamera.lodDistanceScale; };
    vehicles.getCameraForward = [] { return TheCamera.matrix.GetForward(); };
    vehicles.isCameraOverBoatSpray = [] { return ActiveCameraMode() == TopDownVehicle; };
    vehicles.flashScreenWhite = [] {
        // A light aircraft blowing up: white at once, then a second's fade back in.
        TheCamera.SetFadeColour(200, 200, 200);
        TheCamera.StartFade(0.0f, 0);
        TheCamera.ProcessScreenFade();
        TheCamera.StartFade(1.0f, 1);
    };
    CVehicle::SetLinks(vehicles);

    // A crime the wanted record counts goes to the police radio.
    CWantedLevelLinks wanted;
    wanted.reportCrime = &CGameAudio::ReportCrime;
    CWantedLevel::SetLinks(wanted);

    // The weapons aim and shoot through the camera's active view and are heard through the audio;
    // the statistics name the criminal rating through the text table.
    CWeaponLinks weapons;
    weapons.getCameraMode = ActiveCameraMode;
    weapons.isCameraLookingLeft = IsCameraLookingLeft;
    weapons.isCameraLookingRight = IsCameraLookingRight;
    weapons.getCameraAxes = GetCameraAxes;
    weapons.isCameraTargetLocked = CameraTargetLocked;
    weapons.findCrosshairAimLine = FindCrosshairAimLine;
    weapons.kickCameraAim = KickCameraAim;
    weapons.startCameraShake = StartCameraShake;
    weapons.isInCarViewLookingAside = IsInCarViewLookingAside;
    weapons.queueAudioEvent = &CGameAudio::QueueEvent;
    weapons.playScriptSoundAt = PlayScriptSoundAt;
    CWeapon::SetLinks(weapons);
    CExplosionLinks explosions;
    explosions.createAudioEntity = CGameAudio::CreateEntity;
    explosions.setAudioEntityActive = CGameAudio::SetEntityActive;
    explosions.destroyAudioEntity = CGameAudio::DestroyEntity;
    explosions.getCameraPosition = CameraPosition;
    explosions.startCameraShakeAtPoint = StartCameraShakeAtPoint;
    CExplosion::SetLinks(explosions);
    // The garages' doors and shops are heard through the audio, show their help texts on the HUD
    // and swing the camera behind the player at an export garage.
    CGaragesLinks garages;
    garages.createAudioEntity = CGameAudio::CreateEntity;
    garages.setAudioEntityActive = CGameAudio::SetEntityActive;
    garages.destroyAudioEntity = CGameAudio::DestroyEntity;
    garages.queueAudioEvent = CGameAudio::QueueEvent;
    garages.queueFrontEndEvent = CGameAudio::QueueFrontEndEvent;
    garages.getCameraPosition = CameraPosition;
    garages.placeCameraBehindPlayer = PlaceCameraBehindPlayer;
    garages.showHelp = ShowHelpOfKey;
    CGarages::SetLinks(garages);
    // The cheats confirm themselves with help texts on the HUD.
    CCheatsLinks cheats;
    cheats.showHelp = ShowHelpOfKey;
    CCheats::SetLinks(cheats);
    // The pickups ask whether a mission runs, are heard through the audio and start the camera's
    // shot of the player's car at a camera pickup.
    CPickupsLinks pickups;
    pickups.isPlayerOnMission = CTheScripts::IsPlayerOnMission;
    pickups.queueFrontEndEvent = CGameAudio::QueueFrontEndEvent;
    pickups.requestPickupShot = [](CVehicle* vehicle, const CVector& position, uint32_t time) {
        TheCamera.RequestPickupShot(vehicle, position, time);
    };
    pickups.getCameraPosition = CameraPosition;
    CPickups::SetLinks(pickups);
    CWaterCannonsLinks waterCannons;
    waterCannons.getCameraForward = [] { return TheCamera.matrix.forward; };
    CWaterCannons::SetLinks(waterCannons);
    CStatsLinks stats;
    stats.getText = &CTextTable::Get;
    CStats::SetLinks(stats);
    CKillFrenzyLinks frenzy;
    frenzy.queueFrontEndEvent = CGameAudio::QueueFrontEndEvent;
    frenzy.getText = &CTextTable::Get;
    CKillFrenzy::SetLinks(frenzy);
    // The cranes' audio entities and the game camera they work near; the road blocks see where the
    // camera stands; the delivery run is heard.
    CCranesLinks cranes;
    cranes.createAudioEntity = CGameAudio::CreateEntity;
    cranes.setAudioEntityActive = CGameAudio::SetEntityActive;
    cranes.destroyAudioEntity = CGameAudio::DestroyEntity;
    cranes.queueAudioEvent = CGameAudio::QueueEvent;
    cranes.getGameCamPosition = [] { return *TheCamera.GetGameCamPosition(); };
    CCranes::SetLinks(cranes);
    CRoadBlocksLinks roadBlocks;
    roadBlocks.getCameraPosition = CameraPosition;
    CRoadBlocks::SetLinks(roadBlocks);
    CDeliveryRunLinks delivery;
    delivery.queueFrontEndEvent = CGameAudio::QueueFrontEndEvent;
    CDeliveryRun::SetLinks(delivery);

    CPlayerStateLinks player;
    player.showBigMessage = ShowBigMessageOfKey;
    player.getSkinTexture = &CPlayerSkin::GetSkinTexture;
    player.isCutsceneRunning = IsCutsceneRunning;
    player.isHoldFlagSet = IsScriptHoldFlagSet;
    player.getSafeModeCountdown = ScriptSafeModeCountdown;
    player.clearSafeModeCountdown = ClearScriptSafeModeCountdown;
    player.setReplaysEnabled = SetReplaysEnabled;
    player.getCameraPosition = CameraPosition;
    player.setCameraFadeColour = SetCameraFadeColour;
    player.startCameraFade = StartCameraFade;
    player.restoreCameraToPlayerWithCut = RestoreCameraToPlayerWithCut;
    player.processCamera = ProcessCamera;
    CPlayerState::SetLinks(player);

    // The pay phones show their messages as briefs by their keys, ring through the script sounds
    // and put up the letterbox while the player is on the phone; the respawn fades the camera,
    // clears the messages and the space round the player, and waits out a cutscene.
    CPayPhonesLinks phones;
    phones.getText = &CTextTable::Get;
    phones.queueBrief = [](const char16_t* text, int32_t duration) { CMessages::QueueBrief(text, duration, 0); };
    phones.playScriptSoundAt = PlayScriptSoundAt;
    phones.enableLetterbox = [] { TheCamera.EnableLetterbox(); };
    phones.disableLetterbox = [] { TheCamera.DisableLetterbox(); };
    phones.getCameraPosition = CameraPosition;
    CPayPhones::SetLinks(phones);
    CPlayerRespawnLinks respawn;
    respawn.isCutsceneRunning = IsCutsceneRunning;
    respawn.setFadeColour = SetCameraFadeColour;
    respawn.startFade = StartCameraFade;
    respawn.motionBlurOff = [] { TheCamera.SetMotionBlur(0, 0, 0, 0, 0); };
    respawn.resetCameraHeadingBehindPlayer = [] { TheCamera.ResetHeadingBehindPlayer(); };
    respawn.clearMessages = &CMessages::ClearAll;
    respawn.clearSpaceForMissionEntity = &CTheScripts::ClearSpaceForMissionEntity;
    CPlayerRespawn::SetLinks(respawn);

    // The footpaths' spawn points are hidden or seen as the camera sees them.
    CPathGraphLinks paths;
    paths.isSphereVisible = IsSphereInView;
    CPathGraph::SetLinks(paths);

    CPopulationLinks population;
    population.getDistanceFactor = PopulationDistanceFactor;
    population.isCutsceneRunning = IsCutsceneRunning;
    population.clearSpaceForEntity = ClearSpaceForPopulationEntity;
    CPopulation::SetLinks(population);

    CTrafficLinks traffic;
    traffic.getDistanceFactor = PopulationDistanceFactor;
    traffic.isCutsceneRunning = IsCutsceneRunning;
    traffic.getCameraForward = CameraForward;
    traffic.getCameraPosition = CameraPosition;
    traffic.isCameraLookingAround = IsCameraLookingAround;
    traffic.getCameraLookDirection = CameraLookDirection;
    traffic.isSphereVisible = [](const CVector& centre, float radius) {
        return TheCamera.IsSphereVisible(centre, radius);
    };
    CTraffic::SetLinks(traffic);
}

void CGame::DisconnectLinks()
{
    CTimer::SetLinks(CTimerLinks{});
    CClock::SetLinks(CClockLinks{});
    CPad::SetLinks(CPadLinks{});
    CCheats::SetLinks(CCheatsLinks{});
    CInputBindings::SetLinks(CInputBindingsLinks{});
    CModelStreamer::SetLinks(CModelStreamerLinks{});
    CLoadingScreen::SetLinks(CLoadingScreenLinks{});
    CCollisionTests::SetLinks(CCollisionTestsLinks{});
    CWorld::SetLinks(CWorldLinks{});
    CFrontendMenu::SetLinks(CFrontendMenuLinks{});
    CPed::SetLinks(CPedLinks{});
    CVehicle::SetLinks(CVehicleLinks{});
    CWantedLevel::SetLinks(CWantedLevelLinks{});
    CWeapon::SetLinks(CWeaponLinks{});
    CExplosion::SetLinks(CExplosionLinks{});
    CGarages::SetLinks(CGaragesLinks{});
    CPickups::SetLinks(CPickupsLinks{});
    CWaterCannons::SetLinks(CWaterCannonsLinks{});
    CStats::SetLinks(CStatsLinks{});
    CKillFrenzy::SetLinks(CKillFrenzyLinks{});
    CCranes::SetLinks(CCranesLinks{});
    CRoadBlocks::SetLinks(CRoadBlocksLinks{});
    CDeliveryRun::SetLinks(CDeliveryRunLinks{});
    CPlayerState::SetLinks(CPlayerStateLinks{});
    CPayPhones::SetLinks(CPayPhonesLinks{});
    CPlayerRespawn::SetLinks(CPlayerRespawnLinks{});
    CPathGraph::SetLinks(CPathGraphLinks{});
    CPopulation::SetLinks(CPopulationLinks{});
    CTraffic::SetLinks(CTrafficLinks{});
}

bool CGame::InitialiseCore()
{
    CTextTable::Load();
    CGameAudio::Initialise();
    CTimer::Initialise();

    CCollisionTests::BuildBuiltInModels();
    CHandlingTable::Init();
    CCar::Init();
    CSurfaceAdhesion::Load("DATA\\SURFACE.DAT");
    CPedStats::Initialise();
    CTimeCycle::Initialise();

    if (CGameAudio::GetProviderCount() == 0)
        CFrontendMenu::SetProvider3d(kProviderNone);
    if (CFrontendMenu::GetProvider3d() == kProviderNotSaved || CFrontendMenu::GetProvider3d() == kProviderNotSavedOld) {
        CFrontendMenu::SetSpeakerSetting(0);
        const int count = CGameAudio::GetProviderCount();
        for (int i = 0; i < count; ++i) {
            const char* name = CGameAudio::GetProviderName(i);
            if (name && IsPreferredProvider(name)) {
                CFrontendMenu::SetProvider3d(static_cast<int8_t>(i));
                break;
            }
        }
    }
    CGameAudio::SelectProvider(CFrontendMenu::GetProvider3d());
    CGameAudio::SetSpeakerType(CFrontendMenu::GetSpeakerSetting());
    CGameAudio::SetReverbEnabled(CFrontendMenu::GetReverbOn() != 0);
    CGameAudio::SetMusicMasterVolume(CFrontendMenu::GetMusicVolume());
    CGameAudio::SetEffectsMasterVolume(CFrontendMenu::GetEffectsVolume());
    CGameAudio::SetEffectsFadeVolume(127);
    CGameAudio::SetMusicFadeVolume(127);

    gPlayers[0].SetSkinName(CFrontendMenu::GetSkinName());
    return true;
}

void CGame::ShutdownCore()
{
    CGameAudio::Terminate();  // already done at exit; this undoes InitialiseCore's start of audio
    CTexDictionaryStore::Shutdown();
    CHandlingTable::Shutdown();
    CCar::Shutdown();
    CPedStats::Shutdown();
    CdStream::Shutdown();
    CTextTable::Unload();
    CTimeCycle::Shutdown();
    DisconnectLinks();
}

bool StartGame()
{
    ShowLoadingScreen(nullptr, nullptr, "loadsc0");
    const bool loaded = CGame::LoadLevel("DATA\\KRV3.DAT");
    // A game runs from here on: the menu opens as the pause menu.
    CFrontendMenu::SetStartupMode(false);
    return loaded;
}

// ---- one game -----------------------------------------------------------------------------------------

bool CGame::LoadLevel(const char* levelFile)
{
    ResetLoadingBar();
    CGameLevel::SetFileName(levelFile);
    CPools::Initialise();
    LoadDensitySettings();
    CGameLevel::SetCurrentLevel(1);

    LoadingStage("Loading generic textures", NewSplash());
    gGenericSlot = CTexDictionaryStore::AddSlot("generic");
    CTexDictionaryStore::CreateEmptyDictionary(gGenericSlot);
    CTexDictionaryStore::AddRef(gGenericSlot);

    LoadingStage("Loading particles");
    const int32_t particleSlot = CTexDictionaryStore::AddSlot("particle");
    CTexDictionaryStore::LoadFromFile(particleSlot, "MODELS/PARTICLE.TXD");
    CTexDictionaryStore::AddRef(particleSlot);
    CTexDictionaryStore::MakeCurrent(gGenericSlot);

    LoadingStage("Setup game variables");
    CPlayerRespawn::InitAtStartOfGame();
    CEntityWatchPool::Init();
    TheCamera.Init();
    TheCamera.SetRenderCamera(renderCamera);
    CPathGraph::Init();
    CPathGraph::AllocateModelPathTables(4500);
    CWeather::Init();
    CCullZoneSet::Init();
    CCollisionTests::Init();
    CZoneSet::Init();
    COnScreenInfo::Init();
    CMessages::Init();
    CMessages::ResetAfterTextReload();
    CInputRecording::Init();
    CRestart::Initialise();
    CWorld::Init();
    CParticle::Initialise();
    CClipStore::Init();
    CCutsceneDirector::Init();
    CTraffic::Init();
    CWellKnownModels::Init();
    CModelInfoStore::Init();
    CPickups::Init();
    CCarGenerator::InitAll();
    CdStream::OpenImage("MODELS\\KRV3.IMG");
    CDataFileLoader::LoadLevelFile("DATA\\DEFAULT.DAT");
    CDataFileLoader::LoadLevelFile(CGameLevel::GetFileName());
    CWorld::AddEffectsForMap();
    CVehicleModelInfo::LoadVehicleColours();
    CVehicleModelInfo::LoadVehicleTextures();
    CZoneSet::BuildTree();

    LoadingStage("Setup paths", NewSplash());
    CPathGraph::PreparePathData();
    gPlayers[0].Clear();
    gPlayers[0].LoadSkin();
    CWellKnownModels::PostLoad();

    LoadingStage("Setup water");
    CWaterLevels::Initialise();
    CTimedTextList::Init();
    SetFieldOfView(120.0f);

    LoadingStage("Setup streaming");
    os::File* textureArchive = CFileAccess::OpenFile("MODELS\\TXD.IMG", "r");
    if (textureArchive)
        CFileAccess::CloseFile(textureArchive);
    if (!textureArchive || CVideoCaps::HaveChanged()) {
        CModelStreamer::Init();
        if (CModelStreamer::RebuildTextureArchive()) {
            CModelStreamer::Shutdown();
            CdStream::OpenImage("MODELS\\TXD.IMG");
            CModelStreamer::Init();
        }
    } else {
        CdStream::OpenImage("MODELS\\TXD.IMG");
        CModelStreamer::Init();
    }
    CModelStreamer::RequestStartupVehicleModels();
    CModelStreamer::RequestStartupPedModels();
    CModelStreamer::RequestLevelBigBuildings(0);
    CModelStreamer::FlushModelRequests();
    TraceMessage("Streaming uses %dK of its memory", static_cast<int>(CModelStreamer::memoryInUse / 1024));

    LoadingStage("Load animations", NewSplash());
    CClipStore::LoadClipGroups();
    CPed::Initialise();
    CPedRoutes::Initialise();
    CEventList::Initialise();
    CWantedLevel::ResetCaps();

    LoadingStage("Find big buildings");
    CWorldRenderer::Init();

    LoadingStage("Setup game variables");
    CRadar::Initialise();
    CRadar::LoadTextures();
    CWeapon::InitialiseWeapons();
    CFires::Init();
    CInjuredPeds::Init();

    LoadingStage("Setup traffic lights");
    CTrafficLights::MarkLightNodes();
    CRoadBlocks::Init();

    LoadingStage("Setup game variables");
    CPopulation::Initialise();
    FocusPlayerIndex = 0;
    CCoronas::Init();
    CShadows::Init();
    CWeaponEffects::Init();
    CSkidmarks::Init();
    CRopes::Init();
    CBreakableGlass::Init();
    CPayPhones::Initialise();
    CMovieEditor::Init();

    LoadingStage("Load scripts");
    CTheScripts::Init();
    CGangs::Initialise();

    LoadingStage("Setup game variables");
    CClock::Initialise(1000);
    CHelicopter::InitHelis();
    CCranes::InitCranes();
    CSignBoards::Init();
    CKillFrenzy::Init();
    CStats::Init();
    CDeliveryRun::Init();
    CLitter::Init();
    CClouds::Init();
    CSpecialEffects::Init();
    CWaterCannons::Init();
    CLiftBridge::Init();
    CGarages::Init();

    LoadingStage("Position dynamic objects");
    CWorld::GroundListedDummies();

    LoadingStage("Initialise vehicle paths");
    CCullZoneSet::Load();
    CTrain::InitTrains();
    CPlane::InitPlanes();
    CCredits::Init();
    CChaseRecording::Init();
    CReplay::Init();

    LoadingStage("Start script");
    CTheScripts::StartMainScript();
    CTheScripts::Process();
    TheCamera.Process();

    LoadingStage("Load scene");
    // The game starts among the models that stand around the camera, all of them loaded now.
    CModelStreamer::PreloadAroundPoint(TheCamera.GetPosition());
    CModelInfoStore::FreeOtherLevelsCollision(CGameLevel::GetCurrentLevel());
    CCollisionTests::collisionLevel = CGameLevel::GetCurrentLevel();
    ClearBothPads();
    return true;
}

void CGame::ReinitialiseAfterLoad()
{
    CPlayerRespawn::InitAtStartOfGame();
    TheCamera.Init();
    TheCamera.SetRenderCamera(renderCamera);
    CWeather::Init();
    COnScreenInfo::Init();
    CMessages::Init();
    CRestart::Initialise();
    CHud::ReInitialise();
    CRadar::Initialise();
    CTraffic::ReInit();
    CTimeCycle::Initialise();
    SetFieldOfView(120.0f);
    CModelStreamer::RequestLevelBigBuildings(0);
    CModelStreamer::FlushModelRequests();
    CPed::Initialise();
    CEventList::Initialise();
    CWantedLevel::ResetCaps();
    CWeapon::InitialiseWeapons();
    CFires::Init();
    CInjuredPeds::Init();
    CPopulation::Initialise();
    gPlayers[0].Clear();
    FocusPlayerIndex = 0;
    CRopes::Init();
    CBreakableGlass::Init();
    CPayPhones::Initialise();
    CTheScripts::Init();
    CGangs::Initialise();
    CTimer::Initialise();
    CClock::Initialise(1000);
    CCarGenerator::InitAll();
    CHelicopter::InitHelis();
    CSignBoards::Init();
    CKillFrenzy::Init();
    CStats::Init();
    CPickups::Init();
    CDeliveryRun::Init();
    CGarages::Init();
    CSpecialEffects::Init();
    CWaterCannons::Init();
    CParticle::ResetPool();
    CCullZoneSet::Load();
    if (!CFrontendMenu::IsLoadRequested()) {
        // A new game: nothing will be read over the script and the cranes. The trains and the
        // aircraft are made here too; a load makes them once its blocks are read, as they are not
        // saved: made before, they would stand in the vehicle pool's slots the saved vehicles come
        // back to (and be made twice).
        CCranes::InitCranes();
        CTheScripts::StartMainScript();
        CTheScripts::Process();
        TheCamera.Process();
        CTrain::InitTrains();
        CPlane::InitPlanes();
    }
    ClearBothPads();
}

bool CGame::Shutdown()
{
    // A load's fade-in and its music cut do not outlast the game.
    PostLoadFadeFlag = false;
    gStartFadeTimerRequest = false;
    gSavedGameJustLoaded = false;
    CReplay::FinishPlayback();
    CInputRecording::Shutdown();
    CPlane::FreeFlightPaths();
    CTrain::FreeTracks();
    CSpecialEffects::Shutdown();
    CGarages::Shutdown();
    CLiftBridge::Shutdown();
    CTheScripts::Shutdown();
    CBreakableGlass::Shutdown();
    CSignBoards::Shutdown();
    CPayPhones::Shutdown();
    CWeapon::ShutdownWeapons();
    CFires::Shutdown();
    CInjuredPeds::Shutdown();
    CPed::Shutdown();
    CEventList::Shutdown();
    CKillFrenzy::Shutdown();
    CCranes::ShutdownCranes();
    CRoadBlocks::Shutdown();
    CDeliveryRun::Shutdown();
    CCarGenerator::ShutdownAll();
    CGangs::Shutdown();
    MBlurClose();
    // The cutscene's actors and clips go while the world and the camera they live in are there.
    CCutsceneDirector::DeleteLoadedCutscene();
    TheCamera.Shutdown();
    RemovePlayerPed();
    CWorldRenderer::Shutdown();
    CWorld::Shutdown();
    CPopulation::Shutdown();  // its ped groups and limits go; the peds are gone with the world
    CPathGraph::Shutdown();
    CGameAudio::DestroyNonPermanentEntities();
    CModelInfoStore::Shutdown();
    CClipStore::Shutdown();
    CCutsceneDirector::Shutdown();
    CVehicleModelInfo::DeleteVehicleColours();
    CVehicleModelInfo::ShutdownVehicleTextures();
    CRadar::Shutdown();
    CModelStreamer::Shutdown();
    CTexDictionaryStore::RemoveUnreferenced();
    CCollisionTests::Shutdown();
    CWaterLevels::Shutdown();
    CLitter::Shutdown();
    CClouds::Shutdown();
    CWeather::Shutdown();
    CShadows::Shutdown();
    CCoronas::Shutdown();
    CSkidmarks::Shutdown();
    CWeaponEffects::Shutdown();
    CWaterCannons::Shutdown();
    CParticle::Shutdown();
    CPools::Shutdown();
    const int32_t genericSlot = CTexDictionaryStore::FindSlot("generic");
    if (genericSlot >= 0)
        CTexDictionaryStore::RemoveSlot(genericSlot);
    gGenericSlot = -1;
    CdStream::CloseImages();
    return true;
}

void CGame::ShutdownForRestart()
{
    CReplay::FinishPlayback();
    CReplay::EmptyReplayBuffer();
    CGameAudio::DestroyNonPermanentEntities();
    gPlayers[0].Clear();
    CGarages::RestoreDoorPositions();
    CTheScripts::UndoBuildingModelSwaps();
    CTheScripts::RestoreHiddenEntities();
    CWorld::ResetForRestart();
    CTimer::Shutdown();
    CModelStreamer::CancelAllRequests();
    CModelStreamer::DeleteAllSectorRenderObjects();
    CModelStreamer::RemoveGameKeptModels();
    CModelStreamer::missionModelsPending = 0;
    CModelStreamer::streamingOff = false;
    CRadar::RemoveAllMapTiles();
    CFrontendMenu::UnloadTextures();
    CParticleEmitter::ResetAll();
    CPed::Shutdown();
    CSpecialEffects::Shutdown();
    TheCamera.Shutdown();
}

void CGame::LoadSavedGame()
{
    CTimer::Initialise();
    CScreenSprite::UpdateRecipNearClip();
    CFrontendMenu::SetSavedGamePending(false);
    TheCamera.Init();

    if (CFrontendMenu::IsLoadRequested()) {
        ReadSlotLevelAndCamera();
        CModelStreamer::PreloadAroundPoint(TheCamera.GetPosition());
    }
    ReinitialiseAfterLoad();
    if (CFrontendMenu::IsLoadRequested()) {
        if (ReadSaveGame()) {
            // The loaded game stays black for a while, timed from its first drawn frame, then
            // fades in.
            PostLoadFadeFlag = true;
            gStartFadeTimerRequest = true;
            CGameAudio::RestartClocksAt(CTimer::timeInMilliseconds);
            CTrain::InitTrains();
            CPlane::InitPlanes();
        } else {
            // The save cannot be read: say so for a while, then start a new game instead.
            for (int pass = 0; pass < 50; ++pass) {
                ProcessPendingMessages();
                CFrontendMenu::DrawMessageBox("FED_LFL");
            }
            ShutdownForRestart();
            CTimer::SyncPreviousTime();
            CTimer::Initialise();
            CFrontendMenu::SetLoadRequested(false);
            ReinitialiseAfterLoad();
            CGameLevel::SetCurrentLevel(1);
            SwitchActiveLevel();
        }
    }
    CTimer::Update();
    CGameAudio::SetMusicMode(1);
}

void CGame::ReloadMap()
{
    CTimer::SyncPreviousTime();
    CWorld::ClearAllSectorLists();
    CPathGraph::Init();
    CCullZoneSet::Init();
    CDataFileLoader::ReloadPaths("KRV3.IDE");
    CDataFileLoader::LoadSceneFile("INDUST.IPL");
    CDataFileLoader::LoadSceneFile("COMMER.IPL");
    CDataFileLoader::LoadSceneFile("SUBURBAN.IPL");
    CDataFileLoader::LoadSceneFile("CULL.IPL");
    CPathGraph::PreparePathData();
    CTrafficLights::MarkLightNodes();
    CRoadBlocks::Init();
    CCranes::InitCranes();
    CGarages::Init();
    CWorld::GroundListedDummies();
    CCullZoneSet::Load();
    CWorldRenderer::BuildRenderLists();
    CTimer::Update();
}
