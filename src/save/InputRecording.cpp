/*
 * Records both pads and the timer frame by frame, or feeds such a recording back into them. Init
 * chooses the mode by which file opens, and Update then appends or consumes one record per call.
 * Records hold only changes against the pad states of the previous record, so they can be read
 * only in order from the first, with both directions starting from cleared states. Recording
 * writes each frame to a file kept open; playback walks one heap block, with an end mark planted
 * just past the data.
 */
#include "save/InputRecording.h"

#include <bit>
#include <cmath>
#include <string>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "world/Entity.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"

int16_t CInputRecording::Mode = CInputRecording::MODE_OFF;
os::File* CInputRecording::sRecordFile = nullptr;
uint8_t* CInputRecording::sPlaybackBlock = nullptr;
size_t CInputRecording::sPlaybackSize = 0;
size_t CInputRecording::sReadPosition = 0;
bool CInputRecording::sPlaybackEnded = false;
uint8_t CInputRecording::sFrameBuffer[kMaxRecordSize] = {};
CPadState CInputRecording::sPadStates[2];

namespace {

constexpr const char* kPlaybackFile = "playback.dat";
constexpr const char* kRecordFile = "record.dat";
constexpr size_t kEndMarkOffset = 8;  // the m byte of a record

// The recorded fields of a pad state by index.
int16_t CPadState::* const kFields[CInputRecording::kRecordedFields] = {
    &CPadState::LeftStickX,      &CPadState::LeftStickY,      &CPadState::RightStickX,     &CPadState::RightStickY,
    &CPadState::LeftShoulder1,   &CPadState::LeftShoulder2,   &CPadState::RightShoulder1,  &CPadState::RightShoulder2,
    &CPadState::DPadUp,          &CPadState::DPadDown,        &CPadState::DPadLeft,        &CPadState::DPadRight,
    &CPadState::Start,           &CPadState::Select,          &CPadState::FaceButton1,     &CPadState::FaceButton2,
    &CPadState::FaceButton3,     &CPadState::FaceButton4,     &CPadState::LeftStickPress,  &CPadState::RightStickPress,
};

// The order the encoder visits them in: right shoulder 1 before left shoulder 2.
constexpr int kEncodeOrder[CInputRecording::kRecordedFields] = {0,  1,  2,  3,  4,  6,  5,  7,  8,  9,
                                                                10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr int kLastStickField = 3;  // fields 0..3 are the sticks, read back signed

std::string InGameFolder(const char* name)
{
    return CFileAccess::GetRootDir() + name;
}

// Takes the pointer by reference and nulls it, so that a Shutdown after a failed write does not
// close the same file twice.
void CloseRecordFile(os::File*& file)
{
    if (file) {
        CFileAccess::CloseFile(file);
        file = nullptr;
    }
}

// Works on the raw float bits instead of rounded values, so even a drift in the last bit of a
// coordinate changes the result.
uint32_t PositionAndModelBits(const CEntity& entity)
{
    const CVector& at = entity.matrix.GetPosition();
    return std::bit_cast<uint32_t>(at.x) ^ std::bit_cast<uint32_t>(at.y) ^ std::bit_cast<uint32_t>(at.z) ^
           static_cast<uint32_t>(static_cast<int32_t>(entity.modelIndex));
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------------------------------

void CInputRecording::Init()
{
    // A recording the last level load left open is closed before its file is truncated again, so
    // that nothing it still buffers lands in the new recording.
    Shutdown();
    if (os::File* playback = CFileAccess::OpenFile(InGameFolder(kPlaybackFile).c_str(), "rb")) {
        Mode = MODE_PLAYBACK;
        LoadPlayback(playback);
        return;
    }
    // Opened for reading just to learn whether the file exists: its presence is what switches
    // recording on, and without it Mode stays off.
    os::File* existing = CFileAccess::OpenFile(InGameFolder(kRecordFile).c_str(), "rb");
    if (!existing)
        return;
    CFileAccess::CloseFile(existing);
    sRecordFile = CFileAccess::OpenFileForWriting(InGameFolder(kRecordFile).c_str());
    if (!sRecordFile) {
        TraceMessage("InputRecording: %s could not be opened for writing\n", kRecordFile);
        return;
    }
    // Set only once the file is open, since RecordFrame writes to sRecordFile without testing it.
    Mode = MODE_RECORDING;
}

void CInputRecording::Shutdown()
{
    CloseRecordFile(sRecordFile);
    delete[] sPlaybackBlock;
    sPlaybackBlock = nullptr;
    sPlaybackSize = 0;
    sReadPosition = 0;
    sPlaybackEnded = false;
    // A recording's first record is taken against cleared pads, so a playback has to start from
    // the same state or its first changes would land on leftovers.
    sPadStates[0].Clear();
    sPadStates[1].Clear();
    Mode = MODE_OFF;
}

void CInputRecording::LoadPlayback(os::File* file)
{
    sPlaybackBlock = new uint8_t[kPlaybackBlockSize]();
    // At most 149991 bytes are read, so the end mark, 8 bytes past the data, lands at 149999 at
    // the latest, the last byte of the block.
    sPlaybackSize = CFileAccess::Read(file, sPlaybackBlock, kMaxPlaybackBytes);
    // One more byte is tried because a full read alone cannot tell a file of exactly the limit
    // from a longer one.
    uint8_t beyond = 0;
    if (sPlaybackSize == kMaxPlaybackBytes && CFileAccess::Read(file, &beyond, 1) == 1)
        TraceMessage("InputRecording: %s is longer than %zu bytes; played back to there\n", kPlaybackFile,
                     kMaxPlaybackBytes);
    CFileAccess::CloseFile(file);
    // The frame that would start right after the data is the end of the recording.
    sPlaybackBlock[sPlaybackSize + kEndMarkOffset] = kEndMark;
}

// ---- per frame ----------------------------------------------------------------------------------------

void CInputRecording::Update()
{
    if (Mode == MODE_RECORDING)
        RecordFrame();
    else if (Mode == MODE_PLAYBACK)
        PlayFrame();
}

void CInputRecording::RecordFrame()
{
    CBoundedWriter record(sFrameBuffer, sizeof(sFrameBuffer));
    record.F32(CTimer::timeStep);
    record.U32(CTimer::timeInMilliseconds);
    record.U8(0);  // m and k, known once the pads are encoded
    record.U8(0);
    record.U16(ComputeSyncChecksum());
    int32_t counts[2];
    for (int pad = 0; pad < 2; ++pad) {
        const CPadState& now = CPad::ForIndex(pad)->NewState;
        counts[pad] = EncodePadState(record, sPadStates[pad], now);
        sPadStates[pad] = now;
    }
    // With 3 changes on pad 0 and 2 on pad 1 the record is 12 + 10 + 2 = 24 bytes.
    if ((counts[0] + counts[1]) % 2 != 0)
        record.Zeros(2);
    // The length has to be taken before seeking back to fill in the counts, because the seek moves
    // the position. Each count is at most 20, so m can never be mistaken for the end mark.
    const size_t size = record.Position();
    record.Seek(kEndMarkOffset);
    record.U8(static_cast<uint8_t>(counts[0]));
    record.U8(static_cast<uint8_t>(counts[1]));

    const uint32_t written = CFileAccess::Write(sRecordFile, sFrameBuffer, static_cast<uint32_t>(size));
    // After a short write the file may end in a partial record; stopping here keeps later frames
    // from being appended behind it, where a reader would misread them.
    if (written != size) {
        TraceMessage("InputRecording: writing %s failed; the recording ends\n", kRecordFile);
        CloseRecordFile(sRecordFile);
        Mode = MODE_OFF;
    }
}

// Mode stays MODE_PLAYBACK, so PlayFrame keeps running and takes its ended branch from then on.
// The position reported is the start of the offending record, as sReadPosition moves only after a
// record is accepted.
void CInputRecording::EndPlayback(const char* reason)
{
    TraceMessage("InputRecording: %s at byte %zu of %s; the playback ends\n", reason, sReadPosition, kPlaybackFile);
    sPlaybackEnded = true;
}

void CInputRecording::PlayFrame()
{
    CPad& pad0 = *CPad::ForIndex(0);
    CPad& pad1 = *CPad::ForIndex(1);
    // Tested on the block directly because the planted mark lies outside the bytes the reader
    // covers. The index stays inside the block, since sReadPosition never passes sPlaybackSize.
    if (!sPlaybackEnded && sPlaybackBlock[sReadPosition + kEndMarkOffset] == kEndMark)
        sPlaybackEnded = true;
    if (!sPlaybackEnded) {
        // The whole record is checked against the bytes read before any of it is used.
        CBoundedReader data(sPlaybackBlock, sPlaybackSize);
        data.Seek(sReadPosition);
        const float step = data.F32();
        const uint32_t time = data.U32();
        const int32_t m = data.U8();
        const int32_t k = data.U8();
        const uint16_t checksum = data.U16();
        // Must agree with the padding in RecordFrame: m = 3 and k = 2 give 10 bytes of pairs plus
        // 2 of filler, 12 in all.
        const size_t pairBytes = 2 * static_cast<size_t>(m + k) + ((m + k) % 2 != 0 ? 2 : 0);
        if (data.Failed())
            EndPlayback("a record's head runs past the data");
        else if (pairBytes > data.Remaining())
            EndPlayback("a record's changes run past the data");
        else if (!std::isfinite(step) || step < 0.0f)
            EndPlayback("a record's time step is not a finite step");
        // Asked again because the checks above may just have ended the playback; a rejected record
        // then changes neither the timer nor the pads.
        if (!sPlaybackEnded) {
            CTimer::timeInMilliseconds = time;
            CTimer::timeStep = step;
            // Each pad takes its last played state whole, then this frame's changes: the devices'
            // merge of this frame, and pad 1's clearing every frame, have no say in a playback.
            DecodePadState(data, m, sPadStates[0]);
            DecodePadState(data, k, sPadStates[1]);
            pad0.NewState = sPadStates[0];
            pad1.NewState = sPadStates[1];
            // Advances by the computed length and not by what the reader consumed, as decoding
            // leaves the filler bytes unread.
            sReadPosition += kHeadSize + pairBytes;
            // A mismatch is only reported; the playback goes on with the next record.
            if (ComputeSyncChecksum() != checksum)
                DebugOutput("Playback out of sync\n");
            return;
        }
    }
    // Once the playback has ended, pad 0 is blanked every frame while pad 1 keeps holding its last
    // played state.
    pad0.NewState.Clear();
    pad1.NewState = sPadStates[1];
}

// ---- the records' parts -------------------------------------------------------------------------------

int32_t CInputRecording::EncodePadState(CBoundedWriter& destination, const CPadState& oldState,
                                        const CPadState& newState)
{
    int32_t written = 0;
    for (const int index : kEncodeOrder) {
        const int16_t value = newState.*kFields[index];
        // The full 16-bit values are compared though only the low byte is stored: a stick at -128
        // goes out as 128, and DecodePadState restores the sign.
        if (value == oldState.*kFields[index])
            continue;
        destination.U8(static_cast<uint8_t>(index));
        destination.U8(static_cast<uint8_t>(value & 0xFF));
        ++written;
    }
    return written;
}

bool CInputRecording::DecodePadState(CBoundedReader& source, int32_t count, CPadState& pad)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t index = source.U8();
        const uint8_t value = source.U8();
        if (source.Failed())
            return false;
        // Both bytes of the pair are already consumed, so skipping it leaves the reader at the
        // next pair.
        if (index >= kRecordedFields) {
            TraceMessage("InputRecording: a change of field %d, which pads do not have, is passed over\n", index);
            continue;
        }
        // A byte of 0x80 becomes -128 in field 0 but 128 in field 4.
        pad.*kFields[index] =
            index <= kLastStickField ? static_cast<int16_t>(static_cast<int8_t>(value)) : static_cast<int16_t>(value);
    }
    return true;
}

uint16_t CInputRecording::ComputeSyncChecksum()
{
    // A pool that does not exist adds nothing. Under XOR the visiting order does not affect the
    // result, and two entities with identical bits cancel out.
    uint32_t c = 0;
    if (const CPools::CPedPool* peds = CPools::GetPedPool())
        for (int32_t slot = peds->GetSize() - 1; slot >= 0; --slot)
            if (const CPed* ped = peds->GetSlot(slot))
                c ^= PositionAndModelBits(*ped);
    if (const CPools::CVehiclePool* vehicles = CPools::GetVehiclePool())
        for (int32_t slot = vehicles->NextUsedSlot(0); slot < vehicles->GetSize(); slot = vehicles->NextUsedSlot(slot + 1))
            c ^= PositionAndModelBits(*vehicles->GetSlot(slot));
    // Folding lets the upper halves count too: 0x12345678 gives 0x5678 ^ 0x1234 = 0x444C.
    return static_cast<uint16_t>(c ^ (c >> 16));
}
