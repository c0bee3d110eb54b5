// The input recording: which file a level load chooses, the pad changes as pairs of bytes, the
// records the recorder writes, a playback feeding pads and timer (held buttons stay held, the end
// leaves pad 0 at rest), the files it refuses to read past, the sync checksum of the pools and the
// recording's file across level loads and failed writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/BoundedBytes.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "peds/Ped.h"
#include "platform/os/Files.h"
#include "save/InputRecording.h"
#include "support/RecordingWriter.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "vehicles/Vehicle.h"

namespace {

using test::RecordedChange;
using test::RecordedFrame;

// Compared as a whole string, line end included, both in the trace search and in the list of
// traces expected of a drifting playback.
constexpr const char* kOutOfSync = "Playback out of sync\n";

// The recorder, the pads, the timer and the pools are static state, so this fixture starts them
// before a test and puts them back after it. A test places record.dat or playback.dat in its own
// temporary folder, calls Init to choose the mode, calls Frame once for each frame of the game and
// then looks at the file, the pads, the timer or the traces.
class InputRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary folder has to be the current one before the file access starts, since Init
        // is given no path and must find the files the tests write there.
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        CPad::ResetAll();
        CTimer::Initialise();
        CPools::Initialise();
    }
    void TearDown() override
    {
        // The recorder is shut down first, so that its file is closed while the temporary folder
        // still exists; the folder goes with the fixture, after TearDown.
        CInputRecording::Shutdown();
        // Peds and vehicles occupy slots of the pools, so they are deleted while the pools are
        // still there.
        for (CPed* ped : mPeds)
            delete ped;
        for (CVehicle* vehicle : mVehicles)
            delete vehicle;
        CPools::Shutdown();
        // A test may leave a button down or an odd time step behind; both would otherwise reach
        // the next test through the static pads and timer.
        CPad::ResetAll();
        CTimer::Initialise();
    }

    void Write(const char* name, const std::string& bytes) { mFolder.WriteFile(name, bytes); }
    std::string Read(const char* name) const { return mFolder.ReadFile(name); }

    // A frame of the game as far as the recording sees it: the pads are updated (pad 0 left with
    // `pad0` as the devices' merge), the timer has given the step and the time, then the recording.
    static void Frame(const CPadState& pad0 = CPadState(), float step = 1.0f, uint32_t time = 0)
    {
        // UpdatePads has to run before the assignment below, so that pad0 is the state Update
        // finds as this frame's input.
        CPad::UpdatePads();
        CPad::ForIndex(0)->NewState = pad0;
        CTimer::timeStep = step;
        CTimer::timeInMilliseconds = time;
        // Comes last in the frame: a recording takes the pad, step and time just set, while a
        // playback replaces them with those of its next record.
        CInputRecording::Update();
    }
    // The recording so far: closed, read, and the recorder started again on an empty file.
    std::string Recorded()
    {
        // Records are buffered, so the file is complete only once Shutdown has closed it. The mode
        // is then off, and another frame is recorded only after a new Init.
        CInputRecording::Shutdown();
        return Read("record.dat");
    }
    // Starts recording into a fresh "record.dat".
    void StartRecording()
    {
        // The file must exist beforehand, even if empty: without a record.dat Init leaves the mode
        // off.
        Write("record.dat", "");
        CInputRecording::Init();
        // A failed ASSERT returns from this helper alone; the test that called it goes on running.
        ASSERT_EQ(CInputRecording::Mode, CInputRecording::MODE_RECORDING);
    }
    // Can follow Recorded in the same test, because playback.dat is preferred to the record.dat
    // still in the folder. It can also follow another playback without a Shutdown between them.
    void StartPlayback(const std::string& bytes)
    {
        Write("playback.dat", bytes);
        CInputRecording::Init();
        ASSERT_EQ(CInputRecording::Mode, CInputRecording::MODE_PLAYBACK);
    }

    // Sets the two things the sync checksum takes from a ped, its position and its model. The
    // fixture keeps the pointer and deletes the ped, so a test must not.
    CPed* PedAt(const CVector& at, int16_t model)
    {
        CPed* ped = new CPed(4);
        ped->modelIndex = model;
        ped->matrix.position = at;
        mPeds.push_back(ped);
        return ped;
    }
    // The counterpart of PedAt for vehicles; the fixture owns the result here too.
    CVehicle* VehicleAt(const CVector& at, int16_t model)
    {
        CVehicle* vehicle = new CVehicle(VEHICLE_CREATION_MISSION);
        vehicle->modelIndex = model;
        vehicle->matrix.position = at;
        mVehicles.push_back(vehicle);
        return vehicle;
    }

    test::TempFolder mFolder;
    std::vector<CPed*> mPeds;
    std::vector<CVehicle*> mVehicles;
};

