// Saved games: the format's padding and name rules, the files a load refuses before it changes
// anything, and the sample city saved and loaded back as the menu and the game's loop do it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Clock.h"
#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "gameplay/Stats.h"
#include "peds/Gangs.h"
#include "platform/os/Files.h"
#include "render/Weather.h"
#include "sampledata/SampleData.h"
#include "sampledata/Script.h"
#include "save/SaveGame.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "shell/EnginePlugins.h"
#include "support/GameFixture.h"
#include "support/LanguageFileWriter.h"
#include "support/SampleCourier.h"
#include "support/SaveFileWriter.h"
#include "support/TempFolder.h"

namespace {

TEST(SavePaddingTest, TheBlocksAreBroughtUpToTheFormatsSize)
{
    const struct
    {
        uint32_t total;
        std::vector<uint32_t> blocks;
    } cases[] = {
        {100000, {55000, 46728}},
        {0, {55000, 55000, 55000, 36728}},
        {201720, {8}},
        {201724, {4}},  // 4 short still takes a block, or the check would read the sum as a length
        {201728, {}},
        {201800, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        uint32_t sizes[4] = {};
        const int32_t count = SavePaddingSizes(c.total, sizes);
        EXPECT_EQ(std::vector<uint32_t>(sizes, sizes + count), c.blocks);
    }
}

TEST(GangBlockTest, TheNineRecordsComeBackAndAShortBlockChangesNothing)
{
    CGangs::Initialise();
    CGangs::gangs[0] = {150, 1, 9, -2, 3, 5};
    CGangs::gangs[8].pedModelOverride = 0;
    uint8_t block[CGangs::kSaveBlockSize + 8] = {};
    uint32_t length = 0;
    ASSERT_FALSE(CGangs::Save(block, CGangs::kSaveBlockSize - 1, length));
    ASSERT_TRUE(CGangs::Save(block, sizeof block, length));
    ASSERT_EQ(length, 152u);
    EXPECT_EQ(std::memcmp(block, "GNG", 4), 0);
    EXPECT_EQ(CBoundedReader(block + 4, 4).U32(), 144u);

    CGangs::Shutdown();
    EXPECT_FALSE(CGangs::Load(block, 151));
    EXPECT_EQ(CGangs::gangs[0].vehicleModel, 121) << "the short block changed nothing";
    ASSERT_TRUE(CGangs::Load(block, length));
    EXPECT_EQ(CGangs::gangs[0].vehicleModel, 150);
    EXPECT_EQ(CGangs::gangs[0].pedModelOverride, 1);
    EXPECT_EQ(CGangs::gangs[0].spareByte, 9);
    EXPECT_EQ(CGangs::gangs[0].spareHalf, -2);
    EXPECT_EQ(CGangs::gangs[0].weapon1, 3);
    EXPECT_EQ(CGangs::gangs[0].weapon2, 5);
    EXPECT_EQ(CGangs::gangs[8].pedModelOverride, 0);
    EXPECT_EQ(CGangs::gangs[8].vehicleModel, -1);
    CGangs::Shutdown();
}

// A game folder for the text table and a user folder for the slots.
class SaveFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::SetCurrentFolder(mGame.Path().c_str()));
        CFileAccess::Initialise();
        SetSaveFolderPrefix(mUser.Path().c_str());
        CStats::Init();
    }

    void TearDown() override
    {
        SetSaveFolderPrefix("");
        ScanSaveSlots();
        CTextTable::Unload();
        CStats::Shutdown();
        SaveResult = 0;
        CGameLevel::SetCurrentLevel(0);
    }

    void LoadTexts(const std::vector<test::LanguageEntry>& texts)
    {
        mGame.MakeFolder("TEXT");
        mGame.WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile(texts));
        CTextTable::Load();
    }

    test::TempFolder mGame;
    test::TempFolder mUser;
};

