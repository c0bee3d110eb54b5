/*
 * Lays out 16-bit text in lines and turns its characters into textured quads cut from one of three
 * font textures. DrawText gives the text to WalkLines, which measures it word by word and hands
 * each finished line to a callback; that callback places the line and sends it through PrintLine
 * to PrintChar, which adds quads to the batch of the current style. Counting lines and measuring
 * the box run the same walk with callbacks of their own. The steps share CFont::state, so a setter
 * has to be called before the print it is meant for. Initialise comes first, then in each pass
 * BeginFrame, the prints and FlushBatches. A separate table turns 8-bit letters into font codes.
 */
#include "frontend/Font.h"

#include "core/Rect.h"
#include "loading/TexDictionaryStore.h"
#include "render/KitHelpers.h"
#include "render/ScreenSprite.h"

CFontState CFont::state;
CScreenSprite CFont::sprites[kNumStyles];

namespace {

// Widths in font units (a whole cell is 32) of cells 0..191, codes 32..223, then the style's
// fixed width.
constexpr int16_t kWidths[CFont::kNumStyles][CFont::kNumCells + 1] = {
    {
        // style 0
        13, 10, 24, 22, 19, 29, 18, 10, 14, 11, 13, 20, 6,  11, 6,  18,  // 32..47
        22, 13, 19, 16, 22, 18, 19, 20, 19, 19, 8,  8,  17, 21, 17, 17,  // 48..63
        17, 18, 20, 18, 22, 18, 18, 30, 22, 11, 21, 22, 19, 26, 22, 27,  // 64..79
        21, 22, 21, 20, 18, 30, 21, 30, 21, 22, 17, 13, 12, 14, 17, 10,  // 80..95
        13, 16, 17, 14, 18, 17, 15, 24, 18, 10, 17, 18, 16, 24, 18, 24,  // 96..111
        17, 21, 18, 18, 16, 25, 17, 24, 17, 18, 14, 14, 23, 33, 33, 35,  // 112..127
        27, 27, 27, 27, 32, 24, 23, 23, 23, 23, 11, 11, 11, 11, 26, 26,  // 128..143
        26, 26, 26, 26, 26, 25, 26, 21, 21, 21, 21, 32, 23, 22, 22, 22,  // 144..159
        22, 11, 11, 11, 11, 22, 22, 22, 22, 22, 22, 22, 22, 26, 21, 24,  // 160..175
        12, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26,  // 176..191
        26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 18, 26, 26,  // 192..207
        26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26,  // 208..223
        20,                                                              // fixed
    },
    {
        // style 1
        13, 9,  21, 35, 23, 35, 35, 11, 35, 35, 25, 35, 11, 17, 13, 33,  // 32..47
        28, 14, 22, 21, 24, 23, 23, 21, 23, 22, 10, 35, 13, 35, 13, 33,  // 48..63
        5,  25, 22, 23, 24, 21, 21, 24, 24, 9,  20, 24, 21, 27, 25, 25,  // 64..79
        22, 25, 23, 20, 23, 23, 23, 31, 23, 23, 23, 37, 33, 37, 35, 37,  // 80..95
        35, 21, 19, 19, 21, 19, 17, 21, 21, 8,  17, 18, 14, 24, 21, 21,  // 96..111
        20, 22, 19, 20, 20, 19, 20, 26, 21, 20, 21, 33, 33, 33, 33, 35,  // 112..127
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 128..143
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 144..159
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 160..175
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 176..191
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 192..207
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 208..223
        16,                                                              // fixed
    },
    {
        // style 2
        15, 11, 31, 22, 18, 28, 20, 6,  12, 11, 17, 18, 9,  17, 9,  28,  // 32..47
        20, 13, 20, 19, 19, 20, 20, 21, 21, 20, 9,  31, 26, 31, 26, 21,  // 48..63
        20, 20, 20, 20, 25, 17, 17, 26, 20, 8,  19, 23, 20, 31, 22, 30,  // 64..79
        20, 23, 20, 20, 19, 31, 20, 29, 21, 20, 20, 28, 22, 31, 20, 15,  // 80..95
        21, 20, 20, 21, 25, 17, 17, 26, 20, 8,  19, 23, 20, 31, 22, 30,  // 96..111
        20, 23, 20, 20, 19, 31, 20, 29, 21, 20, 20, 29, 27, 4,  20, 4,   // 112..127
        19, 19, 19, 19, 29, 19, 19, 19, 19, 19, 9,  9,  9,  9,  19, 19,  // 128..143
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 30, 19, 19, 19, 19,  // 144..159
        19, 10, 10, 10, 10, 19, 19, 19, 19, 19, 19, 19, 19, 19, 23, 35,  // 160..175
        12, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 176..191
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 11, 19, 19,  // 192..207
        19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19,  // 208..223
        19,                                                              // fixed
    },
};
// The fonts' textures and masks in the dictionary "fonts", and the quads each batch holds.
struct FontTexture
{
    const char* name;
    const char* mask;
    int32_t batchQuads;
};
// Indexed by style, in the order of kWidths and CFont::sprites: style 0 is "font2" and style 2 is
// "font1", so the digits in the names are not style numbers.
constexpr FontTexture kFontTextures[CFont::kNumStyles] = {
    {"font2", "font2_mask", 30},
    {"pager", "pager_mask", 15},
    {"font1", "font1_mask", 15},
};

constexpr const char* kFontDictionaryFile = "MODELS\\FONTS.TXD";
constexpr const char* kFontSlotName = "fonts";
// Slot of the font dictionary; -1 before Initialise and after Shutdown.
int32_t gFontSlot = -1;

// Fonts 0 and 2 have 16 x 12.8 cells a texture, font 1 16 x 16.
constexpr float kCellWidth = 1.0f / 16.0f;
// 1 / 12.8. The twelve rows that hold the 192 cells end at 12 * 0.078125 = 0.9375 of the texture's
// height.
constexpr float kTallCellHeight = 0.078125f;
constexpr float kPagerCellHeight = 1.0f / 16.0f;
constexpr float kFullCellUnits = 32.0f;  // font units of a whole cell, and its quad width at scale 1
constexpr float kTallQuadHeight = 20.0f;
constexpr float kPagerQuadHeight = 16.0f;
// 16 columns of 32 units; divides a character's width in units to give its share of the texture.
constexpr float kPagerTextureWidth = 512.0f;  // font units across the pager texture
constexpr float kLineHeight = 18.0f;          // 16 of glyph and 2 of gap, times scale y

constexpr char16_t kSpace = u' ';
constexpr char16_t kTokenMark = u'~';
constexpr char16_t kNoPrint = u'*';

struct TokenColour
{
    char16_t letter;
    CRGBA colour;
};
constexpr TokenColour kTokenColours[] = {
    {u'r', CRGBA(113, 43, 73, 255)},   {u'g', CRGBA(95, 160, 106, 255)},  {u'b', CRGBA(128, 167, 243, 255)},
    {u'w', CRGBA(175, 175, 175, 255)}, {u'h', CRGBA(225, 225, 225, 255)}, {u'y', CRGBA(210, 196, 106, 255)},
    {u'p', CRGBA(168, 110, 252, 255)}, {u'l', CRGBA(0, 0, 0, 255)},
};

float ScreenWidth()
{
    return static_cast<float>(GetScreenWidth());
}

float ScreenHeight()
{
    return static_cast<float>(GetScreenHeight());
}

// Past the token that opens at text: up to and including its closing '~', or to the terminator
// when there is none.
const char16_t* SkipToken(const char16_t* text)
{
    // Steps over the opening '~' first, as the loop would otherwise stop on it at once. An
    // unclosed token swallows the rest of the text, and the terminator returned ends the callers'
    // loops.
    ++text;
    while (*text != 0 && *text != kTokenMark)
        ++text;
    return *text == kTokenMark ? text + 1 : text;
}

uint8_t Faded(uint8_t alpha)
{
    const float fade = CFont::state.fade;
    // With a fade of 127.5 an alpha of 200 becomes 200 * 127.5 / 255 = 100. A fade of 255 or more
    // leaves the alpha as it is.
    return fade < 255.0f ? static_cast<uint8_t>(alpha * fade / 255.0f) : alpha;
}

void SetAlignment(bool justify, bool centre, bool rightJustify)
{
    // Sets the three flags together, so that turning one alignment on turns the other two off.
    CFont::state.justify = justify;
    CFont::state.centre = centre;
    CFont::state.rightJustify = rightJustify;
}

bool CentredOrRight()
{
    return CFont::state.centre || CFont::state.rightJustify;
}

// The pen a line starts with: the line's width so far for centred and right-justified text,
// the absolute x otherwise.
float LineStartPen(float x)
{
    // Starting at 0 makes the pen a width, to be compared with a width limit; starting at x makes
    // it a screen position, to be compared with wrapX. The limit given to WalkLines has to be of
    // the matching kind.
    return CentredOrRight() ? 0.0f : x;
}

// Where a line of width `pen` (see LineStartPen) is printed from.
float LineStartX(float x, float pen)
{
    if (CFont::state.centre)
        return x - pen / 2.0f;
    if (CFont::state.rightJustify)
        return x - pen;
    return x;
}

// The walk over the words of a text that printing, counting and measuring share: each word is
// measured, and a word that passes the limit and is not the first of its line starts a new one.
// `lineDone` is told of each finished line: its first unit, its end, the pen at its end and at
// its last word end, and its gaps between words.
template <class LineDone> void WalkLines(float x, const char16_t* text, float limit, LineDone&& lineDone)
{
    // An empty text never enters the loop, so lineDone is not called and the callers see no lines
    // at all. For other texts the return at the last word is the way out.
    const char16_t* lineStart = text;
    float pen = LineStartPen(x);
    float penAtLastWordEnd = 0.0f;
    int32_t gaps = 0;
    bool firstWord = true;
    const char16_t* p = text;
    while (*p != 0) {
        const float width = CFont::TextWidth(p, false);
        // The first word of a line is accepted whatever its width. Without that test a word wider
        // than the limit would start a new line again and again and the loop would never end.
        if (pen + width > limit && !firstWord) {
            // The line ends at p, the start of the word that did not fit, so it includes the space
            // before that word, and pen includes that space's width.
            lineDone(lineStart, p, pen, penAtLastWordEnd, gaps, false);
            lineStart = p;
            pen = LineStartPen(x);
            penAtLastWordEnd = 0.0f;
            gaps = 0;
            firstWord = true;
            continue;  // the same word again, first on the new line
        }
        const char16_t* end = CFont::NextWordEnd(p);
        // Looks one unit past the space, so that a text ending in a single space does not go on to
        // an empty last word.
        if (*end == 0 || (*end == kSpace && end[1] == 0)) {
            // The last word; a single space after it is neither printed nor measured.
            lineDone(lineStart, end, pen + width, penAtLastWordEnd, gaps, true);
            return;
        }
        // Counts a gap for each word after the first, so three words give 2. Of two spaces in a
        // row the second is taken as an empty word of width 0, and so adds a gap of its own.
        if (!firstWord)
            ++gaps;
        firstWord = false;
        pen += width + CFont::ScaledCharWidth(0);
        p = end + 1;
        penAtLastWordEnd = pen;
    }
}

}  // namespace

