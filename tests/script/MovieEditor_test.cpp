// The scene editor: the command menu's wrap, the commands recorded from pad 1, the five actors and
// the full list refused, a model waited for, the movie file's round trip and the files it refuses,
// and the playback: a Goto (wait) within reach, the records it skips, a Kill whose target is gone;
// the next model of a kind.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "peds/Population.h"
#include "platform/os/Files.h"
#include "script/MovieEditor.h"
#include "support/MovieFileWriter.h"
#include "support/PadFixture.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "support/WorldScope.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"

namespace {

using Button = int16_t CPadState::*;
// The buttons are pointers to members of CPadState, so that Frame can take a list of them and
// press each in whichever state it is building.
constexpr Button kUp = &CPadState::DPadUp;
constexpr Button kDown = &CPadState::DPadDown;
// One button has several uses: it starts the command chosen in the menu, confirms each pick within
// it, and leaves a playback that has run out.
constexpr Button kConfirm = &CPadState::FaceButton2;
constexpr Button kCancel = &CPadState::FaceButton4;
// The shoulder buttons step through whatever the running command is choosing, such as a model, an
// actor or a weapon.
constexpr Button kPrevious = &CPadState::LeftShoulder1;
constexpr Button kNext = &CPadState::RightShoulder1;

constexpr int32_t kPedModel = 7;
// Id 8 between the two ped models stays unregistered, so stepping from one to the other has to
// pass over a gap.
constexpr int32_t kOtherPedModel = 9;
constexpr int32_t kCarModel = 101;
constexpr int32_t kBoatModel = 104;

// Drives the editor as its user does: the state of pad 1 is written by hand, CMovieEditor::Process
// runs one frame at a time, and the static records, actors and traces are read back. The helpers
// build on each other, from Frame to Tap, Start and Place. Files go to a temporary folder, and the
// few models needed are registered and marked as loaded instead of being read from disk.
class MovieEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorld.Started());
        mFolder.MakeFolder("DATA");
        // The temporary folder becomes the current one, so that DATA/movie.dat is saved and loaded
        // there and mFolder can look at the same file.
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
        test::ResetPadsAndWhatTheyRead();
        CTimer::timeStep = 1.0f;
        CModelStreamer::Init();
        for (int32_t model : {kPedModel, kOtherPedModel}) {
            CPedModelInfo* info = CModelInfoStore::AddPedModel(model);
            ASSERT_NE(info, nullptr);
            info->pedType = PEDTYPE_CIVMALE;
            // The editor makes a ped only when its model counts as loaded, so the state is set by
            // hand. It comes after the streamer's Init.
            MarkLoaded(model);
        }
        CVehicleModelInfo* car = CModelInfoStore::AddVehicleModel(kCarModel);
        ASSERT_NE(car, nullptr);
        car->vehicleKind = VEHICLE_KIND_CAR;
        MarkLoaded(kCarModel);
        // The boat is registered but not marked as loaded. It serves the search for the next
        // model, which goes by kind and does not ask for a loaded one.
        CVehicleModelInfo* boat = CModelInfoStore::AddVehicleModel(kBoatModel);
        ASSERT_NE(boat, nullptr);
        boat->vehicleKind = VEHICLE_KIND_BOAT;
        CMovieEditor::Init();
        CMovieEditor::ResetMovie();
        CMovieEditor::cursor = CVector(10.0f, 20.0f, 1.0f);
    }

    void TearDown() override
    {
        CMovieEditor::ResetMovie();
        CMovieEditor::Shutdown();
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        test::ResetPadsAndWhatTheyRead();
        CFileAccess::Shutdown();
        CTimer::Initialise();
    }

    // Sets the state alone; no model data is behind it, which is enough for the editor's test of
    // whether it may go on.
    static void MarkLoaded(int32_t model) { CModelStreamer::records[model].loadState = STREAMSTATE_LOADED; }

    // One frame of the editor with these buttons of pad 1 held.
    static void Frame(std::initializer_list<Button> held = {})
    {
        CPad& pad = *CPad::ForIndex(1);
        // The last frame's state moves into OldState before the new one is built. A button held in
        // two frames running is therefore down in both states and is not a new press.
        pad.OldState = pad.NewState;
        pad.NewState = CPadState();
        // Starting from an empty state, 255 is a button fully down; whatever is not in the list
        // counts as released.
        for (Button button : held)
            pad.NewState.*button = 255;
        CMovieEditor::Process();
    }
    // Pressed for a frame, then let go for one.
    static void Tap(Button button)
    {
        // Without the empty second frame, two taps of the same button would look like one long
        // press. It also means that a Tap runs Process twice, which counts where a test follows
        // frames one by one.
        Frame({button});
        Frame();
    }
    // The menu walked to the command, which is started.
    static void Start(int32_t command)
    {
        // Walks straight up or down without using the wrap. The menu stands still while a command
        // runs, so this loop would never end if the previous command had not been confirmed or
        // cancelled.
        while (CMovieEditor::command != command)
            Tap(CMovieEditor::command < command ? kDown : kUp);
        Tap(kConfirm);
    }

    static const MovieCommand& Last() { return CMovieEditor::movie[CMovieEditor::movieCount - 1]; }

    // A new actor (or vehicle) at the point, recorded.
    static void Place(int32_t command, const CVector& at)
    {
        // The cursor is set before the command starts, and the place it holds at the confirm is
        // what gets recorded. Start presses the confirm button once to begin the command, the Tap
        // after it presses again to record.
        CMovieEditor::cursor = at;
        Start(command);
        Tap(kConfirm);
    }

    // "DATA\movie.dat" written with the bytes.
    void WriteMovie(const std::string& bytes) { mFolder.WriteFile("DATA/movie.dat", bytes); }

    // Members go in reverse order after TearDown: first the temporary folder, then the world whose
    // pools hold the peds and vehicles.
    test::WorldScope mWorld;
    test::TempFolder mFolder;
};

