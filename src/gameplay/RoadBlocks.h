// CRoadBlocks: the police road blocks.
#pragma once

class CRoadBlocks
{
public:
    // Collects the road-block path nodes; level load and map reload.
    static void Init();
    // Nothing to undo: no road blocks are kept yet.
    static void Shutdown();
    // Per-frame update; a sixteenth of the list.
    static void Update();
};
