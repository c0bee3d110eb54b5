// The audio commands: script sounds at points, once or looping in the AudioScriptObjects pool,
// mission audio, the front-end tunes, the police radio's report, the radio station and the end of
// the game's tune. Every sound goes through the audio calls of CTheScripts (CGameAudio's).
#include <bit>
#include <cstring>

#include "audio/AudioScriptObject.h"
#include "camera/Camera.h"
#include "core/Debug.h"
#include "gameplay/Stats.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"

namespace {

// The music modes of CGameAudio::SetMusicMode.
constexpr uint8_t kMusicFrontEnd = 0;
constexpr uint8_t kMusicGame = 1;
constexpr uint8_t kMusicCutscene = 2;

// PLAY_MISSION_PASSED_TUNE adds its operand to this, so tune 1 is track 93.
constexpr int32_t kFirstPassedTuneTrack = 92;  // the front-end track of tune 0
constexpr uint8_t kEndOfGameTrack = 94;
constexpr uint8_t kIndustrialAnnouncement = 13;
constexpr uint8_t kCommercialAnnouncement = 14;

// The script sounds that play a front-end event in place of a sound at their point.
struct FrontEndSound
{
    int32_t sound;
    int32_t event;
};
// ADD_ONE_OFF_SOUND searches this table before it makes a sound object. ADD_CONTINUOUS_SOUND does
// not look here, so sound 94 plays as an event in the first and becomes a sound at its point in
// the second.
constexpr FrontEndSound kFrontEndSounds[] = {
    {82, EvScriptFrontEnd94},  {83, EvScriptFrontEnd95},  {94, EvScriptFrontEnd148}, {97, EvScriptFrontEnd139},
    {98, EvScriptFrontEnd140}, {99, EvScriptFrontEnd141}, {100, EvScriptFrontEnd142},
};

// Asks CTheScripts at each use and keeps no copy, so a table put in by SetAudioCalls takes effect
// from the next call on.
const CScriptAudioCalls& Audio()
{
    return CTheScripts::AudioCalls();
}

int32_t* Args()
{
    return CTheScripts::scriptArgs;
}

float FloatArg(int i)
{
    // The slot's bits are reread as a float, not converted: a slot holding 1065353216 is 1.0f.
    return std::bit_cast<float>(CTheScripts::scriptArgs[i]);
}

CVector PointArgs(int first)
{
    return CVector(FloatArg(first), FloatArg(first + 1), FloatArg(first + 2));
}

bool FitsByte(int32_t value)
{
    return value >= 0 && value <= 255;
}

}  // namespace