TEST_F(MovieEditorTest, TheMenuWrapsBetween1And23AndStandsWhileACommandRuns)
{
    const struct
    {
        int16_t from;
        Button button;
        // Both ends are crossed, 1 up to 23 and 23 down to 1; the other cases show the plain step,
        // including the one onto the last command.
        int16_t to;
    } cases[] = {{1, kUp, 23}, {23, kDown, 1}, {5, kUp, 4}, {5, kDown, 6}, {22, kDown, 23}};
    for (const auto& c : cases) {
        CMovieEditor::command = c.from;
        Tap(c.button);
        EXPECT_EQ(CMovieEditor::command, c.to) << c.from;
    }
    // This command keeps running until it is confirmed or cancelled, which gives a state in which
    // the menu must not move.
    CMovieEditor::command = CMovieEditor::POSITION_CAMERA;
    Tap(kConfirm);
    ASSERT_TRUE(CMovieEditor::commandRunning);
    Tap(kDown);
    EXPECT_EQ(CMovieEditor::command, CMovieEditor::POSITION_CAMERA);
    Tap(kCancel);
    EXPECT_FALSE(CMovieEditor::commandRunning);
    // A cancelled command leaves no record behind.
    EXPECT_EQ(CMovieEditor::movieCount, 0);
}

