// The on-screen messages: numbers, strings and key names put into texts (cut at 255 units), the
// brief queue, the big messages of each style, the previous briefs, the pager's queue and window,
// the skip of the current messages and the queues emptied for a text reload; game time is set by
// the tests.
#include <gtest/gtest.h>

#include <string>

#include "camera/Camera.h"
#include "core/InputBindings.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "frontend/Messages.h"
#include "frontend/OnScreenInfo.h"
#include "frontend/Pager.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "world/World.h"

namespace {

// Drives the message queues by hand: a test sets the clock, queues texts, calls Process or
// Display, then reads the queues or the HUD's copies. Process compares the clock with the start
// time of the front entry, so nothing expires between calls however far the clock is moved.
// Briefs, big messages of each style and pager messages sit in fixed arrays packed from the front,
// and a null text marks the first free entry. The queues, the clock, the HUD, the key bindings and
// the camera are shared static or global state, so the fixture sets them up before a test and puts
// them back after it.
class MessagesTest : public ::testing::Test
{
protected:
    // Starts a test at time 1000 with empty queues. The letterbox must be off, because the pager
    // holds its text at the starting position while it is on.
    void SetUp() override
    {
        CTimer::timeInMilliseconds = 1000;
        CMessages::Init();
        COnScreenInfo::Init();
        CHud::ReInitialise();
        TheCamera.letterboxOn = 0;
    }

    // Entries keep the pointer they were queued with, so the queues are emptied here before
    // another test could meet a pointer into a string that has gone. The bindings, camera and
    // timer are restored because they outlive the test.
    void TearDown() override
    {
        CMessages::ResetAfterTextReload();
        CInputBindings::Reset();
        TheCamera.Init();
        CTimer::Initialise();
    }

    // Moves only the clock. Expiry and scrolling happen at the next Process, so a test that skips
    // that call still sees the old queue.
    static void At(uint32_t time) { CTimer::timeInMilliseconds = time; }

    // The brief texts waiting, current first, up to the first free entry.
    static std::vector<std::u16string> Briefs()
    {
        std::vector<std::u16string> texts;
        // Copies the texts, so the tests compare contents and not addresses. Stopping at the first
        // null text relies on the queue having no gaps.
        for (const MessageEntry& entry : CMessages::briefs) {
            if (!entry.text)
                break;
            texts.emplace_back(entry.text);
        }
        return texts;
    }

    // Reads the waiting texts of one style, current first. The style is used directly as an array
    // index, so it must lie from 0 to kNumBigMessageStyles - 1.
    static std::vector<std::u16string> BigMessages(int style)
    {
        std::vector<std::u16string> texts;
        for (const MessageEntry& entry : CMessages::bigMessages[style]) {
            if (!entry.text)
                break;
            texts.emplace_back(entry.text);
        }
        return texts;
    }

    // Reads the pager's queue in display order, the scrolling message first, and stops at the
    // first free entry.
    static std::vector<std::u16string> PagerTexts()
    {
        std::vector<std::u16string> texts;
        for (const PagerEntry& entry : CPager::entries) {
            if (!entry.text)
                break;
            texts.emplace_back(entry.text);
        }
        return texts;
    }

};

// ---- markers --------------------------------------------------------------------------------------------

std::u16string Expanded(const std::u16string& text, const int32_t (&numbers)[6] = {-1, -1, -1, -1, -1, -1},
                        const char16_t* string = nullptr)
{
    // The three steps share this buffer. Numbers are copied in from the source text, then the
    // string and the key names are put in place, so each step sees what the one before it
    // produced, including any cut at 255 units.
    char16_t buffer[CMessages::kInsertBufferLength];
    CMessages::InsertNumbers(text.c_str(), numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5],
                             buffer);
    CMessages::InsertString(buffer, string);
    CMessages::ExpandKeyMarkers(buffer);
    // The array becomes a string up to its terminator, so a missing terminator would show up as a
    // wrong result.
    return buffer;
}

