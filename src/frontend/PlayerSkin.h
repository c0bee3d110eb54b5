// CPlayerSkin: the menu's preview of the player's skin.
#pragma once

class CPlayerSkin
{
public:
    // Sets up the preview; start of the render side.
    static void Initialise();
    // Releases the preview; end of the render side.
    static void Shutdown();
    // The player-setup screen opens and closes, and draws the turning player model while open.
    // The preview model comes with the skins' own work: until then the screen shows no model.
    static void StartPreview();
    static void EndPreview();
    static void DrawPreview();
};
