// The game started on its own sample data folder: the core set-up reads the English text table,
// which has a text for every key the game looks up, and the render side's fonts come from the
// folder's font dictionary, so the welcome screen prints its lines with them. Every line of the
// statistics page has its text.
#include <gtest/gtest.h>

#include <string>

#include "frontend/Credits.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/LoadingScreen.h"
#include "frontend/TextTable.h"
#include "gameplay/Stats.h"
#include "platform/kit/Texture.h"
#include "platform/kit/null/NullDevice.h"
#include "render/ScreenSprite.h"
#include "sampledata/SampleData.h"
#include "sampledata/Text.h"
#include "support/GameFixture.h"

namespace {

class SampleCityTextTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        CFrontendMenu::Reset();
        CGame::ConnectLinks();  // the menu's reset took the links the fixture connected
        ASSERT_TRUE(CGame::InitialiseCore());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
    }

    void TearDown() override
    {
        CGame::ShutdownRenderSide();
        CGame::ShutdownCore();
        GameFixture::TearDown();
    }
};

TEST_F(SampleCityTextTest, EveryKeyTheGameLooksUpHasItsText)
{
    const char* keys[] = {
        "WIN_TTL", "WIN_95",  "WIN_DX",  "WIN_VDM", "WIN_RSZ", "CDERROR", "NOCD",    "OPENCD",  "WRONGCD", "WELCOME",
        "IND_ZON", "COM_ZON", "SUB_ZON", "FEC_ORR", "FEC_SPC", "FEC_FNC", "FEC_NMN", "FEC_IRT", "FEC_DLL", "FEC_HME",
        "FEC_END", "FEC_PGU", "FEC_PGD", "FEC_UPA", "FEC_DWA", "FEC_LFA", "FEC_RFA", "FEC_FWS", "FEC_STR", "FEC_PLS",
        "FEC_MIN", "FEC_DOT", "FEC_NLK", "FEC_ETR", "FEC_SLK", "FEC_PSB", "FEC_BSP", "FEC_TAB", "FEC_CLK", "FEC_RTN",
        "FEC_LSF", "FEC_RSF", "FEC_SFT", "FEC_LCT", "FEC_RCT", "FEC_LAL", "FEC_RAL", "FEC_LWD", "FEC_RWD", "FEC_WRC",
        "FEC_MSL", "FEC_MSM", "FEC_MSR", "FEC_MWF", "FEC_MWB", "FEC_MXO", "FEC_MXT", "FEC_LBC", "FEC_PTL", "FEC_PTR",
        // A few of the menu's: its two root screens, the new game and the failed load.
        "FEM_MM",  "FET_PAU", "FEN_STA", "FES_SNG", "FEDS_TB", "FEM_RES", "FED_LFL", "FEA_FM9", "FET_MIG", "DEC",
        // The texture archive's conversion screens.
        "CVT_MSG", "CVT_ERR",
        // The skin and keys pages and the rating.
        "FES_SKN", "FES_DAT", "FES_SET", "FET_APL", "FET_CAC", "FET_CFT", "FET_CCR", "FEC_NUS", "FEC_CMP", "FEC_UNB",
        "FEC_QUE", "FET_CIG", "FET_RIG", "FET_EIG", "FEC_FIR", "FEC_LBA", "FEC_CEN", "CRIMRA",  "RATNG1",  "RATNG15",
    };
    for (const char* key : keys) {
        const std::u16string text = CTextTable::Get(key);
        EXPECT_EQ(text.find(u" missing"), std::u16string::npos) << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    EXPECT_EQ(CTextTable::GetKeyCount(), int32_t(sample::SampleEnglishTexts().size()));
    for (const test::LanguageEntry& entry : sample::SampleEnglishTexts())
        EXPECT_EQ(std::u16string(CTextTable::Get(entry.key.c_str())), entry.text) << entry.key;
}

// Every line of the end credits, and the name of the city outside its districts.
TEST_F(SampleCityTextTest, EveryCreditsLineAndTheWholeCityHaveTheirTexts)
{
    int lines = 0;
    for (const CCreditsItem& item : CCredits::items) {
        if (!item.key)
            continue;
        ++lines;
        const std::u16string text = CTextTable::Get(item.key);
        EXPECT_EQ(text.find(u" missing"), std::u16string::npos) << item.key;
        EXPECT_FALSE(text.empty()) << item.key;
    }
    EXPECT_EQ(lines, 279);
    EXPECT_EQ(std::u16string(CTextTable::Get("CITYZON")).find(u" missing"), std::u16string::npos);
}

// Every line the statistics page can show, each record held and in both language groups.
TEST_F(SampleCityTextTest, EveryStatisticsLineHasItsText)
{
    for (int32_t* record : {&CStats::challengeTime, &CStats::race1Time, &CStats::race2Time, &CStats::race3Time,
                            &CStats::raceMTime, &CStats::lfRecord, &CStats::bdTime})
        *record = 1;
    for (int i = 0; i <= 4; ++i)
        CStats::highestScores[i] = 1;
    for (int language : {0, 1}) {
        CFrontendMenu::SetLanguage(language);
        for (int stunt = 0; stunt <= 8; ++stunt) {
            CStats::bestStunt = stunt;
            char16_t label[CFrontendMenu::kStatTextSize];
            char16_t value[CFrontendMenu::kStatTextSize];
            const int32_t count = CFrontendMenu::GetStatLine(99999, label, value);
            for (int32_t n = 0; n < count; ++n) {
                CFrontendMenu::GetStatLine(n, label, value);
                EXPECT_EQ(std::u16string(label).find(u" missing"), std::u16string::npos) << language << ", line " << n;
                EXPECT_EQ(std::u16string(value).find(u" missing"), std::u16string::npos) << language << ", line " << n;
            }
        }
    }
    CFrontendMenu::SetLanguage(0);
    CStats::Shutdown();
}

TEST_F(SampleCityTextTest, TheWelcomeScreenPrintsItsLinesWithTheFolderFonts)
{
    for (const CScreenSprite& sprite : CFont::sprites)
        ASSERT_NE(sprite.texture, nullptr);
    kit::ClearNullDeviceDraws();
    ShowWelcomeScreen("IND_ZON");
    // "WELCOME TO" and "SALTMARSH DOCKS" in the bold font, every character with its shadow.
    int quads = 0;
    for (const kit::NullDrawRecord& draw : kit::GetNullDeviceLog().draws) {
        if (draw.primitive != kit::PrimitiveType::TriList)
            continue;
        EXPECT_EQ(draw.states.raster, CFont::sprites[2].texture->raster);
        quads += draw.vertexCount / 6;
    }
    EXPECT_EQ(quads, 2 * (10 + 15));
}

}  // namespace
