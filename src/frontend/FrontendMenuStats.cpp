// The menu's content pages: the statistics (screen 1), a column of the game's statistics
// scrolling up without end under the criminal rating; the briefs (screen 3), the last five
// mission briefs again; and the controls legend (screen 4), a picture of the pad with a label
// beside each of its controls.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/Pad.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/FrontendMenuShared.h"
#include "frontend/Messages.h"
#include "frontend/TextTable.h"
#include "gameplay/Stats.h"
#include "render/ScreenSprite.h"

using namespace menu;

namespace {

// Counts 16-bit units with the terminating NUL included, so a label or value holds at most
// kTextSize - 1 characters. Each buffer given to the helpers below must have this full size,
// because they get a bare pointer and rely on it.
constexpr int32_t kTextSize = CFrontendMenu::kStatTextSize;

// The text of an 8-bit ASCII text appended to a 16-bit one of kTextSize units.
void Append(char16_t* text, const char* ascii)
{
    // The end is found by looking for the NUL, so the buffer must already hold a terminated text,
    // if only an empty one. If it is full, at stops at kTextSize - 1 and nothing is added.
    int32_t at = 0;
    while (at < kTextSize - 1 && text[at])
        ++at;
    // A null or empty source adds nothing, and what does not fit is cut off. The cast keeps bytes
    // above 127 positive where char is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; ascii && *ascii && at < kTextSize - 1; ++ascii)
        text[at++] = static_cast<unsigned char>(*ascii);
    // The loops stop at kTextSize - 1 at the latest, so there is room for the NUL.
    text[at] = 0;
}

// The overload for texts that are 16-bit already, such as those of the text table; it copies the
// units unchanged and keeps the same limits and the same need for a terminated buffer.
void Append(char16_t* text, const char16_t* wide)
{
    int32_t at = 0;
    while (at < kTextSize - 1 && text[at])
        ++at;
    for (; wide && *wide && at < kTextSize - 1; ++wide)
        text[at++] = *wide;
    text[at] = 0;
}

// Writes two decimals for a float; otherwise the fraction is dropped towards zero, so 12.9 gives
// "12". Whole numbers also arrive as double, which is exact up to 2 to the power of 53.
void AppendNumber(char16_t* text, double value, bool isFloat)
{
    // A long long needs at most 20 characters. A huge float can need more than 48, and snprintf
    // then cuts it and still terminates it.
    char digits[48];
    if (isFloat)
        std::snprintf(digits, sizeof digits, "%.2f", value);
    else
        std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    Append(text, digits);
}

// a x 100 / b in whole numbers, 0 when b is 0 (the values come from saved games and can be
// anything, so the sum is worked in 64 bits).
int64_t Percent(int64_t a, int64_t b)
{
    // The multiplication comes first, as dividing first would give 0 for any share below one. The
    // result is cut, not rounded: 2 of 3 gives 66.
    return b == 0 ? 0 : a * 100 / b;
}

// The lines of the page in their order; the line asked for is written out as it is passed.
class StatLines
{
public:
    // The wanted line counts from 0. The buffers are only borrowed and stay untouched unless that
    // line is reached.
    StatLines(int32_t wanted, char16_t* label, char16_t* value) : mWanted(wanted), mLabel(label), mValue(value) {}

    void None(const char* key)
    {
        if (Take())
            CFrontendMenu::FormatStatLine(key, nullptr, false, nullptr, mLabel, mValue);
    }
    void Int(const char* key, int64_t value)
    {
        if (Take()) {
            // FormatStatLine takes its values by pointer so that null can mean "no value"; the
            // converted number therefore needs a variable of its own.
            const double v = static_cast<double>(value);
            CFrontendMenu::FormatStatLine(key, &v, false, nullptr, mLabel, mValue);
        }
    }
    void Float(const char* key, double value)
    {
        if (Take())
            CFrontendMenu::FormatStatLine(key, &value, true, nullptr, mLabel, mValue);
    }
    void Of(const char* key, int64_t first, int64_t second)
    {
        if (Take()) {
            const double a = static_cast<double>(first);
            const double b = static_cast<double>(second);
            CFrontendMenu::FormatStatLine(key, &a, false, &b, mLabel, mValue);
        }
    }
    // A line of no label whose value column shows the key's text.
    void TextValue(const char* key)
    {
        if (Take()) {
            CFrontendMenu::FormatStatLine(nullptr, nullptr, false, nullptr, mLabel, mValue);
            // Append adds to what is there, so the call above has to empty the value first.
            Append(mValue, CTextTable::Get(key));
        }
    }
    // 0 when the line asked for was among them, else the number of lines.
    int32_t Result() const { return mFound ? 0 : mCount; }

private:
    bool Take()
    {
        // Once the line is written, later ones must neither overwrite the buffers nor matter to
        // the count.
        if (mFound)
            return false;
        if (mCount++ != mWanted)
            return false;
        mFound = true;
        return true;
    }