// A change is a field index and the low byte of its new value: {1, 0x80} puts LeftStickY at -128.
// A pad left out has no changes in the record.
RecordedFrame Record(float step, uint32_t time, std::vector<RecordedChange> pad0 = {},
                     std::vector<RecordedChange> pad1 = {})
{
    RecordedFrame frame;
    frame.step = step;
    frame.time = time;
    frame.pad0 = std::move(pad0);
    frame.pad1 = std::move(pad1);
    return frame;
}

// Stands for the end of a recording inside the file; records placed after it must not be played.
RecordedFrame EndMark()
{
    RecordedFrame frame;
    frame.endMark = true;
    return frame;
}

// Fields are named by pointer to member, and those not named keep the value of a pad at rest.
// PadWith({{&CPadState::LeftStickY, -128}}) is therefore a pad with nothing but that stick moved.
CPadState PadWith(std::initializer_list<std::pair<int16_t CPadState::*, int16_t>> values)
{
    CPadState state;
    for (const auto& [field, value] : values)
        state.*field = value;
    return state;
}

// A record of the recorder, read back field by field.
struct ReadRecord
{
    float step = 0.0f;
    uint32_t time = 0;
    // The numbers of changes on pad 0 and on pad 1. Each change takes two bytes, so pairs ends up
    // with 2 * (m + k) bytes.
    int m = 0, k = 0;
    uint16_t checksum = 0;
    std::vector<uint8_t> pairs;
    // Bytes the record takes in the file: head, changes and filler together.
    size_t size = 0;
};

// Walks the records one after another, since their sizes differ. The head is 12 bytes (step 4,
// time 4, two counts of 1, checksum 2), the changes follow at two bytes apiece, and an odd number
// of changes is followed by two zero bytes.
std::vector<ReadRecord> ReadRecords(const std::string& bytes)
{
    std::vector<ReadRecord> records;
    CBoundedReader in(bytes.data(), bytes.size());
    // A read past the end fails the reader and so ends the loop. The incomplete record is still
    // added to the list; the check after the loop is what reports the failure.
    while (in.Remaining() > 0 && !in.Failed()) {
        const size_t start = in.Position();
        ReadRecord record;
        record.step = in.F32();
        record.time = in.U32();
        record.m = in.U8();
        record.k = in.U8();
        record.checksum = in.U16();
        for (int i = 0; i < 2 * (record.m + record.k); ++i)
            record.pairs.push_back(in.U8());
        // The filler keeps record sizes a multiple of four: one change gives 12 + 2 + 2 = 16
        // bytes, and two changes give 16 without any.
        if ((record.m + record.k) % 2 != 0) {
            EXPECT_EQ(in.U16(), 0) << "filler";
        }
        record.size = in.Position() - start;
        records.push_back(record);
    }
    EXPECT_FALSE(in.Failed());
    return records;
}

}  // namespace

// ---- the level load's choice --------------------------------------------------------------------------

