#include "support/FontGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/Font.h"

namespace test {

namespace {

// Strokes of the codes 32..96 on the capital grid (x 0..4 left to right, y 0..6 top to bottom):
// strokes are separated by blanks, each a run of points written as two digits x y, joined by
// lines; a stroke of one point is a dot. Small letters (97..122) use their capital's strokes.
constexpr const char* kStrokes[65] = {
    "",                                     // space
    "1014 1616",                            // !
    "1012 3032",                            // "
    "1016 3036 0242 0444",                  // #
    "413010010213334445361605 2026",        // $
    "0640 1010 3636",                       // %
    "46021122051634",                       // &
    "1012",                                 // '
    "30212536",                             // (
    "10212516",                             // )
    "2125 0244 0442",                       // *
    "2125 0343",                            // +
    "1516",                                 // ,
    "1333",                                 // -
    "1616",                                 // .
    "0640",                                 // /
    "103041453616050110 4105",              // 0
    "112026 1636",                          // 1
    "01103041420646",                       // 2
    "011030414233 1333 334445361605",       // 3
    "36300444",                             // 4
    "4000033344453606",                     // 5
    "30100105163645443303",                 // 6
    "004016",                               // 7
    "103041423313020110 1304051636454433",  // 8
    "16364541301001021343",                 // 9
    "1212 1515",                            // :
    "1212 1516",                            // ;
    "400346",                               // <
    "0242 0444",                            // =
    "004306",                               // >
    "01103041422324 2626",                  // ?
    "433223344441301001051636",             // @
    "062046 1333",                          // A
    "0600 003041423303 3344453606",         // B
    "4130100105163645",                     // C
    "0600 003041453606",                    // D
    "40000646 0333",                        // E
    "400006 0333",                          // F
    "41301001051636454323",                 // G
    "0006 4046 0343",                       // H
    "0020 1016 0626",                       // I
    "4045361605",                           // J
    "0006 400346",                          // K
    "000646",                               // L
    "0600234046",                           // M
    "06004640",                             // N
    "103041453616050110",                   // O
    "06003041423303",                       // P
    "103041453616050110 2446",              // Q
    "06003041423303 2346",                  // R
    "413010010213334445361605",             // S
    "0040 2026",                            // T
    "000516364540",                         // U
    "002640",                               // V
    "0016233640",                           // W
    "0046 4006",                            // X
    "002340 2326",                          // Y
    "00400646",                             // Z
    "30101636",                             // [
    "0046",                                 // backslash
    "10303616",                             // ]
    "122032",                               // ^
    "0646",                                 // _
    "1021",                                 // `
};

// The strokes of the codes 123..126.
constexpr const char* kLateStrokes[4] = {
    "30212213242536",  // {
    "2026",            // |
    "10212233242516",  // }
    "02113241",        // ~
};

// The HUD's font (style 2) draws three signs in place of brackets: '{' the heart of the health,
// '[' the shield of the armour and ']' the star of the wanted level.
struct Sign
{
    char code;
    const char* strokes;
};
constexpr Sign kHudSigns[] = {
    {'{', "260302112231424326"},  // a heart: the point below, two lobes above
    {'[', "01204143260301"},      // a shield
    {']', "201642023620"},        // a five-pointed star drawn in one line
};
constexpr int16_t kHudFontStyle = 2;

enum class Accent
{
    None,
    Grave,
    Acute,
    Circumflex,
    Diaeresis,
    Tilde,
};

// The accented letters and signs from 128: the letter they are drawn from and their accent.
struct Accented
{
    char base;
    Accent accent;
    bool turned = false;  // drawn upside down
};

constexpr Accented kAccented[] = {
    {'A', Accent::Grave},      {'A', Accent::Acute},      {'A', Accent::Circumflex}, {'A', Accent::Diaeresis},
    {'A', Accent::None},       {'C', Accent::None},       {'E', Accent::Grave},      {'E', Accent::Acute},
    {'E', Accent::Circumflex}, {'E', Accent::Diaeresis},  {'I', Accent::Grave},      {'I', Accent::Acute},
    {'I', Accent::Circumflex}, {'I', Accent::Diaeresis},  {'O', Accent::Grave},      {'O', Accent::Acute},
    {'O', Accent::Circumflex}, {'O', Accent::Diaeresis},  {'U', Accent::Grave},      {'U', Accent::Acute},
    {'U', Accent::Circumflex}, {'U', Accent::Diaeresis},  {'B', Accent::None},       {'a', Accent::Grave},
    {'a', Accent::Acute},      {'a', Accent::Circumflex}, {'a', Accent::Diaeresis},  {'a', Accent::None},
    {'c', Accent::None},       {'e', Accent::Grave},      {'e', Accent::Acute},      {'e', Accent::Circumflex},
    {'e', Accent::Diaeresis},  {'i', Accent::Grave},      {'i', Accent::Acute},      {'i', Accent::Circumflex},
    {'i', Accent::Diaeresis},  {'o', Accent::Grave},      {'o', Accent::Acute},      {'o', Accent::Circumflex},
    {'o', Accent::Diaeresis},  {'u', Accent::Grave},      {'u', Accent::Acute},      {'u', Accent::Circumflex},
    {'u', Accent::Diaeresis},  {'N', Accent::Tilde},      {'n', Accent::Tilde},      {'?', Accent::None, true},
    {'!', Accent::None, true}, {' ', Accent::Acute},
};

struct Point
{
    float x;
    float y;
};

struct Segment
{
    Point a;
    Point b;
};

// The pixels kept clear on each side of a glyph inside its character's width: two glyphs side by
// side stand twice this far apart.
constexpr float kGlyphMargin = 2.0f;

// Up to this many segments make a glyph.
constexpr int kMaxSegments = 48;

struct Glyph
{
    Segment segments[kMaxSegments];
    int count = 0;

