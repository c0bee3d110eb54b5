/*
 * Exercises the collision file loader end to end: a test builds records in memory, the fixture
 * writes them to a file in a temporary folder, and the real loader fills models that were declared
 * beforehand. Records find their model by name, so a model has to be in the store before the load.
 * Results are read back from the model's colModel pointer and from captured trace lines. Besides
 * plain field reading, the cases pin down how a bad record is refused without disturbing its
 * neighbours or data that is already loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "loading/AtomicModelInfo.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "platform/os/Files.h"
#include "support/ColFileWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

using test::ColFileWriter;

// Gives a test its own folder tree and freshly started model stores. The current folder, the file
// layer, the stores and the current level are global to the process, which is why they are set up
// and reset around each test.
class CollisionFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running. The folder must
        // also exist before the next steps create a tree in it and make it current.
        ASSERT_FALSE(mTemp.Path().empty());
        mTemp.MakeFolder("game/models/coll");
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path("game").c_str()));
        CFileAccess::Initialise();
        test::StartModelStores();
    }
    void TearDown() override
    {
        test::StopModelStores();
        // One test loads with level 2 current; going back to 0 keeps that from reaching the next
        // test.
        CGameLevel::SetCurrentLevel(0);
    }

    // The store keeps the model and the tests just borrow the pointer, so it must not be used
    // after the store is shut down.
    CAtomicModelInfo* Declare(int32_t id, const char* name)
    {
        CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
        model->SetName(name);
        return model;
    }

    void Load(const ColFileWriter& file)
    {
        // Written in lower case with forward slashes but opened as TEST.COL with backslashes, so
        // each load also relies on the file layer resolving case and separators. A second call in
        // one test replaces the earlier bytes at the same path.
        mTemp.WriteFile("game/models/coll/test.col", file.Bytes());
        CDataFileLoader::LoadCollisionFile("models\\coll\\TEST.COL");
    }

    // Two spheres, a line, two boxes, four vertices and three faces.
    static ColFileWriter::Model FullModel(const std::string& name)
    {
        // The counts are left unset, and the writer then takes them from the arrays; a test that
        // wants a lying count sets the count field itself. The three faces use vertex indices 0 to
        // 3, the full range for four vertices.
        ColFileWriter::Model m;
        m.name = name;
        m.radius = 5.5f;
        m.centre = {1.0f, 2.0f, 3.0f};
        m.boxMin = {-1.0f, -2.0f, -3.0f};
        m.boxMax = {4.0f, 5.0f, 6.0f};
        m.spheres = {{0.5f, {1.0f, 0.0f, 0.0f}, 3, 7}, {0.75f, {0.0f, 1.0f, 0.0f}, 4, 8}};
        m.lines = {{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}};
        m.boxes = {{{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 5, 9}, {{2.0f, 2.0f, 2.0f}, {3.0f, 3.0f, 3.0f}, 6, 1}};
        m.vertices = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
        m.faces = {{0, 1, 2, 11, 99}, {1, 3, 2, 12, 99}, {0, 3, 1, 13, 99}};
        return m;
    }

    static ColFileWriter::Model SphereModel(const std::string& name, float radius)
    {
        // The radius goes into both the bounds and the single sphere, so a test can tell by
        // spheres[0].radius which record reached which model.
        ColFileWriter::Model m;
        m.name = name;
        m.radius = radius;
        m.spheres = {{radius, {0.0f, 0.0f, 0.0f}, 2, 0}};
        return m;
    }

    // googletest builds a new fixture object per test, so no test sees files left by another.
    test::TempFolder mTemp;
};

TEST_F(CollisionFileTest, ReadsEveryVolumeOfARecordFieldByField)
{
    CAtomicModelInfo* model = Declare(10, "crate01");
    ColFileWriter file;
    // The record says CRATE01 while the model is crate01: the name lookup must ignore case.
    file.Add(FullModel("CRATE01"));
    test::TraceCapture capture;
    // Must come before the load, because the loader stamps the level current at that moment into
    // the collision model.
    CGameLevel::SetCurrentLevel(2);
    Load(file);

    EXPECT_TRUE(capture.HasTrace("Loading collision file models\\coll\\TEST.COL"));
    const CColModel* col = model->colModel;
    // Fatal, since the checks below dereference the pointer.
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(model->ownsColModel, 1);
    EXPECT_EQ(col->level, 2);
    EXPECT_EQ(col->boundingSphere.radius, 5.5f);
    EXPECT_EQ(col->boundingSphere.centre, CVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(col->boundingBox.min, CVector(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(col->boundingBox.max, CVector(4.0f, 5.0f, 6.0f));

    ASSERT_EQ(col->numSpheres, 2);
    // Checking the second element rather than the first also catches a wrong element size or start
    // offset.
    EXPECT_EQ(col->spheres[1].radius, 0.75f);
    EXPECT_EQ(col->spheres[1].centre, CVector(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(col->spheres[1].surface, 4);
    EXPECT_EQ(col->spheres[1].piece, 8);
    ASSERT_EQ(col->numLines, 1);
    EXPECT_EQ(col->lines[0].p1, CVector(0.0f, 0.0f, 2.0f));
    ASSERT_EQ(col->numBoxes, 2);
    EXPECT_EQ(col->boxes[1].min, CVector(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(col->boxes[1].max, CVector(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(col->boxes[1].surface, 6);
    EXPECT_EQ(col->boxes[1].piece, 1);
    ASSERT_EQ(col->numTriangles, 3);
    EXPECT_EQ(col->triangles[1].a, 1);
    EXPECT_EQ(col->triangles[1].b, 3);
    EXPECT_EQ(col->triangles[1].c, 2);
    EXPECT_EQ(col->triangles[1].surface, 12);
    EXPECT_EQ(col->GetVertexCount(), 4);
    EXPECT_EQ(col->GetVertex(3), CVector(1.0f, 1.0f, 0.0f));
}

TEST_F(CollisionFileTest, TrianglesOnlyLeaveTheOtherArraysEmpty)
{
    CAtomicModelInfo* model = Declare(11, "ramp");
    ColFileWriter::Model m;
    m.name = "ramp";
    m.vertices = {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 1.0f}};
    m.faces = {{0, 1, 2, 1, 0}, {2, 1, 0, 1, 0}, {0, 2, 1, 1, 0}};
    // The negative count must come out as numSpheres 0 with a null array, not be stored as -3.
    m.sphereCount = -3;  // a count below 1 is no array
    ColFileWriter file;
    file.Add(m);
    Load(file);

    const CColModel* col = model->colModel;
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(col->numTriangles, 3);
    EXPECT_EQ(col->numSpheres, 0);
    EXPECT_EQ(col->spheres, nullptr);
    EXPECT_EQ(col->lines, nullptr);
    EXPECT_EQ(col->boxes, nullptr);
}

// The limit applies to the magnitude of a single coordinate, not to a vertex or a model: the last
// vertex alone gives two messages, for -300 and 400. The message goes to standard output without a
// line break, so the three run together in the expected text.
TEST_F(CollisionFileTest, EachLargeCoordinateIsReportedOnce)
{
    CAtomicModelInfo* model = Declare(12, "tower");
    ColFileWriter::Model m;
    m.name = "tower";
    m.vertices = {{256.0f, 0.0f, 0.0f}, {255.9f, -255.9f, 0.0f}, {0.0f, -300.0f, 400.0f}};
    m.faces = {{0, 1, 2, 0, 0}};
    ColFileWriter file;
    file.Add(m);
    testing::internal::CaptureStdout();
    Load(file);
    // x = 256 of the first vertex, y and z of the last; 255.9 is fine.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tower:Collision volume too bigtower:Collision volume too bigtower:Collision volume too big");
    ASSERT_NE(model->colModel, nullptr);
    EXPECT_EQ(model->colModel->GetVertex(0).x, 256.0f);  // kept as it is
}

// Three models, the middle one claiming more spheres than its record holds: it is refused and
// the models on either side of it load.
TEST_F(CollisionFileTest, AMalformedModelIsSkippedAndLoadingGoesOn)
{
    CAtomicModelInfo* first = Declare(20, "bench");
    CAtomicModelInfo* broken = Declare(21, "kiosk");
    CAtomicModelInfo* last = Declare(22, "lamp");
    ColFileWriter::Model bad = SphereModel("kiosk", 1.0f);
    // Claims 1000 spheres of 20 bytes, 20000 bytes in all, where the record holds 20.
    bad.sphereCount = 1000;
    ColFileWriter file;
    file.Add(SphereModel("bench", 1.5f));
    file.Add(bad);
    file.Add(SphereModel("lamp", 0.5f));
    test::TraceCapture capture;
    Load(file);

    ASSERT_NE(first->colModel, nullptr);
    EXPECT_EQ(first->colModel->spheres[0].radius, 1.5f);
    EXPECT_EQ(broken->colModel, nullptr);
    ASSERT_NE(last->colModel, nullptr);
    EXPECT_EQ(last->colModel->spheres[0].radius, 0.5f);
    EXPECT_TRUE(capture.HasTrace("colmodel kiosk does not fit its record; skipped"));
}

TEST_F(CollisionFileTest, RecordsThatDoNotFitTheirBodyAreRefused)
{
    struct Case
    {
        const char* what;
        void (*spoil)(ColFileWriter::Model&);
    };
    // Captureless lambdas convert to the plain function pointer in Case. The face count of 4 is
    // just one more than the three written. 40000 would turn into -25536 in a signed 16-bit field,
    // and 0x7FFFFFFF times a face's size overflows 32 bits, so counts must be checked before they
    // are narrowed or multiplied. Index 4 is the first one past four vertices.
    const Case cases[] = {
        {"line count past the body", [](ColFileWriter::Model& m) { m.lineCount = 500; }},
        {"box count past the body", [](ColFileWriter::Model& m) { m.boxCount = 500; }},
        {"vertex count past the body", [](ColFileWriter::Model& m) { m.vertexCount = 500; }},
        {"face count past the body", [](ColFileWriter::Model& m) { m.faceCount = 4; }},
        {"sphere count beyond 16 bits", [](ColFileWriter::Model& m) { m.sphereCount = 40000; }},
        {"face count far beyond the body", [](ColFileWriter::Model& m) { m.faceCount = 0x7FFFFFFF; }},
        {"face index past the vertices", [](ColFileWriter::Model& m) { m.faces[2].c = 4; }},
        {"negative face index", [](ColFileWriter::Model& m) { m.faces[0].a = -1; }},
        {"faces without vertices",
         [](ColFileWriter::Model& m) {
             m.vertices.clear();
             m.vertexCount = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting the store afresh lets ids 30 and 31 be declared again, with no collision model
        // left from the previous case.
        CModelInfoStore::Shutdown();
        CModelInfoStore::Init();
        CAtomicModelInfo* model = Declare(30, "crate01");
        CAtomicModelInfo* next = Declare(31, "crate02");
        ColFileWriter::Model m = FullModel("crate01");
        c.spoil(m);
        ColFileWriter file;
        file.Add(m);
        file.Add(FullModel("crate02"));
        Load(file);
        EXPECT_EQ(model->colModel, nullptr);
        // The second record loads only if the reader moves on by the record's stated size, not by
        // the spoiled counts.
        ASSERT_NE(next->colModel, nullptr);
        EXPECT_EQ(next->colModel->numTriangles, 3);
    }
}

TEST_F(CollisionFileTest, ARefusedRecordLeavesAnExistingModelAsItWas)
{
    CAtomicModelInfo* model = Declare(40, "bench");
    ColFileWriter good;
    good.Add(FullModel("bench"));
    Load(good);
    const CColModel* col = model->colModel;
    ASSERT_NE(col, nullptr);

    ColFileWriter::Model bad = FullModel("bench");
    // The spheres are valid but gone, and the bad index 9 sits in the faces. A loader that stored
    // spheres before checking faces would leave numSpheres at 0 here instead of 2.
    bad.spheres.clear();
    bad.faces[0].b = 9;
    ColFileWriter file;
    file.Add(bad);
    Load(file);
    EXPECT_EQ(model->colModel, col);
    EXPECT_EQ(col->numSpheres, 2);
    EXPECT_EQ(col->numTriangles, 3);
}

// The record is otherwise well formed, so its size alone refuses it: 84 + 55200 = 55284 bytes. The
// cone after it shows that the whole body is passed over.
TEST_F(CollisionFileTest, AnOversizedRecordIsSkippedByItsSize)
{
    CAtomicModelInfo* big = Declare(50, "stadium");
    CAtomicModelInfo* small = Declare(51, "cone");
    ColFileWriter::Model huge = SphereModel("stadium", 9.0f);
    huge.spheres.resize(2760);  // 24 + 40 + 20 + 2760 * 20 bytes: more than 55000
    ColFileWriter file;
    file.Add(huge);
    file.Add(SphereModel("cone", 0.25f));
    test::TraceCapture capture;
    Load(file);

    EXPECT_EQ(big->colModel, nullptr);
    ASSERT_NE(small->colModel, nullptr);
    EXPECT_EQ(small->colModel->spheres[0].radius, 0.25f);
    EXPECT_TRUE(capture.HasTrace("colmodel record of 55284 bytes is larger than 55000; skipped"));
}

TEST_F(CollisionFileTest, AFileCutInsideARecordKeepsTheRecordsBeforeIt)
{
    CAtomicModelInfo* whole = Declare(60, "bin");
    CAtomicModelInfo* cut = Declare(61, "sign");
    ColFileWriter file;
    file.Add(SphereModel("bin", 1.0f));
    const std::string body = ColFileWriter::Body(SphereModel("sign", 2.0f));
    // The stated size is the full 104 bytes but 98 follow, so the file ends in the middle of the
    // sphere.
    file.AddRaw(static_cast<uint32_t>(body.size()), body.substr(0, body.size() - 6));
    test::TraceCapture capture;
    Load(file);

    ASSERT_NE(whole->colModel, nullptr);
    EXPECT_EQ(cut->colModel, nullptr);
    EXPECT_TRUE(capture.HasTrace("collision file models\\coll\\TEST.COL ends inside a record"));
}

TEST_F(CollisionFileTest, ShortRecordsAreRefused)
{
    CAtomicModelInfo* model = Declare(65, "post");
    ColFileWriter file;
    file.AddRaw(10, std::string(10, 'p'));  // not even a whole name
    std::string nameOnly = "post";
    // 24 bytes of name leave 6 of the 40 that the bounds need. The name is readable, so the trace
    // can give it, unlike for the 10-byte record.
    nameOnly.resize(30, '\0');  // a name and part of the bounds
    file.AddRaw(static_cast<uint32_t>(nameOnly.size()), nameOnly);
    file.Add(SphereModel("post", 0.5f));
    test::TraceCapture capture;
    Load(file);

    EXPECT_TRUE(capture.HasTrace("colmodel record of 10 bytes has no room for its name; skipped"));
    EXPECT_TRUE(capture.HasTrace("colmodel post does not fit its record; skipped"));
    ASSERT_NE(model->colModel, nullptr);
    EXPECT_EQ(model->colModel->spheres[0].radius, 0.5f);
}

TEST_F(CollisionFileTest, UnknownAndUnterminatedNamesFindNoModel)
{
    CAtomicModelInfo* model = Declare(70, "abcdefghijklmnopqrstuvw");  // 23 characters
    ColFileWriter file;
    file.Add(SphereModel("ghost", 1.0f));
    // With no room for a terminator, the reader must stop at 24 bytes by itself. Cutting the name
    // to 23 characters would match the declared model and wrongly fill it.
    file.Add(SphereModel("abcdefghijklmnopqrstuvwx", 1.0f));  // fills all 24 bytes
    test::TraceCapture capture;
    Load(file);

    EXPECT_TRUE(capture.HasTrace("colmodel ghost can't find a modelinfo"));
    EXPECT_TRUE(capture.HasTrace("colmodel abcdefghijklmnopqrstuvwx can't find a modelinfo"));
    EXPECT_EQ(model->colModel, nullptr);
}

TEST_F(CollisionFileTest, LoadingTheSameFileTwiceRefillsTheSameModels)
{
    CAtomicModelInfo* a = Declare(80, "crate01");
    CAtomicModelInfo* b = Declare(81, "crate02");
    ColFileWriter file;
    file.Add(FullModel("crate01"));
    file.Add(SphereModel("crate02", 3.0f));
    Load(file);
    CColModel* first = a->colModel;
    CColModel* second = b->colModel;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    Load(file);
    // Pointers to a collision model stay valid across a reload; its contents are refilled in
    // place.
    EXPECT_EQ(a->colModel, first);
    EXPECT_EQ(b->colModel, second);
    EXPECT_EQ(first->numSpheres, 2);
    EXPECT_EQ(first->numTriangles, 3);
    EXPECT_EQ(second->spheres[0].radius, 3.0f);
}

// A record naming a model that shares a built-in collision model fills that model with arrays of
// its own, which are then freed with it.
TEST_F(CollisionFileTest, ARecordForABuiltInModelGivesItArraysOfItsOwn)
{
    CModelInfo* generic = CModelInfoStore::GetModelInfo(191);
    ASSERT_NE(generic, nullptr);
    generic->SetName("partb");
    ColFileWriter file;
    file.Add(SphereModel("partb", 0.5f));
    Load(file);

    CColModel* builtIn = CCollisionTests::GetGenericModel(191);
    EXPECT_EQ(generic->colModel, builtIn);
    // The model still points at the shared collision model and does not own it, while ownsArrays,
    // a separate flag on the collision model, marks the arrays as its own to free.
    EXPECT_EQ(generic->ownsColModel, 0);
    EXPECT_EQ(builtIn->numSpheres, 1);
    EXPECT_EQ(builtIn->ownsArrays, 1);
    CCollisionTests::BuildBuiltInModels();  // puts the built-in spheres back, freeing the file's
    EXPECT_EQ(builtIn->numSpheres, 4);
    EXPECT_EQ(builtIn->ownsArrays, 0);
}

TEST_F(CollisionFileTest, AMissingFileReadsNothing)
{
    test::TraceCapture capture;
    CDataFileLoader::LoadCollisionFile("models\\coll\\none.col");
    EXPECT_TRUE(capture.HasTrace("Loading collision file models\\coll\\none.col"));
    // Exactly one trace: a file that cannot be opened is not reported as ending inside a record.
    EXPECT_EQ(capture.Traces().size(), 1u);
}

}  // namespace
