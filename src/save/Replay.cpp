// The replay's buffers, packets and recorder, the replay keys, the replay file and the on-screen
// notice. Playback, the game-state snapshot and the replay cameras are in ReplayPlayback.cpp.
#include "save/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Clock.h"
#include "core/CompressedMatrix.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/RGBA.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/TextTable.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "peds/PedType.h"
#include "peds/PlayerState.h"
#include "platform/kit/Kit.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "platform/kit/Clump.h"
#include "vehicles/Boat.h"
#include "vehicles/Train.h"
#include "render/KitHelpers.h"
#include "render/SpecialEffects.h"
#include "render/Weather.h"
#include "script/CutsceneDirector.h"
#include "vehicles/Car.h"
#include "vehicles/Vehicle.h"

uint8_t CReplay::Buffers[kNumBuffers * kBufferSize];
uint8_t CReplay::BufferStatus[kNumBuffers] = {REPLAYBUFFER_RECORD};
uint8_t CReplay::Mode = CReplay::MODE_RECORD;
uint8_t CReplay::RecordBuffer = 0;
uint32_t CReplay::RecordOffset = 0;
uint8_t CReplay::ReplaysEnabled = 1;
uint8_t CReplay::PlaybackBuffer = 0;
uint32_t CReplay::PlaybackOffset = 0;
uint8_t CReplay::PlayingFromFile = 0;

