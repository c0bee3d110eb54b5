// The settings file "krv3.set": written whole through a temporary file, read back field by field
// with every bound checked, in the layout the tests' own writer lays out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/InputBindings.h"
#include "core/SystemFacts.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "platform/os/Files.h"
#include "support/LanguageFileWriter.h"
#include "support/PadFixture.h"
#include "support/SettingsFileWriter.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

// The saved name that stands for the skin without a picture file. The backslashes only escape the
// quotes, so the name is four characters long. It serves both as a value stored in a file and as
// the one a refused skin falls back to.
constexpr const char* kBuiltInSkin = "$$\"\"";

// A game folder with a skins folder and a user files folder.
class SettingsTest : public test::PadWorld
{
protected:
    // The user folder handed to CFileAccess must be the "user" folder that WriteSettings and
    // SavedFile use, or the tests and the menu would work on different files. If the assertion
    // fails, gtest skips the test's body but still runs TearDown.
    void SetUp() override
    {
        PadWorld::SetUp();
        mTemp.MakeFolder("game/skins");
        mTemp.MakeFolder("user");
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path("game").c_str()));
        CFileAccess::Initialise();
        CFileAccess::SetUserFilesFolder(mTemp.Path("user").c_str());
    }
    // These are globals that outlive the test: the language test leaves a text table loaded and
    // germanGame set, and the user files folder still points into this test's temporary folder.
    // Without the clearing, the next test would start from them.
    void TearDown() override
    {
        CTextTable::Unload();
        frenchGame = germanGame = false;
        CFileAccess::SetUserFilesFolder(nullptr);
        PadWorld::TearDown();
    }

    // Goes straight to disk without the menu's own writer, so that a test can lay down cut,
    // damaged or overlong files.
    void WriteSettings(const std::string& bytes) const { mTemp.WriteFile("user/krv3.set", bytes); }
    std::string SavedFile() const { return mTemp.ReadFile("user/krv3.set"); }
    // Takes the bytes the menu would save without touching the disk. The buffer has the menu's
    // size for the file, not the tests' one, and the string is built with an explicit length
    // because the bytes include zeros, at which a plain C string would end.
    static std::string Written()
    {
        uint8_t bytes[CFrontendMenu::kSettingsFileSize];
        CFrontendMenu::WriteSettings(bytes);
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    // The bytes are given in memory order and copied, not converted, so the float has exactly this
    // bit pattern. On a little-endian machine b3 holds the sign and the top of the exponent.
    static float FloatOfBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
    {
        const uint8_t bytes[4] = {b0, b1, b2, b3};
        float value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // A file of values that are all not the defaults. The horizontal mouse speed's bytes hold a
    // carriage return, a line feed and the old end-of-file byte, which text-mode files would spoil.
    static test::SettingsFileFields Unusual()
    {
        test::SettingsFileFields f;
        f.bindings[BINDING_KEYBOARD][GO_FORWARD] = {'K', 1};
        f.bindings[BINDING_MOUSE][PED_FIREWEAPON] = {MOUSE_LEFT, 1};
        f.firstPersonAim = 1;
        // Read little-endian this is 0x3B1A0A0D, about 0.00235: a speed that passes the range
        // check, yet differs from the start's 0.0025, so a field left unread would show.
        f.mouseHorizontal = FloatOfBytes(0x0D, 0x0A, 0x1A, 0x3B);
        f.mouseVertical = 0.0017f;
        f.invertMouse = 0;
        f.mouseSteering = 0;
        f.effectsVolume = 90;
        f.musicVolume = 30;
        f.radioStation = 7;
        f.speakers = 2;
        f.provider = 3;
        f.reverb = 0;
        f.brightness = 32;  // 288
        f.drawDistance = 1.55f;
        f.subtitles = 0;
        f.wideScreen = 1;
        f.verticalSync = 0;
        f.frameLimiter = 0;
        f.videoMode = 4;
        f.trails = 0;
        f.skin = "redcoat";
        f.controlMethod = 1;
        // The language is not set here. One other than that in use would be loaded during the
        // reading, and SetUp puts no text file in the game folder.
        return f;
    }

    // As a member it lives until after TearDown, which takes its path out of CFileAccess first.
    test::TempFolder mTemp;
};

TEST_F(SettingsTest, EveryFieldIsReadAndWrittenAtItsPlace)
{
    // The picture has to be there before the load, or the saved name would give way to the
    // built-in skin. Two bytes are enough, as the load does not need a picture that can be drawn.
    mTemp.WriteFile("game/skins/redcoat.bmp", "BM");
    const test::SettingsFileFields fields = Unusual();
    const std::string file = test::WriteSettingsFile(fields);
    ASSERT_EQ(file.size(), test::kSettingsFileSize);
    WriteSettings(file);
    CFrontendMenu::LoadSettings();

    EXPECT_EQ(CInputBindings::GetBinding(GO_FORWARD, BINDING_KEYBOARD), 'K');
    EXPECT_EQ(CInputBindings::GetBinding(PED_FIREWEAPON, BINDING_MOUSE), MOUSE_LEFT);
    EXPECT_EQ(TheCamera.cameraOption, 1);
    // Compared exactly, not nearly: one byte changed on the way through the file would make a
    // different float.
    EXPECT_EQ(TheCamera.mouseLookScaleX, fields.mouseHorizontal);
    EXPECT_FLOAT_EQ(TheCamera.mouseLookScaleY, 0.0017f);
    EXPECT_EQ(CFrontendMenu::GetInvertMouse(), 0);
    EXPECT_EQ(CFrontendMenu::GetMouseSteering(), 0);
    EXPECT_EQ(CFrontendMenu::GetEffectsVolume(), 90);
    EXPECT_EQ(CFrontendMenu::GetMusicVolume(), 30);
    EXPECT_EQ(CFrontendMenu::GetRadioStation(), 7);
    EXPECT_EQ(CFrontendMenu::GetSpeakerSetting(), 2);
    EXPECT_EQ(CFrontendMenu::GetProvider3d(), 3);
    EXPECT_EQ(CFrontendMenu::GetReverbOn(), 0);
    EXPECT_EQ(CFrontendMenu::GetBrightness(), 288);
    EXPECT_FLOAT_EQ(CFrontendMenu::GetDrawDistance(), 1.55f);
    EXPECT_EQ(CFrontendMenu::GetSubtitles(), 0);
    EXPECT_EQ(CFrontendMenu::GetWideScreen(), 1);
    EXPECT_EQ(CFrontendMenu::GetPendingVerticalSync(), 0);
    EXPECT_EQ(CFrontendMenu::GetVerticalSync(), 0) << "the value read is applied at start";
    EXPECT_EQ(CFrontendMenu::GetFrameLimiter(), 0);
    EXPECT_EQ(CFrontendMenu::GetPendingVideoMode(), 4);
    // Unlike the vertical sync, the mode read is only pending: the mode in use stays 0, although 4
    // was read.
    EXPECT_EQ(CFrontendMenu::GetCurrentVideoMode(), 0);
    EXPECT_EQ(CFrontendMenu::GetTrails(), 0);
    EXPECT_STREQ(CFrontendMenu::GetSkinName(), "redcoat");
    EXPECT_EQ(CFrontendMenu::GetControlMethod(), 1);
    EXPECT_EQ(CFrontendMenu::GetLanguage(), 0);

    // Written back, the file is the same byte for byte; the video mode byte is the mode in use.
    CFrontendMenu::SetCurrentVideoMode(4);
    EXPECT_TRUE(Written() == file);

    // Saved and read again by a menu that starts afresh.
    ASSERT_TRUE(CFrontendMenu::SaveSettings());
    EXPECT_TRUE(SavedFile() == file);
    // The menu, the bindings and the camera all go back to their start, so that what Written gives
    // below comes from the saved file and not from memory. TheCamera.Init alone would not do for
    // the camera, because it keeps the player's settings; it is the menu's Reset that puts those
    // back.
    CFrontendMenu::Reset();
    CInputBindings::Reset();
    TheCamera.Init();
    CFrontendMenu::LoadSettings();
    CFrontendMenu::SetCurrentVideoMode(4);
    EXPECT_TRUE(Written() == file);
}

// The brightness starts at 256 and its field is one byte, so a load keeps the ninth bit and
// replaces the eight below it. 511 is stored as 511 & 0xFF = 255 and comes back as 256 + 255 =
// 511. Values from 256 to 511 therefore survive a save and a load.
TEST_F(SettingsTest, TheBrightnessByteReplacesOnlyTheLowByte)
{
    const struct
    {
        int saved;
        int readBack;
    } cases[] = {
        {256, 256},  // low byte 0 over the start's ninth bit
        {288, 288},
        {511, 511},
        {100, 356},  // the ninth bit of the start stays: files of this layout read as they always did
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        CFrontendMenu::Reset();
        test::SettingsFileFields fields;
        fields.brightness = uint8_t(c.saved & 0xFF);
        WriteSettings(test::WriteSettingsFile(fields));
        CFrontendMenu::LoadSettings();
        EXPECT_EQ(CFrontendMenu::GetBrightness(), c.readBack);
    }
}

// Of the values tried, -1 alone is changed, to -2; -2 and -99 are negative too but are kept as
// stored. The menu is not reset between cases, so neighbouring cases need different results: with
// two equal ones in a row, a load that ignored the field would pass unseen.
TEST_F(SettingsTest, AStoredProviderOfNoneAsksForTheDefaultAgain)
{
    const struct
    {
        int8_t stored;
        int8_t read;
    } cases[] = {{-1, -2}, {-99, -99}, {-2, -2}, {0, 0}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.stored));
        test::SettingsFileFields fields;
        fields.provider = c.stored;
        WriteSettings(test::WriteSettingsFile(fields));
        CFrontendMenu::LoadSettings();
        EXPECT_EQ(CFrontendMenu::GetProvider3d(), c.read);
    }
}

