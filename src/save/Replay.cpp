// The replay's buffers, packets and recorder, the replay keys, the replay file and the on-screen
// notice. Playback, the game-state snapshot and the replay cameras are in ReplayPlayback.cpp.
#include "save/Replay.h"

#include <algorithm>
#include <bit>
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
#include "peds/ClipCallbackTable.h"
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

// Keeps the last stretch of play as packets in a ring of buffers, and saves or reloads that ring
// as a file. Update is the driver: while recording it appends one frame at RecordBuffer and
// RecordOffset, otherwise it hands the frame to the player, and then it acts on the replay keys. A
// full buffer is closed and the next one round the ring is overwritten, so each buffer has to make
// sense alone; the announcedToReplay flag of the peds is reset for that purpose. Buffers read from
// a file pass through CheckBuffer before playback is triggered.
uint8_t CReplay::Buffers[kNumBuffers * kBufferSize];
// The unnamed entries are zero, which is REPLAYBUFFER_UNUSED, and a zero byte in Buffers is an end
// marker, so the ring is already a valid empty one before Init runs.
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
// Health 1000 is stored as 250. The byte is not clamped, so 1024 or more would wrap round to 0.
constexpr float kHealthToByte = 0.25f;
// A pedal of 1.0 is stored as 100. A negative pedal ends up in two's complement: -0.5 becomes -50,
// kept as byte 206.
constexpr float kThrottleToByte = 100.0f;
// A signed byte reaches 127, so door angles up to about 6.28 radians fit.
constexpr float kDoorToByte = 20.222929f;
// With a limit of 127, values up to 2.54 either way fit; the same holds for the suspension ratio.
constexpr float kSteerToByte = 50.0f;
constexpr float kSuspensionToByte = 50.0f;
constexpr float kClipTimeToByte = 63.75f;       // seconds 0..4
constexpr float kClipSpeedToByte = 85.0f;       // 0..3
constexpr float kClipBlendToByte = 127.5f;      // 0..2
constexpr int16_t kTankModel = 122;
constexpr uint8_t kNoWeaponModel = 255;
constexpr uint8_t kNoMainClip = 3;              // the main clip id written for a ped playing none
constexpr uint8_t kMissingDoor = 3;

// Indexed by packet type in enum order. Readers step by these sizes, so each must equal the size
// its writer passes to Begin and the figure used in kMaxFrameSize.
constexpr uint32_t kPacketSizes[REPLAYPACKET_NUM_TYPES] = {4, 48, 8, 40, 88, 4, 8, 4, 8, 28};

// A float into a byte field: scaled and truncated toward zero.
int8_t SignedByte(float value, float scale)
{
    // Going through int32_t makes an angle wrap instead of overflowing the byte: 4.0 radians gives
    // 163, stored as -93, which is about -2.28 radians and the same direction.
    return static_cast<int8_t>(static_cast<int32_t>(value * scale));
}

uint8_t UnsignedByte(float value, float scale)
{
    // The step through int32_t matters for negative values: converting a negative float straight
    // to an unsigned byte is undefined, while the integer conversion wraps modulo 256.
    return static_cast<uint8_t>(static_cast<int32_t>(value * scale));
}

uint8_t ClampedByte(float value, float high, float scale)
{
    // The high limit and the scale are chosen as a pair whose product is 255, as in 4.0 x 63.75,
    // so the clamped value fills the byte without wrapping.
    return UnsignedByte(std::clamp(value, 0.0f, high), scale);
}

// Writes a frame's packets straight into the current buffer. RecordThisFrame closes the buffer
// before a frame that might not fit, so the writer needs no checks of its own: every packet lies
// inside the room that check leaves. Values are stored little-endian, whatever the host.
class CPacketWriter
{
public:
    explicit CPacketWriter(uint8_t* at) : mStart(at), mAt(at) {}

