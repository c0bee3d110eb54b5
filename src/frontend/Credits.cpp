/*
 * Scrolls a fixed list of centred text lines and gaps up the screen, driven by the game clock.
 * Start notes the time, and Render turns the time passed since then into a distance in pixels,
 * then walks the whole list while DrawLine and SkipSpace move a running height on. No position is
 * kept between frames: the running flag and the start time are the only state that changes. Texts
 * are looked up by key in CTextTable and drawn through CFont, which is flushed once at the end.
 */
#include "frontend/Credits.h"

#include <cmath>

#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "render/KitHelpers.h"

namespace {

// The five sizes of a line.
constexpr CCreditsItem A(const char* key)
{
    // The last value, the gap, is 0 for a line of text, because its height in rows comes from the
    // second scale.
    return {key, 1.0f, 1.7f, 0.0f};
}
// As high as A but wider, with the same scale both ways.
constexpr CCreditsItem B(const char* key)
{
    return {key, 1.7f, 1.7f, 0.0f};
}
// Smaller than B and also even both ways; the longest unbroken run of lines in the table uses it.
constexpr CCreditsItem C(const char* key)
{
    return {key, 1.4f, 1.4f, 0.0f};
}
// The lowest of the five, one row high, so a Gap(1.0f) behind it leaves as much space as the line
// itself takes.
constexpr CCreditsItem D(const char* key)
{
    return {key, 1.0f, 1.0f, 0.0f};
}
// As high as C but narrowed to 0.82.
constexpr CCreditsItem E(const char* key)
{
    return {key, 0.82f, 1.4f, 0.0f};
}
// The null key is what marks the entry as space: Render then hands the factor to SkipSpace and
// looks up no text.
constexpr CCreditsItem Gap(float factor)
{
    return {nullptr, 0.0f, 0.0f, factor};
}

// The height moved on by rows of the factor, rounded to whole pixels.
int32_t Advanced(int32_t height, float factor)
{
    // Each entry is rounded by itself and the next one starts from the rounded height. If a row
    // were 12 pixels, 1.4 rows would be 16.8 and move a height of 100 to 117.
    return static_cast<int32_t>(
        std::lround(static_cast<float>(height) + static_cast<float>(CCredits::kRowHeight) * factor));
}

}  // namespace

bool CCredits::sRunning = false;
// Game time in milliseconds at the last Start; it means something only while sRunning is set.
uint32_t CCredits::sStartTime = 0;

