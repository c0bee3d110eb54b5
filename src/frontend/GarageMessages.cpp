// The garages' one message on the screen. CGarages keeps the message in the gameplay room; its
// drawing needs the font and the text table of the front end, so it is defined here.
#include "gameplay/Garages.h"

#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/Messages.h"
#include "frontend/TextTable.h"
#include "render/KitHelpers.h"

namespace {

constexpr int32_t kNumberedRaise = 40;  // pixels a message with numbers stands above the plain one
constexpr int32_t kShownTextLength = 256;

}  // namespace

void CGarages::PrintMessages()
{
    const uint32_t now = CTimer::timeInMilliseconds;
    if (!(messageStartTime < now && now < messageEndTime))
        return;
    const int32_t width = GetScreenWidth();
    const int32_t height = GetScreenHeight();
    CFont::SetTextScale(1.2f, 1.5f);
    CFont::SetProportionalOn();
    CFont::SetJustifyOff();
    CFont::SetBackgroundOff();
    CFont::SetCentreLineWidth(static_cast<float>(width - 50));
    CFont::SetCentreOn();
    CFont::SetFontStyle(0);

    const float x = static_cast<float>(width / 2);
    const int32_t y = height / 2 - height * 84 / 448;
    const char16_t* text = CTextTable::Get(messageKey);
    const CRGBA shadow(0, 0, 0, 255);
    const CRGBA colour(89, 115, 150, 255);
    if (messageNumber1 < 0 && messageNumber2 < 0) {
        CFont::SetTextColour(shadow);
        CFont::DrawText(x - 2.0f, static_cast<float>(y - 2), text);
        CFont::SetTextColour(colour);
        CFont::DrawText(x, static_cast<float>(y), text);
        return;
    }
    // With numbers: both when the second is set, else the first alone.
    char16_t shown[kShownTextLength];
    if (messageNumber2 >= 0)
        CMessages::InsertNumbers(text, messageNumber1, messageNumber2, -1, -1, -1, -1, shown);
    else
        CMessages::InsertNumbers(text, messageNumber1, -1, -1, -1, -1, -1, shown);
    CFont::SetTextColour(shadow);
    CFont::DrawText(x + 2.0f, static_cast<float>(y + 2 - kNumberedRaise), shown);
    CFont::SetTextColour(colour);
    CFont::DrawText(x, static_cast<float>(y - kNumberedRaise), shown);
}
