// Kit objects the game makes and destroys again and again (the clumps, atomics and frames of the
// peds and cars that come and go) are kept when destroyed and handed out again by the next
// creation, with the room their lists had grown to, so that a game in steady state makes them
// without the heap. Private to src/platform/kit.
#pragma once

#include <vector>

namespace kit {

template <class T> class Recycled
{
public:
    // A kept object (as its owner's Keep left it) or a new default one.
    static T* Take()
    {
        std::vector<T*>& kept = Kept();
        if (kept.empty())
            return new T();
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
        kept.clear();
        kept.shrink_to_fit();
    }

private:
    // Never destroyed: objects destroyed while the program ends still find it.
    static std::vector<T*>& Kept()
    {
        static auto* kept = new std::vector<T*>();
        return *kept;
    }
};

// Frees the kept clumps, atomics and frames (Clump.cpp; the engine terminates).
void ReleaseRecycledObjects();

}  // namespace kit