TEST_F(InputRecordingTest, TheLevelLoadPlaysBackPlaybackElseRecordsOverAnExistingRecordElseNeither)
{
    const std::string frame = test::WriteRecordedFrame(RecordedFrame{});
    struct Case
    {
        bool playback, record;
        int16_t mode;
    } cases[] = {
        {false, false, CInputRecording::MODE_OFF},
        {false, true, CInputRecording::MODE_RECORDING},
        {true, false, CInputRecording::MODE_PLAYBACK},
        {true, true, CInputRecording::MODE_PLAYBACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "playback " << c.playback << ", record " << c.record);
        // Both files are removed first, so that a case does not find what the one before it left
        // in the folder.
        os::RemoveFile(mFolder.Path("playback.dat").c_str());
        os::RemoveFile(mFolder.Path("record.dat").c_str());
        if (c.playback)
            Write("playback.dat", frame);
        if (c.record)
            Write("record.dat", "an old recording");
        CInputRecording::Init();
        EXPECT_EQ(CInputRecording::Mode, c.mode);
        CInputRecording::Shutdown();
        EXPECT_EQ(CInputRecording::Mode, CInputRecording::MODE_OFF);
        // Recording truncates the old file; a playback leaves it alone.
        if (c.record) {
            EXPECT_EQ(Read("record.dat"), c.mode == CInputRecording::MODE_RECORDING ? "" : "an old recording");
        }
        // Without a record.dat at the start, none with contents may appear. The recording case is
        // accepted by its mode, because its file has just been emptied and reads the same as a
        // missing one.
        EXPECT_EQ(!Read("record.dat").empty() || c.mode == CInputRecording::MODE_RECORDING, c.record);
    }
}

TEST_F(InputRecordingTest, TheFilesAreLookedForInTheGameFolderWhereverTheCurrentFolderIs)
{
    mFolder.MakeFolder("DATA");
    Write("record.dat", "");
    // The current folder is now DATA, while record.dat lies one level above it. Init must still
    // find that file.
    CFileAccess::SetDir("DATA");
    CInputRecording::Init();
    EXPECT_EQ(CInputRecording::Mode, CInputRecording::MODE_RECORDING);
    Frame();
    // One frame without pad changes is a bare record head, 12 bytes.
    EXPECT_EQ(Recorded().size(), 12u);
    EXPECT_TRUE(Read("DATA/record.dat").empty());
}

// ---- pad changes as bytes -----------------------------------------------------------------------------

