// CPlayerSkin: the menu's preview of the player's skin.
#pragma once

class CPlayerSkin
{
public:
    // Sets up the preview; start of the render side.
    static void Initialise();
    // Releases the preview; end of the render side.
    static void Shutdown();
};
