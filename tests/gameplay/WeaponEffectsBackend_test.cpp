// The target marker and a water jet drawn by the OpenGL device: each brightens the captured pixels
// where it projects and leaves the rest of the frame as it was.
#include <gtest/gtest.h>

#include "gameplay/WeaponEffectsScreen.h"

namespace {

class WeaponEffectsBackend : public test::WeaponEffectsScreen
{
protected:
    void SetUp() override
    {
        StartEffects("gl", os::BackendKind::Sdl);
        if (HasFatalFailure())
            return;
        Whiten(RasterOf(CWeaponEffects::kMarkerTexture));
        Whiten(RasterOf(CWaterCannons::kJetTexture));
    }

};

TEST_F(WeaponEffectsBackend, TheMarkerBrightensThePixelsAtItsPointAndNoOthers)
{
    const CVector point(-1.0f, 10.0f, 0.5f);
    Capture();
    const int before = PixelSum(PixelAt(point));
    CWeaponEffects::MarkTarget(point, 200, 120, 40, 0, 0.8f);
    CWeaponEffects::Render();
    Capture();
    const kit::Rgba at = PixelAt(point);
    EXPECT_GT(PixelSum(at), before + 150);
    EXPECT_GT(at.red, at.blue) << "in the marker's colour";
    EXPECT_LT(PixelSum(PixelAt(CVector(3.0f, 10.0f, -2.0f))), 10);
}

TEST_F(WeaponEffectsBackend, AJetAcrossTheViewChangesThePixelsAlongItsPathAndLeavesTheRest)
{
    CWaterCannons::AddJetPoint(7, CVector(), CVector());
    CWaterCannon& jet = CWaterCannons::jets[0];
    for (int32_t i = 0; i < CWaterCannon::kNumPoints; i++) {
        jet.head = static_cast<int16_t>(i);
        jet.SetPoint(CVector(-3.0f + 0.4f * float(i), 10.0f, 0.0f), CVector());
    }
    Capture();
    CWaterCannons::Render();
    Capture();
    // Along the ribbon near its head, where it is brightest; nothing above or below it.
    for (float x : {2.5f, 2.0f, 1.0f})
        EXPECT_GT(PixelSum(PixelAt(CVector(x, 10.0f, 0.0f))), 100) << x;
    EXPECT_LT(PixelSum(PixelAt(CVector(1.0f, 10.0f, 1.5f))), 10);
    EXPECT_LT(PixelSum(PixelAt(CVector(1.0f, 10.0f, -1.5f))), 10);
}

}  // namespace
