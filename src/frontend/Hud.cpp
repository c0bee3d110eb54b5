#include "frontend/Hud.h"

#include "frontend/Messages.h"

namespace {

char16_t gBrief[CHud::kBriefLength] = {};
char16_t gPagerText[CHud::kPagerTextLength] = {};
char16_t gBigMessages[CHud::kNumBigMessageStyles][CHud::kBigMessageLength] = {};
bool gHudOn = true;

bool ValidStyle(int32_t style)
{
    return style >= 0 && style < CHud::kNumBigMessageStyles;
}

}  // namespace

// No HUD sprite is loaded yet.
void CHud::Initialise()
{
    gHudOn = true;
    ClearTexts();
}

void CHud::Shutdown()
{}

void CHud::ReInitialise()
{
    ClearTexts();
}

void CHud::Draw()
{}

void CHud::DrawAfterFade()
{}

void CHud::ShowBrief(const char16_t* text)
{
    CMessages::WideCopyLimited(gBrief, text ? text : u"", kBriefLength);
}

void CHud::ShowPagerText(const char16_t* text)
{
    CMessages::WideCopyLimited(gPagerText, text ? text : u"", kPagerTextLength);
}

void CHud::ShowBigMessage(const char16_t* text, int32_t style)
{
    if (ValidStyle(style))
        CMessages::WideCopyLimited(gBigMessages[style], text ? text : u"", kBigMessageLength);
}

void CHud::ClearTexts()
{
    gBrief[0] = 0;
    gPagerText[0] = 0;
    for (char16_t(&message)[kBigMessageLength] : gBigMessages)
        message[0] = 0;
}

const char16_t* CHud::GetBrief()
{
    return gBrief;
}

const char16_t* CHud::GetPagerText()
{
    return gPagerText;
}

const char16_t* CHud::GetBigMessage(int32_t style)
{
    return ValidStyle(style) ? gBigMessages[style] : u"";
}

bool CHud::IsOn()
{
    return gHudOn;
}
