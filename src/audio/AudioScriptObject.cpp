#include "audio/AudioScriptObject.h"

#include "core/Pools.h"

void CAudioScriptObject::Reset()
{
    sound = 125;
    position = CVector();
    audioEntity = -5;
}

void* CAudioScriptObject::operator new(std::size_t) noexcept
{
    return CPools::GetAudioScriptObjectPool()->New();
}

void* CAudioScriptObject::operator new(std::size_t, PoolHandle handle) noexcept
{
    return CPools::GetAudioScriptObjectPool()->NewAt(handle);
}

void CAudioScriptObject::operator delete(void* object)
{
    CPools::GetAudioScriptObjectPool()->Delete(static_cast<CAudioScriptObject*>(object));
}
