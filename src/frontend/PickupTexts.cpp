// The labels above pickup objects: a shop's price or "STOCK", a bonus pickup's vehicle name.
// CPickups keeps the labels in the gameplay room; printing them needs the font and the text table
// of the front end, so it is defined here.
#include <algorithm>
#include <cstdio>

#include "frontend/Font.h"
#include "frontend/TextTable.h"
#include "gameplay/Pickups.h"
#include "render/KitHelpers.h"

void CPickups::DrawPickupTexts()
{
    for (int32_t i = 0; i < numTexts; i++) {
        const CPickupText& entry = texts[i];
        char16_t shown[32];
        const char16_t* text = shown;
        if (entry.bonusNumber == 0) {
            char ascii[32];
            if (entry.outOfStock)
                std::snprintf(ascii, sizeof(ascii), "STOCK");
            else
                std::snprintf(ascii, sizeof(ascii), "$%d", prices[std::clamp(entry.weaponIndex, 0, kNumWeaponIndices - 1)]);
            AsciiToWide(ascii, shown);
        } else if (entry.bonusNumber <= kNumBonusNames) {
            text = CTextTable::Get(bonusNameKeys[entry.bonusNumber - 1]);
        } else {
            continue;  // no vehicle has that number
        }
        CFont::SetProportionalOn();
        CFont::SetBackgroundOff();
        CFont::SetTextScale(std::min(1.0f, entry.sizeX * 0.01f), std::min(1.0f, entry.sizeY * 0.01f));
        CFont::SetCentreOn();
        CFont::SetCentreLineWidth(static_cast<float>(GetScreenWidth()));
        CFont::SetJustifyOff();
        CFont::SetBoxFitsTextOff();
        CFont::SetFontStyle(0);
        CFont::SetTextColour(entry.colour);
        CFont::DrawText(entry.x, entry.y, text);
    }
    numTexts = 0;
}
