// The contact sounds over the null sound backend: the ten nearest contacts of a frame, the
// impact of a new contact on each side by its surface, the scrape of one that goes on (one
// channel, half volume on its first frame, a fade once it ends), the soft surface, the surface
// that never scrapes, and the reports that are ignored.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/RadioScene.h"
#include "audio/SampleManager.h"
#include "core/Timer.h"
#include "world/Building.h"
#include "world/Object.h"

namespace {

constexpr uint8_t kLoudSurface = 3;  // full loudness from an impulse of 2; impact sample 99
// Lets a test tell the other side's impact from the one it is looking at.
constexpr uint32_t kLoudSample = 99;

class CollisionSoundsTest : public test::RadioScene
{
protected:
    void SetUp() override
    {
        RadioScene::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check a frame would run on a scene that was not set up.
        if (HasFatalFailure())
            return;
        Frame();  // the start's clock restart
    }
    void TearDown() override
    {
        CTimer::userPause = false;
        // The entities are deleted while the scene still stands, before the base class takes it
        // down.
        for (CEntity* entity : mEntities)
            delete entity;
        RadioScene::TearDown();
    }

    // The fixture owns what it makes and frees it in TearDown. Contacts remember their entities by
    // pointer from one frame to the next, so an object must not be deleted in the middle of a
    // test.
    CObject* Object(const CVector& at)
    {
        auto* object = new CObject();
        object->matrix.SetTranslate(at.x, at.y, at.z);
        mEntities.push_back(object);
        return object;
    }
    // The side that does not move: a contact with a building is placed at the other entity.
    CBuilding* Building(const CVector& at = CVector())
    {
        auto* building = new CBuilding();
        building->matrix.SetTranslate(at.x, at.y, at.z);
        mEntities.push_back(building);
        return building;
    }

    // The collision sounds queued by the last frame.
    static std::vector<SampleRequest> Requests()
    {
        // Copies, so they stay valid when a later frame refills the queue. They come in order of
        // importance, not in the order they were queued.
        std::vector<SampleRequest> found;
        const int32_t q = gAudioManager.queueIndex;
        for (int32_t i = 0; i < gAudioManager.queueCounts[q]; ++i) {
            const SampleRequest& request = gAudioManager.requestQueues[q][gAudioManager.queueOrder[q][i]];
            if (request.entity == gAudioManager.collisionEntity)
                found.push_back(request);
        }
        return found;
    }
    // The impacts started by the last frame (those of earlier frames that still sound are queued
    // again without their retrigger).
    static std::vector<SampleRequest> Impacts()
    {
        std::vector<SampleRequest> found;
        for (const SampleRequest& request : Requests())
            if (request.loopCount == 1 && request.retrigger)
                found.push_back(request);
        return found;
    }
    static std::vector<SampleRequest> Scrapes()
    {
        // A loop count of 0 means looping, and among the collision sounds that marks a scrape.
        std::vector<SampleRequest> found;
        for (const SampleRequest& request : Requests())
            if (request.loopCount == 0)
                found.push_back(request);
        return found;
    }
    // The last argument is a squared speed. Left at 0 it is below what a scrape needs, so such a
    // report can only give impacts.
    static void Report(CEntity* a, CEntity* b, uint8_t surfaceA, uint8_t surfaceB, float impulse, float speed = 0.0f)
    {
        CGameAudio::ReportCollision(a, b, surfaceA, surfaceB, impulse, speed);
    }

