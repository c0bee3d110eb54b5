// The text, HUD and blip commands: each case runs a few commands in a pass of the scripts and reads
// what the messages, the pager, the HUD, the countdown, the radar and the scripts' own text and
// rectangle lists hold afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Pad.h"
#include "core/Pools.h"
#include "frontend/Hud.h"
#include "frontend/Pager.h"
#include "frontend/Radar.h"
#include "frontend/ScreenCountdown.h"
#include "frontend/TextTable.h"
#include "gameplay/Pickups.h"
#include "loading/TexDictionaryStore.h"
#include "peds/Ped.h"
#include "platform/kit/Plugin.h"
#include "platform/kit/Texture.h"
#include "support/KitStreamWriter.h"
#include "support/LanguageFileWriter.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "world/Object.h"
#include "world/World.h"

namespace {

// Must be longer than CScriptText::kTextLength, or the line drawn from LONG would fit whole and
// the cut would go untested.
const std::u16string kLongText(600, u'x');

// The fixture turns script source into state the tests can read: Run assembles and starts a
// script, one pass executes it, and the tests look straight into the static lists of the messages,
// pager, HUD, countdown, radar and scripts. That state is shared by the whole process, so a test
// running several scripts shuts the scripts down between them and re-initialises whatever the next
// case must find empty.
class ScriptText : public test::ScriptFixture
{
protected:
    // The base goes first because the folder written to here comes from it. The language file has
    // to be in place before CTextTable::Load reads it. A failed ASSERT leaves this function early
    // and gtest then skips the test body, though TearDown still runs.
    void SetUp() override
    {
        test::ScriptFixture::SetUp();
        ASSERT_TRUE(mWorld.Started());
        mFolder.MakeFolder("TEXT");
        // In these texts ~1~ is where a number goes and ~a~ where a string goes: "Score ~1~" with
        // 42 becomes "Score 42". NUM2 has two places, so it also shows what happens when a command
        // brings more or fewer numbers than the text takes.
        mFolder.WriteFile("TEXT/ENGLISH.LNG", test::WriteLanguageFile({{"HELLO", u"Hello"},
                                                                        {"NUM1", u"Score ~1~"},
                                                                        {"NUM2", u"~1~ of ~1~"},
                                                                        {"STR", u"Got ~a~"},
                                                                        {"INNER", u"the keys"},
                                                                        {"HELP15", u"Press fire"},
                                                                        {"GUN_2A", u"Aim"},
                                                                        {"OTHER", u"Drive"},
                                                                        {"LONG", kLongText}}));
        CTextTable::Load();
        CPager::Init();
        CRadar::Initialise();
        CScreenCountdown::Init();
        CHud::ReInitialise();
        CTexDictionaryStore::Init();
        CPickups::Init();
    }

    // The scripts go first, because their shutdown also drops the script's texture dictionary and
    // sprites, which needs the dictionary store still running. The pager goes before the text
    // table, since its entries point at the table's texts.
    void TearDown() override
    {
        CTheScripts::Shutdown();
        CTexDictionaryStore::Shutdown();
        CPickups::Shutdown();
        CHud::ReInitialise();
        CScreenCountdown::Init();
        CRadar::Initialise();
        CPager::Shutdown();
        CTextTable::Unload();
        test::ScriptFixture::TearDown();
    }

    // Runs the commands in one pass of the scripts.
    void Run(const std::string& code)
    {
        // The long WAIT parks the script, so the commands run once however the pass ends. The
        // GLOBAL line is the same for all code run this way, which puts $t and $c in the same
        // place in successive scripts; the countdown test relies on that when it carries a binding
        // from one Run to the next.
        Start("GLOBAL b t c flag\n" + code + "\nWAIT 100000\n");
        Frames(1);
    }

