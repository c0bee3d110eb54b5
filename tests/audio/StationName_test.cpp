// The radio station's name at the top of the screen: what is printed on the null device (the
// name, its colours and place, when it shows and for how long), and on the OpenGL device the
// pixels of a name printed with a font whose every cell is solid white.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/RadioScene.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "loading/TexDictionaryStore.h"
#include "render/ScreenFixture.h"
#include "support/SolidFonts.h"

namespace {

// One printed letter's rectangle, with a single colour standing for the whole letter.
struct Quad
{
    float x, y, right, bottom;
    CRGBA colour;
};

// Both halves of the scene come from the two bases: the screen and its device from ScreenFixture,
// the cars and the radio from RadioWorld. StartScene brings up the screen, radio, texture store
// and font in that order, and TearDown takes them down in reverse.
class StationNameScreen : public test::ScreenFixture, public test::RadioWorld
{
protected:
    void StartScene(const char* device, os::BackendKind backend)
    {
        Start(device, backend);
        // A fatal assertion inside Start only leaves Start itself, so it has to be asked about
        // here before anything is built on the device.
        if (HasFatalFailure())
            return;
        StartRadio({}, [](test::AudioFolder& folder) {
            folder.Folder().MakeFolder("models");
            folder.Folder().WriteFile("models/FONTS.TXD", test::SolidFontDictionary());
        }, false);
        CTexDictionaryStore::Init();
        CFont::Initialise();
        // Set last, so that a scene which gave up early has TearDown skip the font, store and
        // radio and close only the screen.
        mRadio = true;
    }
    void TearDown() override
    {
        if (mRadio) {
            CFont::Shutdown();
            CTexDictionaryStore::Shutdown();
            StopRadio(false);
        }
        ScreenFixture::TearDown();
    }

    // A game frame, then the name's drawing as the 2D pass does it.
    void FrameAndDraw(bool pressRadio = false)
    {
        Frame(pressRadio);
        CScreenSprite::ResetBatches();
        CFont::BeginFrame();
        CMusicManager::DrawStationName();
    }

    // The quads printed since the last call.
    static std::vector<Quad> Printed()
    {
        // Reading also empties the device's record, so a call whose result is ignored serves to
        // drop what was drawn before.
        std::vector<Quad> quads;
        for (const kit::NullDrawRecord& draw : Draws()) {
            if (draw.primitive != kit::PrimitiveType::TriList)
                continue;
            // Six vertices, two triangles, make one letter. The first and third are opposite
            // corners, and an incomplete group at the end is skipped.
            for (size_t i = 0; i + 5 < draw.screenVertices.size(); i += 6) {
                const kit::Im2DVertex* v = &draw.screenVertices[i];
                // The vertex colour is packed as alpha, red, green, blue from the top byte down:
                // 0xFF93C4D3 unpacks to 147, 196, 211, 255.
                const uint32_t c = v[0].colour;
                quads.push_back({v[0].x, v[0].y, v[2].x, v[2].y,
                                 CRGBA(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24))});
            }
        }
        kit::ClearNullDeviceDraws();
        return quads;
    }

    bool mRadio = false;
};

class StationName : public StationNameScreen
{
protected:
    void SetUp() override { StartScene("null", os::BackendKind::Null); }
};