    std::vector<CEntity*> mEntities;
};

TEST_F(CollisionSoundsTest, TheTenNearestContactsAreKeptAndAnEleventhTakesThePlaceOfTheFarthestOnlyWhenNearer)
{
    // Reported from the farthest to the nearest, so each new contact has to go in ahead of all
    // those before it. The records stay where they were written and only the order array is
    // sorted.
    CBuilding* ground = Building();
    for (int i = 10; i >= 1; --i)
        Report(Object(CVector(float(i), 0.0f, 0.0f)), ground, 0, 0, 30.0f);
    ASSERT_EQ(gAudioManager.collisions.count, 10);
    auto distanceAt = [](int place) {
        return gAudioManager.collisions.records[gAudioManager.collisions.order[place]].squaredDistance;
    };
    for (int place = 0; place < 10; ++place)
        EXPECT_FLOAT_EQ(distanceAt(place), float((place + 1) * (place + 1))) << place;

    // As far as the farthest one, so not nearer, and the last place still reads 10 * 10 = 100.
    Report(Object(CVector(10.0f, 0.0f, 0.0f)), ground, 0, 0, 30.0f);
    EXPECT_FLOAT_EQ(distanceAt(9), 100.0f);
    // Its squared distance of 90.25 lies between 81 and 100, so it takes the last place and leaves
    // the nine before it alone.
    CObject* nearer = Object(CVector(0.0f, 9.5f, 0.0f));
    Report(nearer, ground, 0, 0, 30.0f);
    EXPECT_FLOAT_EQ(distanceAt(9), 90.25f) << "the farthest gave way";
    EXPECT_EQ(gAudioManager.collisions.records[gAudioManager.collisions.order[9]].entityA, nearer);
    EXPECT_FLOAT_EQ(distanceAt(8), 81.0f);

    Frame();
    EXPECT_EQ(gAudioManager.collisions.count, 0) << "the list is emptied by the frame";
    EXPECT_EQ(Impacts().size(), 20u) << "both sides of each of the ten";
}

TEST_F(CollisionSoundsTest, ReportsAtRestPausedUnmeasuredOrSixtyAwayAreIgnored)
{
    CBuilding* ground = Building();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        CVector at;
        float impulse;
        float speed;
        bool kept;
    } cases[] = {
        {{5.0f, 0.0f, 0.0f}, 0.009f, 0.0015f, false},  // at rest
        {{5.0f, 0.0f, 0.0f}, 0.01f, 0.0f, true},
        {{5.0f, 0.0f, 0.0f}, 0.0f, 0.0016f, true},
        {{59.9f, 0.0f, 0.0f}, 30.0f, 0.0f, true},
        {{60.0f, 0.0f, 0.0f}, 30.0f, 0.0f, false},
        {{0.0f, 0.0f, 299.0f}, 30.0f, 0.0f, true},    // heights count one fifth
        {{0.0f, 0.0f, 300.0f}, 30.0f, 0.0f, false},
        {{5.0f, 0.0f, 0.0f}, nan, 0.0f, false},
        {{5.0f, 0.0f, 0.0f}, 30.0f, inf, false},
    };
    // A report is dropped as at rest only when both values are low: an impulse of 0.01 or a
    // squared speed of 0.0016 is enough to keep it. The distance must be under 60 with height
    // counted as a fifth, so 299 up is 59.8 and kept, while 300 up is exactly 60 and dropped.
    for (const auto& c : cases) {
        Report(Object(c.at), ground, 0, 0, c.impulse, c.speed);
        EXPECT_EQ(gAudioManager.collisions.count, c.kept ? 1 : 0) << c.at.x << " " << c.at.z << " " << c.impulse;
        // The frame empties the list, so the next case counts from 0 again.
        Frame();
    }
    CTimer::userPause = true;
    Report(Object(CVector(5.0f, 0.0f, 0.0f)), ground, 0, 0, 30.0f);
    EXPECT_EQ(gAudioManager.collisions.count, 0) << "paused";
}

