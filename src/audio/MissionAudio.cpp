// The mission recordings: a script names one of the mission speech tracks, waits for it to be
// opened on stream 1, plays it (centred, or heard from a point in the world) and waits for its
// end. Twelve of them are police messages and are spoken over the police radio instead. One
// recording at a time; ProcessMissionAudio moves it on once an audio frame.
#include <cmath>
#include <cstring>
#include <strings.h>

#include "audio/AudioManager.h"
#include "audio/SampleManager.h"
#include "core/Debug.h"

namespace {

constexpr uint8_t kMissionStream = 1;
constexpr uint8_t kStartWaitFrames = 30;  // frames a stream is given to report that it plays
constexpr uint8_t kCentredVolume = 80;
// Compared in squared form, 2500, so the square root is taken only for a recording near enough to
// be heard.
constexpr float kHeardWithin = 50.0f;

// The names the mission scripts pass, entry i naming track 95 + i: each is its file's code.
constexpr const char* kMissionAudioNameTable[kMissionAudioNames] = {
    "bk1_1", "bk1_2", "bk1_3", "bk1_4", "bk1_5", "bk1_6", "bk1_7", "bk1_8", "dk2_1", "dk2_2", "dk2_3",
    "dk2_4", "dk2_5", "dk2_6", "dk2_7", "dk2_8", "fr3_1", "fr3_2", "fr3_3", "fr3_4", "fr3_5", "fr3_6",
    "fr3_7", "fr3_8", "hm1_1", "hm1_2", "hm1_3", "hm1_4", "hm1_5", "hm1_6", "hm1_7", "hm1_8", "jl2_1",
    "jl2_2", "jl2_3", "jl2_4", "jl2_5", "jl2_6", "jl2_7", "jl2_8", "mn3_1", "mn3_2", "mn3_3", "mn3_4",
    "mn3_5", "mn3_6", "mn3_7", "mn3_8", "pr1_1", "pr1_2", "pr1_3", "pr1_4", "pr1_5", "pr1_6", "pr1_7",
    "pr1_8", "st2_1", "st2_2", "st2_3", "st2_4", "st2_5", "st2_6", "st2_7", "st2_8", "tw3_1", "tw3_2",
    "tw3_3", "tw3_4", "tw3_5", "tw3_6", "tw3_7", "tw3_8", "vx1_1", "vx1_2", "vx1_3", "vx1_4", "vx1_5",
    "vx1_6", "vx1_7", "vx1_8", "wy2_1", "wy2_2", "wy2_3", "wy2_4", "wy2_5", "wy2_6", "wy2_7", "wy2_8",
    "zb3_1", "zb3_2", "door_1", "door_2", "door_3", "door_4", "door_5", "door_6", "zb3_3", "zb3_4",
    "zb3_5", "zb3_6", "zb3_7",
};

// These are track numbers, not table positions: fr3_6 is entry 21 of the names, so track 95 + 21 =
// 116. Reordering the names means adjusting this list.
constexpr int32_t kPoliceRadioMissionTracks[] = {116, 117, 127, 133, 134, 145, 146, 151, 153, 162, 166, 167};

}  // namespace

bool CAudioManager::IsPoliceRadioMissionTrack(int32_t track)
{
    for (int32_t radioTrack : kPoliceRadioMissionTracks)
        if (radioTrack == track)
            return true;
    return false;
}

int32_t CAudioManager::FindMissionAudioSample(const char* name) const
{
    if (!name)
        return kNoMissionAudio;
    // Case is ignored, so "BK1_2" matches entry 1 and gives track 96.
    for (int32_t i = 0; i < kMissionAudioNames; ++i)
        if (strcasecmp(kMissionAudioNameTable[i], name) == 0)
            return kFirstMissionAudioTrack + i;
    DebugOutput("Can't find mission audio %s", name);
    return kNoMissionAudio;
}

void CAudioManager::LoadMissionAudio(const char* name)
{
    if (!initialised)
        return;
    const int32_t track = FindMissionAudioSample(name);
    // An unknown name changes nothing: an earlier recording keeps its track and its progress.
    if (track == kNoMissionAudio)
        return;
    missionAudioTrack = track;
    missionAudioLoadState = 0;
    missionAudioPlayState = 0;
    missionAudioStarted = 0;
    // Four times the recording's length in frames: 2500 ms at 30 frames per second is 75 frames,
    // so the budget is 300. Only police radio messages use it up, in ProcessMissionAudio.
    missionAudioFrameBudget = 4 * (gSampleManager.GetTrackLength(uint32_t(track)) * framesPerSecond / 1000);
    missionAudioPlayRequested = 0;
    // Forgets the previous position, so SetMissionAudioPosition must come after the load or the
    // recording plays centred.
    missionAudioNotPositioned = 1;
}

uint8_t CAudioManager::GetMissionAudioState() const
{
    return initialised ? missionAudioLoadState : 1;
}

void CAudioManager::SetMissionAudioPosition(float x, float y, float z)
{
    if (!initialised)
        return;
    // The position is read once, when playback starts; a later change doesn't move a recording
    // that is already playing.
    missionAudioNotPositioned = 0;
    missionAudioPosition = CVector(x, y, z);
}