// Runs each kind of marker through all three insertion steps and compares the final text, then
// tries an action with several bindings and a binding list too long for the buffer.
TEST_F(MessagesTest, MarkersTakeNumbersStringsAndKeyNames)
{
    // Bindings from elsewhere would be listed beside the A key, and the expected text holds one
    // key name only.
    CInputBindings::ClearAll();
    CInputBindings::SetBinding(PED_FIREWEAPON, 'A', BINDING_KEYBOARD);
    // The joining word is read from the text table, so the two-binding check does not depend on
    // its wording.
    const std::u16string orWord = CTextTable::Get("FEC_ORR");
    // Filling 250 units leaves room for 5 more before the limit of 255, so 123456 ends as 12345
    // and abcdefgh as abcde.
    const std::u16string longText(250, u'x');
    struct
    {
        const char* what;
        std::u16string text;
        // Numbers are used in order, one for each marker, and the sixth is used again for a
        // seventh marker. The value -1 is written out like any other number when a marker asks for
        // it.
        int32_t numbers[6];
        const char16_t* string;
        std::u16string expected;
    } const cases[] = {
        {"seven numbers", u"~1~ ~1~ ~1~ ~1~ ~1~ ~1~ ~1~", {1, 2, 3, 4, 5, 6}, nullptr, u"1 2 3 4 5 6 6"},
        {"no number given", u"N~1~", {-1, -1, -1, -1, -1, -1}, nullptr, u"N-1"},
        {"the string twice", u"~a~ and ~a~", {-1, -1, -1, -1, -1, -1}, u"Ada", u"Ada and Ada"},
        {"a null string", u"~a~!", {-1, -1, -1, -1, -1, -1}, nullptr, u"~a~!"},
        {"one binding", u"Press ~k~~PED_FIREWEAPON~ now", {-1, -1, -1, -1, -1, -1}, nullptr, u"Press A now"},
        {"an unknown action", u"<~k~~NO_SUCH~>", {-1, -1, -1, -1, -1, -1}, nullptr, u"<NO_SUCH~>"},
        {"a key marker at the end", u"x~k~", {-1, -1, -1, -1, -1, -1}, nullptr, u"x"},
        {"a key marker and its tilde at the end", u"x~k~~", {-1, -1, -1, -1, -1, -1}, nullptr, u"x"},
        {"an action without its closing tilde", u"x~k~~PED_FIREWEAPON", {-1, -1, -1, -1, -1, -1}, nullptr, u"xA"},
        {"unclosed markers are plain text", u"~1 ~a ~k", {5, -1, -1, -1, -1, -1}, u"s", u"~1 ~a ~k"},
        {"colour tokens stay", u"~r~red~1~", {9, -1, -1, -1, -1, -1}, nullptr, u"~r~red9"},
        {"numbers past 255 units", longText + u"~1~", {123456, -1, -1, -1, -1, -1}, nullptr, longText + u"12345"},
        {"a string past 255 units", longText + u"~a~", {-1, -1, -1, -1, -1, -1}, u"abcdefgh", longText + u"abcde"},
        {"a text cut inside a key marker",
         std::u16string(250, u'y') + u"~k~~PED_FIREWEAPON~",
         {-1, -1, -1, -1, -1, -1},
         nullptr,
         std::u16string(250, u'y') + u"P"},
    };
    // In the last case 250 fillers and the first 5 units of the marker, ~k~~P, fill the buffer.
    // The key step then drops ~k~~, finds no action called P and leaves the P as text.
    for (const auto& c : cases)
        EXPECT_EQ(Expanded(c.text, c.numbers, c.string), c.expected) << c.what;

    // The second keyboard slot adds to the first binding and does not replace it, so both names
    // are listed with the joining word between them.
    CInputBindings::SetBinding(PED_FIREWEAPON, 'B', BINDING_KEYBOARD2);
    EXPECT_EQ(Expanded(u"~k~~PED_FIREWEAPON~"), u"A " + orWord + u" B") << "two bindings";

    // Key names that run past 255 units are cut there.
    CInputBindings::SetMouseBinding(PED_FIREWEAPON, 1);
    char16_t names[CMessages::kInsertBufferLength];
    // Builds the same list that the marker expands to, so the expected text below needs no key
    // names written into the test.
    CInputBindings::BuildBindingList(PED_FIREWEAPON, names, CMessages::kInsertBufferLength);
    const std::u16string marker = u"~k~~PED_FIREWEAPON~";
    // The marker is 19 units long. Unless the names are longer than that, replacing it would not
    // pass 255 units and the cut would go untested.
    ASSERT_GT(std::u16string(names).size(), marker.size());
    char16_t buffer[CMessages::kInsertBufferLength];
    // 236 fillers and the 19 units of the marker make exactly 255, so the marker fits whole and
    // only its expansion overflows.
    const std::u16string text = std::u16string(255 - marker.size(), u'y') + marker;
    CMessages::WideCopyLimited(buffer, text.c_str(), CMessages::kInsertBufferLength);
    CMessages::ExpandKeyMarkers(buffer);
    EXPECT_EQ(std::u16string(buffer), (std::u16string(255 - marker.size(), u'y') + names).substr(0, 255));
}

