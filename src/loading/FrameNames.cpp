/*
 * Supplies the callbacks through which the kit creates, copies, reads and writes a short text
 * field inside each frame. AttachPlugin registers them, and GetName then finds the field by asking
 * the kit for its offset on every call. The field lies within the frame's own memory, so no
 * destructor is registered.
 */
#include "loading/FrameNames.h"

#include <cstring>

#include "platform/kit/Frame.h"
#include "platform/kit/Plugin.h"
#include "platform/kit/Stream.h"

namespace {

void EmptyName(void*, void* data, int32_t)
{
    static_cast<char*>(data)[0] = '\0';
}

void CopyName(void*, void* destinationData, const void*, const void* sourceData, int32_t)
{
    char* destination = static_cast<char*>(destinationData);
    // strncpy writes no terminator when the source fills the field, hence the store after it.
    std::strncpy(destination, static_cast<const char*>(sourceData), CFrameNames::kMaxNameLength);
    destination[CFrameNames::kMaxNameLength] = '\0';
}

size_t NameLength(const void* data)
{
    return strnlen(static_cast<const char*>(data), CFrameNames::kMaxNameLength);
}

// The chunk may hold more characters than the field: the name keeps the first ones it has room
// for and the rest of the chunk is passed over.
bool ReadName(kit::Stream& stream, int32_t length, void*, void* data, int32_t)
{
    if (length < 0)
        return false;
    char* name = static_cast<char*>(data);
    // A chunk of 30 characters gives 23 to the name and skips 7, which leaves the stream at the
    // chunk's end.
    const size_t kept =
        size_t(length) < size_t(CFrameNames::kMaxNameLength) ? size_t(length) : size_t(CFrameNames::kMaxNameLength);
    if (!stream.Read(name, kept) || !stream.Skip(size_t(length) - kept)) {
        // A failed read may have left part of a name behind, so the frame goes back to an empty
        // one.
        name[0] = '\0';
        return false;
    }
    name[kept] = '\0';
    return true;
}

bool WriteName(kit::Stream& stream, int32_t, const void*, const void* data, int32_t)
{
    return stream.Write(data, NameLength(data));
}

// Uses the same count as WriteName, so the announced size matches the bytes written.
int32_t NameSize(const void*, const void* data, int32_t)
{
    return int32_t(NameLength(data));
}

int32_t NameOffset()
{
    return kit::PluginOffset(kit::ObjectType::Frame, kFrameNamesPluginId);
}

}  // namespace

bool CFrameNames::AttachPlugin()
{
    return kit::RegisterPlugin(kit::ObjectType::Frame, kNameSize, kFrameNamesPluginId, EmptyName, nullptr, CopyName) >=
               0 &&
           kit::RegisterPluginStream(kit::ObjectType::Frame, kFrameNamesPluginId, ReadName, WriteName, NameSize) >= 0;
}

char* CFrameNames::GetName(kit::Frame* frame)
{
    return static_cast<char*>(kit::PluginData(frame, NameOffset()));
}

const char* CFrameNames::GetName(const kit::Frame* frame)
{
    return static_cast<const char*>(kit::PluginData(frame, NameOffset()));
}
