// The sounds of the audio script objects (entity type 5): a one-shot of this frame by the one-shot
// table, else the object's looping sound by the looping table, with the loops' extra one-shots
// and the sounds that come only as one-shots at their own times. Script sound ids are their own
// numbers (0..255), not sound events.
#include "audio/AudioManager.h"
#include "audio/AudioScriptObject.h"
#include "audio/SampleManager.h"
#include "core/Timer.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"

namespace {

// The kinds that keep a next time (and a running counter).
enum ScriptSoundKind : int32_t
{
    kKind36 = 0,  // the extras of the loops 36, 37 ...
    kKind52,
    kKind62,
    kKind64,
    kKind66,
    kKind90,
    kKind50,  // ... and the timed one-shots 50, 51 ...
    kKind54,
    kKind56,
    kKind58,
    kKind76,
};
// The kinds index scriptNextTimes and scriptKindCounters, so a kind added to the enum needs
// kScriptSoundKinds raised with it; the build stops when the two disagree.
static_assert(kKind76 + 1 == kScriptSoundKinds);

constexpr float kShortRange = 30.0f;  // the even id of a pair
constexpr float kLongRange = 80.0f;   // the odd id

// Both ids of a pair can share one table row and differ only in reach: 42 is even and gives 30, 43
// is odd and gives 80.
float PairRange(int32_t sound)
{
    return (sound & 1) ? kLongRange : kShortRange;
}

// The particles' landing sound plays as id 123 on these surfaces under the player's ped.
bool IsSoftLanding(uint8_t surface)
{
    switch (surface) {
    case 2:
    case 3:
    case 4:
    case 8:
    case 17:
    case 18:
    case 23:
    case 25:
        return true;
    default:
        return false;
    }
}

// A loop of the script table: at the sample's own rate, Doppler 2.0, released over 3 frames.
EmittedSound Loop(uint32_t sample, uint8_t volume, uint32_t priority, float maxDistance, uint32_t counter = 0)
{
    return LoopedSound(sample, counter, gSampleManager.GetSampleRate(sample), volume, maxDistance, priority, 2.0f, 3);
}

// A one-shot of the script tables (no Doppler and no echoes unless given).
EmittedSound OneShot(uint32_t sample, uint32_t frequency, uint8_t volume, uint32_t priority, float maxDistance,
                     uint32_t counter, float doppler = 0.0f, bool echoes = false)
{
    return OnceSound(sample, counter, frequency, volume, maxDistance, priority, doppler, echoes);
}

}  // namespace

// One call handles one object. The cast below is unchecked, so the caller must pass a valid entity
// whose owner is a CAudioScriptObject or null.
void CAudioManager::ProcessScriptObject(int32_t entity)
{
    const CAudioScriptObject* object = static_cast<const CAudioScriptObject*>(entities[entity].owner);
    if (!object)
        return;
    PedSoundParams source;
    source.entity = entity;
    source.position = object->position;
    // Kept squared so that later range tests compare it with range * range and need no square
    // root.
    source.squaredDistance = GetDistanceSquared(source.position);
    const AudioEntity& owner = entities[entity];
    // Exactly one queued event selects the one-shot table, and only events[0] is read. With no
    // event, or with several, the object's own looping id is used instead.
    if (owner.eventCount == 1)
        PlayScriptOneShotSound(source, owner.events[0]);
    else
        PlayScriptLoop(source, object->sound & 0xFF);
}

// ---- one-shots -----------------------------------------------------------------------------------