TEST_F(MovieEditorTest, EachConfirmedCommandRecordsItsFields)
{
    Place(CMovieEditor::NEW_ACTOR, CVector(10.0f, 20.0f, 1.0f));
    CPed* first = CMovieEditor::actors[0];
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->flags.usesCollision) << "collision is back once placed";
    EXPECT_FALSE(first->flags.isStatic);
    EXPECT_EQ(first->matrix.position.x, 10.0f);
    // The second actor takes the next model: the shoulder button swaps the ped being placed.
    CMovieEditor::cursor = CVector(14.0f, 20.0f, 1.0f);
    // Starting the command makes a ped of the current model at once; the shoulder button then
    // replaces it with one of the next model, and the confirm keeps it.
    Start(CMovieEditor::NEW_ACTOR);
    Tap(kNext);
    Tap(kConfirm);
    ASSERT_NE(CMovieEditor::actors[1], nullptr);
    EXPECT_EQ(CMovieEditor::actors[1]->modelIndex, kOtherPedModel);
    EXPECT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), 2) << "the first ped placed was replaced";
    Place(CMovieEditor::NEW_VEHICLE, CVector(0.0f, 30.0f, 1.0f));
    ASSERT_NE(CMovieEditor::vehicles[0], nullptr);

    // Three stages: the first confirm takes actor 0, two steps move the weapon from 1 to 3, and
    // the last confirm records it. The weapon's number is kept in the record's model field, hence
    // the 3 in the table below.
    Start(CMovieEditor::GIVE_WEAPON);  // actor 0 picked first
    Tap(kConfirm);
    Tap(kNext);
    Tap(kNext);
    Tap(kConfirm);
    CMovieEditor::cursor = CVector(-5.0f, 8.0f, 1.0f);
    Start(CMovieEditor::GOTO);
    Tap(kConfirm);
    // The order is carried out while editing as well as recorded, so the scene on screen follows
    // the list.
    EXPECT_EQ(first->m_nObjective, OBJ_GO_TO_POINT_ON_FOOT);
    Start(CMovieEditor::GET_IN_CAR);
    // The choice starts at actor 0, so one step reaches actor 1. The first confirm ends the choice
    // of actor and the second takes the vehicle.
    Tap(kNext);  // actor 1
    Tap(kConfirm);
    Tap(kConfirm);  // vehicle 0
    Start(CMovieEditor::KILL);
    Tap(kConfirm);  // actor 0
    Tap(kNext);     // second actor 1
    Tap(kConfirm);
    Start(CMovieEditor::WAIT);
    Tap(kConfirm);
    Start(CMovieEditor::POSITION_CAMERA);
    Tap(kConfirm);

    struct Expected
    {
        // The slots are indices into the editor's actors and vehicles. A slot the command does not
        // use has to be -1, while an unused model stays 0.
        int32_t command;
        CVector position;
        int16_t actor, secondActor, vehicle, model;
    };
    const Expected expected[] = {
        {1, CVector(10.0f, 20.0f, 1.0f), 0, -1, -1, kPedModel},
        {1, CVector(14.0f, 20.0f, 1.0f), 1, -1, -1, kOtherPedModel},
        {5, CVector(0.0f, 30.0f, 1.0f), -1, -1, 0, kCarModel},
        {9, CVector(), 0, -1, -1, 3},
        {10, CVector(-5.0f, 8.0f, 1.0f), 0, -1, -1, 0},
        {12, CVector(), 1, -1, 0, 0},
        {14, CVector(), 0, 1, -1, 0},
        {16, CVector(), 0, -1, -1, 0},
    };
    // Eight records are in the table and the ninth, the camera's, is checked apart because its
    // values come from the active view and not from the cursor.
    ASSERT_EQ(CMovieEditor::movieCount, 9);
    for (size_t i = 0; i < std::size(expected); i++) {
        SCOPED_TRACE(i);
        const MovieCommand& got = CMovieEditor::movie[i];
        EXPECT_EQ(got.command, expected[i].command);
        EXPECT_EQ(got.position.x, expected[i].position.x);
        EXPECT_EQ(got.position.y, expected[i].position.y);
        EXPECT_EQ(got.actor, expected[i].actor);
        EXPECT_EQ(got.secondActor, expected[i].secondActor);
        EXPECT_EQ(got.vehicle, expected[i].vehicle);
        EXPECT_EQ(got.model, expected[i].model);
    }
    // The camera's place and what it looks along.
    const MovieCommand& shot = CMovieEditor::movie[8];
    EXPECT_EQ(shot.command, 17);
    const CCameraView& view = TheCamera.GetActiveView();
    EXPECT_EQ(shot.position.x, view.source.x);
    // Only a length above zero is asked for, since the direction depends on where the camera
    // happens to look.
    EXPECT_GT(shot.cameraOffset.Magnitude(), 0.0f);
}