    int32_t mWanted;
    char16_t* mLabel;
    char16_t* mValue;
    // The total number of lines only when nothing was found; after a match it stops at the wanted
    // line plus one.
    int32_t mCount = 0;
    bool mFound = false;
};

}  // namespace

// Fills both columns of one line. A null key gives an empty label and a null value an empty text,
// in which case secondValue is ignored. Values 12 and 60 give two spaces, "12", the text of
// "FEST_OO" and "60", with a space on each side of that text.
void CFrontendMenu::FormatStatLine(const char* key, const double* value, bool isFloat, const double* secondValue,
                                   char16_t* label, char16_t* text)
{
    // Emptied first because Append looks for the end of the existing text, and the caller reuses
    // the same buffers from line to line.
    label[0] = 0;
    text[0] = 0;
    if (key)
        Append(label, CTextTable::Get(key));
    if (!value)
        return;
    if (secondValue) {
        Append(text, "  ");
        AppendNumber(text, *value, isFloat);
        Append(text, " ");
        Append(text, CTextTable::Get("FEST_OO"));
        Append(text, " ");
        AppendNumber(text, *secondValue, isFloat);
    } else {
        AppendNumber(text, *value, isFloat);
    }
}

// Walks the whole list of lines on every call: it writes line n and returns 0, or returns the
// number of lines if n is past the end. Which lines exist depends on the gore setting and the
// records and scores reached, so a line's number holds only while these stay the same.
int32_t CFrontendMenu::GetStatLine(int32_t n, char16_t* label, char16_t* value)
{
    StatLines lines(n, label, value);
    const bool gore = gGoreEnabled;

    lines.None("PL_STAT");
    // With the gore off one piece of progress cannot be made; a total that leaves nothing to
    // divide by shows 0.
    int64_t progress = 0;
    const int64_t total = int64_t(CStats::totalProgress) - (gore ? 0 : 1);
    // totalProgress needs its own test, since 0 with the gore off makes total -1, not 0. The upper
    // limit turns 60 of 50, which is 120, into 100.
    if (CStats::totalProgress != 0 && total != 0)
        progress = std::min<int64_t>(100, Percent(CStats::progressMade, total));
    lines.Int("PER_COM", progress);
    lines.Int("NMISON", CStats::missionsAttempted);
    lines.Of("FEST_MP", CStats::missionsPassed, CStats::totalMissions);
    if (gore)
        lines.Of("FEST_RP", CStats::frenziesPassed, CStats::totalFrenzies);
    lines.Of("PERPIC", Percent(CStats::perpicFound, CStats::perpicTotal), 100);
    lines.Of("NOUNIF", CStats::scriptValues[0], CStats::scriptValues[1]);
    lines.Int("DAYSPS", CStats::daysPassed);
    // With the gore off these two lines and "FEST_RP" above are left out altogether, so the lines
    // after them move up.
    if (gore) {
        lines.Int("PE_WAST", CStats::pedsKilledByPlayer);
        lines.Int("PE_WSOT", CStats::pedsKilledByOthers);
    }
    lines.Int("CAR_EXP", CStats::vehiclesDestroyed);
    lines.Int("TM_BUST", CStats::timesBusted);
    lines.Int("TM_DED", CStats::timesWasted);
    int64_t gangs = 0;
    for (int type = 7; type <= 15; ++type)
        gangs += CStats::pedsKilledByType[type];
    lines.Int("GNG_WST", gangs);
    lines.Int("DED_CRI", CStats::pedsKilledByType[18]);
    lines.Int("HEL_DST", CStats::helicoptersDestroyed);
    lines.Int("KGS_EXP", CStats::explosivesUsed);
    lines.Int("ACCURA", Percent(CStats::bulletsHit, CStats::bulletsFired));

    const struct
    {
        const char* key;
        int32_t value;
    } records[] = {{kChallengeKey, CStats::challengeTime}, {"FEST_R1", CStats::race1Time},
                   {"FEST_R2", CStats::race2Time},        {"FEST_R3", CStats::race3Time},
                   {"FEST_RM", CStats::raceMTime},        {"FEST_LF", CStats::lfRecord},
                   {"FEST_BD", CStats::bdTime}};
    // A record below 1 gets no line, so the column has no gap for it.
    for (const auto& record : records)
        if (record.value >= 1)
            lines.Int(record.key, record.value);
    lines.Int("CAR_CRU", CStats::carsCrushed);

    if (CStats::highestScores[0] >= 1) {
        lines.None("FEST_BB");
        lines.Int("FEST_H0", CStats::highestScores[0]);
    }
    // The sum decides on the heading for the four scores that follow. With 0, 0, 500 and 0 it is
    // 500, so the heading and "FEST_H3" alone are listed.
    int64_t scores = 0;
    for (int i = 1; i <= 4; ++i)
        scores += CStats::highestScores[i];
    if (scores >= 1)
        lines.None("FEST_GC");
    const char* scoreKeys[] = {"FEST_H1", "FEST_H2", "FEST_H3", "FEST_H4"};
    for (int i = 1; i <= 4; ++i)
        if (CStats::highestScores[i] >= 1)
            lines.Int(scoreKeys[i - 1], CStats::highestScores[i]);

    // English shows miles and feet; the others metres in whole units.
    if (sMenu.mLanguage == 0) {
        // 1670 units of distance give 1.00 here, and a jump of 30 gives 100.00. Both branches list
        // five lines, so the language does not shift the lines below.
        lines.Float("FEST_DF", CStats::distanceOnFoot * 0.000598802);
        lines.Float("FEST_DC", CStats::distanceByCar * 0.000598802);
        lines.Int("MMRAIN", CStats::mmRain);
        lines.Float("MXCARD", CStats::jumpDistance * 3.3333333);
        lines.Float("MXCARJ", CStats::jumpHeight * 3.3333333);
    } else {
        // The fraction is cut but the line still prints two decimals: 1234.7 is shown as 1234.00.
        lines.Float("FESTDFM", std::trunc(CStats::distanceOnFoot));
        lines.Float("FESTDCM", std::trunc(CStats::distanceByCar));
        lines.Int("MMRAIN", CStats::mmRain);
        lines.Float("MXCARDM", std::trunc(CStats::jumpDistance));
        lines.Float("MXCARJM", std::trunc(CStats::jumpHeight));
    }
    lines.Int("MXFLIP", CStats::jumpFlips);
    lines.Int("MXJUMP", CStats::jumpRotation);
    lines.None("BSTSTU");
    static constexpr const char* kStuntKeys[] = {"INSTUN", "PRINST", "DBINST", "DBPINS",
                                                 "TRINST", "PRTRST", "QUINST", "PQUINS"};
    const int32_t stunt = CStats::bestStunt;
    // Values 1 to 8 pick a name, 3 giving "DBINST"; the check keeps anything else, 0 included,
    // from indexing outside the array.
    lines.TextValue(stunt >= 1 && stunt <= 8 ? kStuntKeys[stunt - 1] : "NOSTUC");
    lines.Int("PASDRO", CStats::pasdroCount);
    lines.Int("MONTAX", CStats::montaxCount);
    lines.Int("FEST_LS", CStats::lsCount);
    lines.Int("FEST_HA", CStats::haRecord);
    lines.Int("FEST_CC", CStats::ccCount);
    lines.Int("FEST_FE", CStats::feCount);
    // Taken from the low byte of the clock and not from a statistic: it runs from 100 x 2384 =
    // 238400 to 355 x 2384 = 846320.
    lines.Int("DAYPLC", (int64_t(CTimer::timeInMilliseconds & 0xFF) + 100) * 2384);
    return lines.Result();
}