TEST_F(InputRecordingTest, ChangesAreEncodedAsIndexAndLowByteAndDecodeSignedForTheSticksOnly)
{
    // Each case encodes the step from before to after, compares the bytes, then decodes them. Only
    // the low byte is kept: 200 is 0xC8, which a stick reads back as 200 - 256 = -56 and a button
    // as 200; 300 is 0x12C, so a button comes back as 0x2C = 44. Fields 0 to 3 are the sticks.
    struct Case
    {
        const char* what;
        CPadState before, after;
        // The order of the pairs matters to the comparison and does not follow the indices
        // throughout: the shoulder buttons are written as 4, 6, 5.
        std::vector<uint8_t> bytes;
        CPadState decoded;  // `before` with the bytes decoded into it
    } cases[] = {
        {"no change", PadWith({{&CPadState::LeftStickX, 40}}), PadWith({{&CPadState::LeftStickX, 40}}), {},
         PadWith({{&CPadState::LeftStickX, 40}})},
        {"stick pushed left", CPadState(), PadWith({{&CPadState::LeftStickX, -128}}), {0, 0x80},
         PadWith({{&CPadState::LeftStickX, -128}})},
        {"stick back to rest", PadWith({{&CPadState::RightStickY, 100}}), CPadState(), {3, 0}, CPadState()},
        {"right shoulder 1 goes before left shoulder 2",
         CPadState(),
         PadWith({{&CPadState::LeftShoulder2, 255}, {&CPadState::RightShoulder1, 255}, {&CPadState::LeftShoulder1, 255}}),
         {4, 255, 6, 255, 5, 255},
         PadWith({{&CPadState::LeftShoulder2, 255}, {&CPadState::RightShoulder1, 255}, {&CPadState::LeftShoulder1, 255}})},
        {"the last recorded field, the talk button never",
         CPadState(),
         PadWith({{&CPadState::RightStickPress, 255}, {&CPadState::NetworkTalk, 255}}),
         {19, 255},
         PadWith({{&CPadState::RightStickPress, 255}})},
        {"a stick beyond a byte plays back changed", CPadState(), PadWith({{&CPadState::LeftStickY, 200}}), {1, 0xC8},
         PadWith({{&CPadState::LeftStickY, -56}})},
        {"a button beyond a byte plays back changed", CPadState(), PadWith({{&CPadState::FaceButton2, 300}}), {15, 0x2C},
         PadWith({{&CPadState::FaceButton2, 44}})},
        {"a button's high byte is not a sign", CPadState(), PadWith({{&CPadState::Start, 200}}), {12, 200},
         PadWith({{&CPadState::Start, 200}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        CBoundedWriter out(bytes);
        // The return value counts pairs, not bytes; it is what goes into the record's head and
        // what decoding needs to know where to stop.
        EXPECT_EQ(CInputRecording::EncodePadState(out, c.before, c.after), static_cast<int32_t>(c.bytes.size() / 2));
        EXPECT_EQ(bytes, c.bytes);

        // Decoding starts from the earlier state because the bytes hold changed fields alone; the
        // others must keep what they had.
        CPadState state = c.before;
        CBoundedReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(CInputRecording::DecodePadState(in, static_cast<int32_t>(bytes.size() / 2), state));
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(state, c.decoded);
    }
}

TEST_F(InputRecordingTest, DecodingPassesOverAPairOfAFieldPadsDoNotHaveAndStopsAtTheEndOfTheBytes)
{
    test::TraceCapture traces;
    // Four pairs, of which indices 20 and 255 lie past the last recorded field, 19. Those two are
    // skipped with a trace each, while 1 gets 0xF0 = 240 - 256 = -16 and 14 gets 255.
    const uint8_t bytes[] = {20, 7, 1, 0xF0, 255, 1, 14, 255};
    CPadState state;
    CBoundedReader in(bytes, sizeof(bytes));
    EXPECT_TRUE(CInputRecording::DecodePadState(in, 4, state));
    EXPECT_EQ(state, PadWith({{&CPadState::LeftStickY, -16}, {&CPadState::FaceButton1, 255}}));
    EXPECT_EQ(traces.Traces().size(), 2u);

    CPadState cut;
    // Starts at the second pair and holds three bytes: the pair 1, 0xF0 and a lone index. The
    // whole pair stays applied although the call returns false.
    CBoundedReader short_(bytes + 2, 3);
    EXPECT_FALSE(CInputRecording::DecodePadState(short_, 2, cut));
    EXPECT_EQ(cut, PadWith({{&CPadState::LeftStickY, -16}}));
}

// ---- recording ----------------------------------------------------------------------------------------

TEST_F(InputRecordingTest, EachFrameIsOneRecordOfItsStepTimeChecksumAndThePadChangesSinceTheLast)
{
    StartRecording();
    const CPadState walking = PadWith({{&CPadState::LeftStickY, -128}});
    const CPadState walkingAndHorn = PadWith({{&CPadState::LeftStickY, -128}, {&CPadState::LeftStickPress, 255}});
    const CPadState threeOn = PadWith({{&CPadState::LeftStickY, -128}, {&CPadState::FaceButton3, 255}, {&CPadState::DPadUp, 255}});
    Frame(CPadState(), 1.0f, 1000);  // nothing changed
    Frame(walking, 1.5f, 1030);      // one change on pad 0
    Frame(walking, 1.5f, 1060);      // held: not recorded again
    Frame(walkingAndHorn, 0.5f, 1070);
    Frame(walking, 0.5f, 1080);      // changed back: recorded again
    Frame(threeOn, 3.0f, 1140);      // two more, the stick kept
    Frame(CPadState(), 1.0f, 1160);  // three back to rest

    const std::vector<ReadRecord> records = ReadRecords(Recorded());
    ASSERT_EQ(records.size(), 7u);
    // Going back to rest is a change like any other, with the value 0, as in {18, 0}. The sizes
    // follow from the number of changes: three of them make 12 + 6 + 2 = 20 bytes.
    struct Want
    {
        float step;
        uint32_t time;
        int m;
        std::vector<uint8_t> pairs;
        size_t size;
    } want[] = {
        {1.0f, 1000, 0, {}, 12},
        {1.5f, 1030, 1, {1, 0x80}, 16},
        {1.5f, 1060, 0, {}, 12},
        {0.5f, 1070, 1, {18, 255}, 16},
        {0.5f, 1080, 1, {18, 0}, 16},
        {3.0f, 1140, 2, {8, 255, 16, 255}, 16},
        {1.0f, 1160, 3, {1, 0, 8, 0, 16, 0}, 20},
    };
    // The count asserted above keeps the index within the table of wanted records.
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].step, want[i].step);
        EXPECT_EQ(records[i].time, want[i].time);
        EXPECT_EQ(records[i].m, want[i].m);
        EXPECT_EQ(records[i].k, 0);  // pad 1 receives no input
        EXPECT_EQ(records[i].pairs, want[i].pairs);
        EXPECT_EQ(records[i].size, want[i].size);
        EXPECT_EQ(records[i].checksum, 0);  // empty pools
    }
}