    uint32_t Written() const { return static_cast<uint32_t>(mAt - mStart); }
    // A packet of `size` bytes starts here; its bytes are written at offsets from its start.
    uint8_t* Begin(uint32_t size)
    {
        // The bytes are not cleared, so a field that a writer leaves out keeps what the buffer
        // held there before.
        uint8_t* packet = mAt;
        mAt += size;
        return packet;
    }

    static void U16(uint8_t* at, uint16_t value) { StoreLittleEndianU16(at, value); }
    static void U32(uint8_t* at, uint32_t value) { StoreLittleEndianU32(at, value); }
    // Stores the bit pattern of the float, so it gets the same fixed byte order as the integers.
    static void F32(uint8_t* at, float value) { U32(at, std::bit_cast<uint32_t>(value)); }
    static void Vector(uint8_t* at, const CVector& value)
    {
        F32(at, value.x);
        F32(at + 4, value.y);
        F32(at + 8, value.z);
    }
    // The matrix as its 18-byte compressed record.
    static void Matrix(uint8_t* at, const CMatrix& matrix)
    {
        // Twelve bytes of position come first, then right in bytes 12 to 14 and forward in 15 to
        // 17; the up row is not written.
        CCompressedMatrix packed;
        packed.Compress(matrix);
        Vector(at, packed.position);
        for (int i = 0; i < 3; i++) {
            at[12 + i] = static_cast<uint8_t>(packed.right[i]);
            at[15 + i] = static_cast<uint8_t>(packed.forward[i]);
        }
    }

private:
    uint8_t* mStart;
    uint8_t* mAt;
};

// The id, time and speed of a clip (and its blend when `blend` is given) from `at`.
void WriteClip(uint8_t* at, const CClipInstance* clip, const float* blend)
{
    // Takes three bytes, or four with a blend. A clip at 1.5 s and normal speed gives time 95
    // (95.6 truncated) and speed 85; a blend of 1.0 gives 127.
    at[0] = static_cast<uint8_t>(clip->animId);
    at[1] = ClampedByte(clip->currentTime, 4.0f, kClipTimeToByte);
    at[2] = ClampedByte(clip->speed, 3.0f, kClipSpeedToByte);
    if (blend)
        at[3] = ClampedByte(*blend, 2.0f, kClipBlendToByte);
}

void WriteGeneral(CPacketWriter& out)
{
    // Four matrix rows of 16 bytes fill bytes 4 to 67, each row being three floats and a zero
    // word, and the player coordinates fill 76 to 87. CheckPacket tests exactly these two ranges
    // for finite numbers.
    uint8_t* at = out.Begin(88);
    const CPlayerState& player = gPlayers[FocusPlayerIndex];
    at[0] = REPLAYPACKET_GENERAL;
    at[1] = player.remoteVehicle ? 1 : 0;
    const CMatrix& m = TheCamera.matrix;
    const CVector* rows[4] = {&m.GetRight(), &m.GetForward(), &m.GetUp(), &m.GetPosition()};
    for (int i = 0; i < 4; i++) {
        CPacketWriter::Vector(at + 4 + 16 * i, *rows[i]);
        CPacketWriter::U32(at + 16 + 16 * i, 0);
    }
    CVector coords;
    CPacketWriter::Vector(at + 76, GetPlayerCoords(coords));
}

