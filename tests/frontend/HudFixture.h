// The HUD on a 640 x 448 screen (the null device, or the OpenGL one for the Backend suites): the
// sample city's fonts and a "MODELS/HUD.TXD" of the test's own solid-colour sprites in a game
// folder of its own, the HUD, the radar and its sprites started, a player ped on foot at the
// origin and the camera following him. Frame() runs one frame of the HUD's two passes at 20 ms.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Pad.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/Hud.h"
#include "frontend/Radar.h"
#include "frontend/ScreenCountdown.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "render/ScreenFixture.h"
#include "sampledata/Text.h"
#include "support/KitStreamWriter.h"
#include "support/SolidFonts.h"
#include "support/TempFolder.h"

namespace test {

struct SolidSprite
{
    const char* name;
    uint8_t r, g, b;
    bool hollow = false;  // clear but for a rim one texel wide, as the radar's ring and sprites are
};

// One 8 x 8 texture of a single colour per entry, stored blue, green, red, alpha.
inline std::string SolidSpriteDictionary(const std::vector<SolidSprite>& solids)
{
    std::vector<FixtureTexture> textures;
    std::vector<std::vector<uint8_t>> levels;
    for (const SolidSprite& solid : solids) {
        FixtureTexture texture;
        texture.name = solid.name;
        texture.width = texture.height = 8;
        textures.push_back(texture);
        std::vector<uint8_t> level;
        for (int i = 0; i < 64; ++i) {
            const int x = i % 8, y = i / 8;
            const bool rim = x == 0 || y == 0 || x == 7 || y == 7;
            level.insert(level.end(), {solid.b, solid.g, solid.r, uint8_t(solid.hollow && !rim ? 0 : 255)});
        }
        levels.push_back(level);
    }
    const std::vector<uint8_t> bytes = WriteTexDictionary(textures, levels);
    return std::string(bytes.begin(), bytes.end());
}

class HudFixture : public ScreenFixture
{
protected:
    void StartHud(const std::vector<SolidSprite>& sprites, const char* device = "null",
                  os::BackendKind backend = os::BackendKind::Null)
    {
        Start(device, backend);
        mFolder.MakeFolder("models");
        const std::vector<uint8_t> fonts = sample::SampleFontDictionary();
        mFolder.WriteFile("models/fonts.txd", std::string(fonts.begin(), fonts.end()));
        mFolder.WriteFile("models/hud.txd", SolidSpriteDictionary(sprites));
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CTexDictionaryStore::Init();
        CFont::Initialise();
        CHud::Initialise();
        CRadar::Initialise();
        CRadar::LoadTextures();
        CScreenCountdown::Init();
        mPlayer.matrix.SetTranslate(0.0f, 0.0f, 0.0f);
        gPlayers[0].ped = &mPlayer;
        TheCamera.letterboxOn = 0;
        CCameraView& view = TheCamera.views[TheCamera.activeView];
        view.mode = PedFollow;
        view.front = CVector(0.0f, 1.0f, 0.0f);
        CTimer::timeStep = 1.0f;
        CTimer::timeInMilliseconds = 100000;
        CTimer::frameCounter = 0;
        mStartedHud = true;
    }

    void TearDown() override
    {
        if (mStartedHud) {
            CScreenCountdown::Init();
            CRadar::Shutdown();
            CHud::Shutdown();
            CFont::Shutdown();
            CTexDictionaryStore::Shutdown();
            CRadar::Initialise();  // no blips, and no tile slots of the dictionaries just gone
            gPlayers[0].Clear();
            CTimer::Initialise();
        }
        ScreenFixture::TearDown();
    }

    // The fonts again, from a dictionary whose every cell is solid white (support/SolidFonts.h), so
    // that a printed character fills its quad in its colour.
    void UseSolidFonts()
    {
        CFont::Shutdown();
        mFolder.WriteFile("models/fonts.txd", SolidFontDictionary());
        CFont::Initialise();
    }

    // One frame of 20 ms: the countdown's texts, the HUD and its late pass, the font's batches.
    static void Frame()
    {
        ++CTimer::frameCounter;
        CTimer::timeInMilliseconds += 20;
        kit::ClearNullDeviceDraws();
        CScreenSprite::ResetBatches();
        CFont::BeginFrame();
        CScreenCountdown::PrepareDisplay();
        CHud::Draw();
        CHud::DrawAfterFade();
        CFont::FlushBatches();
    }

    // The second pad's start button goes down (the HUD toggles in the next frame) or comes up.
    static void PressSecondPadStart()
    {
        CPad::pads[1].OldState.Start = 0;
        CPad::pads[1].NewState.Start = 255;
    }
    static void ReleaseSecondPadStart()
    {
        CPad::pads[1].OldState.Start = 255;
        CPad::pads[1].NewState.Start = 0;
    }

    // The vertices of the frame's 2D drawings in the colour (a font character is six).
    static int VerticesIn(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        const uint32_t packed = kit::PackColour(r, g, b, a);
        int count = 0;
        for (const kit::NullDrawRecord& draw : Draws())
            for (const kit::Im2DVertex& v : draw.screenVertices)
                count += v.colour == packed;
        return count;
    }

    // A printed character's quad: its top-left corner, its right edge and its colour.
    struct PrintedQuad
    {
        float x, y, right;
        uint32_t colour;
    };
    // The characters' quads of the 2D drawings since the null device's records were cleared, in
    // the order printed (the batch writes each as top-left, bottom-left, bottom-right, then
    // top-left, bottom-right, top-right).
    static std::vector<PrintedQuad> PrintedQuads()
    {
        std::vector<PrintedQuad> quads;
        for (const kit::NullDrawRecord& draw : Draws()) {
            if (draw.primitive != kit::PrimitiveType::TriList)
                continue;
            for (size_t i = 0; i + 5 < draw.screenVertices.size(); i += 6) {
                const kit::Im2DVertex* v = &draw.screenVertices[i];
                quads.push_back({v[0].x, v[0].y, v[2].x, v[0].colour});
            }
        }
        return quads;
    }

    // The quads the drawing prints in a 2D pass of its own at the game time.
    template <class Drawing> static std::vector<PrintedQuad> PrintedAt(uint32_t time, Drawing&& drawing)
    {
        CTimer::timeInMilliseconds = time;
        kit::ClearNullDeviceDraws();
        CScreenSprite::ResetBatches();
        CFont::BeginFrame();
        drawing();
        CFont::FlushBatches();
        return PrintedQuads();
    }

    // The characters printed in the colour at any alpha, and the largest alpha among them.
    static int CharactersIn(uint8_t r, uint8_t g, uint8_t b, int* alpha = nullptr)
    {
        int count = 0;
        int best = -1;
        for (const kit::NullDrawRecord& draw : Draws()) {
            if (draw.primitive != kit::PrimitiveType::TriList)
                continue;
            for (const kit::Im2DVertex& v : draw.screenVertices) {
                if ((v.colour & 0xFFFFFFu) != (kit::PackColour(r, g, b, 0) & 0xFFFFFFu))
                    continue;
                ++count;
                best = std::max(best, static_cast<int>(v.colour >> 24));
            }
        }
        if (alpha)
            *alpha = best;
        return count / 6;
    }

    TempFolder mFolder;
    CPlayerPed mPlayer;
    bool mStartedHud = false;
};

}  // namespace test