TEST_F(InputRecordingTest, ASecondLevelLoadWhileRecordingStartsTheFileAfreshWithNothingOfTheFirst)
{
    StartRecording();
    for (uint32_t frame = 0; frame < 50; ++frame)
        Frame(PadWith({{&CPadState::LeftStickX, static_cast<int16_t>(frame)}}), 1.0f, frame * 20);
    CInputRecording::Init();  // the next level load, the first recording's bytes still buffered
    EXPECT_EQ(CInputRecording::Mode, CInputRecording::MODE_RECORDING);
    // The first recording ended with LeftStickX at 49. Were that state carried over, this frame at
    // rest would record one change back to 0.
    Frame(CPadState(), 2.0f, 77);
    const std::vector<ReadRecord> records = ReadRecords(Recorded());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].time, 77u);
    EXPECT_EQ(records[0].m, 0);  // taken against a pad at rest, as the new level starts
}

TEST_F(InputRecordingTest, AFailedWriteClosesTheRecordingAndStopsIt)
{
    // Writes to /dev/full fail for want of space although it opens normally, which gives a failure
    // in the middle of a recording. Systems without the device skip the test.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full to write to";
    ASSERT_EQ(symlink("/dev/full", mFolder.Path("record.dat").c_str()), 0);
    CInputRecording::Init();
    ASSERT_EQ(CInputRecording::Mode, CInputRecording::MODE_RECORDING);
    test::TraceCapture traces;
    int frames = 0;
    // Records are buffered, so the failure shows only when the buffer is written out, some frames
    // later. The stick alternates between 0 and 1 to add a change to the records and fill the
    // buffer sooner; the upper bound ends the loop if no write fails.
    while (CInputRecording::Mode == CInputRecording::MODE_RECORDING && frames < 100000) {
        Frame(PadWith({{&CPadState::LeftStickX, static_cast<int16_t>(frames % 2)}}));
        ++frames;
    }
    EXPECT_EQ(CInputRecording::Mode, CInputRecording::MODE_OFF);
    EXPECT_TRUE(traces.HasTrace("InputRecording: writing record.dat failed; the recording ends\n"));
    Frame();  // nothing more is written or traced
    // The one trace is that of the failed write; the frame after it has added none.
    EXPECT_EQ(traces.Traces().size(), 1u);
}

// ---- playback -----------------------------------------------------------------------------------------

