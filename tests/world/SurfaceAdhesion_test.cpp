// The surface adhesion table: reading "SURFACE.DAT" in its lower-triangle form with its comments,
// dashes, tabs and commas, short and missing files, and the surface groups and wetness factors.
#include <gtest/gtest.h>

#include <string>

#include "render/Weather.h"
#include "support/DataFolderFixture.h"
#include "support/SurfaceTableWriter.h"
#include "support/TraceCapture.h"
#include "world/CollisionPrimitives.h"
#include "world/SurfaceAdhesion.h"

namespace {

// A surface type of each group 0..4.
constexpr uint8_t kSurfaceOfGroup[] = {17, 4, 0, 2, 19};

class SurfaceAdhesionTest : public test::DataFolderTest
{
protected:
    void TearDown() override
    {
        // Back to the empty table of a game that read no file.
        CSurfaceAdhesion::Load("DATA\\NOTHERE.DAT");
        DataFolderTest::TearDown();
    }

    void LoadText(const std::string& text)
    {
        mFolder.WriteFile("DATA/SURFACE.DAT", text);
        CSurfaceAdhesion::Load("DATA\\SURFACE.DAT");
    }

    static float Entry(int a, int b)
    {
        CCollisionPoint point;
        point.surfaceA = kSurfaceOfGroup[a];
        point.surfaceB = kSurfaceOfGroup[b];
        return CSurfaceAdhesion::AdhesionAt(point);
    }

