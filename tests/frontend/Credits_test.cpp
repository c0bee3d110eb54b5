// The end credits: the list's order and sizes, where each line stands for a set time after the
// start on screens of two sizes, a line's entry and exit at the margins, the menu hiding them
// while their timing runs on, a restart, missing keys; and on the OpenGL device a line in its grey
// at its place, and none while the menu is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/Timer.h"
#include "frontend/Credits.h"
#include "frontend/FrontendMenu.h"
#include "frontend/HudFixture.h"
#include "frontend/TextTable.h"
#include "platform/kit/Camera.h"
#include "support/LanguageFileWriter.h"
#include "support/ScreenCamera.h"

namespace {

// The tops of the characters printed since the last call, each line's once.
std::vector<int> PrintedLineTops()
{
    CFont::FlushBatches();
    std::set<int> tops;
    for (const kit::NullDrawRecord& draw : kit::GetNullDeviceLog().draws) {
        if (draw.primitive != kit::PrimitiveType::TriList)
            continue;
        for (size_t i = 0; i + 5 < draw.screenVertices.size(); i += 6)
            tops.insert(static_cast<int>(draw.screenVertices[i].y));
    }
    kit::ClearNullDeviceDraws();
    return {tops.begin(), tops.end()};
}

class CreditsScreen : public test::HudFixture
{
protected:
    // Every line of the list prints one "I", unless `texts` is given.
    void StartCredits(const char* device, os::BackendKind backend, std::vector<test::LanguageEntry> texts = {},
                      bool allLines = true)
    {
        StartHud({}, device, backend);
        if (HasFatalFailure())
            return;
        if (allLines)
            for (const CCreditsItem& item : CCredits::items)
                if (item.key)
                    texts.push_back({item.key, u"I"});
        mFolder.MakeFolder("TEXT");
        mFolder.WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile(texts));
        CFileAccess::Initialise();
        CTextTable::Load();
        CCredits::Init();
        mCredits = true;
    }
    void TearDown() override
    {
        if (mCredits) {
            CFrontendMenu::SetVisible(false);
            CCredits::Shutdown();
            CTextTable::Unload();
            CFileAccess::Shutdown();
        }
        if (mOtherScreen) {
            TheCamera.SetRenderCamera(mCamera);
            kit::CameraDestroy(mOtherScreen);
        }
        HudFixture::TearDown();
    }

    // The game draws on a screen of that size from now on.
    void UseScreen(int width, int height)
    {
        if (width == kWidth && height == kHeight)
            return;
        mOtherScreen = test::CreateCameraLookingAlongY(width, height, kNearClip, kFarClip);
        ASSERT_NE(mOtherScreen, nullptr);
        TheCamera.SetRenderCamera(mOtherScreen);
        ASSERT_EQ(GetScreenWidth(), width);
        ASSERT_EQ(GetScreenHeight(), height);
    }

    // The credits pass at `ms` after the start (the start at game time 100,000).
    static void RenderAt(uint32_t ms)
    {
        CTimer::timeInMilliseconds = 100000 + ms;
        kit::ClearNullDeviceDraws();
        CScreenSprite::ResetBatches();
        CFont::BeginFrame();
        CCredits::Render();
    }
    static void StartAtZero()
    {
        CTimer::timeInMilliseconds = 100000;
        CCredits::Start();
    }

    bool mCredits = false;
    kit::Camera* mOtherScreen = nullptr;
};

class Credits : public CreditsScreen
{
protected:
    void SetUp() override { StartCredits("null", os::BackendKind::Null); }
};