TEST_F(InputRecordingTest, ARecordedRunPlaysBackItsPadsStepsAndTimesAndAHeldButtonStaysHeld)
{
    StartRecording();
    const CPadState gas = PadWith({{&CPadState::FaceButton3, 255}, {&CPadState::LeftStickX, -64}});
    std::vector<CPadState> pads;
    // Rest in the first and last frame, the same two controls held from 1 to 30. The held frames
    // have no changes in the file, so the playback itself has to carry the button over.
    for (int frame = 0; frame < 32; ++frame)
        pads.push_back(frame == 0 || frame == 31 ? CPadState() : gas);
    for (size_t frame = 0; frame < pads.size(); ++frame)
        Frame(pads[frame], 0.25f * static_cast<float>(frame + 1), 5000 + 33 * static_cast<uint32_t>(frame));
    const std::string recording = Recorded();
    // Frame 0 has no changes (12 bytes), frame 1 presses two controls (12 + 4 = 16), the 29 frames
    // from 2 to 30 hold them (12 each), and frame 31 lets both go (16).
    ASSERT_EQ(recording.size(), 12u + 16u + 29 * 12u + 16u);

    StartPlayback(recording);
    test::TraceCapture traces;
    CPad& pad = *CPad::ForIndex(0);
    for (size_t frame = 0; frame < pads.size(); ++frame) {
        SCOPED_TRACE(frame);
        CPad::UpdatePads();
        CPad::ForIndex(0)->NewState = PadWith({{&CPadState::Start, 255}});  // what the devices say is not heard
        // A value that is not in the recording, so the check below shows that the step was
        // replaced by the recorded one.
        CTimer::timeStep = 99.0f;
        CInputRecording::Update();
        EXPECT_EQ(pad.NewState, pads[frame]);
        EXPECT_EQ(pad.GetAccelerate() != 0, frame >= 1 && frame <= 30);
        // Multiples of 0.25 this small are exact as floats, so they can be compared with plain
        // equality.
        EXPECT_EQ(CTimer::timeStep, 0.25f * static_cast<float>(frame + 1));
        EXPECT_EQ(CTimer::timeInMilliseconds, 5000 + 33 * frame);
    }
    EXPECT_FALSE(traces.HasTrace(kOutOfSync));
    EXPECT_TRUE(traces.Traces().empty());
}

