// CStreamingRecord: what the streamer knows of one streaming id, a model (0..5499) or a texture
// dictionary (5500 + slot): where its entry lies in the image archives, whether it is in memory
// or on its way, and the request flags it was asked for with.
#pragma once

#include <cstdint>

// Load states of a record.
enum eStreamingLoadState : uint8_t
{
    STREAMSTATE_NOT_LOADED = 0,  // nothing in memory, not requested
    STREAMSTATE_LOADED = 1,      // converted; counted in the memory in use
    STREAMSTATE_REQUESTED = 2,   // on the requested list
    STREAMSTATE_READING = 3,     // taken into a channel's read
    STREAMSTATE_FIRST_PART = 4,  // a big entry whose second conversion step is pending
};

// Request and keep flags of a record.
enum eStreamingFlags : uint8_t
{
    STREAMFLAGS_GAME_KEEP = 0x01,     // stays loaded until ReleaseModelKeep
    STREAMFLAGS_MISSION_KEEP = 0x02,  // stays loaded until ReleaseMissionModelKeep
    STREAMFLAGS_KEEP_REQUEST = 0x04,  // the request lasts until served; no keep once loaded
    STREAMFLAGS_PRIORITY = 0x08,      // while any priority request waits, only those are read
    STREAMFLAGS_NO_FADE = 0x10,       // an atomic or timed model shows at full opacity at once
    STREAMFLAGS_KEPT = STREAMFLAGS_GAME_KEEP | STREAMFLAGS_MISSION_KEEP,
    // Any of these makes a request outlive the frame it was made in.
    STREAMFLAGS_LASTING = STREAMFLAGS_KEPT | STREAMFLAGS_KEEP_REQUEST | STREAMFLAGS_PRIORITY,
};

struct CStreamingRecord
{
    CStreamingRecord* next = nullptr;  // requested or loaded list; null on neither
    CStreamingRecord* prev = nullptr;
    uint8_t loadState = STREAMSTATE_NOT_LOADED;
    uint8_t flags = 0;
    int16_t nextOnImage = -1;   // id whose entry follows this one in its directory, -1 none
    int32_t position = 0;       // image << 24 | sector; 0 without an archive entry
    int32_t sizeInSectors = 0;  // 2048-byte sectors; 0 without an archive entry

    bool IsOnList() const { return next != nullptr; }
    bool HasEntry() const { return sizeInSectors != 0; }
};
