/*
 * Checks that the input bindings survive the trip through krv3.set in the user files folder, and
 * that a file which cannot be used changes nothing. The fixture makes a game and a user folder;
 * each test puts bytes in krv3.set or has SaveSettings write it, then runs LoadSettings, or
 * LoadFromFile on an open file, and looks at the first key of go forward. That key is Up by
 * default and "K" in the test blocks. The bindings and the current folder are shared static state,
 * so the order of resets matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/FileAccess.h"
#include "platform/os/Files.h"
#include "support/PadFixture.h"
#include "support/SettingsFileWriter.h"
#include "support/TempFolder.h"

namespace {

// A game folder and a user files folder, with the default bindings and one binding of our own
// ("K" as the first key of go forward) that shows whether a file was taken.
class SettingsFile : public test::PadWorld
{
protected:
    void SetUp() override
    {
        PadWorld::SetUp();
        ASSERT_FALSE(mTemp.Path().empty());
        mTemp.MakeFolder("game");
        mTemp.MakeFolder("user");
        // The game folder becomes the current one before CFileAccess starts; the tests later
        // expect to be back in it after a load or a save, failed ones included.
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path("game").c_str()));
        CFileAccess::Initialise();
        CFileAccess::SetUserFilesFolder(mTemp.Path("user").c_str());
    }
    void TearDown() override
    {
        // The path points into mTemp, which is destroyed only after TearDown, so the static
        // setting lets go of it first.
        CFileAccess::SetUserFilesFolder(nullptr);
        PadWorld::TearDown();
    }

    static std::string Block()
    {
        uint8_t block[CInputBindings::BLOCK_SIZE];
        CInputBindings::WriteBlock(block);
        // The length is passed because the block is full of zero bytes, which would otherwise end
        // the string early.
        return std::string(reinterpret_cast<const char*>(block), sizeof block);
    }
    // The block as it stands with "K" bound to go forward; the bindings go back to the defaults.
    static std::string BlockWithK()
    {
        CInputBindings::bindings[GO_FORWARD][BINDING_KEYBOARD].input = 'K';
        const std::string block = Block();
        CInputBindings::SetDefaultKeyboard();
        return block;
    }
    // A whole settings file: the block, then the menu's settings of a fresh file.
    static std::string FileWithBlock(const std::string& block)
    {
        // The writer makes a complete file; its leading bindings are cut off and the given block
        // takes their place.
        return block + test::WriteSettingsFile(test::SettingsFileFields()).substr(test::kSettingsBindingsSize);
    }
    static int32_t ForwardKey() { return CInputBindings::GetBinding(GO_FORWARD, BINDING_KEYBOARD); }
    bool InGameFolder() const { return os::GetCurrentFolder() == mTemp.Path("game"); }

    test::TempFolder mTemp;
};

TEST_F(SettingsFile, SavedBindingsLoadBack)
{
    CInputBindings::SetDefaultJoystick(16);
    CInputBindings::bindings[GO_FORWARD][BINDING_KEYBOARD].input = 'K';
    const std::string expected = Block();
    mTemp.WriteFile("user/krv3.set", "an older file");
    ASSERT_TRUE(CFrontendMenu::SaveSettings());
    EXPECT_TRUE(InGameFolder());
    const std::string saved = mTemp.ReadFile("user/krv3.set");
    ASSERT_EQ(saved.size(), test::kSettingsFileSize);
    EXPECT_EQ(saved.substr(0, test::kSettingsBindingsSize), expected) << "the bindings lead the file";
    EXPECT_FALSE(os::FolderExists(mTemp.Path("user/krv3.set.tmp").c_str()));
    EXPECT_TRUE(mTemp.ReadFile("user/krv3.set.tmp").empty()) << "no temporary file is left";

    // Without this the load would prove nothing, as the saved bindings would still be in the
    // table.
    CInputBindings::ClearAll();
    CInputBindings::SetDefaultKeyboard();
    CFrontendMenu::LoadSettings();
    EXPECT_TRUE(InGameFolder());
    EXPECT_EQ(ForwardKey(), 'K');
    EXPECT_EQ(CInputBindings::GetBinding(PED_FIREWEAPON, BINDING_JOYSTICK), 1);
    EXPECT_EQ(Block(), expected);
}

TEST_F(SettingsFile, BadFilesKeepThePresentBindings)
{
    const std::string good = FileWithBlock(BlockWithK());
    std::string garbage(test::kSettingsFileSize, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) {
        // The first four bytes are 11, 48, 85 and 122, read little-endian as 0x7A55300B, far
        // outside the key codes.
        garbage[i] = char(i * 37 + 11);
    }
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an empty file", ""},
        {"a truncated block", good.substr(0, 1000)},
        {"garbage", garbage},
        {"the not-valid marker", "THIS FILE IS NOT VALID YET" + good.substr(26)},
        {"the marker alone", "THIS FILE IS NOT VALID YET"},
        {"a key code out of range",
         [&] {
             std::string bytes = good;
             // Record 3 is go forward and each record takes 8 bytes, so this is the second byte of
             // its little-endian key: 0x004B turns into 0x7F4B.
             bytes[3 * 8 + 1] = char(0x7F);  // go forward's first key becomes 0x7F4B
             return bytes;
         }()},
    };
    for (const auto& c : cases) {
        mTemp.WriteFile("user/krv3.set", c.bytes);
        CFrontendMenu::LoadSettings();
        EXPECT_EQ(ForwardKey(), KEY_UP) << c.what;
        EXPECT_EQ(CInputBindings::GetBinding(GO_FORWARD, BINDING_KEYBOARD2), 'W') << c.what;
        EXPECT_TRUE(InGameFolder()) << c.what;
    }
    // A file holding the whole block gives its bindings, whatever follows the block.
    const struct
    {
        const char* what;
        std::string bytes;
    } whole[] = {
        {"the same file, whole", good},
        {"the block alone", good.substr(0, CInputBindings::BLOCK_SIZE)},
        {"a file one byte short", good.substr(0, good.size() - 1)},
        {"a file one byte long", good + "x"},
    };
    for (const auto& c : whole) {
        // Back to Up before each file, or the "K" of the round before would hide a load that
        // failed.
        CInputBindings::ClearAll();
        CInputBindings::SetDefaultKeyboard();
        mTemp.WriteFile("user/krv3.set", c.bytes);
        CFrontendMenu::LoadSettings();
        EXPECT_EQ(ForwardKey(), 'K') << c.what;
    }
}

TEST_F(SettingsFile, NoFileKeepsTheDefaults)
{
    CFrontendMenu::LoadSettings();
    EXPECT_EQ(ForwardKey(), KEY_UP);
    EXPECT_FALSE(CInputBindings::LoadFromFile(nullptr));
    EXPECT_FALSE(CInputBindings::SaveToFile(nullptr));
}

TEST_F(SettingsFile, LoadLeavesTheFileAfterTheBlock)
{
    mTemp.WriteFile("user/krv3.set", BlockWithK() + "MENU");
    CFileAccess::SetDirToUserFiles();
    os::File* file = CFileAccess::OpenFile("krv3.set", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(CInputBindings::LoadFromFile(file));
    // Zero-filled and larger than the four bytes left, so the text read stays terminated.
    char rest[8] = {};
    EXPECT_EQ(CFileAccess::Read(file, rest, sizeof rest), 4u);
    EXPECT_EQ(std::string(rest), "MENU") << "the menu's settings follow the block";
    CFileAccess::CloseFile(file);
    EXPECT_EQ(ForwardKey(), 'K');
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFile)
{
    // BlockWithK leaves the defaults in place, so a save that did reach the old file would change
    // its bytes.
    const std::string old = BlockWithK();
    mTemp.WriteFile("user/krv3.set", old);
    mTemp.MakeFolder("user/krv3.set.tmp");  // the temporary file cannot be made
    EXPECT_FALSE(CFrontendMenu::SaveSettings());
    EXPECT_EQ(mTemp.ReadFile("user/krv3.set"), old);
    EXPECT_TRUE(InGameFolder());
}

}  // namespace
