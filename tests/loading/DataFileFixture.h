// The set-up shared by the data-file loader tests: a game folder of its own, the kit engine, the
// model information and texture dictionary stores, the built-in collision models, empty traffic
// classes and path tables. Every kit object a test makes must be gone once the stores are shut.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "frontend/LoadingScreen.h"
#include "loading/CdStream.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/ImagePath.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Plugin.h"
#include "platform/kit/Texture.h"
#include "platform/os/Files.h"
#include "support/TempFolder.h"
#include "support/TextFile.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "world/CollisionTests.h"

namespace test {

class DataFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mTemp.Path().empty());
        mTemp.MakeFolder("game/data/maps");
        mTemp.MakeFolder("game/models/coll");
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path("game").c_str()));
        CFileAccess::Initialise();
        ASSERT_TRUE(kit::EngineInit(0));
        for (int type = 0; type < int(kit::ObjectType::Count); ++type)
            live[size_t(type)] = kit::LiveObjectCount(kit::ObjectType(type));
        mLiveMatrices = kit::MatrixLiveCount();
        CCollisionTests::BuildBuiltInModels();
        CTexDictionaryStore::Init();
        CModelInfoStore::Init();
        CWellKnownModels::Init();
        CTraffic::Init();
        CPathGraph::AllocateModelPathTables(CDataFileLoader::kNumPathModels);
        CGameLevel::SetCurrentLevel(0);
    }

    void TearDown() override
    {
        ReleaseSplashTexture();  // a level file's splash line loads it into a slot of the store
        CPathGraph::Shutdown();
        CModelInfoStore::Shutdown();
        CTexDictionaryStore::Shutdown();
        kit::TexDictionaryDestroy(kit::TexDictionaryGetCurrent());
        CdStream::Shutdown();
        CGameLevel::SetCurrentLevel(0);
        for (int type = 0; type < int(kit::ObjectType::Count); ++type)
            EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType(type)), live[size_t(type)]) << "kit object type " << type;
        EXPECT_EQ(kit::MatrixLiveCount(), mLiveMatrices);
        kit::EngineTerm();
    }

    // Writes a file below the game folder ("/" separated, small letters).
    void Write(const std::string& relative, const std::string& bytes) const
    {
        mTemp.WriteFile("game/" + relative, bytes);
    }

    TempFolder mTemp;

private:
    std::array<int, size_t(kit::ObjectType::Count)> live{};
    int mLiveMatrices = 0;
};

}  // namespace test
