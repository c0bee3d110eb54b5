// The sounds of contacts between entities. The physics reports every contact point; the manager
// keeps the ten nearest of a frame. A contact that is new gives an impact on each side, chosen by
// that side's surface; one that goes on from frame to frame gives a looping scrape that keeps its
// channel (its counter is its place in the table of contacts that go on) and fades out once the
// contact ends.
#include <algorithm>
#include <cmath>

#include "audio/AudioManager.h"
#include "audio/SampleManager.h"
#include "core/Timer.h"
#include "world/Entity.h"

namespace {

constexpr float kSoundRange = 60.0f;
// This is 0.04 squared, compared directly with the squared speed so that no root is needed.
constexpr float kMovingSquared = 0.0016f;  // squared speed below which a contact is at rest
constexpr uint8_t kMainBank = 0;
constexpr int32_t kSurfaceCount = 33;
constexpr uint8_t kSurfaceSoft = 6;     // sounds as kSurfaceSoftStruck when struck softly
constexpr uint8_t kSurfaceSoftStruck = 10;
constexpr uint8_t kSurfaceNoScrape = 17;
// Impacts start well above the scrapes, whose counters are places in the table of continuing
// contacts, so the two never share a number.
constexpr uint16_t kFirstImpactCounter = 28;
constexpr uint16_t kLastImpactCounter = 254;

// How the impulse on a surface maps to a loudness 0..1: nothing up to `low`, full from `high`.
struct LoudnessCurve
{
    float low;
    float high;
    // Stored as high minus low, for example 60 - 10 = 50. It has to be updated whenever either of
    // them changes.
    float range;
};

constexpr LoudnessCurve kLoudness[kSurfaceCount] = {
    {10.0f, 60.0f, 50.0f},  {10.0f, 60.0f, 50.0f}, {0.0f, 2.0f, 2.0f},     {0.0f, 2.0f, 2.0f},
    {0.0f, 2.0f, 2.0f},     {10.0f, 60.0f, 50.0f}, {6.0f, 50.0f, 44.0f},   {0.1f, 10.0f, 9.9f},
    {30.0f, 130.0f, 100.0f}, {20.0f, 100.0f, 80.0f}, {0.0f, 4.0f, 4.0f},  {30.0f, 130.0f, 100.0f},
    {1.0f, 10.0f, 9.0f},    {1.0f, 10.0f, 9.0f},   {1.0f, 15.0f, 14.0f},   {8.0f, 50.0f, 42.0f},
    {0.1f, 10.0f, 9.9f},    {0.0f, 20.0f, 20.0f},  {0.0f, 10.0f, 10.0f},   {0.0f, 10.0f, 10.0f},
    {1.0f, 4.0f, 3.0f},     {0.1f, 5.0f, 4.9f},    {0.1f, 40.0f, 39.9f},   {0.0f, 10.0f, 10.0f},
    {0.1f, 4.0f, 3.9f},     {0.0f, 0.5f, 0.5f},    {10.0f, 60.0f, 50.0f},  {4.0f, 40.0f, 36.0f},
    {0.0f, 5.0f, 5.0f},     {0.0f, 10.0f, 10.0f},  {0.0f, 2.0f, 2.0f},     {10.0f, 60.0f, 50.0f},
    {1.0f, 10.0f, 9.0f},
};

// Indexed by surface, giving the first sample of its impact. Several surfaces share one: 0, 1, 5,
// 26 and 31 all use 93.
constexpr uint32_t kImpactSamples[kSurfaceCount] = {93,  93,  98,  99,  100, 93,  140, 98,  109, 101, 102,
                                                    108, 109, 110, 111, 111, 112, 116, 121, 323, 122, 126,
                                                    130, 98,  98,  131, 93,  136, 137, 29,  145, 93,  147};

// Samples with variants: the sample and those after it, n in all.
struct SampleVariants
{
    uint32_t sample;
    uint32_t count;
};

// Searched by sample rather than by surface, so surfaces with the same first sample also share its
// variants.
constexpr SampleVariants kVariants[] = {{93, 5},  {102, 6}, {110, 2}, {112, 4}, {116, 5}, {122, 4},
                                        {126, 4}, {131, 5}, {137, 3}, {140, 5}, {145, 2}};

float Loudness(uint8_t surface, float impulse)
{
    // A surface number beyond the tables is silent and never used as an index.
    if (surface >= kSurfaceCount)
        return 0.0f;
    const LoudnessCurve& curve = kLoudness[surface];
    if (impulse <= curve.low)
        return 0.0f;
    // For surface 0 an impulse of 35 gives (35 - 10) / 50 = 0.5. Anything from 60 up is capped and
    // gives 1.
    return (std::min(impulse, curve.high) - curve.low) / curve.range;
}

uint32_t VariantCount(uint32_t sample)
{
    for (const SampleVariants& variants : kVariants)
        if (variants.sample == sample)
            return variants.count;
    // A sample without variants counts as one, so the remainder taken by the caller is 0 and it
    // never divides by zero.
    return 1;
}

bool Either(const CollisionRecord& record, uint8_t surface)
{
    return record.surfaceA == surface || record.surfaceB == surface;
}

}  // namespace