// ---- life and frames -------------------------------------------------------------------------------

void CFont::Initialise()
{
    gFontSlot = CTexDictionaryStore::AddSlot(kFontSlotName);
    if (gFontSlot >= 0) {
        CTexDictionaryStore::LoadFromFile(gFontSlot, kFontDictionaryFile);
        CTexDictionaryStore::AddRef(gFontSlot);
    }
    // The sprites are given texture names without a dictionary, so the font dictionary is made
    // current around the loop; PopCurrent at the end undoes this push.
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(gFontSlot);
    for (int style = 0; style < kNumStyles; ++style)
        sprites[style].SetTextureWithMask(kFontTextures[style].name, kFontTextures[style].mask);

    // The assignment below resets the whole record, so the shadow colour is saved before it and
    // put back after.
    const CRGBA shadowColour = state.shadowColour;  // kept as it was
    state = CFontState();
    // Alpha 0: the text colour starts out fully transparent, so a caller sets a colour before
    // printing.
    state.colour = CRGBA(255, 255, 255, 0);
    state.slantOriginX = ScreenWidth();
    state.backgroundColour = CRGBA(128, 128, 128, 128);
    state.shadowColour = shadowColour;
    CTexDictionaryStore::PopCurrent();
}

void CFont::Shutdown()
{
    // The sprites let go of their textures while the dictionary they came from is still in its
    // slot.
    for (CScreenSprite& sprite : sprites)
        sprite.ReleaseTexture();
    CTexDictionaryStore::RemoveSlot(gFontSlot);
    gFontSlot = -1;
}