    // Gives the table's own pointer. EXPECT_EQ on two char16_t pointers compares addresses, so a
    // check against this asks for the very text held by the table, not for an equal copy.
    static const char16_t* Text(const char* key) { return CTextTable::Get(key); }
    // For comparing by content: the pointer becomes a string, and null becomes the empty string,
    // so a help text that is absent and one that is empty compare alike.
    static std::u16string Shown(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

    // As a member it is built before SetUp and destroyed after TearDown, so the world outlasts the
    // entities that derived fixtures create and delete in between.
    test::WorldScope mWorld;
};

// ---- prints ---------------------------------------------------------------------------------------------

TEST_F(ScriptText, EachPrintFormPutsTheKeysTextWithItsNumbersTimeAndFlagInItsPlace)
{
    struct Case
    {
        std::string code;
        // Looks the entry up when called, which is after the pass has filled the lists.
        std::function<const MessageEntry&()> entry;
        const char* key;
        std::vector<int32_t> numbers;
        int32_t duration;
        int16_t flag;  // briefs only
    };
    // The explicit reference return type matters in both lambdas: without it they would return a
    // copy, the reference handed on by std::function would dangle, and the address check on the
    // entry below could not work.
    const auto brief = [](int i) { return [i]() -> const MessageEntry& { return CMessages::briefs[i]; }; };
    const auto big = [](int style, int i) {
        return [style, i]() -> const MessageEntry& { return CMessages::bigMessages[style][i]; };
    };
    // Puts HELLO at 0 and OTHER at 1, so that the place of a later print tells its form apart: a
    // _NOW print has to land at 0 in front of both, a _SOON print at 1, between the current brief
    // and the waiting one.
    const std::string first = "PRINT \"HELLO\" 5000 1\nPRINT \"OTHER\" 100 1\n";
    // The numbers follow the key, then come the time and the flag or, for the big messages, the
    // style. Rows with three or more numbers still use NUM2, which has two places: the entry must
    // keep all the numbers whatever the text can show. The _Q rows print to the same style first,
    // so the queued message is expected at index 1.
    const Case cases[] = {
        {"PRINT \"HELLO\" 5000 3", brief(0), "HELLO", {}, 5000, 3},
        {first + "PRINT_NOW \"NUM1\" 700 2", brief(0), "NUM1", {}, 700, 2},
        {first + "PRINT_SOON \"NUM1\" 700 2", brief(1), "NUM1", {}, 700, 2},
        {"PRINT_WITH_NUMBER \"NUM1\" 42 900 4", brief(0), "NUM1", {42}, 900, 4},
        {first + "PRINT_WITH_NUMBER_NOW \"NUM1\" -7 900 4", brief(0), "NUM1", {-7}, 900, 4},
        {"PRINT_WITH_2_NUMBERS \"NUM2\" 1 2 300 1", brief(0), "NUM2", {1, 2}, 300, 1},
        {first + "PRINT_WITH_2_NUMBERS_NOW \"NUM2\" 1 2 300 1", brief(0), "NUM2", {1, 2}, 300, 1},
        {first + "PRINT_WITH_2_NUMBERS_SOON \"NUM2\" 1 2 300 1", brief(1), "NUM2", {1, 2}, 300, 1},
        {"PRINT_WITH_3_NUMBERS \"NUM2\" 1 2 3 300 1", brief(0), "NUM2", {1, 2, 3}, 300, 1},
        {first + "PRINT_WITH_3_NUMBERS_NOW \"NUM2\" 1 2 3 300 1", brief(0), "NUM2", {1, 2, 3}, 300, 1},
        {"PRINT_WITH_4_NUMBERS \"NUM2\" 1 2 3 4 300 1", brief(0), "NUM2", {1, 2, 3, 4}, 300, 1},
        {first + "PRINT_WITH_4_NUMBERS_NOW \"NUM2\" 1 2 3 4 300 1", brief(0), "NUM2", {1, 2, 3, 4}, 300, 1},
        {"PRINT_WITH_5_NUMBERS \"NUM2\" 1 2 3 4 5 300 1", brief(0), "NUM2", {1, 2, 3, 4, 5}, 300, 1},
        {first + "PRINT_WITH_5_NUMBERS_NOW \"NUM2\" 1 2 3 4 5 300 1", brief(0), "NUM2", {1, 2, 3, 4, 5}, 300, 1},
        {"PRINT_WITH_6_NUMBERS \"NUM2\" 1 2 3 4 5 6 300 -2", brief(0), "NUM2", {1, 2, 3, 4, 5, 6}, 300, -2},
        {first + "PRINT_WITH_6_NUMBERS_NOW \"NUM2\" 1 2 3 4 5 6 300 1", brief(0), "NUM2", {1, 2, 3, 4, 5, 6}, 300, 1},
        // The script counts the styles from 1: style 1 is the messages' style 0.
        {"PRINT_BIG \"HELLO\" 2000 1", big(0, 0), "HELLO", {}, 2000, 0},
        {"PRINT_BIG \"HELLO\" 2000 6", big(5, 0), "HELLO", {}, 2000, 0},
        {"PRINT_BIG \"HELLO\" 2000 2\nPRINT_BIG_Q \"NUM1\" 300 2", big(1, 1), "NUM1", {}, 300, 0},
        {"PRINT_WITH_NUMBER_BIG \"NUM1\" 5 1000 3", big(2, 0), "NUM1", {5}, 1000, 0},
        {"PRINT_BIG \"HELLO\" 2000 4\nPRINT_WITH_NUMBER_BIG_Q \"NUM1\" 5 1000 4", big(3, 1), "NUM1", {5}, 1000, 0},
        {"PRINT_WITH_2_NUMBERS_BIG \"NUM2\" 1 2 1000 2", big(1, 0), "NUM2", {1, 2}, 1000, 0},
        {"PRINT_WITH_3_NUMBERS_BIG \"NUM2\" 1 2 3 1000 2", big(1, 0), "NUM2", {1, 2, 3}, 1000, 0},
        {"PRINT_WITH_4_NUMBERS_BIG \"NUM2\" 1 2 3 4 1000 5", big(4, 0), "NUM2", {1, 2, 3, 4}, 1000, 0},
        {"PRINT_WITH_5_NUMBERS_BIG \"NUM2\" 1 2 3 4 5 1000 5", big(4, 0), "NUM2", {1, 2, 3, 4, 5}, 1000, 0},
        {"PRINT_WITH_6_NUMBERS_BIG \"NUM2\" 1 2 3 4 5 6 1000 6", big(5, 0), "NUM2", {1, 2, 3, 4, 5, 6}, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Run(c.code);
        const MessageEntry& entry = c.entry();
        EXPECT_EQ(entry.text, Text(c.key));
        EXPECT_EQ(entry.duration, c.duration);
        // The row does not say which list its entry is from, so the entry's address decides. Big
        // messages carry a placeholder 0 in the flag column, which is not compared.
        if (&entry >= &CMessages::briefs[0] && &entry < &CMessages::briefs[CMessages::kNumBriefs]) {
            EXPECT_EQ(entry.flag, c.flag);
        }
        // Unused places must hold -1. For PRINT_WITH_2_NUMBERS with 1 and 2 the six places read 1,
        // 2, -1, -1, -1, -1; a print without numbers has -1 in all six.
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(entry.numbers[i], i < int(c.numbers.size()) ? c.numbers[i] : -1) << i;
        EXPECT_EQ(entry.string, nullptr);
        // Empties the queues for the next case. Otherwise the brief left here would still be at
        // index 0, and the next plain PRINT would queue behind it and fail its check.
        CTheScripts::Shutdown();
        CMessages::Init();
    }
}

TEST_F(ScriptText, AStringGoesIntoItsKeysTextAndPagerMessagesQueueWithTheirNumbers)
{
    // Both forms start with empty queues, so both are expected at index 0. The inserted string is
    // kept beside the text as a pointer into the table; it is not merged into the text at this
    // point.
    for (const char* command : {"PRINT_STRING_IN_STRING", "PRINT_STRING_IN_STRING_NOW"}) {
        SCOPED_TRACE(command);
        Run(std::string(command) + " \"STR\" \"INNER\" 1500 3");
        EXPECT_EQ(CMessages::briefs[0].text, Text("STR"));
        EXPECT_EQ(CMessages::briefs[0].string, Text("INNER"));
        EXPECT_EQ(CMessages::briefs[0].duration, 1500);
        EXPECT_EQ(CMessages::briefs[0].flag, 3);
        CTheScripts::Shutdown();
        CMessages::Init();
    }

    // The number form takes its number before the speed: 77 is the number, 90 the speed, 3 the
    // priority and 5 the flag. It is added second but has priority 3 against 2, so it must
    // overtake the plain message.
    Run("ADD_PAGER_MESSAGE \"HELLO\" 140 2 1\nADD_PAGER_MESSAGE_WITH_NUMBER \"NUM1\" 77 90 3 5");
    // The higher priority goes first.
    const PagerEntry& numbered = CPager::entries[0];
    EXPECT_EQ(numbered.text, Text("NUM1"));
    EXPECT_EQ(numbered.speed, 90);
    EXPECT_EQ(numbered.priority, 3);
    EXPECT_EQ(numbered.flag, 5);
    EXPECT_EQ(numbered.numbers[0], 77);
    EXPECT_EQ(numbered.numbers[1], -1);
    const PagerEntry& plain = CPager::entries[1];
    EXPECT_EQ(plain.text, Text("HELLO"));
    EXPECT_EQ(plain.speed, 140);
    EXPECT_EQ(plain.priority, 2);
    EXPECT_EQ(plain.flag, 1);
    EXPECT_EQ(plain.numbers[0], -1);
}

TEST_F(ScriptText, TheClearingCommandsTakeAwayWhatTheyName)
{
    // Fills two briefs and one big message in each of the first two styles. HELLO is both a brief
    // and a big message, so clearing it by key in one list can be seen to leave the other alone.
    const std::string shown = "PRINT \"HELLO\" 5000 1\nPRINT \"OTHER\" 5000 1\n"
                              "PRINT_BIG \"HELLO\" 5000 1\nPRINT_BIG \"NUM1\" 5000 2\n";
    struct Case
    {
        const char* code;
        const char16_t* brief;  // the current brief after it, null for none
        bool style0;            // the big message of style 0 stays
        bool style1;
    };
    // The rows hold pointers from the text table, so they can be built only once SetUp has loaded
    // it. CLEAR_THIS_PRINT of HELLO removes the current brief and OTHER moves up to index 0.
    // CLEAR_THIS_BIG_PRINT of HELLO empties style 0 but keeps NUM1 in style 1 and the HELLO brief.
    const Case cases[] = {
        {"CLEAR_PRINTS", nullptr, false, false},
        {"CLEAR_SMALL_PRINTS", nullptr, true, true},
        {"CLEAR_THIS_PRINT \"HELLO\"", Text("OTHER"), true, true},
        {"CLEAR_THIS_BIG_PRINT \"HELLO\"", Text("HELLO"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Run(shown + c.code);
        EXPECT_EQ(CMessages::briefs[0].text, c.brief);
        EXPECT_EQ(CMessages::bigMessages[0][0].text != nullptr, c.style0);
        EXPECT_EQ(CMessages::bigMessages[1][0].text != nullptr, c.style1);
        CTheScripts::Shutdown();
        CMessages::Init();
    }
}

// ---- the HUD's help, flashing item, timer and counter ----------------------------------------------------

TEST_F(ScriptText, HelpNamingTheFirstLayoutsButtonsShowsOnlyWithThatLayout)
{
    struct Case
    {
        uint16_t layout;
        const char* key;
        bool shown;
    };
    // HELP15 and GUN_2A show with layout 0 and are held back with the other layouts tried. OTHER
    // with layout 1 shows that the layout holds back particular keys, not help as a whole.
    const Case cases[] = {
        {0, "HELP15", true},  {0, "GUN_2A", true},  {1, "HELP15", false},
        {2, "GUN_2A", false}, {3, "GUN_2A", false}, {1, "OTHER", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with layout " + std::to_string(c.layout));
        // Set before Run because the command decides during the pass whether to show the text.
        CPad::ForIndex(0)->Mode = c.layout;
        // The assignment behind the help command shows that a held-back help still consumes its
        // key. If the key's bytes were left unread, the script would take them for the next
        // command and $flag would not become 1.
        Run(std::string("PRINT_HELP \"") + c.key + "\"\nSET_VAR_INT $flag 1");
        EXPECT_EQ(Shown(CHud::helpText), c.shown ? Shown(Text(c.key)) : u"");
        EXPECT_EQ(CHud::helpQuick, 0);
        EXPECT_EQ(Global("flag"), 1) << "the key was read whole";
        CTheScripts::Shutdown();
        CHud::ReInitialise();
    }
    // The pad is shared state and the last case leaves it on layout 1, so it is put back for the
    // commands below and for later tests.
    CPad::ForIndex(0)->Mode = 0;

    Run("PRINT_HELP \"OTHER\"\nCLEAR_HELP\nFLASH_HUD_ITEM 4");
    EXPECT_EQ(Shown(CHud::helpText), u"");
    EXPECT_EQ(CHud::itemToFlash, CHud::ITEM_HEALTH);
}

TEST_F(ScriptText, TheTimerAndCounterAreBoundToTheirGlobals)
{
    // The countdown stores where the global stands in the script, which mScript.Global gives, and
    // not the global's value. That is how the display can follow a variable the script goes on
    // changing. A stored 0 means nothing is bound.
    Run("DISPLAY_ONSCREEN_TIMER_WITH_STRING $t \"HELLO\"\nDISPLAY_ONSCREEN_COUNTER_WITH_STRING $c 1 \"OTHER\"\n"
        "FREEZE_ONSCREEN_TIMER 1");
    EXPECT_EQ(CScreenCountdown::timerVariable, mScript.Global("t"));
    EXPECT_STREQ(CScreenCountdown::timerKey, "HELLO");
    EXPECT_EQ(CScreenCountdown::counterVariable, mScript.Global("c"));
    EXPECT_EQ(CScreenCountdown::counterKind, CScreenCountdown::COUNTER_BAR);
    EXPECT_STREQ(CScreenCountdown::counterKey, "OTHER");
    EXPECT_EQ(CScreenCountdown::timerFrozen, 1);
    // Ends the script but deliberately leaves the countdown as it is: the next script has to find
    // the timer and the counter still bound.
    CTheScripts::Shutdown();

    // Clearing another global leaves them; their own clears them.
    Run("CLEAR_ONSCREEN_TIMER $c\nCLEAR_ONSCREEN_COUNTER $t");
    EXPECT_EQ(CScreenCountdown::timerVariable, mScript.Global("t"));
    EXPECT_EQ(CScreenCountdown::counterVariable, mScript.Global("c"));
    CTheScripts::Shutdown();
    Run("CLEAR_ONSCREEN_TIMER $t\nCLEAR_ONSCREEN_COUNTER $c\nFREEZE_ONSCREEN_TIMER 0");
    EXPECT_EQ(CScreenCountdown::timerVariable, 0);
    EXPECT_EQ(CScreenCountdown::counterVariable, 0);
    EXPECT_EQ(CScreenCountdown::timerFrozen, 0);
    CTheScripts::Shutdown();

    // Without a string the keys are expected empty, with no trace of the HELLO and OTHER shown
    // earlier. The last argument of the counter picks its kind: 0 for a number here, 1 for a bar
    // above.
    Run("DISPLAY_ONSCREEN_TIMER $t\nDISPLAY_ONSCREEN_COUNTER $c 0");
    EXPECT_EQ(CScreenCountdown::timerVariable, mScript.Global("t"));
    EXPECT_STREQ(CScreenCountdown::timerKey, "");
    EXPECT_EQ(CScreenCountdown::counterVariable, mScript.Global("c"));
    EXPECT_EQ(CScreenCountdown::counterKind, CScreenCountdown::COUNTER_NUMBER);
    EXPECT_STREQ(CScreenCountdown::counterKey, "");
}

// ---- the script's own texts and rectangles ---------------------------------------------------------------

TEST_F(ScriptText, TheStyleBetweenTwoLinesIsTheSecondsAndAThirdLineIsIgnored)
{
    // Style commands shape the line that comes next, not the one already drawn. Everything between
    // the first two DISPLAY_TEXT commands must therefore show up in the second line and leave the
    // first at its defaults. With both lines taken, the later 9.0 scale and the 99 colour have
    // nowhere to go and must not leak back into the second line.
    Run(R"(
        DISPLAY_TEXT 10.0 20.0 "HELLO"
        SET_TEXT_SCALE 1.5 2.0
        SET_TEXT_COLOUR 10 20 30 40
        SET_TEXT_JUSTIFY 1
        SET_TEXT_CENTRE 1
        SET_TEXT_WRAPX 300.0
        SET_TEXT_CENTRE_SIZE 200.0
        SET_TEXT_BACKGROUND 1
        SET_TEXT_BACKGROUND_COLOUR 1 2 3 4
        SET_TEXT_BACKGROUND_ONLY_TEXT 1
        SET_TEXT_PROPORTIONAL 0
        SET_TEXT_FONT 1
        SET_TEXT_DRAW_BEFORE_FADE 1
        SET_TEXT_RIGHT_JUSTIFY 1
        DISPLAY_TEXT 30.0 40.0 "OTHER"
        SET_TEXT_SCALE 9.0 9.0
        SET_TEXT_COLOUR 99 99 99 99
        DISPLAY_TEXT 50.0 60.0 "NUM1"
        SET_VAR_INT $flag 1
    )");
    // Reaching the assignment shows that the ignored line and the style commands before it still
    // had their arguments read properly.
    EXPECT_EQ(Global("flag"), 1);
    ASSERT_EQ(CTheScripts::numScriptTexts, 2);

    // A freshly built line supplies the expected default scale and colours. The other defaults are
    // spelled out below, so a change to one of them, such as the wrap at 182 or the font 2, fails
    // here and gets noticed.
    const CScriptText defaults;
    const CScriptText& line1 = CTheScripts::scriptTexts[0];
    EXPECT_FLOAT_EQ(line1.x, 10.0f);
    EXPECT_FLOAT_EQ(line1.y, 20.0f);
    EXPECT_EQ(std::u16string(line1.text), u"Hello");
    EXPECT_FLOAT_EQ(line1.scaleX, defaults.scaleX);
    EXPECT_FLOAT_EQ(line1.scaleY, defaults.scaleY);
    EXPECT_EQ(line1.colour, defaults.colour);
    EXPECT_EQ(line1.justify, 0);
    EXPECT_EQ(line1.centre, 0);
    EXPECT_FLOAT_EQ(line1.wrapX, 182.0f);
    EXPECT_FLOAT_EQ(line1.centreSize, 640.0f);
    EXPECT_EQ(line1.background, 0);
    EXPECT_EQ(line1.backgroundColour, defaults.backgroundColour);
    EXPECT_EQ(line1.backgroundOnlyText, 0);
    EXPECT_EQ(line1.proportional, 1);
    EXPECT_EQ(line1.font, 2);
    EXPECT_EQ(line1.drawBeforeFade, 0);
    EXPECT_EQ(line1.rightJustify, 0);

    const CScriptText& line2 = CTheScripts::scriptTexts[1];
    EXPECT_FLOAT_EQ(line2.x, 30.0f);
    EXPECT_FLOAT_EQ(line2.y, 40.0f);
    EXPECT_EQ(std::u16string(line2.text), u"Drive");
    EXPECT_FLOAT_EQ(line2.scaleX, 1.5f);
    EXPECT_FLOAT_EQ(line2.scaleY, 2.0f);
    EXPECT_EQ(line2.colour, CRGBA(10, 20, 30, 40));
    EXPECT_EQ(line2.justify, 1);
    EXPECT_EQ(line2.centre, 1);
    EXPECT_FLOAT_EQ(line2.wrapX, 300.0f);
    EXPECT_FLOAT_EQ(line2.centreSize, 200.0f);
    EXPECT_EQ(line2.background, 1);
    EXPECT_EQ(line2.backgroundColour, CRGBA(1, 2, 3, 4));
    EXPECT_EQ(line2.backgroundOnlyText, 1);
    EXPECT_EQ(line2.proportional, 0);
    EXPECT_EQ(line2.font, 1);
    EXPECT_EQ(line2.drawBeforeFade, 1);
    EXPECT_EQ(line2.rightJustify, 1);
}

TEST_F(ScriptText, LinesTakeTheirNumbersAndALongTextIsCut)
{
    // Unlike a message, which keeps the key's text and its numbers apart, a line stores the
    // finished string: the numbers are already put in when the command has run.
    Run("DISPLAY_TEXT_WITH_NUMBER 0.0 0.0 \"NUM1\" 42\nDISPLAY_TEXT_WITH_2_NUMBERS 0.0 0.0 \"NUM2\" 3 4");
    EXPECT_EQ(std::u16string(CTheScripts::scriptTexts[0].text), u"Score 42");
    EXPECT_EQ(std::u16string(CTheScripts::scriptTexts[1].text), u"3 of 4");
    CTheScripts::Shutdown();

    // A number form with one marker too many puts in the unused place's -1.
    Run("DISPLAY_TEXT_WITH_NUMBER 0.0 0.0 \"NUM2\" 7");
    EXPECT_EQ(std::u16string(CTheScripts::scriptTexts[0].text), u"7 of -1");
    CTheScripts::Shutdown();

    // Of the 600 characters the first kTextLength - 1 are kept, and the last place holds the
    // terminating zero, so the text can still be read as a string.
    Run("DISPLAY_TEXT 0.0 0.0 \"LONG\"");
    const CScriptText& line = CTheScripts::scriptTexts[0];
    EXPECT_EQ(std::u16string(line.text), kLongText.substr(0, CScriptText::kTextLength - 1));
    EXPECT_EQ(line.text[CScriptText::kTextLength - 1], 0);
}

TEST_F(ScriptText, RectanglesAndSpritesFillTheListAndASeventeenthIsIgnored)
{
    // DRAW_RECT takes a corner and a size, while the list stores two corners: 10 + 30 gives 40 and
    // 20 + 40 gives 60. The fade setting belongs to the next entry alone, so the rectangle has it
    // and the sprite after it is back at 0. Script sprite 3 is stored as index 2; -1 marks a plain
    // rectangle.
    Run("SET_SPRITES_DRAW_BEFORE_FADE 1\nDRAW_RECT 10.0 20.0 30.0 40.0 255 0 0 128\n"
        "DRAW_SPRITE 3 50.0 60.0 5.0 6.0 1 2 3 4");
    ASSERT_EQ(CTheScripts::numScriptRects, 2);
    const CScriptRect& plain = CTheScripts::scriptRects[0];
    EXPECT_EQ(plain.inUse, 1);
    EXPECT_EQ(plain.drawBeforeFade, 1);
    EXPECT_EQ(plain.sprite, -1);
    EXPECT_EQ(plain.rect, CRect(10.0f, 20.0f, 40.0f, 60.0f));
    EXPECT_EQ(plain.colour, CRGBA(255, 0, 0, 128));
    const CScriptRect& sprite = CTheScripts::scriptRects[1];
    EXPECT_EQ(sprite.inUse, 1);
    EXPECT_EQ(sprite.drawBeforeFade, 0);
    EXPECT_EQ(sprite.sprite, 2);
    EXPECT_EQ(sprite.rect, CRect(50.0f, 60.0f, 55.0f, 66.0f));
    EXPECT_EQ(sprite.colour, CRGBA(1, 2, 3, 4));
    CTheScripts::Shutdown();

    // Writes each rectangle's number into its red channel, so an entry can be recognised
    // afterwards. One more is drawn than the list can hold.
    std::string many;
    for (int i = 0; i < CTheScripts::kNumScriptRects + 1; i++)
        many += "DRAW_RECT " + std::to_string(i) + ".0 0.0 1.0 1.0 " + std::to_string(i) + " 0 0 255\n";
    // With the list already full, the fade setting and the sprite must be dropped as well. Had
    // either reached a kept entry, it would show below as a set flag, a red of 99 or a sprite
    // other than -1.
    Run(many + "SET_SPRITES_DRAW_BEFORE_FADE 1\nDRAW_SPRITE 1 0.0 0.0 1.0 1.0 99 0 0 255\nSET_VAR_INT $flag 1");
    EXPECT_EQ(Global("flag"), 1);
    ASSERT_EQ(CTheScripts::numScriptRects, CTheScripts::kNumScriptRects);
    for (int i = 0; i < CTheScripts::kNumScriptRects; i++) {
        EXPECT_EQ(CTheScripts::scriptRects[i].colour.r, i) << i;
        EXPECT_EQ(CTheScripts::scriptRects[i].drawBeforeFade, 0) << i;
        EXPECT_EQ(CTheScripts::scriptRects[i].sprite, -1) << i;
    }
}

// USE_TEXT_COMMANDS on clears the lists every pass, so a line shows only while it is drawn; off
// clears them once more, and a line drawn after that stays.
TEST_F(ScriptText, TextCommandsOnRedrawEveryPassAndOffKeepWhatIsDrawn)
{
    // $n counts the passes after the first. Passes 1 to 3 draw with $n at 0, 1 and 2. In pass 4 it
    // reaches 3, so the loop ends, the commands go off and nothing is drawn. Pass 5 draws OTHER
    // once, and from then on the script idles.
    Start(R"(
        GLOBAL n
        USE_TEXT_COMMANDS 1
        SET_VAR_INT $n 0
    drawing:
        DISPLAY_TEXT 10.0 20.0 "HELLO"
        DRAW_RECT 1.0 2.0 3.0 4.0 255 0 0 255
        WAIT 0
        ADD_VAL_TO_INT_VAR $n 1
        IS_INT_VAR_GREATER_THAN_NUMBER $n 2
        GOTO_IF_FALSE drawing
        USE_TEXT_COMMANDS 0
        WAIT 0
        DISPLAY_TEXT 30.0 40.0 "OTHER"
    idle:
        WAIT 0
        GOTO idle
    )");
    for (int pass = 0; pass < 3; pass++) {
        SCOPED_TRACE(pass);
        Frames(1);
        EXPECT_EQ(CTheScripts::numScriptTexts, 1) << "one line a pass";
        EXPECT_EQ(CTheScripts::numScriptRects, 1);
        EXPECT_FLOAT_EQ(CTheScripts::scriptTexts[0].x, 10.0f);
    }
    Frames(1);  // the last line drawn is cleared; the commands go off
    EXPECT_EQ(CTheScripts::numScriptTexts, 0);
    EXPECT_EQ(CTheScripts::numScriptRects, 0);
    // Mode 1 is the state between: the commands are off, but one more clearing is still due at the
    // start of the next pass.
    EXPECT_EQ(CTheScripts::textListClearMode, 1);
    // The first of these passes does the last clearing before the script draws OTHER, and the mode
    // drops to 0. The remaining three draw nothing, so the line they find is the one kept from
    // that first pass.
    for (int pass = 0; pass < 4; pass++) {
        SCOPED_TRACE(pass);
        Frames(1);
        EXPECT_EQ(CTheScripts::numScriptTexts, 1);
        EXPECT_FLOAT_EQ(CTheScripts::scriptTexts[0].x, 30.0f);
        EXPECT_EQ(std::u16string(CTheScripts::scriptTexts[0].text), u"Drive");
        EXPECT_EQ(CTheScripts::textListClearMode, 0);
    }
}

// ---- the script's sprites --------------------------------------------------------------------------------

TEST_F(ScriptText, SpritesComeFromTheScriptsDictionaryAndGoWithIt)
{
    mFolder.MakeFolder("models");
    const std::vector<uint8_t> dictionary =
        test::WriteTexDictionary({{"arrow", "", 0x0500, 4, 4, 32, 1, 0}, {"box", "", 0x0500, 4, 4, 32, 1, 0}});
    mFolder.WriteFile("models/scrtex.txd", std::string(dictionary.begin(), dictionary.end()));
    // Taken before anything is loaded, so that comparing with it later shows whether the removal
    // and the shutdown gave back all the textures.
    const int liveTextures = kit::LiveObjectCount(kit::ObjectType::Texture);

    // SCRTEX has to find scrtex.txd and ARROW the texture arrow, so letter case must not matter.
    // Sprites 1 and 16 are the ends of the range and go to indexes 0 and 15. A name the dictionary
    // lacks leaves its sprite without a texture and does not stop the script.
    Run("LOAD_TEXTURE_DICTIONARY \"SCRTEX\"\nLOAD_SPRITE 1 \"ARROW\"\nLOAD_SPRITE 16 \"box\"\nLOAD_SPRITE 2 \"none\"");
    // The store knows the dictionary as "script", whatever file it was loaded from.
    const int32_t slot = CTexDictionaryStore::FindSlot("script");
    ASSERT_GE(slot, 0);
    EXPECT_NE(CTexDictionaryStore::GetDictionary(slot), nullptr);
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(slot), 1);
    ASSERT_NE(CTheScripts::scriptSprites[0].texture, nullptr);
    EXPECT_STREQ(CTheScripts::scriptSprites[0].texture->name, "arrow");
    ASSERT_NE(CTheScripts::scriptSprites[15].texture, nullptr);
    EXPECT_STREQ(CTheScripts::scriptSprites[15].texture->name, "box");
    EXPECT_EQ(CTheScripts::scriptSprites[1].texture, nullptr);
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), nullptr) << "the current dictionary is put back";

    // The sprites outlive the scripts' pass; the removal takes them and the dictionary.
    Start("REMOVE_TEXTURE_DICTIONARY\nWAIT 100000");
    EXPECT_NE(CTheScripts::scriptSprites[0].texture, nullptr);
    Frames(1);
    for (const CScreenSprite& sprite : CTheScripts::scriptSprites)
        EXPECT_EQ(sprite.texture, nullptr);
    // Removal empties the slot but keeps its name: it is still found under the same number, with
    // no dictionary in it.
    EXPECT_EQ(CTexDictionaryStore::FindSlot("script"), slot);
    EXPECT_EQ(CTexDictionaryStore::GetDictionary(slot), nullptr);
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Texture), liveTextures);
    CTheScripts::Shutdown();

