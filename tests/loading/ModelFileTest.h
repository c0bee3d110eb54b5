// A fixture for the model readers: the kit with the game's plug-ins attached and an empty model
// store around each test; every kit object a test makes must be gone by its end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "shell/EnginePlugins.h"
#include "support/KitFixture.h"
#include "support/KitStreamWriter.h"
#include "support/ModelStoresFixture.h"
#include "world/CollisionTests.h"

namespace test {

class ModelFileTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(AttachEnginePlugins());
        StartModelStores();
    }
    void TearDown() override
    {
        StopModelStores();
        KitTest::TearDown();
    }
};

// A clump whose frames are named through the frame-name plug-in.
inline FixtureClump NamedClump(int frameCount, int atomicCount)
{
    FixtureClump clump = MakeFixtureClump(frameCount, atomicCount);
    clump.frameNameChunkId = kFrameNameChunkId;
    return clump;
}

inline std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

}  // namespace test