TEST_F(SettingsTest, ASavedLanguageOtherThanTheOneInUseIsLoadedAtOnce)
{
    mTemp.MakeFolder("game/TEXT");
    mTemp.WriteFile("game/TEXT/GERMAN.LNG", test::WriteLanguageFile({{"FEM_ON", u"AN"}}));
    test::SettingsFileFields fields;
    fields.language = 2;
    WriteSettings(test::WriteSettingsFile(fields));
    // The load below fetches a text table because the saved language, 2, differs from this 0.
    ASSERT_EQ(CFrontendMenu::GetLanguage(), 0);
    test::TraceCapture traces;
    CFrontendMenu::LoadSettings();
    EXPECT_EQ(CFrontendMenu::GetLanguage(), 2);
    EXPECT_EQ(std::u16string(CTextTable::Get("FEM_ON")), u"AN");
    EXPECT_TRUE(germanGame);
    EXPECT_FALSE(frenchGame);
    EXPECT_TRUE(traces.HasTrace("The previously saved language is now in use"));
}

// The saved name must match the picture's file name letter for letter, even where the file system
// itself ignores case. The menu is not reset between cases, so the second one starts with
// "redcoat" in use and shows that the load really changes the skin back.
TEST_F(SettingsTest, ASkinWhosePictureIsGoneFallsBackToTheBuiltInOne)
{
    const struct
    {
        const char* what;
        const char* file;  // in "skins", or none
        const char* saved;
        const char* kept;
    } cases[] = {
        {"the picture is there", "redcoat.bmp", "redcoat", "redcoat"},
        {"it was deleted", nullptr, "redcoat", kBuiltInSkin},
        {"only its name in other letters", "RedCoat.bmp", "redcoat", kBuiltInSkin},
        {"the built-in skin", "redcoat.bmp", kBuiltInSkin, kBuiltInSkin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both spellings are removed because they are two files where case counts. Where it does
        // not, writing over a file left from the case before would keep its old spelling, and the
        // third case would test the wrong name.
        os::RemoveFile(mTemp.Path("game/skins/redcoat.bmp").c_str());
        os::RemoveFile(mTemp.Path("game/skins/RedCoat.bmp").c_str());
        if (c.file)
            mTemp.WriteFile(std::string("game/skins/") + c.file, "BM");
        test::SettingsFileFields fields;
        fields.skin = c.saved;
        WriteSettings(test::WriteSettingsFile(fields));
        CFrontendMenu::LoadSettings();
        EXPECT_STREQ(CFrontendMenu::GetSkinName(), c.kept);
    }
}

// Here the whole file is refused, unlike a single field out of range, which is passed over alone.
// The mark that replaces the head in the third case is 26 characters long, as is the part cut off,
// so the size stays right and the head alone gives the file away.
TEST_F(SettingsTest, AFileThatIsNotASettingsFileKeepsEverySetting)
{
    test::SettingsFileFields unusual = Unusual();
    const std::string good = test::WriteSettingsFile(unusual);
    test::SettingsFileFields badBindings = unusual;
    // The low byte, 0x4B, is 'K', the key the good file has here, so a check that looked at one
    // byte only would let this binding through.
    badBindings.bindings[BINDING_KEYBOARD][GO_FORWARD] = {0x7F4B, 1};
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside its bindings", good.substr(0, 700)},
        {"marked not valid yet", "THIS FILE IS NOT VALID YET" + good.substr(26)},
        {"bindings out of range", test::WriteSettingsFile(badBindings)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFrontendMenu::Reset();
        CInputBindings::Reset();
        WriteSettings(c.bytes);
        // Made anew for each case, so that the trace of one refusal cannot pass for that of the
        // next.
        test::TraceCapture traces;
        CFrontendMenu::LoadSettings();
        // Except for the empty one, the files hold other values for the settings checked here,
        // such as brightness 288, music volume 30 and provider 3. A refusal that came after some
        // fields had been taken would show.
        EXPECT_EQ(CFrontendMenu::GetBrightness(), 256);
        EXPECT_EQ(CFrontendMenu::GetMusicVolume(), 102);
        EXPECT_EQ(CFrontendMenu::GetControlMethod(), 0);
        EXPECT_EQ(CFrontendMenu::GetProvider3d(), -99);
        EXPECT_EQ(CFrontendMenu::GetInvertMouse(), 1) << "set just before reading";
        EXPECT_EQ(CFrontendMenu::GetTrails(), 1);
        EXPECT_EQ(CInputBindings::GetBinding(GO_FORWARD, BINDING_KEYBOARD), KEY_UP);
        EXPECT_FALSE(traces.Traces().empty()) << "the refusal is traced";
    }
}

// An older or cut file gives the settings it holds whole and leaves the others as they were; a
// longer one is read for the layout's bytes.
TEST_F(SettingsTest, AFileCutShortGivesTheSettingsItHoldsAndALongerOneItsLayout)
{
    const std::string good = test::WriteSettingsFile(Unusual());
    const struct
    {
        const char* what;
        size_t size;
        // Each flag tells whether a file of this size holds the setting whole. A cut two bytes
        // into the draw distance leaves half of a four-byte float, which must count as missing:
        // 1.2 is expected, not a number made of two saved bytes and two others.
        bool bindings, mouse, volumes, drawDistance, controlMethod, language;
    } cases[] = {
        {"the bindings alone", test::kSettingsBindingsSize, true, false, false, false, false, false},
        {"up to the volumes", test::SETTINGS_RADIO_STATION, true, true, true, false, false, false},
        {"cut inside the draw distance", test::SETTINGS_DRAW_DISTANCE + 2, true, true, true, false, false, false},
        {"all but the language", good.size() - 1, true, true, true, true, true, false},
        {"whole", good.size(), true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFrontendMenu::Reset();
        CInputBindings::Reset();
        std::string bytes = good;
        bytes[test::SETTINGS_LANGUAGE] = 0;  // no text table to load here
        // The sizes are offsets in the layout: a file cut at a field's offset holds what comes
        // before that field and nothing of the field itself. The language is the last byte, so
        // size() - 1 drops just that.
        WriteSettings(bytes.substr(0, c.size));
        test::TraceCapture traces;
        CFrontendMenu::LoadSettings();
        EXPECT_EQ(CInputBindings::GetBinding(GO_FORWARD, BINDING_KEYBOARD), c.bindings ? int32_t('K') : int32_t(KEY_UP));
        EXPECT_EQ(TheCamera.mouseLookScaleY, c.mouse ? 0.0017f : 0.003f);
        EXPECT_EQ(CFrontendMenu::GetMusicVolume(), c.volumes ? 30 : 102);
        EXPECT_EQ(CFrontendMenu::GetDrawDistance(), c.drawDistance ? 1.55f : 1.2f);
        EXPECT_EQ(CFrontendMenu::GetControlMethod(), c.controlMethod ? 1 : 0);
        // The trails have no flag of their own: at each of the sizes above, the file holds both
        // them and the control method or neither.
        EXPECT_EQ(CFrontendMenu::GetTrails(), c.controlMethod ? 0 : 1);
        if (c.size < good.size()) {
            EXPECT_FALSE(traces.Traces().empty()) << "the short file is traced";
        }
    }

    // A longer file: its layout is read, what follows it is not.
    CFrontendMenu::Reset();
    std::string longer = good;
    longer[test::SETTINGS_LANGUAGE] = 0;
    // The bytes added are not zeros, so a reader that found its fields by counting back from the
    // end of the file would get 127 for the language and not 0.
    WriteSettings(longer + std::string(100, char(0x7F)));
    CFrontendMenu::LoadSettings();
    EXPECT_EQ(CFrontendMenu::GetControlMethod(), 1);
    EXPECT_EQ(CFrontendMenu::GetMusicVolume(), 30);
    EXPECT_EQ(CFrontendMenu::GetLanguage(), 0);
}

// The level load starts the camera afresh; the player's camera settings from the file outlive it,
// and the next save writes them back.
TEST_F(SettingsTest, TheCamerasSettingsOutliveTheLevelLoadsStart)
{
    test::SettingsFileFields fields;
    fields.firstPersonAim = 1;
    fields.mouseHorizontal = 0.004f;
    fields.mouseVertical = 0.001f;
    fields.drawDistance = 1.7f;
    const std::string file = test::WriteSettingsFile(fields);
    WriteSettings(file);
    CFrontendMenu::LoadSettings();
    // Stands for the level load. It comes between the load and the save, so the save below also
    // shows that the camera still holds the file's values.
    TheCamera.Init();
    EXPECT_EQ(TheCamera.cameraOption, 1);
    EXPECT_EQ(TheCamera.mouseLookScaleX, 0.004f);
    EXPECT_EQ(TheCamera.mouseLookScaleY, 0.001f);
    EXPECT_EQ(TheCamera.drawDistanceMultiplier, 1.7f);
    EXPECT_FLOAT_EQ(TheCamera.crosshairX, 0.53f) << "the rest starts afresh";
    ASSERT_TRUE(CFrontendMenu::SaveSettings());
    // The whole file can match because its video mode is left at the writer's default: a save
    // writes the mode in use, not the one read.
    EXPECT_TRUE(SavedFile() == file);

    // The menu put back to its start puts the camera's settings back with it.
    CFrontendMenu::Reset();
    EXPECT_EQ(TheCamera.cameraOption, 0);
    EXPECT_EQ(TheCamera.mouseLookScaleX, 0.0025f);
    EXPECT_EQ(TheCamera.mouseLookScaleY, 0.003f);
    EXPECT_EQ(TheCamera.drawDistanceMultiplier, 1.2f);
}

TEST_F(SettingsTest, AFieldOutOfItsRangeAloneKeepsItsValue)
{
    // Each comparison with NaN is false, so a check that asks whether a value is below the minimum
    // or above the maximum would accept it. The value has to be shown to lie inside the range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        // Spoils one field of an otherwise good file; kept then tells whether the setting still
        // has its start value, which the resets at the top of the loop have put back.
        std::function<void(test::SettingsFileFields&)> damage;
        std::function<bool()> kept;
    } cases[] = {
        {"language 7", [](auto& f) { f.language = 7; }, [] { return CFrontendMenu::GetLanguage() == 0; }},
        {"radio station 12", [](auto& f) { f.radioStation = 12; }, [] { return CFrontendMenu::GetRadioStation() == 0; }},
        {"radio station -1", [](auto& f) { f.radioStation = -1; }, [] { return CFrontendMenu::GetRadioStation() == 0; }},
        {"speakers 3", [](auto& f) { f.speakers = 3; }, [] { return CFrontendMenu::GetSpeakerSetting() == 0; }},
        {"provider -50", [](auto& f) { f.provider = -50; }, [] { return CFrontendMenu::GetProvider3d() == -99; }},
        {"control method 2", [](auto& f) { f.controlMethod = 2; }, [] { return CFrontendMenu::GetControlMethod() == 0; }},
        {"draw distance 2.5", [](auto& f) { f.drawDistance = 2.5f; },
         [] { return CFrontendMenu::GetDrawDistance() == 1.2f; }},
        {"draw distance NaN", [nan](auto& f) { f.drawDistance = nan; },
         [] { return CFrontendMenu::GetDrawDistance() == 1.2f; }},
        {"mouse speed 1.0", [](auto& f) { f.mouseHorizontal = 1.0f; },
         [] { return TheCamera.mouseLookScaleX == 0.0025f; }},
        {"mouse speed NaN", [nan](auto& f) { f.mouseVertical = nan; }, [] { return TheCamera.mouseLookScaleY == 0.003f; }},
        {"a skin name without its end", [](auto& f) { f.skinTerminated = false; },
         [] { return std::strcmp(CFrontendMenu::GetSkinName(), kBuiltInSkin) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFrontendMenu::Reset();
        TheCamera.Init();
        test::SettingsFileFields fields;
        // 55 is not the start's 102, so a load that threw the whole file away because of one bad
        // field would fail here.
        fields.musicVolume = 55;  // a field beside it, which is taken
        c.damage(fields);
        WriteSettings(test::WriteSettingsFile(fields));
        test::TraceCapture traces;
        CFrontendMenu::LoadSettings();
        EXPECT_TRUE(c.kept());
        EXPECT_EQ(CFrontendMenu::GetMusicVolume(), 55);
        // One load may trace several lines, so a single one that names the range is enough.
        bool traced = false;
        for (const std::string& trace : traces.Traces())
            traced = traced || trace.find("out of range") != std::string::npos;
        EXPECT_TRUE(traced);
    }
}

TEST_F(SettingsTest, ASaveInterruptedBeforeItsRenameLeavesTheOldFile)
{
    const std::string old = test::WriteSettingsFile(Unusual());
    WriteSettings(old);
    // What a save that stopped half way leaves: its temporary file, never the settings file.
    mTemp.WriteFile("user/krv3.set.tmp", old.substr(0, 700));
    CFrontendMenu::LoadSettings();
    EXPECT_EQ(CFrontendMenu::GetMusicVolume(), 30) << "the old file is read";

    CFrontendMenu::SetMusicVolume(64);
    ASSERT_TRUE(CFrontendMenu::SaveSettings());
    const std::string saved = SavedFile();
    // A save that added to the 700 bytes left in the temporary file would come out too long. The
    // check also makes sure that the index below is inside the string.
    ASSERT_EQ(saved.size(), test::kSettingsFileSize);
    EXPECT_EQ(uint8_t(saved[test::SETTINGS_MUSIC_VOLUME]), 64);
    EXPECT_TRUE(mTemp.ReadFile("user/krv3.set.tmp").empty()) << "the next save takes the temporary file's place";

    // A save that cannot write its temporary file leaves the old file as it was.
    mTemp.MakeFolder("user/krv3.set.tmp");
    CFrontendMenu::SetMusicVolume(10);
    // A folder cannot be opened as a file for writing, so the save fails before it reaches the
    // rename, and the settings file keeps the volume 64 while the menu holds 10.
    EXPECT_FALSE(CFrontendMenu::SaveSettings());
    EXPECT_EQ(SavedFile(), saved);
}

TEST_F(SettingsTest, TheSkinFieldHoldsNothingAfterTheName)
{
    // The longer name goes first to leave something to clear. If the second were merely copied
    // over it, "short" and its end would cover six characters, and "er long skin name" would still
    // stand behind them.
    CFrontendMenu::SetSkinName("a rather long skin name");
    CFrontendMenu::SetSkinName("short");
    const std::string bytes = Written();
    // The length is given because the closing zero belongs to the comparison; without it the
    // string would end after five letters.
    EXPECT_EQ(bytes.substr(test::SETTINGS_SKIN, 6), std::string("short\0", 6));
    // With the six bytes above this covers 256 bytes from the start of the field.
    EXPECT_EQ(bytes.substr(test::SETTINGS_SKIN + 6, 250), std::string(250, '\0'));
}

}  // namespace
