// CLiftBridge: the lifting bridge and its cycle.
#pragma once

class CLiftBridge
{
public:
    // Finds the bridge's pieces among the world's entities; level load.
    static void Init();
    // Per-frame update.
    static void Update();
};
