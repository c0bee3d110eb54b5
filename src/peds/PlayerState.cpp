#include "peds/PlayerState.h"

#include <cstring>

#include "core/Pad.h"
#include "peds/PlayerPed.h"
#include "platform/kit/Texture.h"
#include "script/CutsceneDirector.h"
#include "script/TheScripts.h"
#include "vehicles/Vehicle.h"

CPlayerState gPlayers[CPlayerState::kPlayerCount];
uint8_t FocusPlayerIndex = 0;

void CPlayerState::Process()
{}

void CPlayerState::Clear()
{
    ped = nullptr;
    money = 0;
    fastReload = 0;
    gameState = PLAYERSTATE_PLAYING;
}

// With no ped and no vehicles in the world yet, safe mode is the pad's alone.
void CPlayerState::SetSafeMode(bool on)
{
    CPad* pad = CPad::ForIndex(0);
    if (on) {
        CTheScripts::playerControlCountdown = 0;
        pad->DisabledFlags |= CPad::DISABLED_SAFE_MODE;
        return;
    }
    if (CCutsceneDirector::running != 0 || CTheScripts::playerControlCountdown != 0)
        return;
    pad->DisabledFlags &= static_cast<uint8_t>(~CPad::DISABLED_SAFE_MODE);
}

// No skin texture is ever loaded yet: the player keeps the built-in look.
void CPlayerState::LoadSkin()
{}

void CPlayerState::SetSkinName(const char* name)
{
    std::strncpy(skinName, name ? name : "", kSkinNameSize - 1);
    skinName[kSkinNameSize - 1] = '\0';
    LoadSkin();
}

void CPlayerState::DeleteSkin()
{
    kit::TextureDestroy(skinTexture);
    skinTexture = nullptr;
}

CPlayerPed* GetPlayerPed()
{
    return gPlayers[FocusPlayerIndex].ped;
}

CVehicle* GetPlayerVehicle()
{
    const CPlayerPed* ped = GetPlayerPed();
    if (ped == nullptr || ped->m_bInVehicle == 0) {
        return nullptr;
    }
    return ped->m_pVehicle;
}

CVector GetPlayerCoords(CVector& out)
{
    out = CVector();
    if (const CVehicle* vehicle = GetPlayerVehicle())
        out = vehicle->matrix.position;
    else if (const CPlayerPed* ped = GetPlayerPed())
        out = ped->matrix.position;
    return out;
}

CVector GetCentreOfWorldForPlayer(int32_t player)
{
    if (player < 0 || player >= CPlayerState::kPlayerCount)
        return CVector();
    const CPlayerPed* ped = gPlayers[player].ped;
    if (!ped)
        return CVector();
    if (ped->m_bInVehicle && ped->m_pVehicle)
        return ped->m_pVehicle->matrix.position;
    return ped->matrix.position;
}

CVector GetPlayerSpeed()
{
    if (const CVehicle* vehicle = GetPlayerVehicle())
        return vehicle->moveSpeed;
    if (const CPlayerPed* ped = GetPlayerPed())
        return ped->moveSpeed;
    return CVector();
}

CVehicle* GetPlayerTrain()
{
    CVehicle* vehicle = GetPlayerVehicle();
    return vehicle != nullptr && vehicle->m_nVehicleKind == VEHICLE_KIND_TRAIN ? vehicle : nullptr;
}