    void Add(Point a, Point b)
    {
        if (count < kMaxSegments)
            segments[count++] = {a, b};
    }
};

// The strokes of a capital placed on the whole grid (x 0..4, y 0..8): capitals in rows 2..8,
// small letters as capitals 0.8 as wide in rows 4..8.
void AddStrokes(Glyph& glyph, const char* strokes, bool small, bool turned)
{
    const float scaleX = small ? 0.8f : 1.0f;
    const float scaleY = small ? 4.0f / 6.0f : 1.0f;
    const float top = small ? 4.0f : 2.0f;
    float minX = 4.0f, maxX = 0.0f;
    // The extent of the strokes across, for turning about the glyph's own middle.
    for (const char* p = strokes; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const float x = float(p[0] - '0');
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        p += 2;
    }
    const auto place = [&](float x, float y) {
        if (turned) {
            x = minX + maxX - x;
            y = 6.0f - y;
        }
        return Point{x * scaleX, top + y * scaleY};
    };
    for (const char* p = strokes; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        Point last = place(float(p[0] - '0'), float(p[1] - '0'));
        p += 2;
        if (*p == ' ' || *p == 0) {
            glyph.Add(last, last);  // a dot
            continue;
        }
        while (*p && *p != ' ') {
            const Point next = place(float(p[0] - '0'), float(p[1] - '0'));
            glyph.Add(last, next);
            last = next;
            p += 2;
        }
    }
}

// The accent centred on x, with its foot at y.
void AddAccent(Glyph& glyph, Accent accent, float centre, float foot)
{
    const auto at = [&](float dx, float dy) { return Point{centre + dx, foot - dy}; };
    switch (accent) {
    case Accent::None:
        break;
    case Accent::Grave:
        glyph.Add(at(-0.8f, 1.4f), at(0.4f, 0.2f));
        break;
    case Accent::Acute:
        glyph.Add(at(0.8f, 1.4f), at(-0.4f, 0.2f));
        break;
    case Accent::Circumflex:
        glyph.Add(at(-1.0f, 0.2f), at(0.0f, 1.3f));
        glyph.Add(at(0.0f, 1.3f), at(1.0f, 0.2f));
        break;
    case Accent::Diaeresis:
        glyph.Add(at(-1.0f, 0.6f), at(-1.0f, 0.6f));
        glyph.Add(at(1.0f, 0.6f), at(1.0f, 0.6f));
        break;
    case Accent::Tilde:
        glyph.Add(at(-1.2f, 0.3f), at(-0.4f, 1.0f));
        glyph.Add(at(-0.4f, 1.0f), at(0.4f, 0.3f));
        glyph.Add(at(0.4f, 0.3f), at(1.2f, 1.0f));
        break;
    }
}

const char* StrokesOf(char c, bool& small)
{
    small = c >= 'a' && c <= 'z';
    if (small)
        c = static_cast<char>(c - 'a' + 'A');
    if (c >= ' ' && c <= '`')
        return kStrokes[c - ' '];
    if (c >= '{' && c <= '~')
        return kLateStrokes[c - '{'];
    return "";
}

Glyph MakeGlyph(uint16_t code, int16_t style = 0)
{
    Glyph glyph;
    if (style == kHudFontStyle) {
        for (const Sign& sign : kHudSigns)
            if (code == static_cast<uint16_t>(sign.code)) {
                AddStrokes(glyph, sign.strokes, false, false);
                return glyph;
            }
    }
    if (code >= 32 && code <= 126) {
        bool small = false;
        const char* strokes = StrokesOf(static_cast<char>(code), small);
        AddStrokes(glyph, strokes, small, false);
        return glyph;
    }
    const size_t index = code >= 128 ? size_t(code - 128) : sizeof kAccented;
    if (index >= std::size(kAccented))
        return glyph;
    const Accented& accented = kAccented[index];
    bool small = false;
    const char* strokes = StrokesOf(accented.base, small);
    AddStrokes(glyph, strokes, small, accented.turned);
    float minX = 4.0f, maxX = 0.0f;
    for (int i = 0; i < glyph.count; ++i) {
        minX = std::min({minX, glyph.segments[i].a.x, glyph.segments[i].b.x});
        maxX = std::max({maxX, glyph.segments[i].a.x, glyph.segments[i].b.x});
    }
    const float centre = glyph.count ? (minX + maxX) / 2.0f : 1.5f;
    AddAccent(glyph, accented.accent, centre, small ? 3.6f : 1.6f);
    return glyph;
}

float DistanceToSegment(Point p, const Segment& s)
{
    const float dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = 0.0f;
    if (lengthSquared > 0.0f)
        t = std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / lengthSquared, 0.0f, 1.0f);
    const float x = s.a.x + t * dx - p.x, y = s.a.y + t * dy - p.y;
    return std::sqrt(x * x + y * y);
}

}  // namespace