void WriteVehicle(CPacketWriter& out, int32_t slot, const CVehicle* vehicle)
{
    uint8_t* at = out.Begin(48);
    // Panels, doors and wheels are members of CCar, so the cast is made only after the kind is
    // checked; a null car skips those fields below.
    const CCar* car = vehicle->m_nVehicleKind == VEHICLE_KIND_CAR ? static_cast<const CCar*>(vehicle) : nullptr;
    at[0] = REPLAYPACKET_VEHICLE;
    at[1] = static_cast<uint8_t>(slot);
    at[2] = UnsignedByte(vehicle->m_fHealth, kHealthToByte);
    at[3] = UnsignedByte(vehicle->m_fGasPedal, kThrottleToByte);
    CPacketWriter::Matrix(at + 4, vehicle->matrix);
    CPacketWriter::U16(at + 26, static_cast<uint16_t>(vehicle->modelIndex));
    CPacketWriter::U32(at + 28, car ? car->m_damageState.m_nPanelStatus : 0);
    // Clamping first keeps the product within a signed byte: 4 x 31.75 is exactly 127.
    at[32] = static_cast<uint8_t>(SignedByte(std::clamp(vehicle->moveSpeed.x, -4.0f, 4.0f), CReplay::kMoveSpeedScale));
    at[33] = static_cast<uint8_t>(SignedByte(std::clamp(vehicle->moveSpeed.y, -4.0f, 4.0f), CReplay::kMoveSpeedScale));
    at[34] = static_cast<uint8_t>(SignedByte(std::clamp(vehicle->moveSpeed.z, -4.0f, 4.0f), CReplay::kMoveSpeedScale));
    // Byte 35 has two meanings, the cannon heading for the tank model and the steering angle for
    // the rest, each with its own scale. A reader has to look at the model in bytes 26 and 27
    // before unpacking it.
    if (vehicle->modelIndex == kTankModel && car)
        at[35] = static_cast<uint8_t>(SignedByte(car->m_fCannonHeading, kAngleToByte));
    else
        at[35] = static_cast<uint8_t>(SignedByte(vehicle->m_fSteerAngle, kSteerToByte));
    if (car) {
        at[24] = static_cast<uint8_t>(SignedByte(car->m_aDoors[CARDOOR_FRONT_LEFT].m_fAngle, kDoorToByte));
        at[25] = static_cast<uint8_t>(SignedByte(car->m_aDoors[CARDOOR_FRONT_RIGHT].m_fAngle, kDoorToByte));
        // Suspension starts at byte 36 and rotation at 40, with the door mask at 44, so the layout
        // has room for four wheels.
        for (int i = 0; i < CCar::kWheels; i++) {
            at[36 + i] = static_cast<uint8_t>(SignedByte(car->m_afSuspensionRatio[i], kSuspensionToByte));
            at[40 + i] = static_cast<uint8_t>(SignedByte(car->m_afWheelRotation[i], kAngleToByte));
        }
        // One bit per door: with doors 0 and 3 missing the mask is 1 + 8 = 9.
        uint8_t missing = 0;
        for (int door = 0; door < CCar::kDoors; door++) {
            if (car->m_damageState.GetDoorStatus(door) == kMissingDoor)
                missing |= static_cast<uint8_t>(1 << door);
        }
        at[44] = missing;
    }
    at[45] = vehicle->m_nPrimaryColour;
    at[46] = vehicle->m_nSecondaryColour;
}

void WritePedHeader(CPacketWriter& out, int32_t slot, const CPed* ped)
{
    // The model and ped type are stored here and not in the update packet, so a slot's updates
    // cannot be turned into a ped unless this packet came earlier in the same buffer.
    uint8_t* at = out.Begin(8);
    at[0] = REPLAYPACKET_PED_HEADER;
    at[1] = static_cast<uint8_t>(slot);
    CPacketWriter::U16(at + 2, static_cast<uint16_t>(ped->modelIndex));
    at[4] = static_cast<uint8_t>(ped->m_nPedType);
}