TEST_F(SaveFileTest, TheNameIsTheLastMissionsTextCutAfter22Characters)
{
    LoadTexts({{"M22", u"Twenty-two characters!"}, {"M23", u"Twenty-three characters"}, {"M1", u"Short"}});
    const struct
    {
        const char* key;
        std::u16string name;
    } cases[] = {
        {"M22", u"Twenty-two characters!"},
        {"M23", u"Twenty-three chara..."},
        {"M1", u"Short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::strcpy(CStats::lastMissionPassedName, c.key);
        char16_t name[24];
        std::memset(name, 0x55, sizeof name);
        MakeSaveName(name);
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(name[23], 0);
    }
}

TEST_F(SaveFileTest, DeletingASlotWithoutAFileSucceeds)
{
    EXPECT_TRUE(DeleteSaveSlot(4));
    EXPECT_EQ(SaveResult, 0);
    mUser.WriteFile("KRV3sf5.b", test::WriteSaveFile(test::SaveFileFields()));
    EXPECT_TRUE(DeleteSaveSlot(4));
    EXPECT_FALSE(CheckSlotForLoad(4)) << "the file is gone";
}

// Damages a save file the writer made; the check before the load refuses each.
TEST_F(SaveFileTest, ADamagedFileFailsTheCheckAndNothingIsLoaded)
{
    test::SaveFileFields fields;
    fields.scriptState.assign(40, 7);
    fields.blocks.assign(19, std::vector<uint8_t>(100, 1));
    const std::string good = test::WriteSaveFile(fields);
    // Block n's outer length word, from the writer's layout.
    std::vector<size_t> blockAt = {0};
    for (int block = 1; block < 20; ++block)
        blockAt.push_back(blockAt.back() + 4 + CBoundedReader(good.data() + blockAt.back(), 4).U32());

    const auto word = [](std::string& file, size_t at, uint32_t value) {
        CBoundedWriter(file.data() + at, 4).U32(value);
    };
    struct Case
    {
        std::string what;
        std::string file;
    };
    std::vector<Case> cases;
    {
        std::string file = good;
        file[file.size() - 1] ^= 1;
        cases.push_back({"the sum", file});
    }
    for (int block = 0; block < 20; ++block)
        cases.push_back({"cut at block " + std::to_string(block + 1), good.substr(0, blockAt[block] + 6)});
    {
        std::string file = good;
        word(file, blockAt[3], 60000);
        cases.push_back({"an outer length of 60000", file});
        file = good;
        word(file, blockAt[3] + 4, 101);
        cases.push_back({"an owner's length past its block", file});
        file = good;
        word(file, 4 + 188, 45);
        cases.push_back({"the scripts' length past block 1", file});
        file = good;
        word(file, 4 + 68, 0);
        cases.push_back({"level 0", file});
        file = good;
        word(file, 4 + 68, 4);
        cases.push_back({"level 4", file});
        file = good;
        word(file, 4 + 136, 9);
        cases.push_back({"old weather 9", file});
        file = good;
        word(file, 4 + 144, 4);
        cases.push_back({"forced weather 4", file});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The damage is summed in, so that only the fault itself fails the check.
        if (c.what != "the sum" && c.what.rfind("cut", 0) != 0) {
            uint32_t sum = 0;
            for (size_t i = 0; i + 4 < c.file.size(); ++i)
                sum += static_cast<uint8_t>(c.file[i]);
            word(c.file, c.file.size() - 4, sum);
        }
        mUser.WriteFile("KRV3sf3.b", c.file);
        CGameLevel::SetCurrentLevel(2);
        EXPECT_FALSE(CheckSlotForLoad(2));
        EXPECT_EQ(SaveResult, 7);
        EXPECT_FALSE(ReadSlotLevelAndCamera());
        EXPECT_FALSE(ReadSaveGame());
        EXPECT_EQ(CGameLevel::GetCurrentLevel(), 2) << "nothing was read";
    }

    // The undamaged file checks, and a level of 3 and a forced weather of none are sound.
    std::string file = good;
    word(file, 4 + 68, 3);
    word(file, 4 + 144, 0xFFFF);
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < file.size(); ++i)
        sum += static_cast<uint8_t>(file[i]);
    word(file, file.size() - 4, sum);
    mUser.WriteFile("KRV3sf3.b", file);
    EXPECT_TRUE(CheckSlotForLoad(2));
    EXPECT_EQ(SaveResult, 0);
}

