// CPlayerRespawn: what happens when the player is wasted or busted. The game waits, fades the
// screen, charges a fee, takes the weapons, moves the clock on and brings the player back at the
// nearest hospital or police station (CRestart).
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CEntity;
class CPlayerPed;

// What the respawn asks of the rooms above it. The game sets it at start-up; unset, no cutscene
// runs, the camera and the messages do nothing and no space is cleared for the player.
struct CPlayerRespawnLinks
{
    bool (*isCutsceneRunning)() = [] { return false; };
    // The camera's fade colour, and a fade in (1) or out (0) over the seconds.
    void (*setFadeColour)(uint8_t red, uint8_t green, uint8_t blue) = [](uint8_t, uint8_t, uint8_t) {};
    void (*startFade)(float seconds, int16_t direction) = [](float, int16_t) {};
    void (*motionBlurOff)() = [] {};
    void (*resetCameraHeadingBehindPlayer)() = [] {};
    // Every message on screen and queued goes.
    void (*clearMessages)() = [] {};
    // The random vehicles and peds in the way of the entity at the point go.
    void (*clearSpaceForMissionEntity)(const CVector& point, CEntity* entity) = [](const CVector&, CEntity*) {};
};

class CPlayerRespawn
{
public:
    static constexpr uint32_t kFadeOutTime = 2048;  // ms after the death or arrest
    static constexpr uint32_t kRestartTime = 4096;
    static constexpr int32_t kDeathFee = 1000;
    static constexpr uint32_t kMinutesPassed = 720;

    static void SetLinks(const CPlayerRespawnLinks& links);
    static const CPlayerRespawnLinks& GetLinks() { return sLinks; }

    // Level load and re-initialise. Nothing reads the start-of-game flag it once set, so it does
    // nothing.
    static void InitAtStartOfGame();
    // Nothing to undo: the respawn keeps no state of its own.
    static void Shutdown();
    // Per frame, after the world update (nothing while a cutscene runs): a dead or arrested player
    // ped makes the player wasted or busted; 2048 ms later the screen fades out, and at 4096 ms
    // the fee is charged and the player comes back at his restart point.
    static void Update();
    // The clock moves on by `minutes`, carried into hours and days (each a day passed in the
    // statistics), and the pickups' timers by the same time.
    static void PassTime(uint32_t minutes);
    // The streamer and the timer start afresh around the point.
    static void PrepareRestartScene(const CVector& point);
    // The ped back in play at the point (1.0 above it) facing the heading (degrees): healed, out of
    // any vehicle, not wanted, reset, the space and the area round it cleared.
    static void RestorePlayerAt(CPlayerPed* ped, const CVector& point, float heading);
    // The fine of an arrest at the wanted level: 100 up to level 1, then 200, 400, 600, 900, 1500.
    static int32_t ArrestFine(int32_t wantedLevel);

private:
    static CPlayerRespawnLinks sLinks;
};