void CAudioManager::PlayScriptOneShotSound(PedSoundParams& source, int32_t sound)
{
    // One counter serves the one-shots of all script objects. It moves on only after a successful
    // EmitSound at the end, so an unheard sound uses up no number.
    const uint32_t counter = scriptOneShotCounter;
    const auto rate = [](uint32_t sample) { return gSampleManager.GetSampleRate(sample); };
    // Varies the sample's own rate by RandomSigned of a fraction of it. A rate of 22050 Hz with
    // shift 5 passes 22050 >> 5 = 689, with shift 4 it passes 1378; a larger shift means less
    // variation.
    const auto spread = [this, &rate](uint32_t sample, int32_t shift) {
        const uint32_t own = rate(sample);
        return uint32_t(int32_t(own) + RandomSigned(int32_t(own >> shift)));
    };
    const auto around = [this](int32_t base, int32_t n) { return uint32_t(base + RandomSigned(n)); };
    // Gives base to base + n - 1: plus(90, value, 20) lies in 90..109. The bases and spans used
    // below stay under 127, so the cast to uint8_t loses nothing.
    const auto plus = [](uint32_t base, uint32_t value, uint32_t n) { return uint8_t(base + value % n); };
    EmittedSound played;
    switch (sound) {
    case 78:
    case 79:
        // Speech goes its own way through ProcessPedSpeech and returns, so neither EmitSound nor
        // the counter step at the end is reached.
        ProcessPedSpeech(source, EvScriptSpeech136);
        return;
    case 80:
    case 81:
        ProcessPedSpeech(source, EvScriptSpeech137);
        return;
    case 92:
    case 93:
        played = OneShot(147, sound == 92 ? 10600 : 9000, uint8_t(50 + RandomSigned(10)), 1, 40.0f, counter, 0.0f, true);
        break;
    case 106:
    case 107:
    case 108: {
        // The counter walks through the random table, wrapped to its size, and the entry found
        // there picks one of the samples 176..178. An entry of 7 gives 7 % 3 = 1, sample 177.
        const uint32_t sample = 176 + randomTable[counter % kAudioRandomValues] % 3;
        const uint32_t frequency = spread(sample, 5);
        played = OneShot(sample, frequency, plus(90, randomTable[2], 20), 9, 50.0f, counter);
        break;
    }
    case 110:
    case 111:
        // Sample 389 lies below kFirstCommentSample and so belongs to bank 0. Without that bank
        // the sound is dropped and the counter stays as it was.
        if (!gSampleManager.IsBankLoaded(0))
            return;
        played = OneShot(389, rate(389), 127, 0, 80.0f, counter, 2.0f);
        break;
    case 112:
        played = OneShot(283, rate(283), 80, 1, 80.0f, counter, 2.0f);
        break;
    case 114:
        played = OneShot(151, rate(151), 70, 3, 60.0f, counter);
        break;
    case 115:
        played = OneShot(151, rate(151), 60, 3, 60.0f, counter);
        break;
    case 116:
        played = OneShot(150, rate(150), 70, 3, 60.0f, counter, 0.0f, true);
        break;
    case 117: {
        const uint32_t sample = 152 + (randomTable[4] & 3);
        // Drawn in its own statement because the volume below calls RandomSigned too, and C++
        // leaves the order in which arguments are evaluated open. This keeps the frequency's draw
        // first.
        const uint32_t frequency = around(19000, 2000);
        played = OneShot(sample, frequency, uint8_t(25 + RandomSigned(11)), 9, 55.0f, counter);
        break;
    }
    case 118:
    case 119: {
        const uint32_t sample = sound == 118 ? 327 : 328;
        const uint32_t frequency = around(18600, 1500);
        played = OneShot(sample, frequency, plus(80, randomTable[2], 20), 3, 60.0f, counter, 0.0f, true);
        break;
    }
    case 120: {
        const uint32_t sample = 140 + randomTable[3] % 5;
        const uint32_t frequency = spread(sample, 4);
        played = OneShot(sample, frequency, plus(70, randomTable[2], 30), 3, 60.0f, counter, 0.0f, true);
        break;
    }
    case 121: {
        const uint32_t frequency = spread(29, 4);
        played = OneShot(29, frequency, plus(60, randomTable[2], 30), 3, 60.0f, counter, 0.0f, true);
        break;
    }
    case 122:
    case 123: {
        // Particles landing: by the ground under the player's ped.
        bool soft = sound == 123;
        // Id 123 is soft from the start and never looks at the ground. Only 122 asks for the
        // player's surface; without a player it stays hard and plays sample 167.
        if (!soft) {
            const CPed* player = GetPlayerPed();
            // Surface 19 silences id 122 altogether, before a volume or frequency is chosen.
            if (player && player->lastContactSurface == 19)
                return;
            soft = player && IsSoftLanding(player->lastContactSurface);
        }
        const uint8_t volume = plus(30, randomTable[2], 20);
        if (soft)
            played = OneShot(168, around(11000, 500), volume, 18, 20.0f, counter);
        else
            played = OneShot(167, around(18000, 750), volume, 15, 20.0f, counter);
        break;
    }
    default:
        return;  // a script sound without a one-shot
    }
    // Cases that return early never get here, so the counter counts only one-shots that EmitSound
    // accepted.
    if (EmitSound(source, played))
        ++scriptOneShotCounter;
}