// Fills in what impacts and scrapes have in common and changes nothing in the manager. The caller
// still has to set the counter, the priority and either the retrigger flag or the loop fields.
SampleRequest CAudioManager::ContactSound(const CollisionRecord& record, uint32_t sample, uint32_t frequency,
                                          uint8_t volume, uint8_t emitting) const
{
    SampleRequest request;
    request.entity = collisionEntity;
    request.sampleId = sample;
    request.bank = kMainBank;
    request.is2D = 0;
    request.frequency = frequency;
    request.volume = volume;
    request.distance = std::sqrt(record.squaredDistance);
    request.emittingVolume = emitting;  // once over the whole sample unless the caller loops it
    request.dopplerFactor = 4.0f;
    request.maxDistance = kSoundRange;
    request.position = record.position;
    request.reverb = 1;
    return request;
}

// Forgets this frame's reports and the continuing contacts together. A contact that is still
// touching afterwards counts as new and gives an impact again.
void CAudioManager::ClearCollisions()
{
    collisions = CollisionList();
    for (CollisionRecord& entry : continuingCollisions)
        entry = CollisionRecord();
    collisionCounter = kFirstImpactCounter;
}

// Filters out contacts that cannot be heard, then keeps the nearest ones. The records stay in
// their slots, while `order` lists those slots from nearest to farthest.
void CAudioManager::ReportCollision(CEntity* entityA, CEntity* entityB, uint8_t surfaceA, uint8_t surfaceB,
                                    float impulse, float squaredSpeed)
{
    if (!initialised || collisionEntity < 0 || CTimer::userPause || !entityA)
        return;
    // A contact the physics could not measure makes no sound.
    if (!std::isfinite(impulse) || !std::isfinite(squaredSpeed))
        return;
    // Both have to be small. A hard hit at almost no speed is still reported, and so is a light
    // touch at speed.
    if (squaredSpeed < kMovingSquared && impulse < 0.01f)
        return;
    CVector position;
    // The other entity's position stands for a contact with a building, since a large building's
    // origin can be far from where it was touched. Two entities that are not buildings give their
    // midpoint.
    if (entityA->type == ENTITY_TYPE_BUILDING && entityB)
        position = entityB->matrix.GetPosition();
    else if (!entityB || entityB->type == ENTITY_TYPE_BUILDING)
        position = entityA->matrix.GetPosition();
    else
        position = (entityA->matrix.GetPosition() + entityB->matrix.GetPosition()) * 0.5f;
    const float squaredDistance = GetDistanceSquared(position);
    if (squaredDistance >= kSoundRange * kSoundRange)
        return;

    CollisionRecord& report = collisions.scratch;
    report.entityA = entityA;
    report.entityB = entityB;
    report.surfaceA = surfaceA;
    report.surfaceB = surfaceB;
    report.impulse = impulse;
    report.squaredSpeed = squaredSpeed;
    report.position = position;
    report.squaredDistance = squaredDistance;
    report.frames = 0;

    uint8_t slot;
    int32_t filled;
    if (collisions.count < kCollisionSlots) {
        slot = collisions.count;
        filled = collisions.count;
        ++collisions.count;
    } else {
        // The farthest gives way only to a strictly nearer contact.
        slot = collisions.order[kCollisionSlots - 1];
        if (collisions.records[slot].squaredDistance <= squaredDistance)
            return;
        // The last place in the order is given up and its slot reused, so only the nine nearer
        // entries take part in the insertion.
        filled = kCollisionSlots - 1;
    }
    collisions.records[slot] = report;
    int32_t at = filled;
    for (int32_t i = 0; i < filled; ++i) {
        // Strictly greater, so a contact at an equal distance goes behind those already there.
        // With squared distances 100 and 400 in the list, a new 225 goes in at place 1 and 400
        // moves to place 2.
        if (collisions.records[collisions.order[i]].squaredDistance > squaredDistance) {
            at = i;
            break;
        }
    }
    // Shifts from the end backwards; going forwards would copy the same entry over all the others.
    for (int32_t i = filled; i > at; --i)
        collisions.order[i] = collisions.order[i - 1];
    collisions.order[at] = slot;
}