void CFont::BeginFrame()
{
    // Stays -1 unless the batches of the three styles are all reserved, which makes PrintChar and
    // FlushBatches do nothing for the pass.
    state.firstFontBatch = -1;
    int32_t first = -1;
    for (int style = 0; style < kNumStyles; ++style) {
        // Printing and flushing find a batch as firstFontBatch + style, so the three must get
        // consecutive numbers, in style order: with a first batch of 4, style 2 draws into 6. No
        // other batch may be added between them.
        const int32_t batch = CScreenSprite::AddBatch(kFontTextures[style].batchQuads, sprites[style].texture);
        if (batch < 0)
            break;
        if (style == 0)
            first = batch;
        if (style == kNumStyles - 1)
            state.firstFontBatch = first;
    }
    // A shadow has to be asked for again in each pass, after this call.
    state.shadowOffset = 0;
}

void CFont::FlushBatches()
{
    if (state.firstFontBatch < 0)
        return;
    for (int style = 0; style < kNumStyles; ++style)
        CScreenSprite::FlushBatch(state.firstFontBatch + style);
}

// ---- printing ---------------------------------------------------------------------------------------

void CFont::DrawText(float x, float y, const char16_t* text)
{
    if (!text || text[0] == kNoPrint)
        return;
    if (state.background) {
        CRect box;
        MeasureBox(box, x, y, text);
        CScreenSprite::DrawUntexturedRect(box, state.backgroundColour);
    }
    // Left-aligned and justified text wraps at a screen position. The other two kinds wrap at a
    // width, since their pen starts at 0: right-justified text at x = 600 with a left edge of 200
    // has 400 to fill.
    float limit = state.wrapX;
    if (state.centre)
        limit = state.centreWidth;
    else if (state.rightJustify)
        limit = x - state.rightJustifyLeftEdge;
    float lineY = y;
    WalkLines(
        x, text, limit,
        [&](const char16_t* start, const char16_t* end, float pen, float penAtLastWordEnd, int32_t gaps, bool last) {
            float extra = 0.0f;
            // Shares the room left before wrapX among the gaps: with wrapX 600, a pen of 570 and 3
            // gaps, each space grows by 10. The last line keeps its natural spacing, and a line of
            // one long word has no gaps to divide by.
            if (!last && state.justify && !state.centre && gaps > 0)
                extra = (state.wrapX - penAtLastWordEnd) / static_cast<float>(gaps);
            PrintLine(LineStartX(x, pen), lineY, start, end, extra);
            lineY += kLineHeight * state.scaleY;
        });
}