// ---- loops ---------------------------------------------------------------------------------------

void CAudioManager::PlayScriptLoop(PedSoundParams& source, int32_t sound)
{
    // Used by the table at the end and not by every pair: 34 and 35 both reach 20, the pairs 36,
    // 40 and 52 reach 30 with either id, and the pairs from 62 to 67 use 20 and 80.
    const float range = PairRange(sound);
    // Drawn once per call so that sample and counter agree: for id 52, bit 0 gives sample 421 with
    // counter 1 and bit 1 gives 422 with counter 2. Counter 0 is left to the loop itself.
    const uint32_t bit = randomTable[1] & 1;
    // The extra one-shot of ids 62..67 and 90, 91: one of two samples, each its own counter.
    const auto bellExtra = [this, &source, bit](int32_t kind, uint32_t first, float maxDistance) {
        const uint32_t sample = first + bit;
        const uint32_t own = gSampleManager.GetSampleRate(sample);
        // The frequency is 0 for now; it is filled in once the sound is known to be due and heard.
        EmittedSound extra = OneShot(sample, 0, 90, 6, maxDistance, 1 + bit);
        // Both tests come before RandomSigned, so a call that cannot play the extra draws no
        // random number.
        if (CTimer::timeInMilliseconds < scriptNextTimes[kind] || !IsHeard(source, extra.emitting, maxDistance))
            return;
        extra.frequency = uint32_t(int32_t(own) + RandomSigned(int32_t(own >> 4)));
        // PlayScriptExtra checks the time again and emits. A success puts the next extra 2000 to
        // 7999 ms ahead.
        PlayScriptExtra(source, kind, extra, 2000, 6000);
    };
    switch (sound) {
    case 34:
    case 35:
        EmitSound(source, Loop(405, 30, 5, 20.0f));
        return;
    case 36:
    case 37: {
        EmitSound(source, Loop(407, 30, 5, kShortRange));
        // Offered on every call beside the loop; the kind's next time holds it back. After a
        // success the gap is 2000 to 5999 ms.
        PlayScriptExtra(source, kKind36, OneShot(408, gSampleManager.GetSampleRate(408), 70, 3, kShortRange, 1, 2.0f),
                        2000, 4000);
        return;
    }
    case 40:
    case 41:
        EmitSound(source, Loop(410, 45, 5, kShortRange));
        EmitSound(source, Loop(411, 110, 3, kShortRange, 1));
        return;
    case 52:
    case 53: {
        EmitSound(source, Loop(420, 30, 5, kShortRange));
        const uint32_t sample = 421 + bit;
        PlayScriptExtra(source, kKind52,
                        OneShot(sample, gSampleManager.GetSampleRate(sample), 70, 3, kShortRange, 1 + bit, 2.0f),
                        3000, 7000);
        return;
    }
    case 62:
    case 63:
        EmitSound(source, Loop(432, 127, 3, sound == 62 ? 20.0f : 80.0f));
        bellExtra(kKind62, 433, sound == 62 ? 20.0f : 80.0f);
        return;
    case 64:
    case 65:
        EmitSound(source, Loop(435, 127, 3, sound == 64 ? 20.0f : 80.0f));
        bellExtra(kKind64, 436, sound == 64 ? 20.0f : 80.0f);
        return;
    case 66:
    case 67:
        EmitSound(source, Loop(438, 127, 3, sound == 66 ? 20.0f : 80.0f));
        bellExtra(kKind66, 439, sound == 66 ? 20.0f : 80.0f);
        return;
    case 90:
    case 91:
        // No loop here, only the extra. It uses the same samples 433 and 434 as ids 62 and 63 but
        // keeps its own next time, so neither pair delays the other.
        bellExtra(kKind90, 433, sound == 90 ? 20.0f : 80.0f);
        return;
    case 50:
    case 51:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 76:
    case 77:
        PlayScriptTimedSound(source, sound);
        return;
    default:
        break;
    }
    EmittedSound loop;
    // Integer division gives both ids of a pair the same sample: 4 and 5 give 390, 33 gives 390 +
    // 29 / 2 = 404. The 42..49 row works alike and ends at 415.
    if (sound >= 4 && sound <= 33)
        loop = Loop(390 + uint32_t(sound - 4) / 2, 127, 3, range);
    else if (sound == 38 || sound == 39)
        loop = Loop(409, 110, 6, range);
    else if (sound >= 42 && sound <= 49)
        loop = Loop(412 + uint32_t(sound - 42) / 2, 110, 3, range);
    else if (sound == 60 || sound == 61)
        loop = Loop(406, 127, 3, range);
    else if (sound == 68 || sound == 69)
        loop = Loop(442, 90, 2, range);
    else if (sound == 70 || sound == 71)
        loop = Loop(441, 127, 2, range);
    else if (sound == 72 || sound == 73)
        loop = Loop(443, 127, 3, range);
    else if (sound >= 84 && sound <= 87)
        loop = Loop(444, 127, 3, range);
    else if (sound == 88 || sound == 89)
        loop = Loop(445, 127, 3, range);
    else if (sound == 102) {
        loop = Loop(157, 80, 8, 50.0f);
        // Replaces the 3 release frames that Loop sets.
        loop.releaseFrames = 10;
    } else
        return;  // silent
    EmitSound(source, loop);
}