// Works in two passes over the frame's reports, nearest first. The first continues the contacts
// known from earlier frames, and the second starts the new ones. The frame's list is then emptied
// for the next reports.
void CAudioManager::ServiceCollisions()
{
    bool recordMatched[kCollisionSlots] = {};
    bool entryMarked[kCollisionSlots] = {};

    // Contacts that go on: the same two entities touching with the same surfaces.
    for (int32_t i = 0; i < collisions.count; ++i) {
        CollisionRecord& record = collisions.records[collisions.order[i]];
        for (int32_t j = 0; j < kCollisionSlots; ++j) {
            CollisionRecord& entry = continuingCollisions[j];
            // The sides are compared in order, so the same pair reported with A and B swapped
            // counts as a different contact.
            if (entry.entityA != record.entityA || entry.entityB != record.entityB ||
                entry.surfaceA != record.surfaceA || entry.surfaceB != record.surfaceB)
                continue;
            recordMatched[i] = entryMarked[j] = true;
            ++entry.frames;
            record.frames = entry.frames;
            PlayScrape(record, j);
            break;
        }
    }
    // Contacts that were not reported this frame have ended. Their places have to be cleared
    // before the second pass, which hands the unmarked ones to new contacts.
    for (int32_t j = 0; j < kCollisionSlots; ++j)
        if (!entryMarked[j])
            continuingCollisions[j] = CollisionRecord();

    // New contacts: an impact, and the start of their scrape.
    for (int32_t i = 0; i < collisions.count; ++i) {
        if (recordMatched[i])
            continue;
        CollisionRecord& record = collisions.records[collisions.order[i]];
        // A free place is always found: there are no more records than places, and the first pass
        // marks at most one place for each record it matched.
        for (int32_t j = 0; j < kCollisionSlots; ++j) {
            if (entryMarked[j])
                continue;
            CollisionRecord& entry = continuingCollisions[j];
            entry.entityA = record.entityA;
            entry.entityB = record.entityB;
            entry.surfaceA = record.surfaceA;
            entry.surfaceB = record.surfaceB;
            entry.frames = 1;
            entryMarked[j] = true;
            record.frames = 1;
            PlayImpact(record, true, i);
            PlayImpact(record, false, i + 1);
            PlayScrape(record, j);
            break;
        }
    }

    // The fill value is one past the last slot, so it is no valid index. The old records stay in
    // memory, and it is the count of 0 that makes the list empty.
    for (uint8_t& slot : collisions.order)
        slot = kCollisionSlots;
    collisions.count = 0;
}