// The buffer is filled with a visible unit first, so any place the insertion leaves untouched
// shows up as # and not as a chance zero.
TEST_F(MessagesTest, InsertionsZeroTheRestOfTheirBuffer)
{
    char16_t buffer[CMessages::kInsertBufferLength];
    for (char16_t& c : buffer)
        c = u'#';
    buffer[0] = u'~', buffer[1] = u'a', buffer[2] = u'~', buffer[3] = 0;
    CMessages::InsertString(buffer, u"ok");
    EXPECT_EQ(std::u16string(buffer), u"ok");
    // The text ok takes places 0 and 1, so everything from place 2 to the end must be zero, not
    // just the terminator.
    for (int i = 2; i < CMessages::kInsertBufferLength; ++i)
        ASSERT_EQ(buffer[i], 0) << i;
    for (char16_t& c : buffer)
        c = u'#';
    buffer[0] = u'k', buffer[1] = 0;
    CMessages::ExpandKeyMarkers(buffer);
    // The text holds no marker, yet the rest of the buffer is zeroed all the same.
    EXPECT_EQ(buffer[CMessages::kInsertBufferLength - 1], 0);
    // A null buffer must be accepted by both calls. There is nothing to compare, so the check is
    // that they return.
    CMessages::ExpandKeyMarkers(nullptr);
    CMessages::InsertString(nullptr, u"x");
}

// ---- briefs ---------------------------------------------------------------------------------------------

TEST_F(MessagesTest, ABriefQueuedWhenNoneIsCurrentShowsAtOnceForItsFullDuration)
{
    At(1000);
    CMessages::QueueBrief(u"first", 500, 3);
    // This brief waits behind the first, and its 200 ms are not counted until it becomes current.
    CMessages::QueueBrief(u"second", 200, 0);
    EXPECT_EQ(CMessages::briefs[0].startTime, 1000u);
    EXPECT_EQ(CMessages::briefs[0].flag, 3);
    // Exactly 500 ms have passed since 1000. A brief goes only when more than its duration has
    // passed, so it stays until 1501.
    At(1500);
    CMessages::Process();
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"first", u"second"})) << "500 ms have not passed it";
    At(1501);
    CMessages::Process();
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"second"}));
    EXPECT_EQ(CMessages::briefs[0].startTime, 1501u) << "the next is current from now";
    // A brief is recorded among the previous ones when it becomes current, not when it ends.
    EXPECT_EQ(std::u16string(CMessages::previousBriefs[0].text), u"second");
    // The second brief started at 1501, so 201 ms have passed against its 200.
    At(1702);
    CMessages::Process();
    EXPECT_TRUE(Briefs().empty());
}

