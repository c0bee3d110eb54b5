// The target marker on the null device: one sprite where the point projects, added to the frame
// at full alpha whatever alpha it was marked with, nothing behind the camera or past the far
// plane, its render states set and put back in order, and no marker (nor water jet) without its
// texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/WeaponEffectsScreen.h"
#include "support/TraceCapture.h"

namespace {

// Marks a target or feeds a jet, renders it on the null device and reads back what the device
// logged, so the checks are on draw records and render state sets, not on pixels. SetUp has
// already run both Inits with the textures present; the tests of a missing texture therefore drop
// it and call Init again. The draw log carries over from one Render to the next, so a test that
// renders more than once clears it wherever its count must start from nothing.
class WeaponEffectsTest : public test::WeaponEffectsScreen
{
protected:
    void SetUp() override { StartEffects(); }

    // The blend and alpha states the marker set, in order.
    static std::vector<std::pair<kit::RenderState, uint32_t>> MarkerStates()
    {
        // Order and repeats are kept, so comparing the result with a list also fails on an extra
        // or swapped set of these four states.
        std::vector<std::pair<kit::RenderState, uint32_t>> sets;
        for (const kit::NullRenderStateSet& set : kit::GetNullDeviceLog().renderStateSets)
            if (set.state == kit::RenderState::ZWriteEnable || set.state == kit::RenderState::VertexAlphaEnable ||
                set.state == kit::RenderState::SrcBlend || set.state == kit::RenderState::DestBlend)
                sets.push_back({set.state, set.value});
        return sets;
    }
};

TEST_F(WeaponEffectsTest, AMarkedTargetDrawsOneAddedSpriteAtFullAlphaWhereItProjects)
{
    const CVector point(1.0f, 10.0f, 0.5f);
    // The alpha of 0 shows that the 255 found below cannot come from this argument. The colours
    // lose a little on the way: 64 * 255 >> 8 is 63 and 32 * 255 >> 8 is 31.
    CWeaponEffects::MarkTarget(point, 64, 32, 0, 0, 0.8f);
    CWeaponEffects::Render();

    // Fatal on failure, as the next line indexes the first draw.
    ASSERT_EQ(Draws().size(), 1u);
    const kit::NullDrawRecord& draw = Draws()[0];
    EXPECT_TRUE(draw.screenSpace);
    EXPECT_TRUE(draw.textured);
    // With both factors at one the sprite's colour is added to the frame unscaled by alpha.
    EXPECT_EQ(draw.states.values[int(kit::RenderState::SrcBlend)], uint32_t(kit::BLEND_ONE));
    EXPECT_EQ(draw.states.values[int(kit::RenderState::DestBlend)], uint32_t(kit::BLEND_ONE));
    EXPECT_EQ(draw.states.values[int(kit::RenderState::ZWriteEnable)], 0u);
    CVector screen;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    // The expected centre and size come from the projection itself, so the test holds at whatever
    // screen size the fixture uses.
    ASSERT_TRUE(CBillboards::ProjectToScreen(point, screen, sizeX, sizeY, true));
    // The extremes start inside out, so the first vertex replaces all four.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const kit::Im2DVertex& vertex : draw.screenVertices) {
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
        top = std::min(top, vertex.y);
        bottom = std::max(bottom, vertex.y);
        EXPECT_NEAR(vertex.rhw, 1.0f / screen.z, 1e-6f);
    }
    EXPECT_NEAR((left + right) / 2.0f, screen.x, 0.01f);
    EXPECT_NEAR((top + bottom) / 2.0f, screen.y, 0.01f);
    // The marked size of 0.8 is a half extent: the sprite reaches 0.8 * sizeX to each side of its
    // centre.
    EXPECT_NEAR(right - left, 2.0f * sizeX * 0.8f, 0.01f);
    EXPECT_NEAR(bottom - top, 2.0f * sizeY * 0.8f, 0.01f);
    // Marked at alpha 0, drawn at 255, in its colour at the intensity of 255.
    for (uint32_t colour : draw.colours)
        EXPECT_EQ(colour, kit::PackColour(64 * 255 >> 8, 32 * 255 >> 8, 0, 255));

