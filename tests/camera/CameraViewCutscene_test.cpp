// The cutscene path view (17): the path text read into the camera's four paths, the Bezier
// paths flown at their times (short segments cut, shared times jumping, paths ending before
// the position path, a first key after 0), the roll tipping up, the end and a time scale set
// after it, and the camera taken over for a cutscene.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/CameraFixture.h"
#include "camera/CutscenePath.h"
#include "core/FileAccess.h"
#include "support/CutscenePathWriter.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

using test::CameraWorld;
using test::ExpectNear;
using test::ScalarKey;
using test::VectorKey;

// Writes cutscene path text to a temporary file, has TheCamera read it into cutsceneSplines, and
// then steps the active view along those paths. Load must come before the first frame: reading
// clears cutscenePathFlag, and the first RunCutscenePath after it starts the clock at 0 and sets
// the flag. Later frames add the timer's step to pathTime, from which field of view, roll,
// position and look-at point are worked out. The position path's last key gives the duration, and
// cutsceneCamState is the part of it flown. The last test goes through the camera's own request
// and frame instead of calling the view.
class CutscenePathView : public CameraWorld
{
protected:
    // Reads the text as the director hands an archive entry of `size` bytes to the camera (the
    // text's own length when 0).
    void Load(const std::string& text, uint32_t size = 0)
    {
        mFolder.WriteFile("path.dat", text);
        // Opened as binary, so that line ends and zero bytes reach the reader as they were
        // written.
        os::File* file = CFileAccess::OpenFile(mFolder.Path("path.dat").c_str(), "rb");
        // A failed assertion leaves only Load; the calling test goes on with the paths it had
        // before.
        ASSERT_NE(file, nullptr);
        TheCamera.LoadCutscenePaths(file, size ? size : static_cast<uint32_t>(text.size()));
        CFileAccess::CloseFile(file);
    }
    void Load(const test::CutscenePathsFixture& paths) { Load(test::WriteCutscenePathText(paths)); }

    // Paths 4 s long from (0, -10, 2) looking at (0, 0, 2), with the field of view's keys given.
    static test::CutscenePathsFixture WithFov(std::vector<test::CutsceneScalarKey> fov)
    {
        // Only the field-of-view keys are replaced. The position path keeps its last key at 4 s,
        // so the duration stays 4000 ms however long the given keys run.
        test::CutscenePathsFixture paths = test::StillCutscenePaths({0.0f, -10.0f, 2.0f}, {0.0f, 0.0f, 2.0f}, 70.0f, 4.0f);
        paths.fov = std::move(fov);
        return paths;
    }

    // The mode is set on each call because the camera finds the cutscene view by its mode, as
    // SetCutsceneTimeScale does.
    CCameraView& View()
    {
        CCameraView& view = TheCamera.GetActiveView();
        view.mode = CutscenePath;
        return view;
    }
    // The view's first frame on the loaded paths, then frames until `ms` of path time.
    CCameraView& FlyTo(uint32_t ms)
    {
        CCameraView& view = View();
        view.RunCutscenePath(CVector(), 0.0f, 0.0f, 0.0f);
        return FlyOn(ms);
    }
    // One more frame of the view, to `ms` of path time (steps of 5 ms are exact).
    CCameraView& FlyOn(uint32_t ms)
    {
        CCameraView& view = View();
        // The timer counts in fiftieths of a second, 20 ms each, so the missing milliseconds are
        // divided by 20: from 0 to 500 ms the step is 25. A time before the present one gives a
        // negative step.
        CTimer::timeStepNonClipped = (static_cast<float>(ms) - view.pathTime) / 20.0f;
        view.RunCutscenePath(CVector(), 0.0f, 0.0f, 0.0f);
        return view;
    }

    test::TempFolder mFolder;
};

