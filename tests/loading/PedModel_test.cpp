/*
 * Loads ped models from clumps built in memory and checks what the loader derives from them: bone
 * ids, hit spheres, render callbacks and merged low-detail atomics. A test either alters the
 * fixture clump before it is written to bytes and read back, or alters the loaded clump and
 * rebuilds what depends on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "loading/DataFileLoader.h"
#include "loading/FrameNames.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelFileTest.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/RenderPlugins.h"
#include "world/ColModel.h"

namespace {

using PedModel = test::ModelFileTest;

// The name is set before the load because the render callbacks are already chosen when the load
// returns. A failed load is recorded but does not stop the caller.
CPedModelInfo* LoadPed(int32_t id, const char* name, const test::FixtureClump& fixture)
{
    CPedModelInfo* model = CModelInfoStore::AddPedModel(id);
    model->SetName(name);
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    test::ReadStream stream(bytes);
    EXPECT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, id));
    return model;
}

const char* NameOf(const kit::Frame* frame)
{
    return frame ? CFrameNames::GetName(frame) : "(none)";
}

// The row goes into each message because a failure is reported at a line in here, whichever sphere
// was being checked.
void ExpectSphere(const CCollisionSphere& sphere, float x, float y, float z, float radius, int piece, int row)
{
    EXPECT_NEAR(sphere.centre.x, x, 1e-5f) << "row " << row;
    EXPECT_NEAR(sphere.centre.y, y, 1e-5f) << "row " << row;
    EXPECT_NEAR(sphere.centre.z, z, 1e-5f) << "row " << row;
    EXPECT_NEAR(sphere.radius, radius, 1e-5f) << "row " << row;
    EXPECT_EQ(sphere.surface, 17) << "row " << row;
    EXPECT_EQ(sphere.piece, piece) << "row " << row;
}

}  // namespace

TEST_F(PedModel, TheBonesGetTheirIdsByName)
{
    CPedModelInfo* model = LoadPed(3, "cop", test::MakePedFixtureClump());
    ASSERT_NE(model->clump, nullptr);
    EXPECT_STREQ(NameOf(model->FindFrameById(1)), "Smid");
    EXPECT_STREQ(NameOf(model->FindFrameById(2)), "Shead");
    EXPECT_STREQ(NameOf(model->FindFrameById(4)), "Supperarmr");
    EXPECT_STREQ(NameOf(model->FindFrameById(11)), "Slowerlegr");
    EXPECT_STREQ(NameOf(model->FindFrameById(5)), "SLhand");
    EXPECT_STREQ(NameOf(model->FindFrameById(6)), "SRhand");
    EXPECT_EQ(model->FindFrameById(12), nullptr);

    kit::Frame* frames[4] = {};
    // Slots go by bone id, with nothing at 0. The limit of 4 has to keep higher ids, such as 11,
    // from being written past the array.
    model->CollectComponentFrames(frames, 4);
    EXPECT_EQ(frames[0], nullptr);
    EXPECT_STREQ(NameOf(frames[3]), "Supperarml");
}

TEST_F(PedModel, TheHitModelPutsItsSpheresOnTheBonesRelativeToTheRoot)
{
    CPedModelInfo* model = LoadPed(3, "cop", test::MakePedFixtureClump());
    const CColModel* hit = model->hitColModel;
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(hit->numSpheres, 8);
    kit::Atomic* head = model->clump->atomics[0];
    const float headRadius = kit::AtomicGetBoundingSphere(head)->radius;
    // Row 0 expects the radius measured on the head atomic. Were that close to 0.2, the radius of
    // row 1, the check could not tell a measured radius from a fixed one.
    ASSERT_GT(std::fabs(headRadius - 0.2f), 0.01f);

    // The root stands at (5, 6, 7); the spheres ignore it.
    ExpectSphere(hit->spheres[0], 0.0f, 0.1f, 1.25f, headRadius, 6, 0);
    ExpectSphere(hit->spheres[1], 0.0f, 0.1f, 0.95f, 0.2f, 0, 1);
    ExpectSphere(hit->spheres[2], 0.0f, 0.1f, 0.75f, 0.3f, 0, 2);
    ExpectSphere(hit->spheres[3], 0.0f, 0.0f, 0.43f, 0.3f, 1, 3);
    ExpectSphere(hit->spheres[4], 0.27f, 0.1f, 0.9f, 0.2f, 2, 4);
    ExpectSphere(hit->spheres[5], -0.27f, 0.1f, 0.9f, 0.2f, 3, 5);
    ExpectSphere(hit->spheres[6], 0.1f, 0.05f, -0.03f, 0.25f, 4, 6);
    ExpectSphere(hit->spheres[7], -0.1f, -0.05f, -0.03f, 0.25f, 5, 7);

    EXPECT_EQ(hit->boundingSphere.radius, 2.0f);
    EXPECT_EQ(hit->boundingSphere.centre.z, 0.0f);
    EXPECT_EQ(hit->boundingBox.min.z, -1.2f);
    EXPECT_EQ(hit->boundingBox.max.x, 0.5f);
    EXPECT_EQ(hit->level, 0);
}

TEST_F(PedModel, AParentsRotationTurnsTheOffsetsBelowIt)
{
    CPedModelInfo* model = LoadPed(3, "cop", test::MakePedFixtureClump());
    // A quarter turn about z on "Smid": x goes to y and y to -x below it.
    kit::Matrix* mid = kit::FrameGetMatrix(model->FindFrameById(1));
    mid->right = {0.0f, 1.0f, 0.0f};
    mid->up = {-1.0f, 0.0f, 0.0f};
    // The spheres are worked out when the hit model is created, so the changed matrix has no
    // effect until it is built again.
    model->CreateHitColModel();
    ExpectSphere(model->hitColModel->spheres[1], -0.1f, 0.0f, 0.95f, 0.2f, 0, 1);
    // Turning (0.27, 0.1) as a whole would give (-0.1, 0.27). The expected (-0.03, 0.2) is an
    // offset of (0.2, 0.1) turned to (-0.1, 0.2), plus 0.07 in x that the turn does not reach.
    ExpectSphere(model->hitColModel->spheres[4], -0.03f, 0.2f, 0.9f, 0.2f, 2, 4);
}

TEST_F(PedModel, ASphereWhoseFrameIsMissingIsEmpty)
{
    test::FixtureClump fixture = test::MakePedFixtureClump();
    fixture.frames[test::kPedFrameLowerLegL].name = "Sknee";
    CPedModelInfo* model = LoadPed(3, "cop", fixture);
    ASSERT_EQ(model->hitColModel->numSpheres, 8);
    // The slot stays, with radius 0, so the sphere after it keeps its index.
    EXPECT_EQ(model->hitColModel->spheres[6].radius, 0.0f);
    EXPECT_EQ(model->hitColModel->spheres[7].radius, 0.25f);
}

TEST_F(PedModel, OnlyThePlayerDrawsWithTheSkin)
{
    CPedModelInfo* player = LoadPed(0, "player", test::MakePedFixtureClump());
    // One letter more than "player" must not match, so a comparison by prefix would fail here;
    // "playerh" below still gets the skin.
    CPedModelInfo* other = LoadPed(4, "players", test::MakePedFixtureClump());
    for (kit::Atomic* atomic : player->clump->atomics)
        EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), CRenderPlugins::RenderWithPlayerSkin);
    for (kit::Atomic* atomic : other->clump->atomics)
        EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), kit::AtomicDefaultRender);

    CHierarchyModelInfo* cutscenePlayer = CModelInfoStore::AddHierarchyModel(5);
    cutscenePlayer->SetName("playerh");
    const std::vector<uint8_t> bytes = test::WriteClump(test::NamedClump(2, 2));
    test::ReadStream stream(bytes);
    ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, 5));
    for (kit::Atomic* atomic : cutscenePlayer->clump->atomics)
        EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), CRenderPlugins::RenderWithPlayerSkin);
}

TEST_F(PedModel, AtMostSixteenLowDetailAtomicsAreMerged)
{
    CPedModelInfo* model = LoadPed(3, "cop", test::MakePedFixtureClump());
    test::FixtureClump low = test::NamedClump(2, 18);
    low.frames[1].name = "LHEAD";
    for (test::FixtureAtomic& atomic : low.atomics)
        atomic.frame = 1;
    const std::vector<uint8_t> bytes = test::WriteClump(low);
    test::ReadStream stream(bytes);
    kit::ChunkHeader header;
    ASSERT_TRUE(stream->FindChunk(kit::CHUNK_CLUMP, &header));
    kit::Clump* lowClump = kit::ClumpStreamRead(*stream, header);
    ASSERT_NE(lowClump, nullptr);
    model->SetLowDetailClump(lowClump);
    // Of the 18 atomics 16 move over to the model's own 2, and 2 stay behind. The low clump is not
    // taken over, so the test destroys it with what is left.
    EXPECT_EQ(kit::ClumpCountAtomics(model->clump), 2 + 16);
    EXPECT_EQ(kit::ClumpCountAtomics(lowClump), 2);
    kit::ClumpDestroy(lowClump);
}