// Plays a sound at random intervals of base to base + span - 1 ms. Time and counter belong to the
// kind, not the object, so when two objects share a kind, the one that plays first delays the
// other.
void CAudioManager::PlayScriptExtra(PedSoundParams& source, int32_t kind, EmittedSound sound, uint32_t base,
                                    uint32_t span)
{
    const uint32_t now = CTimer::timeInMilliseconds;
    if (now < scriptNextTimes[kind])
        return;
    // A failed emit leaves the next time and counter alone, so the sound is tried again on the
    // next call instead of losing its turn.
    if (!EmitSound(source, sound))
        return;
    // With base 2000, span 4000 and a table value of 5000, the next time is now + 2000 + 1000.
    scriptNextTimes[kind] = now + base + randomTable[3] % span;
    ++scriptKindCounters[kind];
}

// Each case checks its next time before it picks a sample or frequency, although PlayScriptExtra
// checks it too: a waiting sound then draws no random number.
void CAudioManager::PlayScriptTimedSound(PedSoundParams& source, int32_t sound)
{
    const float range = PairRange(sound);
    const uint32_t now = CTimer::timeInMilliseconds;
    const auto spread = [this](uint32_t sample, int32_t shift) {
        const uint32_t own = gSampleManager.GetSampleRate(sample);
        return uint32_t(int32_t(own) + RandomSigned(int32_t(own >> shift)));
    };
    switch (sound) {
    case 50:
    case 51: {
        if (now < scriptNextTimes[kKind50])
            return;
        const uint32_t sample = 416 + (randomTable[1] & 3);
        // The next one follows 10000 to 29999 ms after a success.
        PlayScriptExtra(source, kKind50,
                        OneShot(sample, gSampleManager.GetSampleRate(sample), 110, 3, range,
                                scriptKindCounters[kKind50], 2.0f),
                        10000, 20000);
        return;
    }
    case 54:
    case 55: {
        if (now < scriptNextTimes[kKind54])
            return;
        const uint32_t counter = scriptKindCounters[kKind54];
        // Plays 423, 424 and 425 in turn, not at random: counter 4 gives 4 % 3 = 1, sample 424.
        // The counter moves only after a success, so an unheard sound does not skip a sample.
        const uint32_t sample = 423 + counter % 3;
        // The widest variation here: shift 2 passes a quarter of the rate, 5512 for 22050 Hz.
        const uint32_t frequency = spread(sample, 2);
        PlayScriptExtra(source, kKind54,
                        OneShot(sample, frequency, uint8_t(30 + randomTable[0] % 90), 3, range, counter, 2.0f), 1000,
                        4000);
        return;
    }
    case 56:
    case 57: {
        if (now < scriptNextTimes[kKind56])
            return;
        const uint32_t frequency = spread(426, 3);
        // Volume 40..99, and a gap of 10000 to 49999 ms, the longest of the timed sounds.
        PlayScriptExtra(source, kKind56,
                        OneShot(426, frequency, uint8_t(40 + randomTable[0] % 60), 3, range,
                                scriptKindCounters[kKind56], 2.0f),
                        10000, 40000);
        return;
    }
    case 58:
    case 59: {
        if (now < scriptNextTimes[kKind58])
            return;
        const uint32_t sample = 427 + randomTable[0] % 5;
        const uint32_t frequency = spread(sample, 4);
        PlayScriptExtra(source, kKind58,
                        OneShot(sample, frequency, uint8_t(40 + randomTable[0] % 30), 3, range,
                                scriptKindCounters[kKind58], 0.0f, true),
                        1000, 4000);
        return;
    }
    default: {
        // 76, 77: shots, each followed by a spoken line; the next time is set whenever the object
        // is in range, heard or not.
        if (now < scriptNextTimes[kKind76] || source.squaredDistance >= range * range)
            return;
        // Even frames choose between 179 and 180, odd frames among 181..184.
        const uint32_t sample =
            (frameCounter & 1) == 0 ? 179 + (randomTable[3] & 1) : 181 + (randomTable[1] & 3);
        const uint32_t frequency = spread(sample, 4);
        const EmittedSound shot = OneShot(sample, frequency, uint8_t(55 + randomTable[0] % 50), 3, range,
                                          scriptKindCounters[kKind76]);
        // PlayScriptExtra does not fit here, since it sets the next time only after a successful
        // emit. The counter still counts only shots that were emitted.
        if (EmitSound(source, shot))
            ++scriptKindCounters[kKind76];
        // The gap is 500 to 1999 ms.
        scriptNextTimes[kKind76] = now + 500 + randomTable[3] % 1500;
        ProcessPedSpeech(source, EvScriptSpeech138);
        return;
    }
    }
}

