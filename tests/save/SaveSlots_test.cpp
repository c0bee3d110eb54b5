// The save slots as the load, save and delete screens see them: each slot's file in the user files
// folder scanned for its name, its date and whether it can be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "frontend/TextTable.h"
#include "platform/os/Files.h"
#include "save/SaveGame.h"
#include "support/LanguageFileWriter.h"
#include "support/SaveFileWriter.h"
#include "support/TempFolder.h"

namespace {

// A game folder of the test's own for the text table, and a user files folder for the slots.
class SaveSlotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(os::SetCurrentFolder(mGame.Path().c_str()));
        CFileAccess::Initialise();
        SetSaveFolderPrefix(mUser.Path().c_str());
    }

    void TearDown() override
    {
        SetSaveFolderPrefix("");
        ScanSaveSlots();
        CTextTable::Unload();
    }

    static std::string SlotFile(int slot) { return "KRV3sf" + std::to_string(slot + 1) + ".b"; }

    test::TempFolder mGame;
    test::TempFolder mUser;
};

TEST_F(SaveSlotsTest, TheScanNamesEachSlotAndDatesTheGoodOnes)
{
    // The month's name and the damaged slot's text come from the text table.
    const std::vector<test::LanguageEntry> texts = {{"MAR", u"MAR"}, {"FEC_SLC", u"Slot ~1~ is damaged"}};
    mGame.MakeFolder("TEXT");
    mGame.WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile(texts));
    CTextTable::Load();

    test::SaveFileFields fields;
    fields.name = u"Down by the docks";
    mUser.WriteFile(SlotFile(0), test::WriteSaveFile(fields));
    mUser.WriteFile(SlotFile(1), "THIS FILE IS NOT VALID YET and the rest");
    std::string damaged = test::WriteSaveFile(fields);
    damaged.resize(damaged.size() - 1);
    mUser.WriteFile(SlotFile(5), damaged);
    // A block longer than the work buffer is read no further than the buffer holds.
    std::string huge = test::WriteSaveFile(fields);
    huge[0] = huge[1] = huge[2] = huge[3] = char(0xFF);
    mUser.WriteFile(SlotFile(6), huge);
    ScanSaveSlots();

    EXPECT_EQ(GetSlotStatus(0), SLOT_VALID);
    EXPECT_EQ(std::u16string(GetSlotName(0)), u"Down by the docks");
    EXPECT_EQ(std::u16string(GetSlotDateText(0)), u"14 MAR 2026 09:05:07");
    EXPECT_EQ(GetSlotStatus(1), SLOT_EMPTY) << "a marked file";
    EXPECT_EQ(GetSlotStatus(2), SLOT_EMPTY) << "no file";
    EXPECT_EQ(GetSlotStatus(5), SLOT_DAMAGED);
    EXPECT_EQ(std::u16string(GetSlotName(5)), u"Slot 6 is damaged");
    EXPECT_EQ(std::u16string(GetSlotDateText(5)), u"");
    EXPECT_EQ(GetSlotStatus(6), SLOT_DAMAGED);
    EXPECT_EQ(GetSlotStatus(8), SLOT_EMPTY) << "no such slot";
}

}  // namespace