void WritePed(CPacketWriter& out, int32_t slot, const CPed* ped, const CPools::CVehiclePool* vehicles)
{
    // The caller must have checked that the ped has a render object, since its type is read here
    // without a test.
    uint8_t* at = out.Begin(40);
    at[0] = REPLAYPACKET_PED_UPDATE;
    at[1] = static_cast<uint8_t>(slot);
    at[2] = static_cast<uint8_t>(SignedByte(ped->m_fHeading, kAngleToByte));
    // Stored as slot + 1 so that 0 can mean on foot: a ped in vehicle slot 4 gets 5. The Holds
    // test comes before GetIndex, so a pointer that is not in the pool is recorded as on foot.
    uint8_t vehicleSlot = 0;
    if (ped->m_bInVehicle && ped->m_pVehicle && vehicles && vehicles->Holds(ped->m_pVehicle))
        vehicleSlot = static_cast<uint8_t>(vehicles->GetIndex(ped->m_pVehicle) + 1);
    at[3] = vehicleSlot;

    // Clips hang on a clump, so the object type is checked before the cast; any other object is
    // recorded as playing no clips.
    const kit::Clump* clump = ped->renderObject->type == kit::ObjectType::Clump ? static_cast<const kit::Clump*>(ped->renderObject)
                                                                                : nullptr;
    CClipInstance* second = nullptr;
    float secondBlend = 0.0f;
    const CClipInstance* main = clump ? GetMainAndSecondClips(clump, &second, &secondBlend) : nullptr;
    if (main) {
        WriteClip(at + 4, main, nullptr);
    } else {
        // Stands for no main clip: id 3 at time 0 and speed 85, which is normal speed. CheckPacket
        // still looks this id up in the ped's move group.
        at[4] = kNoMainClip;
        at[5] = 0;
        at[6] = static_cast<uint8_t>(kClipSpeedToByte);
    }
    // The second clip fills bytes 7 to 10. Four zero bytes mean none, and CheckPacket skips the
    // clip when its id or blend byte is zero.
    if (second)
        WriteClip(at + 7, second, &secondBlend);
    else
        CPacketWriter::U32(at + 7, 0);
    const CClipInstance* partial = clump ? GetMainPartialClip(clump) : nullptr;
    // Same four-byte form in bytes 11 to 14, again with zeros for none.
    if (partial)
        WriteClip(at + 11, partial, &partial->blendAmount);
    else
        CPacketWriter::U32(at + 11, 0);

    CPacketWriter::Matrix(at + 16, ped->matrix);
    at[36] = static_cast<uint8_t>(ped->m_nClipGroup);
    // A negative model means no weapon and becomes 255, the one value CheckPacket accepts without
    // looking up a model.
    at[37] = ped->m_nWeaponModelId < 0 ? kNoWeaponModel : static_cast<uint8_t>(ped->m_nWeaponModelId);
}

void WriteBulletTrace(CPacketWriter& out, int32_t index, const CBulletTrace& trace)
{
    // Four bytes of header and two 12-byte points make up the 28. The index is kept because unused
    // traces are skipped, so the order of the packets does not tell the slot.
    uint8_t* at = out.Begin(28);
    at[0] = REPLAYPACKET_BULLET_TRACES;
    at[1] = trace.framesAlive;
    at[2] = trace.lifetime;
    at[3] = static_cast<uint8_t>(index);
    CPacketWriter::Vector(at + 4, trace.start);
    CPacketWriter::Vector(at + 16, trace.end);
}

bool ModelOfKind(int32_t model, uint8_t kind)
{
    // A model number without an entry counts as the wrong kind, so a number taken from a file can
    // be passed in directly.
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    return info && info->kind == kind;
}

// A clip id of the ped packet names a clip of its group (the ped's move group for the movement
// clips 0..3, group 0 for the rest).
bool KnownClip(uint8_t id, uint8_t moveGroup)
{
    // The caller must have checked that moveGroup is below kNumClipGroups, because it is used as a
    // group index here.
    const int32_t group = id <= 3 ? moveGroup : 0;
    return CClipStore::GetGroupTemplate(group, id) != nullptr;
}

// `count` floats from `at`, each a finite number.
bool FiniteFloats(const uint8_t* at, int32_t count)
{
    // The caller must know that count x 4 bytes lie inside the packet. Infinities are refused
    // along with NaN, since either would carry through the blending of positions during playback.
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
    // An end marker in the first byte makes buffer 0 read as empty; the old contents of the others
    // are hidden by their unused status.
    Buffers[0] = REPLAYPACKET_END;
    PlayingFromFile = 0;
    ReplaysEnabled = 1;
    LookAroundFrames = 0;
    ReloadSceneOnFinish = 0;
}

void CReplay::Shutdown()
{
    // Must come before Init, which sets the mode back to recording; FinishPlayback does nothing in
    // that mode and the world would stay set aside.
    FinishPlayback();
    Init();
}