TEST_F(CollisionSoundsTest, TheContactPlaysWhereTheMovingSideIs)
{
    CObject* a = Object(CVector(2.0f, 0.0f, 0.0f));
    CObject* b = Object(CVector(6.0f, 0.0f, 0.0f));
    CBuilding* wall = Building(CVector(20.0f, 0.0f, 0.0f));
    Report(a, b, 0, 0, 30.0f);
    Report(wall, a, 0, 0, 30.0f);
    Report(b, wall, 0, 0, 30.0f);
    // The records are in the order of the reports, whatever their distances. Two moving sides give
    // the midpoint, (2 + 6) / 2 = 4, but the building's own 20 plays no part, whichever side it is
    // reported on.
    const CollisionList& list = gAudioManager.collisions;
    EXPECT_FLOAT_EQ(list.records[0].position.x, 4.0f) << "between two movers";
    EXPECT_FLOAT_EQ(list.records[1].position.x, 2.0f) << "A is the building";
    EXPECT_FLOAT_EQ(list.records[2].position.x, 6.0f) << "B is the building";
}

TEST_F(CollisionSoundsTest, AnImpactsLoudnessSampleAndPitchComeFromItsSurface)
{
    CBuilding* ground = Building();
    struct Case
    {
        uint8_t surface;
        float impulse;
        uint8_t emitting;  // 0: no impact on this side
        uint32_t firstSample;
        uint32_t variants;
        uint32_t frequency;  // 0: the sample's own rate; 1: twice it
    };
    const Case cases[] = {
        {0, 35.0f, 20, 93, 5, 0},    {8, 80.0f, 20, 109, 1, 0},   {7, 5.05f, 20, 98, 1, 13500},
        {19, 5.0f, 20, 323, 1, 1},   {25, 0.25f, 20, 131, 5, 0},  {15, 29.0f, 20, 111, 1, 8819},
        {23, 20.0f, 40, 98, 1, 6000}, {24, 1.0f, 9, 98, 1, 8000}, {17, 10.0f, 20, 116, 5, 0},
        {2, 0.0f, 0, 0, 0, 0},       {8, 30.0f, 0, 0, 0, 0},      {33, 50.0f, 0, 0, 0, 0},
        {200, 50.0f, 0, 0, 0, 0},
    };
    // A new object each time makes a new contact, and only a new contact gives an impact. The
    // impulse is raised to at least 0.02 because a report of 0 at no speed would be dropped as at
    // rest, and then the silence of surface 2 would prove nothing.
    for (const Case& c : cases) {
        // The other side is a surface loud at any of these impulses but the first.
        Report(Object(CVector(1.0f, 0.0f, 0.0f)), ground, c.surface, kLoudSurface, std::max(c.impulse, 0.02f));
        Frame();
        std::vector<SampleRequest> own;
        // Leaves out the loud surface's impact, so that what remains is the sound of the surface
        // under test.
        for (const SampleRequest& request : Impacts())
            if (request.sampleId != kLoudSample)
                own.push_back(request);
        if (c.emitting == 0) {
            EXPECT_TRUE(own.empty()) << int(c.surface);
            continue;
        }
        ASSERT_EQ(own.size(), 1u) << int(c.surface);
        const SampleRequest& impact = own[0];
        EXPECT_EQ(impact.emittingVolume, c.emitting) << int(c.surface);
        EXPECT_EQ(impact.volume, c.emitting) << "within a fifth of the range: " << int(c.surface);
        EXPECT_GE(impact.sampleId, c.firstSample) << int(c.surface);
        EXPECT_LT(impact.sampleId, c.firstSample + c.variants) << int(c.surface);
        const uint32_t rate = gSampleManager.GetSampleRate(impact.sampleId);
        const uint32_t base = c.frequency == 0 ? rate : c.frequency == 1 ? 2 * rate : c.frequency;
        // The pitch varies at random by up to a sixteenth of the base either way: for 13500 that
        // is 843.
        EXPECT_LE(std::abs(int32_t(impact.frequency) - int32_t(base)), int32_t(base >> 4)) << int(c.surface);
        EXPECT_EQ(impact.priority, 11u);
        EXPECT_EQ(impact.retrigger, 1);
        EXPECT_FLOAT_EQ(impact.maxDistance, 60.0f);
        EXPECT_FLOAT_EQ(impact.dopplerFactor, 4.0f);
    }
}

