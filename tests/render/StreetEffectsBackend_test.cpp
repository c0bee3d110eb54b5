// One frame on the OpenGL device with a cracked window, a sign board with lit dots and a sheet of
// litter lying in view: each brightens the captured pixels where it projects, and the pixels
// between them stay dark.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera/Camera.h"
#include "core/Timer.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"
#include "render/BreakableGlass.h"
#include "render/Coronas.h"
#include "render/EffectsWorldFixture.h"
#include "render/Litter.h"
#include "render/SignBoards.h"
#include "world/Object.h"

namespace {

class StreetEffectsBackend : public test::EffectsWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld("gl", os::BackendKind::Sdl);
        if (HasFatalFailure())
            return;
        CWellKnownModels::Init();
        CWellKnownModels::MatchName("glassfx1", test::kEffectsWindowModel);
        CTimer::timeInMilliseconds = 10000;
        CBreakableGlass::Init();
        CSignBoards::Init();
        CLitter::Init();
        CCoronas::Init();
        mStarted = true;
        // The textures the three draw with, white.
        for (const char* name : {"wincrack_32", "headlight", "coronastar", "gameleaf01_64", "gameleaf02_64",
                                 "newspaper01_64", "newspaper02_64"})
            Whiten(RasterOf(name));
    }

    void TearDown() override
    {
        if (mStarted) {
            CCoronas::Shutdown();
            CLitter::Shutdown();
            CSignBoards::Shutdown();
            CSignBoards::Init();
            CBreakableGlass::Init();
            CWellKnownModels::Shutdown();
        }
        EffectsWorldFixture::TearDown();
    }

    bool mStarted = false;
};

TEST_F(StreetEffectsBackend, ACrackedWindowABoardsLitDotsAndALyingSheetBrightenThePixelsWhereTheyProject)
{
    // The window's pane: x -5.5..-2.5, z -1..1, 10 ahead.
    CObject* window = Keep(new CObject());
    window->AssignModelOnly(test::kEffectsWindowModel);
    window->matrix.SetTranslate(-4.0f, 10.0f, -1.0f);
    window->objectFlags |= CObject::kGlassCracked;
    CBreakableGlass::AddWindowToDraw(window);

    // A board of wide dots 15 ahead and to the right, its columns 10..14 lit.
    CMessageBoard& board = CSignBoards::boards[0];
    board.position = CVector(0.5f, 15.0f, 0.0f);
    board.columnStepX = 0.25f;
    board.columnStepY = 0.0f;
    board.rowStep = 0.25f;
    board.dotSize = 0.3f;
    board.visible = 1;
    board.brightness = 1.0f;
    for (int i = 10; i < 15; i++)
        board.columns[i] = 0x1f;

    // A newspaper lying 6 ahead below the eye.
    CLitterSheet& sheet = CLitter::sheets[40];
    sheet.Remove();
    sheet.AddAfter(&CLitter::lyingHead);
    sheet.state = CLitterSheet::kLying;
    sheet.visible = 1;
    sheet.position = CVector(0.0f, 6.0f, -1.5f);
    sheet.angle = 0.0f;

    kit::Rgba before[3];
    const CVector points[3] = {CVector(-4.0f, 10.0f, 0.0f), board.position + CVector(3.0f, 0, 0.5f),
                               sheet.position};
    Capture();
    for (int k = 0; k < 3; k++)
        before[k] = PixelAt(points[k]);

    CBreakableGlass::Render();
    CSignBoards::Render();
    CLitter::Render();
    Capture();
    for (int k = 0; k < 3; k++) {
        const kit::Rgba after = PixelAt(points[k]);
        EXPECT_GT(PixelSum(after), PixelSum(before[k]) + 60) << k;
    }
    const kit::Rgba between = PixelAt(CVector(-1.5f, 20.0f, 3.0f));
    EXPECT_LT(PixelSum(between), 10);
}

}  // namespace