void CReplay::EmptyReplayBuffer()
{
    // The ring is being read during a playback, so it has to stay as it is.
    if (Mode == MODE_PLAYBACK)
        return;
    std::fill(std::begin(BufferStatus), std::end(BufferStatus), REPLAYBUFFER_UNUSED);
    BufferStatus[0] = REPLAYBUFFER_RECORD;
    RecordBuffer = 0;
    RecordOffset = 0;
    Buffers[0] = REPLAYPACKET_END;
    // The header packets went away with the dropped frames, so every ped must be announced again
    // in the new ones.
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
    // The 0 doubles as the sign of an unknown type; a walker must stop on it, as it would never
    // advance.
    return type < REPLAYPACKET_NUM_TYPES ? kPacketSizes[type] : 0;
}

// ---- the frame ----------------------------------------------------------------------------------------

void CReplay::Update()
{
    // This return skips the keys as well, so F1 does not end a playback during a pause.
    if (CCutsceneDirector::running || CTimer::userPause || CTimer::discErrorPause)
        return;
    if (Mode == MODE_RECORD)
        RecordThisFrame();
    else
        PlayBackThisFrame();
    // Stands after the frame work, so a fade or disabled replays block the keys but not recording
    // or playback.
    if (fadeAlphaByte != 0 || !ReplaysEnabled)
        return;

    // Down now and up in the previous state, so a held key acts once.
    auto justDown = [](int32_t key) { return CPad::keyboardNew.Get(key) != 0 && CPad::keyboardOld.Get(key) == 0; };
    // The mode is tested again before F2 and F3 because F1 may just have started a playback.
    // Ending one sits in the else branch, so the press that starts a playback cannot also end it
    // in the same update.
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
    // Needs RecordOffset to be inside the buffer; RecordThisFrame guarantees it by counting the
    // marker in kMaxFrameSize.
    Buffer(RecordBuffer)[RecordOffset] = REPLAYPACKET_END;
    BufferStatus[RecordBuffer] = REPLAYBUFFER_PLAYBACK;
    // After buffer 7 comes buffer 0, so once the ring is full this takes over the oldest buffer
    // and its frames are lost.
    RecordBuffer = static_cast<uint8_t>((RecordBuffer + 1) % kNumBuffers);
    BufferStatus[RecordBuffer] = REPLAYBUFFER_RECORD;
    RecordOffset = 0;
    Buffer(RecordBuffer)[0] = REPLAYPACKET_END;
    // A later buffer can outlive this one, so it cannot rely on ped headers written here.
    MarkEverythingAsNew();
}

