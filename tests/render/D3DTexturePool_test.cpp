// The device texture pool: which textures are kept, the twelve pools, the growth of a full pool
// under pressure, the shutdown, and the raster id recycler.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/kit/DeviceTexture.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "render/D3DTexturePool.h"

namespace {

using kit::TextureFormat;

class TexturePoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CD3DTexturePool::Initialise();
        mBaseline = kit::DeviceTextureLiveCount();
    }
    void TearDown() override
    {
        CD3DTexturePool::Shutdown();
        EXPECT_EQ(kit::DeviceTextureLiveCount(), mBaseline) << "every texture is released by the end";
    }

    // Textures alive beyond those before the test.
    int Live() const { return kit::DeviceTextureLiveCount() - mBaseline; }

    static kit::DeviceTexture* Make(int width, int height, int levels = 1,
                                    TextureFormat format = TextureFormat::B8G8R8A8)
    {
        kit::DeviceTexture* texture = kit::DeviceTextureCreate(width, height, levels, format);
        EXPECT_NE(texture, nullptr);
        return texture;
    }

    static kit::DeviceTexture* Get(int width, int height, int levels = 1,
                                   TextureFormat format = TextureFormat::B8G8R8A8)
    {
        kit::DeviceTexture* texture = nullptr;
        EXPECT_EQ(CD3DTexturePool::GetTexture(width, height, levels, format, &texture), TEXTURE_POOL_OK);
        return texture;
    }

    int mBaseline = 0;
};

TEST_F(TexturePoolTest, KeepsOnlySquareSingleLevelTexturesOfThePooledSizes)
{
    struct Case
    {
        int width, height, levels;
        bool kept;
    };
    const Case cases[] = {
        {32, 32, 1, false},   {64, 128, 1, false}, {128, 128, 0, false}, {128, 128, 2, false},
        {512, 512, 1, false}, {64, 64, 1, true},   {128, 128, 1, true},  {256, 256, 1, true},
    };
    for (const Case& c : cases) {
        kit::DeviceTexture* texture = Make(c.width, c.height, c.levels);
        const int before = Live();
        CD3DTexturePool::PutTexture(texture);
        EXPECT_EQ(Live(), c.kept ? before : before - 1) << c.width << "x" << c.height << " levels " << c.levels;
    }
}

TEST_F(TexturePoolTest, HandsAKeptTextureBackForTheSameSizeLevelsAndFormat)
{
    kit::DeviceTexture* kept = Make(128, 128);
    CD3DTexturePool::PutTexture(kept);

    // Near misses come from the device.
    std::vector<kit::DeviceTexture*> fresh = {Get(128, 128, 1, TextureFormat::B5G6R5), Get(128, 128, 0), Get(128, 64),
                                              Get(64, 64)};
    for (kit::DeviceTexture* texture : fresh) {
        EXPECT_NE(texture, kept);
        kit::DeviceTextureRelease(texture);
    }
    EXPECT_EQ(Get(128, 128), kept);
    kit::DeviceTexture* next = Get(128, 128);
    EXPECT_NE(next, kept);
    EXPECT_EQ(next->width, 128);
    EXPECT_EQ(kit::DeviceTextureLevelCount(next), 1);
    kit::DeviceTextureRelease(kept);
    kit::DeviceTextureRelease(next);
}

TEST_F(TexturePoolTest, ThirteenthCombinationIsReleased)
{
    const TextureFormat formats[] = {TextureFormat::B8G8R8A8, TextureFormat::B8G8R8X8, TextureFormat::B5G6R5,
                                     TextureFormat::B4G4R4A4};
    for (int size : {64, 128, 256})
        for (TextureFormat format : formats)
            CD3DTexturePool::PutTexture(Make(size, size, 1, format));
    EXPECT_EQ(Live(), 12);

    CD3DTexturePool::PutTexture(Make(64, 64, 1, TextureFormat::L8));
    EXPECT_EQ(Live(), 12);
    // The twelve pools still take textures of their own.
    CD3DTexturePool::PutTexture(Make(256, 256, 1, TextureFormat::B5G6R5));
    EXPECT_EQ(Live(), 13);
}

// A pool of 16 holds 16; puts beyond are released until the pressure (puts counted since the
// pool was made, less the takes) passes 24, when the pool doubles and keeps the texture.
TEST_F(TexturePoolTest, FullPoolGrowsOnlyUnderPressure)
{
    std::set<kit::DeviceTexture*> put;
    auto putOne = [&] {
        kit::DeviceTexture* texture = Make(64, 64);
        put.insert(texture);
        CD3DTexturePool::PutTexture(texture);
    };
    for (int i = 0; i < 16; ++i)
        putOne();
    EXPECT_EQ(Live(), 16);
    for (int i = 0; i < 9; ++i)
        putOne();
    EXPECT_EQ(Live(), 16) << "released while full and the pressure is at most 24";
    putOne();
    EXPECT_EQ(Live(), 17) << "the 26th put grows the pool";
    for (int i = 0; i < 15; ++i)
        putOne();
    EXPECT_EQ(Live(), 32);
    putOne();
    EXPECT_EQ(Live(), 32) << "full again at 32, pressure 40 of 48";

    // Each take lowers the pressure: after 8 takes and the same 8 put back the pool is full again
    // at pressure 40, so it takes 9 more puts to pass 48.
    std::vector<kit::DeviceTexture*> taken;
    for (int i = 0; i < 8; ++i) {
        taken.push_back(Get(64, 64));
        EXPECT_TRUE(put.count(taken.back()));
    }
    for (kit::DeviceTexture* texture : taken)
        CD3DTexturePool::PutTexture(texture);
    EXPECT_EQ(Live(), 32);
    for (int i = 0; i < 8; ++i)
        putOne();
    EXPECT_EQ(Live(), 32);
    putOne();
    EXPECT_EQ(Live(), 33);
}