    // The first four are set for the sprite, the last four put back depth writes, no vertex alpha
    // and ordinary alpha blending for whatever is drawn next.
    const std::vector<std::pair<kit::RenderState, uint32_t>> expected = {
        {kit::RenderState::ZWriteEnable, 0},
        {kit::RenderState::VertexAlphaEnable, 1},
        {kit::RenderState::SrcBlend, kit::BLEND_ONE},
        {kit::RenderState::DestBlend, kit::BLEND_ONE},
        {kit::RenderState::VertexAlphaEnable, 0},
        {kit::RenderState::ZWriteEnable, 1},
        {kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA},
        {kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA}};
    EXPECT_EQ(MarkerStates(), expected);
}

TEST_F(WeaponEffectsTest, NothingIsDrawnBehindTheCameraPastTheFarPlaneOrOnceCleared)
{
    struct Case
    {
        const char* what;
        CVector point;
        bool clear;
    };
    // The first three points fail by their place alone. The last is one that does draw, as shown
    // after the loop, so only the clearing can keep it off the screen.
    const Case cases[] = {
        {"behind the camera", CVector(0.0f, -10.0f, 0.0f), false},
        {"within the near clip", CVector(0.0f, 0.5f, 0.0f), false},
        {"past the far plane", CVector(0.0f, 2500.0f, 0.0f), false},
        {"cleared", CVector(0.0f, 10.0f, 0.0f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ClearNullDeviceDraws();
        CWeaponEffects::MarkTarget(c.point, 255, 255, 255, 255, 1.0f);
        if (c.clear)
            CWeaponEffects::ClearCrosshair();
        CWeaponEffects::Render();
        EXPECT_TRUE(Draws().empty());
    }
    // Shown again, it stays until cleared.
    kit::ClearNullDeviceDraws();
    // Marked anew because the last case left the marker cleared. One mark followed by two renders
    // must give two draws, since Render does not use the marker up.
    CWeaponEffects::MarkTarget(CVector(0.0f, 10.0f, 0.0f), 255, 255, 255, 255, 1.0f);
    CWeaponEffects::Render();
    CWeaponEffects::Render();
    EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(WeaponEffectsTest, WithoutTheMarkerTextureNothingIsDrawnAndTheDictionaryInUseStaysCurrent)
{
    // Capturing starts before the second Init, whose message is looked for below.
    test::TraceCapture traces;
    kit::TexDictionary* inUse = DropParticleTexture(CWeaponEffects::kMarkerTexture);
    CWeaponEffects::Init();
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), inUse);
    EXPECT_TRUE(traces.HasTrace(
        "CWeaponEffects: no \"crosshair\" texture in the \"particle\" dictionary: the target marker is not drawn\n"));
    CWeaponEffects::MarkTarget(CVector(0.0f, 10.0f, 0.0f), 255, 255, 255, 255, 1.0f);
    kit::ClearNullDeviceDraws();
    CWeaponEffects::Render();
    EXPECT_TRUE(Draws().empty());

    // Nor without the dictionary itself; the one in use stays current.
    CTexDictionaryStore::RemoveSlot(CTexDictionaryStore::FindSlot("particle"));
    // Set again after the removal, so that the check below tells only what Init does to the
    // current dictionary.
    kit::TexDictionarySetCurrent(inUse);
    CWeaponEffects::Init();
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), inUse);
    EXPECT_EQ(CWeaponEffects::marker.raster, nullptr);
}

TEST_F(WeaponEffectsTest, WithoutItsTextureNoJetIsDrawnItIsToldOnceAndTheDictionaryInUseStaysCurrent)
{
    test::TraceCapture traces;
    kit::TexDictionary* inUse = DropParticleTexture(CWaterCannons::kJetTexture);
    CWaterCannons::Init();
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), inUse);

    CWaterCannons::AddJetPoint(4, CVector(0.0f, 10.0f, 0.0f), CVector());
    // A second point one unit from the first gives the jet a length, so the empty draw list is not
    // down to a jet with nothing to span.
    CWaterCannons::jets[0].head = 1;
    CWaterCannons::jets[0].SetPoint(CVector(1.0f, 10.0f, 0.0f), CVector());
    kit::ClearNullDeviceDraws();
    CWaterCannons::Render();
    CWaterCannons::Render();
    EXPECT_TRUE(Draws().empty());
    const std::string told =
        "CWaterCannons: no \"waterjet\" texture in the \"particle\" dictionary: the jets are not drawn\n";
    // The capture spans the second Init and both Renders, so a message repeated every frame would
    // be counted more than once.
    EXPECT_EQ(std::count(traces.Traces().begin(), traces.Traces().end(), told), 1);
}

}  // namespace