// CRDNAM1 and CRDNAM2 are the two lines of a name near the end.
const CCreditsItem CCredits::items[kNumItems] = {
    Gap(2.0f),    A("CRED002"), B("CRED003"), Gap(2.0f),    A("CRED004"), B("CRED005"), Gap(2.0f),    A("CRED006"),
    B("CRED007"), B("CRED008"), Gap(2.0f),    Gap(2.0f),    A("CRED009"), B("CRED010"), B("CRED011"), B("CRED012"),
    B("CRED013"), Gap(2.0f),    A("CRED014"), B("CRED015"), B("CRED016"), B("CRED017"), Gap(2.0f),    Gap(2.0f),
    A("CRED018"), B("CRED019"), Gap(2.0f),    E("CRED020"), B("CRED021"), B("CRED022"), B("CRED245"), Gap(2.0f),
    A("CRED023"), B("CRED024"), Gap(2.0f),    A("CRED025"), B("CRED026"), B("CRED027"), B("CRED028"), B("CRED257"),
    B("CRED029"), B("CRED030"), B("CRED031"), Gap(2.0f),    Gap(2.0f),    A("CRED032"), B("CRED033"), B("CRED244"),
    B("CRED034"), B("CRED035"), B("CRED247"), B("CRED036"), B("CRED037"), Gap(2.0f),    Gap(2.0f),    A("CRED038"),
    B("CRED039"), B("CRED040"), Gap(2.0f),    E("CRED041"), Gap(1.5f),    B("CRED042"), Gap(2.0f),    A("CRED043"),
    Gap(1.5f),    B("CRED044"), Gap(2.0f),    Gap(2.0f),    A("CRED045"), B("CRED046"), Gap(2.0f),    A("CRED047"),
    B("CRED048"), B("CRED049"), B("CRED050"), Gap(2.0f),    A("CRD050A"), B("CRED051"), B("CRED052"), B("CRED053"),
    B("CRED054"), B("CRED055"), B("CRED056"), B("CRED248"), B("CRED249"), B("CRED250"), B("CRED251"), B("CRED252"),
    B("CRED253"), Gap(2.0f),    Gap(2.0f),    A("CRED057"), B("CRED058"), B("CRED059"), Gap(2.0f),    Gap(2.0f),
    A("CRED254"), B("CRED255"), Gap(2.0f),    Gap(2.0f),    Gap(2.0f),    Gap(2.0f),    A("CRED060"), Gap(2.0f),
    Gap(2.0f),    A("CRED061"), Gap(1.5f),    B("CRED062"), Gap(2.0f),    A("CRED063"), B("CRED064"), Gap(2.0f),
    A("CRED065"), Gap(1.5f),    B("CRED066"), Gap(2.0f),    A("CRED067"), B("CRED068"), Gap(2.0f),    A("CRED069"),
    Gap(1.5f),    B("CRED070"), Gap(2.0f),    A("CRED071"), Gap(1.5f),    B("CRED072"), Gap(2.0f),    Gap(2.0f),
    A("CRED073"), Gap(1.5f),    B("CRED074"), B("CRED075"), B("CRED076"), B("CRED077"), B("CRED078"), B("CRED079"),
    B("CRED080"), B("CRED081"), B("CRED082"), B("CRED083"), B("CRED084"), B("CRED242"), B("CRED259"), B("CRED260"),
    B("CRED261"), B("CRED262"), Gap(2.0f),    A("CRED085"), Gap(1.5f),    B("CRED086"), Gap(2.0f),    E("CRED087"),
    Gap(1.5f),    B("CRED088"), Gap(2.0f),    Gap(2.0f),    A("CRED089"), Gap(1.5f),    B("CRED090"), Gap(2.0f),
    A("CRED091"), B("CRED094"), Gap(2.0f),    A("CRED095"), B("CRED096"), B("CRED097"), B("CRED098"), B("CRED099"),
    B("CRED263"), B("CRED264"), B("CRED265"), B("CRED267"), B("CRED270"), B("CRED266"), Gap(2.0f),    Gap(2.0f),
    E("CRED100"), Gap(1.5f),    B("CRED101"), B("CRED102"), B("CRED103"), B("CRED104"), B("CRED105"), B("CRED106"),
    B("CRED268"), B("CRED269"), Gap(2.0f),    A("CRED107"), Gap(1.5f),    D("CRED108"), Gap(1.0f),    D("CRED109"),
    Gap(1.0f),    D("CRED110"), Gap(2.0f),    A("CRED111"), D("CRED112"), Gap(1.0f),    D("CRED113"), Gap(1.0f),
    D("CRED114"), Gap(1.0f),    D("CRED115"), Gap(1.0f),    D("CRED116"), Gap(1.0f),    D("CRED117"), Gap(1.0f),
    D("CRED118"), Gap(1.0f),    D("CRED119"), Gap(1.0f),    D("CRED120"), Gap(1.0f),    D("CRED121"), Gap(1.0f),
    D("CRED122"), Gap(1.0f),    D("CRED123"), Gap(1.0f),    D("CRED124"), Gap(1.0f),    D("CRED125"), Gap(1.0f),
    D("CRED126"), Gap(1.0f),    D("CRED127"), Gap(1.0f),    D("CRED128"), Gap(1.0f),    D("CRED129"), Gap(1.0f),
    D("CRED130"), Gap(1.0f),    D("CRED131"), Gap(1.0f),    D("CRED132"), Gap(1.0f),    D("CRED133"), Gap(1.0f),
    D("CRED134"), Gap(2.0f),    A("CRED135"), A("CRED136"), B("CRD136A"), Gap(2.0f),    A("CRED137"), B("CRD137A"),
    Gap(2.0f),    A("CRED138"), B("CRD138A"), B("CRD138B"), Gap(2.0f),    D("CRED139"), Gap(2.0f),    A("CRED140"),
    B("CRD140A"), B("CRD140B"), B("CRD140C"), B("CRD140D"), B("CRD140E"), Gap(2.0f),    E("CRED141"), D("CRED142"),
    Gap(1.0f),    D("CRED143"), Gap(1.0f),    D("CRED144"), Gap(1.0f),    Gap(2.0f),    E("CRED145"), C("CRED146"),
    C("CRED147"), C("CRED148"), C("CRED149"), C("CRED150"), C("CRED151"), C("CRED152"), C("CRED153"), C("CRED154"),
    C("CRED155"), C("CRED156"), C("CRED157"), C("CRED158"), C("CRED159"), C("CRED160"), C("CRED161"), C("CRED162"),
    C("CRED163"), C("CRED164"), C("CRED165"), C("CRED166"), C("CRED167"), C("CRED168"), C("CRED169"), C("CRED170"),
    C("CRED171"), C("CRED172"), C("CRED173"), C("CRED174"), C("CRED175"), C("CRED176"), C("CRED177"), C("CRED178"),
    C("CRED179"), C("CRED180"), C("CRED181"), C("CRED182"), C("CRED183"), C("CRED184"), C("CRED185"), C("CRED186"),
    C("CRED187"), C("CRED188"), C("CRED189"), C("CRED190"), C("CRED191"), C("CRED192"), C("CRED193"), C("CRED194"),
    C("CRED195"), C("CRED196"), C("CRED197"), C("CRED198"), C("CRED199"), C("CRED200"), C("CRED201"), C("CRED202"),
    C("CRED203"), C("CRED204"), C("CRED205"), C("CRED206"), C("CRED207"), C("CRED208"), C("CRED209"), C("CRED210"),
    C("CRED211"), C("CRED212"), C("CRED213"), C("CRED214"), C("CRED215"), C("CRED216"), C("CRED241"), Gap(2.0f),
    E("CRED217"), Gap(1.5f),    Gap(2.0f),    E("CRED218"), Gap(1.5f),    B("CRD218A"), B("CRD218B"), Gap(2.0f),
    E("CRED219"), Gap(1.5f),    B("CRED220"), Gap(2.0f),    E("CRED221"), Gap(1.5f),    B("CRED222"), Gap(2.0f),
    E("CRED223"), B("CRED224"), B("CRED225"), B("CRED226"), Gap(2.0f),    E("CRED227"), Gap(1.5f),    B("CRED228"),
    B("CRED229"), Gap(2.0f),    E("CRED230"), C("CRED231"), C("CRED232"), C("CRED233"), C("CRED234"), C("CRED235"),
    C("CRED236"), C("CRED237"), C("CRED238"), C("CRED239"), C("CRED240"), C("CRDNAM1"), C("CRDNAM2"), C("CRED243"),
    C("CRED244"), Gap(2.0f),    Gap(2.0f),
};