TEST_F(MessagesTest, TheNinthBriefIsDroppedAndInsertNextLosesTheLastWaiting)
{
    const char16_t* texts[] = {u"b0", u"b1", u"b2", u"b3", u"b4", u"b5", u"b6", u"b7", u"b8"};
    // Nine briefs are queued for eight entries. A full queue keeps what it has and drops the
    // newcomer, b8.
    for (const char16_t* text : texts)
        CMessages::QueueBrief(text, 1000, 0);
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"b0", u"b1", u"b2", u"b3", u"b4", u"b5", u"b6", u"b7"}));

    // The new brief goes in behind the current one and the others move back a place, which pushes
    // b7 out of the full queue.
    CMessages::InsertBriefNext(u"soon", 1000, 0);
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"b0", u"soon", u"b1", u"b2", u"b3", u"b4", u"b5", u"b6"}));

    // Replaces the current brief, b0, in its own entry. It does not push the queue back, so soon
    // is still second.
    CMessages::ShowBriefNow(u"now", 1000, 0);
    EXPECT_EQ(Briefs().front(), u"now");
    EXPECT_EQ(Briefs()[1], u"soon") << "the rest of the queue stays";

    CMessages::ClearBriefs();
    CMessages::InsertBriefNext(u"alone", 1000, 0);
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"alone"})) << "with none current it shows now";
    EXPECT_EQ(CMessages::briefs[0].startTime, CTimer::timeInMilliseconds);

    CMessages::QueueBrief(nullptr, 1000, 0);
    CMessages::ShowBriefNow(nullptr, 1000, 0);
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"alone"})) << "no text, no brief";
}

// Two entries hold b1, and both must go even though the text asked for lies at another address.
TEST_F(MessagesTest, BriefsAreRemovedByTheirContent)
{
    const std::u16string same = u"b1";  // the same text in another place
    At(1000);
    CMessages::QueueBrief(u"b0", 1000, 0);
    CMessages::QueueBrief(u"b1", 1000, 0);
    CMessages::QueueBrief(u"b2", 1000, 0);
    CMessages::QueueBrief(u"b1", 1000, 0);
    At(1300);
    CMessages::RemoveBriefsWithText(same.c_str());
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"b0", u"b2"}));
    EXPECT_EQ(CMessages::briefs[0].startTime, 1000u) << "a waiting brief's removal leaves the current one";

    // This time the current brief is removed, so b2 moves to the front, starts its time at 1300
    // and is recorded as shown.
    CMessages::RemoveBriefsWithText(u"b0");
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"b2"}));
    EXPECT_EQ(CMessages::briefs[0].startTime, 1300u) << "the next one is current from now";
    EXPECT_EQ(std::u16string(CMessages::previousBriefs[0].text), u"b2");
    CMessages::RemoveBriefsWithText(nullptr);
    CMessages::RemoveBriefsWithText(u"b");
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"b2"})) << "a prefix is not the same text";
}

// ---- big messages ---------------------------------------------------------------------------------------

TEST_F(MessagesTest, EachStyleQueuesFourBigMessagesAndRefusesOtherStyles)
{
    for (int16_t style = 0; style < CMessages::kNumBigMessageStyles; ++style) {
        // Five messages are offered to each style, which holds four, so m4 is dropped. Filling all
        // styles in turn also shows that their queues are separate.
        for (const char16_t* text : {u"m0", u"m1", u"m2", u"m3", u"m4"})
            CMessages::QueueBigMessage(text, 1000, style);
        EXPECT_EQ(BigMessages(style), (std::vector<std::u16string>{u"m0", u"m1", u"m2", u"m3"})) << style;
    }
    // Takes the place of m0 at the front, so the full queue still holds four.
    CMessages::ShowBigMessageNow(u"now", 100, 2);
    EXPECT_EQ(BigMessages(2).front(), u"now");
    EXPECT_EQ(BigMessages(2).size(), 4u);

    // The scripts pass the style less one: their 0 arrives as -1.
    CMessages::ClearAll();
    CMessages::ShowBigMessageNow(u"x", 100, -1);
    CMessages::QueueBigMessage(u"x", 100, 6);
    // The calls use styles -1, 6 and 100, on both sides of the valid range. Each must be refused
    // before it is used as an array index.
    CMessages::ShowBigMessageNowWithNumbers(u"x", 1, 2, 3, 4, 5, 6, 100, 100);
    for (int style = 0; style < CMessages::kNumBigMessageStyles; ++style)
        EXPECT_TRUE(BigMessages(style).empty()) << style;
}

