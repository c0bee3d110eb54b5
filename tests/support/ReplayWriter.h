// Replay buffers and "replay.rep" files for the tests: packets of every type at their offsets,
// appended to a buffer of 100000 bytes, and files of the magic and any number of blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Vector.h"

namespace test {

// One replay buffer under construction; bytes not written stay 0 (the end-of-buffer marker).
class ReplayBufferWriter
{
public:
    ReplayBufferWriter();

    // The camera's four rows (right, forward, up, position) and the focus player's coordinates.
    ReplayBufferWriter& General(const CVector& cameraPosition, const CVector& focus, bool remote = false,
                                const CVector& forward = CVector(0.0f, 1.0f, 0.0f));
    ReplayBufferWriter& Clock(uint8_t hours, uint8_t minutes);
    ReplayBufferWriter& Weather(uint8_t oldType, uint8_t newType, float interpolation);
    ReplayBufferWriter& Timer(uint32_t milliseconds);
    // A vehicle facing +y at the position, in the colours, with health 1000 and no motion.
    ReplayBufferWriter& Vehicle(uint8_t slot, int16_t model, const CVector& position, uint8_t colour1 = 0,
                                uint8_t colour2 = 0);
    ReplayBufferWriter& NewPed(uint8_t slot, int16_t model, uint8_t pedType);
    // A ped facing +y at the position, main clip `clip` (no second or partial), no weapon.
    ReplayBufferWriter& Ped(uint8_t slot, const CVector& position, uint8_t vehicleSlotPlusOne = 0, uint8_t clip = 3,
                            uint8_t weaponModel = 255, uint8_t moveGroup = 0);
    ReplayBufferWriter& BulletTrace(uint8_t index, const CVector& start, const CVector& end);
    ReplayBufferWriter& EndOfFrame();
    // A frame of the general, clock, weather and timer packets and its end.
    ReplayBufferWriter& PlainFrame(const CVector& focus, uint32_t milliseconds);
    // Any bytes, as a packet of the writer's own making.
    ReplayBufferWriter& Raw(const std::vector<uint8_t>& bytes);
    // The next packet goes to byte `offset`.
    ReplayBufferWriter& At(uint32_t offset);

    // The last packet's first byte, to spoil it.
    uint8_t* Last() { return mBytes.data() + mLast; }
    uint32_t Offset() const { return mAt; }
    // The buffer's 100000 bytes (a packet written across its end is cut there).
    std::vector<uint8_t> Bytes() const;

private:
    uint8_t* Begin(uint32_t size);
    std::vector<uint8_t> mBytes;
    uint32_t mAt = 0;
    uint32_t mLast = 0;
};

// The magic "krv3_7f" and its 0 byte, then each block as it is (a full block is 100000 bytes; a
// shorter one makes a short last block).
std::string WriteReplayFile(const std::vector<std::vector<uint8_t>>& blocks, const char* magic = "krv3_7f");

}  // namespace test