TEST_F(CollisionSoundsTest, TheSoftSurfaceStruckSoftlySoundsAsTheHardOneAtTwiceTheLoudness)
{
    CBuilding* ground = Building();
    // The loudness fits (impulse - 6) / 44. An impulse of 10 gives 4 / 44 = 0.091, doubled to
    // 0.182, and 40 * 0.182 is cut to 7. An impulse of 33 gives 27 / 44 = 0.614, which is no
    // longer soft, so it is not doubled: 40 * 0.614 is cut to 24. Against surface 17 the full 1.0
    // is quartered first, which makes it soft, and then doubled to 0.5, giving 20.
    const struct
    {
        uint8_t other;
        float impulse;
        uint8_t emitting;
        uint32_t firstSample;  // 102: the hard surface's six; 140: the soft surface's own five
        uint32_t variants;
    } cases[] = {
        {kLoudSurface, 10.0f, 7, 102, 6},    // loudness 4/44, doubled
        {kLoudSurface, 28.4f, 40, 102, 6},   // 0.509 doubled is past 1.0: capped
        {kLoudSurface, 33.0f, 24, 140, 5},   // 0.61: its own sound
        {kLoudSurface, 50.0f, 40, 140, 5},
        {17, 50.0f, 20, 102, 6},             // a quarter against surface 17, then doubled
    };
    for (const auto& c : cases) {
        Report(Object(CVector(1.0f, 0.0f, 0.0f)), ground, 6, c.other, c.impulse);
        Frame();
        const std::vector<SampleRequest> impacts = Impacts();
        ASSERT_EQ(impacts.size(), 2u) << c.impulse;
        // The list is sorted by importance, so the place in it does not tell the sides apart. Side
        // A, the soft one here, has the lower counter.
        const SampleRequest& soft = impacts[0].counter < impacts[1].counter ? impacts[0] : impacts[1];
        EXPECT_EQ(soft.emittingVolume, c.emitting) << c.impulse;
        EXPECT_GE(soft.sampleId, c.firstSample) << c.impulse;
        EXPECT_LT(soft.sampleId, c.firstSample + c.variants) << c.impulse;
    }
}

TEST_F(CollisionSoundsTest, AContactThatGoesOnGivesOneImpactAndAScrapeOnOneChannelThatFadesWhenItEnds)
{
    CBuilding* ground = Building();
    CObject* box = Object(CVector(2.0f, 0.0f, 0.0f));
    // At a squared speed of 0.09 and more the scrape is at its loudest.
    Report(box, ground, 0, 0, 35.0f, 0.1f);
    Frame();
    EXPECT_EQ(Impacts().size(), 2u);
    ASSERT_EQ(Scrapes().size(), 1u);
    EXPECT_EQ(Scrapes()[0].sampleId, 148u);
    EXPECT_EQ(Scrapes()[0].frequency, 20000u);
    EXPECT_EQ(Scrapes()[0].emittingVolume, 20) << "half of 40 on the contact's first frame";
    const uint32_t counter = Scrapes()[0].counter;
    // The scrape's counter is the contact's place in continuingCollisions, which is why it can
    // index that array further down.
    EXPECT_LT(counter, 10u);
    int channel = -1;
    for (int c = 0; c < gAudioManager.channelCount; ++c)
        if (gAudioManager.channelRecords[c].sampleId == 148)
            channel = c;
    ASSERT_GE(channel, 0);

    for (int frame = 0; frame < 3; ++frame) {
        // A contact goes on only as long as it is reported in each frame. The same two entities
        // are recognised, so there is no second impact, and the scrape keeps its counter and with
        // it its channel.
        Report(box, ground, 0, 0, 35.0f, 0.1f);
        Frame();
        EXPECT_TRUE(Impacts().empty()) << frame;
        ASSERT_EQ(Scrapes().size(), 1u);
        EXPECT_EQ(Scrapes()[0].counter, counter);
        EXPECT_EQ(Scrapes()[0].emittingVolume, 40);
        EXPECT_EQ(gAudioManager.channelRecords[channel].sampleId, 148u) << "the same channel";
    }
    // The first frame and the three of the loop.
    EXPECT_EQ(gAudioManager.continuingCollisions[counter].frames, 4u);

    // It stops being reported: the scrape fades to nothing over its five release frames.
    for (const uint8_t volume : {32, 24, 16, 8}) {
        // A fifth of 40 is 8, so each frame without a report takes off 8.
        Frame();
        const std::vector<SampleRequest> scrapes = Scrapes();
        ASSERT_EQ(scrapes.size(), 1u) << int(volume);
        EXPECT_EQ(scrapes[0].emittingVolume, volume);
    }
    Frame();
    EXPECT_TRUE(Scrapes().empty());
    // The entity pointer is cleared once the scrape is over, so the place does not hold on to an
    // object that may be deleted later.
    EXPECT_EQ(gAudioManager.continuingCollisions[counter].entityA, nullptr) << "forgotten";

    // Reported again later it is a new contact: an impact again.
    Report(box, ground, 0, 0, 35.0f, 0.1f);
    Frame();
    EXPECT_EQ(Impacts().size(), 2u);
}