TEST_F(MessagesTest, BigMessagesExpireByStyleAndAreRemovedFromEveryStyle)
{
    At(1000);
    CMessages::QueueBigMessage(u"title", 100, 1);
    CMessages::QueueBigMessage(u"next", 300, 1);
    CMessages::QueueBigMessage(u"title", 1000, 4);
    CMessages::QueueBigMessage(u"other", 1000, 4);
    CMessages::QueueBigMessage(u"title", 1000, 5);
    // Style 1's title has run 101 ms against its 100 and goes. The titles in styles 4 and 5 have
    // 1000 ms and stay for the removal below.
    At(1101);
    CMessages::Process();
    EXPECT_EQ(BigMessages(1), (std::vector<std::u16string>{u"next"}));
    EXPECT_EQ(CMessages::bigMessages[1][0].startTime, 1101u);

    const std::u16string title = u"title";
    CMessages::RemoveBigMessagesWithText(title.c_str());  // style 0 holds nothing
    EXPECT_EQ(BigMessages(1), (std::vector<std::u16string>{u"next"}));
    EXPECT_EQ(BigMessages(4), (std::vector<std::u16string>{u"other"}));
    // The title was current in style 4, so the message behind it moves up and starts its time at
    // the moment of removal.
    EXPECT_EQ(CMessages::bigMessages[4][0].startTime, 1101u);
    EXPECT_TRUE(BigMessages(5).empty());
}

// ---- previous briefs ------------------------------------------------------------------------------------

TEST_F(MessagesTest, PreviousBriefsKeepTheLastFiveDifferentOnes)
{
    const char16_t* texts[] = {u"p0", u"p1", u"p2", u"p3", u"p4", u"p5"};
    const int32_t none[6] = {-1, -1, -1, -1, -1, -1};
    const int32_t some[6] = {1, -1, -1, -1, -1, -1};
    CMessages::RecordPreviousBrief(texts[0], none, nullptr);
    CMessages::RecordPreviousBrief(texts[0], none, nullptr);
    EXPECT_EQ(CMessages::previousBriefs[1].text, nullptr) << "the same brief again is not added";
    CMessages::RecordPreviousBrief(texts[0], some, nullptr);
    EXPECT_EQ(CMessages::previousBriefs[1].text, texts[0]) << "other numbers make another brief";
    // Empties the record, so the six briefs below start from nothing and the five places are
    // filled by them alone.
    CMessages::Init();
    for (const char16_t* text : texts)
        CMessages::RecordPreviousBrief(text, none, nullptr);
    // The newest comes first: place 0 holds p5 and place 4 holds p1. The comparison is of
    // pointers, as the record keeps the caller's pointer and not a copy of the text.
    for (int i = 0; i < CMessages::kNumPreviousBriefs; ++i)
        EXPECT_EQ(CMessages::previousBriefs[i].text, texts[5 - i]) << i;  // p0 is gone
}

// ---- frames ---------------------------------------------------------------------------------------------

