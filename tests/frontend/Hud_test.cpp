// The HUD on the null device: the second pad's toggle, the blinking health, armour and stars, the
// place and vehicle names, the help box, the pager's slide and beep, the big messages' fades (the
// "DEAD" of style 2, style 0 sliding in and fading away for good, style 5's cycles), the timer and
// counter with the counter's bar, the script's texts and rectangles before and after the fades,
// the sights of the aiming views, and the bounded copies of the texts handed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioTypes.h"
#include "frontend/HudFixture.h"
#include "render/WorldMarkers.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "support/AudioFixture.h"
#include "support/DrawBox.h"

namespace {

// The tests find what was drawn by its colour alone, so each count holds only while nothing else
// in the frame prints in that colour. Time passes only through Frame(), which adds 20 ms and one
// to the frame counter, and the blink checks below depend on both.
class HudTest : public test::HudFixture
{
protected:
    void SetUp() override { StartHud({{"pager", 10, 200, 10}, {"radardisc", 1, 2, 3}}); }

    // The money's digits, the brief and the radar's ring.
    static int Money() { return CharactersIn(89, 115, 150); }
    // A space is a printed quad too and counts as a character here.
    static int Brief() { return CharactersIn(235, 235, 235); }
    // The timer's digits share this colour, so a test that shows both must subtract the health's
    // four characters.
    static int Health() { return CharactersIn(186, 101, 50); }
};

// The brief is handed over once and must outlive the toggle, because it is drawn whether the HUD
// is on or off.
TEST_F(HudTest, TheSecondPadsStartHidesTheHudButNotTheBrief)
{
    CHud::ShowBrief(u"GO NOW");
    Frame();
    EXPECT_EQ(Money(), 9) << "$ and eight digits";
    // Five letters and the space between the words make the six.
    EXPECT_EQ(Brief(), 6);
    EXPECT_GT(VerticesIn(0, 0, 0), 0) << "the ring drawn in black";

    // Frame() does not advance the pads, so the pressed state stays as set until
    // ReleaseSecondPadStart(). One frame is run for each press.
    PressSecondPadStart();
    Frame();
    EXPECT_FALSE(CHud::IsOn());
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(Health(), 0);
    EXPECT_EQ(Brief(), 6);
    // The brief's characters come as triangle lists, so a fan left in this frame can only come
    // from something that should be hidden.
    for (const kit::NullDrawRecord& draw : Draws())
        EXPECT_NE(draw.primitive, kit::PrimitiveType::TriFan) << "no radar map";

    ReleaseSecondPadStart();
    Frame();
    EXPECT_EQ(Money(), 0) << "it toggles on the press only";
    PressSecondPadStart();
    Frame();
    EXPECT_TRUE(CHud::IsOn());
    EXPECT_EQ(Money(), 9);
    ReleaseSecondPadStart();
}

TEST_F(HudTest, HealthBelow10AndAFlashedItemBlinkEveryEightFrames)
{
    // The 9.6 case stays steady just as 10 does, while 9 blinks, so the limit is not a plain
    // comparison of the health with 10. The last case blinks at full health only because the
    // script's flash names the item.
    const struct
    {
        float health;
        int16_t flash;
        int framesShown;  // of 32
    } cases[] = {{9.0f, -1, 16}, {10.0f, -1, 32}, {9.6f, -1, 32}, {100.0f, CHud::ITEM_HEALTH, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        mPlayer.m_fHealth = c.health;
        CHud::itemToFlash = c.flash;
        int shown = 0;
        // A blink of eight frames shown and eight hidden gives 16 of 32 whatever phase the frame
        // counter is in, so the cases can follow each other without resetting it.
        for (int frame = 0; frame < 32; ++frame) {
            Frame();
            const int characters = Health();
            // The item must vanish or show as a whole. A count between the two would mean that the
            // digits and the heart blink apart.
            EXPECT_TRUE(characters == 0 || characters == 4) << "three digits and the heart";
            shown += characters == 4;
        }
        EXPECT_EQ(shown, c.framesShown);
    }
}

TEST_F(HudTest, ArmourShowsAbove1AndItsSignBlinksAfterALoss)
{
    const auto armour = [] { return CharactersIn(124, 140, 95); };
    // An armour of exactly 1 is the limit and still shows nothing.
    mPlayer.m_fArmour = 1.0f;
    Frame();
    EXPECT_EQ(armour(), 0);
    mPlayer.m_fArmour = 50.0f;
    // The loss is dated now, so the frames that follow lie 20 to 80 ms after it.
    gPlayers[0].lastArmourLossTime = CTimer::timeInMilliseconds;
    std::vector<int> counts;
    for (int frame = 0; frame < 4; ++frame) {
        Frame();
        counts.push_back(armour());
    }
    // The check at armour 1 used up frame 1, so these are frames 2, 3, 4 and 5, and the odd ones
    // print the fourth character. One more Frame() before the loop would swap the expected order.
    EXPECT_EQ(counts, (std::vector<int>{3, 4, 3, 4})) << "the sign with frame-counter bit 0 (frames 2 to 5)";
    // The next frame lies 80 + 2000 + 20 = 2100 ms after the loss.
    CTimer::timeInMilliseconds += 2000;
    Frame();
    Frame();
    EXPECT_EQ(armour(), 4);
}

TEST_F(HudTest, WantedStarsShowTheLevelAndBlinkForTwoSecondsAfterAChange)
{
    const auto stars = [] { return CharactersIn(193, 164, 120); };
    mPlayer.m_Wanted.level = 3;
    // A change five seconds old keeps the first frame free of the blink, so the three stars can be
    // counted in a single frame.
    mPlayer.m_Wanted.levelChangeTime = CTimer::timeInMilliseconds - 5000;
    Frame();
    EXPECT_EQ(stars(), 3);
    // Six black ones under them, two pixels down and right.
    int blackStars = 0;
    // Every sixth vertex is a character's top-left corner. Other texts have black shadows as well,
    // so only corners within 6 pixels of the stars' shadow row at 89 are counted.
    for (const kit::NullDrawRecord& draw : Draws())
        for (size_t i = 0; i + 5 < draw.screenVertices.size(); i += 6)
            blackStars += draw.screenVertices[i].colour == kit::PackColour(0, 0, 0, 255) &&
                          std::abs(draw.screenVertices[i].y - (87.0f + 2.0f)) < 6.0f;
    EXPECT_EQ(blackStars, 6);

    mPlayer.m_Wanted.level = 4;
    mPlayer.m_Wanted.levelChangeTime = CTimer::timeInMilliseconds;
    int shown = 0;
    // Bit 2 of the frame counter changes every four frames, so 16 frames hold two whole periods
    // and give 8 shown from any starting phase.
    for (int frame = 0; frame < 16; ++frame) {
        Frame();
        EXPECT_TRUE(stars() == 0 || stars() == 4);
        shown += stars() == 4;
    }
    EXPECT_EQ(shown, 8) << "with frame-counter bit 2";
    CTimer::timeInMilliseconds += 2000;
    // Eight frames cover a whole period of bit 2, so a blink still running would hide the stars in
    // four of them.
    for (int frame = 0; frame < 8; ++frame) {
        Frame();
        EXPECT_EQ(stars(), 4);
    }
}

TEST_F(HudTest, ANewPlaceNameFadesTheOldOneOutAndShowsForTenSecondsWithoutABrief)
{
    // The name's machine keeps the pointer it was handed, as the comparison of current with kDocks
    // below shows, so the texts are static and stay valid through the frames.
    static const char16_t kDocks[] = u"DOCKS";
    static const char16_t kHill[] = u"HILL";
    // Returns -1 when no character has the place name's colour, which tells a name not drawn at
    // all from one drawn with alpha 0.
    const auto placeAlpha = [] {
        int alpha = -1;
        return CharactersIn(152, 154, 82, &alpha) ? alpha : -1;
    };
    CHud::ShowZoneName(kDocks);
    Frame();
    EXPECT_EQ(CHud::zoneNameMachine.state, CHud::NAME_FADING_IN);
    EXPECT_EQ(placeAlpha(), 5) << "20 of 1000 of 255";
    // With the frame above this makes 51 frames or 1020 ms, just past the 1000 ms of the fade in.
    for (int frame = 0; frame < 50; ++frame)
        Frame();
    EXPECT_EQ(CHud::zoneNameMachine.state, CHud::NAME_SHOWN);
    EXPECT_EQ(placeAlpha(), 255);

    CHud::ShowZoneName(kHill);
    Frame();
    EXPECT_EQ(CHud::zoneNameMachine.state, CHud::NAME_FADING_TO_CHANGE);
    EXPECT_EQ(CHud::zoneNameMachine.current, kDocks) << "the old name fades out first";
    // The frame that started the fade is already counted. The limit of 100 ends the loop if the
    // old name never goes.
    int frames = 1;
    while (CHud::zoneNameMachine.current == kDocks && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 51) << "1000 of fade at 20 a frame";
    EXPECT_EQ(CHud::zoneNameMachine.state, CHud::NAME_FADING_IN);

    // With a brief on the screen the name neither shows nor ages.
    CHud::ShowBrief(u"LISTEN");
    // Taken after the brief is set and before any frame runs, so an unchanged value later proves
    // that the 20 frames under the brief added nothing.
    const int32_t shown = CHud::zoneNameMachine.shownMs;
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(placeAlpha(), -1);
    EXPECT_EQ(CHud::zoneNameMachine.shownMs, shown);
    CHud::ShowBrief(nullptr);
    frames = 0;
    // Ten seconds take about 500 frames of 20 ms, so the limit of 1000 leaves room and still ends
    // a test that is stuck.
    while (CHud::zoneNameMachine.state != CHud::NAME_FADING_OUT && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_GT(CHud::zoneNameMachine.shownMs, 10000);
    // The time grows by 20 a frame, so the name must leave within two frames of passing 10000.
    EXPECT_LE(CHud::zoneNameMachine.shownMs, 10040);

    // A vehicle name dropped clears its machine at once.
    static const char16_t kCar[] = u"SALOON";
    CHud::ShowVehicleName(kCar);
    Frame();
    EXPECT_EQ(CHud::vehicleNameMachine.state, CHud::NAME_FADING_IN);
    // Unlike a change to another name, which fades the old one out first, a null name leaves
    // nothing to fade and takes a single frame.
    CHud::ShowVehicleName(nullptr);
    Frame();
    EXPECT_EQ(CHud::vehicleNameMachine.state, CHud::NAME_NONE);
    EXPECT_EQ(CHud::vehicleNameMachine.last, nullptr);
}

TEST_F(HudTest, TheSameHelpTwiceRestartsTheBoxAndAQuickHelpLeavesAfterOneAndAHalfSeconds)
{
    test::ScopedAudio audio;
    AudioEntity& frontEnd = gAudioManager.entities[gAudioManager.frontEndEntity];
    // Counts the help's beeps queued since the last call and empties the queue, so each call
    // answers only for the frames run after the one before it.
    const auto helpBeeps = [&] {
        int beeps = 0;
        for (int i = 0; i < frontEnd.eventCount; ++i)
            beeps += frontEnd.events[i] == EvHudAfterFade;
        frontEnd.eventCount = 0;
        return beeps;
    };
    CHud::ShowHelp(u"PRESS FIRE", false);
    Frame();
    EXPECT_EQ(CHud::helpState, CHud::NAME_SHOWN) << "it appears and shows within the frame";
    EXPECT_EQ(CHud::helpAlpha, 0);
    EXPECT_EQ(helpBeeps(), 1);
    // The time to read grows with the text: ten characters, the space included, add 0.5 s to the
    // base of 3 s.
    EXPECT_FLOAT_EQ(CHud::helpDuration, 3.0f + 0.05f * 10);
    Frame();
    EXPECT_EQ(CHud::helpAlpha, 225) << "at full alpha a frame later";
    EXPECT_GT(CharactersIn(175, 175, 175), 0);
    // The box stays up for these frames without a second beep, which shows that the sound belongs
    // to its appearing and not to each frame.
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(helpBeeps(), 0);

    CHud::ShowHelp(u"PRESS FIRE", true);
    Frame();
    EXPECT_EQ(CHud::helpState, CHud::NAME_SHOWN) << "the box starts again for the same text";
    // A single frame's 20 ms: the 22 frames already spent on the same text no longer count.
    EXPECT_EQ(CHud::helpShownMs, 20);
    EXPECT_EQ(helpBeeps(), 1);
    int frames = 1;
    while (CHud::helpState != CHud::NAME_FADING_OUT && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_GT(CHud::helpShownMs, 1500);
    // The first multiple of 20 above 1500 is 1520, and one more frame is allowed.
    EXPECT_LE(CHud::helpShownMs, 1540) << "quick help leaves at 1.5 s rather than at 3.5 s";
    frames = 0;
    while (CHud::helpState != CHud::NAME_NONE && frames < 1000) {
        Frame();
        ++frames;
    }
    // Fifteen steps of 40 use up the 600, and the state clears one frame later.
    EXPECT_EQ(frames, 16) << "600 of fade at 40 a frame";
    Frame();
    EXPECT_EQ(CharactersIn(175, 175, 175), 0);
}

TEST_F(HudTest, ThePagerSlidesInWithOneBeepAndOutWhenItsTextEmpties)
{
    test::ScopedAudio audio;
    AudioEntity& frontEnd = gAudioManager.entities[gAudioManager.frontEndEntity];
    // The pager's sprite is told from the other textured drawings by its white colour and its
    // width of 160. The value -1000 stands for a frame without it, far from any place the slide
    // can give.
    const auto pagerLeft = [] {
        for (const kit::NullDrawRecord& draw : Draws())
            if (draw.textured && !draw.screenVertices.empty() &&
                draw.screenVertices[0].colour == kit::PackColour(255, 255, 255, 255)) {
                const test::DrawBox box = test::BoxOf(draw);
                if (box.right - box.left == 160.0f)
                    return box.left;
            }
        return -1000.0f;
    };
    int beeps = 0;
    const auto countBeeps = [&] {
        // The queue is emptied after each frame, so a beep is counted once, while the total runs
        // on through the whole test.
        for (int i = 0; i < frontEnd.eventCount; ++i)
            beeps += frontEnd.events[i] == EvPagerBeep;
        frontEnd.eventCount = 0;
    };
    CHud::ShowPagerText(u"CALL ME");
    Frame();
    countBeeps();
    EXPECT_FLOAT_EQ(CHud::pagerOffset, 150.0f);
    // Fully out, the pager starts 150 left of its resting place at 26, so its left edge is at
    // -124.
    EXPECT_FLOAT_EQ(pagerLeft(), 26.0f - 150.0f);
    Frame();
    countBeeps();
    // The second frame has already moved it 10 pixels towards its place.
    EXPECT_FLOAT_EQ(CHud::pagerOffset, 140.0f);
    EXPECT_FLOAT_EQ(pagerLeft(), 26.0f - 140.0f);
    for (int frame = 0; frame < 200; ++frame) {
        Frame();
        countBeeps();
    }
    EXPECT_EQ(beeps, 1);
    EXPECT_LT(CHud::pagerOffset, 0.01f);
    EXPECT_GT(CharactersIn(32, 162, 66), 0);

    CHud::ShowPagerText(nullptr);
    Frame();
    // A null text does not remove the pager at once: state 2 slides it out, and state 0 follows
    // when it is away.
    EXPECT_EQ(CHud::pagerState, 2);
    int frames = 1;
    while (CHud::pagerState != 0 && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_FLOAT_EQ(CHud::pagerOffset, 150.0f);
    Frame();
    EXPECT_FLOAT_EQ(pagerLeft(), -1000.0f) << "away and not drawn";
    CHud::ShowPagerText(u"AGAIN");
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        countBeeps();
    }
    EXPECT_EQ(beeps, 2) << "it beeps again the next time it comes in";
}

TEST_F(HudTest, DeadFadesInAndStaysHidingTheBriefAndTheBlipMarkers)
{
    // Frees the markers first, so that any marker found in use later was set by this test's
    // frames.
    CWorldMarkers::Init();
    // The blip stands near the player at the origin and is marked to show both ways, so its marker
    // would be set at once if DEAD did not hold it back.
    CRadar::AddPositionBlip(BLIP_CONTACT_POINT, 5.0f, 5.0f, 0.0f, 1, BLIP_DISPLAY_BOTH);
    CHud::ShowBrief(u"RUN");
    CHud::ShowBigMessage(u"DEAD", 2);
    Frame();
    EXPECT_FLOAT_EQ(CHud::style2Alpha, 0.0f);
    EXPECT_EQ(Brief(), 0);
    Frame();
    EXPECT_FLOAT_EQ(CHud::style2Alpha, 8.0f) << "0.4 a ms";
    int alpha = 0;
    EXPECT_EQ(CharactersIn(170, 123, 87, &alpha), 4);
    EXPECT_EQ(alpha, 8);
    // At 8 a frame the alpha passes 255 after 32 steps (8 x 32 = 256), so the rest of the 400
    // frames check that it is held at 255 and never fades.
    for (int frame = 0; frame < 400; ++frame)
        Frame();
    EXPECT_FLOAT_EQ(CHud::style2Alpha, 255.0f);
    EXPECT_EQ(CharactersIn(170, 123, 87), 4) << "it stays";
    EXPECT_EQ(Brief(), 0);
    for (const CWorldMarker& marker : CWorldMarkers::markers)
        EXPECT_EQ(marker.type, CWorldMarkers::kFree);

    CHud::ShowBigMessage(nullptr, 2);
    Frame();
    // The brief was handed over once, before DEAD, and comes back by itself: it was only hidden,
    // not cleared.
    EXPECT_EQ(Brief(), 3);
    int placed = 0;
    for (const CWorldMarker& marker : CWorldMarkers::markers)
        placed += marker.type != CWorldMarkers::kFree;
    EXPECT_GT(placed, 0) << "the contact point's marker set, once DEAD is gone";
    CWorldMarkers::Init();
    CWorldMarkers::Shutdown();
}

TEST_F(HudTest, StyleZeroSlidesInHoldsAndOnceFadedStaysHiddenWhileItsMessageLasts)
{
    // Gives the message's alpha, or -1 when none of its characters is drawn, so a finished fade
    // differs from a faint text.
    const auto shown = [] {
        int alpha = -1;
        CharactersIn(85, 119, 133, &alpha);
        return alpha;
    };
    // The messages hand the text over again every frame, after the HUD's pass.
    const auto frame = [] {
        Frame();
        CHud::ShowBigMessage(u"WASTED", 0);
    };
    CHud::ShowBigMessage(u"WASTED", 0);
    frame();
    EXPECT_EQ(shown(), -1) << "nothing the first frame";
    EXPECT_FLOAT_EQ(CHud::bigMessageFades[0].slide, -60.0f);
    frame();
    EXPECT_EQ(shown(), 6) << "slide and alpha grow by 0.3 a ms";
    int frames = 2;
    while (CHud::bigMessageFades[0].slide < 620.0f && frames < 1000) {
        frame();
        ++frames;
    }
    // The slide has 680 to cover from -60 to 620. At 6 a frame that is 114 steps, and the first
    // frame, which only sets the start, makes 115.
    EXPECT_EQ(frames, 115);
    EXPECT_EQ(shown(), 255);
    // Stops on the last frame of the hold, so the loop after it counts the frames of the fade and
    // nothing else.
    for (int n = 0; n < 118; ++n)
        frame();
    EXPECT_FLOAT_EQ(CHud::bigMessageFades[0].timer, 119.0f);
    EXPECT_EQ(shown(), 255) << "held";
    frames = 0;
    while (shown() > 0 && frames < 1000) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 43) << "255 at 6 a frame";
    // The text is still handed over each frame here. Without a memory of the finished fade, the
    // same message would slide in again.
    for (int n = 0; n < 100; ++n) {
        frame();
        EXPECT_EQ(shown(), -1);
    }
    // When the message ends, the next one starts from the beginning.
    CHud::ShowBigMessage(nullptr, 0);
    Frame();
    EXPECT_FLOAT_EQ(CHud::bigMessageFades[0].timer, 0.0f);
}

TEST_F(HudTest, StyleFiveShowsInCyclesOfAboutOneAndAHalfSecondsAndFiveHidden)
{
    const auto frame = [] {
        Frame();
        CHud::ShowBigMessage(u"BONUS", 5);
    };
    CHud::ShowBigMessage(u"BONUS", 5);
    std::vector<int> runs;  // lengths of alternating shown and hidden runs, shown first
    bool lastShown = false;
    // 800 frames are 16 s, enough for two shown runs of up to 125 frames with the 250 hidden ones
    // between them. The third run is therefore complete when it is compared with the first.
    for (int n = 0; n < 800; ++n) {
        frame();
        const bool shown = CharactersIn(156, 91, 40) > 0;
        if (runs.empty() || shown != lastShown) {
            // Hidden frames before the first appearance are skipped, so even entries are shown
            // runs and odd ones hidden runs.
            if (runs.empty() && !shown)
                continue;
            runs.push_back(0);
        }
        ++runs.back();
        lastShown = shown;
    }
    ASSERT_GE(runs.size(), 3u);
    // The slide in (about 30 frames), 1.5 s of 20 ms frames, the slide out (a few frames).
    EXPECT_GT(runs[0], 75 + 10);
    EXPECT_LT(runs[0], 75 + 50);
    EXPECT_NEAR(runs[1], 250, 2) << "5 s hidden";
    EXPECT_EQ(runs[2], runs[0]) << "the cycle repeats";

    // A changed text starts again at once.
    CHud::ShowBigMessage(u"OTHER", 5);
    // No frame has run since the new text, so it is ShowBigMessage() itself that resets the cycle.
    EXPECT_EQ(CHud::style5State, 0);
    EXPECT_FLOAT_EQ(CHud::style5Pause, 0.0f);
}

TEST_F(HudTest, TheTimerAndCounterBlinkAsTheyAppearAndTheBarIsTheValuesShare)
{
    // The timer and the counter read their values from cells of the script's space, named by
    // offset, so the test writes the cells before adding them at 200 and 204.
    CScriptThread::WriteCell(CTheScripts::scriptSpace + 200, 65000);
    CScriptThread::WriteCell(CTheScripts::scriptSpace + 204, 40);
    CScreenCountdown::AddTimer(200, nullptr);
    CScreenCountdown::AddCounter(204, CScreenCountdown::COUNTER_BAR, nullptr);
    int shownFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        const int characters = CharactersIn(186, 101, 50) - 4;  // less the health
        // The five are the timer's characters. The counter is shown as a bar and adds none in this
        // colour.
        if (frame < 50)
            shownFrames += characters == 5;
        else
            EXPECT_EQ(characters, 5) << "steady after 50 frames";
    }
    // Fifty frames are six periods of eight and two frames over, so the count can be 24 to 26
    // depending on the phase.
    EXPECT_NEAR(shownFrames, 25, 2) << "with frame-counter bit 2 while it flashes";

    // The bar: the back from 77 to 27 from the right (4 px further right), the value's 40 % over it.
    test::DrawBox back{}, bar{};
    int found = 0;
    for (const kit::NullDrawRecord& draw : Draws()) {
        // Records without colours of this kind must be passed over before the first one is read
        // below.
        if (draw.colours.empty())
            continue;
        // The back and the bar have the same red, green and blue, and only the alpha, 80 or 255,
        // tells them apart.
        if (draw.colours[0] == kit::PackColour(0, 106, 164, 80)) {
            back = test::BoxOf(draw);
            ++found;
        } else if (draw.colours[0] == kit::PackColour(0, 106, 164, 255) && !draw.textured) {
            bar = test::BoxOf(draw);
            ++found;
        }
    }
    ASSERT_EQ(found, 2);
    EXPECT_FLOAT_EQ(back.left, 640.0f - 77.0f + 4.0f);
    EXPECT_FLOAT_EQ(back.right, 640.0f - 27.0f + 4.0f);
    EXPECT_FLOAT_EQ(back.top, 140.0f);
    EXPECT_FLOAT_EQ(back.bottom, 151.0f);
    EXPECT_FLOAT_EQ(bar.left, back.left);
    // The back is 50 wide, from 567 to 617, and the counter's 40 of 100 gives 20 of it.
    EXPECT_FLOAT_EQ(bar.right, back.left + 20.0f);
    CTheScripts::Shutdown();
}

TEST_F(HudTest, HandedTextsAreCutToTheirBuffers)
{
    std::u16string longText(400, u'A');
    CHud::ShowBrief(longText.c_str());
    CHud::ShowPagerText(longText.c_str());
    CHud::ShowBigMessage(longText.c_str(), 3);
    CHud::ShowHelp(longText.c_str(), false);
    // The size is counted up to the first zero, so the check also needs the cut text to be
    // properly ended.
    EXPECT_EQ(std::u16string(CHud::GetBrief()).size(), 255u);
    EXPECT_EQ(std::u16string(CHud::GetPagerText()).size(), 255u);
    EXPECT_EQ(std::u16string(CHud::GetBigMessage(3)).size(), 127u);
    EXPECT_EQ(std::u16string(CHud::helpText).size(), 255u);
    // Styles 6 and -1 lie outside the big messages' range. They must be ignored, and reading style
    // 6 gives an empty text.
    CHud::ShowBigMessage(u"X", 6);
    CHud::ShowBigMessage(u"X", -1);
    EXPECT_EQ(CHud::GetBigMessage(6)[0], 0);
}

TEST_F(HudTest, ScriptTextsAndRectanglesComeBeforeOrAfterTheFadesAsMarked)
{
    CScriptRect& before = CTheScripts::scriptRects[0];
    before.inUse = 1;
    before.drawBeforeFade = 1;
    before.rect = CRect(100.0f, 100.0f, 200.0f, 150.0f);
    before.colour = CRGBA(10, 20, 30, 255);
    CScriptRect& after = CTheScripts::scriptRects[1];
    after.inUse = 1;
    after.rect = CRect(300.0f, 100.0f, 400.0f, 150.0f);
    after.colour = CRGBA(40, 50, 60, 255);
    CScriptText& text = CTheScripts::scriptTexts[0];
    text.Reset();
    text.drawBeforeFade = 1;
    text.colour = CRGBA(70, 80, 90, 255);
    text.x = 50.0f;
    text.y = 300.0f;
    // copy() writes the five characters and no ending zero, so the text ends where the buffer
    // cleared by Reset() begins.
    std::u16string(u"HELLO").copy(text.text, 5);

    // Runs one of the HUD's two passes alone. Frame() draws both into the same records, which
    // would hide which pass an item came from.
    const auto pass = [](bool late) {
        ++CTimer::frameCounter;
        kit::ClearNullDeviceDraws();
        CScreenSprite::ResetBatches();
        CFont::BeginFrame();
        if (late)
            CHud::DrawAfterFade();
        else
            CHud::Draw();
        // Characters wait in the font's batch until it is flushed, so counting before this would
        // miss them.
        CFont::FlushBatches();
    };
    pass(false);
    EXPECT_EQ(VerticesIn(10, 20, 30), 4);
    EXPECT_EQ(VerticesIn(40, 50, 60), 0);
    EXPECT_EQ(CharactersIn(70, 80, 90), 5);
    pass(true);
    EXPECT_EQ(VerticesIn(10, 20, 30), 0);
    EXPECT_EQ(VerticesIn(40, 50, 60), 4);
    EXPECT_EQ(CharactersIn(70, 80, 90), 0);
    CTheScripts::Shutdown();
}

// ---- the sights ------------------------------------------------------------------------------------------

class HudSightTest : public test::HudFixture
{
protected:
    void SetUp() override { StartHud({{"siteM16", 255, 255, 255}, {"sitesniper", 255, 255, 255}}); }

    // The textured quads drawn alone (the sights'; the font's characters come in batches).
    static std::vector<const kit::NullDrawRecord*> Quads()
    {
        // The pointers lead into the null device's records, so they must be used before the next
        // Frame() clears those.
        std::vector<const kit::NullDrawRecord*> quads;
        for (const kit::NullDrawRecord& draw : Draws())
            if (draw.textured && draw.primitive == kit::PrimitiveType::TriFan && draw.vertexCount == 4)
                quads.push_back(&draw);
        return quads;
    }
};

TEST_F(HudSightTest, EachViewDrawsItsSightAndNoneOutsideThem)
{
    // The sights are all centred on (320, 224), the middle of the screen: the scope reaches 210
    // each way, the head aim's is 64 wide and the M16's 44.8.
    const struct
    {
        const char* what;
        int16_t mode;
        int32_t weapon;
        std::vector<test::DrawBox> boxes;
    } cases[] = {
        {"the sniper's scope in four mirrored quads",
         SniperAim,
         7,
         {{110, 14, 320, 224}, {320, 14, 530, 224}, {110, 224, 320, 434}, {320, 224, 530, 434}}},
        {"the head aim's sight", HeadAimB, 0, {{288, 192, 352, 256}}},
        {"the first-person M16's sight", FirstPersonWeapon3, 6, {{297.6f, 201.6f, 342.4f, 246.4f}}},
        {"no sight with fists in that view", FirstPersonWeapon3, 0, {}},
        {"no sight following on foot", PedFollow, 6, {}},
    };
    int16_t fade = 0;  // frames in a row with a sight
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TheCamera.views[TheCamera.activeView].mode = c.mode;
        mPlayer.m_nCurrentWeaponSlot = 0;
        mPlayer.m_aWeapons[0].type = c.weapon;
        Frame();
        const std::vector<const kit::NullDrawRecord*> quads = Quads();
        // Must stop the test on a difference, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(quads.size(), c.boxes.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            const test::DrawBox box = test::BoxOf(*quads[i]);
            EXPECT_NEAR(box.left, c.boxes[i].left, 0.01f) << i;
            EXPECT_NEAR(box.top, c.boxes[i].top, 0.01f) << i;
            EXPECT_NEAR(box.right, c.boxes[i].right, 0.01f) << i;
            EXPECT_NEAR(box.bottom, c.boxes[i].bottom, 0.01f) << i;
        }
        // The count goes on when one sight follows another, giving 1, 2 and 3 for the first three
        // cases, and only a frame without a sight returns it to 0.
        fade = c.boxes.empty() ? 0 : static_cast<int16_t>(fade + 1);
        EXPECT_EQ(CHud::sightFade, fade);
    }
    // The scope's quads mirror its texture: the top-left one as it is, the top-right one turned
    // left to right (its left edge takes u 0.99).
    TheCamera.views[TheCamera.activeView].mode = SniperAim;
    // The last case had no sight and left the count at 0, so these two frames bring it to 2.
    Frame();
    Frame();
    const std::vector<const kit::NullDrawRecord*> quads = Quads();
    ASSERT_EQ(quads.size(), 4u);
    // Finds the texture's u at the quad's left edge. Both corners on that edge share the same u,
    // so it does not matter which is met first.
    const auto leftU = [](const kit::NullDrawRecord& draw) {
        float left = 1e9f, u = 0.0f;
        for (const kit::Im2DVertex& v : draw.screenVertices)
            if (v.x < left) {
                left = v.x;
                u = v.u;
            }
        return u;
    };
    EXPECT_NEAR(leftU(*quads[0]), 0.01f, 1e-4f);
    EXPECT_NEAR(leftU(*quads[1]), 0.99f, 1e-4f);
    EXPECT_EQ(CHud::sightFade, 2) << "it counts up while the sight stays";
    mPlayer.m_aWeapons[0].type = 0;
}

}  // namespace