// kMaxFrameSize works out at 12564 bytes, so a frame may start at offset 87436 at the latest. It
// then ends at 99996 or before, which leaves room for the marker. The early close has to come
// before the writer is made, because it changes the buffer and offset the writer starts from and
// clears the announcements that decide which ped headers are written.
void CReplay::RecordThisFrame()
{
    // A frame that might not fit goes into the next buffer: every packet stays inside its buffer.
    if (RecordOffset + kMaxFrameSize > kBufferSize)
        CloseRecordBuffer();

    CPacketWriter out(Buffer(RecordBuffer) + RecordOffset);
    WriteGeneral(out);

    uint8_t* at = out.Begin(4);
    at[0] = REPLAYPACKET_CLOCK;
    at[1] = CClock::gameHours;
    at[2] = CClock::gameMinutes;

    at = out.Begin(8);
    at[0] = REPLAYPACKET_WEATHER;
    at[1] = static_cast<uint8_t>(CWeather::oldWeatherType);
    at[2] = static_cast<uint8_t>(CWeather::newWeatherType);
    CPacketWriter::F32(at + 4, CWeather::interpolation);

    at = out.Begin(8);
    at[0] = REPLAYPACKET_TIMER;
    CPacketWriter::U32(at + 4, CTimer::timeInMilliseconds);

    const CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    // Vehicles are written before peds, so where a ped's vehicle is recorded, its slot refers to a
    // packet earlier in the same frame.
    if (vehicles) {
        // The cap keeps the frame within kMaxFrameSize even if the pool is larger; slots from 110
        // up are not recorded.
        const int32_t count = std::min(vehicles->GetSize(), kMaxVehicleSlots);
        for (int32_t i = vehicles->NextUsedSlot(0); i < count; i = vehicles->NextUsedSlot(i + 1)) {
            const CVehicle* vehicle = vehicles->GetSlot(i);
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
            // A ped without a render object is passed over above and stays unannounced, so its
            // header is written in the first frame where it has one.
            if (!ped->announcedToReplay) {
                WritePedHeader(out, i, ped);
                ped->announcedToReplay = true;
            }
            WritePed(out, i, ped, vehicles);
        }
    }
    for (int32_t i = 0; i < kNumBulletTraces; i++) {
        if (CSpecialEffects::bulletTraces[i].inUse)
            WriteBulletTrace(out, i, CSpecialEffects::bulletTraces[i]);
    }
    out.Begin(4)[0] = REPLAYPACKET_ENDOFFRAME;

    // Advanced once, after the whole frame is written, so the offset always stands on a frame
    // boundary.
    RecordOffset += out.Written();
    // The marker is rewritten after each frame and the next frame overwrites it, so the ring can
    // be played or saved between any two frames.
    if (RecordOffset <= kCloseOffset)
        Buffer(RecordBuffer)[RecordOffset] = REPLAYPACKET_END;
    else
        CloseRecordBuffer();
}

// ---- a set-aside ped's clips ---------------------------------------------------------------------------

void CReplay::StorePedClips(const CPed* ped, PedClipState& state)
{
    // Views the whole-body and partial arrays of the state through one shape, so one loop serves
    // both although they differ in length.
    struct Lane
    {
        uint8_t* ids;
        uint8_t* times;
        uint8_t* speeds;
        uint8_t* blends;
        uint8_t* callbacks;
        uint16_t* flags;
        int32_t count;
        int32_t used;
    };
    Lane lanes[2] = {
        {state.ids, state.times, state.speeds, state.blends, state.callbacks, state.flags, PedClipState::kWholeClips, 0},
        {state.partialIds, state.partialTimes, state.partialSpeeds, state.partialBlends, state.partialCallbacks,
         state.partialFlags, PedClipState::kPartialClips, 0},
    };
    // Every entry is set to the missing clip first, so a ped with no clump or with few clips still
    // leaves a complete state.
    for (Lane& lane : lanes) {
        for (int32_t i = 0; i < lane.count; i++) {
            lane.ids[i] = PedClipState::kNoClip;
            lane.times[i] = 0;
            lane.speeds[i] = static_cast<uint8_t>(kClipSpeedToByte);
            lane.blends[i] = 0;
            lane.callbacks[i] = 0;
            lane.flags[i] = 0;
        }
    }
    state.unused = 0;
    const kit::Clump* clump = ped->GetClump();
    if (!clump)
        return;
    for (const CClipInstance* clip = GetFirstClipInstance(clump); clip; clip = GetNextClipInstance(clip)) {
        Lane& lane = lanes[clip->IsPartial() ? 1 : 0];
        // A full lane skips the clip instead of ending the loop, as the other lane may still have
        // room. Ids from 173 up are left out because 173 marks an empty entry.
        if (lane.used == lane.count || clip->animId < 0 || clip->animId >= PedClipState::kNoClip)
            continue;
        uint8_t callback = 0;
        // A handler is kept by its number, with bit 7 telling when it is called: number 5 is
        // stored as 0x85 for a finish handler and as 5 for a delete handler. Numbers therefore
        // have to stay below 128.
        if (const int32_t number = GetClipCallbackNumber(clip->callback); number != 0) {
            if (clip->callbackType == CClipInstance::kFinishCallback)
                callback = static_cast<uint8_t>(number | PedClipState::kAtTheEnd);
            else if (clip->callbackType == CClipInstance::kDeleteCallback)
                callback = static_cast<uint8_t>(number);
        }
        const int32_t n = lane.used++;
        lane.ids[n] = static_cast<uint8_t>(clip->animId);
        lane.times[n] = ClampedByte(clip->currentTime, 4.0f, kClipTimeToByte);
        lane.speeds[n] = ClampedByte(clip->speed, 3.0f, kClipSpeedToByte);
        lane.blends[n] = ClampedByte(clip->blendAmount, 2.0f, kClipBlendToByte);
        lane.callbacks[n] = callback;
        lane.flags[n] = static_cast<uint16_t>(clip->flags);
    }
}

