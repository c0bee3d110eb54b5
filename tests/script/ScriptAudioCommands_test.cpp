// The audio commands: what each asks of the audio, written down by a recording double of the
// scripts' audio calls; the script sounds in the AudioScriptObjects pool with their handles, a full
// pool and stale handles; and the looping and one-off sounds through the real audio front object.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/Pools.h"
#include "gameplay/Stats.h"
#include "support/AudioFixture.h"
#include "support/ScriptFixture.h"
#include "support/TraceCapture.h"

namespace {

// The recording double: every call one line of text, in order; AttachScriptSound answers the
// entity handle the test chose, and the mission audio reports the state the test chose. A one-off
// sound's record is freed as the audio frees it after its frame.
struct RecordedAudio
{
    // Static, because the lambdas in Calls capture nothing and reach all their state through these
    // members. The state therefore outlives a test: SetUp empties the list and restores the entity
    // handle, and the mission audio test sets its two answers itself for each case.
    static inline std::vector<std::string> calls;
    static inline int32_t attachedEntity = 7;
    static inline uint8_t missionAudioState = 0;
    static inline bool missionAudioDone = false;

    // Formats into a fixed 128 bytes, so a longer line would be cut, though still terminated. The
    // %g in the formats drops trailing zeros, which is why a script's 1.0 is expected as "1" and
    // -2.0 as "-2".
    static void Note(const char* format, ...)
    {
        char line[128];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        calls.emplace_back(line);
    }

    static CScriptAudioCalls Calls()
    {
        CScriptAudioCalls c;
        c.queueFrontEndEvent = [](int32_t event, uint32_t parameter) { Note("QueueFrontEndEvent %d %u", event, parameter); };
        c.playScriptSoundOnce = [](CAudioScriptObject* object) {
            Note("PlayScriptSoundOnce %d at %g %g %g entity %d", object->sound, object->position.x, object->position.y,
                 object->position.z, object->audioEntity);
            // The double takes ownership of the record here. Without this delete the slot would
            // stay used and the check for zero used spaces after each command would fail on the
            // sounds played at a point.
            delete object;
        };
        // Unlike the one-off call, this one leaves the record alive: it has to stay in the pool
        // until REMOVE_SOUND. The number returned is what the test later finds in audioEntity and
        // in the DetachScriptSound line.
        c.attachScriptSound = [](CAudioScriptObject* object) {
            Note("AttachScriptSound %d at %g %g %g", object->sound, object->position.x, object->position.y,
                 object->position.z);
            return attachedEntity;
        };
        c.detachScriptSound = [](int32_t handle) { Note("DetachScriptSound %d", handle); };
        c.playAnnouncement = [](uint8_t track) { Note("PlayAnnouncement %d", track); };
        c.setMusicMode = [](uint8_t mode) { Note("SetMusicMode %d", mode); };
        c.playFrontEndTrack = [](uint8_t track, bool loop) { Note("PlayFrontEndTrack %d loop %d", track, loop); };
        c.reportSuspectLastSeen = [](float x, float y, float z) { Note("ReportSuspectLastSeen %g %g %g", x, y, z); };
        c.loadMissionAudio = [](const char* name) { Note("LoadMissionAudio %s", name); };
        // The two queries write no line, so the recorded list holds requests for action and a
        // condition polled by a script cannot disturb an expected list.
        c.getMissionAudioState = [] { return missionAudioState; };
        c.playMissionAudio = [] { Note("PlayMissionAudio"); };
        c.isMissionAudioDone = [] { return missionAudioDone; };
        c.setMissionAudioPosition = [](float x, float y, float z) { Note("SetMissionAudioPosition %g %g %g", x, y, z); };
        c.clearMissionAudio = [] { Note("ClearMissionAudio"); };
        c.forceRadioStation = [](uint8_t station, int32_t position) { Note("ForceRadioStation %d %d", station, position); };
        c.loadCutsceneTrack = [](uint8_t track) { Note("LoadCutsceneTrack %d", track); };
        c.playCutsceneTrack = [] { Note("PlayCutsceneTrack"); };
        c.stopCutsceneTrack = [] { Note("StopCutsceneTrack"); };
        return c;
    }
};

class ScriptAudioCommands : public test::ScriptFixture
{
protected:
    // The pools must exist before a sound command or a test makes a CAudioScriptObject. The
    // recording calls go in last, over whatever the base fixture has set up.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        CPools::Initialise();
        CStats::Init();
        RecordedAudio::calls.clear();
        RecordedAudio::attachedEntity = 7;
        CTheScripts::SetAudioCalls(RecordedAudio::Calls());
    }