// The sample city, played until its mission is passed, saved from the menu's slot and loaded back
// as the game's loop loads a saved game.
class SaveGameCityTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        mFolder.MakeFolder("user");
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        SetSaveFolderPrefix(mFolder.Path("user").c_str());
    }

    void TearDown() override
    {
        CFrontendMenu::SetLoadRequested(false);
        SetSaveFolderPrefix("");
        ScanSaveSlots();
        SaveResult = 0;
        CTextTable::Unload();
        GameFixture::TearDown();
    }

    // A game frame 33 ms after the last.
    static void Frame()
    {
        os::AdvanceNullTime(33);
        RunGameFrame(false);
    }

    // The courier run started: the player steps into its contact's marker and game frames run
    // until the run is loaded.
    void StartTheMission()
    {
        std::string error;
        ASSERT_TRUE(test::AssembleScript(sample::SampleMainScript(), mScript, error)) << error;
        test::StepIntoCourierContact();
        for (int frame = 0; frame < 200 && !CTheScripts::missionLoaded; ++frame)
            Frame();
        ASSERT_TRUE(CTheScripts::missionLoaded);
        // The run's first pass names its taxi.
        for (int frame = 0; frame < 30; ++frame)
            Frame();
        ASSERT_NE(test::CourierTaxi(mScript), nullptr);
    }

    // The courier run played through quickly: started, the player put in its taxi and the taxi
    // stood at the drop point, game frames until the run has ended.
    void PlayUntilTheMissionIsPassed()
    {
        if (!CTheScripts::missionLoaded) {
            ASSERT_NO_FATAL_FAILURE(StartTheMission());
        }
        test::SeatPlayerAtWheel(test::CourierTaxi(mScript));
        for (int frame = 0; frame < 10; ++frame)
            Frame();
        test::ParkVehicleAt(test::CourierTaxi(mScript), test::kCourierDrop.x, test::kCourierDrop.y);
        for (int frame = 0; frame < 1000 && CTheScripts::missionLoaded; ++frame)
            Frame();
        ASSERT_FALSE(CTheScripts::missionLoaded);
        ASSERT_EQ(test::SampleGlobal(mScript, "courierPassed"), 1);
    }

    test::AssembledScript mScript;

    int32_t Global(int32_t offset) const { return CScriptThread::ReadCell(CTheScripts::scriptSpace + offset); }

    std::string SlotFile(int slot) { return mFolder.Path("user") + "/KRV3sf" + std::to_string(slot + 1) + ".b"; }
    static bool Exists(const std::string& path)
    {
        os::File* file = os::OpenFile(path.c_str(), "rb");
        if (file)
            os::CloseFile(file);
        return file != nullptr;
    }
    std::string Contents(int slot) const { return mFolder.ReadFile("user/KRV3sf" + std::to_string(slot + 1) + ".b"); }

    static std::vector<std::string> ThreadNames()
    {
        std::vector<std::string> names;
        for (CScriptThread* thread = CTheScripts::activeThreads; thread; thread = thread->next)
            names.emplace_back(thread->name, strnlen(thread->name, sizeof thread->name));
        return names;
    }
};

