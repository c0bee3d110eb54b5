/*
 * Tests what the shell finds out about its machine before starting: system kind, DirectX level,
 * video memory, languages and the folder for user files. The inputs are faked at their sources,
 * through the null os version, overridden display facts, environment variables and a temporary
 * home. InitialiseAppDefaults then runs the whole probe, leaving its findings in globals and
 * refusing an unsuitable machine with one message box. OsKindFromVersion and InitialiseLanguage
 * are also called directly, to cover more combinations than the full probe needs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/SystemFacts.h"
#include "frontend/FrontendMenu.h"
#include "platform/kit/VideoModes.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "shell/AppGlobals.h"
#include "shell/ShellPlatform.h"
#include "support/EnvironmentScope.h"
#include "support/ShellFixture.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

// Sets the two locales apart: LANG stands for the system's and LC_MESSAGES for the user's. LC_ALL
// has to go because it takes precedence over both, which would make them look the same.
void SetLocales(test::EnvironmentScope& environment, const char* system, const char* user)
{
    environment.Set("LC_ALL", nullptr);
    environment.Set("LANG", system);
    environment.Set("LC_MESSAGES", user);
}

// Keeps the probe away from the real home of whoever runs the tests. The config folder is named
// but not made, so no user-dirs.dirs is found unless a test writes one, and an inherited
// XDG_DOCUMENTS_DIR is removed.
class ProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A home with a documents folder, so that the probe's user files folder lands in it.
        mFolder.MakeFolder("home/Documents");
        mEnvironment.Set("HOME", mFolder.Path("home").c_str());
        mEnvironment.Set("XDG_CONFIG_HOME", mFolder.Path("config").c_str());
        mEnvironment.Set("XDG_DOCUMENTS_DIR", nullptr);
        SetLocales(mEnvironment, "en_GB.UTF-8", "en_GB.UTF-8");
    }

    test::ShellFixture shell;
    test::TempFolder mFolder;
    test::EnvironmentScope mEnvironment;
};

}  // namespace

TEST_F(ProbeTest, SupportedSystemPassesAndTraces)
{
    test::TraceCapture traces;
    ASSERT_TRUE(InitialiseAppDefaults());
    EXPECT_EQ(gOsKind, OS_WINXP_OR_LATER);
    EXPECT_EQ(gDirectXLevel, 0x801);
    EXPECT_TRUE(traces.HasTrace("Operating System is WinXP or greater\n"));
    EXPECT_TRUE(traces.HasTrace("DirectX version 0x801\n"));
    EXPECT_TRUE(os::MessageBoxLog().empty());
    EXPECT_EQ(gAppGlobals.windowWidth, 640);
    EXPECT_EQ(gAppGlobals.windowHeight, 448);
    EXPECT_EQ(gAppGlobals.maxFps, 30);
    EXPECT_STREQ(gAppGlobals.appName, "KRV3");
    EXPECT_EQ(gAppGlobals.platform, &gPlatform);
}

// Each case spoils one fact and leaves the others acceptable, so the box shown can be put down to
// that fact. The caption is the same throughout; the body tells the kinds of refusal apart, and
// the DirectX level separates the three cases that share a body.
TEST_F(ProbeTest, RefusalsShowTheirMessageBoxes)
{
    struct Case
    {
        os::VersionInfo version;
        kit::DisplayInterfaces interfaces;
        uint64_t availableVideo;
        const char* body;
        int32_t osKind;
        int32_t directX;
    };
    // Taking away one interface at a time lowers the detected level: 0x700 without the 3D library,
    // 0x800 without the network helper, and 0 without the display library.
    kit::DisplayInterfaces no3d;
    no3d.library3d = false;
    kit::DisplayInterfaces noHelper;
    noHelper.networkHelper = false;
    kit::DisplayInterfaces noDisplay;
    noDisplay.displayLibrary = false;
    // 0xBFFFFF is one byte short of 12 MB, while the other cases have 64 MB, so memory can't be
    // what refuses them. The first case expects the DirectX level to be recorded even though the
    // system itself is refused.
    const Case cases[] = {
        {{os::PLATFORM_WIN32_WINDOWS, 4, 0}, {}, 64u << 20, "WIN_95 missing", OS_WIN95, 0x801},
        {{os::PLATFORM_WIN32_NT, 10, 0}, no3d, 64u << 20, "WIN_DX missing", OS_WINXP_OR_LATER, 0x700},
        {{os::PLATFORM_WIN32_NT, 10, 0}, noHelper, 64u << 20, "WIN_DX missing", OS_WINXP_OR_LATER, 0x800},
        {{os::PLATFORM_WIN32_NT, 10, 0}, noDisplay, 64u << 20, "WIN_DX missing", OS_WINXP_OR_LATER, 0},
        {{os::PLATFORM_WIN32_NT, 10, 0}, {}, 0xBFFFFF, "WIN_VDM missing", OS_WINXP_OR_LATER, 0x801},
    };
    for (const Case& c : cases) {
        // A fresh shell for each case empties the message box log; otherwise the count of one
        // would fail from the second case on.
        test::ShellFixture again;
        os::SetNullVersion(c.version);
        // Starting from the default facts means only the interfaces and the available memory
        // differ from a machine that passes.
        kit::DisplayFacts facts = kit::DefaultDisplayFacts();
        facts.interfaces = c.interfaces;
        facts.memory.available = c.availableVideo;
        kit::OverrideDisplayFacts(&facts);
        EXPECT_FALSE(InitialiseAppDefaults()) << c.body;
        EXPECT_EQ(gOsKind, c.osKind);
        EXPECT_EQ(gDirectXLevel, c.directX);
        ASSERT_EQ(os::MessageBoxLog().size(), 1u) << c.body;
        EXPECT_EQ(os::MessageBoxLog()[0].caption, "WIN_TTL missing");
        EXPECT_EQ(os::MessageBoxLog()[0].text, c.body);
    }
}

// The platform is weighed before the numbers: 4.0 is OS_WIN95 on one platform and OS_WINNT on the
// other. On the first, the minor version decides, with 10 and 90 both giving OS_WIN98.
TEST(OsKind, FromTheVersionRecord)
{
    EXPECT_EQ(OsKindFromVersion(os::PLATFORM_WIN32_WINDOWS, 4, 0), OS_WIN95);
    EXPECT_EQ(OsKindFromVersion(os::PLATFORM_WIN32_WINDOWS, 4, 10), OS_WIN98);
    EXPECT_EQ(OsKindFromVersion(os::PLATFORM_WIN32_WINDOWS, 4, 90), OS_WIN98);
    EXPECT_EQ(OsKindFromVersion(os::PLATFORM_WIN32_NT, 4, 0), OS_WINNT);
    EXPECT_EQ(OsKindFromVersion(os::PLATFORM_WIN32_NT, 5, 1), OS_WIN2000);
    EXPECT_EQ(OsKindFromVersion(os::PLATFORM_WIN32_NT, 6, 0), OS_WINXP_OR_LATER);
    EXPECT_EQ(OsKindFromVersion(os::PLATFORM_WIN32_NT, 10, 0), OS_WINXP_OR_LATER);
}

// The text language follows the user's locale and gSystemLanguage the system's, but the French and
// German flags can come from either: German is raised by the system locale in the second row,
// French by the user's in the third. Gore is off wherever one of those two flags is set.
TEST_F(ProbeTest, LanguageFlagsFromTheLocales)
{
    struct Case
    {
        const char* system;
        const char* user;
        bool french;
        bool german;
        bool gore;
        bool restriction;
        int32_t textLanguage;
        int32_t systemLanguage;
    };
    // The country counts as well as the language: de_AT sets the restriction and de_DE doesn't.
    // The plain C locale gives the same results as English.
    const Case cases[] = {
        {"en_US.UTF-8", "en_US.UTF-8", false, false, true, false, 0, 9},
        {"de_DE.UTF-8", "en_US.UTF-8", false, true, false, false, 0, 7},
        {"en_US.UTF-8", "fr_FR.UTF-8", true, false, false, false, 1, 9},
        {"en_US.UTF-8", "es_ES.UTF-8", false, false, true, true, 4, 9},
        {"it_IT.UTF-8", "it_IT.UTF-8", false, false, true, false, 3, 16},
        {"de_AT.UTF-8", "de_AT.UTF-8", false, true, false, true, 2, 7},
        {"C", "C", false, false, true, false, 0, 9},
    };
    for (const Case& c : cases) {
        SetLocales(mEnvironment, c.system, c.user);
        // The flags are globals carried from row to row, so each call must also clear them: the
        // German flag set by the second row has to be false again in the third.
        InitialiseLanguage();
        EXPECT_EQ(frenchGame, c.french) << c.system << " " << c.user;
        EXPECT_EQ(germanGame, c.german) << c.system << " " << c.user;
        EXPECT_EQ(gGoreEnabled, c.gore) << c.system << " " << c.user;
        EXPECT_EQ(gRegionalRestriction, c.restriction) << c.system << " " << c.user;
        EXPECT_EQ(CFrontendMenu::GetLanguage(), c.textLanguage) << c.user;
        EXPECT_EQ(gSystemLanguage, c.systemLanguage) << c.system;
    }
}

TEST_F(ProbeTest, UserFilesFolderIsMadeInTheDocumentsFolder)
{
    ASSERT_TRUE(InitialiseAppDefaults());
    const std::string expected = mFolder.Path("home/Documents/KRV3 User Files");
    EXPECT_EQ(GetUserFilesFolder(), expected);
    EXPECT_TRUE(os::FolderExists(expected.c_str()));
}

// home/Documents still exists here, so the test also shows that the entry in user-dirs.dirs wins
// over the default folder. The reader has to skip the comment and the desktop entry, and expand
// $HOME inside the quoted value.
TEST_F(ProbeTest, UserFilesFolderFollowsTheXdgDocumentsFolder)
{
    mFolder.MakeFolder("config");
    mFolder.MakeFolder("home/Dokumente");
    mFolder.WriteFile("config/user-dirs.dirs", "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    ASSERT_TRUE(InitialiseAppDefaults());
    EXPECT_EQ(GetUserFilesFolder(), mFolder.Path("home/Dokumente/KRV3 User Files"));
}

// A missing documents folder is no reason to refuse: the probe succeeds and uses the data folder
// under the game's root. The absent home must not be created along the way.
TEST_F(ProbeTest, NoDocumentsFolderFallsBackToData)
{
    mEnvironment.Set("HOME", mFolder.Path("nowhere").c_str());
    ASSERT_TRUE(InitialiseAppDefaults());
    // The root is joined to the name with no separator between them, so GetRootDir has to end in
    // one.
    EXPECT_EQ(GetUserFilesFolder(), CFileAccess::GetRootDir() + "data");
    EXPECT_FALSE(os::FolderExists(mFolder.Path("nowhere").c_str()));
}
