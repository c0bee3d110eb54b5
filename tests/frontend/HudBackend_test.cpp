// The HUD drawn on the OpenGL device with solid-colour sprites of the test's own and a map tile of
// one colour, read back from the shown frame: the weapon icon fills its rectangle, the money's
// digits show in its colour, the tile shows inside the radar's circle but not in its corners, a
// blip shows in its colour at its point; with the HUD off none of them is drawn.
#include <gtest/gtest.h>

#include <string>

#include "frontend/HudFixture.h"
#include "loading/TexDictionaryStore.h"

namespace {

class HudBackend : public test::HudFixture
{
protected:
    void SetUp() override
    {
        StartHud({{"fist", 200, 40, 40},
                  {"radardisc", 250, 250, 250, true},
                  {"radar_centre", 255, 255, 255, true},
                  {"radar_north", 255, 255, 255, true}},
                 "gl", os::BackendKind::Sdl);
        // The player in the middle of the map tile at column 4, row 3 (x and y 0..500), which then
        // fills the radar (120 units from the middle to the rim on foot).
        mPlayer.matrix.SetTranslate(250.0f, 250.0f, 0.0f);
        mFolder.WriteFile("radar28.txd", test::SolidSpriteDictionary({{"radar28", 30, 160, 70}}));
        const int32_t slot = CTexDictionaryStore::AddSlot("radar28");
        ASSERT_GE(slot, 0);
        ASSERT_TRUE(CTexDictionaryStore::LoadFromFile(slot, "radar28.txd"));
        CRadar::Initialise();
        ASSERT_EQ(CRadar::tileSlots[28], slot);
        // A yellow trace blip 60 north of the player, half way up the radar.
        const int32_t blip = CRadar::AddPositionBlip(BLIP_COORD, 250.0f, 310.0f, 0.0f, 4, BLIP_DISPLAY_BLIP_ONLY);
        CRadar::SetBlipSize(blip, 3);
        gPlayers[0].shownMoney = 8888888;
    }

    void ShownHudFrame()
    {
        SetDefaultRenderStates();
        Frame();
        Capture();
    }

    static bool Near(const kit::Rgba& p, int r, int g, int b, int tolerance = 6)
    {
        return std::abs(p.red - r) <= tolerance && std::abs(p.green - g) <= tolerance &&
               std::abs(p.blue - b) <= tolerance;
    }

    // The pixels of the box in the colour.
    int PixelsIn(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 6) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += Near(Pixel(x, y), r, g, b, tolerance);
        return count;
    }
};

TEST_F(HudBackend, TheIconTheMoneyTheMapAndABlipShowWhereTheyBelongAndNotWithTheHudOff)
{
    ShownHudFrame();
    // The fist's icon: 64 x 64 from 99 from the right, 27 down.
    EXPECT_TRUE(Near(Pixel(541 + 32, 27 + 32), 200, 40, 40)) << "the icon's middle";
    EXPECT_TRUE(Near(Pixel(541 + 4, 27 + 60), 200, 40, 40)) << "near its bottom-left corner";
    EXPECT_FALSE(Near(Pixel(541 - 4, 27 + 32), 200, 40, 40)) << "left of it";
    // The money's digits, right-justified at 110 from the right, 43 down.
    EXPECT_GT(PixelsIn(380, 40, 532, 75, 89, 115, 150, 12), 60);
    // The tile inside the circle, about the radar's middle (87, 363); not in the square's corners.
    EXPECT_TRUE(Near(Pixel(87 + 25, 363 + 10), 30, 160, 70));
    EXPECT_TRUE(Near(Pixel(87 - 30, 363 - 15), 30, 160, 70));
    EXPECT_FALSE(Near(Pixel(42, 328), 30, 160, 70)) << "the top-left corner is masked";
    EXPECT_FALSE(Near(Pixel(132, 399), 30, 160, 70)) << "the bottom-right corner is masked";
    // The blip: yellow at (87, 363 - 19), in its black frame.
    EXPECT_TRUE(Near(Pixel(87, 344), 255, 255, 0));
    EXPECT_TRUE(Near(Pixel(87 + 3, 344), 0, 0, 0)) << "the black square one pixel wider";

    // The second pad's start button hides all of it.
    PressSecondPadStart();
    ShownHudFrame();
    ASSERT_FALSE(CHud::IsOn());
    EXPECT_FALSE(Near(Pixel(541 + 32, 27 + 32), 200, 40, 40));
    EXPECT_EQ(PixelsIn(380, 40, 532, 75, 89, 115, 150, 12), 0);
    EXPECT_EQ(PixelsIn(40, 325, 134, 401, 30, 160, 70), 0);
    EXPECT_FALSE(Near(Pixel(87, 344), 255, 255, 0));
    ReleaseSecondPadStart();
}

}  // namespace
