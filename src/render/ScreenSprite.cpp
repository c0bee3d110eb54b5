#include "render/ScreenSprite.h"

float CScreenSprite::recipNearClip = 1.0f;

// The kit camera's clip planes cannot be read back yet; nothing draws with the value so far.
void CScreenSprite::UpdateRecipNearClip()
{}