TEST_F(CutscenePathView, TheTextFillsTheFourPathsInOrderAndEmptiesWhatItDoesNotName)
{
    // Only the last path is dirtied, with more values than the new text fills, so leftovers past
    // its last key would show.
    for (float& value : TheCamera.cutsceneSplines[3])
        value = 9.0f;  // a previous cutscene's paths
    TheCamera.cutscenePathFlag = 1;
    test::CutscenePathsFixture paths;
    paths.fov = {ScalarKey(0.0f, 70.0f), ScalarKey(5.5f, 40.0f)};
    // A scalar key is its time, its value, the control point on the way in and the one on the way
    // out.
    paths.roll = {ScalarKey(0.0f, 0.0f), {2.0f, 15.0f, 10.0f, 20.0f}};
    paths.position = {VectorKey(0.0f, 1.0f, 2.0f, 3.0f), VectorKey(1.5f, 4.0f, 5.0f, 6.0f)};
    paths.lookAt = {VectorKey(0.0f, -1.0f, -2.0f, -3.0f), {1.5f, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}}};
    const std::string text = test::WriteCutscenePathText(paths);
    // The example of a field-of-view path of two keys, 70 degrees at 0 and 40 at 5.5 s.
    EXPECT_EQ(text.substr(0, text.find('\n')), "2,0,70,70,70,5.5,40,40,40;");
    Load(text);

    // Element 0 is the key count and the keys follow it. A scalar key takes 4 floats and a vector
    // key 10, so two keys fill 1 + 2 * 4 = 9 or 1 + 2 * 10 = 21 elements.
    const float expected[4][21] = {
        {2, 0, 70, 70, 70, 5.5f, 40, 40, 40},
        {2, 0, 0, 0, 0, 2, 15, 10, 20},
        {2, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1.5f, 4, 5, 6, 4, 5, 6, 4, 5, 6},
        {2, 0, -1, -2, -3, -1, -2, -3, -1, -2, -3, 1.5f, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    };
    for (int p = 0; p < 4; p++) {
        for (int e = 0; e < CCameraState::kSplineFloats; e++) {
            // Past the 21 listed elements everything must be 0, up to the end of each array.
            const float want = e < 21 ? expected[p][e] : 0.0f;
            ASSERT_FLOAT_EQ(TheCamera.cutsceneSplines[p][e], want) << "path " << p << " element " << e;
        }
    }
    EXPECT_EQ(TheCamera.cutscenePathFlag, 0);
}