// Plays one side's impact. The loudness comes from that side's own surface, and the other side
// matters only for the soft surface's special case.
void CAudioManager::PlayImpact(const CollisionRecord& record, bool sideA, int32_t variantPick)
{
    const uint8_t own = sideA ? record.surfaceA : record.surfaceB;
    const uint8_t other = sideA ? record.surfaceB : record.surfaceA;
    float loudness = Loudness(own, record.impulse);
    uint8_t sounding = own;
    if (own == kSurfaceSoft && other == kSurfaceNoScrape)
        loudness *= 0.25f;
    // An impulse of 28 on surface 6 gives (28 - 6) / 44 = 0.5. That is below 0.6, so it is doubled
    // to 1 and played with surface 10's sample. From 0.6 up the surface keeps its own sound.
    if (own == kSurfaceSoft && loudness < 0.6f) {
        loudness = std::min(loudness * 2.0f, 1.0f);
        sounding = kSurfaceSoftStruck;
    }
    // The cast drops the fraction, so a loudness below 0.025 comes to 0 and the impact is skipped.
    const uint8_t emitting = uint8_t(40.0f * loudness);
    if (emitting == 0 || sounding >= kSurfaceCount)
        return;
    const float distance = std::sqrt(record.squaredDistance);
    const uint8_t volume = ComputeVolume(emitting, kSoundRange, distance);
    if (volume == 0)
        return;

    uint32_t sample = kImpactSamples[sounding];
    // A word of the frame's random table, a different one for each side and contact, picks the
    // variant.
    sample += randomTable[uint32_t(variantPick) % kAudioRandomValues] % VariantCount(sample);
    uint32_t frequency;
    switch (sounding) {
    case 7:
        frequency = 13500;
        break;
    case 15:
        frequency = 8819;
        break;
    case 19:
        frequency = 2 * gSampleManager.GetSampleRate(sample);
        break;
    case 23:
        frequency = 6000;
        break;
    case 24:
        frequency = 8000;
        break;
    default:
        // Read after the variant has been added, since each variant may have a rate of its own.
        frequency = gSampleManager.GetSampleRate(sample);
        break;
    }
    // Varies the pitch by an offset scaled to a sixteenth of the frequency, so repeated hits do
    // not sound identical. The sum is signed because the offset can be negative.
    frequency = uint32_t(int32_t(frequency) + RandomSigned(int32_t(frequency >> 4)));

    currentRequest = ContactSound(record, sample, frequency, volume, emitting);
    currentRequest.counter = collisionCounter;
    // Every impact takes the next counter, from 28 to 254 and round again, so overlapping impacts
    // stay separate sounds.
    collisionCounter = collisionCounter >= kLastImpactCounter ? kFirstImpactCounter : uint16_t(collisionCounter + 1);
    currentRequest.priority = 11;
    currentRequest.retrigger = 1;
    QueueRequest();
}

// Queues the loop for one frame of a contact. The counter is the contact's place in the continuing
// table, which stays the same for as long as the contact lasts.
void CAudioManager::PlayScrape(const CollisionRecord& record, int32_t counter)
{
    if (record.squaredSpeed <= kMovingSquared)
        return;
    // Maps the squared speed to 0..1, reaching 1 at 0.09, a speed of 0.3. A squared speed of 0.045
    // gives about 0.5, which for the default sample means a frequency near 15000 and a loudness
    // near 20.
    const float t =
        record.squaredSpeed > 0.0001f ? (std::min(record.squaredSpeed, 0.09f) - 0.0001f) / 0.0899f : 0.0f;
    uint32_t sample;
    uint32_t frequency;
    float loudness;
    // The order of these tests decides between two different surfaces. Surface 2 against surface
    // 17 still scrapes, because the silent case comes later.
    if (Either(record, 2) || Either(record, 25)) {
        sample = 158, frequency = 35000 + uint32_t(13000.0f * t), loudness = 50.0f * t;
    } else if (Either(record, 19)) {
        sample = 313, frequency = 16000 + uint32_t(6050.0f * t), loudness = 30.0f * t;
    } else if (Either(record, 3) || Either(record, 4) || Either(record, 18)) {
        sample = 20, frequency = 10000 + uint32_t(6000.0f * t), loudness = 50.0f * t;
    } else if (Either(record, kSurfaceNoScrape)) {
        return;
    } else {
        sample = 148, frequency = 10000 + uint32_t(10000.0f * t), loudness = 40.0f * t;
    }
    uint32_t emitting = uint32_t(std::lround(loudness));
    // With frames at 1, a value of 40 becomes 40 * 1 >> 1 = 20. From the second frame on it is
    // used in full.
    if (record.frames < 2)
        emitting = emitting * record.frames >> 1;  // the first frame of a contact at half volume
    const float distance = std::sqrt(record.squaredDistance);
    const uint8_t volume = ComputeVolume(uint8_t(emitting), kSoundRange, distance);
    if (volume == 0)
        return;

    // Replaces the whole shared request, so the loop settings below have to come after it.
    currentRequest = ContactSound(record, sample, frequency, volume, uint8_t(emitting));
    currentRequest.counter = uint32_t(counter);
    currentRequest.priority = 7;
    currentRequest.loopCount = 0;
    currentRequest.loopStart = gSampleManager.GetLoopStart(sample);
    currentRequest.loopEnd = gSampleManager.GetLoopEnd(sample);
    currentRequest.releaseFrames = 5;
    QueueRequest();
}