TEST_F(Credits, TheListHoldsItsLinesAndGapsInOrder)
{
    int lines = 0, gaps = 0;
    for (const CCreditsItem& item : CCredits::items)
        (item.key ? lines : gaps)++;
    EXPECT_EQ(lines, 279);
    EXPECT_EQ(gaps, 108);

    // The first, the last and one of each size.
    struct Expected
    {
        int index;
        const char* key;  // null for a gap
        float a, b, gap;
    };
    const Expected picks[] = {
        {0, nullptr, 0, 0, 2.0f},
        {1, "CRED002", 1.0f, 1.7f, 0},                        // A
        {2, "CRED003", 1.7f, 1.7f, 0},                        // B
        {27, "CRED020", 0.82f, 1.4f, 0},                      // E
        {CCredits::kNumItems - 3, "CRED244", 1.4f, 1.4f, 0},  // C, the last line
        {CCredits::kNumItems - 2, nullptr, 0, 0, 2.0f},
        {CCredits::kNumItems - 1, nullptr, 0, 0, 2.0f},
    };
    for (const Expected& pick : picks) {
        const CCreditsItem& item = CCredits::items[pick.index];
        if (!pick.key) {
            EXPECT_EQ(item.key, nullptr) << pick.index;
            EXPECT_FLOAT_EQ(item.gap, pick.gap) << pick.index;
            continue;
        }
        ASSERT_NE(item.key, nullptr) << pick.index;
        EXPECT_STREQ(item.key, pick.key) << pick.index;
        EXPECT_FLOAT_EQ(item.scaleX, pick.a) << pick.key;
        EXPECT_FLOAT_EQ(item.scaleY, pick.b) << pick.key;
    }
    const CCreditsItem& nameLine = CCredits::items[CCredits::kNumItems - 6];
    ASSERT_NE(nameLine.key, nullptr);
    EXPECT_STREQ(nameLine.key, "CRDNAM1") << "the name's first line, before CRDNAM2, CRED243 and CRED244";

    // A range with a gap of 1 between its lines, in the D size.
    int at = -1;
    for (int i = 0; i < CCredits::kNumItems; ++i)
        if (CCredits::items[i].key && std::string(CCredits::items[i].key) == "CRED108")
            at = i;
    ASSERT_GE(at, 0);
    const char* run[] = {"CRED108", nullptr, "CRED109", nullptr, "CRED110"};
    for (int i = 0; i < 5; ++i) {
        const CCreditsItem& item = CCredits::items[at + i];
        if (run[i]) {
            ASSERT_NE(item.key, nullptr);
            EXPECT_STREQ(item.key, run[i]);
            EXPECT_FLOAT_EQ(item.scaleY, 1.0f);
        } else {
            EXPECT_EQ(item.key, nullptr);
            EXPECT_FLOAT_EQ(item.gap, 1.0f);
        }
    }
    EXPECT_EQ(CCredits::items[at + 5].key, nullptr) << "the gap of 2 after the range";
    EXPECT_FLOAT_EQ(CCredits::items[at + 5].gap, 2.0f);
}

TEST_F(Credits, LinesStandWhereTheirHeightAndTheTimeSinceTheStartPutThem)
{
    // The lines' tops run 50, 93, 186, 229, ... down the list (a line of height 1.7 is 42.5
    // rounded up to 43) to the last at 15,051. The list rises a pixel every 24 ms from the
    // screen's height + 50; a character shows only within the screen.
    struct Case
    {
        int width, height;
        uint32_t ms;
        int top, bottom, lines;  // the top-most and bottom-most lines' tops on screen, and how many
    };
    const Case cases[] = {
        {640, 448, 7152, 250, 429, 4},                                   // 298 pixels up: the first line at 548 - 298
        {640, 448, 100000, 22, 423, 8}, {640, 448, 368376, 25, 200, 6},  // the last line at 200
        {800, 600, 9600, 300, 572, 5},  {800, 600, 100000, 2, 575, 12},
        {800, 600, 374424, 30, 100, 3},  // the last line at 100
    };
    for (const Case& c : cases) {
        UseScreen(c.width, c.height);
        if (HasFatalFailure())
            return;
        StartAtZero();
        RenderAt(c.ms);
        const std::vector<int> tops = PrintedLineTops();
        ASSERT_EQ(static_cast<int>(tops.size()), c.lines) << c.width << " at " << c.ms;
        EXPECT_EQ(tops.front(), c.top) << c.width << " at " << c.ms;
        EXPECT_EQ(tops.back(), c.bottom) << c.width << " at " << c.ms;
        if (mOtherScreen) {
            TheCamera.SetRenderCamera(mCamera);
            kit::CameraDestroy(mOtherScreen);
            mOtherScreen = nullptr;
        }
    }
    // Once the last line is gone nothing shows.
    StartAtZero();
    RenderAt((15051 + 498) * 24);
    EXPECT_TRUE(PrintedLineTops().empty());
}

TEST_F(Credits, ALineEntersFiftyPixelsBelowTheScreenAndLeavesFiftyAboveIt)
{
    // At 640 x 448 a line at height h stands at h + 498 - scroll.
    struct Case
    {
        int32_t height;
        uint32_t scroll;
        bool shown;
    };
    const Case cases[] = {
        {0, 0, false},       // at 498
        {0, 1, true},        // at 497
        {0, 547, true},      // at -49
        {0, 548, false},     // at -50
        {0, 100000, false},  // far above the screen, not wrapped round below it
        {200, 200, false},   // 200 down the list: 200 more pixels, 4.8 s later
        {200, 201, true},   {200, 747, true}, {200, 748, false},
    };
    for (const Case& c : cases) {
        int32_t height = c.height;
        EXPECT_EQ(CCredits::DrawLine(1.0f, 1.7f, u"I", height, c.scroll), c.shown)
            << "height " << c.height << " scroll " << c.scroll;
        EXPECT_EQ(height, c.height + 43) << "a line of 1.7 takes 43 pixels, shown or not";
    }
    PrintedLineTops();
    int32_t height = 10;
    CCredits::SkipSpace(1.5f, height);
    EXPECT_EQ(height, 48) << "37.5 rounded up";
    CCredits::SkipSpace(2.0f, height);
    EXPECT_EQ(height, 98);
}

