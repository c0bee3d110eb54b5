// CInputRecording: a whole run of the game recorded as both pads' input with the frame timing,
// and played back by feeding the same input and timing into the game, which then runs the same
// way. At each level load a "playback.dat" in the game folder is played back; otherwise an
// existing "record.dat" there is overwritten with a new recording. A checksum of every ped's and
// vehicle's position, stored with each frame, tells when a playback drifts from the recorded run.
//
// The file is one record a frame, back to back, with no header (little-endian):
//   0  float   the timer's step of the frame (fiftieths of a second)
//   4  uint32  the game time in ms
//   8  uint8   m, the changes of pad 0 (255: the end of the recording)
//   9  uint8   k, the changes of pad 1
//  10  uint16  the sync checksum
//  12  m pairs for pad 0, then k for pad 1: a field index 0..19 and the low byte of its new value
//      then 2 filler bytes when m + k is odd, so that every record is a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PadState.h"

class CBoundedReader;
class CBoundedWriter;

namespace os {
struct File;
}

class CInputRecording
{
public:
    enum : int16_t
    {
        MODE_OFF = 0,
        MODE_RECORDING = 1,
        MODE_PLAYBACK = 2,
    };
    static constexpr size_t kPlaybackBlockSize = 150000;
    // The most of "playback.dat" that is read: the end mark after it still fits in the block.
    static constexpr size_t kMaxPlaybackBytes = kPlaybackBlockSize - 9;
    static constexpr size_t kHeadSize = 12;
    static constexpr int kRecordedFields = 20;  // the first 20 values of a pad state
    static constexpr uint8_t kEndMark = 255;    // an m byte of 255 ends the playback
    // The largest record: the head, a change of every field of both pads (an even count).
    static constexpr size_t kMaxRecordSize = kHeadSize + 2 * 2 * kRecordedFields;

    static int16_t Mode;  // MODE_OFF, MODE_RECORDING or MODE_PLAYBACK; the timer reads it

    // ---- lifetime -----------------------------------------------------------------------------
    // Level load: closes the recording and frees the playback of the last level load, then plays
    // back "playback.dat" of the game folder when it opens; otherwise, when "record.dat" exists
    // there, truncates it and keeps it open for recording; otherwise neither.
    static void Init();
    // Closes the recording, frees the playback, Mode off.
    static void Shutdown();

    // ---- per frame ----------------------------------------------------------------------------
    // After the pads and the timer: records the frame, or plays the next one back into the pads
    // and the timer.
    static void Update();

    // Writes one pair (index, low byte of the new value) for each field of the first 20 whose
    // value differs, in the order 0, 1, 2, 3, 4, 6, 5, 7, 8, ..., 19. The number of pairs written.
    static int32_t EncodePadState(CBoundedWriter& destination, const CPadState& oldState,
                                  const CPadState& newState);
    // Reads `count` pairs into the pad state: fields 0..3 take the byte sign-extended, 4..19 as an
    // unsigned byte; a pair whose index is above 19 is stepped over whole (traced). False, with
    // the state as far as it was read, when the pairs run past the reader's bytes.
    static bool DecodePadState(CBoundedReader& source, int32_t count, CPadState& pad);
    // The XOR of every ped's (last slot first) and then every vehicle's position x, y, z and
    // model index as 32-bit patterns, folded to 16 bits: c ^ (c >> 16).
    static uint16_t ComputeSyncChecksum();

private:
    static void LoadPlayback(os::File* file);
    static void RecordFrame();
    static void PlayFrame();
    static void EndPlayback(const char* reason);

    static os::File* sRecordFile;    // "record.dat" while recording
    static uint8_t* sPlaybackBlock;  // kPlaybackBlockSize bytes on the heap while playing back
    static size_t sPlaybackSize;     // the bytes of "playback.dat" read into the block
    static size_t sReadPosition;     // the start of the next record in the block
    static bool sPlaybackEnded;      // the end mark (or a bad record) was reached
    // Each pad's state as last recorded or played back: a frame's changes are taken against it.
    static CPadState sPadStates[2];
    static uint8_t sFrameBuffer[kMaxRecordSize];
};