    // A dictionary loaded again goes into the same slot; the runtime's end takes it and the
    // sprites as the removal does.
    Run("LOAD_TEXTURE_DICTIONARY \"scrtex\"\nLOAD_SPRITE 4 \"box\"");
    EXPECT_EQ(CTexDictionaryStore::FindSlot("script"), slot);
    EXPECT_NE(CTheScripts::scriptSprites[3].texture, nullptr);
    CTheScripts::Shutdown();
    EXPECT_EQ(CTheScripts::scriptSprites[3].texture, nullptr);
    EXPECT_EQ(CTexDictionaryStore::GetDictionary(slot), nullptr);
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Texture), liveTextures);
}

// ---- what is refused -------------------------------------------------------------------------------------

TEST_F(ScriptText, OutOfRangeStylesAndSpritesAndNamesWithFoldersAreRefusedAndTheScriptGoesOn)
{
    struct Case
    {
        const char* code;
        const char* trace;
    };
    // Both ends of each range are tried just outside it. For dictionary names either kind of slash
    // is refused, and so are two dots in a row, even in "x..y" where no slash stands beside them.
    const Case cases[] = {
        {"PRINT_BIG \"HELLO\" 1000 0", "a big message style outside 1..6"},
        {"PRINT_BIG \"HELLO\" 1000 7", "a big message style outside 1..6"},
        {"PRINT_BIG_Q \"HELLO\" 1000 0", "a big message style outside 1..6"},
        {"PRINT_WITH_NUMBER_BIG \"NUM1\" 1 1000 -1", "a big message style outside 1..6"},
        {"PRINT_WITH_NUMBER_BIG_Q \"NUM1\" 1 1000 7", "a big message style outside 1..6"},
        {"PRINT_WITH_6_NUMBERS_BIG \"NUM2\" 1 2 3 4 5 6 1000 0", "a big message style outside 1..6"},
        {"DRAW_SPRITE 0 0.0 0.0 1.0 1.0 255 255 255 255", "DRAW_SPRITE of a sprite outside 1..16"},
        {"DRAW_SPRITE 17 0.0 0.0 1.0 1.0 255 255 255 255", "DRAW_SPRITE of a sprite outside 1..16"},
        {"LOAD_SPRITE 0 \"arrow\"", "LOAD_SPRITE of a sprite outside 1..16"},
        {"LOAD_SPRITE 17 \"arrow\"", "LOAD_SPRITE of a sprite outside 1..16"},
        {"LOAD_TEXTURE_DICTIONARY \"..\\x\"", "LOAD_TEXTURE_DICTIONARY of a name with a folder in it"},
        {"LOAD_TEXTURE_DICTIONARY \"a/b\"", "LOAD_TEXTURE_DICTIONARY of a name with a folder in it"},
        {"LOAD_TEXTURE_DICTIONARY \"sub\\tex\"", "LOAD_TEXTURE_DICTIONARY of a name with a folder in it"},
        {"LOAD_TEXTURE_DICTIONARY \"x..y\"", "LOAD_TEXTURE_DICTIONARY of a name with a folder in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Made anew for each case, so a trace left by an earlier refusal cannot satisfy this one.
        test::TraceCapture traces;
        // A refused command must still consume all its arguments; only then does the script read
        // the assignment as a command and set $flag.
        Run(std::string(c.code) + "\nSET_VAR_INT $flag 1");
        EXPECT_EQ(Global("flag"), 1);
        bool traced = false;
        for (const std::string& trace : traces.Traces())
            traced = traced || trace.find(c.trace) != std::string::npos;
        EXPECT_TRUE(traced);
        // A refused style must not end up in some other style, so all of them are looked at.
        // Likewise a refused dictionary name must not even claim the "script" slot in the store.
        for (int style = 0; style < CMessages::kNumBigMessageStyles; style++)
            EXPECT_EQ(CMessages::bigMessages[style][0].text, nullptr) << style;
        EXPECT_EQ(CTheScripts::numScriptRects, 0);
        EXPECT_EQ(CTexDictionaryStore::FindSlot("script"), -1);
        CTheScripts::Shutdown();
    }
}

// ---- blips -----------------------------------------------------------------------------------------------

class ScriptBlips : public ScriptText
{
protected:
    // The entities are made after the base has started the world. Their handles are kept as
    // strings because they are pasted into script source as plain numbers.
    void SetUp() override
    {
        ScriptText::SetUp();
        mCar = new CCar(0, 2);
        mPed = new CPed(4);
        mObject = new CObject();
        mCarHandle = std::to_string(CPools::GetVehiclePool()->GetHandle(mCar));
        mPedHandle = std::to_string(CPools::GetPedHandle(mPed));
        mObjectHandle = std::to_string(CPools::GetObjectHandle(mObject));
        // Pickup 5, given out once, lies as the object.
        CPickups::pickups[5].kind = 3;
        CPickups::pickups[5].object = mObject;
        // A pickup handle has the slot's counter in the upper 16 bits and the slot in the lower
        // ones: 1 << 16 | 5 is 65541, slot 5 as given out the first time.
        mPickupHandle = std::to_string(1 << 16 | 5);
    }

    // The radar is cleared first, so no blip still names an entity when it is deleted. The
    // entities go before the base takes down what they live in. Deleting null does nothing, which
    // suits a test that has deleted its entities already.
    void TearDown() override
    {
        CRadar::Initialise();
        delete mCar;
        delete mPed;
        delete mObject;
        ScriptText::TearDown();
    }

    // The blip the global names.
    const RadarBlip* BlipOf(const char* global) const
    {
        // The global holds a handle, not a slot. A handle that names no live blip gives a negative
        // slot and so null here. The pointer leads into the radar's own array, so it shows the
        // blip's current state, not a snapshot.
        const int32_t slot = CRadar::SlotOfBlipHandle(Global(global));
        return slot < 0 ? nullptr : &CRadar::blips[slot];
    }

    CCar* mCar = nullptr;
    CPed* mPed = nullptr;
    CObject* mObject = nullptr;
    std::string mCarHandle, mPedHandle, mObjectHandle, mPickupHandle;
};

TEST_F(ScriptBlips, EachFormMakesItsKindOfBlipWithItsColourDisplaySizeAndSprite)
{
    struct Case
    {
        std::string code;
        int32_t type;
        int32_t colour;
        int16_t display;
        int16_t size;
        int16_t sprite;
        CEntity* entity;  // null for a point at (1, 2, 3)
    };
    // The _OLD forms take colour and display from the script and get size 1. The plain forms take
    // neither: the colour follows the kind (car 0, ped 1, object 6, point 5), with display 3 and
    // size 3. The sprite forms use the same colours with size 1 and the given sprite. The short
    // range form differs from the plain point in its display, 2. A pickup's blip is an object blip
    // on the object that lies there.
    const Case cases[] = {
        {"ADD_BLIP_FOR_CAR_OLD " + mCarHandle + " 4 2 $b", BLIP_CAR, 4, 2, 1, 0, mCar},
        {"ADD_BLIP_FOR_CHAR_OLD " + mPedHandle + " 3 1 $b", BLIP_CHAR, 3, 1, 1, 0, mPed},
        {"ADD_BLIP_FOR_OBJECT_OLD " + mObjectHandle + " 2 3 $b", BLIP_OBJECT, 2, 3, 1, 0, mObject},
        {"ADD_BLIP_FOR_COORD_OLD 1.0 2.0 3.0 4 2 $b", BLIP_COORD, 4, 2, 1, 0, nullptr},
        {"ADD_BLIP_FOR_CAR " + mCarHandle + " $b", BLIP_CAR, 0, 3, 3, 0, mCar},
        {"ADD_BLIP_FOR_CHAR " + mPedHandle + " $b", BLIP_CHAR, 1, 3, 3, 0, mPed},
        {"ADD_BLIP_FOR_OBJECT " + mObjectHandle + " $b", BLIP_OBJECT, 6, 3, 3, 0, mObject},
        {"ADD_BLIP_FOR_COORD 1.0 2.0 3.0 $b", BLIP_COORD, 5, 3, 3, 0, nullptr},
        {"ADD_SHORT_RANGE_BLIP_FOR_COORD 1.0 2.0 3.0 $b", BLIP_COORD, 5, 2, 3, 0, nullptr},
        {"ADD_SPRITE_BLIP_FOR_CAR " + mCarHandle + " 5 $b", BLIP_CAR, 0, 3, 1, 5, mCar},
        {"ADD_SPRITE_BLIP_FOR_CHAR " + mPedHandle + " 6 $b", BLIP_CHAR, 1, 3, 1, 6, mPed},
        {"ADD_SPRITE_BLIP_FOR_OBJECT " + mObjectHandle + " 7 $b", BLIP_OBJECT, 6, 3, 1, 7, mObject},
        {"ADD_SPRITE_BLIP_FOR_CONTACT_POINT 1.0 2.0 3.0 8 $b", BLIP_CONTACT_POINT, 5, 3, 1, 8, nullptr},
        {"ADD_SPRITE_BLIP_FOR_COORD 1.0 2.0 3.0 17 $b", BLIP_COORD, 5, 3, 1, 17, nullptr},
        {"ADD_BLIP_FOR_PICKUP_OLD " + mPickupHandle + " 4 1 $b", BLIP_OBJECT, 4, 1, 1, 0, mObject},
        {"ADD_BLIP_FOR_PICKUP " + mPickupHandle + " $b", BLIP_OBJECT, 6, 3, 3, 0, mObject},
        {"ADD_SPRITE_BLIP_FOR_PICKUP " + mPickupHandle + " 20 $b", BLIP_OBJECT, 6, 3, 1, 20, mObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Run(c.code);
        const RadarBlip* blip = BlipOf("b");
        ASSERT_NE(blip, nullptr);
        EXPECT_EQ(blip->inUse, 1);
        EXPECT_EQ(blip->type, c.type);
        EXPECT_EQ(blip->colour, c.colour);
        EXPECT_EQ(blip->display, c.display);
        EXPECT_EQ(blip->size, c.size);
        EXPECT_EQ(blip->sprite, c.sprite);
        CVector target;
        CEntity* entity = nullptr;
        // Resolves the blip back to what it marks, so a right type with a wrong handle behind it
        // would still fail. For a point the entity stays null and the position is compared
        // instead.
        ASSERT_TRUE(CRadar::GetBlipTarget(*blip, target, &entity));
        EXPECT_EQ(entity, c.entity);
        if (c.entity) {
            EXPECT_EQ(c.entity->flags.hasBlip, 1);
        } else {
            EXPECT_EQ(target, CVector(1.0f, 2.0f, 3.0f));
        }
        CTheScripts::Shutdown();
        CRadar::Initialise();
    }

    // The old form's point at -100 or below is on the ground.
    Run("ADD_BLIP_FOR_COORD_OLD 4.0 5.0 -100.0 2 3 $b");
    ASSERT_NE(BlipOf("b"), nullptr);
    EXPECT_FLOAT_EQ(BlipOf("b")->worldPosition.z, CWorld::GroundHeightAt(4.0f, 5.0f));
}

TEST_F(ScriptBlips, BlipsChangeByHandleAndANewOneLeavesTheOldInPlace)
{
    // $b receives a copy of the first handle before $t is overwritten with the second. The changes
    // then go through $b, so they must reach the first blip and leave the second with colour 5 and
    // full brightness. DIM_BLIP with 1 turns bright to 0.
    Run("ADD_BLIP_FOR_COORD 1.0 2.0 3.0 $t\nSET_VAR_INT $b $t\nADD_BLIP_FOR_COORD 4.0 5.0 6.0 $t\n"
        "CHANGE_BLIP_COLOUR $b 2\nDIM_BLIP $b 1\nCHANGE_BLIP_SCALE $b 4\nCHANGE_BLIP_DISPLAY $b 1");
    const RadarBlip* first = BlipOf("b");
    const RadarBlip* second = BlipOf("t");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->colour, 2);
    EXPECT_EQ(first->bright, 0);
    EXPECT_EQ(first->size, 4);
    EXPECT_EQ(first->display, BLIP_DISPLAY_MARKER_ONLY);
    EXPECT_EQ(second->colour, 5) << "the other blip is left alone";
    EXPECT_EQ(second->bright, 1);
    CTheScripts::Shutdown();

    // Removed, its handle changes nothing more.
    const int32_t removed = Global("b");
    // The colour change comes after the removal and must do nothing. Even if the new blip takes
    // the freed slot, the old handle must not lead to it, so a handle has to tell apart successive
    // blips in one slot.
    Run("REMOVE_BLIP " + std::to_string(removed) + "\nCHANGE_BLIP_COLOUR " + std::to_string(removed) +
        " 3\nADD_BLIP_FOR_COORD 7.0 8.0 9.0 $b");
    EXPECT_EQ(CRadar::SlotOfBlipHandle(removed), -1);
    const RadarBlip* taken = BlipOf("b");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->colour, 5) << "the slot's new blip keeps its own colour";
}

