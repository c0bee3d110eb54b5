// The content pages on the null device. The statistics page's lines: a new game's, each line that shows only with its value or the
// gore flag, the values worked from the statistics, the two language groups' distances; and the
// column's place and fade as the page's clock runs, started again when the page is entered again.
// The controls legend's pad picture over its shadow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "gameplay/Stats.h"
#include "platform/kit/null/NullDevice.h"
#include "support/DrawBox.h"
#include "support/KitStreamWriter.h"
#include "support/LanguageFileWriter.h"
#include "support/MenuFixture.h"

namespace {

// One line of the page as the tests compare it, with both texts narrowed. The defaulted comparison
// lets whole pages be checked as vectors in one EXPECT_EQ.
struct Line
{
    std::string label;
    std::string value;
    bool operator==(const Line&) const = default;
};

// gtest finds this by argument-dependent lookup, so it has to live in the same namespace as Line.
// A failed comparison then prints lines in the form the expected table is written in.
std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << "{\"" << line.label << "\", \"" << line.value << "\"}";
}

// Keeps the low byte of each character, which is enough because the keys and values here are plain
// ASCII. The text must end in a zero, where the loop stops.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Every key the page shows; each text is the key itself, so that a label names its key.
const char* const kKeys[] = {
    "PL_STAT", "PER_COM", "NMISON",  "FEST_MP", "FEST_RP", "PERPIC",  "NOUNIF",  "DAYSPS",  "PE_WAST", "PE_WSOT",
    "CAR_EXP", "TM_BUST", "TM_DED",  "GNG_WST", "DED_CRI", "HEL_DST", "KGS_EXP", "ACCURA",  "FEST_CH", "FEST_R1",
    "FEST_R2", "FEST_R3", "FEST_RM", "FEST_LF", "FEST_BD", "CAR_CRU", "FEST_BB", "FEST_H0", "FEST_GC", "FEST_H1",
    "FEST_H2", "FEST_H3", "FEST_H4", "FEST_DF", "FEST_DC", "MMRAIN",  "MXCARD",  "MXCARJ",  "FESTDFM", "FESTDCM",
    "MXCARDM", "MXCARJM", "MXFLIP",  "MXJUMP",  "BSTSTU",  "INSTUN",  "PRINST",  "DBINST",  "DBPINS",  "TRINST",
    "PRTRST",  "QUINST",  "PQUINS",  "NOSTUC",  "PASDRO",  "MONTAX",  "FEST_LS", "FEST_HA", "FEST_CC", "FEST_FE",
    "DAYPLC",
};

// Gives the page a text file in which nearly every text is its own key, so the tests can find
// lines by key. The helpers read the page afresh on each call, so a test can change a statistic or
// the gore flag and ask again at once.
class StatsPageTest : public test::MenuFixture
{
protected:
    void SetUp() override
    {
        StartMenu();
        // The flag is a global that other tests read too, so its value is kept here and put back
        // in TearDown.
        mGore = gGoreEnabled;
        gGoreEnabled = true;
        CStats::Init();
        // FEST_OO is the one text that is not its own key; it is the word in the middle of values
        // such as "3 of 20".
        std::vector<test::LanguageEntry> texts{{"FEST_OO", u"of"}};
        for (const char* key : kKeys)
            texts.push_back({key, std::u16string(key, key + std::char_traits<char>::length(key))});
        mAudio->Folder().Folder().MakeFolder("TEXT");
        mAudio->Folder().Folder().WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile(texts));
        // Loading comes last, since the table is read from the file written just above.
        CTextTable::Load();
    }

    void TearDown() override
    {
        CStats::Shutdown();
        gGoreEnabled = mGore;
        // One test leaves language 2 chosen, which would change the distance lines for whatever
        // runs next.
        CFrontendMenu::SetLanguage(0);
        MenuFixture::TearDown();
    }

    // Reads the whole page through GetStatLine, which has two uses: for a line that exists it
    // fills both texts and returns 0, and for a number past the end it returns how many lines
    // there are.
    static std::vector<Line> Lines()
    {
        char16_t label[CFrontendMenu::kStatTextSize];
        char16_t value[CFrontendMenu::kStatTextSize];
        // Any number past the last line asks for the count; 99999 is far beyond the page's few
        // dozen lines.
        const int32_t count = CFrontendMenu::GetStatLine(99999, label, value);
        std::vector<Line> lines;
        for (int32_t n = 0; n < count; ++n) {
            EXPECT_EQ(CFrontendMenu::GetStatLine(n, label, value), 0);
            lines.push_back({Narrow(label), Narrow(value)});
        }
        EXPECT_EQ(CFrontendMenu::GetStatLine(count, label, value), count) << "past the last line, the count";
        return lines;
    }

    // The value of the line labelled with the key; "absent" when there is none.
    static std::string ValueOf(const char* key)
    {
        // The first match wins. An empty key is allowed too: it finds the line with the best
        // stunt's name, which has no label of its own.
        for (const Line& line : Lines())
            if (line.label == key)
                return line.value;
        return "absent";
    }

    // The label of the line after the one labelled with the key.
    static std::string After(const char* key)
    {
        const std::vector<Line> lines = Lines();
        // Adding 1 to i, not taking 1 from size(), keeps the bound right for an empty list. The
        // last line has no follower, so asking for it gives "absent".
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].label == key)
                return lines[i + 1].label;
        return "absent";
    }

    bool mGore = true;
};