bool FontHasGlyph(uint16_t code)
{
    return MakeGlyph(code).count > 0;
}

std::vector<uint8_t> DrawFontTexture(int width, int height, const FontLook& look)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;  // white everywhere; the alpha draws
    // The grid's 9 rows inside the cell, a tenth of its height from its top; across, each glyph
    // fills its character's width but for the margins, a line's half width inside them.
    const float top = float(look.cellHeight) * 0.1f;
    const float unitY = float(look.cellHeight) * 0.8f / 8.0f;
    const float pixelsPerUnit = float(look.cellWidth) / 32.0f;  // a cell is 32 font units wide
    const float ink = look.strokeRadius + 0.5f;                 // a line's reach from its middle
    const int columns = width / look.cellWidth;
    const int rows = height / look.cellHeight;
    for (int cell = 0; cell < std::min(columns * rows, 192); ++cell) {
        const Glyph glyph = MakeGlyph(uint16_t(cell + 32), look.style);
        if (glyph.count == 0)
            continue;
        float minX = 1e9f, maxX = -1e9f;
        for (int i = 0; i < glyph.count; ++i) {
            minX = std::min({minX, glyph.segments[i].a.x, glyph.segments[i].b.x});
            maxX = std::max({maxX, glyph.segments[i].a.x, glyph.segments[i].b.x});
        }
        const float room = std::min(CFont::TableWidth(look.style, cell) * pixelsPerUnit, float(look.cellWidth));
        const float left = kGlyphMargin + ink, right = room - kGlyphMargin - ink;
        // A glyph too narrow to stretch (one upright line, a dot) stands in the middle.
        const bool stretch = maxX > minX && right > left;
        const float unitX = stretch ? (right - left) / (maxX - minX) : 0.0f;
        const float middle = room / 2.0f;
        Glyph inPixels = glyph;
        const int cellX = (cell % 16) * look.cellWidth;
        const int cellY = (cell / 16) * look.cellHeight;
        for (int i = 0; i < inPixels.count; ++i) {
            for (Point* p : {&inPixels.segments[i].a, &inPixels.segments[i].b}) {
                p->x = float(cellX) + (stretch ? left + (p->x - minX) * unitX : middle + (p->x - (minX + maxX) / 2.0f));
                p->y = float(cellY) + top + p->y * unitY;
            }
        }
        for (int y = cellY; y < cellY + look.cellHeight && y < height; ++y) {
            for (int x = cellX; x < cellX + look.cellWidth && x < width; ++x) {
                const Point centre{float(x) + 0.5f, float(y) + 0.5f};
                float nearest = 1e9f;
                for (int i = 0; i < inPixels.count; ++i)
                    nearest = std::min(nearest, DistanceToSegment(centre, inPixels.segments[i]));
                const float cover = std::clamp(look.strokeRadius + 0.5f - nearest, 0.0f, 1.0f);
                pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = uint8_t(std::lround(cover * 255.0f));
            }
        }
    }
    return pixels;
}

}  // namespace test