// ---- the one-shots' lifetime ---------------------------------------------------------------------

void CAudioManager::PlayScriptOneShot(int32_t handle, int32_t sound)
{
    // The handle is validated first because the type test indexes entities with it. Handles of
    // other entity types are ignored.
    if (!IsValidHandle(handle) || entities[handle].type != AudioEntityScriptObject)
        return;
    // The script sound id is queued in place of an event number, so it must lie in the event range
    // as well.
    if (oneShotCount < kMaxOneShots && sound >= 0 && sound < kSoundEventCount) {
        QueueEvent(handle, sound, 0.0f);
        return;
    }
    // No place among the frame's one-shots (or no event for the id): the entity is still freed at
    // the frame's end, so that a burst of sounds cannot use up the entity slots.
    if (lateOneShotCount < kAudioEntitySlots)
        lateOneShots[lateOneShotCount++] = handle;
}

// Ends the life of the frame's one-shot entities, from both lists. It must run after they have
// been processed, as their objects and entities are gone afterwards.
void CAudioManager::FreeScriptOneShots()
{
    for (int32_t i = 0; i < oneShotCount; ++i) {
        // The object is released first, while its entity still exists; the same handle serves both
        // calls.
        ReleaseScriptObject(oneShots[i]);
        DestroyEntity(oneShots[i]);
    }
    // Emptying the list keeps the next call from freeing the same handles again, which may by then
    // belong to new entities.
    oneShotCount = 0;
    for (int32_t i = 0; i < lateOneShotCount; ++i) {
        ReleaseScriptObject(lateOneShots[i]);
        DestroyEntity(lateOneShots[i]);
    }
    lateOneShotCount = 0;
}