TEST_F(MessagesTest, TheDisplayHandsTheCurrentTextsToTheHud)
{
    CInputBindings::ClearAll();
    CInputBindings::SetBinding(PED_FIREWEAPON, 'F', BINDING_KEYBOARD);
    // The two number markers take 7 and 9 in order, and the four -1 values fill the unused places.
    CMessages::QueueBriefWithNumbers(u"Take ~1~ of ~1~ with ~k~~PED_FIREWEAPON~", 7, 9, -1, -1, -1, -1, 1000, 0);
    CMessages::QueueBigMessage(u"BIG ~a~", 1000, 3);
    // QueueBigMessage takes no string, so the one for the ~a~ marker is set on the queued entry
    // itself.
    CMessages::bigMessages[3][0].string = u"NEWS";
    CMessages::Display();
    EXPECT_EQ(std::u16string(CHud::GetBrief()), u"Take 7 of 9 with F");
    EXPECT_EQ(std::u16string(CHud::GetBigMessage(3)), u"BIG NEWS");
    EXPECT_EQ(std::u16string(CHud::GetBigMessage(0)), u"");

    CMessages::ClearAll();
    // Clearing the queues is followed by another Display, which hands the HUD empty texts for
    // entries that hold nothing.
    CMessages::Display();
    EXPECT_EQ(std::u16string(CHud::GetBrief()), u"") << "an empty slot clears the HUD's copy";
    EXPECT_EQ(std::u16string(CHud::GetBigMessage(3)), u"");

    // 300 units is more than the insertion buffer and the HUD's own text can hold. The HUD's copy
    // ends one unit short of its length, leaving room for the terminator.
    const std::u16string longBig(300, u'z');
    CMessages::ShowBigMessageNow(longBig.c_str(), 1000, 5);
    CMessages::Display();
    EXPECT_EQ(std::u16string(CHud::GetBigMessage(5)).size(), size_t(CHud::kBigMessageLength - 1));
}

TEST_F(MessagesTest, TheSkipEndsTheCurrentBriefAndBigMessagesAtTheNextProcess)
{
    At(1000);
    CMessages::QueueBrief(u"long", 100000, 0);
    CMessages::QueueBrief(u"after", 100000, 0);
    // Fills styles 0, 2 and 4 and leaves the others empty, so the skip meets both kinds.
    for (int16_t style = 0; style < CMessages::kNumBigMessageStyles; style += 2)
        CMessages::QueueBigMessage(u"big", 100000, style);
    CMessages::QueueBigMessage(u"big two", 100000, 4);
    // Only marks the current messages to end. The durations are long enough that nothing here
    // could expire by time alone.
    CMessages::EndCurrentMessages();
    EXPECT_EQ(Briefs().size(), 2u) << "nothing goes before the next Process";
    CMessages::Process();
    EXPECT_EQ(Briefs(), (std::vector<std::u16string>{u"after"}));
    EXPECT_EQ(CMessages::briefs[0].duration, 100000) << "the next brief keeps its time";
    EXPECT_TRUE(BigMessages(0).empty());
    EXPECT_TRUE(BigMessages(2).empty());
    EXPECT_EQ(BigMessages(4), (std::vector<std::u16string>{u"big two"}));
    CMessages::EndCurrentMessages();  // with nothing current in most styles
    CMessages::Process();
    EXPECT_TRUE(Briefs().empty());
}

TEST_F(MessagesTest, TheWorldUpdateExpiresTheMessages)
{
    CGame::ConnectLinks();  // the world reaches the messages through them
    At(1000);
    CMessages::QueueBrief(u"brief", 100, 0);
    CMessages::QueueBigMessage(u"big", 100, 0);
    // 101 ms after the start both messages are past their 100 ms, and the world's update has to
    // run the message processing for them to go.
    At(1101);
    CWorld::UpdateEntities();
    EXPECT_TRUE(Briefs().empty());
    EXPECT_TRUE(BigMessages(0).empty());
    CGame::DisconnectLinks();
}

TEST_F(MessagesTest, ExpiryDoesNotWrapAroundTheClock)
{
    // Start and duration together pass 2^32: a sum kept in 32 bits would end the brief at once.
    // The clock then goes round, and the brief's time goes on.
    At(0xFFFFFF00u);
    CMessages::QueueBrief(u"late", 1000, 0);
    // Only 16 ms have passed. The end worked out in 32 bits would be 744, far below the clock, and
    // would look long past.
    At(0xFFFFFF10u);
    CMessages::Process();
    EXPECT_EQ(Briefs().size(), 1u);
    // The clock has gone round to 744, and the time passed is exactly 1000, so the brief is still
    // current. One more millisecond ends it.
    At(0xFFFFFF00u + 1000u);
    CMessages::Process();
    EXPECT_EQ(Briefs().size(), 1u);
    At(0xFFFFFF00u + 1001u);
    CMessages::Process();
    EXPECT_TRUE(Briefs().empty());
}

