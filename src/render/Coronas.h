// CCoronas: the coronas: glows around lights, the sun and its reflections on wet roads.
#pragma once

class CCoronas
{
public:
    // Resets it; level load.
    static void Init();
    // Releases what it holds; game shutdown.
    static void Shutdown();
};