TEST_F(MovieEditorTest, NewActorIsRefusedAtFiveAndWaitsForItsModel)
{
    // Undoes the mark from SetUp, so that the command has to wait for a model.
    CModelStreamer::records[kPedModel].loadState = STREAMSTATE_NOT_LOADED;
    Start(CMovieEditor::NEW_ACTOR);
    Frame();
    EXPECT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), 0) << "nothing while the model loads";
    EXPECT_NE(CModelStreamer::records[kPedModel].loadState, STREAMSTATE_NOT_LOADED) << "the model is asked for";
    // Stands in for the streamer finishing its work. The command is still running, and the next
    // frame makes the ped without another press.
    MarkLoaded(kPedModel);
    Frame();
    EXPECT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), 1);
    Tap(kConfirm);
    // Starts at 1 because the actor that waited for its model is already placed; four more make
    // five.
    for (int i = 1; i < CMovieEditor::kMaxActors; i++)
        Place(CMovieEditor::NEW_ACTOR, CVector(float(i), 0.0f, 1.0f));
    ASSERT_EQ(CMovieEditor::actorCount, 5);

    test::TraceCapture traces;
    Start(CMovieEditor::NEW_ACTOR);
    Frame();
    // The refusal ends the command by itself, so the menu is free again without a cancel.
    EXPECT_FALSE(CMovieEditor::commandRunning);
    EXPECT_EQ(CMovieEditor::movieCount, 5);
    EXPECT_TRUE(traces.HasTrace("CMovieEditor: five actors already: \"New Actor\" is refused\n"));
    // Cancelled, the ped being placed goes.
    Start(CMovieEditor::NEW_VEHICLE);
    // The vehicle being placed already takes a pool slot, but vehicleCount rises only with the
    // confirm. Cancelling therefore has to delete it without lowering the count.
    ASSERT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), 1);
    Tap(kCancel);
    EXPECT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), 0);
    EXPECT_EQ(CMovieEditor::vehicleCount, 0);
}

TEST_F(MovieEditorTest, WithTwentyRecordsACommandThatWouldRecordIsRefused)
{
    Place(CMovieEditor::NEW_ACTOR, CVector());
    // The actor took the first record, so the loop adds 19 waits to reach the limit of 20. The
    // waits need an actor to name, which is why one is placed first.
    for (int i = 1; i < CMovieEditor::kMaxCommands; i++) {
        Start(CMovieEditor::WAIT);
        Tap(kConfirm);
    }
    ASSERT_EQ(CMovieEditor::movieCount, 20);
    test::TraceCapture traces;
    // Away from the actor at the origin, so that a walk ordered in spite of the refusal would show
    // in its objective.
    CMovieEditor::cursor = CVector(50.0f, 0.0f, 1.0f);
    Start(CMovieEditor::GOTO);
    Tap(kConfirm);
    EXPECT_EQ(CMovieEditor::movieCount, 20);
    EXPECT_NE(CMovieEditor::actors[0]->m_nObjective, OBJ_GO_TO_POINT_ON_FOOT) << "not carried out either";
    EXPECT_TRUE(traces.HasTrace("CMovieEditor: the movie holds 20 commands; \"Goto\" is refused\n"));
}