TEST_F(StatsPageTest, ANewGameShowsNoRecordLines)
{
    // The 35 lines of a new game with the gore flag on, in page order. The last value is not 0
    // because it is worked from the clock's low byte: (0 + 100) * 2384 = 238400.
    const std::vector<Line> want = {
        {"PL_STAT", ""},      {"PER_COM", "0"},     {"NMISON", "0"},       {"FEST_MP", "  0 of 0"},
        {"FEST_RP", "  0 of 0"}, {"PERPIC", "  0 of 100"}, {"NOUNIF", "  0 of 0"}, {"DAYSPS", "0"},
        {"PE_WAST", "0"},     {"PE_WSOT", "0"},     {"CAR_EXP", "0"},      {"TM_BUST", "0"},
        {"TM_DED", "0"},      {"GNG_WST", "0"},     {"DED_CRI", "0"},      {"HEL_DST", "0"},
        {"KGS_EXP", "0"},     {"ACCURA", "0"},      {"CAR_CRU", "0"},      {"FEST_DF", "0.00"},
        {"FEST_DC", "0.00"},  {"MMRAIN", "0"},      {"MXCARD", "0.00"},    {"MXCARJ", "0.00"},
        {"MXFLIP", "0"},      {"MXJUMP", "0"},      {"BSTSTU", ""},        {"", "NOSTUC"},
        {"PASDRO", "0"},      {"MONTAX", "0"},      {"FEST_LS", "0"},      {"FEST_HA", "0"},
        {"FEST_CC", "0"},     {"FEST_FE", "0"},     {"DAYPLC", "238400"},
    };
    EXPECT_EQ(Lines(), want);
}