// Returns 0 for a command of this family, even when it was refused or the thread faulted, and -1
// for any other command, before an operand is read. Operands arrive in the shared scriptArgs,
// which a result then overwrites from slot 0.
int8_t CScriptThread::ProcessAudioCommand(int32_t command)
{
    switch (command) {
    case 396: {  // ADD_ONE_OFF_SOUND
        CollectArguments(4);
        if (mFaulted)
            return 0;
        const int32_t sound = Args()[3];
        // A sound found in the table becomes a front-end event and the command ends here; its
        // three point operands were read but have no use.
        for (const FrontEndSound& frontEnd : kFrontEndSounds) {
            if (frontEnd.sound == sound) {
                Audio().queueFrontEndEvent(frontEnd.event, 0);
                return 0;
            }
        }
        CAudioScriptObject* object = new CAudioScriptObject;
        if (object == nullptr) {
            Refuse("ADD_ONE_OFF_SOUND with every script sound in use");
            return 0;
        }
        object->position = PointArgs(0);
        object->sound = static_cast<int16_t>(sound);
        // Marks the record as a one-shot. REMOVE_SOUND looks for this value and leaves such a
        // record alone, because the audio frees it.
        object->audioEntity = kNoAudioEntity;
        Audio().playScriptSoundOnce(object);
        return 0;
    }
    case 397: {  // ADD_CONTINUOUS_SOUND
        CollectArguments(4);
        if (mFaulted)
            return 0;
        CAudioScriptObject* object = new CAudioScriptObject;
        if (object == nullptr) {
            Refuse("ADD_CONTINUOUS_SOUND with every script sound in use");
            // The script expects a result even when no sound could be made, so -1 is stored
            // through the same StoreResults as a handle.
            Args()[0] = -1;
        } else {
            // The point and the sound are copied out before the handle is written to slot 0, which
            // holds the point's x until then.
            object->position = PointArgs(0);
            object->sound = static_cast<int16_t>(Args()[3]);
            object->audioEntity = Audio().attachScriptSound(object);
            Args()[0] = CAudioScriptObject::GetHandle(object);
        }
        StoreResults(1);
        return 0;
    }
    case 398: {  // REMOVE_SOUND
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // A one-shot's record is the audio's to free after this frame: a handle that happens to
        // name one is not a sound of the script's.
        CAudioScriptObject* object = CAudioScriptObject::AtHandle(Args()[0]);
        if (object == nullptr || object->audioEntity == kNoAudioEntity) {
            TraceMessage("REMOVE_SOUND - Sound doesn't exist\n");
            return 0;
        }
        // The audio lets go of the sound first, since the record it was attached with is freed on
        // the next line.
        Audio().detachScriptSound(object->audioEntity);
        delete object;
        return 0;
    }
    case 842:  // INDUSTRIAL_PASSED
        CStats::mapProgressFlagA = 1;
        Audio().playAnnouncement(kIndustrialAnnouncement);
        return 0;
    case 843:  // COMMERCIAL_PASSED
        CStats::mapProgressFlagB = 1;
        Audio().playAnnouncement(kCommercialAnnouncement);
        return 0;
    case 916: {  // PLAY_MISSION_PASSED_TUNE
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // The sum is made in 64 bits so that an operand near the int32 limit cannot overflow
        // before the range test. Operands from -92 (track 0) to 163 (track 255) pass.
        const int64_t track = static_cast<int64_t>(Args()[0]) + kFirstPassedTuneTrack;
        if (track < 0 || track > 255) {
            Refuse("PLAY_MISSION_PASSED_TUNE of a tune beyond the tracks");
            return 0;
        }
        Audio().setMusicMode(kMusicFrontEnd);
        Audio().playFrontEndTrack(static_cast<uint8_t>(track), false);
        return 0;
    }
    case 938:  // POLICE_RADIO_MESSAGE
        CollectArguments(3);
        if (!mFaulted)
            Audio().reportSuspectLastSeen(FloatArg(0), FloatArg(1), FloatArg(2));
        return 0;
    case 975: {  // LOAD_MISSION_AUDIO
        char key[8];
        ReadTextOperand(key);
        if (mFaulted)
            return 0;
        // All eight characters of the key may be in use with no terminator among them. The ninth
        // byte, zeroed here, ends the name in that case; a shorter key stops the loop at its own
        // zero. Capital letters become small ones and other characters stay, so "AB1" is loaded as
        // "ab1".
        char name[sizeof(key) + 1] = {};
        for (size_t i = 0; i < sizeof(key) && key[i] != '\0'; i++)
            name[i] = key[i] >= 'A' && key[i] <= 'Z' ? static_cast<char>(key[i] - 'A' + 'a') : key[i];
        Audio().loadMissionAudio(name);
        return 0;
    }
    case 976:  // HAS_MISSION_AUDIO_LOADED
        UpdateCompareFlag(Audio().getMissionAudioState() == 1);
        return 0;
    case 977:  // PLAY_MISSION_AUDIO
        Audio().playMissionAudio();
        return 0;
    case 978:  // HAS_MISSION_AUDIO_FINISHED
        UpdateCompareFlag(Audio().isMissionAudioDone());
        return 0;
    case 983:  // SET_MISSION_AUDIO_POSITION
        CollectArguments(3);
        if (!mFaulted)
            Audio().setMissionAudioPosition(FloatArg(0), FloatArg(1), FloatArg(2));
        return 0;
    case 1037:  // CLEAR_MISSION_AUDIO
        Audio().clearMissionAudio();
        return 0;
    case 1054:  // SET_RADIO_CHANNEL
        CollectArguments(2);
        if (mFaulted)
            return 0;
        // Checked before the cast to a byte, which would turn 256 into station 0.
        if (!FitsByte(Args()[0])) {
            Refuse("SET_RADIO_CHANNEL of a station beyond the stations");
            return 0;
        }
        Audio().forceRadioStation(static_cast<uint8_t>(Args()[0]), Args()[1]);
        return 0;
    case 1084:  // SET_MUSIC_DOES_FADE
        CollectArguments(1);
        // The camera's flag has the opposite sense to the operand: 1 stores 0 and lets the music
        // fade, 0 stores 1.
        if (!mFaulted)
            TheCamera.musicFadeDisabled = Args()[0] == 0 ? 1 : 0;
        return 0;
    case 1087:  // PLAY_END_OF_GAME_TUNE
        // Starts the track that LOAD_END_OF_GAME_TUNE loaded and names none itself, so the load
        // command has to come first in a script.
        Audio().playCutsceneTrack();
        return 0;
    case 1088:  // STOP_END_OF_GAME_TUNE
        Audio().stopCutsceneTrack();
        // Loading the tune put the music in cutscene mode; the game mode is set again here, after
        // the track has stopped.
        Audio().setMusicMode(kMusicGame);
        return 0;
    case 1105:  // LOAD_END_OF_GAME_TUNE
        TraceMessage("Start preload end of game audio\n");
        Audio().setMusicMode(kMusicCutscene);
        Audio().loadCutsceneTrack(kEndOfGameTrack);
        TraceMessage("End preload end of game audio\n");
        return 0;
    default:
        return -1;
    }
}