// Works out a line's place from the time since the screen was entered, so no scroll position has
// to be stored. It returns false for a line outside the screen, and alpha is then not set.
bool CFrontendMenu::PlaceStatLine(int32_t line, int32_t count, float& y, int32_t& alpha)
{
    const float height = ScaleY(448.0f);
    const float offset = static_cast<float>(Now() - sMenu.mScreenEnteredTime) * ScaleY(30.0f) * 0.001f;
    y = height - offset + static_cast<float>(line) * ScaleY(19.0f);
    // Above the top the column starts again below its end, 20 empty lines further on.
    const float top = ScaleY(50.0f);
    const float period = (ScaleY(20.0f) + static_cast<float>(count)) * ScaleY(19.0f);
    // Adds as many whole periods as bring y back to the top limit or below it. At scale 1 with 90
    // lines the period is 110 x 19 = 2090, so a y of -200 becomes 1890 and waits below the screen.
    if (y < top && period > 0.0f)
        y += std::ceil((top - y) / period) * period;
    if (y < 0.0f || y > height)
        return false;

    // At scale 1 a line is invisible down to 53, fades in until 188, is full until 340 and is gone
    // again at 395. Halfway through the fade-in, at 120.5, alpha is 127.
    const float fadeInTop = ScaleY(53.0f);
    const float fadeInBottom = fadeInTop + ScaleY(135.0f);
    const float fadeOutBottom = height - ScaleY(53.0f);
    const float fadeOutTop = fadeOutBottom - ScaleY(55.0f);
    float a = 255.0f;
    if (y < fadeInTop || y > fadeOutBottom)
        a = 0.0f;
    else if (y < fadeInBottom)
        a = (y - fadeInTop) / (fadeInBottom - fadeInTop) * 255.0f;
    else if (y > fadeOutTop)
        a = (fadeOutBottom - y) / (fadeOutBottom - fadeOutTop) * 255.0f;
    alpha = static_cast<int32_t>(a);
    return true;
}