TEST_F(ScriptBlips, AHandleThatNamesNothingMakesNoBlip)
{
    // The handles are taken while the entities live and used after they are deleted. Setting the
    // pointers to null keeps TearDown from deleting them a second time.
    const std::string staleCar = mCarHandle;
    const std::string stalePed = mPedHandle;
    delete mCar;
    delete mPed;
    mCar = nullptr;
    mPed = nullptr;
    // Slot 5 holds counter 1, so 2 << 16 | 5, which is 131077, names an earlier or later pickup
    // that is not there. 1 << 16 | 6 is 65542 and points at a slot where no object lies.
    const std::string cases[] = {
        "ADD_BLIP_FOR_CAR " + staleCar + " $b",
        "ADD_BLIP_FOR_CHAR_OLD " + stalePed + " 1 3 $b",
        "ADD_SPRITE_BLIP_FOR_CAR " + staleCar + " 5 $b",
        "ADD_BLIP_FOR_PICKUP " + std::to_string(2 << 16 | 5) + " $b",  // a counter the slot does not hold
        "ADD_BLIP_FOR_PICKUP_OLD " + std::to_string(1 << 16 | 6) + " 1 3 $b",  // a pickup without an object
        "ADD_SPRITE_BLIP_FOR_PICKUP -1 2 $b",
    };
    for (const std::string& code : cases) {
        SCOPED_TRACE(code);
        // $b starts at 12345, so the -1 checked below must have been written by the command
        // itself. Scripts can then tell a failed blip from a handle left over in the variable.
        Run("SET_VAR_INT $b 12345\n" + code);
        EXPECT_EQ(Global("b"), -1);
        // Looks at the whole array, since a blip made by mistake could sit in any slot without its
        // handle being reported.
        for (const RadarBlip& blip : CRadar::blips)
            EXPECT_EQ(blip.inUse, 0);
        CTheScripts::Shutdown();
    }
}

}  // namespace