TEST_F(Credits, TheMenuHidesThemButTheirTimeRunsOnAndAStopThenAStartBeginsAgain)
{
    StartAtZero();
    CFrontendMenu::SetVisible(true);
    RenderAt(7152);
    EXPECT_TRUE(PrintedLineTops().empty()) << "hidden under the menu";
    CFrontendMenu::SetVisible(false);
    RenderAt(7152);
    std::vector<int> tops = PrintedLineTops();
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.front(), 250) << "where they would have been anyway";

    CCredits::Stop();
    EXPECT_TRUE(CCredits::IsStopped());
    RenderAt(8000);
    EXPECT_TRUE(PrintedLineTops().empty());
    CTimer::timeInMilliseconds = 500000;
    CCredits::Start();
    EXPECT_FALSE(CCredits::IsStopped());
    CCredits::Render();
    EXPECT_TRUE(PrintedLineTops().empty()) << "from the bottom again";
    CTimer::timeInMilliseconds = 500000 + 7152;
    CScreenSprite::ResetBatches();
    CFont::BeginFrame();
    CCredits::Render();
    tops = PrintedLineTops();
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(tops.front(), 250);

    CCredits::Init();
    EXPECT_TRUE(CCredits::IsStopped());
}

class CreditsMissingKeys : public CreditsScreen
{
protected:
    void SetUp() override { StartCredits("null", os::BackendKind::Null, {{"CRED003", u"I"}}, false); }
};

TEST_F(CreditsMissingKeys, AMissingKeyPrintsTheTableTextForItAndTheWalkGoesOn)
{
    StartAtZero();
    RenderAt(7152);
    CFont::FlushBatches();
    EXPECT_GT(CharactersIn(220, 220, 220), 4 * 10) << "the missing keys print their words";
    const std::vector<int> tops = PrintedLineTops();
    EXPECT_EQ(tops, (std::vector<int>{250, 293, 386, 429})) << "each line, missing or not, at its place";
}

// ---- on the OpenGL device ---------------------------------------------------------------------------

// A font whose every cell is solid white; the first line alone has a text ("*" prints nothing).
class CreditsBackend : public CreditsScreen
{
protected:
    void SetUp() override
    {
        std::vector<test::LanguageEntry> texts;
        for (const CCreditsItem& item : CCredits::items)
            if (item.key && std::string(item.key) != "CRED002")
                texts.push_back({item.key, u"*"});
        texts.push_back({"CRED002", u"I"});
        StartCredits("gl", os::BackendKind::Sdl, texts, false);
        if (HasFatalFailure())
            return;
        UseSolidFonts();
    }

    struct Box
    {
        int left = 10000, top = 10000, right = -1, bottom = -1, count = 0;
        void Add(int x, int y)
        {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            ++count;
        }
    };
    // The pixels brighter than the grey behind them.
    Box LitPixels() const
    {
        Box box;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y).red > 100)
                    box.Add(x, y);
        return box;
    }
    void FrameOnGrey(uint32_t ms)
    {
        kit::CameraClear(mCamera, kit::Rgba{60, 60, 60, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        RenderAt(ms);
        Capture();
    }
};

TEST_F(CreditsBackend, TheFirstLineShowsInItsGreyCentredOnItsPlaceAndNotUnderTheMenu)
{
    ASSERT_NE(CFont::sprites[2].texture, nullptr);
    StartAtZero();
    FrameOnGrey(7152);  // the first line's top at 250
    const Box lit = LitPixels();
    ASSERT_GT(lit.count, 50);
    // Centred: the character starts a little left of the middle (its solid cell reaches past
    // its advance on the right).
    EXPECT_LT(lit.left, 320) << "centred";
    EXPECT_GT(lit.left, 300) << "centred";
    EXPECT_GT(lit.right, 320);
    EXPECT_NEAR(lit.top, 250, 1);
    EXPECT_GE(lit.bottom - lit.top, 30) << "1.7 times the font's height";
    // (220, 220, 220) at alpha 220 over the grey of 60.
    const kit::Rgba middle = Pixel((lit.left + lit.right) / 2, (lit.top + lit.bottom) / 2);
    for (int channel : {int(middle.red), int(middle.green), int(middle.blue)})
        EXPECT_NEAR(channel, 220 * 220 / 255.0 + 60 * 35 / 255.0, 1.5);

    CFrontendMenu::SetVisible(true);
    FrameOnGrey(7152);
    EXPECT_EQ(LitPixels().count, 0) << "nothing while the menu is up";
}

}  // namespace
