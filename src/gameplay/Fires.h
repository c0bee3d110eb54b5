// CFires: the fires burning in the world and on peds and vehicles.
#pragma once

class CFires
{
public:
    // Per-frame update.
    static void Update();
};