int32_t CFont::CountLines(float x, float, const char16_t* text)
{
    if (!text)
        return 0;
    int32_t lines = 0;
    // The x matters for left-aligned text, whose pen starts there; centred lines are counted alike
    // wherever they stand.
    WalkLines(x, text, state.centre ? state.centreWidth : state.wrapX,
              [&](const char16_t*, const char16_t*, float, float, int32_t, bool) { ++lines; });
    return lines;
}

void CFont::MeasureBox(CRect& rect, float x, float y, const char16_t* text)
{
    int32_t lines = 0;
    int32_t widest = 0;
    if (text) {
        WalkLines(x, text, state.centre ? state.centreWidth : state.wrapX,
                  [&](const char16_t*, const char16_t*, float pen, float, int32_t, bool) {
                      ++lines;
                      const int32_t width = static_cast<int32_t>(pen);
                      if (width > widest)
                          widest = width;
                  });
    }
    // Two lines at scale 1 make 36 pixels; an empty or null text leaves a height of 0 and just the
    // margins.
    const float height = kLineHeight * state.scaleY * static_cast<float>(lines);
    if (state.centre) {
        // The box follows the widest line for centred text alone; otherwise it spans the full
        // centreWidth. With x = 320 and a width of 200 it runs from 216 to 424, margins of 4
        // included.
        const float half = state.boxFitsText ? static_cast<float>(widest / 2) : state.centreWidth / 2.0f;
        rect = CRect(x - half - 4.0f, y - 2.0f, x + half + 4.0f, y + height + 2.0f);
    } else {
        // The right edge is wrapX itself, however short the lines are.
        rect = CRect(x - 4.0f, y, state.wrapX, y + height + 4.0f);
    }
}

