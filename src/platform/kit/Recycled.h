// Kit objects the game makes and destroys again and again (the clumps, atomics and frames of the
// peds and cars that come and go) are kept when destroyed and handed out again by the next
// creation, with the room their lists had grown to, so that a game in steady state makes them
// without the heap. A list that runs dry grows by half of all the objects of its kind made so far:
// a game that reaches a few more live objects than ever before finds them kept, and the growth
// comes seldom. Private to src/platform/kit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/kit/Clump.h"

namespace kit {

// The room a new kept object's lists are given: the objects most frames carry, the atomics of the
// game's ped and car models.
inline void MakeRoom(Frame& frame)
{
    frame.objects.reserve(4);
}

inline void MakeRoom(Clump& clump)
{
    clump.atomics.reserve(32);
}

inline void MakeRoom(Atomic&)
{}

template <class T> class Recycled
{
public:
    static constexpr std::size_t kLeastGrowth = 16;

    // A kept object, as its owner's Keep left it.
    static T* Take()
    {
        std::vector<T*>& kept = Kept();
        if (kept.empty())
            Grow();
        T* object = kept.back();
        kept.pop_back();
        return object;
    }

    // Keeps an object its owner has destroyed and reset.
    static void Keep(T* object) { Kept().push_back(object); }

    // Frees every kept object (the engine terminates).
    static void Release()
    {
        std::vector<T*>& kept = Kept();
        for (T* object : kept)
            delete object;
        Made() -= kept.size();
        kept.clear();
        kept.shrink_to_fit();
    }

private:
    static void Grow()
    {
        std::size_t& made = Made();
        const std::size_t more = std::max(kLeastGrowth, made / 2);
        std::vector<T*>& kept = Kept();
        kept.reserve(made + more);
        for (std::size_t i = 0; i < more; ++i) {
            T* object = new T();
            MakeRoom(*object);
            kept.push_back(object);
        }
        made += more;
    }

    // Never destroyed: objects destroyed while the program ends still find it.
    static std::vector<T*>& Kept()
    {
        static auto* kept = new std::vector<T*>();
        return *kept;
    }

    // The objects made, live or kept.
    static std::size_t& Made()
    {
        static std::size_t made = 0;
        return made;
    }
};

// Frees the kept clumps, atomics and frames (Clump.cpp; the engine terminates).
void ReleaseRecycledObjects();

}  // namespace kit