bool SameColour(const CRGBA& a, const CRGBA& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(StationName, TheNameIsPrintedCentredInBlackThenInItsColourTwoPixelsUpLeft)
{
    CCar* car = Car(kCarModel, 2);
    Enter(car);
    FrameAndDraw();
    const std::vector<Quad> quads = Printed();
    const size_t letters = std::u16string(test::kStationNames[2]).size();
    // Two passes over the name, the black copy first, so quad i and quad letters + i are the same
    // letter.
    ASSERT_EQ(quads.size(), 2 * letters);
    const CRGBA black(0, 0, 0, 255), blue(147, 196, 211, 255);
    float left = 1e9f, right = -1e9f;
    for (size_t i = 0; i < letters; ++i) {
        const Quad& shadow = quads[i];
        const Quad& text = quads[letters + i];
        EXPECT_TRUE(SameColour(shadow.colour, black)) << i;
        EXPECT_TRUE(SameColour(text.colour, blue)) << i;
        EXPECT_FLOAT_EQ(shadow.x, text.x + 2.0f);
        EXPECT_FLOAT_EQ(shadow.y, text.y + 2.0f);
        EXPECT_FLOAT_EQ(text.y, 22.0f);
        left = std::min(left, text.x);
        right = std::max(right, text.right);
    }
    EXPECT_NEAR((left + right) / 2.0f, 320.0f, 2.0f) << "centred";
}

TEST_F(StationName, PressesShowTheStationTheyLeadToDimmedAndANameShowsForSixtyFrames)
{
    const CRGBA blue(147, 196, 211, 255), dimmed(102, 133, 143, 255);
    CCar* car = Car(kCarModel, 2);
    Enter(car);
    FrameAndDraw();
    // Drops the quads of the frame that entered the car, so that only the presses are counted
    // below.
    Printed();
    for (int i = 0; i < 3; ++i)
        FrameAndDraw(true);
    std::vector<Quad> quads = Printed();
    const size_t letters = std::u16string(test::kStationNames[5]).size();
    // Three presses from station 2 lead to 3, 4 and 5, and each of those frames prints its name
    // twice, as shadow and text.
    size_t printed = 0;
    for (int station : {3, 4, 5})
        printed += 2 * std::u16string(test::kStationNames[station]).size();
    ASSERT_EQ(quads.size(), printed)
        << "each press shows the station it leads to";
    // The coloured pass comes after the black one, so the last quad belongs to the text.
    EXPECT_TRUE(SameColour(quads.back().colour, dimmed)) << "the third station's name, dimmed";
    int more = 0;
    bool blueAfterTheSwitch = false;
    for (int i = 0; i < 100; ++i) {
        FrameAndDraw();
        quads = Printed();
        if (quads.empty())
            continue;
        ++more;
        // Overwritten at each frame that shows a name, so the last showing decides; earlier ones
        // may still be dimmed.
        blueAfterTheSwitch = SameColour(quads.back().colour, blue);
    }
    // The third press's own frame already drew this name once, which leaves 59 of the 60 for this
    // loop. Its 100 frames run well past that, so a name that stayed up would be counted too.
    EXPECT_EQ(more, 59) << "60 drawings of the new name";
    EXPECT_EQ(CMusicManager::currentTrack, 5);
    EXPECT_TRUE(blueAfterTheSwitch);
    // Out of the car nothing; back in, the name again.
    Leave();
    FrameAndDraw();
    EXPECT_TRUE(Printed().empty());
    Enter(car);
    FrameAndDraw();
    EXPECT_EQ(Printed().size(), 2 * letters);
}

TEST_F(StationName, NothingShowsForThePoliceRadioOffPausedUnderTheLetterboxOrInAReplay)
{
    enum What
    {
        Police,
        Off,
        Paused,
        Letterbox,
        Replay,
    };
    for (What what : {Police, Off, Paused, Letterbox, Replay}) {
        CCar* car = Car(what == Police ? kPoliceModel : kCarModel, what == Off ? kRadioOff : 1);
        Enter(car);
        // The car's radio gets an ordinary frame before the flag is set, so the pause, letterbox
        // and replay cases test the drawing alone. That is why FrameAndDraw isn't used here.
        Frame();
        if (what == Paused)
            CTimer::userPause = 1;
        if (what == Letterbox)
            TheCamera.letterboxOn = 1;
        if (what == Replay)
            CReplay::Mode = CReplay::MODE_PLAYBACK;
        CScreenSprite::ResetBatches();
        CFont::BeginFrame();
        CMusicManager::DrawStationName();
        EXPECT_TRUE(Printed().empty()) << what;
        // All three are put back whatever the case was, so none carries over into the next pass.
        CTimer::userPause = 0;
        TheCamera.letterboxOn = 0;
        CReplay::Mode = CReplay::MODE_RECORD;
        Leave();
        Frames(2);
    }
}

// ---- on the OpenGL device -------------------------------------------------------------------------

class StationNameBackend : public StationNameScreen
{
protected:
    void SetUp() override { StartScene("gl", os::BackendKind::Sdl); }

    struct Box
    {
        // The edges start inside out, so the first matching pixel sets all four. With no match
        // they mean nothing, which is why count is checked before them.
        int left = 640, top = 448, right = -1, bottom = -1, count = 0;
    };
    // The pixels of exactly the colour.
    Box PixelsOf(uint8_t r, uint8_t g, uint8_t b) const
    {
        Box box;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const kit::Rgba p = Pixel(x, y);
                // The match is exact, so a pixel blended with the background isn't counted.
                if (p.red != r || p.green != g || p.blue != b)
                    continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
        return box;
    }
    void DrawOnGrey(bool pressRadio)
    {
        // The grey differs from each colour the test searches for, so the background never enters
        // a box.
        kit::CameraClear(mCamera, kit::Rgba{60, 60, 60, 255}, kit::CAMERA_CLEAR_IMAGE | kit::CAMERA_CLEAR_Z);
        SetDefaultRenderStates();
        FrameAndDraw(pressRadio);
        Capture();
    }
};

TEST_F(StationNameBackend, TheNameShowsInItsColourCentredAtTwentyTwoWithItsBlackCopyLowerRight)
{
    ASSERT_NE(CFont::sprites[2].texture, nullptr);
    CCar* car = Car(kCarModel, 2);
    Enter(car);
    DrawOnGrey(false);
    const Box text = PixelsOf(147, 196, 211);
    ASSERT_GT(text.count, 200);
    EXPECT_NEAR((text.left + text.right) / 2.0, 320.0, 3.0) << "centred";
    EXPECT_NEAR(text.top, 22, 1);
    const Box shadow = PixelsOf(0, 0, 0);
    ASSERT_GT(shadow.count, 0);
    // The black copy sticks out past the text on the right and below, where nothing covers it, so
    // these edges are exact: text ending at row 40 has its shadow end at row 42. The left and top
    // edges are allowed one pixel.
    EXPECT_EQ(shadow.right, text.right + 2);
    EXPECT_EQ(shadow.bottom, text.bottom + 2);
    EXPECT_GE(shadow.left, text.left + 2 - 1);
    EXPECT_GE(shadow.top, text.top + 2 - 1);
    const kit::Rgba above = Pixel((text.left + text.right) / 2, text.top - 1);
    EXPECT_EQ(above.red, 60) << "nothing above the name";
    EXPECT_EQ(PixelsOf(102, 133, 143).count, 0);

    // While presses wait the name is the station they lead to, dimmed.
    DrawOnGrey(true);
    EXPECT_EQ(PixelsOf(147, 196, 211).count, 0);
    const Box dimmed = PixelsOf(102, 133, 143);
    EXPECT_GT(dimmed.count, 200);
    EXPECT_NEAR(dimmed.top, 22, 1);
}

}  // namespace