TEST_F(MessagesTest, EveryQueueIsEmptyAfterATextReload)
{
    CMessages::QueueBrief(u"brief", 1000, 0);
    CMessages::QueueBigMessage(u"big", 1000, 1);
    CPager::Queue(u"page", 100, 1, 0);
    // Display and the pager's Process bring the HUD into use, so the reset has copies to clear as
    // well as queues.
    CMessages::Display();
    CPager::Process();
    // Make sure there was something to clear. Without these, the checks after the reset could pass
    // on texts that had not been set.
    ASSERT_NE(CHud::GetBrief()[0], 0);
    ASSERT_NE(CMessages::previousBriefs[0].text, nullptr);
    CMessages::ResetAfterTextReload();
    EXPECT_TRUE(Briefs().empty());
    for (int style = 0; style < CMessages::kNumBigMessageStyles; ++style)
        EXPECT_TRUE(BigMessages(style).empty());
    EXPECT_TRUE(PagerTexts().empty());
    EXPECT_EQ(CMessages::previousBriefs[0].text, nullptr);
    // The HUD's copies are already empty with no Display in between, so the reset has to clear
    // them itself.
    EXPECT_EQ(CHud::GetBrief()[0], 0);
    EXPECT_EQ(CHud::GetBigMessage(1)[0], 0);
    EXPECT_EQ(CHud::GetPagerText()[0], 0);

    // Unloading the text table does the same.
    CMessages::QueueBrief(u"brief", 1000, 0);
    CTextTable::Unload();
    EXPECT_TRUE(Briefs().empty());
}

// ---- the pager ------------------------------------------------------------------------------------------

TEST_F(MessagesTest, PagerMessagesQueueByPriority)
{
    CPager::Queue(u"five", 100, 5, 0);
    CPager::Queue(u"three", 100, 3, 0);
    // A message goes behind those of its own priority and ahead of lower ones, so the two of
    // priority 5 keep their order and come before three.
    CPager::Queue(u"five again", 100, 5, 0);
    EXPECT_EQ(PagerTexts(), (std::vector<std::u16string>{u"five", u"five again", u"three"}));
    EXPECT_EQ(std::u16string(CMessages::previousBriefs[0].text), u"five") << "only the current one is recorded";

    // The higher priority puts it in front of the current message, and becoming current is what
    // gets it recorded.
    CPager::Queue(u"urgent", 100, 9, 0);
    EXPECT_EQ(PagerTexts().front(), u"urgent");
    EXPECT_EQ(std::u16string(CMessages::previousBriefs[0].text), u"urgent");

    CPager::ClearAll();
    // Fills the queue with one priority, so that the next two calls differ only in being equal to
    // it or above it.
    for (int i = 0; i < CPager::kNumEntries; ++i)
        CPager::Queue(u"full", 100, 4, 0);
    CPager::Queue(u"low", 100, 4, 0);
    EXPECT_EQ(PagerTexts().size(), 8u);
    EXPECT_EQ(PagerTexts().back(), u"full") << "dropped when every entry has the same or a higher priority";
    CPager::Queue(u"high", 100, 5, 0);
    EXPECT_EQ(PagerTexts().front(), u"high");
    EXPECT_EQ(PagerTexts().size(), 8u) << "the last one drops out";
    CPager::Queue(nullptr, 100, 9, 0);
    EXPECT_EQ(PagerTexts().front(), u"high");
}

