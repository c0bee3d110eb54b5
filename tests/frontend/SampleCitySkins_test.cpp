// The sample city's skins: the built-in look and the two skins of its "skins" folder read as
// skin textures once the render side is up, and the player-setup preview finds the player's model
// in the city's model archive.
#include <gtest/gtest.h>

#include <string>

#include "frontend/FrontendMenu.h"
#include "frontend/PlayerSkin.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"
#include "sampledata/SampleData.h"
#include "support/GameFixture.h"

namespace {

// The city's folder with the game started as the program starts it, up to its render side; the
// fixture's end stops it.
class SampleCitySkinsTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        ASSERT_TRUE(CGame::InitialiseBeforeEngine());  // the disc reader the preview reads with
        ASSERT_TRUE(CGame::InitialiseCore());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
    }
};

TEST_F(SampleCitySkinsTest, TheCitysSkinsAreReadAndTheSkinCheckKeepsThem)
{
    for (const char* name : {"$$\"\"", "Dockhand", "Night_Courier"}) {
        SCOPED_TRACE(name);
        kit::Texture* texture = CPlayerSkin::GetSkinTexture(name);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->raster, nullptr);
        EXPECT_EQ(texture->raster->width, 32);
        EXPECT_EQ(texture->raster->height, 32);
        kit::TextureDestroy(texture);
    }
    CFrontendMenu::SetSkinName("Night_Courier");
    CFrontendMenu::LoadSettings();  // no settings file: the saved name is checked against the folder
    EXPECT_STREQ(CFrontendMenu::GetSkinName(), "Night_Courier");
}

TEST_F(SampleCitySkinsTest, ThePreviewFindsThePlayersModelInTheCitysArchive)
{
    CPlayerSkin::StartPreview();
    kit::Clump* clump = CPlayerSkin::GetPreviewClump();
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(kit::ClumpCountAtomics(clump), 8) << "torso, head, two arms and four leg parts";
    CPlayerSkin::EndPreview();
}

}  // namespace