TEST_F(StatsPageTest, EachRecordLineShowsOnceItHoldsAValue)
{
    // The stat pointers aim straight at the static members of CStats, so the loop can set one
    // statistic per case and leave the others at their starting values.
    const struct
    {
        const char* what;
        int32_t* stat;
        int32_t value;
        const char* key;    // the line that appears
        const char* after;  // and the line before it
        const char* shown;
    } cases[] = {
        {"the challenge's best time", &CStats::challengeTime, 95, "FEST_CH", "ACCURA", "95"},
        {"race 1", &CStats::race1Time, 61, "FEST_R1", "ACCURA", "61"},
        {"race 2", &CStats::race2Time, 62, "FEST_R2", "ACCURA", "62"},
        {"race 3", &CStats::race3Time, 63, "FEST_R3", "ACCURA", "63"},
        {"the fourth race", &CStats::raceMTime, 64, "FEST_RM", "ACCURA", "64"},
        {"the longest", &CStats::lfRecord, 7, "FEST_LF", "ACCURA", "7"},
        {"the best time", &CStats::bdTime, 8, "FEST_BD", "ACCURA", "8"},
        {"highest score 0 with its heading", &CStats::highestScores[0], 500, "FEST_H0", "FEST_BB", "500"},
        {"highest score 3 with its heading", &CStats::highestScores[3], 40, "FEST_H3", "FEST_GC", "40"},
    };
    // The page's length with no records, counted with the gore flag on; every length below is
    // measured against it.
    const size_t plain = Lines().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the record set by the case before. Otherwise two record lines would stand on the
        // page together, and both the length and the line found after ACCURA could be wrong.
        CStats::Init();
        *c.stat = c.value;
        EXPECT_EQ(ValueOf(c.key), c.shown);
        EXPECT_EQ(After(c.after), c.key);
        // A highest score brings its group's heading as well, so the page grows by two lines,
        // where the other records add one.
        const bool withHeading = c.stat == &CStats::highestScores[0] || c.stat == &CStats::highestScores[3];
        EXPECT_EQ(Lines().size(), plain + (withHeading ? 2 : 1));
    }
    CStats::Init();
    EXPECT_EQ(After("CAR_CRU"), "FEST_DF") << "no heading without a score";
    CStats::highestScores[0] = 1;
    EXPECT_EQ(After("CAR_CRU"), "FEST_BB");
    EXPECT_EQ(After("FEST_H0"), "FEST_DF") << "score 0 alone brings no second heading";

    // The gore flag off takes the frenzies and the kill counts away.
    CStats::Init();
    // Three lines go, FEST_RP, PE_WAST and PE_WSOT, and their neighbours close up: PERPIC then
    // follows FEST_MP, and CAR_EXP follows DAYSPS.
    gGoreEnabled = false;
    EXPECT_EQ(ValueOf("FEST_RP"), "absent");
    EXPECT_EQ(ValueOf("PE_WAST"), "absent");
    EXPECT_EQ(ValueOf("PE_WSOT"), "absent");
    EXPECT_EQ(After("FEST_MP"), "PERPIC");
    EXPECT_EQ(After("DAYSPS"), "CAR_EXP");
    EXPECT_EQ(Lines().size(), plain - 3);
}

TEST_F(StatsPageTest, TheValuesAreWorkedFromTheStatistics)
{
    // Percentages of progress. With the gore flag off the total counts one less, so 2 of 5 becomes
    // 2 / 4 = 50 and 1 of 2 becomes 1 / 1 = 100. A total of nothing gives 0, and 5 of 4 is held at
    // 100.
    const struct
    {
        int32_t made, total;
        bool gore;
        const char* shown;
    } progress[] = {
        {1, 2, true, "50"},  {5, 4, true, "100"},  {0, 0, true, "0"}, {7, 0, false, "0"},
        {1, 1, false, "0"},  // with the gore off a total of 1 leaves nothing to divide by
        {1, 2, false, "100"}, {2, 5, false, "50"},
    };
    for (const auto& p : progress) {
        SCOPED_TRACE(std::to_string(p.made) + " of " + std::to_string(p.total) + (p.gore ? "" : ", gore off"));
        CStats::progressMade = p.made;
        CStats::totalProgress = p.total;
        gGoreEnabled = p.gore;
        EXPECT_EQ(ValueOf("PER_COM"), p.shown);
    }
    gGoreEnabled = true;

    CStats::missionsPassed = 3;
    CStats::totalMissions = 20;
    CStats::perpicFound = 1;
    CStats::perpicTotal = 3;
    CStats::bulletsFired = 4;
    CStats::bulletsHit = 3;
    // Each type gets its own bit, so a sum tells exactly which types went into it. Types 7 to 15
    // hold 2 to 512, together 0x3FE; counting type 6 by mistake would add 1, and type 16 would add
    // 0x400.
    for (int type = 6; type <= 18; ++type)
        CStats::pedsKilledByType[type] = 1 << (type - 6);
    CStats::bestStunt = 3;
    CTimer::timeInMilliseconds = 0x1234;
    EXPECT_EQ(ValueOf("FEST_MP"), "  3 of 20");
    // 1 of 3 is 33.3 per cent, and the fraction is dropped.
    EXPECT_EQ(ValueOf("PERPIC"), "  33 of 100");
    EXPECT_EQ(ValueOf("ACCURA"), "75");
    EXPECT_EQ(ValueOf("GNG_WST"), std::to_string(0x3FE)) << "types 7 to 15";
    EXPECT_EQ(ValueOf("DED_CRI"), std::to_string(1 << 12)) << "type 18";
    EXPECT_EQ(After("BSTSTU"), "");
    EXPECT_EQ(ValueOf(""), "DBINST");
    // A number with no stunt name falls back to the same text a new game shows for 0.
    CStats::bestStunt = 9;
    EXPECT_EQ(ValueOf(""), "NOSTUC");
    // Only the low byte of the clock counts: 0x1234 gives 0x34, which is 52, so the line reads (52
    // + 100) * 2384 = 362368.
    EXPECT_EQ(ValueOf("DAYPLC"), std::to_string((0x34 + 100) * 2384));

    // Values a saved game may hold do not overflow the sums.
    CStats::bulletsHit = 2000000000;
    // Two thousand million times 100 does not fit in 32 bits, so a percentage worked in int32_t
    // would come out wrong here.
    CStats::bulletsFired = 2000000000;
    EXPECT_EQ(ValueOf("ACCURA"), "100");
}

