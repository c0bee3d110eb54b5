// CClipStore: the animation clips and their groups.
#pragma once

class CClipStore
{
public:
    // Empties the clip store; level load.
    static void Init();
    // Reads "ANIM\PED.IFP" and builds the clip groups; level load.
    static void LoadClipGroups();
    // Frees every clip; game shutdown.
    static void Shutdown();
};