void CFrontendMenu::DrawStatsHeader()
{
    const float width = ScaleX(640.0f);
    char16_t label[kStatTextSize];
    char16_t value[kStatTextSize];
    // No line has this number, so the call only counts and leaves both buffers unwritten.
    const int32_t count = GetStatLine(99999, label, value);

    CFont::SetFontStyle(0);
    const LayoutGroup group = GroupOf(1);
    CFont::SetTextScale(ScaleX(0.7f * group.scaleX), ScaleY(0.9f * group.scaleY));
    CFont::SetCentreOff();
    for (int32_t line = 0; line < count; ++line) {
        float y = 0.0f;
        int32_t alpha = 0;
        if (!PlaceStatLine(line, count, y, alpha))
            continue;
        // The text is fetched only after the line proved visible, as each fetch walks the whole
        // list again.
        GetStatLine(line, label, value);
        CFont::SetTextColour(WithAlpha(kEntryColour, LimitAlphaByFade(alpha)));
        CFont::SetRightJustifyOff();
        CFont::DrawText(ScaleX(50.0f), y, label);
        // With right justification x is the right edge of the text. It is switched off again
        // because the setting lasts and the rating below is drawn from its left edge.
        CFont::SetRightJustifyOn();
        CFont::DrawText(width - ScaleX(50.0f), y, value);
        CFont::SetRightJustifyOff();
    }

    // The criminal rating over the column: its label, the rating's name and its number.
    CFont::SetTextColour(WithAlpha(kEntryColour, LimitAlphaByFade(255)));
    const char16_t* rating = Text("CRIMRA");
    CFont::DrawText(ScaleX(24.0f), ScaleY(20.0f), rating);
    // The name starts after the measured label and the number after the measured name, so the
    // font's scale must be set before these widths are taken.
    const float nameX = ScaleX(34.0f) + CFont::TextWidth(rating, true);
    const char16_t* name = CStats::GetCriminalRatingText();
    CFont::DrawText(nameX, ScaleY(20.0f), name);
    char16_t number[kStatTextSize] = {};
    AppendNumber(number, CStats::GetCriminalRating(), false);
    CFont::DrawText(nameX + CFont::TextWidth(name, true) + ScaleX(10.0f), ScaleY(20.0f), number);
}

void CFrontendMenu::DrawPreviousBriefs()
{
    CFont::SetTextColour(WithAlpha(kEntryColour, LimitAlphaByFade(255)));
    CFont::SetFontStyle(0);
    CFont::SetRightJustifyOff();
    const LayoutGroup group = GroupOf(3);
    CFont::SetTextScale(ScaleX(group.scaleX), ScaleY(group.scaleY));
    float y = ScaleY(60.0f);
    // Goes from the highest record down to record 0; an empty one is skipped without leaving a
    // gap, as y moves on only after a brief is drawn.
    for (int32_t record = CMessages::kNumPreviousBriefs - 1; record >= 0; --record) {
        const CPreviousBrief& brief = CMessages::previousBriefs[record];
        if (!brief.text)
            continue;
        char16_t text[CMessages::kInsertBufferLength];
        // This call fills the buffer that the next two work on, so it has to come first. Drawing
        // and line counting both use the stripped text, so that colour tokens take no room.
        CMessages::InsertNumbers(brief.text, brief.numbers[0], brief.numbers[1], brief.numbers[2], brief.numbers[3],
                                 brief.numbers[4], brief.numbers[5], text);
        CMessages::InsertString(text, brief.string);
        CMessages::ExpandKeyMarkers(text);
        char16_t plain[CMessages::kInsertBufferLength];
        CRGBA colour = kEntryColour;
        StripColourTokens(text, plain, CMessages::kInsertBufferLength, colour);
        CFont::DrawText(ScaleX(40.0f), y, plain);
        // A brief of several lines pushes the next one down by all of them.
        y += ScaleY(24.0f) * static_cast<float>(CFont::CountLines(ScaleX(40.0f), y, plain));
    }
}