TEST_F(StatsPageTest, EnglishShowsMilesAndFeetTheOthersWholeUnits)
{
    // The fractions are chosen to tell rounding from cutting: 2500.75 and 12.9 must appear as
    // 2500.00 and 12.00 in the second group. For the jumps, 3.0 shown as 10.00 and 12.9 as 43.00
    // both fit ten feet to three units.
    CStats::distanceOnFoot = 1000.0f;
    CStats::distanceByCar = 2500.75f;
    CStats::jumpDistance = 12.9f;
    CStats::jumpHeight = 3.0f;
    CStats::mmRain = 9;
    EXPECT_EQ(ValueOf("FEST_DF"), "0.60");
    EXPECT_EQ(ValueOf("FEST_DC"), "1.50");
    EXPECT_EQ(ValueOf("MXCARD"), "43.00");
    EXPECT_EQ(ValueOf("MXCARJ"), "10.00");
    EXPECT_EQ(ValueOf("FESTDFM"), "absent");

    // Each group has its own label keys, so the English lines must disappear and not merely change
    // their values.
    CFrontendMenu::SetLanguage(2);
    EXPECT_EQ(ValueOf("FEST_DF"), "absent");
    EXPECT_EQ(ValueOf("FESTDFM"), "1000.00");
    EXPECT_EQ(ValueOf("FESTDCM"), "2500.00");
    EXPECT_EQ(ValueOf("MXCARDM"), "12.00");
    EXPECT_EQ(ValueOf("MXCARJM"), "3.00");
    EXPECT_EQ(After("FESTDCM"), "MMRAIN");
}