float CFont::TextWidth(const char16_t* text, bool whole)
{
    float width = 0.0f;
    // Without `whole`, a text that begins with a space measures 0; WalkLines relies on this for
    // repeated spaces.
    while (*text != 0 && (whole || *text != kSpace)) {
        if (*text == kTokenMark) {
            text = SkipToken(text);
            continue;
        }
        width += ScaledCharWidth(*text - kFirstCode);
        ++text;
    }
    return width;
}

const char16_t* CFont::NextWordEnd(const char16_t* text)
{
    // Jumps over tokens whole, so a space inside one does not end the word and a line never breaks
    // within a token.
    while (*text != 0 && *text != kSpace)
        text = *text == kTokenMark ? SkipToken(text) : text + 1;
    return text;
}

float CFont::CharWidth(int32_t c)
{
    // The fixed width is the entry after the last cell. On that path neither the cell nor the
    // style is checked here; SetFontStyle keeps the style within the table.
    return state.proportional ? TableWidth(state.style, c) : kWidths[state.style][kNumCells];
}

float CFont::TableWidth(int16_t style, int32_t c)
{
    if (style < 0 || style >= kNumStyles)
        style = 0;
    if (c < 0 || c >= kNumCells)
        c = 0;  // no cell: a blank as wide as a space
    return kWidths[style][c];
}

float CFont::ScaledCharWidth(int32_t c)
{
    // Measuring and printing both advance by this width, which is what keeps wrapped and centred
    // lines in step with the glyphs drawn.
    return CharWidth(c) * state.scaleX;
}

void CFont::PrintLine(float x, float y, const char16_t* start, const char16_t* end, float extra)
{
    for (const char16_t* p = start; p < end;) {
        if (*p == kTokenMark) {
            // The colour goes into the shared state, so it lasts beyond this line, into later
            // lines and later texts, until another token or SetTextColour replaces it.
            ApplyColourToken(p);
            p = SkipToken(p);
            continue;
        }
        const int32_t c = *p - kFirstCode;
        // Worked out again for each character because x has moved on; the y passed in is then not
        // used. With the origin at (640, 100) and a slant of 0.1, a character at x = 540 stands at
        // y = 110.
        if (state.slant != 0.0f)
            y = state.slantOriginY + (state.slantOriginX - x) * state.slant;
        PrintChar(x, y, c);
        x += ScaledCharWidth(c);
        // True for a real space alone. Codes without a cell advance by a space's width too but are
        // not stretched, in keeping with the gaps WalkLines counts.
        if (c == 0)
            x += extra;
        ++p;
    }
}

