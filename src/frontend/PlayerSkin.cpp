#include "frontend/PlayerSkin.h"

// The preview is not built yet.
void CPlayerSkin::Initialise()
{}

void CPlayerSkin::Shutdown()
{}

void CPlayerSkin::StartPreview()
{}

void CPlayerSkin::EndPreview()
{}

void CPlayerSkin::DrawPreview()
{}

kit::Texture* CPlayerSkin::GetSkinTexture(const char*)
{
    return nullptr;
}