void CAudioManager::PlayMissionAudio()
{
    if (!initialised)
        return;
    if (missionAudioTrack != kNoMissionAudio && missionAudioLoadState == 1 && missionAudioPlayState == 0)
        missionAudioPlayRequested = 1;
}

bool CAudioManager::IsMissionAudioDone()
{
    if (!initialised)
        return missionAudioDoneCalls++ % 64 == 0;  // so that scripts waiting for it go on
    // Stays true after the end until the next load or clear resets the state.
    return missionAudioPlayState == 2;
}

// Resets the bookkeeping only. Stopping the stream is a separate call, as in the clock restart
// branch of ProcessMissionAudio.
void CAudioManager::ClearMissionAudio()
{
    if (!initialised)
        return;
    missionAudioTrack = kNoMissionAudio;
    missionAudioLoadState = 0;
    missionAudioPlayState = 0;
    missionAudioStarted = 0;
    missionAudioPlayRequested = 0;
    missionAudioNotPositioned = 1;
    missionAudioFrameBudget = 0;
}

// Dropping the track makes ProcessMissionAudio return at once from now on, while play state 2
// remains for IsMissionAudioDone to report. The stream is stopped for radio messages too, since
// they were also opened on it.
void CAudioManager::EndMissionAudio()
{
    missionAudioPlayState = 2;
    missionAudioTrack = kNoMissionAudio;
    gSampleManager.StopTrack(kMissionStream);
    missionAudioFrameBudget = 0;
}

// A state machine that takes at most one step per call and returns: open the stream, wait for the
// play request, start, wait until playback is under way, then watch for the end.
void CAudioManager::ProcessMissionAudio()
{
    if (!initialised || missionAudioTrack == kNoMissionAudio)
        return;
    if (missionAudioLoadState == 0) {
        gSampleManager.OpenTrackPaused(uint32_t(missionAudioTrack), kMissionStream);
        missionAudioLoadState = 1;
        return;
    }
    if (!missionAudioPlayRequested)
        return;
    const bool overTheRadio = IsPoliceRadioMissionTrack(missionAudioTrack);

    if (missionAudioPlayState == 0) {
        if (overTheRadio) {
            SetPoliceRadioTrack(missionAudioTrack);
        } else {
            if (pausedThisFrame)
                gSampleManager.PauseStream(1, kMissionStream);
            uint8_t volume = kCentredVolume;
            uint8_t pan = 63;
            if (!missionAudioNotPositioned) {
                const float squaredDistance = GetDistanceSquared(missionAudioPosition);
                if (squaredDistance < kHeardWithin * kHeardWithin) {
                    const float distance = std::sqrt(squaredDistance);
                    volume = ComputeVolume(kCentredVolume, kHeardWithin, distance);
                    // The pan is worked out as if the recording were always at the edge of hearing.
                    pan = ComputePan(kHeardWithin, ToListenerSpace(missionAudioPosition));
                } else {
                    // Out of earshot the recording still runs, silently, so a script waiting for
                    // its end isn't held up.
                    volume = 0;
                }
            }
            gSampleManager.SetTrackVolumePan(volume, pan, 1, kMissionStream);
            gSampleManager.StartOpenedTrack(kMissionStream);
        }
        missionAudioPlayState = 1;
        missionAudioWait = kStartWaitFrames;
        return;
    }
    if (missionAudioPlayState != 1)
        return;

    // Ends as cleared, not as finished: the play state goes back to 0, so IsMissionAudioDone
    // answers false.
    if (clockRestartPending) {
        ClearMissionAudio();
        gSampleManager.StopTrack(kMissionStream);
        return;
    }
    if (overTheRadio) {
        if (pausedThisFrame)
            return;
        if (missionAudioWait > 0) {
            --missionAudioWait;
            return;
        }
        // Read before the countdown, so a budget of 300 allows 300 checks and the next one ends
        // the message even if the radio hasn't reported state 2. Paused frames and the first 30
        // frames of waiting cost nothing.
        const bool budgetSpent = missionAudioFrameBudget == 0;
        if (!budgetSpent)
            --missionAudioFrameBudget;
        if (GetPoliceRadioTrackState() == 2 || budgetSpent)
            EndMissionAudio();
        return;
    }
    // A stream that was only just started may not report playing yet. Without this phase the end
    // test below would take that for the end of the recording.
    if (!missionAudioStarted) {
        if (pausedThisFrame)
            return;
        if (missionAudioWait == 0) {
            missionAudioStarted = 1;  // it never said it played: taken as started
        } else {
            --missionAudioWait;
            if (gSampleManager.IsTrackPlaying(kMissionStream)) {
                missionAudioWait = 0;
                missionAudioStarted = 1;
            }
        }
        return;
    }
    // Silence counts as the end only when neither this frame nor the last was paused. On the first
    // frame after a pause the stream is still held, and the PauseStream call below is what
    // releases it.
    if (!gSampleManager.IsTrackPlaying(kMissionStream) && !pausedThisFrame && !pausedLastFrame)
        EndMissionAudio();
    else
        gSampleManager.PauseStream(pausedThisFrame ? 1 : 0, kMissionStream);
}
