// CEntityWatchPool: the nodes through which entities clear the pointers that others keep to them.
#pragma once

class CEntityWatchPool
{
public:
    // Puts every node on the free list; level load.
    static void Init();
};