// ---- the packet walker --------------------------------------------------------------------------------

bool CReplay::CheckPacket(int32_t index, uint32_t offset, uint8_t& type, const char*& fault)
{
    fault = nullptr;
    // The position is checked before the type byte is read, and type is left untouched when this
    // fails.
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
    // Accepted before the size test because an end marker is one byte long in practice and may
    // stand in the last bytes of a buffer, where its nominal 4 would not fit.
    if (type == REPLAYPACKET_END)
        return true;
    if (offset + size > kBufferSize) {
        fault = "past the end of the buffer";
        return false;
    }
    CBoundedReader in(packet, size);
    const CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    const CPools::CPedPool* peds = CPools::GetPedPool();
    // The limits come from the pools as they are now, capped as in the recorder. A missing pool
    // gives 0 slots, so every packet naming one is refused.
    const int32_t vehicleSlots = vehicles ? std::min(vehicles->GetSize(), kMaxVehicleSlots) : 0;
    const int32_t pedSlots = peds ? std::min(peds->GetSize(), kMaxPedSlots) : 0;
    switch (type) {
    case REPLAYPACKET_GENERAL:
        // Sixteen floats from byte 4 are the camera rows and three from byte 76 the focus; bytes
        // 68 to 75 are not written by the recorder and are not tested.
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
        // The slot byte is unsigned, so an upper bound is enough.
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
        // The order counts: the group is proved in range before KnownClip uses it. The vehicle
        // test allows equality because the byte is slot + 1, so with 110 slots the value 110 names
        // slot 109. Second and partial clips are looked up only when both their id and blend are
        // nonzero, and a partial id of 3 is let through.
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

// With frames ending at bytes 400 and 800 and a bad packet at 900, the marker goes to 800 and the
// result is 2: the part of the third frame that was good is dropped, since only whole frames
// count.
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
            // A marker is good only straight after an end-of-frame packet. An empty buffer passes
            // too, as both offsets are 0.
            fault = offset == frameEnd ? nullptr : "no end of frame before the end of the buffer";
            break;
        }
        offset += PacketSize(type);
        if (type == REPLAYPACKET_ENDOFFRAME) {
            frameEnd = offset;
            frames++;
        }
        // CheckPacket keeps each packet inside the buffer, so this is reached when the packets
        // fill it to the last byte.
        if (offset >= kBufferSize) {
            fault = "no end-of-buffer marker";
            break;
        }
    }
    if (fault)
        TraceMessage("Replay: buffer %d cut after %d frames at byte %u: %s", index, frames, frameEnd, fault);
    // Keeps the marker out of the next buffer when the last whole frame ends exactly at the
    // buffer's end.
    if (frameEnd < kBufferSize)
        Buffer(index)[frameEnd] = REPLAYPACKET_END;
    return frames;
}

// ---- the replay file ----------------------------------------------------------------------------------