TEST_F(CollisionSoundsTest, TheScrapeComesFromEitherSidesSurfaceAndSurfaceSeventeenNeverScrapes)
{
    CBuilding* ground = Building();
    // One side is enough for a scrape: 17 gives none of its own, yet 17 against 2 still sounds as
    // 2 does. When both sides have a special sound one wins, as 25 does over 19. In the half-way
    // case the values fit 20000 * (0.5 + t / 2) = 15005.6, cut to 15005, and 40 * t = 20.02, cut
    // to 20.
    const struct
    {
        uint8_t a, b;
        float speed;
        uint32_t sample;  // 0: no scrape
        uint32_t frequency;
        uint8_t emitting;  // on the second frame
    } cases[] = {
        {0, 2, 0.1f, 158, 48000, 50},   {25, 19, 0.1f, 158, 48000, 50}, {19, 0, 0.1f, 313, 22050, 30},
        {0, 18, 0.1f, 20, 16000, 50},   {4, 0, 0.1f, 20, 16000, 50},    {0, 0, 0.1f, 148, 20000, 40},
        {17, 0, 0.1f, 0, 0, 0},         {0, 17, 0.1f, 0, 0, 0},         {17, 2, 0.1f, 158, 48000, 50},
        {0, 0, 0.0451f, 148, 15005, 20},  // about half way: t = 0.50056
        {0, 0, 0.0016f, 0, 0, 0},       // not moving enough
    };
    for (const auto& c : cases) {
        CObject* box = Object(CVector(2.0f, 0.0f, 0.0f));
        Report(box, ground, c.a, c.b, 35.0f, c.speed);
        Frame();
        // Reported a second time because the first frame plays the scrape at half volume, and the
        // table lists the full one.
        Report(box, ground, c.a, c.b, 35.0f, c.speed);
        Frame();
        const std::vector<SampleRequest> scrapes = Scrapes();
        if (c.sample == 0) {
            EXPECT_TRUE(scrapes.empty()) << int(c.a) << "," << int(c.b);
        } else {
            ASSERT_EQ(scrapes.size(), 1u) << int(c.a) << "," << int(c.b);
            EXPECT_EQ(scrapes[0].sampleId, c.sample) << int(c.a) << "," << int(c.b);
            EXPECT_EQ(scrapes[0].frequency, c.frequency) << int(c.a) << "," << int(c.b);
            EXPECT_EQ(scrapes[0].emittingVolume, c.emitting) << int(c.a) << "," << int(c.b);
            EXPECT_EQ(scrapes[0].priority, 7u);
            EXPECT_EQ(scrapes[0].releaseFrames, 5u);
            EXPECT_EQ(scrapes[0].loopStart, gSampleManager.GetLoopStart(c.sample));
        }
        // More than the five release frames, so the old scrape is gone from the queue before the
        // next case looks at what is there.
        Frames(8);  // the contact ends and its scrape fades
    }
}

}  // namespace