TEST_F(TexturePoolTest, ShutdownReleasesHeldTexturesAndPoolsNothingAfterwards)
{
    CD3DTexturePool::PutTexture(Make(64, 64));
    CD3DTexturePool::PutTexture(Make(256, 256));
    EXPECT_EQ(Live(), 2);
    CD3DTexturePool::Shutdown();
    EXPECT_EQ(Live(), 0);

    CD3DTexturePool::PutTexture(Make(64, 64));
    EXPECT_EQ(Live(), 0);
    kit::DeviceTexture* texture = Get(64, 64);
    EXPECT_EQ(Live(), 1);
    kit::DeviceTextureRelease(texture);

    // A render side started again pools again.
    CD3DTexturePool::Initialise();
    CD3DTexturePool::PutTexture(Make(64, 64));
    EXPECT_EQ(Live(), 1);
}

// The kit's texture rasters take their device textures from the pool and give them back to it:
// a square one of a pooled size is kept when its raster goes and handed to the next raster of
// that size; others go back to the device; after the pool's shutdown the device serves alone.
TEST_F(TexturePoolTest, TextureRastersTakeTheirDeviceTexturesFromThePoolAndGiveThemBack)
{
    const auto drawnWith = [](kit::Raster* raster) {
        kit::RenderStateSetRaster(raster);
        const kit::DeviceTexture* texture = kit::RenderStateGetTexture();
        kit::RenderStateSetRaster(nullptr);
        EXPECT_NE(texture, nullptr);
        return texture;
    };
    const auto textureRaster = [](int width, int height) {
        kit::Raster* raster = kit::RasterCreate(width, height, 32, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888);
        EXPECT_NE(raster, nullptr);
        return raster;
    };

    kit::Raster* first = textureRaster(64, 64);
    const kit::DeviceTexture* texture = drawnWith(first);
    kit::RasterDestroy(first);
    EXPECT_EQ(Live(), 1) << "kept in its pool";
    kit::Raster* second = textureRaster(64, 64);
    EXPECT_EQ(drawnWith(second), texture);
    EXPECT_EQ(Live(), 1);

    kit::Raster* wide = textureRaster(64, 32);
    drawnWith(wide);
    EXPECT_EQ(Live(), 2);
    kit::RasterDestroy(wide);
    EXPECT_EQ(Live(), 1) << "no pool keeps a texture that is not square";
    kit::RasterDestroy(second);

    CD3DTexturePool::Shutdown();
    EXPECT_EQ(Live(), 0);
    kit::Raster* late = textureRaster(64, 64);
    drawnWith(late);
    EXPECT_EQ(Live(), 1);
    kit::RasterDestroy(late);
    EXPECT_EQ(Live(), 0);
    CD3DTexturePool::Initialise();  // for the fixture's own shutdown
}

TEST_F(TexturePoolTest, ReportsATextureTheDeviceCannotMake)
{
    kit::DeviceTexture* texture = reinterpret_cast<kit::DeviceTexture*>(this);
    EXPECT_EQ(CD3DTexturePool::GetTexture(kit::kMaxTextureSize + 1, 16, 1, TextureFormat::B8G8R8A8, &texture),
              TEXTURE_POOL_CREATE_FAILED);
    EXPECT_EQ(texture, nullptr);
    CD3DTexturePool::PutTexture(nullptr);
}

TEST_F(TexturePoolTest, RecyclesRasterIdsWhileActive)
{
    EXPECT_EQ(CD3DTexturePool::GetRasterId(), 0);
    EXPECT_EQ(CD3DTexturePool::GetRasterId(), 1);
    EXPECT_EQ(CD3DTexturePool::GetRasterId(), 2);
    CD3DTexturePool::PutRasterId(1);
    CD3DTexturePool::PutRasterId(0);
    EXPECT_EQ(CD3DTexturePool::GetRasterId(), 0);
    EXPECT_EQ(CD3DTexturePool::GetRasterId(), 1);
    EXPECT_EQ(CD3DTexturePool::GetRasterId(), 3);
    for (int id = 4; id < 250; ++id)
        EXPECT_EQ(CD3DTexturePool::GetRasterId(), id);
    for (int id = 0; id < 250; ++id)
        CD3DTexturePool::PutRasterId(id);
    EXPECT_EQ(CD3DTexturePool::GetRasterId(), 249);

    CD3DTexturePool::Shutdown();
    CD3DTexturePool::PutRasterId(7);
    EXPECT_EQ(CD3DTexturePool::GetRasterId(), 250) << "ids put after the shutdown are not kept";
}

}  // namespace
