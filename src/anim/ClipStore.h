// CClipStore: the animation clips and their groups.
#pragma once

#include <cstdint>

class CClipStore
{
public:
    static constexpr int32_t kNumClipGroups = 25;

    // Empties the clip store; level load.
    static void Init();
    // Reads "ANIM\PED.IFP" and builds the clip groups; level load.
    static void LoadClipGroups();
    // Frees every clip; game shutdown.
    static void Shutdown();

    // The name of a clip group 0..24 from the group table; null for any other group.
    static const char* GetGroupName(int32_t group);
};
