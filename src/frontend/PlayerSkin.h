// CPlayerSkin: the player's skins and the menu's preview of them. A skin is a picture file that
// replaces the textures of every material of the player's model; the skins are kept as textures
// in a texture dictionary of their own, the store's slot "skin". On the player-setup page the
// menu shows the player model turning slowly in front of the camera, in the skin chosen.
//
// Skin names are file names without folder and extension. The built-in name "$$\"\"" (two dollar
// signs, two double quotes) stands for "models\generic\player.bmp"; any other name for
// "skins\<name>.bmp". Both are in the game folder.
//
// A skin's texture is counted as the kit counts textures: GetSkinTexture gives its caller one
// reference (a texture made from the picture starts with that one, a texture found in the
// dictionary gains one), and each material it is put on holds one. The dictionary itself holds
// none: while anything holds the texture it stays there and is found again without reading the
// picture; the last release takes it out and destroys it, and the next request reads the picture
// again.
#pragma once

#include <cstdint>

namespace kit {
struct Clump;
struct Texture;
}  // namespace kit

class CPlayerSkin
{
public:
    // ---- life ------------------------------------------------------------------------------------
    // Adds the slot "skin" with a new empty dictionary and one reference on it; start of the
    // render side, after the fonts and the HUD.
    static void Initialise();
    // Ends a preview still running and removes the slot; the skin textures still in its
    // dictionary leave it and live on until their last holder lets go. The preview's turn starts
    // again from 0. End of the render side.
    static void Shutdown();

    // ---- skins -----------------------------------------------------------------------------------
    // The texture of the skin, found in the dictionary or read from its picture (a BMP of 8, 24
    // or 32 bits a pixel). Null, traced, when the picture cannot be read, and for a name holding
    // a "/" or "\" (which would lead out of the skins' folder); nothing is added then.
    static kit::Texture* GetSkinTexture(const char* name);

    // ---- the player model ------------------------------------------------------------------------
    // The entry "player.dff" (any case) of "models\krv3.dir": its first sector and its length in
    // sectors. False, with both left as they were, when the directory cannot be opened or has no
    // such entry. The directory's names are read within their 24 bytes.
    static bool FindPlayerDff(uint32_t& position, uint32_t& size);
    // Reads the player model's clump out of "models\krv3.img" as the preview model. Is the
    // archive not open, it is opened for the read and every archive is closed after it; is it
    // open among the game's, it is read there. A missing entry, an entry that runs past the
    // archive, a failed read or a member without a clump leave the preview model as it was
    // (traced): the page goes on without it.
    static void LoadPlayerDff();

    // ---- the preview -----------------------------------------------------------------------------
    // The player-setup page opens: the preview model is read and draws with the player's skin,
    // the player's skin is loaded, and the field of view is 30 degrees until EndPreview.
    static void StartPreview();
    // The page closes: the preview model goes and the field of view is back as it was.
    static void EndPreview();
    // Inside the frame's drawing: the model turns 2 degrees when more than 7 ms of the real-time
    // clock have passed since its last turn, and is drawn before the camera in the scene's
    // ambient light set to 0.65 grey.
    static void DrawPreview();

    // ---- what tests read -------------------------------------------------------------------------
    static kit::Clump* GetPreviewClump() { return sPreviewClump; }
    static float GetPreviewAngle() { return sPreviewAngle; }
    static int32_t GetSkinSlot() { return sSkinSlot; }

private:
    static int32_t sSkinSlot;           // the store's slot "skin"; -1 before Initialise
    static kit::Clump* sPreviewClump;   // the player model of the preview, or null
    static bool sPreviewing;            // between StartPreview and EndPreview
    static float sSavedFieldOfView;     // the field of view when the preview started, degrees
    static float sPreviewAngle;         // the model's turn about its upright axis, degrees
    static uint32_t sLastStepTime;      // when the turn last moved on, real-time milliseconds
};
