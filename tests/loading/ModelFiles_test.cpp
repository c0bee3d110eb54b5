/*
 * Tests how model files reach the model store. Clumps are built as bytes, some are damaged on
 * purpose, and they are loaded from disk or from a memory stream. A file load finds the model by
 * the names of the frames, while a streamed load is told the model's id. Big clumps load in two
 * steps that share state kept between the calls: StartBigClump must succeed before FinishBigClump,
 * and Cancel drops what the first step holds. Many tests compare live object counts before and
 * after, so a failed load has to release what it made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "loading/AtomicModelInfo.h"
#include "loading/ClumpReader.h"
#include "loading/DataFileLoader.h"
#include "loading/FrameNames.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelFileTest.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Stream.h"
#include "render/RenderPlugins.h"
#include "support/ByteFields.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

using ModelFiles = test::ModelFileTest;

// The name is stored with the root frame, so the pointer is good only while the clump lives.
const char* RootName(const kit::Clump* clump)
{
    return CFrameNames::GetName(kit::ClumpGetFrame(clump));
}

// A clump of a root and one named frame per atomic, each atomic on its own frame.
test::FixtureClump AtomicsNamed(const std::vector<std::string>& names)
{
    // There is one frame more than there are names, because frame 0 is the root. Three names give
    // four frames, and atomic 0 sits on frame 1.
    test::FixtureClump clump = test::NamedClump(int(names.size()) + 1, int(names.size()));
    for (size_t i = 0; i < names.size(); i++) {
        clump.frames[i + 1].name = names[i];
        clump.atomics[i].frame = int(i + 1);
    }
    return clump;
}

// Gives the bytes of a clump with two frames. The root's name is what a clump file load compares
// with the model names.
std::vector<uint8_t> RootNamed(const char* name, int atomics = 1)
{
    test::FixtureClump clump = test::NamedClump(2, atomics);
    clump.frames[0].name = name;
    return test::WriteClump(clump);
}

// The count is the number of levels of detail the model takes; an atomic for a level at or above
// it is not accepted.
CAtomicModelInfo* AtomicModel(int32_t id, const char* name, uint8_t count)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
    model->SetName(name);
    model->numAtomics = count;
    return model;
}

// Returns the pointer with its own type, so a model can be added, named and kept as a hierarchy or
// ped model in one expression.
template <class Model> Model* Named(Model* model, const char* name)
{
    model->SetName(name);
    return model;
}

// The big-clump steps print their progress to standard output, so it is captured and compared.
// Calls must not be nested, as the test library allows one capture at a time.
std::string StdoutOf(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(LodSuffix, SplitsAtTheLastSuffix)
{
    struct Case
    {
        const char* name;
        const char* base;
        int32_t index;
    };
    // The last "_L" or "_l" counts: "road_L0_L2" is level 2 of "road_L0". A suffix without digits
    // is still cut off and means level 0, as does a name with no suffix.
    const Case cases[] = {
        {"lamppost_L1", "lamppost", 1}, {"lamppost_l2", "lamppost", 2}, {"road_L0_L2", "road_L0", 2},
        {"building", "building", 0},    {"wall_L", "wall", 0},          {"", "", 0},
        {"a_Lb_l12", "a_Lb", 12},
        {"big_L99999999999", "big", -1},  // beyond the whole numbers: no level any model has
    };
    for (const Case& c : cases) {
        // The buffer starts with other text, so the empty name shows that the base is written even
        // when there is nothing to copy.
        char base[CModelInfo::kNameSize] = "junk";
        int32_t index = -1;
        CDataFileLoader::SplitLodSuffix(c.name, base, &index);
        EXPECT_STREQ(base, c.base) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST_F(ModelFiles, AnAtomicFileFillsTheLevelsOfDetailOfTheModelsItsFramesName)
{
    // Two levels are declared, but the model has three slots; the third must stay null.
    CAtomicModelInfo* model = AtomicModel(10, "base", 2);
    test::TempFolder folder;
    folder.MakeFolder("models");
    // Level 1 stands before level 0 and a name without a model lies between them, so an atomic's
    // place in the file cannot pass for its level.
    const std::vector<uint8_t> bytes = test::WriteClump(AtomicsNamed({"base_L1", "nobody", "base_L0"}));
    folder.WriteFile("models/generic.dff", std::string(bytes.begin(), bytes.end()));
    const std::string path = folder.Path() + "/MODELS\\GENERIC.DFF";

    test::TraceCapture traces;
    CDataFileLoader::LoadAtomicFile(path.c_str());
    EXPECT_TRUE(traces.HasTrace("Loading model file " + path));
    EXPECT_TRUE(traces.HasTrace("Can't find Atomic nobody"));
    for (kit::Atomic* atomic : model->atomics) {
        if (atomic == model->atomics[2]) {
            EXPECT_EQ(atomic, nullptr);
            continue;
        }
        ASSERT_NE(atomic, nullptr);
        // The atomic has been taken out of its clump and given a frame without a parent, so it no
        // longer depends on the clump it came with.
        EXPECT_EQ(atomic->clump, nullptr);
        ASSERT_NE(kit::AtomicGetFrame(atomic), nullptr);
        EXPECT_EQ(kit::FrameGetParent(kit::AtomicGetFrame(atomic)), nullptr);  // a frame of its own
        EXPECT_EQ(CRenderPlugins::GetAtomicModelInfo(atomic), CRenderPlugins::Word(model));
    }
    // Each level got the atomic of its own name: the first written geometry has 4 vertices.
    EXPECT_EQ(model->atomics[1]->geometry->vertexCount, 4);
    // The fixture's geometries grow by one vertex each from 4. Level 0 is the third atomic in the
    // file and so has 6.
    EXPECT_EQ(model->atomics[0]->geometry->vertexCount, 6);
}

TEST_F(ModelFiles, AnAtomicWhoseLevelTheModelLacksOrAlreadyHoldsStaysInTheClump)
{
    CAtomicModelInfo* model = AtomicModel(10, "base", 1);
    // The model has one level. "base_L0" fills it, "base" also means level 0 but finds it taken,
    // and "base_L2" is beyond the count.
    const std::vector<uint8_t> bytes = test::WriteClump(AtomicsNamed({"base_L0", "base", "base_L2"}));
    test::ReadStream stream(bytes);
    EXPECT_TRUE(CDataFileLoader::LoadStreamedAtomicModel(*stream, 10));
    ASSERT_NE(model->atomics[0], nullptr);
    // Four vertices mark the first atomic: the later one for the same level did not replace it.
    EXPECT_EQ(model->atomics[0]->geometry->vertexCount, 4);
    EXPECT_EQ(model->atomics[1], nullptr);
    EXPECT_EQ(model->atomics[2], nullptr);
}

TEST_F(ModelFiles, AStreamedAtomicReadsItsOwnGeometryWithoutANameCheck)
{
    CAtomicModelInfo* model = AtomicModel(11, "lamp", 1);
    // The frame name does not match "lamp". The id in the call chooses the model, so the atomic is
    // taken all the same.
    test::FixtureClump fixture = AtomicsNamed({"anything"});
    fixture.geometriesInAtomics = true;
    // Nine vertices make this geometry easy to tell from the fixture's usual sizes.
    fixture.geometries[0].vertices = 9;
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    test::ReadStream stream(bytes);
    EXPECT_TRUE(CDataFileLoader::LoadStreamedAtomicModel(*stream, 11));
    ASSERT_NE(model->atomics[0], nullptr);
    EXPECT_EQ(model->atomics[0]->geometry->vertexCount, 9);

    AtomicModel(12, "other", 1);
    Named(CModelInfoStore::AddHierarchyModel(13), "tree");
    const std::vector<uint8_t> geometries = test::WriteGeometryList({test::FixtureGeometry{}});
    // This stream holds a geometry list and no clump, so the load has nothing to find.
    test::ReadStream noClump(geometries);
    EXPECT_FALSE(CDataFileLoader::LoadStreamedAtomicModel(*noClump, 12));
    // The bytes are the good ones from above; the load fails because model 13 is a hierarchy model
    // and not an atomic one.
    test::ReadStream wrongKind(bytes);
    EXPECT_FALSE(CDataFileLoader::LoadStreamedAtomicModel(*wrongKind, 13));
}

TEST_F(ModelFiles, AStreamedAtomicOfAOneSidedModelDrawsOneSided)
{
    CAtomicModelInfo* oneSided = AtomicModel(14, "fence", 1);
    oneSided->flags = CAtomicModelInfo::kOneSided;
    CAtomicModelInfo* plain = AtomicModel(15, "wall", 1);
    // Both models get the same bytes, so the flag is the one thing that can make their render
    // callbacks differ.
    const std::vector<uint8_t> bytes = test::WriteClump(AtomicsNamed({"any"}));
    test::ReadStream first(bytes);
    ASSERT_TRUE(CDataFileLoader::LoadStreamedAtomicModel(*first, 14));
    test::ReadStream second(bytes);
    ASSERT_TRUE(CDataFileLoader::LoadStreamedAtomicModel(*second, 15));
    EXPECT_EQ(kit::AtomicGetRenderCallback(oneSided->atomics[0]), CRenderPlugins::RenderOneSided);
    EXPECT_EQ(kit::AtomicGetRenderCallback(plain->atomics[0]), kit::AtomicDefaultRender);
}

TEST_F(ModelFiles, AClumpFileGivesEachClumpToTheModelItsRootNames)
{
    CHierarchyModelInfo* model = Named(CModelInfoStore::AddHierarchyModel(20), "crane");
    test::TempFolder folder;
    // The first root name fits no model and its clump is passed over. The second differs from
    // "crane" in letter case and must still match; its two atomics tell it from the first.
    const std::vector<uint8_t> bytes = test::Joined({RootNamed("stranger"), RootNamed("CRANE", 2)});
    folder.WriteFile("hier.dff", std::string(bytes.begin(), bytes.end()));

    CDataFileLoader::LoadClumpFile(folder.Path("hier.dff").c_str());
    ASSERT_NE(model->clump, nullptr);
    EXPECT_STREQ(RootName(model->clump), "CRANE");
    EXPECT_EQ(kit::ClumpCountAtomics(model->clump), 2);
    EXPECT_EQ(CRenderPlugins::GetFrameModelInfo(kit::ClumpGetFrame(model->clump)), CRenderPlugins::Word(model));

    // ReadClumpFromFile does not look at names: it gives the first clump in the file, which the
    // caller then owns and must destroy.
    kit::Clump* first = CDataFileLoader::ReadClumpFromFile(folder.Path("hier.dff").c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(RootName(first), "stranger");
    kit::ClumpDestroy(first);
    EXPECT_EQ(CDataFileLoader::ReadClumpFromFile(folder.Path("missing.dff").c_str()), nullptr);
}

// A clump whose own size is right but one of whose chunks claims more bytes than the clump has
// is lost alone: the clumps after it in the file still reach their models.
TEST_F(ModelFiles, AClumpWithAChunkPastItsEndIsLostAloneAndTheFileGoesOn)
{
    CHierarchyModelInfo* crane = Named(CModelInfoStore::AddHierarchyModel(20), "crane");
    CHierarchyModelInfo* broken = Named(CModelInfoStore::AddHierarchyModel(21), "broken");
    CHierarchyModelInfo* hook = Named(CModelInfoStore::AddHierarchyModel(22), "hook");
    std::vector<uint8_t> damaged = RootNamed("broken");
    // The frame list's header follows the clump's header and its 12-byte struct chunk.
    const size_t frameListSize = 12 + 12 + 12 + 4;
    // The clump's header takes 12 bytes and its struct chunk 12 + 12, so the frame list's header
    // starts at 36 and its size field at 40. It is overwritten with the size of the whole clump,
    // which reaches past the clump's end from there. The clump's own size stays right, so the
    // loader can find the next clump.
    test::WriteAt(damaged, frameListSize).U32(test::ReadAt(damaged, 4).U32());
    const std::vector<uint8_t> bytes = test::Joined({RootNamed("crane"), damaged, RootNamed("hook")});
    test::TempFolder folder;
    folder.WriteFile("hier.dff", std::string(bytes.begin(), bytes.end()));

    CDataFileLoader::LoadClumpFile(folder.Path("hier.dff").c_str());
    EXPECT_NE(crane->clump, nullptr);
    EXPECT_EQ(broken->clump, nullptr);
    ASSERT_NE(hook->clump, nullptr);
    EXPECT_STREQ(RootName(hook->clump), "hook");
}

TEST_F(ModelFiles, APedModelMergesTheLowDetailClumpThatFollowsExceptForModelZero)
{
    // "Lhead" has a partner in the full ped, the frame "Shead", and is moved to it. "Lnowhere" has
    // none and is not merged.
    test::FixtureClump low = AtomicsNamed({"Lhead", "Lnowhere"});
    low.frames[0].name = "ped_lo";
    const std::vector<uint8_t> bytes =
        test::Joined({test::WriteClump(test::MakePedFixtureClump()), test::WriteClump(low)});

    // Both ids get the same bytes. Model 0 keeps the two atomics of its own clump, while model 7
    // gains one from the second clump and has three.
    for (int32_t id : {0, 7}) {
        CPedModelInfo* model = Named(CModelInfoStore::AddPedModel(id), "civilian");
        test::ReadStream stream(bytes);
        EXPECT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, id));
        ASSERT_NE(model->clump, nullptr);
        if (id == 0) {
            EXPECT_EQ(kit::ClumpCountAtomics(model->clump), 2);
            continue;
        }
        ASSERT_EQ(kit::ClumpCountAtomics(model->clump), 3);
        // The merged atomic comes after the two the clump already had, hence index 2.
        kit::Atomic* moved = model->clump->atomics[2];
        EXPECT_STREQ(CFrameNames::GetName(kit::AtomicGetFrame(moved)), "Shead");
        EXPECT_EQ(kit::AtomicGetRenderCallback(moved), CRenderPlugins::RenderPedLoDetail);
        EXPECT_EQ(kit::AtomicGetRenderCallback(model->clump->atomics[0]), CRenderPlugins::RenderPedHiDetail);
    }
}

TEST_F(ModelFiles, ABigClumpReadsHalfItsGeometriesInTheFirstStep)
{
    CHierarchyModelInfo* model = Named(CModelInfoStore::AddHierarchyModel(30), "bigone");
    // The clump has five geometries but is cut down to three atomics, which use geometries 0, 2
    // and 4. Geometries 1 and 3 have no user.
    test::FixtureClump fixture = test::NamedClump(2, 5);
    fixture.atomics.resize(3);
    fixture.atomics[1].geometry = 2;
    fixture.atomics[2].geometry = 4;
    const std::vector<uint8_t> bytes = test::WriteClump(fixture);
    const int geometriesBefore = kit::LiveObjectCount(kit::ObjectType::Geometry);

    test::ReadStream first(bytes);
    EXPECT_EQ(StdoutOf([&] { EXPECT_TRUE(CDataFileLoader::StartBigClump(*first, 30)); }), "Start loading bigone");
    // Half of five, rounded down, is two. They are held between the steps and the model has no
    // clump yet.
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Geometry) - geometriesBefore, 2);
    EXPECT_EQ(model->clump, nullptr);

    // The second step gets the whole clump again from its start, not just the part that the first
    // step left unread.
    test::ReadStream second(bytes);
    EXPECT_EQ(StdoutOf([&] { EXPECT_TRUE(CDataFileLoader::FinishBigClump(*second, 30)); }), "Finish loading bigone");
    ASSERT_NE(model->clump, nullptr);
    ASSERT_EQ(kit::ClumpCountAtomics(model->clump), 3);
    EXPECT_EQ(model->clump->atomics[0]->geometry->vertexCount, 4);
    EXPECT_EQ(model->clump->atomics[1]->geometry->vertexCount, 6);
    // Geometry 4 has 4 + 4 = 8 vertices. Sizes 4, 6 and 8 show that the geometries of both steps
    // were joined in the right order.
    EXPECT_EQ(model->clump->atomics[2]->geometry->vertexCount, 8);
    // The geometries no atomic uses are released with the list.
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Geometry) - geometriesBefore, 3);

    // Without a step 1 there is nothing to finish.
    test::ReadStream again(bytes);
    // The finished step used up the kept state, so a second finish fails. The messages have no
    // line break between them, which is why the two texts run together.
    EXPECT_EQ(StdoutOf([&] { EXPECT_FALSE(CDataFileLoader::FinishBigClump(*again, 30)); }),
              "Finish loading bigoneFAILED");
    const std::vector<uint8_t> geometries = test::WriteGeometryList({test::FixtureGeometry{}});
    test::ReadStream noClump(geometries);
    // No clump is found, so the step fails before it prints the name of the model.
    EXPECT_EQ(StdoutOf([&] { EXPECT_FALSE(CDataFileLoader::StartBigClump(*noClump, 30)); }), "FAILED");
}

TEST_F(ModelFiles, ACancelledBigClumpLeavesNothingBehind)
{
    Named(CModelInfoStore::AddHierarchyModel(30), "bigone");
    const std::vector<uint8_t> bytes = test::WriteClump(test::NamedClump(3, 4));
    const int frames = kit::LiveObjectCount(kit::ObjectType::Frame);
    const int geometries = kit::LiveObjectCount(kit::ObjectType::Geometry);
    test::ReadStream stream(bytes);
    StdoutOf([&] { EXPECT_TRUE(CDataFileLoader::StartBigClump(*stream, 30)); });
    // The first step has already made the three frames. They stay alive until the second step or
    // Cancel takes care of them.
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Frame), frames + 3);
    CClumpReader::Cancel();
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Frame), frames);
    EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Geometry), geometries);
}

TEST_F(ModelFiles, AClumpStreamCutAnywhereFailsWithoutLeaking)
{
    Named(CModelInfoStore::AddHierarchyModel(40), "cut");
    AtomicModel(42, "cut_atomic", 3);
    const std::vector<uint8_t> bytes = test::WriteClump(test::NamedClump(3, 3));
    // Tries each length from 0 to one byte short of the whole, so the cut falls in headers, counts
    // and data alike.
    for (size_t length = 0; length < bytes.size(); length++) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        const int frames = kit::LiveObjectCount(kit::ObjectType::Frame);
        const int geometries = kit::LiveObjectCount(kit::ObjectType::Geometry);
        {
            test::ReadStream stream(cut);
            EXPECT_FALSE(CDataFileLoader::LoadStreamedClumpModel(*stream, 40)) << length;
            test::ReadStream again(cut);
            EXPECT_FALSE(CDataFileLoader::LoadStreamedAtomicModel(*again, 42)) << length;
        }
        StdoutOf([&] {
            test::ReadStream stream(cut);
            // Even a cut close to the end, in data the first step does not read yet, has to fail
            // the first step.
            EXPECT_FALSE(CDataFileLoader::StartBigClump(*stream, 40)) << length;
            // Step 1 on the whole clump, step 2 on a buffer that ends too soon.
            test::ReadStream whole(bytes);
            // This leaves frames and geometries waiting for the second step. When that step fails
            // it must release them itself, as no Cancel follows before the counts are compared.
            EXPECT_TRUE(CDataFileLoader::StartBigClump(*whole, 40));
            test::ReadStream rest(cut);
            EXPECT_FALSE(CDataFileLoader::FinishBigClump(*rest, 40)) << length;
        });
        EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Frame), frames) << length;
        EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Geometry), geometries) << length;
    }
}

TEST_F(ModelFiles, CountsBeyondWhatTheStreamHoldsFailTheBigClump)
{
    Named(CModelInfoStore::AddHierarchyModel(43), "counted");
    const std::vector<uint8_t> bytes = test::WriteClump(test::NamedClump(2, 2));
    // Takes the bytes by value, so each damaged copy starts from the good clump and has one wrong
    // number.
    auto patch = [](std::vector<uint8_t> data, size_t at, uint32_t value) {
        test::WriteAt(data, at).U32(value);
        return data;
    };
    auto word = [&](size_t at) { return test::ReadAt(bytes, at).U32(); };
    // The geometry list's header, then its struct header of 4 bytes and the count.
    size_t list = 0;
    // Moves on a word at a time and asks for three matching words, so that a number in other data
    // is not mistaken for the list. The list's header and the struct's header take 12 bytes each,
    // which puts the count 24 bytes on. Zero can mean "not found" because the clump's own header
    // is there.
    for (size_t at = 0; at + 28 <= bytes.size() && !list; at += 4)
        if (word(at) == kit::CHUNK_GEOMETRY_LIST && word(at + 12) == kit::CHUNK_STRUCT && word(at + 16) == 4)
            list = at;
    ASSERT_NE(list, 0u);
    // The atomic count is the first word of the clump's struct chunk: 12 + 12 = 24.
    const std::vector<uint8_t> damaged[] = {
        patch(bytes, 24, 1000),               // atomics
        patch(bytes, list + 24, 0x7FFFFFFF),  // geometries
    };
    const int geometries = kit::LiveObjectCount(kit::ObjectType::Geometry);
    for (const std::vector<uint8_t>& data : damaged) {
        StdoutOf([&] {
            test::ReadStream first(data), second(data);
            // Either step may notice the wrong count. The second runs only if the first succeeded,
            // and the pair as a whole must fail.
            EXPECT_FALSE(CDataFileLoader::StartBigClump(*first, 43) && CDataFileLoader::FinishBigClump(*second, 43));
        });
        test::ReadStream stream(data);
        EXPECT_FALSE(CDataFileLoader::LoadStreamedClumpModel(*stream, 43));
        EXPECT_EQ(kit::LiveObjectCount(kit::ObjectType::Geometry), geometries);
    }
}

TEST_F(ModelFiles, AtomicsWithFrameOrGeometryIndicesOutOfRangeFailTheClump)
{
    Named(CModelInfoStore::AddHierarchyModel(41), "bad");
    struct Case
    {
        int frame;
        int geometry;
    };
    // Three frames and three geometries make 0 to 2 the good indices. The cases take the first
    // index past the end and a negative one for each.
    for (const Case& c : {Case{3, 0}, Case{-1, 0}, Case{0, 3}, Case{0, -2}}) {
        test::FixtureClump fixture = test::NamedClump(3, 3);
        fixture.atomics[1].frame = c.frame;
        fixture.atomics[1].geometry = c.geometry;
        const std::vector<uint8_t> bytes = test::WriteClump(fixture);
        test::ReadStream stream(bytes);
        EXPECT_FALSE(CDataFileLoader::LoadStreamedClumpModel(*stream, 41)) << c.frame << " " << c.geometry;
        StdoutOf([&] {
            test::ReadStream first(bytes), second(bytes);
            // The first step succeeds because it stops before the atomics. The bad index comes to
            // light in the second step, which must then give up the whole clump.
            EXPECT_TRUE(CDataFileLoader::StartBigClump(*first, 41));
            EXPECT_FALSE(CDataFileLoader::FinishBigClump(*second, 41));
        });
        // Neither way of loading may leave a partly built clump in the model.
        EXPECT_EQ(CModelInfoStore::GetModelInfo(41)->GetRenderObject(), nullptr);
    }
}