TEST_F(MovieEditorTest, AMovieSavedAndLoadedKeepsEveryByteOfItsFloats)
{
    // Floats whose bytes hold a carriage return and line feed, and an end-of-file mark.
    const float awkward = std::bit_cast<float>(0x410D0A1Au);
    MovieCommand& placed = CMovieEditor::movie[0];
    placed.command = CMovieEditor::NEW_ACTOR;
    // Stored low byte first, 0x410D0A1A is 1A 0A 0D 41 and 0x0A0D0A0D is 0D 0A 0D 0A. A file
    // opened in text mode could change the line ends or stop at the 1A, so this fails unless both
    // saving and loading are binary.
    placed.position = CVector(awkward, std::bit_cast<float>(0x0A0D0A0Du), -3.5f);
    placed.actor = 0;
    placed.model = kPedModel;
    MovieCommand& walk = CMovieEditor::movie[1];
    walk.command = CMovieEditor::GOTO;
    walk.position = CVector(1.0f, awkward, 2.0f);
    walk.actor = 0;
    MovieCommand& wait = CMovieEditor::movie[2];
    wait.command = CMovieEditor::WAIT;
    wait.actor = 0;
    CMovieEditor::movieCount = 3;
    // Set to something other than 0, so that the check after SaveMovie shows the playback being
    // wound back.
    CMovieEditor::playbackIndex = 2;
    ASSERT_TRUE(CMovieEditor::SaveMovie());
    EXPECT_EQ(CMovieEditor::playbackIndex, 0);
    EXPECT_EQ(mFolder.ReadFile("DATA/movie.dat").size(), test::kMovieFileSize);
    EXPECT_TRUE(mFolder.ReadFile("DATA/movie.dat.tmp").empty()) << "no temporary file left";
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir()) << "the game folder again";
    // Our writer's bytes are the editor's.
    test::MovieRecord a{1, {awkward, std::bit_cast<float>(0x0A0D0A0Du), -3.5f}, {0, 0, 0}, 0, -1, -1, kPedModel};
    test::MovieRecord b{10, {1.0f, awkward, 2.0f}, {0, 0, 0}, 0, -1, -1, 0};
    test::MovieRecord c{16, {0, 0, 0}, {0, 0, 0}, 0, -1, -1, 0};
    EXPECT_EQ(mFolder.ReadFile("DATA/movie.dat"), test::WriteMovieFile({a, b, c}));

    CMovieEditor::ResetMovie();
    ASSERT_TRUE(CMovieEditor::LoadMovie());
    ASSERT_EQ(CMovieEditor::movieCount, 3);
    // Compared as bits, so that a difference in a single byte shows.
    EXPECT_EQ(std::bit_cast<uint32_t>(CMovieEditor::movie[0].position.x), 0x410D0A1Au);
    EXPECT_EQ(std::bit_cast<uint32_t>(CMovieEditor::movie[0].position.y), 0x0A0D0A0Du);
    EXPECT_EQ(CMovieEditor::movie[1].position.y, awkward);
    EXPECT_EQ(CMovieEditor::movie[2].command, CMovieEditor::WAIT);
    EXPECT_EQ(CMovieEditor::movie[3].actor, -1) << "records past the count as reset";
    EXPECT_EQ(CFileAccess::GetCurrentDir(), CFileAccess::GetRootDir());
}

TEST_F(MovieEditorTest, AShortOverCountedOrOutOfSlotFileIsRefusedWhole)
{
    // Valid in itself, so each case below is refused for the one thing that is wrong with it.
    test::MovieRecord good{16, {0, 0, 0}, {0, 0, 0}, 0, -1, -1, 0};
    test::MovieRecord slot5 = good;
    slot5.vehicle = 5;
    test::MovieRecord slotBelow = good;
    slotBelow.secondActor = -2;
    // The file has one fixed size whatever its count: a file with one record is 722 bytes, and
    // cutting it at 721 makes it short. The wrong counts come in files of the right size, so they
    // get as far as the check of the count; -1 is masked to 0xFFFF and read back as a signed
    // 16-bit number. Slot 5 stands in the second record, after a good one.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* trace;
    } cases[] = {
        {"short", test::WriteMovieFile({good}).substr(0, 721), "CMovieEditor: movie.dat holds 721 bytes, not 722: refused\n"},
        {"count 25", test::WriteMovieFile({good}, 25), "CMovieEditor: movie.dat counts 25 commands, outside 0..20: refused\n"},
        {"count -1", test::WriteMovieFile({good}, -1 & 0xFFFF),
         "CMovieEditor: movie.dat counts -1 commands, outside 0..20: refused\n"},
        {"slot 5", test::WriteMovieFile({good, slot5}), "CMovieEditor: movie.dat names slot 5, outside -1..4: refused\n"},
        {"slot -2", test::WriteMovieFile({slotBelow}), "CMovieEditor: movie.dat names slot -2, outside -1..4: refused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteMovie(c.bytes);
        CMovieEditor::movie[0].command = 3;  // loading resets the records first
        test::TraceCapture traces;
        EXPECT_FALSE(CMovieEditor::LoadMovie());
        // Nothing of the file is kept, not even the good record in front of the bad one.
        EXPECT_EQ(CMovieEditor::movieCount, 0);
        EXPECT_EQ(CMovieEditor::movie[0].command, 0);
        EXPECT_EQ(CMovieEditor::movie[0].actor, -1);
        EXPECT_TRUE(traces.HasTrace(c.trace));
    }
    // No file: the records stay as reset.
    std::remove(mFolder.Path("DATA/movie.dat").c_str());
    // Loading fails in the same quiet state as a refused file: no records and a count of 0.
    EXPECT_FALSE(CMovieEditor::LoadMovie());
    EXPECT_EQ(CMovieEditor::movieCount, 0);
}