void CFont::PrintChar(float x, float y, int32_t c)
{
    // Tests the top left corner only: a glyph that starts at or left of x = 0 is dropped whole,
    // while one that starts just inside the right edge is still added. Written as a negation, it
    // also drops a position that is not a number.
    if (!(x > 0.0f && x < ScreenWidth() && y > 0.0f && y < ScreenHeight()))
        return;
    if (c < 0 || c >= kNumCells || state.firstFontBatch < 0)
        return;  // a blank, or no batch to draw into
    const int32_t batch = state.firstFontBatch + state.style;
    const float u = static_cast<float>(c % 16) * kCellWidth;
    // Style 1 cuts its quad to the character's own width and returns before the shadow, so it has
    // none. 'A' is cell 33, column 1 of row 2: u = 0.0625, v = 0.125, and its 25 units end at
    // 0.0625 + 25 / 512, about 0.111.
    if (state.style == 1) {
        const float v = static_cast<float>(c / 16) * kPagerCellHeight;
        const float width = CharWidth(c);
        const float right = u + width / kPagerTextureWidth - 0.0001f;
        const float bottom = v + kPagerCellHeight - 0.0001f;
        CScreenSprite::AddToBatch(batch, CRect(x, y, x + state.scaleX * width, y + kPagerQuadHeight * state.scaleY),
                                  state.colour, u, v, right, v, u, bottom, right, bottom);
        return;
    }
    const float v = static_cast<float>(c / 16) * kTallCellHeight;
    const float right = u + kCellWidth - 0.001f;
    // The other styles draw the whole cell whatever the character's width. At scale 1 the quad of
    // 'A' in style 0 is 32 wide, but the pen moves on by 18, so the next quad overlaps it.
    const float w = kFullCellUnits * state.scaleX;
    const float h = kTallQuadHeight * state.scaleY;
    // Added before the glyph so that the glyph lies over it. A shadowed character takes two quads
    // of the batch, which therefore fills twice as fast.
    if (state.shadowOffset != 0) {
        const float s = state.shadowOffset;
        CScreenSprite::AddToBatch(batch, CRect(x + s, y + s, x + s + w, y + s + h), state.shadowColour, u, v, right, v,
                                  u, v + kTallCellHeight, right, v + kTallCellHeight - 0.0001f);
    }
    const float bottom = v + kTallCellHeight - 0.0021f;
    CScreenSprite::AddToBatch(batch, CRect(x, y, x + w, y + h), state.colour, u, v, right, v, u, bottom, right, bottom);
}

void CFont::ApplyColourToken(const char16_t* text)
{
    const CRGBA& colour = state.colour;
    // The token 'l' sets black as well, so tokens after it have no effect until SetTextColour
    // gives another colour.
    if (colour.r == 0 && colour.g == 0 && colour.b == 0)
        return;  // black text keeps its colour
    // Accepts a pointer to the '~' or to the letter itself. One letter decides, so a longer token
    // acts by its first, and an unknown letter leaves the colour alone.
    const char16_t letter = text[0] == kTokenMark ? text[1] : text[0];
    for (const TokenColour& token : kTokenColours) {
        if (token.letter == letter) {
            // The table's alpha of 255, scaled by the fade, replaces the alpha the text had before
            // the token.
            SetTextColour(token.colour);
            return;
        }
    }
}

// ---- setters ----------------------------------------------------------------------------------------

void CFont::SetTextScale(float x, float y)
{
    state.scaleX = x;
    state.scaleY = y;
}

void CFont::SetSlantOrigin(float x, float y)
{
    state.slantOriginX = x;
    state.slantOriginY = y;
}

void CFont::SetSlant(float slant)
{
    state.slant = slant;
}

void CFont::SetTextColour(const CRGBA& colour)
{
    state.colour = colour;
    // The fade is worked into the stored alpha, so a later SetFade does not change colours already
    // set. Passing state.colour back in would fade it a second time.
    state.colour.a = Faded(colour.a);
}

void CFont::SetJustifyOn()
{
    SetAlignment(true, false, false);
}

void CFont::SetJustifyOff()
{
    // Leaves centring as it is, unlike SetRightJustifyOff, which clears all three alignments.
    state.justify = false;
    state.rightJustify = false;
}

void CFont::SetCentreOn()
{
    SetAlignment(false, true, false);
}