namespace {

// Scales of the packed fields.
constexpr float kAngleToByte = 40.764328f;      // radians to a signed byte (a half turn is 128)
constexpr float kHealthToByte = 0.25f;
constexpr float kThrottleToByte = 100.0f;
constexpr float kDoorToByte = 20.222929f;
constexpr float kSteerToByte = 50.0f;
constexpr float kSuspensionToByte = 50.0f;
constexpr float kClipTimeToByte = 63.75f;       // seconds 0..4
constexpr float kClipSpeedToByte = 85.0f;       // 0..3
constexpr float kClipBlendToByte = 127.5f;      // 0..2
constexpr int16_t kTankModel = 122;
constexpr uint8_t kNoWeaponModel = 255;
constexpr uint8_t kNoMainClip = 3;              // the main clip id written for a ped playing none
constexpr uint8_t kMissingDoor = 3;

constexpr uint32_t kPacketSizes[REPLAYPACKET_NUM_TYPES] = {4, 48, 8, 40, 88, 4, 8, 4, 8, 28};

// A float into a byte field: scaled and truncated toward zero.
int8_t SignedByte(float value, float scale)
{
    return static_cast<int8_t>(static_cast<int32_t>(value * scale));
}

uint8_t UnsignedByte(float value, float scale)
{
    return static_cast<uint8_t>(static_cast<int32_t>(value * scale));
}

uint8_t ClampedByte(float value, float high, float scale)
{
    return UnsignedByte(std::clamp(value, 0.0f, high), scale);
}

// The id, time and speed of a clip (and its blend when `blend` is given) at `at` of the packet.
void WriteClip(CBoundedWriter& out, const CClipInstance* clip, const float* blend)
{
    out.U8(static_cast<uint8_t>(clip->animId));
    out.U8(ClampedByte(clip->currentTime, 4.0f, kClipTimeToByte));
    out.U8(ClampedByte(clip->speed, 3.0f, kClipSpeedToByte));
    if (blend)
        out.U8(ClampedByte(*blend, 2.0f, kClipBlendToByte));
}

void WriteGeneral(CBoundedWriter& out)
{
    const size_t start = out.Position();
    const CPlayerState& player = gPlayers[FocusPlayerIndex];
    out.U8(REPLAYPACKET_GENERAL);
    out.U8(player.remoteVehicle ? 1 : 0);
    out.Seek(start + 4);
    const CMatrix& m = TheCamera.matrix;
    const CVector rows[4] = {m.GetRight(), m.GetForward(), m.GetUp(), m.GetPosition()};
    for (const CVector& row : rows) {
        out.Vector(row);
        out.U32(0);
    }
    out.Seek(start + 76);
    CVector coords;
    out.Vector(GetPlayerCoords(coords));
}

void WriteVehicle(CBoundedWriter& out, int32_t slot, CVehicle* vehicle)
{
    const size_t start = out.Position();
    CCar* car = vehicle->m_nVehicleKind == VEHICLE_KIND_CAR ? static_cast<CCar*>(vehicle) : nullptr;
    out.U8(REPLAYPACKET_VEHICLE);
    out.U8(static_cast<uint8_t>(slot));
    out.U8(UnsignedByte(vehicle->m_fHealth, kHealthToByte));
    out.U8(UnsignedByte(vehicle->m_fGasPedal, kThrottleToByte));
    CCompressedMatrix packed;
    packed.Compress(vehicle->matrix);
    packed.Write(out);
    out.Seek(start + 24);
    if (car) {
        out.I8(SignedByte(car->m_aDoors[CARDOOR_FRONT_LEFT].m_fAngle, kDoorToByte));
        out.I8(SignedByte(car->m_aDoors[CARDOOR_FRONT_RIGHT].m_fAngle, kDoorToByte));
    }
    out.Seek(start + 26);
    out.I16(vehicle->modelIndex);
    out.U32(car ? car->m_damageState.m_nPanelStatus : 0);
    const float speeds[3] = {vehicle->moveSpeed.x, vehicle->moveSpeed.y, vehicle->moveSpeed.z};
    for (float v : speeds)
        out.I8(SignedByte(std::clamp(v, -4.0f, 4.0f), CReplay::kMoveSpeedScale));
    if (vehicle->modelIndex == kTankModel && car)
        out.I8(SignedByte(car->m_fCannonHeading, kAngleToByte));
    else
        out.I8(SignedByte(vehicle->m_fSteerAngle, kSteerToByte));
    if (car) {
        for (int i = 0; i < CCar::kWheels; i++)
            out.I8(SignedByte(car->m_afSuspensionRatio[i], kSuspensionToByte));
        for (int i = 0; i < CCar::kWheels; i++)
            out.I8(SignedByte(car->m_afWheelRotation[i], kAngleToByte));
        uint8_t missing = 0;
        for (int door = 0; door < CCar::kDoors; door++) {
            if (car->m_damageState.GetDoorStatus(door) == kMissingDoor)
                missing |= static_cast<uint8_t>(1 << door);
        }
        out.U8(missing);
    }
    out.Seek(start + 45);
    out.U8(vehicle->m_nPrimaryColour);
    out.U8(vehicle->m_nSecondaryColour);
    out.Seek(start + 48);
}

void WritePedHeader(CBoundedWriter& out, int32_t slot, const CPed* ped)
{
    const size_t start = out.Position();
    out.U8(REPLAYPACKET_PED_HEADER);
    out.U8(static_cast<uint8_t>(slot));
    out.I16(ped->modelIndex);
    out.U8(static_cast<uint8_t>(ped->m_nPedType));
    out.Seek(start + 8);
}

void WritePed(CBoundedWriter& out, int32_t slot, const CPed* ped)
{
    const size_t start = out.Position();
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    out.U8(REPLAYPACKET_PED_UPDATE);
    out.U8(static_cast<uint8_t>(slot));
    out.I8(SignedByte(ped->m_fHeading, kAngleToByte));
    uint8_t vehicleSlot = 0;
    if (ped->m_bInVehicle && ped->m_pVehicle && vehicles && vehicles->Holds(ped->m_pVehicle))
        vehicleSlot = static_cast<uint8_t>(vehicles->GetIndex(ped->m_pVehicle) + 1);
    out.U8(vehicleSlot);

    const kit::Clump* clump = ped->renderObject && ped->renderObject->type == kit::ObjectType::Clump
                                  ? static_cast<const kit::Clump*>(ped->renderObject)
                                  : nullptr;
    CClipInstance* second = nullptr;
    float secondBlend = 0.0f;
    const CClipInstance* main = clump ? GetMainAndSecondClips(clump, &second, &secondBlend) : nullptr;
    if (main) {
        WriteClip(out, main, nullptr);
    } else {
        out.U8(kNoMainClip);
        out.U8(0);
        out.U8(static_cast<uint8_t>(kClipSpeedToByte));
    }
    if (second)
        WriteClip(out, second, &secondBlend);
    else
        out.Zeros(4);
    const CClipInstance* partial = clump ? GetMainPartialClip(clump) : nullptr;
    if (partial)
        WriteClip(out, partial, &partial->blendAmount);
    else
        out.Zeros(4);

    out.Seek(start + 16);
    CCompressedMatrix packed;
    packed.Compress(ped->matrix);
    packed.Write(out);
    out.Seek(start + 36);
    out.U8(static_cast<uint8_t>(ped->m_nClipGroup));
    out.U8(ped->m_nWeaponModelId < 0 ? kNoWeaponModel : static_cast<uint8_t>(ped->m_nWeaponModelId));
    out.Seek(start + 40);
}

void WriteBulletTrace(CBoundedWriter& out, int32_t index, const CBulletTrace& trace)
{
    out.U8(REPLAYPACKET_BULLET_TRACES);
    out.U8(trace.framesAlive);
    out.U8(trace.lifetime);
    out.U8(static_cast<uint8_t>(index));
    out.Vector(trace.start);
    out.Vector(trace.end);
}

bool ModelOfKind(int32_t model, uint8_t kind)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    return info && info->kind == kind;
}