TEST_F(MessagesTest, ThePagerWindowStaysBlankUntilTheTextComesInAtItsRight)
{
    At(1000);
    CPager::QueueWithNumbers(u"CALL ~1~", 7, -1, -1, -1, -1, -1, 100, 1, 0);
    // The text starts 18 units before its first letter, which is what leaves the window blank for
    // the first steps.
    EXPECT_EQ(CPager::entries[0].scrollPosition, -18);
    // The 8 units are those of CALL ~1~ with the marker still in it. With 7 put in, the shown text
    // has only 6.
    EXPECT_EQ(CPager::entries[0].length, 8) << "the length of the text as queued";
    std::vector<std::u16string> windows;
    // Each turn moves the clock 101 ms, just over the 100 ms step time, so each Process moves the
    // text by one unit.
    for (uint32_t time = 1101; windows.size() < 30; time += 101) {
        At(time);
        COnScreenInfo::Process();
        windows.emplace_back(CHud::GetPagerText());
    }
    // Each Process shows the window, then steps: position -18 .. -8 show eight blanks.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(windows[i], u"        ") << i;
    EXPECT_EQ(windows[11], u"       C") << "position -7";
    // Window i shows position -18 + i, so this is position 0, where the text begins at the left
    // edge. Window 23 is position 5, with only the digit left.
    EXPECT_EQ(windows[18], u"CALL 7");
    EXPECT_EQ(windows[23], u"7");
    EXPECT_EQ(windows[24], u"") << "with the numbers in, the text ends sooner than its queued length";
    // Position 8 equals the queued length, which is what removes the entry, two steps after the
    // shown text ran out.
    EXPECT_EQ(windows[26], u"") << "gone once the position reached the queued length";
    EXPECT_TRUE(PagerTexts().empty());
}

TEST_F(MessagesTest, ThePagerHoldsWhileCoveredAndRestartsFromBlank)
{
    At(1000);
    CPager::Queue(u"HELLO", 100, 1, 0);
    // A second message waits behind the first, so if covering the pager dropped the current one,
    // the front text checked at the end would be WORLD.
    CPager::Queue(u"WORLD", 100, 1, 0);
    for (uint32_t time = 1101; time < 1101 + 101 * 15; time += 101) {
        At(time);
        CPager::Process();
    }
    const int16_t reached = CPager::entries[0].scrollPosition;
    // Fifteen calls, each 101 ms after the last, move the text fifteen units from -18 to -3.
    EXPECT_EQ(reached, -18 + 15);

    struct
    {
        const char* what;
        void (*cover)();
        void (*uncover)();
    } const covers[] = {
        {"the letterbox", [] { TheCamera.letterboxOn = 1; }, [] { TheCamera.letterboxOn = 0; }},
        {"a big message of style 0", [] { CHud::ShowBigMessage(u"BIG", 0); }, [] { CHud::ShowBigMessage(u"", 0); }},
        {"a big message of style 2", [] { CHud::ShowBigMessage(u"BIG", 2); }, [] { CHud::ShowBigMessage(u"", 2); }},
    };
    uint32_t time = 1101 + 101 * 15;
    for (const auto& c : covers) {
        // Moves the text away from -18 before it is covered, otherwise going back to the start
        // could not be told from standing still.
        for (int i = 0; i < 3; ++i) {
            At(time += 101);
            CPager::Process();
        }
        c.cover();
        // Time goes on while the pager is covered, but the position must stay at -18 for as long
        // as the cover lasts.
        for (int i = 0; i < 5; ++i) {
            At(time += 101);
            CPager::Process();
            EXPECT_EQ(CPager::entries[0].scrollPosition, -18) << c.what;
        }
        c.uncover();
        At(time += 101);
        CPager::Process();
        EXPECT_EQ(std::u16string(CHud::GetPagerText()), u"        ") << c.what << ": from blank again";
        // The first Process after uncovering shows the window at -18 and then steps, so the
        // position already reads -17.
        EXPECT_EQ(CPager::entries[0].scrollPosition, -17) << c.what;
        At(time += 101);
        CPager::Process();
        EXPECT_EQ(CPager::entries[0].scrollPosition, -16) << c.what;
    }
    EXPECT_EQ(std::u16string(CPager::entries[0].text), u"HELLO");
    // The last cover left the position at -16. A big message of style 1 does not stop the step to
    // -15.
    CHud::ShowBigMessage(u"BIG", 1);
    At(time += 101);
    CPager::Process();
    EXPECT_EQ(CPager::entries[0].scrollPosition, -15) << "other styles do not cover the pager";
}

}  // namespace