void CFont::SetCentreOff()
{
    state.centre = false;
}

void CFont::SetRightJustifyOn()
{
    SetAlignment(false, false, true);
}

void CFont::SetRightJustifyOff()
{
    SetAlignment(false, false, false);
}

void CFont::SetWrapX(float x)
{
    // A screen position for left-aligned and justified text, not a width.
    state.wrapX = x;
}

void CFont::SetCentreLineWidth(float width)
{
    state.centreWidth = width;
}

void CFont::SetRightAlignLimit(float limit)
{
    // Also a screen position; DrawText subtracts it from x to get the room a line has.
    state.rightJustifyLeftEdge = limit;
}

void CFont::SetBackgroundOn()
{
    state.background = true;
}

void CFont::SetBackgroundOff()
{
    state.background = false;
}

void CFont::SetBackgroundColour(const CRGBA& colour)
{
    // Stored as given: the fade does not touch the box's alpha.
    state.backgroundColour = colour;
}

void CFont::SetBoxFitsTextOn()
{
    state.boxFitsText = true;
}

void CFont::SetBoxFitsTextOff()
{
    state.boxFitsText = false;
}

void CFont::SetProportionalOn()
{
    state.proportional = true;
}

void CFont::SetProportionalOff()
{
    state.proportional = false;
}

void CFont::SetFontStyle(int16_t style)
{
    // CharWidth and PrintChar use the style as an index without a check of their own, so an
    // out-of-range value must not get into the state.
    if (style >= 0 && style < kNumStyles)
        state.style = style;
}

void CFont::SetFade(float fade)
{
    state.fade = fade;
}

void CFont::SetShadowColour(const CRGBA& colour)
{
    state.shadowColour = colour;
    state.shadowColour.a = Faded(colour.a);
}

void CFont::SetShadowOffset(int16_t offset)
{
    state.shadowOffset = offset;
}

// ---- 8-bit characters -------------------------------------------------------------------------------

namespace {

struct Remap
{
    uint8_t first;
    uint8_t last;
    uint8_t to;  // font code of `first`; the rest of the run follows on
};

// The runs do not overlap, so at most one matches a code.
constexpr Remap kRemaps[] = {
    {0xA1, 0xA1, 0xB0}, {0xB4, 0xB4, 0xB1}, {0xBA, 0xBA, 0x5F}, {0xBF, 0xBF, 0xAF}, {0xC0, 0xC2, 0x80},
    {0xC4, 0xC4, 0x83}, {0xC6, 0xC6, 0x84}, {0xC7, 0xC7, 0x85}, {0xC8, 0xCF, 0x86}, {0xD1, 0xD1, 0xAD},
    {0xD2, 0xD4, 0x8E}, {0xD6, 0xD6, 0x91}, {0xD9, 0xDC, 0x92}, {0xDF, 0xDF, 0x96}, {0xE0, 0xE2, 0x97},
    {0xE4, 0xE4, 0x9A}, {0xE6, 0xE6, 0x9B}, {0xE7, 0xE7, 0x9C}, {0xE8, 0xEF, 0x9D}, {0xF1, 0xF1, 0xAE},
    {0xF2, 0xF4, 0xA5}, {0xF6, 0xF6, 0xA8}, {0xF9, 0xFC, 0xA9},
};

}  // namespace

uint16_t CFont::RemapCharacter(uint16_t code)
{
    // Drops the high byte: 0x0141 is treated as 0x41 and comes back as 0x41.
    const uint8_t c = uint8_t(code & 0xFF);
    if (c < 0x80) {
        return c;
    }
    for (const Remap& r : kRemaps) {
        if (c >= r.first && c <= r.last) {
            // 0xE9 lies in the run from 0xE8, which starts at 0x9D, and so becomes 0x9E.
            return uint16_t(r.to + (c - r.first));
        }
    }
    // Codes 0x80 to 0xA0, and gaps between the runs such as 0xC3, end here. Since 0 is also the
    // terminator, storing it in a text ends the text at that point.
    return 0;
}
