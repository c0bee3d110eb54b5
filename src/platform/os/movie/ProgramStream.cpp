#include "platform/os/movie/ProgramStream.h"

#include <algorithm>
#include <cstring>

namespace os::movie {

namespace {

constexpr uint8_t kPackStart = 0xBA;
constexpr uint8_t kProgramEnd = 0xB9;
constexpr uint8_t kSystemHeader = 0xBB;
constexpr size_t kReadChunk = 64 * 1024;
constexpr int kMaxStuffing = 16;  // MPEG-1 allows at most 16 stuffing bytes in a packet header

uint64_t ReadTimeStamp(const uint8_t* p)
{
    return (uint64_t(p[0] >> 1) & 7) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 | uint64_t(p[3]) << 7 |
           uint64_t(p[4] >> 1);
}

// Finds the payload of an audio or video packet of `size` bytes (the 6-byte packet start
// included). False when the header runs past the packet or makes no sense.
bool ParsePacketHeader(const uint8_t* packet, size_t size, StreamPacket& out)
{
    size_t p = 6;
    if (p >= size)
        return false;
    if ((packet[p] & 0xC0) == 0x80) {
        // MPEG-2: flags, header length, then the optional fields.
        if (p + 3 > size)
            return false;
        const bool hasPts = (packet[p + 1] & 0x80) != 0;
        const size_t headerLength = packet[p + 2];
        if (p + 3 + headerLength > size)
            return false;
        if (hasPts && headerLength >= 5) {
            out.hasPts = true;
            out.pts = ReadTimeStamp(packet + p + 3);
        }
        p += 3 + headerLength;
    } else {
        // MPEG-1: stuffing, an optional buffer size, then the time stamps or a lone 0x0F.
        int stuffing = 0;
        while (p < size && packet[p] == 0xFF && stuffing < kMaxStuffing) {
            ++p;
            ++stuffing;
        }
        if (p < size && (packet[p] & 0xC0) == 0x40)
            p += 2;
        if (p >= size)
            return false;
        const uint8_t marker = packet[p] & 0xF0;
        if (marker == 0x20 || marker == 0x30) {
            const size_t fields = marker == 0x20 ? 5 : 10;
            if (p + fields > size)
                return false;
            out.hasPts = true;
            out.pts = ReadTimeStamp(packet + p);
            p += fields;
        } else if (packet[p] == 0x0F) {
            ++p;
        } else {
            return false;
        }
    }
    out.data = packet + p;
    out.size = size - p;
    return true;
}

}  // namespace

ProgramStreamReader::ProgramStreamReader(ByteSource& source) : mSource(source)
{}

bool ProgramStreamReader::Ensure(size_t count)
{
    if (Available() >= count)
        return true;
    if (mPos > 0) {
        std::memmove(mBuffer.data(), mBuffer.data() + mPos, Available());
        mEnd -= mPos;
        mPos = 0;
    }
    while (Available() < count && !mSourceEnded) {
        const size_t want = std::max(count - Available(), kReadChunk);
        if (mBuffer.size() < mEnd + want)
            mBuffer.resize(mEnd + want);
        const size_t got = mSource.Read(mBuffer.data() + mEnd, want);
        if (got == 0)
            mSourceEnded = true;
        mEnd += got;
        mBytesRead += got;
    }
    return Available() >= count;
}

bool ProgramStreamReader::SkipPackHeader()
{
    if (!Ensure(5)) {
        mCut = true;
        return false;
    }
    size_t length = 0;
    const uint8_t kind = mBuffer[mPos + 4];
    if ((kind & 0xC0) == 0x40) {
        // MPEG-2 pack: 14 bytes and up to 7 stuffing bytes.
        if (!Ensure(14)) {
            mCut = true;
            return false;
        }
        length = 14 + (mBuffer[mPos + 13] & 7);
    } else if ((kind & 0xF0) == 0x20) {
        length = 12;  // MPEG-1 pack
    } else {
        return false;
    }
    if (!Ensure(length)) {
        mCut = true;
        return false;
    }
    mPos += length;
    return true;
}

bool ProgramStreamReader::Next(StreamPacket& out)
{
    while (!mFinished) {
        if (!Ensure(4)) {
            mFinished = true;
            break;
        }
        const uint8_t* b = mBuffer.data() + mPos;
        if (b[0] != 0 || b[1] != 0 || b[2] != 1) {
            // Before the first pack only zero bytes may come; later the reader looks for the next
            // start code, past whatever damage lies between.
            if (!mSawPack && b[0] != 0) {
                mFinished = true;
                break;
            }
            ++mPos;
            continue;
        }
        const uint8_t id = b[3];
        if (!mSawPack && id != kPackStart) {
            mFinished = true;
            break;
        }
        if (id == kProgramEnd) {
            mFinished = true;
            break;
        }
        if (id == kPackStart) {
            if (!SkipPackHeader()) {
                // A cut-off pack header ends the data; a damaged one is stepped over.
                if (mCut || !mSawPack) {
                    mFinished = true;
                    break;
                }
                mPos += 4;
                continue;
            }
            mSawPack = true;
            continue;
        }
        if (id < kSystemHeader) {
            // A start code of an elementary stream outside any packet: not ours to read.
            mPos += 4;
            continue;
        }
        if (!Ensure(6)) {
            mCut = true;
            mFinished = true;
            break;
        }
        const size_t total = 6 + (size_t(mBuffer[mPos + 4]) << 8 | mBuffer[mPos + 5]);
        const bool whole = Ensure(total);
        const size_t size = std::min(total, Available());
        const uint8_t* packet = mBuffer.data() + mPos;
        mPos += size;
        if (!whole) {
            mCut = true;
            mFinished = true;
        }
        // The system header: rate bound (3 bytes), then the audio bound in the top 6 bits.
        if (id == kSystemHeader && size >= 10)
            mAudioBound = packet[9] >> 2;
        if (!IsVideoStream(id) && !IsAudioStream(id))
            continue;
        StreamPacket parsed;
        parsed.streamId = id;
        if (!ParsePacketHeader(packet, size, parsed))
            continue;
        out = parsed;
        return true;
    }
    return false;
}

}  // namespace os::movie
