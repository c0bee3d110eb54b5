#include "audio/AudioScriptObject.h"

#include "core/Debug.h"

#include "audio/GameAudio.h"
#include "core/Pools.h"

void CAudioScriptObject::Reset()
{
    sound = 125;
    position = CVector();
    audioEntity = -5;
}

// Null, like a full pool, while the pools are not made.
void* CAudioScriptObject::operator new(std::size_t) noexcept
{
    auto* pool = CPools::GetAudioScriptObjectPool();
    return pool ? pool->New() : nullptr;
}

void* CAudioScriptObject::operator new(std::size_t, PoolHandle handle) noexcept
{
    return CPools::GetAudioScriptObjectPool()->NewAt(handle);
}

void CAudioScriptObject::operator delete(void* object)
{
    CPools::GetAudioScriptObjectPool()->Delete(static_cast<CAudioScriptObject*>(object));
}

int32_t CAudioScriptObject::GetHandle(const CAudioScriptObject* object)
{
    return static_cast<int32_t>(CPools::GetAudioScriptObjectPool()->GetHandle(object));
}

CAudioScriptObject* CAudioScriptObject::AtHandle(int32_t handle)
{
    auto* pool = CPools::GetAudioScriptObjectPool();
    return pool ? pool->GetAt(static_cast<PoolHandle>(handle)) : nullptr;
}

void PlayScriptSoundAt(int32_t sound, const CVector& position)
{
    CAudioScriptObject* object = new CAudioScriptObject;
    if (!object)
        return;
    object->position = position;
    object->sound = static_cast<int16_t>(sound & 0xFF);
    object->audioEntity = -5;
    CGameAudio::PlayScriptSoundOnce(object);
}

bool CAudioScriptObject::SaveAll(uint8_t*, uint32_t, uint32_t& length)
{
    length = 0;
    return true;
}

bool CAudioScriptObject::LoadAll(const uint8_t*, uint32_t length)
{
    if (length != 0)
        TraceMessage("The script sound objects' saved block of %u bytes is not read: no script sound objects are kept\n", length);
    return length == 0;
}