TEST_F(InputRecordingTest, AtTheEndPadZeroIsClearedEveryFrameAndPadOneKeepsItsLastValues)
{
    // 0x90 is 144, read as a signed stick value: 144 - 256 = -112.
    const RecordedChange stickLeft{0, 0x90};
    const RecordedChange cross{14, 255};
    struct Case
    {
        const char* what;
        // The second case has a further record after the end mark, with time 90. Were it played,
        // the timer would not keep the 1234 set in the loop below.
        std::vector<RecordedFrame> frames;
    } cases[] = {
        {"the file's end", {Record(1.0f, 40, {stickLeft}, {cross})}},
        {"an end mark in the file",
         {Record(1.0f, 40, {stickLeft}, {cross}), EndMark(), Record(1.0f, 90)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartPlayback(test::WriteRecording(c.frames));
        test::TraceCapture traces;
        // Plays the single record, so that both pads have something on them when the end comes.
        Frame();
        EXPECT_EQ(CPad::ForIndex(0)->NewState.LeftStickX, -112);
        EXPECT_EQ(CPad::ForIndex(1)->NewState.FaceButton1, 255);
        for (int frame = 0; frame < 3; ++frame) {
            CPad::UpdatePads();
            // Pad 0 gets a fresh button from the devices on each pass, which must be cleared on
            // each pass and not just once.
            CPad::ForIndex(0)->NewState = PadWith({{&CPadState::Select, 255}});
            CTimer::timeInMilliseconds = 1234;
            CInputRecording::Update();
            EXPECT_EQ(CPad::ForIndex(0)->NewState, CPadState());
            EXPECT_EQ(CPad::ForIndex(1)->NewState, PadWith({{&CPadState::FaceButton1, 255}}));
            EXPECT_EQ(CTimer::timeInMilliseconds, 1234u);  // the timer's own from here on
        }
        EXPECT_TRUE(traces.Traces().empty());  // an end, not a fault
        // Reaching the end does not switch the mode off; pad 0 stays out of the player's hands
        // until the next Init or Shutdown.
        EXPECT_EQ(CInputRecording::Mode, CInputRecording::MODE_PLAYBACK);
    }
}

TEST_F(InputRecordingTest, ABadRecordEndsThePlaybackAsTheEndMarkDoesWithATrace)
{
    // A record with one change takes 16 bytes, so the bad record after it starts at byte 16, the
    // position named in the traces.
    const RecordedFrame good = Record(1.0f, 20, {{1, 0x80}});
    const std::string goodBytes = test::WriteRecordedFrame(good);
    // Twenty bytes: head 12, changes 6, filler 2. Cut to 16 it lacks the third change; cut to 18
    // it has its changes but not the filler, which is refused as well.
    const std::string withThreeChanges = test::WriteRecordedFrame(Record(1.0f, 40, {{0, 1}, {2, 2}, {3, 3}}));
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* trace;
    } cases[] = {
        {"a head cut short", goodBytes + std::string(10, '\0'), "a record's head runs past the data at byte 16"},
        {"changes cut short", goodBytes + withThreeChanges.substr(0, 16),
         "a record's changes run past the data at byte 16"},
        {"the filler cut off", goodBytes + withThreeChanges.substr(0, 18),
         "a record's changes run past the data at byte 16"},
        {"a step that is not a number", goodBytes + test::WriteRecordedFrame(Record(std::nanf(""), 40)),
         "a record's time step is not a finite step at byte 16"},
        {"an endless step",
         goodBytes + test::WriteRecordedFrame(Record(std::numeric_limits<float>::infinity(), 40)),
         "a record's time step is not a finite step at byte 16"},
        {"a negative step", goodBytes + test::WriteRecordedFrame(Record(-1.0f, 40)),
         "a record's time step is not a finite step at byte 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartPlayback(c.bytes);
        test::TraceCapture traces;
        Frame();
        EXPECT_EQ(CPad::ForIndex(0)->NewState.LeftStickY, -128);
        EXPECT_EQ(CTimer::timeInMilliseconds, 20u);
        for (int frame = 0; frame < 2; ++frame) {
            // The values passed in tell the two apart: the pad is put to rest, while step and time
            // remain those of the frame, so nothing of the bad record reaches the timer.
            Frame(PadWith({{&CPadState::LeftStickY, 50}}), 1.0f, 500);
            EXPECT_EQ(CPad::ForIndex(0)->NewState, CPadState());
            EXPECT_EQ(CTimer::timeInMilliseconds, 500u);
            EXPECT_EQ(CTimer::timeStep, 1.0f);
        }
        // The whole list is compared, so the fault must be traced once and not again in the second
        // frame after it.
        EXPECT_EQ(traces.Traces(),
                  std::vector<std::string>{std::string("InputRecording: ") + c.trace + " of playback.dat; the playback ends\n"});
    }
}

TEST_F(InputRecordingTest, ALongerFileIsPlayedBackToWhereTheEndMarkStillFits)
{
    // 12,500 records of 12 bytes: 150,000 bytes, of which 149,991 are read, 12,499 whole records.
    std::vector<RecordedFrame> frames;
    for (uint32_t i = 0; i < 12500; ++i)
        frames.push_back(Record(1.0f, i));
    // The capture begins before Init runs, because the trace about the file's length comes from
    // there.
    test::TraceCapture traces;
    StartPlayback(test::WriteRecording(frames));
    EXPECT_TRUE(traces.HasTrace("InputRecording: playback.dat is longer than 149991 bytes; played back to there\n"));
    for (uint32_t i = 0; i < 12499; ++i) {
        // The time passed in occurs in no record, so it shows up below as soon as the playback
        // stops setting the timer.
        Frame(CPadState(), 1.0f, 999999);
        ASSERT_EQ(CTimer::timeInMilliseconds, i);
    }
    // The 12,499 records end at byte 149,988, which leaves 3 of the bytes read, too few for a head
    // of 12.
    Frame(CPadState(), 1.0f, 999999);
    EXPECT_EQ(CTimer::timeInMilliseconds, 999999u);
    EXPECT_TRUE(traces.HasTrace("InputRecording: a record's head runs past the data at byte 149988 of playback.dat; "
                                "the playback ends\n"));

    // A file the block holds with its end mark plays back whole and ends without a fault.
    frames.resize(12499);
    StartPlayback(test::WriteRecording(frames));
    traces.Clear();
    // One frame more than there are records, so that the last one meets the end and leaves the
    // timer alone.
    for (uint32_t i = 0; i < 12500; ++i)
        Frame(CPadState(), 1.0f, 999999);
    EXPECT_EQ(CTimer::timeInMilliseconds, 999999u);
    EXPECT_TRUE(traces.Traces().empty());
}

// ---- the sync checksum --------------------------------------------------------------------------------

TEST_F(InputRecordingTest, TheChecksumFoldsThePositionsAndModelsOfEveryPedAndVehicle)
{
    // Empty pools give 0, which is also the checksum expected of the records made without peds or
    // vehicles.
    EXPECT_EQ(CInputRecording::ComputeSyncChecksum(), 0);
    // (1, 2, 3) model 5: 3F800000 ^ 40000000 ^ 40400000 ^ 5 = 3FC00005.
    CPed* ped = PedAt(CVector(1.0f, 2.0f, 3.0f), 5);
    // The 32-bit result is folded by combining its upper half with its lower: 0x3FC0 ^ 0x0005 =
    // 0x3FC5.
    EXPECT_EQ(CInputRecording::ComputeSyncChecksum(), static_cast<uint16_t>(0x3FC00005u ^ 0x3FC0u));
    // (-1, 0.5, 0) model -1 (sign-extended): BF800000 ^ 3F000000 ^ 0 ^ FFFFFFFF = 7F7FFFFF.
    VehicleAt(CVector(-1.0f, 0.5f, 0.0f), -1);
    const uint32_t both = 0x3FC00005u ^ 0x7F7FFFFFu;
    // Ped and vehicle go into one value before the fold: both is 0x40BFFFFA, and 0x40BF ^ 0xFFFA =
    // 0xBF45.
    EXPECT_EQ(CInputRecording::ComputeSyncChecksum(), static_cast<uint16_t>(both ^ (both >> 16)));
    // A second ped where the first stands, of the same model, takes it out again.
    PedAt(CVector(1.0f, 2.0f, 3.0f), 5);
    // Equal values cancel under exclusive or, so the vehicle's part is left: 0xFFFF ^ 0x7F7F =
    // 0x8080.
    EXPECT_EQ(CInputRecording::ComputeSyncChecksum(), static_cast<uint16_t>(0x7F7FFFFFu ^ 0x7F7Fu));
    ped->matrix.position.z = 3.5f;
    // Moving z from 3 to 3.5 changes its bits from 40400000 to 40600000. The two peds no longer
    // cancel, and the checksum becomes 0x8080 ^ 0x0020 = 0x80A0.
    EXPECT_NE(CInputRecording::ComputeSyncChecksum(), static_cast<uint16_t>(0x7F7FFFFFu ^ 0x7F7Fu));
}

TEST_F(InputRecordingTest, APlaybackThatDriftsFromTheRecordedPositionsSaysSoEachDriftingFrame)
{
    CPed* ped = PedAt(CVector(10.0f, 20.0f, 1.0f), 3);
    StartRecording();
    for (int frame = 0; frame < 4; ++frame) {
        // The position is set before Frame, as the checksum is taken from the pools while the
        // frame is recorded.
        ped->matrix.position.x = 10.0f + static_cast<float>(frame);
        Frame();
    }
    const std::string recording = Recorded();

    StartPlayback(recording);
    test::TraceCapture traces;
    const float drifted[] = {10.0f, 11.5f, 12.5f, 13.0f};  // frames 1 and 2 off the recorded run
    for (const float x : drifted) {
        ped->matrix.position.x = x;
        Frame();
    }
    // Two messages for four frames: each frame is compared with its own record, so the last one,
    // back at 13, is in step again.
    EXPECT_EQ(traces.Traces(), (std::vector<std::string>{kOutOfSync, kOutOfSync}));
}