    void TearDown() override
    {
        ScriptFixture::TearDown();  // the scripts' audio calls back to CGameAudio's
        CStats::Shutdown();
        // TheCamera is a global that outlives the fixture, and the music fade test writes to it,
        // so it is initialised again for the tests that follow.
        TheCamera.Init();
        CPools::Shutdown();
    }

    // Runs the script's commands in one pass.
    void Run(const std::string& code)
    {
        // The long WAIT parks the thread after the commands, so they run once and the thread is
        // still there to be examined. The leading newline lets callers pass code without a line
        // end.
        Start(code + "\nWAIT 100000\n");
        Frames(1);
    }

    static CPools::CAudioScriptObjectPool& Pool() { return *CPools::GetAudioScriptObjectPool(); }

    // Built with the fixture object, before SetUp runs, so it may also hold traces that no script
    // command wrote. Tests therefore search or filter it rather than compare the whole list.
    test::TraceCapture mTraces;
};

TEST_F(ScriptAudioCommands, EachCommandMakesItsCallsInOrder)
{
    struct Case
    {
        // The expected list is compared whole, so it fixes the number and order of calls as well
        // as their text. An empty list means that the command must ask nothing of the audio.
        const char* code;
        std::vector<std::string> calls;
    };
    // The front-end sounds have no common offset to their events (82 gives 94, but 94 gives 148),
    // so each has its own row. The passed tune's track is 92 plus the operand: 1 gives 93, while
    // 200 gives 292 and -93 gives -1, neither of which fits a byte. Station 259 would become 3 if
    // narrowed to a byte, so its range has to be checked before the cast.
    const Case cases[] = {
        // The seven sounds of the front end, and two that play at their point.
        {"ADD_ONE_OFF_SOUND 1.0 2.0 3.0 82", {"QueueFrontEndEvent 94 0"}},
        {"ADD_ONE_OFF_SOUND 1.0 2.0 3.0 83", {"QueueFrontEndEvent 95 0"}},
        {"ADD_ONE_OFF_SOUND 1.0 2.0 3.0 94", {"QueueFrontEndEvent 148 0"}},
        {"ADD_ONE_OFF_SOUND 1.0 2.0 3.0 97", {"QueueFrontEndEvent 139 0"}},
        {"ADD_ONE_OFF_SOUND 1.0 2.0 3.0 98", {"QueueFrontEndEvent 140 0"}},
        {"ADD_ONE_OFF_SOUND 1.0 2.0 3.0 99", {"QueueFrontEndEvent 141 0"}},
        {"ADD_ONE_OFF_SOUND 1.0 2.0 3.0 100", {"QueueFrontEndEvent 142 0"}},
        {"ADD_ONE_OFF_SOUND 1.0 2.0 3.0 95", {"PlayScriptSoundOnce 95 at 1 2 3 entity -5"}},
        {"ADD_ONE_OFF_SOUND -4.5 2.0 0.0 3", {"PlayScriptSoundOnce 3 at -4.5 2 0 entity -5"}},
        {"INDUSTRIAL_PASSED", {"PlayAnnouncement 13"}},
        {"COMMERCIAL_PASSED", {"PlayAnnouncement 14"}},
        // The passed tune: front-end music first, then the tune's track.
        {"PLAY_MISSION_PASSED_TUNE 1", {"SetMusicMode 0", "PlayFrontEndTrack 93 loop 0"}},
        {"PLAY_MISSION_PASSED_TUNE 0", {"SetMusicMode 0", "PlayFrontEndTrack 92 loop 0"}},
        {"PLAY_MISSION_PASSED_TUNE 200", {}},  // no track 292: refused
        {"PLAY_MISSION_PASSED_TUNE -93", {}},
        {"POLICE_RADIO_MESSAGE 1.5 -2.0 3.0", {"ReportSuspectLastSeen 1.5 -2 3"}},
        {"LOAD_MISSION_AUDIO \"LAJ1_AB\"", {"LoadMissionAudio laj1_ab"}},
        {"LOAD_MISSION_AUDIO \"ABCDEFGH\"", {"LoadMissionAudio abcdefgh"}},  // 8 letters, no terminator
        {"PLAY_MISSION_AUDIO", {"PlayMissionAudio"}},
        {"SET_MISSION_AUDIO_POSITION 10.0 -20.0 2.5", {"SetMissionAudioPosition 10 -20 2.5"}},
        {"CLEAR_MISSION_AUDIO", {"ClearMissionAudio"}},
        {"SET_RADIO_CHANNEL 3 -1", {"ForceRadioStation 3 -1"}},
        {"SET_RADIO_CHANNEL 8 12000", {"ForceRadioStation 8 12000"}},
        {"SET_RADIO_CHANNEL 259 0", {}},  // station 3 once cut to a byte: refused
        {"PLAY_END_OF_GAME_TUNE", {"PlayCutsceneTrack"}},
        {"STOP_END_OF_GAME_TUNE", {"StopCutsceneTrack", "SetMusicMode 1"}},
        {"LOAD_END_OF_GAME_TUNE", {"SetMusicMode 2", "LoadCutsceneTrack 94"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RecordedAudio::calls.clear();
        Run(c.code);
        EXPECT_EQ(RecordedAudio::calls, c.calls);
        // Holds for all rows for two different reasons: a front-end sound takes no record, and the
        // record of a sound played at its point has been deleted by the double.
        EXPECT_EQ(Pool().GetNoOfUsedSpaces(), 0);
        CTheScripts::Shutdown();
        // The recording calls are installed again after each Shutdown, so that the next row's
        // script still reaches the double and not the real audio.
        CTheScripts::SetAudioCalls(RecordedAudio::Calls());
    }
}

TEST_F(ScriptAudioCommands, RefusalsAndTheEndOfGameTuneAreTraced)
{
    // Two refusals come before a command that works, so the last one's calls and traces show that
    // a refusal neither ends the thread nor upsets the reading of the next command.
    Run("PLAY_MISSION_PASSED_TUNE 200\nSET_RADIO_CHANNEL -1 0\nLOAD_END_OF_GAME_TUNE");
    const std::vector<std::string>& traces = mTraces.Traces();
    std::vector<std::string> script;
    for (const std::string& trace : traces) {
        // rfind with position 0 can match only at the start, so it is a prefix test; the preload
        // messages are matched anywhere in the text. Other traces caught by the fixture are left
        // out, which makes the indices below dependable.
        if (trace.rfind("Script ", 0) == 0 || trace.find("end of game audio") != std::string::npos)
            script.push_back(trace);
    }
    ASSERT_EQ(script.size(), 4u);
    EXPECT_NE(script[0].find("PLAY_MISSION_PASSED_TUNE"), std::string::npos) << script[0];
    EXPECT_NE(script[1].find("SET_RADIO_CHANNEL"), std::string::npos) << script[1];
    EXPECT_EQ(script[2], "Start preload end of game audio\n");
    EXPECT_EQ(script[3], "End preload end of game audio\n");
    // The thread went on past the refusals.
    EXPECT_EQ(RecordedAudio::calls, (std::vector<std::string>{"SetMusicMode 2", "LoadCutsceneTrack 94"}));
    ASSERT_EQ(ActiveThreads().size(), 1u);
}

TEST_F(ScriptAudioCommands, TheMapProgressFlagsAndTheMusicFadeSwitch)
{
    Run("INDUSTRIAL_PASSED");
    EXPECT_EQ(CStats::mapProgressFlagA, 1);
    EXPECT_EQ(CStats::mapProgressFlagB, 0);
    CTheScripts::Shutdown();
    CTheScripts::SetAudioCalls(RecordedAudio::Calls());
    Run("COMMERCIAL_PASSED");
    EXPECT_EQ(CStats::mapProgressFlagB, 1);

    // From here the recording calls are not put back, since the result is read from the camera.
    // The field has the opposite sense to the operand: SET_MUSIC_DOES_FADE 0 stores 1, and 1
    // stores 0.
    CTheScripts::Shutdown();
    Run("SET_MUSIC_DOES_FADE 0");
    EXPECT_EQ(TheCamera.musicFadeDisabled, 1);
    CTheScripts::Shutdown();
    Run("SET_MUSIC_DOES_FADE 1");
    EXPECT_EQ(TheCamera.musicFadeDisabled, 0);
}

TEST_F(ScriptAudioCommands, TheMissionAudioConditionsReadItsStateAndItsEnd)
{
    struct Case
    {
        const char* condition;
        uint8_t state;
        bool done;
        int32_t expected;
    };
    // State and end flag are set to opposite values in most rows, so a condition that read the
    // wrong one would fail: with state 0 and done true, "loaded" must be false and "finished"
    // true.
    const Case cases[] = {
        {"HAS_MISSION_AUDIO_LOADED", 1, false, 1},
        {"HAS_MISSION_AUDIO_LOADED", 0, true, 0},
        {"NOT HAS_MISSION_AUDIO_LOADED", 0, false, 1},
        {"HAS_MISSION_AUDIO_FINISHED", 0, true, 1},
        {"HAS_MISSION_AUDIO_FINISHED", 1, false, 0},
        {"NOT HAS_MISSION_AUDIO_FINISHED", 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition + std::string(" in state ") + std::to_string(c.state));
        RecordedAudio::missionAudioState = c.state;
        RecordedAudio::missionAudioDone = c.done;
        // When the condition is false the jump goes straight to the WAIT and result keeps its
        // starting 0; only a true condition reaches the SET_VAR_INT. The NOT rows show that the
        // negated answer is the one the jump sees.
        Start(std::string("GLOBAL result\n") + c.condition +
              "\nGOTO_IF_FALSE no\nSET_VAR_INT $result 1\nno: WAIT 100000\n");
        Frames(1);
        EXPECT_EQ(Global("result"), c.expected);
        CTheScripts::Shutdown();
        CTheScripts::SetAudioCalls(RecordedAudio::Calls());
    }
}

TEST_F(ScriptAudioCommands, AContinuousSoundIsKeptByItsHandleUntilRemoved)
{
    // WAIT 0 ends the first pass between the two commands, which lets the test look at the living
    // sound before the second Frames call removes it.
    Start(R"(
        GLOBAL sound
        ADD_CONTINUOUS_SOUND 5.0 6.0 -7.0 12 $sound
        WAIT 0
        REMOVE_SOUND $sound
        WAIT 100000
    )");
    Frames(1);
    // Copied out of the script because the same number is looked up again after the removal. It
    // packs the slot above the low eight bits and the counter within them: slot 1 with counter 1
    // is 257.
    const int32_t handle = Global("sound");
    CAudioScriptObject* object = CAudioScriptObject::AtHandle(handle);
    ASSERT_NE(object, nullptr);
    // Slot 1 (the pool's first), its counter 1.
    EXPECT_EQ(handle, 1 << 8 | 1);
    EXPECT_EQ(object->sound, 12);
    EXPECT_EQ(object->position, CVector(5, 6, -7));
    EXPECT_EQ(object->audioEntity, 7);
    EXPECT_EQ(RecordedAudio::calls, (std::vector<std::string>{"AttachScriptSound 12 at 5 6 -7"}));

    Frames(1);
    // The audio is given back its own entity number, 7, and not the script's handle 257; the two
    // number spaces must not be mixed.
    EXPECT_EQ(RecordedAudio::calls.back(), "DetachScriptSound 7");
    EXPECT_EQ(CAudioScriptObject::AtHandle(handle), nullptr);
    EXPECT_EQ(Pool().GetNoOfUsedSpaces(), 0);
    EXPECT_FALSE(mTraces.HasTrace("REMOVE_SOUND - Sound doesn't exist\n"));
}

TEST_F(ScriptAudioCommands, AStaleOrForeignHandleRemovesNothingAndIsTraced)
{
    Start(R"(
        GLOBAL first
        ADD_CONTINUOUS_SOUND 0.0 0.0 0.0 1 $first
        REMOVE_SOUND $first
        WAIT 100000
    )");
    Frames(1);
    // The removed sound's slot taken again, with the next counter: its handle is stale.
    const int32_t first = Global("first");
    std::vector<CAudioScriptObject*> taken;
    CAudioScriptObject* reused = nullptr;
    // Records are made until the pool hands out the removed sound's slot again, found by comparing
    // the slot part of the old handle. The assertion on null ends the search if the pool fills
    // first.
    while (reused == nullptr) {
        auto* object = new CAudioScriptObject;
        ASSERT_NE(object, nullptr);
        taken.push_back(object);
        if (Pool().GetIndex(object) == first >> 8)
            reused = object;
    }
    const int32_t second = CAudioScriptObject::GetHandle(reused);
    // Same slot, counter one higher: if the first handle was 257, the new one is 258. The stale
    // handle thus points at a slot in use, and only the counter tells them apart.
    ASSERT_EQ(second, first + 1);
    // With an entity attached the record counts as a looping sound, so the old handle has to be
    // refused for its counter and not for lack of an entity.
    reused->audioEntity = 3;
    // A one-off sound's record, still there in its frame, is the audio's and not a sound to remove.
    auto* once = taken.front();
    ASSERT_NE(once, reused);

    struct Case
    {
        const char* name;
        int32_t handle;
    };
    // For a second handle of 258, setting bit 7 gives 386: still slot 1, but with 130 in the low
    // byte. The -1 row is the value a script holds after a refused ADD_CONTINUOUS_SOUND.
    const Case cases[] = {{"the removed sound's", first},
                          {"a slot past the pool", CPools::kAudioScriptObjects << 8 | 1},
                          {"none", -1},
                          {"a counter with bit 7", second | 0x80},
                          {"a one-off sound's", CAudioScriptObject::GetHandle(once)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTheScripts::Shutdown();
        CTheScripts::SetAudioCalls(RecordedAudio::Calls());
        RecordedAudio::calls.clear();
        mTraces.Clear();
        Start("REMOVE_SOUND i32:" + std::to_string(c.handle) + "\nWAIT 100000\n");
        Frames(1);
        EXPECT_TRUE(mTraces.HasTrace("REMOVE_SOUND - Sound doesn't exist\n"));
        EXPECT_TRUE(RecordedAudio::calls.empty());
        EXPECT_EQ(Pool().GetNoOfUsedSpaces(), int(taken.size()));
    }
    // These records belong to the test, so they are freed here, before TearDown shuts the pools
    // down.
    for (CAudioScriptObject* object : taken)
        delete object;
}

TEST_F(ScriptAudioCommands, AFullPoolStoresMinusOneAndPlaysNothing)
{
    std::vector<CAudioScriptObject*> taken;
    // A new CAudioScriptObject gives null when the pool is full, and that ends the loop. Code that
    // makes one has to check for null before using it.
    while (CAudioScriptObject* object = new CAudioScriptObject)
        taken.push_back(object);
    ASSERT_EQ(int(taken.size()), CPools::kAudioScriptObjects);
    // The variable starts at 99 so that the -1 read afterwards must have been written by the
    // refused command.
    Start(R"(
        GLOBAL sound
        SET_VAR_INT $sound 99
        ADD_CONTINUOUS_SOUND 0.0 0.0 0.0 1 $sound
        ADD_ONE_OFF_SOUND 0.0 0.0 0.0 5
        ADD_ONE_OFF_SOUND 0.0 0.0 0.0 82
        WAIT 100000
    )");
    Frames(1);
    EXPECT_EQ(Global("sound"), -1);
    // The front-end sound needs no record.
    EXPECT_EQ(RecordedAudio::calls, (std::vector<std::string>{"QueueFrontEndEvent 94 0"}));
    // Two refusals are expected, from the continuous sound and one-off sound 5. Sound 82 goes to
    // the front end without a record and so plays even now.
    int refused = 0;
    for (const std::string& trace : mTraces.Traces())
        refused += trace.find("every script sound in use") != std::string::npos;
    EXPECT_EQ(refused, 2);
    for (CAudioScriptObject* object : taken)
        delete object;
}

// ---- through the audio front object ------------------------------------------------------------

TEST_F(ScriptAudioCommands, ThroughTheAudioASoundHasAnActiveEntityAndAFrontEndSoundAnEvent)
{
    // A default table puts the real audio's calls in place of the double, so the sounds below
    // reach gAudioManager.
    CTheScripts::SetAudioCalls(CScriptAudioCalls());
    // Read before the audio's folder becomes the current one.
    Load(R"(
        GLOBAL sound
        ADD_CONTINUOUS_SOUND 1.0 2.0 3.0 40 $sound
        ADD_ONE_OFF_SOUND 0.0 0.0 0.0 83
        WAIT 0
        REMOVE_SOUND $sound
        WAIT 100000
    )");
    test::ScopedAudio audio;
    CTheScripts::StartMainScript();
    Frames(1);
    CAudioScriptObject* object = CAudioScriptObject::AtHandle(Global("sound"));
    ASSERT_NE(object, nullptr);
    // The entity number is used as an array index on the next line, so a negative one must stop
    // the test here.
    ASSERT_GE(object->audioEntity, 0);
    const AudioEntity& entity = gAudioManager.entities[object->audioEntity];
    EXPECT_TRUE(entity.inUse);
    EXPECT_TRUE(entity.active);
    EXPECT_EQ(entity.type, AudioEntityScriptObject);
    EXPECT_EQ(entity.owner, object);
    const AudioEntity& frontEnd = gAudioManager.entities[gAudioManager.frontEndEntity];
    ASSERT_EQ(frontEnd.eventCount, 1);
    EXPECT_EQ(frontEnd.events[0], EvScriptFrontEnd95);

    // Copied now because the next pass removes the sound and deletes the object that holds the
    // number.
    const int32_t handle = object->audioEntity;
    Frames(1);
    EXPECT_FALSE(gAudioManager.entities[handle].inUse);
    EXPECT_EQ(Pool().GetNoOfUsedSpaces(), 0);
}

}  // namespace