TEST_F(StatsPageTest, TheColumnRisesFromTheBottomAndStartsAgainOnEachVisit)
{
    OpenPauseMenu();
    CFrontendMenu::GoToScreen(1);
    // A frame of no length lets the page be entered while its clock still stands at 0.
    Frame(0);
    float y = 0.0f;
    int32_t alpha = -1;
    constexpr int32_t count = 40;
    ASSERT_TRUE(CFrontendMenu::PlaceStatLine(0, count, y, alpha));
    EXPECT_FLOAT_EQ(y, 448.0f) << "the first line enters at the bottom";
    EXPECT_EQ(alpha, 0);
    EXPECT_FALSE(CFrontendMenu::PlaceStatLine(1, count, y, alpha)) << "the next is below the window";

    // 30 units a second; the bands fade the lines in and out; above the top a line goes round
    // to below the column's end, 20 empty lines further on.
    const struct
    {
        uint32_t ms;  // since the page was entered
        int32_t count, line;
        float y;  // past 448: not drawn
        int32_t alpha;
    } places[] = {
        {1000, 40, 0, 418.0f, 0},  // below the bottom band
        {2000, 40, 0, 388.0f, int32_t((395.0f - 388.0f) / 55.0f * 255.0f)},
        {8000, 40, 0, 208.0f, 255},
        {10000, 40, 0, 148.0f, int32_t((148.0f - 53.0f) / 135.0f * 255.0f)},
        {10000, 40, 2, 186.0f, int32_t((186.0f - 53.0f) / 135.0f * 255.0f)},
        {14000, 40, 0, 28.0f + (20.0f + 40.0f) * 19.0f, 0},
        {18000, 5, 0, -92.0f + (20.0f + 5.0f) * 19.0f, int32_t((395.0f - 383.0f) / 55.0f * 255.0f)},
        {18000, 5, 4, -16.0f + (20.0f + 5.0f) * 19.0f, 0},
    };
    uint32_t at = 0;
    for (const auto& p : places) {
        SCOPED_TRACE(std::to_string(p.ms) + " ms, line " + std::to_string(p.line) + " of " + std::to_string(p.count));
        // Runs only the time since the row before, in frames of 20 ms. The rows must therefore
        // stay in order of time and at multiples of 20, as the subtraction is unsigned and an
        // earlier time would wrap to a huge count. Two rows at the same time run no frames between
        // them.
        Frames(int((p.ms - at) / 20), 20);
        at = p.ms;
        const bool shown = CFrontendMenu::PlaceStatLine(p.line, p.count, y, alpha);
        // These rows only say that the line is not drawn; their alpha is not compared.
        if (p.y > 448.0f) {
            EXPECT_FALSE(shown);
            continue;
        }
        ASSERT_TRUE(shown);
        EXPECT_NEAR(y, p.y, 0.01f);
        // One step of tolerance, because the fade is cut to a whole number and the position is a
        // sum of many small steps.
        EXPECT_NEAR(alpha, p.alpha, 1);
    }

    // Back and in again: the column starts from the bottom again.
    Tap(KEY_ESC);
    // Makes sure Esc really left the page; otherwise the next lines would not be a second visit.
    ASSERT_NE(CFrontendMenu::GetScreen(), 1);
    CFrontendMenu::GoToScreen(1);
    Frame(0);
    ASSERT_TRUE(CFrontendMenu::PlaceStatLine(0, count, y, alpha));
    EXPECT_FLOAT_EQ(y, 448.0f);
}

TEST_F(StatsPageTest, TheControlsLegendDrawsThePadOverItsShadow)
{
    test::FixtureTexture pad;
    pad.name = "fe_controller";
    pad.width = pad.height = 8;
    test::FixtureTexture shadow = pad;
    shadow.name = "fe_controllersh";
    mAudio->Folder().Folder().MakeFolder("MODELS");
    // The dictionary has to be in the folder before the menu opens, so that both pictures are
    // there to be loaded.
    const std::vector<uint8_t> dictionary = test::WriteTexDictionary({pad, shadow});
    mAudio->Folder().Folder().WriteFile("MODELS/FRONTEND.TXD", std::string(dictionary.begin(), dictionary.end()));
    OpenPauseMenu();
    CFrontendMenu::GoToScreen(4);
    Frame();
    std::vector<test::DrawBox> boxes;
    // Keeps only textured screen draws with at least four corners, in the order they were made, so
    // an index into boxes tells what was drawn before what.
    for (const kit::NullDrawRecord& draw : kit::GetNullDeviceLog().draws)
        if (draw.textured && draw.screenSpace && draw.positions.size() >= 4)
            boxes.push_back(test::BoxOf(draw));
    // The index of the first draw with exactly this box, or -1 when there is none.
    const auto at = [&boxes](float left, float top, float right, float bottom) {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].left == left && boxes[i].top == top && boxes[i].right == right && boxes[i].bottom == bottom)
                return int(i);
        return -1;
    };
    // The shadow is the pad's 310 by 230 box moved 6 units right and 6 down: 165 + 6 = 171 and 70
    // + 6 = 76.
    const int drawnShadow = at(171.0f, 76.0f, 481.0f, 306.0f);
    const int drawnPad = at(165.0f, 70.0f, 475.0f, 300.0f);
    ASSERT_GE(drawnShadow, 0);
    ASSERT_GE(drawnPad, 0);
    // Whatever is drawn later covers what was drawn before, so the shadow must have the lower
    // index.
    EXPECT_LT(drawnShadow, drawnPad) << "the shadow first";
}

}  // namespace