TEST_F(MovieEditorTest, PlaybackMakesTheActorAndAGotoWaitEndsOnlyWithinFive)
{
    test::MovieRecord placed{1, {0.0f, 0.0f, 1.0f}, {0, 0, 0}, 0, -1, -1, kPedModel};
    test::MovieRecord walk{11, {10.0f, 0.0f, 1.0f}, {0, 0, 0}, 0, -1, -1, 0};
    test::MovieRecord wait{16, {0, 0, 0}, {0, 0, 0}, 0, -1, -1, 0};
    WriteMovie(test::WriteMovieFile({placed, walk, wait}));
    // The command is set directly instead of being walked to, and one Tap is enough to load the
    // file and leave the editing.
    CMovieEditor::command = CMovieEditor::PLAY_MOVIE;
    Tap(kConfirm);
    ASSERT_FALSE(CMovieEditor::editing);
    ASSERT_EQ(CMovieEditor::movieCount, 3);
    Frame();
    CPed* actor = CMovieEditor::actors[0];
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(CMovieEditor::playbackIndex, 1);
    Frame();
    EXPECT_EQ(actor->m_nObjective, OBJ_GO_TO_POINT_ON_FOOT);
    // The order is given in this frame but the record is not left behind: it is looked at again
    // each frame until the actor is near enough.
    EXPECT_EQ(CMovieEditor::playbackIndex, 1) << "10 away";
    // The test does not run the peds' own movement, so the actor is moved by hand. The goal is at
    // x = 10: from 4.9 it is 5.1 away, beyond the reach of 5, and from 5.5 it is 4.5 away, within
    // it.
    actor->matrix.position = CVector(4.9f, 0.0f, 1.0f);
    Frame();
    EXPECT_EQ(CMovieEditor::playbackIndex, 1) << "5.1 away";
    actor->matrix.position = CVector(5.5f, 0.0f, 1.0f);
    Frame();
    EXPECT_EQ(CMovieEditor::playbackIndex, 2) << "4.5 away";
    // The list played, face button 2 goes back to editing with the scene cleared.
    actor->ClearObjective();
    Frame();
    // The index now equals the count of three records, which marks the list as played to its end.
    EXPECT_EQ(CMovieEditor::playbackIndex, 3);
    Tap(kConfirm);
    EXPECT_TRUE(CMovieEditor::editing);
    EXPECT_EQ(CMovieEditor::actors[0], nullptr);
    EXPECT_EQ(CMovieEditor::movieCount, 3) << "the records stay";
}