void CCredits::Init()
{
    // sStartTime may keep an old value, since Render does not read it until Start has set it
    // again.
    sRunning = false;
}

void CCredits::Shutdown()
{
    Init();
}

// Calling this while the credits run begins them again from below the screen, because the scroll
// is worked out from sStartTime alone.
void CCredits::Start()
{
    sRunning = true;
    sStartTime = CTimer::timeInMilliseconds;
}

// Render does not call this when the last line has gone by; the credits count as running until a
// caller ends them.
void CCredits::Stop()
{
    sRunning = false;
}

void CCredits::Render()
{
    // A visible menu hides the credits without stopping them, and sStartTime stays as it is, so
    // afterwards the scroll is again whatever the game clock gives.
    if (!sRunning || CFrontendMenu::IsVisible())
        return;
    SetDefaultRenderStates();
    // The unsigned difference stays right if the millisecond clock wraps during the credits. The
    // division drops the remainder, so the list moves by whole pixels.
    const uint32_t scroll = (CTimer::timeInMilliseconds - sStartTime) / kMsPerPixel;
    // These settings hold for the whole pass; only the scale changes from line to line, in
    // DrawLine.
    CFont::SetJustifyOff();
    CFont::SetBackgroundOff();
    CFont::SetCentreOn();
    // Leaves 20 pixels of the width unused: a screen 640 wide gives lines of up to 620.
    CFont::SetCentreLineWidth(static_cast<float>(GetScreenWidth() - 20));
    CFont::SetProportionalOn();
    CFont::SetTextColour(CRGBA(220, 220, 220, 220));
    CFont::SetFontStyle(2);
    // The distance of the current entry from the top of the list, before scrolling. It is built up
    // anew each frame, so an entry's place depends on all the entries above it.
    int32_t height = 0;
    for (const CCreditsItem& item : items) {
        if (item.key)
            DrawLine(item.scaleX, item.scaleY, CTextTable::Get(item.key), height, scroll);
        else
            SkipSpace(item.gap, height);
    }
    // This pass comes after the HUD's last flush.
    CFont::FlushBatches();
}

// Draws one line if it is near enough to the screen and moves height on past it. The result tells
// whether it was drawn; Render does not use it.
bool CCredits::DrawLine(float scaleX, float scaleY, const char16_t* text, int32_t& height, uint32_t scroll)
{
    // Worked signed: a line above the screen stands at a negative y.
    const int32_t screenHeight = GetScreenHeight();
    // At scroll 0 the list begins kMargin below the screen. On a screen 480 high, with a margin of
    // 20, a line at height 100 starts at y = 600, appears once scroll exceeds 100 and is dropped
    // when it reaches 620.
    const int64_t y = int64_t{height} + screenHeight + kMargin - int64_t{scroll};
    // The band reaches kMargin past both edges, so a line is not cut off the moment its y leaves
    // the screen.
    const bool shown = y > -kMargin && y < screenHeight + kMargin;
    if (shown) {
        CFont::SetTextScale(scaleX, scaleY);
        CFont::DrawText(static_cast<float>(GetScreenWidth()) / 2.0f, static_cast<float>(y), text);
    }
    // Moved on for hidden lines too, or the lines behind them would be drawn too high. The
    // vertical scale doubles as the height in rows.
    height = Advanced(height, scaleY);
    return shown;
}

void CCredits::SkipSpace(float factor, int32_t& height)
{
    // The same step as in DrawLine, so a gap of 1.7 takes as much height as a line with that
    // vertical scale.
    height = Advanced(height, factor);
}
