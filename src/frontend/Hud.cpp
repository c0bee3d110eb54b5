#include "frontend/Hud.h"

namespace {

constexpr int kBriefLength = 256;  // characters of the brief, its terminator included
char16_t gBrief[kBriefLength] = {};

}  // namespace

// No HUD sprite is loaded yet.
void CHud::Initialise()
{}

void CHud::Shutdown()
{}

void CHud::ReInitialise()
{
    gBrief[0] = 0;
}

void CHud::Draw()
{}

void CHud::DrawAfterFade()
{}

void CHud::ShowBrief(const char16_t* text)
{
    int length = 0;
    for (; text && text[length] != 0 && length < kBriefLength - 1; length++)
        gBrief[length] = text[length];
    gBrief[length] = 0;
}

const char16_t* CHud::GetBrief()
{
    return gBrief;
}