TEST_F(MovieEditorTest, PlaybackSkipsWhatItCannotPlayAndAKillWhoseTargetIsGone)
{
    test::MovieRecord a{1, {0.0f, 0.0f, 1.0f}, {0, 0, 0}, 0, -1, -1, kPedModel};
    test::MovieRecord b{1, {4.0f, 0.0f, 1.0f}, {0, 0, 0}, 1, -1, -1, kPedModel};
    // The slot is a good one and the model exists, but it is a vehicle's; the next record has the
    // same mistake the other way round.
    test::MovieRecord carAsActor{1, {0, 0, 1.0f}, {0, 0, 0}, 2, -1, -1, kCarModel};
    test::MovieRecord pedAsVehicle{5, {0, 0, 1.0f}, {0, 0, 0}, -1, -1, 0, kPedModel};
    test::MovieRecord unknown{30, {0, 0, 0}, {0, 0, 0}, 0, -1, -1, 0};
    // The last field carries the weapon for this command, and 12 is the first number past the
    // highest allowed.
    test::MovieRecord badWeapon{9, {0, 0, 0}, {0, 0, 0}, 0, -1, -1, 12};
    test::MovieRecord kill{14, {0, 0, 0}, {0, 0, 0}, 0, 1, -1, 0};
    // Slot 3 lies within the range that loading accepts, so the file is not refused; that nobody
    // stands there is found out only during playback.
    test::MovieRecord emptySlot{16, {0, 0, 0}, {0, 0, 0}, 3, -1, -1, 0};
    // The order matters: the traces name each record by its place in this list, counted from 0.
    WriteMovie(test::WriteMovieFile({a, b, carAsActor, pedAsVehicle, unknown, badWeapon, kill, emptySlot}));
    CMovieEditor::command = CMovieEditor::PLAY_MOVIE;
    Tap(kConfirm);
    // One record is played a frame, so these two frames make both actors and stop before the first
    // record that has to be skipped.
    Frame();
    Frame();
    ASSERT_NE(CMovieEditor::actors[1], nullptr);
    // The target goes before the Kill is played.
    CPopulation::RemovePed(CMovieEditor::actors[1]);
    EXPECT_EQ(CMovieEditor::actors[1], nullptr) << "a watched slot";
    test::TraceCapture traces;
    for (int i = 0; i < 6; i++)
        Frame();
    // Two records were played and six skipped, one a frame. A skipped record moves the index on
    // like any other, so a bad one cannot hold up the playback.
    EXPECT_EQ(CMovieEditor::playbackIndex, 8);
    EXPECT_EQ(CMovieEditor::actors[2], nullptr);
    EXPECT_EQ(CMovieEditor::vehicles[0], nullptr);
    for (const char* trace : {"CMovieEditor: command 2 of the movie (1) is skipped: not a ped model, or no slot\n",
                              "CMovieEditor: command 3 of the movie (5) is skipped: not a vehicle model, or no slot\n",
                              "CMovieEditor: command 4 of the movie (30) is skipped: not a command of a movie\n",
                              "CMovieEditor: command 5 of the movie (9) is skipped: a weapon outside 1..11\n",
                              "CMovieEditor: command 6 of the movie (14) is skipped: its actor or target is gone\n",
                              "CMovieEditor: command 7 of the movie (16) is skipped: its actor is gone\n"})
        EXPECT_TRUE(traces.HasTrace(trace)) << trace;
    EXPECT_EQ(CMovieEditor::actors[0]->m_nObjective, OBJ_NONE) << "no order after a target that is gone";
}

TEST_F(MovieEditorTest, NextModelTakesTheKindAskedForAndStopsWithoutOne)
{
    const struct
    {
        // The step gives the direction of the search, and the flag chooses between vehicles and
        // peds. From 0 with a step of -1 the search turns round and passes the ped models 7 and 9
        // before it reaches the car at 101.
        int32_t from, step;
        bool vehicle;
        int32_t expected;
    } cases[] = {
        {kPedModel, 1, false, kOtherPedModel},
        {kOtherPedModel, -1, false, kPedModel},
        {kOtherPedModel, 1, false, kOtherPedModel},  // on to the last id, back down to itself
        {kPedModel, -1, false, kPedModel},           // down to 0, back up to itself
        {kCarModel, 1, true, kBoatModel},
        {kBoatModel, -1, true, kCarModel},
        {0, -1, true, kCarModel},                    // turns at 0
        {5499, 1, false, kOtherPedModel},            // turns at the last id
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMovieEditor::NextModel(c.from, c.step, c.vehicle), c.expected) << c.from << " " << c.step;
    // Without another model of the kind, the one it started from.
    CModelInfoStore::Shutdown();
    // Emptying the store drops the models from SetUp, so that exactly one ped model and no vehicle
    // are left.
    CModelInfoStore::Init();
    ASSERT_NE(CModelInfoStore::AddPedModel(kPedModel), nullptr);
    EXPECT_EQ(CMovieEditor::NextModel(kPedModel, 1, false), kPedModel);
    // The car's id is not registered any more and still comes back. The search gives up after
    // covering the ids and does not run for ever.
    EXPECT_EQ(CMovieEditor::NextModel(kCarModel, 1, true), kCarModel);
}

}  // namespace
