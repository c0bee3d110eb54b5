// CRoadBlocks: the police road blocks.
#pragma once

class CRoadBlocks
{
public:
    // Collects the road-block path nodes; level load and map reload.
    static void Init();
    // Per-frame update; a sixteenth of the list.
    static void Update();
};
