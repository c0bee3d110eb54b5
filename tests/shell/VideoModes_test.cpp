#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/FrontendMenu.h"
#include "platform/kit/Kit.h"
#include "platform/kit/VideoModes.h"
#include "platform/os/Os.h"
#include "shell/AppEvents.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "support/ShellFixture.h"
#include "support/TraceCapture.h"

namespace {

constexpr uint32_t kFull = kit::VIDEO_MODE_EXCLUSIVE;

kit::DisplayFacts Facts(std::vector<kit::VideoMode> modes, uint64_t totalVideo)
{
    kit::DisplayFacts facts;
    facts.modes = std::move(modes);
    facts.memory.total = totalVideo;
    facts.memory.available = totalVideo;
    return facts;
}

std::vector<std::string> ListTexts()
{
    std::vector<std::string> texts;
    char** list = GetVideoModeList();
    for (int32_t i = 0; i < GetVideoModeCount(); ++i)
        texts.push_back(list[i] ? list[i] : "-");
    return texts;
}

class VideoModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(RegisterWindowClass(nullptr), 0);
        gPlatform.window = CreateGameWindow(nullptr);
        ASSERT_TRUE(kit::EngineInit(0x100000));
        ASSERT_TRUE(kit::EngineOpen(gPlatform.window));
    }

    test::ShellFixture shell;
};

}  // namespace

TEST_F(VideoModeTest, ListOffersFullScreenModesThatLeaveEnoughVideoMemory)
{
    // 16 MB: 640 x 480 always; 800 x 600 x 32 leaves 14.17 MB; 1024 x 768 x 32 leaves 13 MB;
    // 1280 x 1024 x 32 leaves 11 MB, too little; windowed and small modes never.
    const kit::DisplayFacts facts = Facts({{640, 448, 32, 0},
                                           {640, 480, 16, kFull},
                                           {512, 384, 16, kFull},
                                           {800, 600, 32, kFull},
                                           {1024, 768, 32, kFull},
                                           {1280, 1024, 32, kFull},
                                           {640, 480, 32, 0}},
                                          16u << 20);
    kit::OverrideDisplayFacts(&facts);
    const std::vector<std::string> expected = {"-", "640 X 480 X 16", "-", "800 X 600 X 32", "1024 X 768 X 32", "-",
                                               "-"};
    EXPECT_EQ(ListTexts(), expected);
    FreeVideoModeList();
    EXPECT_EQ(GetVideoModeCount(), 7);
}

TEST_F(VideoModeTest, FirstStartTakesThe640By480By16Mode)
{
    test::TraceCapture traces;
    ASSERT_TRUE(SelectVideoMode());
    EXPECT_EQ(GetChosenVideoMode(), 1);
    EXPECT_EQ(kit::GetCurrentVideoMode(), 1);
    EXPECT_EQ(gPlatform.fullScreen, 1);
    EXPECT_EQ(gAppGlobals.windowWidth, 640);
    EXPECT_EQ(gAppGlobals.screenHeight, 480);
    EXPECT_TRUE(traces.HasTrace("640x480x16"));
    EXPECT_TRUE(traces.HasTrace("refresh 60"));
    EXPECT_EQ(kit::GetRefreshRate(), 60);
    int width = 0, height = 0;
    os::GetClientSize(gPlatform.window, width, height);
    EXPECT_EQ(height, 480);
}

TEST_F(VideoModeTest, NoFirstStartModeIsRefused)
{
    const kit::DisplayFacts facts = Facts({{640, 448, 32, 0}, {640, 480, 32, kFull}, {800, 600, 16, kFull}}, 64u << 20);
    kit::OverrideDisplayFacts(&facts);
    EXPECT_FALSE(SelectVideoMode());
    ASSERT_EQ(os::MessageBoxLog().size(), 1u);
    EXPECT_EQ(os::MessageBoxLog()[0].text, "Cannot find 640x480 video mode");
    EXPECT_EQ(os::MessageBoxLog()[0].caption, "KRV3");
}

TEST_F(VideoModeTest, SavedModeIsTakenWhenTheListOffersIt)
{
    CFrontendMenu::SetPendingVideoMode(4);  // 800 x 600 x 32 in the stand-in's list
    ASSERT_TRUE(SelectVideoMode());
    EXPECT_EQ(GetChosenVideoMode(), 4);
    EXPECT_EQ(CFrontendMenu::GetCurrentVideoMode(), 4);
    EXPECT_EQ(gAppGlobals.screenWidth, 800);

    // A saved index the list does not offer is ignored.
    test::ShellFixture again;
    ASSERT_TRUE(kit::EngineInit(0x100000));
    ASSERT_TRUE(kit::EngineOpen(nullptr));
    CFrontendMenu::SetPendingVideoMode(99);
    ASSERT_TRUE(SelectVideoMode());
    EXPECT_EQ(GetChosenVideoMode(), 1);
}

TEST(RefreshRate, LowestOfSixtyOrMoreOrTheDefault)
{
    test::ShellFixture shell;
    kit::DisplayFacts facts = kit::DefaultDisplayFacts();
    facts.adapterModes = {{800, 600, kit::PixelFormat::X8R8G8B8, 85}, {800, 600, kit::PixelFormat::X8R8G8B8, 56},
                          {800, 600, kit::PixelFormat::X8R8G8B8, 72}, {800, 600, kit::PixelFormat::R5G6B5, 60},
                          {1024, 768, kit::PixelFormat::R5G6B5, 75},  {1024, 768, kit::PixelFormat::R5G6B5, 0}};
    kit::OverrideDisplayFacts(&facts);
    EXPECT_EQ(ChooseRefreshRate(800, 600, 32), 72);
    EXPECT_EQ(ChooseRefreshRate(800, 600, 16), 60);
    EXPECT_EQ(ChooseRefreshRate(1024, 768, 16), 0);
    EXPECT_EQ(ChooseRefreshRate(1024, 768, 32), -1);
    EXPECT_EQ(ChooseRefreshRate(640, 480, 24), -1);
}

TEST(ChangeVideoModeRun, RestartsTheKitInTheNewMode)
{
    test::ShellFixture shell;
    ASSERT_NE(RegisterWindowClass(nullptr), 0);
    gPlatform.window = CreateGameWindow(nullptr);
    ASSERT_EQ(DispatchAppEvent(AppEventStartEngine, gPlatform.window), AppEventHandled);
    gShell.engineReady = 1;
    CFrontendMenu::LoadTextures();

    ChangeVideoMode(6);  // 1024 x 768 x 32
    EXPECT_TRUE(kit::EngineStarted());
    EXPECT_EQ(kit::GetCurrentVideoMode(), 6);
    EXPECT_EQ(gAppGlobals.screenWidth, 1024);
    EXPECT_EQ(gShell.engineReady, 1);
    EXPECT_TRUE(CFrontendMenu::AreTexturesLoaded());
    EXPECT_EQ(gAppGlobals.quit, 0);

    // A mode the kit refuses ends the game with a message.
    ChangeVideoMode(99);
    EXPECT_EQ(gAppGlobals.quit, 1);
    EXPECT_FALSE(kit::EngineStarted());
    EXPECT_FALSE(CFrontendMenu::AreTexturesLoaded());
    ASSERT_EQ(os::MessageBoxLog().size(), 1u);
    EXPECT_EQ(os::MessageBoxLog()[0].text, "WIN_RSZ missing");
}