TEST_F(SaveGameCityTest, AGameSavedInTheCityComesBackWhereItWas)
{
    // No save while the courier run's mission is loaded: its part of the script is not saved.
    ASSERT_NO_FATAL_FAILURE(StartTheMission());
    EXPECT_FALSE(SaveToSlot(0));
    EXPECT_EQ(SaveResult, 2);
    EXPECT_FALSE(Exists(SlotFile(0)));

    PlayUntilTheMissionIsPassed();
    CGangs::gangs[2].weapon1 = 4;
    CWeather::forcedWeatherType = 2;
    const uint8_t hoursBefore = CClock::gameHours;
    const uint8_t minutesBefore = CClock::gameMinutes;
    // A script's looping sound, kept in the "AUD" block.
    CAudioScriptObject* sound = new CAudioScriptObject;
    ASSERT_NE(sound, nullptr);
    sound->sound = 61;
    sound->position = CVector(12.0f, -3.0f, 4.5f);
    sound->audioEntity = CGameAudio::AttachScriptSound(sound);
    const int32_t soundHandle = CAudioScriptObject::GetHandle(sound);
    ASSERT_TRUE(SaveToSlot(0)) << SaveResult;
    EXPECT_EQ(SaveResult, 0);
    // The save passed six hours on the clock first.
    EXPECT_EQ(CClock::gameHours, (hoursBefore + 6) % 24);
    EXPECT_EQ(CClock::gameMinutes, minutesBefore);

    const std::vector<uint8_t> globals(CTheScripts::scriptSpace, CTheScripts::scriptSpace + 64);
    const std::vector<std::string> threads = ThreadNames();
    const uint32_t savedTime = CTimer::timeInMilliseconds;
    const CVector camera = TheCamera.GetPosition();
    const uint8_t hoursSaved = CClock::gameHours;

    // The file: 201,728 bytes of blocks at least, the length words and the sum.
    const int64_t size = static_cast<int64_t>(Contents(0).size());
    EXPECT_GE(size, 201725 + 21 * 4 + 4);
    EXPECT_LE(size, 201728 + 24 * 4 + 4);
    EXPECT_FALSE(Exists(SlotFile(0) + ".new")) << "the temporary file was renamed";
    ScanSaveSlots();
    EXPECT_EQ(GetSlotStatus(0), SLOT_VALID);

    // The game goes on and changes: the script removes its sound.
    CGameAudio::DetachScriptSound(sound->audioEntity);
    delete sound;
    for (int frame = 0; frame < 100; ++frame)
        Frame();
    CGangs::gangs[2].weapon1 = 0;
    CWeather::forcedWeatherType = WEATHER_NONE;
    CClock::SetGameClock(static_cast<uint8_t>((hoursSaved + 3) % 24), 0);

    // The menu's load: the check, then the loop's saved-game load, after the game it leaves is
    // shut down for the restart (the player's ped with it, whose pool slot the load takes again).
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(CheckSlotForLoad(0));
        CFrontendMenu::SetLoadRequested(true);
        PostLoadFadeFlag = false;
        CGame::ShutdownForRestart();
        CGame::LoadSavedGame();
        EXPECT_EQ(SaveResult, 0);
        EXPECT_TRUE(PostLoadFadeFlag);
        EXPECT_EQ(std::vector<uint8_t>(CTheScripts::scriptSpace, CTheScripts::scriptSpace + 64), globals);
        // The load ran the scripts once, which leaves their order but starts no thread.
        std::vector<std::string> restored = ThreadNames();
        EXPECT_EQ(restored, std::vector<std::string>(threads.rbegin(), threads.rend()));
        EXPECT_EQ(CGangs::gangs[2].weapon1, 4);
        EXPECT_EQ(CWeather::forcedWeatherType, 2);
        const CAudioScriptObject* loaded = CAudioScriptObject::AtHandle(soundHandle);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->sound, 61);
        EXPECT_EQ(loaded->position.x, 12.0f);
        EXPECT_EQ(loaded->position.z, 4.5f);
        if (gAudioManager.IsInitialised()) {
            ASSERT_GE(loaded->audioEntity, 0);
            EXPECT_EQ(gAudioManager.entities[loaded->audioEntity].owner, loaded);
        }
        EXPECT_EQ(CClock::gameHours, hoursSaved);
        EXPECT_EQ(CGameLevel::GetCurrentLevel(), 1);
        EXPECT_GE(CTimer::timeInMilliseconds, savedTime);
        EXPECT_FLOAT_EQ(TheCamera.GetPosition().x, camera.x);
        EXPECT_FLOAT_EQ(TheCamera.GetPosition().y, camera.y);
        CFrontendMenu::SetLoadRequested(false);
    }
}

TEST_F(SaveGameCityTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryOne)
{
    PlayUntilTheMissionIsPassed();
    ASSERT_TRUE(SaveToSlot(1));
    const std::string old = Contents(1);
    ASSERT_FALSE(old.empty());
    // A mission loaded: the save stops at its first block.
    CTheScripts::missionLoaded = 1;
    EXPECT_FALSE(SaveToSlot(1));
    EXPECT_EQ(SaveResult, 2);
    CTheScripts::missionLoaded = 0;
    EXPECT_EQ(Contents(1), old);
    EXPECT_FALSE(Exists(SlotFile(1) + ".new"));
    ASSERT_TRUE(CheckSlotForLoad(1)) << "the old save is whole";

    // The slot cannot be replaced (a folder stands in its place): the whole new file is not kept.
    ASSERT_TRUE(os::CreateFolder(SlotFile(2).c_str()));
    ASSERT_TRUE(os::CreateFolder((SlotFile(2) + "/inside").c_str()));
    EXPECT_FALSE(SaveToSlot(2));
    EXPECT_EQ(SaveResult, 3);
    EXPECT_FALSE(Exists(SlotFile(2) + ".new"));
}

}  // namespace
