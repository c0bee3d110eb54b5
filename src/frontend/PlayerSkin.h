// CPlayerSkin: the player's skin pictures and the menu's preview of the player's skin.
#pragma once

namespace kit {
struct Texture;
}

class CPlayerSkin
{
public:
    // The texture of the skin picture of that name (the built-in picture for "$$\"\"", two
    // dollar signs and two double quotes), or null when it cannot be had. The skin pictures are
    // not read yet: every name gives null.
    static kit::Texture* GetSkinTexture(const char* name);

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