// A clip id of the ped packet names a clip of its group (the ped's move group for the movement
// clips 0..3, group 0 for the rest).
bool KnownClip(uint8_t id, uint8_t moveGroup)
{
    const int32_t group = id <= 3 ? moveGroup : 0;
    return CClipStore::GetGroupTemplate(group, id) != nullptr;
}

// `count` floats from `at`, each a finite number.
bool FiniteFloats(const uint8_t* at, int32_t count)
{
    CBoundedReader in(at, static_cast<size_t>(count) * 4);
    for (int32_t i = 0; i < count; i++) {
        if (!std::isfinite(in.F32()))
            return false;
    }
    return true;
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------------------

void CReplay::Init()
{
    Mode = MODE_RECORD;
    PlaybackBuffer = 0;
    PlaybackOffset = 0;
    std::fill(std::begin(BufferStatus), std::end(BufferStatus), REPLAYBUFFER_UNUSED);
    BufferStatus[0] = REPLAYBUFFER_RECORD;
    RecordBuffer = 0;
    RecordOffset = 0;
    Buffers[0] = REPLAYPACKET_END;
    PlayingFromFile = 0;
    ReplaysEnabled = 1;
    LookAroundFrames = 0;
    ReloadSceneOnFinish = 0;
}

void CReplay::Shutdown()
{
    FinishPlayback();
    Init();
}

void CReplay::EmptyReplayBuffer()
{
    if (Mode == MODE_PLAYBACK)
        return;
    std::fill(std::begin(BufferStatus), std::end(BufferStatus), REPLAYBUFFER_UNUSED);
    BufferStatus[0] = REPLAYBUFFER_RECORD;
    RecordBuffer = 0;
    RecordOffset = 0;
    Buffers[0] = REPLAYPACKET_END;
    MarkEverythingAsNew();
}

void CReplay::MarkEverythingAsNew()
{
    CPools::CPedPool* peds = CPools::GetPedPool();
    if (!peds)
        return;
    for (int32_t i = peds->NextUsedSlot(0); i < peds->GetSize(); i = peds->NextUsedSlot(i + 1))
        peds->GetSlot(i)->announcedToReplay = false;
}

uint32_t CReplay::PacketSize(uint8_t type)
{
    return type < REPLAYPACKET_NUM_TYPES ? kPacketSizes[type] : 0;
}

// ---- the frame ----------------------------------------------------------------------------------------

void CReplay::Update()
{
    if (CCutsceneDirector::running || CTimer::userPause || CTimer::discErrorPause)
        return;
    if (Mode == MODE_RECORD)
        RecordThisFrame();
    else
        PlayBackThisFrame();
    if (fadeAlphaByte != 0 || !ReplaysEnabled)
        return;

    auto justDown = [](int32_t key) { return CPad::keyboardNew.Get(key) != 0 && CPad::keyboardOld.Get(key) == 0; };
    if (Mode == MODE_RECORD) {
        if (justDown(KEY_F1))
            TriggerPlayback(0, 0.0f, 0.0f, 0.0f, false);
        if (Mode == MODE_RECORD && justDown(KEY_F1 + 1))
            SaveReplayToFile();
        if (Mode == MODE_RECORD && justDown(KEY_F1 + 2))
            LoadReplayFromFile();
    } else if (justDown(KEY_F1)) {
        FinishPlayback();
    }
}

void CReplay::CloseRecordBuffer()
{
    Buffer(RecordBuffer)[RecordOffset] = REPLAYPACKET_END;
    BufferStatus[RecordBuffer] = REPLAYBUFFER_PLAYBACK;
    RecordBuffer = static_cast<uint8_t>((RecordBuffer + 1) % kNumBuffers);
    BufferStatus[RecordBuffer] = REPLAYBUFFER_RECORD;
    RecordOffset = 0;
    Buffer(RecordBuffer)[0] = REPLAYPACKET_END;
    MarkEverythingAsNew();
}

void CReplay::RecordThisFrame()
{
    // A frame that might not fit goes into the next buffer: every packet stays inside its buffer.
    if (RecordOffset + kMaxFrameSize > kBufferSize)
        CloseRecordBuffer();

    CBoundedWriter out(Buffer(RecordBuffer) + RecordOffset, kBufferSize - RecordOffset);
    WriteGeneral(out);

    out.U8(REPLAYPACKET_CLOCK);
    out.U8(CClock::gameHours);
    out.U8(CClock::gameMinutes);
    out.Seek(out.Position() + 1);

    out.U8(REPLAYPACKET_WEATHER);
    out.U8(static_cast<uint8_t>(CWeather::oldWeatherType));
    out.U8(static_cast<uint8_t>(CWeather::newWeatherType));
    out.Seek(out.Position() + 1);
    out.F32(CWeather::interpolation);

    out.U8(REPLAYPACKET_TIMER);
    out.Seek(out.Position() + 3);
    out.U32(CTimer::timeInMilliseconds);

    if (CPools::CVehiclePool* vehicles = CPools::GetVehiclePool()) {
        const int32_t count = std::min(vehicles->GetSize(), kMaxVehicleSlots);
        for (int32_t i = vehicles->NextUsedSlot(0); i < count; i = vehicles->NextUsedSlot(i + 1)) {
            CVehicle* vehicle = vehicles->GetSlot(i);
            if (vehicle->renderObject && vehicle->modelIndex != kUnrecordedModelA &&
                vehicle->modelIndex != kUnrecordedModelB)
                WriteVehicle(out, i, vehicle);
        }
    }
    if (CPools::CPedPool* peds = CPools::GetPedPool()) {
        const int32_t count = std::min(peds->GetSize(), kMaxPedSlots);
        for (int32_t i = peds->NextUsedSlot(0); i < count; i = peds->NextUsedSlot(i + 1)) {
            CPed* ped = peds->GetSlot(i);
            if (!ped->renderObject)
                continue;
            if (!ped->announcedToReplay) {
                WritePedHeader(out, i, ped);
                ped->announcedToReplay = true;
            }
            WritePed(out, i, ped);
        }
    }
    for (int32_t i = 0; i < kNumBulletTraces; i++) {
        if (CSpecialEffects::bulletTraces[i].inUse)
            WriteBulletTrace(out, i, CSpecialEffects::bulletTraces[i]);
    }
    out.U8(REPLAYPACKET_ENDOFFRAME);
    out.Seek(out.Position() + 3);

    RecordOffset += static_cast<uint32_t>(out.Position());
    if (RecordOffset <= kCloseOffset)
        Buffer(RecordBuffer)[RecordOffset] = REPLAYPACKET_END;
    else
        CloseRecordBuffer();
}

// ---- the packet walker --------------------------------------------------------------------------------

bool CReplay::CheckPacket(int32_t index, uint32_t offset, uint8_t& type, const char*& fault)
{
    fault = nullptr;
    if (index < 0 || index >= kNumBuffers || offset >= kBufferSize) {
        fault = "past the end of the buffer";
        return false;
    }
    const uint8_t* packet = Buffer(index) + offset;
    type = packet[0];
    const uint32_t size = PacketSize(type);
    if (size == 0) {
        fault = "unknown packet type";
        return false;
    }
    if (type == REPLAYPACKET_END)
        return true;
    if (offset + size > kBufferSize) {
        fault = "past the end of the buffer";
        return false;
    }
    CBoundedReader in(packet, size);
    const CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    const CPools::CPedPool* peds = CPools::GetPedPool();
    const int32_t vehicleSlots = vehicles ? std::min(vehicles->GetSize(), kMaxVehicleSlots) : 0;
    const int32_t pedSlots = peds ? std::min(peds->GetSize(), kMaxPedSlots) : 0;
    switch (type) {
    case REPLAYPACKET_GENERAL:
        if (!FiniteFloats(packet + 4, 16) || !FiniteFloats(packet + 76, 3))
            fault = "a camera or focus that is not a number";
        break;
    case REPLAYPACKET_CLOCK:
        if (packet[1] >= 24 || packet[2] >= 60)
            fault = "no time of day";
        break;
    case REPLAYPACKET_WEATHER:
        if (packet[1] > WEATHER_FOGGY || packet[2] > WEATHER_FOGGY || !FiniteFloats(packet + 4, 1))
            fault = "unknown weather";
        break;
    case REPLAYPACKET_VEHICLE: {
        if (!FiniteFloats(packet + 4, 3))
            fault = "a position that is not a number";
        in.Seek(26);
        const int16_t model = in.I16();
        if (fault)
            break;
        if (packet[1] >= vehicleSlots)
            fault = "vehicle slot outside the pool";
        else if (!ModelOfKind(model, MODEL_KIND_VEHICLE))
            fault = "not a vehicle model";
        break;
    }
    case REPLAYPACKET_PED_HEADER: {
        in.Seek(2);
        const int16_t model = in.I16();
        if (packet[1] >= pedSlots)
            fault = "ped slot outside the pool";
        else if (!ModelOfKind(model, MODEL_KIND_PED))
            fault = "not a ped model";
        else if (packet[4] >= CPedType::kNumPedTypes)
            fault = "unknown ped type";
        break;
    }
    case REPLAYPACKET_PED_UPDATE: {
        const uint8_t moveGroup = packet[36];
        if (packet[1] >= pedSlots)
            fault = "ped slot outside the pool";
        else if (!FiniteFloats(packet + 16, 3))
            fault = "a position that is not a number";
        else if (packet[3] > vehicleSlots)
            fault = "vehicle slot outside the pool";
        else if (moveGroup >= CClipStore::kNumClipGroups)
            fault = "unknown clip group";
        else if (!KnownClip(packet[4], moveGroup) || (packet[10] != 0 && packet[7] != 0 && !KnownClip(packet[7], moveGroup)) ||
                 (packet[11] != 0 && packet[14] != 0 && packet[11] != kNoMainClip && !KnownClip(packet[11], 0)))
            fault = "unknown clip";
        else if (packet[37] != kNoWeaponModel && !ModelOfKind(packet[37], MODEL_KIND_ATOMIC))
            fault = "not a weapon model";
        break;
    }
    case REPLAYPACKET_BULLET_TRACES:
        if (packet[3] >= kNumBulletTraces)
            fault = "bullet trace index of 16 or more";
        else if (!FiniteFloats(packet + 4, 6))
            fault = "a trace that is not a number";
        break;
    default:
        break;
    }
    return fault == nullptr;
}

int32_t CReplay::CheckBuffer(int32_t index)
{
    uint32_t offset = 0;
    uint32_t frameEnd = 0;  // the byte after the last whole frame
    int32_t frames = 0;
    const char* fault = nullptr;
    for (;;) {
        uint8_t type = 0;
        if (!CheckPacket(index, offset, type, fault))
            break;
        if (type == REPLAYPACKET_END) {
            fault = offset == frameEnd ? nullptr : "no end of frame before the end of the buffer";
            break;
        }
        offset += PacketSize(type);
        if (type == REPLAYPACKET_ENDOFFRAME) {
            frameEnd = offset;
            frames++;
        }
        if (offset >= kBufferSize) {
            fault = "no end-of-buffer marker";
            break;
        }
    }
    if (fault)
        TraceMessage("Replay: buffer %d cut after %d frames at byte %u: %s", index, frames, frameEnd, fault);
    if (frameEnd < kBufferSize)
        Buffer(index)[frameEnd] = REPLAYPACKET_END;
    return frames;
}

// ---- the replay file ----------------------------------------------------------------------------------

bool CReplay::SaveReplayToFile()
{
    CFileAccess::SetDirToUserFiles();
    char tempName[32];
    std::snprintf(tempName, sizeof tempName, "%s.new", kFileName);
    os::File* file = CFileAccess::OpenFileForWriting(tempName);
    bool saved = false;
    if (file) {
        uint8_t magic[kFileMagicSize] = {};
        std::memcpy(magic, kFileMagic, std::strlen(kFileMagic));
        bool written = CFileAccess::Write(file, magic, kFileMagicSize) == kFileMagicSize;
        // The oldest buffer in use is the first after the current one.
        for (int32_t step = 1; written && step <= kNumBuffers; step++) {
            const int32_t index = (RecordBuffer + step) % kNumBuffers;
            if (BufferStatus[index] == REPLAYBUFFER_UNUSED)
                continue;
            written = CFileAccess::Write(file, Buffer(index), kBufferSize) == kBufferSize;
        }
        written = written && CFileAccess::Flush(file) && !CFileAccess::GetFileError(file);
        const bool closed = CFileAccess::CloseFile(file) == 0;
        saved = written && closed && CFileAccess::RenameFile(tempName, kFileName);
        if (!saved)
            CFileAccess::RemoveFile(tempName);
    }
    CFileAccess::SetDir("");
    return saved;
}

bool CReplay::LoadReplayFromFile()
{
    CFileAccess::SetDirToUserFiles();
    os::File* file = CFileAccess::OpenFile(kFileName, "rb");
    if (!file) {
        CFileAccess::SetDir("");
        return false;
    }
    uint8_t magic[kFileMagicSize] = {};
    const bool magicRead = CFileAccess::Read(file, magic, kFileMagicSize) == kFileMagicSize;
    if (!magicRead || std::memcmp(magic, kFileMagic, kFileMagicSize) != 0) {
        CFileAccess::CloseFile(file);
        TraceMessage("Wrong file type for replay");
        CFileAccess::SetDir("");
        return false;
    }
    int32_t read = 0;
    while (read < kNumBuffers) {
        const uint32_t got = CFileAccess::Read(file, Buffer(read), kBufferSize);
        if (got == 0)
            break;
        if (got < kBufferSize) {
            TraceMessage("Replay: short last block of %u bytes dropped", got);
            break;
        }
        read++;
    }
    CFileAccess::CloseFile(file);
    CFileAccess::SetDir("");

    int32_t frames = 0;
    int32_t last = -1;
    for (int32_t i = 0; i < kNumBuffers; i++) {
        BufferStatus[i] = REPLAYBUFFER_UNUSED;
        if (i < read) {
            BufferStatus[i] = REPLAYBUFFER_PLAYBACK;
            frames += CheckBuffer(i);
            last = i;
        }
    }
    if (frames == 0) {
        TraceMessage("Replay: no whole frame in %s", kFileName);
        Init();
        return false;
    }
    // The newest buffer is the last read; recording goes on after it once the playback ends.
    BufferStatus[last] = REPLAYBUFFER_RECORD;
    RecordBuffer = static_cast<uint8_t>(last);
    RecordOffset = 0;
    TriggerPlayback(0, 0.0f, 0.0f, 0.0f, false);
    PlayingFromFile = 1;
    StreamAllNecessaryModels();
    return true;
}

// ---- the notice ---------------------------------------------------------------------------------------

void CReplay::Display()
{
    static uint16_t frameCounter = 0;
    if (Mode == MODE_RECORD)
        return;
    frameCounter = static_cast<uint16_t>(frameCounter + 1);
    if ((frameCounter & 32) == 0)
        return;
    const int32_t width = GetScreenWidth();
    const int32_t height = GetScreenHeight();
    CFont::SetTextScale(1.5f * static_cast<float>(width) / 640.0f, 1.5f * static_cast<float>(height) / 448.0f);
    CFont::SetJustifyOff();
    CFont::SetBackgroundOff();
    CFont::SetCentreLineWidth(static_cast<float>(width - 20));
    CFont::SetCentreOff();
    CFont::SetProportionalOn();
    CFont::SetTextColour(CRGBA(255, 255, 200, 200));
    CFont::SetFontStyle(0);
    CFont::DrawText(static_cast<float>(width / 10), static_cast<float>(height / 15), CTextTable::Get("REPLAY"));
}