TEST_F(CutscenePathView, TheTextReaderKeepsToItsBytesAndLimits)
{
    // Each of the 900 values equals its own index, so the element looked at shows directly which
    // value landed there.
    std::string manyValues = "0";
    for (int i = 1; i < 900; i++)
        manyValues += "," + std::to_string(i);
    struct Case
    {
        const char* what;
        std::string text;
        uint32_t size;  // 0: the text's length
        int path, element;
        float value;
    };
    // A value is stored when a comma or semicolon ends it, which is why the 3 before a zero byte
    // is lost and the 2 before it is kept. Texts with a zero byte inside are given with their
    // length, since a string built from the literal alone would stop at that byte. The literal is
    // split after \0 because the digit that follows would otherwise join the escape.
    const Case cases[] = {
        {"a letter after a number", "0,1.5f,;", 0, 0, 1, 1.5f},
        {"two commas store 0.0 and move on", "0,3,,7;", 0, 0, 3, 7.0f},
        {"two commas store 0.0 and move on", "0,3,,7;", 0, 0, 2, 0.0f},
        {"blanks, line ends and letters are skipped", "0, 1 \r\n,x2 y;", 0, 0, 2, 2.0f},
        {"a number the byte 0 ends is lost", std::string("0,1,2,3\0", 8), 0, 0, 3, 0.0f},
        {"a number the byte 0 ends is lost", std::string("0,1,2,3\0", 8), 0, 0, 2, 2.0f},
        {"nothing after the byte 0 is read", std::string("0,1;\0" "0,5;", 10), 0, 1, 1, 0.0f},
        {"a number of more than 14 characters keeps its first 14", "0,123456789012345678,;", 0, 0, 1,
         12345678901234.0f},
        {"an exponent", "0,-2.5e2,;", 0, 0, 1, -250.0f},
        {"a number too large for a float keeps 0", "0,1e60,9;", 0, 0, 1, 0.0f},
        {"a path keeps its first 800 values", manyValues + ";0,5;", 0, 0, 799, 799.0f},
        {"and the next path starts afresh", manyValues + ";0,5;", 0, 1, 1, 5.0f},
        {"a fifth path is not read", "0;0;0;0,4;0,6;", 0, 3, 1, 4.0f},
        {"the reading ends with the entry", "0,1,2,3;", 4, 0, 1, 1.0f},
        {"the reading ends with the entry", "0,1,2,3;", 4, 0, 2, 0.0f},
        {"and at the file's end without a byte 0", "0,1,2;", 4096, 0, 2, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TraceCapture traces;
        Load(c.text, c.size);
        EXPECT_FLOAT_EQ(TheCamera.cutsceneSplines[c.path][c.element], c.value);
    }
    // The number too large for a float is refused, and the trace says which it was.
    test::TraceCapture traces;
    Load("0,1e60,9;", 0);
    EXPECT_TRUE(traces.HasTrace("a cutscene camera path: path value 1e60 is not a finite number; refused"));
}

TEST_F(CutscenePathView, AKeyCountIsKeptToTheArrayAndToTheValuesRead)
{
    // Writes the keys after the count, each float holding its key's index. The comma comes first
    // because the count stands in front, and the key times rise by one second.
    const auto keys = [](int count, int stride) {
        std::string text;
        for (int i = 0; i < count * stride; i++)
            text += "," + std::to_string(i / stride);
        return text;
    };
    struct Case
    {
        std::string count;
        int keysWritten;
        int path;
        float expected;
    };
    // The count is cut to whole keys that fit in 800 floats: 1 + 199 * 4 = 797 fits and 200 keys
    // would need 801, while vector keys stop at 79 (791 floats). It is also cut to the keys read,
    // so 900 with three keys gives 3. Fractions are dropped, and the result is never below 2, not
    // even when the count is empty or negative or just one key was read.
    const Case cases[] = {
        {"3", 3, 0, 3.0f},     {"900", 3, 0, 3.0f},  {"1", 3, 0, 2.0f},   {"-5", 3, 0, 2.0f},
        {"", 3, 0, 2.0f},      {"1e30", 250, 0, 199.0f}, {"300", 250, 1, 199.0f}, {"100", 90, 2, 79.0f},
        {"3.9", 5, 3, 3.0f},   {"4", 1, 2, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count + " keys given with " + std::to_string(c.keysWritten) + " in path " + std::to_string(c.path));
        std::string text;
        for (int p = 0; p < 4; p++)
            text += p == c.path ? c.count + keys(c.keysWritten, CutscenePathStride(p)) + ";" : "2;";
        // The zero byte is part of the string, so it is counted in the size that Load passes on.
        Load(text + std::string(1, '\0'));
        EXPECT_FLOAT_EQ(TheCamera.cutsceneSplines[c.path][0], c.expected);
    }
}

TEST_F(CutscenePathView, TheFirstFrameStartsTheClockAtTheFirstKeys)
{
    TheCamera.cutsceneOrigin = CVector(100.0f, 200.0f, 10.0f);
    test::CutscenePathsFixture paths = test::StillCutscenePaths({0.0f, -10.0f, 2.0f}, {0.0f, 0.0f, 2.0f}, 50.0f, 3.25f);
    // The field of view runs to 9 s, beyond the position path's 3.25 s, so the duration checked
    // below shows which path sets it.
    paths.fov = {ScalarKey(0.0f, 55.0f), ScalarKey(9.0f, 20.0f)};
    Load(paths);
    CCameraView& view = View();
    // A leftover time that the first frame must set back to 0 and not add to.
    view.pathTime = 1234.0f;
    view.RunCutscenePath(CVector(), 0.0f, 0.0f, 0.0f);

    EXPECT_EQ(view.duration, 3250);  // the position path's last key
    EXPECT_EQ(view.pathTime, 0.0f);
    EXPECT_EQ(TheCamera.cutscenePathFlag, 1);
    EXPECT_EQ(TheCamera.cutsceneCamState, 0.0f);
    EXPECT_FLOAT_EQ(view.fov, 55.0f);
    // Positions are relative to the origin.
    ExpectNear(view.source, CVector(100.0f, 190.0f, 12.0f));
    ExpectNear(view.lookAt, CVector(100.0f, 200.0f, 12.0f));
    ExpectNear(view.front, CVector(0.0f, 1.0f, 0.0f));
    ExpectNear(view.up, CVector(0.0f, 0.0f, 1.0f));

    // Later frames add the timer's unclipped step (in fiftieths of a second) as milliseconds.
    CTimer::timeStep = 1.0f;
    // The two steps differ so that the one used can be told: 4 * 20 ms gives 80, while the clipped
    // step would give 20.
    CTimer::timeStepNonClipped = 4.0f;
    view.RunCutscenePath(CVector(), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(view.pathTime, 80.0f);
    EXPECT_FLOAT_EQ(TheCamera.cutsceneCamState, 80.0f / 3250.0f);
}

TEST_F(CutscenePathView, TheFieldOfViewFollowsItsKeysAtTheirTimes)
{
    struct Case
    {
        const char* what;
        std::vector<test::CutsceneScalarKey> keys;
        uint32_t ms;
        float fov;
        float tolerance;
    };
    // A straight segment from 0 to 30 over 2 s: its controls a third and two thirds of the way.
    const std::vector<test::CutsceneScalarKey> straight = {{0.0f, 0.0f, 0.0f, 10.0f}, {2.0f, 30.0f, 20.0f, 30.0f}};
    // Keys built from one value have both controls equal to it, so the curve is flat at each key
    // and passes half way between two values at half time.
    const std::vector<test::CutsceneScalarKey> close = {ScalarKey(0.0f, 10.0f), ScalarKey(1.0f, 20.0f),
                                                        ScalarKey(1.05f, 30.0f), ScalarKey(3.0f, 40.0f)};
    const std::vector<test::CutsceneScalarKey> shared = {ScalarKey(0.0f, 10.0f), ScalarKey(1.0f, 20.0f),
                                                         ScalarKey(1.0f, 30.0f), ScalarKey(3.0f, 40.0f)};
    // The first key's 1 s is taken off when choosing a segment, so the one from the second key
    // begins at 1000 ms and shows 20. Within it the stored times count: 2500 ms is half way from 2
    // s to 3 s, which gives 25.
    const std::vector<test::CutsceneScalarKey> late = {ScalarKey(1.0f, 10.0f), ScalarKey(2.0f, 20.0f),
                                                       ScalarKey(3.0f, 30.0f)};
    const std::vector<test::CutsceneScalarKey> endsTogether = {ScalarKey(0.0f, 10.0f), ScalarKey(2.0f, 20.0f),
                                                               ScalarKey(2.0f, 30.0f)};
    // With keys 50 ms apart the short segment is skipped: the value jumps to 30 at 1000 ms and
    // holds until 1050. Then 2025 ms is 975 of the 1950 ms to the next key, half way from 30 to
    // 40.
    const Case cases[] = {
        {"a straight segment, a quarter of the way", straight, 500, 7.5f, 1e-3f},
        {"a straight segment, half way", straight, 1000, 15.0f, 1e-3f},
        {"keys 50 ms apart: just before the first of them", close, 995, 20.0f, 1e-3f},
        {"keys 50 ms apart: the second's value from the first's time", close, 1000, 30.0f, 0.0f},
        {"keys 50 ms apart: and on until the second's time", close, 1045, 30.0f, 0.0f},
        {"keys 50 ms apart: then toward the next key", close, 2025, 35.0f, 1e-3f},
        {"a shared time: just before it", shared, 995, 20.0f, 1e-3f},
        {"a shared time: the second key's value from it", shared, 1000, 30.0f, 0.0f},
        {"a path whose time runs out before the position path's holds its last key", straight, 3500, 30.0f, 0.0f},
        {"a first key after 0: the keys are counted from it", late, 500, 10.0f, 0.0f},
        {"a first key after 0: the second key's segment from 1 s on", late, 1000, 20.0f, 0.0f},
        {"a first key after 0: its stored times shape the segment", late, 2500, 25.0f, 1e-3f},
        {"two last keys at one time: the first of them just before", endsTogether, 1995, 20.0f, 1e-3f},
        {"two last keys at one time: the segment of no length is at its end", endsTogether, 2000, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(WithFov(c.keys));
        const CCameraView& view = FlyTo(c.ms);
        EXPECT_NEAR(view.fov, c.fov, c.tolerance);
        // Progress is measured against the position path's 4000 ms even when the field of view has
        // run out: 3500 ms gives 0.875.
        EXPECT_NEAR(TheCamera.cutsceneCamState, static_cast<float>(c.ms) / 4000.0f, 1e-6f);
    }
}

TEST_F(CutscenePathView, TheEndHoldsTheLastKeysAndATimeScaleSetAfterItFindsItsPlaceAgain)
{
    test::CutscenePathsFixture paths = WithFov({ScalarKey(0.0f, 10.0f), ScalarKey(1.0f, 20.0f), ScalarKey(4.0f, 80.0f)});
    paths.position = {VectorKey(0.0f, 0.0f, -10.0f, 2.0f), VectorKey(2.0f, 5.0f, -10.0f, 2.0f),
                      VectorKey(4.0f, 8.0f, -10.0f, 2.0f)};
    Load(paths);

    // Exactly at the duration the path ends: each path shows its last key.
    CCameraView& view = FlyTo(4000);
    EXPECT_EQ(TheCamera.cutsceneCamState, 1.0f);
    EXPECT_FLOAT_EQ(view.fov, 80.0f);
    ExpectNear(view.source, CVector(8.0f, -10.0f, 2.0f));
    // 1 + stride is the second key's place, 5 in a scalar path and 11 in a vector one. Paths with
    // three keys have it too, so at the end the indices stand at the first segment again, from
    // where a time set later can be looked up.
    for (int p = 0; p < 4; p++)
        EXPECT_EQ(CCameraView::cutscenePath.keyIndex[p], 1 + CutscenePathStride(p)) << p;
    FlyOn(4500);
    EXPECT_EQ(TheCamera.cutsceneCamState, 1.0f);
    ExpectNear(view.source, CVector(8.0f, -10.0f, 2.0f));

    // Put back to half way, the view flies from there as it did the first time.
    TheCamera.SetCutsceneTimeScale(50.0f);
    FlyOn(2500);
    const float fovAgain = view.fov;
    const CVector sourceAgain = view.source;
    EXPECT_FLOAT_EQ(TheCamera.cutsceneCamState, 2500.0f / 4000.0f);
    FlyTo(2500);
    EXPECT_FLOAT_EQ(fovAgain, view.fov);
    ExpectNear(sourceAgain, view.source);
}

TEST_F(CutscenePathView, TheRollTipsUpInTheWorldsXzPlane)
{
    struct Case
    {
        const char* what;
        float roll;
        CVector lookFrom;  // relative to the look-at point
        CVector up;
    };
    // Roll tips up from +z toward -x, so 90 degrees gives (-1, 0, 0) when looking along +y. In the
    // last two rows the tipped vector lies along the line of sight and can't serve as up, so
    // another one square to the front is expected.
    const Case cases[] = {
        {"no roll looking along +y", 0.0f, {0.0f, -10.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"90 degrees looking along +y", 90.0f, {0.0f, -10.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {"-90 degrees looking along +y", -90.0f, {0.0f, -10.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"90 degrees looking along +x stays upright", 90.0f, {-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {"no roll looking straight down", 0.0f, {0.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CutscenePathsFixture paths =
            test::StillCutscenePaths({c.lookFrom.x, c.lookFrom.y, c.lookFrom.z}, {0.0f, 0.0f, 0.0f}, 70.0f, 2.0f);
        // Both keys carry the same roll, so it is constant however far the view has flown.
        paths.roll = {ScalarKey(0.0f, c.roll), ScalarKey(2.0f, c.roll)};
        Load(paths);
        const CCameraView& view = FlyTo(1000);
        ExpectNear(view.up, c.up);
        EXPECT_NEAR(DotProduct(view.up, view.front), 0.0f, 1e-5f);
    }
}

TEST_F(CutscenePathView, AStartedCutsceneCameraChangesNothing)
{
    Load(WithFov({ScalarKey(0.0f, 10.0f), ScalarKey(4.0f, 50.0f)}));
    CCameraView& view = FlyTo(1000);
    TheCamera.cutsceneCamStarted = 1;
    const CVector source = view.source;
    // A value the path has at neither time: it gives 16.25 at 1000 ms and 43.75 at 3000, so a
    // frame that still ran the path would overwrite the 33.
    view.fov = 33.0f;
    FlyOn(3000);
    EXPECT_EQ(view.fov, 33.0f);
    EXPECT_EQ(view.pathTime, 1000.0f);
    ExpectNear(view.source, source, 0.0f);
}

TEST_F(CutscenePathView, TheCameraTakenForACutsceneFliesThePathFromTheOrigin)
{
    Load(test::StillCutscenePaths({3.0f, -20.0f, 4.0f}, {3.0f, 0.0f, 4.0f}, 60.0f, 5.0f));
    // The origin must be set before the frame, since path positions are added to it: (-50, 10, 1)
    // and (3, -20, 4) make the (-47, -10, 5) expected below.
    TheCamera.SetCutsceneOrigin(CVector(-50.0f, 10.0f, 1.0f));
    TheCamera.TakeControlForCutscene(2);
    // A single whole camera frame must both put the active view into the cutscene mode and bring
    // the camera to the path's first position.
    FrameAt(1000);
    const CCameraView& view = TheCamera.GetActiveView();
    EXPECT_EQ(view.mode, CutscenePath);
    EXPECT_EQ(view.duration, 5000);
    ExpectNear(TheCamera.GetPosition(), CVector(-47.0f, -10.0f, 5.0f));
    ExpectNear(TheCamera.matrix.GetForward(), CVector(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(TheCamera.GetCutsceneCamDuration(), 5000);
}

}  // namespace