bool CReplay::SaveReplayToFile()
{
    CFileAccess::SetDirToUserFiles();
    char tempName[32];
    // Writing under another name leaves the earlier replay file whole until the rename.
    std::snprintf(tempName, sizeof tempName, "%s.new", kFileName);
    os::File* file = CFileAccess::OpenFileForWriting(tempName);
    bool saved = false;
    if (file) {
        // Zero-filled first, so the text shorter than 8 bytes is padded in a fixed way and the
        // loader can compare all 8.
        uint8_t magic[kFileMagicSize] = {};
        std::memcpy(magic, kFileMagic, std::strlen(kFileMagic));
        bool written = CFileAccess::Write(file, magic, kFileMagicSize) == kFileMagicSize;
        // The oldest buffer in use is the first after the current one.
        for (int32_t step = 1; written && step <= kNumBuffers; step++) {
            // With RecordBuffer 2 the order is 3, 4, 5, 6, 7, 0, 1, 2. Before the ring has gone
            // round, 3 to 7 are unused and skipped, which leaves 0, 1, 2, still oldest first.
            const int32_t index = (RecordBuffer + step) % kNumBuffers;
            if (BufferStatus[index] == REPLAYBUFFER_UNUSED)
                continue;
            // Whole buffers are written whatever their fill, so the loader can read blocks of
            // fixed size and find the end of each by its marker.
            written = CFileAccess::Write(file, Buffer(index), kBufferSize) == kBufferSize;
        }
        // Buffered data may fail to reach the disk only at the flush, so success is judged after
        // it.
        written = written && CFileAccess::Flush(file) && !CFileAccess::GetFileError(file);
        // Kept apart from the line above so that the file is closed even when a write failed,
        // which the rename or removal below depends on.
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
    // Checked before anything is read into the ring, so a missing or foreign file leaves the
    // recording as it was.
    if (!magicRead || std::memcmp(magic, kFileMagic, kFileMagicSize) != 0) {
        CFileAccess::CloseFile(file);
        TraceMessage("Wrong file type for replay");
        CFileAccess::SetDir("");
        return false;
    }
    int32_t read = 0;
    while (read < kNumBuffers) {
        // Reads straight over the live ring, so from here the recorded frames are gone even if the
        // file turns out to be unusable.
        const uint32_t got = CFileAccess::Read(file, Buffer(read), kBufferSize);
        if (got == 0)
            break;
        if (got < kBufferSize) {
            TraceMessage("Replay: short last block of %u bytes dropped", got);
            break;
        }
        // Counts full blocks only; a short one has already overwritten part of its buffer, but the
        // loop below marks that buffer unused.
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
    // Also covers a file with no full block, where last is still -1 and must not be used as an
    // index. Init is needed because the ring now holds unusable data.
    if (frames == 0) {
        TraceMessage("Replay: no whole frame in %s", kFileName);
        Init();
        return false;
    }
    // The newest buffer is the last read; recording goes on after it once the playback ends.
    BufferStatus[last] = REPLAYBUFFER_RECORD;
    // Makes the ring look like a recorded one. With three buffers read this is 2, and going round
    // from the next one past the unused 3 to 7 reaches buffer 0, the oldest.
    RecordBuffer = static_cast<uint8_t>(last);
    RecordOffset = 0;
    TriggerPlayback(0, 0.0f, 0.0f, 0.0f, false);
    // Makes FinishPlayback empty the ring, so frames from the file do not mix with new recording.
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
    // Bit 5 of the counter is clear for 32 frames and set for the next 32. The counter wraps at
    // 65536, a multiple of 64, so the rhythm holds.
    if ((frameCounter & 32) == 0)
        return;
    const int32_t width = GetScreenWidth();
    const int32_t height = GetScreenHeight();
    // The size is laid out for a 640 x 448 screen and scaled on each axis: at 1280 x 896 both
    // scales are 3.0.
    CFont::SetTextScale(1.5f * static_cast<float>(width) / 640.0f, 1.5f * static_cast<float>(height) / 448.0f);
    CFont::SetJustifyOff();
    CFont::SetBackgroundOff();
    CFont::SetCentreLineWidth(static_cast<float>(width - 20));
    CFont::SetCentreOff();
    CFont::SetProportionalOn();
    CFont::SetTextColour(CRGBA(255, 255, 200, 200));
    CFont::SetFontStyle(0);
    // The position follows the screen size in whole pixels: 1280 x 896 gives x 128 and y 59.
    CFont::DrawText(static_cast<float>(width / 10), static_cast<float>(height / 15), CTextTable::Get("REPLAY"));
}
