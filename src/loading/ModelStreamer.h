// CModelStreamer: loads models and texture dictionaries out of the image archives on request.
#pragma once

#include <cstdint>

class CModelStreamer
{
public:
    // Requests a model or dictionary id with the request flags (0x01 game, 0x02 mission,
    // 0x04 kept until served, 0x08 priority, 0x10 no fade-in).
    static void QueueModelLoad(int32_t id, int32_t flags);
    // Loads every requested id at once.
    static void FlushModelRequests();
    // Gives model `id` the 24-byte name `name` and requests it.
    static void ReplaceModelByName(int32_t id, const char* name, int32_t flags);
};