// ---- the controls legend ------------------------------------------------------------------------

namespace {

// The pad's controls: eight down its left side, eight down its right.
enum PadControl
{
    // The order carries meaning: the label tables are indexed by it, the position within each
    // group of eight is the row on the page, and controls from PAD_R2 on belong to the right side.
    PAD_L2,
    PAD_L1,
    PAD_DPAD_UP_DOWN,
    PAD_DPAD_LEFT_RIGHT,
    PAD_LEFT_STICK,
    PAD_L3,
    PAD_SELECT,
    PAD_START,
    PAD_R2,
    PAD_R1,
    // The four face buttons must stay together and in this order, because the legend rotates their
    // labels by arithmetic on these values.
    PAD_TRIANGLE,
    PAD_CIRCLE,
    PAD_CROSS,
    PAD_SQUARE,
    PAD_RIGHT_STICK,
    PAD_R3,
    NUM_PAD_CONTROLS
};

// The label of each control in the first configuration, on foot and in a car (null for none).
constexpr const char* kOnFootLabels[NUM_PAD_CONTROLS] = {
    "FEC_CWL", "FEC_LOF", "FEC_NA",  nullptr,   "FEC_MOV", "FEC_LB3", "FEC_CAM", "FEC_PAU",
    "FEC_CWR", "FEC_TAR", "FEC_ENV", "FEC_ATT", "FEC_RUN", "FEC_JUM", "FEC_FPC", "FEC_R3",
};
constexpr const char* kInCarLabels[NUM_PAD_CONTROLS] = {
    "FEC_LL",  "FEC_CAW", "FEC_RSC", "FEC_SMT", "FEC_VES", "FEC_HO3", "FEC_TUC", "FEC_LB",
    "FEC_LR",  "FEC_HAB", "FEC_EXV", "FEC_HOR", "FEC_ACC", "FEC_BRA", "FEC_SM3", "FEC_RS3",
};

}  // namespace

void CFrontendMenu::DrawControlsLegend()
{
    CFrontendMenu& m = sMenu;
    const CRGBA white = WithAlpha(CRGBA(255, 255, 255, 255), LimitAlphaByFade(255));
    const CScreenSprite& shadow = m.mFrontendSprites[14];
    const CScreenSprite& pad = m.mFrontendSprites[13];
    // The shadow goes first, 6 units right of and below the pad, so that the pad covers it. A
    // missing texture leaves out its picture, but the labels are still drawn.
    if (shadow.texture)
        shadow.DrawRect(CRect(ScaleX(171.0f), ScaleY(76.0f), ScaleX(481.0f), ScaleY(306.0f)), white);
    if (pad.texture)
        pad.DrawRect(CRect(ScaleX(165.0f), ScaleY(70.0f), ScaleX(475.0f), ScaleY(300.0f)), white);

    // The four configurations move the actions round the face buttons.
    const int32_t configuration = CPad::pads[0].Mode <= 3 ? CPad::pads[0].Mode : 0;
    const char* const* labels = m.mPadDisplayOnFoot ? kOnFootLabels : kInCarLabels;
    CFont::SetFontStyle(0);
    CFont::SetTextScale(ScaleX(0.4f), ScaleY(0.6f));
    CFont::SetTextColour(WithAlpha(kEntryColour, LimitAlphaByFade(255)));
    for (int32_t control = 0; control < NUM_PAD_CONTROLS; ++control) {
        int32_t from = control;
        // Configuration 1 gives triangle the label of circle, and square, by (3 + 1) % 4 = 0, that
        // of triangle. Controls outside this range keep their own label.
        if (control >= PAD_TRIANGLE && control <= PAD_SQUARE)
            from = PAD_TRIANGLE + (control - PAD_TRIANGLE + configuration) % 4;
        if (!labels[from])
            continue;
        const bool left = control < PAD_R2;
        // Rows are 26 units apart from 80 on each side: PAD_START, the eighth on the left, is at
        // 262, and PAD_R1, the second on the right, at 106.
        const float y = ScaleY(80.0f + 26.0f * static_cast<float>(left ? control : control - PAD_R2));
        if (left) {
            // Left labels end at 155 and right ones begin at 485, which keeps both clear of the
            // picture between 165 and 475.
            CFont::SetRightJustifyOn();
            CFont::DrawText(ScaleX(155.0f), y, Text(labels[from]));
            CFont::SetRightJustifyOff();
        } else {
            CFont::DrawText(ScaleX(485.0f), y, Text(labels[from]));
        }
    }
}