    // Row i holds i + 1 values, 10 i + j + 1 for j = 0..i, over the whole triangle.
    static test::SurfaceTableFile Numbered()
    {
        test::SurfaceTableFile file;
        for (int i = 0; i < test::kSurfaceGroups; i++)
            for (int j = 0; j <= i; j++)
                file.values[i][j] = static_cast<float>(10 * i + j + 1);
        return file;
    }
};

TEST_F(SurfaceAdhesionTest, EachRowFillsItsPartOfTheTriangleAndItsMirror)
{
    test::SurfaceTableFile file;
    file.values[2][0] = 0.5f;
    file.values[2][1] = 0.9f;
    file.values[2][2] = 1.2f;
    LoadText(test::WriteSurfaceTable(file));
    EXPECT_FLOAT_EQ(Entry(2, 0), 0.5f);
    EXPECT_FLOAT_EQ(Entry(0, 2), 0.5f);
    EXPECT_FLOAT_EQ(Entry(2, 1), 0.9f);
    EXPECT_FLOAT_EQ(Entry(1, 2), 0.9f);
    EXPECT_FLOAT_EQ(Entry(2, 2), 1.2f);
    EXPECT_EQ(Entry(0, 0), 0.0f);
    EXPECT_EQ(Entry(4, 3), 0.0f);
}

TEST_F(SurfaceAdhesionTest, DashesCommentsTabsAndCommasAreReadAsTheFormatHasThem)
{
    struct Case
    {
        const char* name;
        std::string separator;
        std::string comment;
        test::LineEnd end;
    };
    const Case cases[] = {
        {"spaces, CR LF", " ", "", test::LineEnd::CrLf},
        {"tabs and comments", "\t", " the next group", test::LineEnd::Lf},
        {"commas", ",", "", test::LineEnd::CrLf},
        {"comma and blanks", " ,\t", ";;", test::LineEnd::Lf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SurfaceTableFile file = Numbered();
        file.separator = c.separator;
        file.commentBeforeEachRow = c.comment;
        file.dashes[3][1] = true;
        file.dashes[0][0] = true;
        LoadText(test::WriteSurfaceTable(file, c.end));
        for (int i = 0; i < test::kSurfaceGroups; i++) {
            for (int j = 0; j <= i; j++) {
                const float expected = file.dashes[i][j] ? 0.0f : file.values[i][j];
                EXPECT_FLOAT_EQ(Entry(i, j), expected) << i << ", " << j;
                EXPECT_FLOAT_EQ(Entry(j, i), expected) << j << ", " << i;
            }
        }
    }
}

TEST_F(SurfaceAdhesionTest, WhatAShortOrMissingFileDoesNotGiveIsZeroAndTraced)
{
    test::SurfaceTableFile file = Numbered();
    file.rowsWritten = 3;
    test::TraceCapture capture;
    LoadText(test::WriteSurfaceTable(file));
    EXPECT_FLOAT_EQ(Entry(2, 2), 23.0f);
    EXPECT_EQ(Entry(3, 0), 0.0f);
    EXPECT_EQ(Entry(4, 4), 0.0f);
    EXPECT_TRUE(capture.HasTrace("DATA\\SURFACE.DAT ends before row 3; the rest of the adhesion table is 0\n"));

    // A row that stops early gives 0 for its missing values and leaves the next row whole.
    LoadText("Slick 1\nRough 2\nPlain 4 5\nLoose 7 8 9 10\nSoft 11 12 13 14 15\n");
    EXPECT_FLOAT_EQ(Entry(1, 0), 2.0f);
    EXPECT_EQ(Entry(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(Entry(2, 1), 5.0f);
    EXPECT_EQ(Entry(2, 2), 0.0f);
    EXPECT_FLOAT_EQ(Entry(4, 4), 15.0f);

    // A file that ends inside a value or a name is read up to its last byte and no further.
    LoadText("A 1\nB 2 3\nC 4 5 6\nD 7 8 9 1");
    EXPECT_FLOAT_EQ(Entry(3, 3), 1.0f);
    EXPECT_EQ(Entry(4, 0), 0.0f);

    capture.Clear();
    CSurfaceAdhesion::Load("DATA\\NOTHERE.DAT");
    EXPECT_EQ(Entry(2, 2), 0.0f);
    EXPECT_TRUE(capture.HasTrace("Failed to load DATA\\NOTHERE.DAT; every surface adhesion is 0\n"));
}

// An adhesion is a finite number: one beyond the floats, an infinity or not a number is refused
// (traced) and gives 0, and the values after it are read.
TEST_F(SurfaceAdhesionTest, AValueThatIsNotAFiniteNumberIsRefusedAndTraced)
{
    test::TraceCapture capture;
    LoadText("A 1\nB 1e39 3\nC nan 5 inf\nD 7 8 9 1\nE 1 2 3 4 5\n");
    EXPECT_EQ(Entry(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(Entry(1, 1), 3.0f);
    EXPECT_EQ(Entry(2, 0), 0.0f);
    EXPECT_FLOAT_EQ(Entry(2, 1), 5.0f);
    EXPECT_EQ(Entry(2, 2), 0.0f);
    EXPECT_FLOAT_EQ(Entry(3, 0), 7.0f);
    for (const char* trace : {"DATA\\SURFACE.DAT: adhesion 1e39 is not a finite number; refused",
                              "DATA\\SURFACE.DAT: adhesion nan is not a finite number; refused",
                              "DATA\\SURFACE.DAT: adhesion inf is not a finite number; refused"})
        EXPECT_TRUE(capture.HasTrace(trace)) << trace;
}

TEST_F(SurfaceAdhesionTest, SurfaceTypesFallIntoTheirGroupsAndUnknownTypesIntoTheDefault)
{
    struct Case
    {
        int group;
        std::initializer_list<int> types;
    };
    const Case cases[] = {
        {0, {17, 23, 29}},
        {1, {4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 27, 28, 31, 32}},
        {2, {0, 1, 5, 20, 21, 22, 33, 40, 255}},
        {3, {2, 3, 18, 25, 26, 30}},
        {4, {19}},
    };
    for (const Case& c : cases)
        for (int surface : c.types)
            EXPECT_EQ(CSurfaceAdhesion::GroupOf(static_cast<uint8_t>(surface)), c.group) << "type " << surface;
}

TEST_F(SurfaceAdhesionTest, WetRoadsTakeAQuarterOrFourTenthsOfTheGripByType)
{
    struct Case
    {
        float loss;
        std::initializer_list<int> types;
    };
    const Case cases[] = {
        {0.25f, {0, 1, 4, 5, 8, 20, 21, 22, 25, 30, 31}},
        {0.4f, {2, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 23, 24, 26, 27, 28, 29, 32}},
        {0.0f, {3, 18, 19, 33, 40}},
    };
    const float weathersOwn = CWeather::wetRoads;
    for (float wet : {0.0f, 0.5f, 1.0f}) {
        CWeather::wetRoads = wet;
        for (const Case& c : cases)
            for (int surface : c.types)
                EXPECT_FLOAT_EQ(CSurfaceAdhesion::WetFactor(static_cast<uint8_t>(surface)), 1.0f - c.loss * wet)
                    << "type " << surface << " at " << wet;
    }
    CWeather::wetRoads = 1.0f;
    EXPECT_FLOAT_EQ(CSurfaceAdhesion::WetFactor(0), 0.75f);
    EXPECT_FLOAT_EQ(CSurfaceAdhesion::WetFactor(2), 0.6f);
    CWeather::wetRoads = weathersOwn;
}

}  // namespace
