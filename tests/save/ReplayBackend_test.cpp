// A replay drawn by the OpenGL device through the game's own frame: the sample city's saloon in
// cab yellow stands high above the city while the game records, the camera held looking at it.
// Then the car is gone and the camera looks the other way; the playback shows the car again at
// its recorded point, from the recorded camera, and "REPLAY" blinks in the top left corner, 32
// frames shown and 32 hidden. When the playback ends the car is gone again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "frontend/FrontendMenu.h"
#include "frontend/TextTable.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/ModelStreamer.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Kit.h"
#include "render/Weather.h"
#include "sampledata/CityPlan.h"
#include "save/Replay.h"
#include "support/ShownFrame.h"
#include "support/ShownGameFixture.h"
#include "vehicles/Car.h"
#include "world/World.h"

namespace {

const CVector kCarAt(0.0f, 0.0f, 300.0f);  // nothing of the city up here
const CVector kEye(0.0f, -25.0f, 300.5f);
constexpr uint8_t kCabYellow = 12;  // (224, 188, 40) in the sample city's colour table

bool ProjectToFrame(const CVector& point, int& x, int& y)
{
    const kit::Matrix* view = kit::CameraGetViewMatrix(CGame::renderCamera);
    const kit::V3d p = kit::TransformPoint(*view, {point.x, point.y, point.z});
    if (p.z <= 0.0f)
        return false;
    x = static_cast<int>(p.x / p.z * 640.0f);
    y = static_cast<int>(p.y / p.z * 448.0f);
    return x > 0 && x < 640 && y > 0 && y < 448;
}

// Yellow: red and green well above blue.
bool Yellowish(const kit::Rgba& pixel)
{
    return pixel.red > pixel.blue + 40 && pixel.green > pixel.blue + 30;
}

// The pixels of the notice's corner that differ from the same corner without it.
int NoticePixels(const test::ShownFrame& shown, const test::ShownFrame& without)
{
    int n = 0;
    for (int y = 29; y < 60; y++)
        for (int x = 64; x < 200; x++) {
            const kit::Rgba a = shown.Pixel(x, y);
            const kit::Rgba b = without.Pixel(x, y);
            n += std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)}) > 30;
        }
    return n;
}

class ReplayBackend : public test::ShownGameFixture
{
protected:
    void SetUp() override
    {
        ShownGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(StartSampleCity());
        CModelStreamer::QueueModelLoad(sample::kWheelId, 0x01);
        CModelStreamer::QueueModelLoad(sample::kSaloonId, 0x01);
        CModelStreamer::FlushModelRequests(false);
    }
    void TearDown() override
    {
        CReplay::FinishPlayback();
        CTextTable::Unload();
        ShownGameFixture::TearDown();
    }

    static void LookFrom(const CVector& eye, const CVector& at)
    {
        TheCamera.SetFixedView(eye, CVector());
        TheCamera.TakeControlAtPoint(at, 2, 1);
        CClock::SetGameClock(12, 0);
        CWeather::ForceWeatherNow(0);
        CFrontendMenu::SetBrightness(256);
    }
};

TEST_F(ReplayBackend, PlaybackShowsTheRecordedCarFromTheRecordedCameraAndTheNoticeBlinks)
{
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kSaloonId));
    auto* car = new CCar(sample::kSaloonId, VEHICLE_CREATION_MISSION);
    car->matrix.SetRotateZOnly(-1.5707964f);
    car->matrix.position = kCarAt;
    car->status = STATUS_ABANDONED;
    car->physicalFlags.isFixed = true;
    car->physicalFlags.affectedByGravity = false;
    car->m_nPrimaryColour = kCabYellow;
    car->m_nSecondaryColour = kCabYellow;
    CWorld::AddEntity(car);

    // Recorded: the car seen from the south; enough frames to play for more than 64.
    LookFrom(kEye, kCarAt);
    for (int frame = 0; frame < 3; ++frame)
        RunGameFrame(false);  // the camera comes round to the car before the recording starts
    CReplay::EmptyReplayBuffer();
    for (int frame = 0; frame < 100; ++frame)
        RunGameFrame(frame >= 98);
    test::ShownFrame live;
    ASSERT_TRUE(live.Read());
    int cx = 0, cy = 0;
    ASSERT_TRUE(ProjectToFrame(kCarAt, cx, cy));
    ASSERT_TRUE(Yellowish(live.Pixel(cx, cy))) << "the car as the game shows it";

    // The car gone, the camera turned away: the place shows the sky.
    CWorld::RemoveEntity(car);
    delete car;
    LookFrom(kEye, kEye + CVector(0.0f, -100.0f, 0.0f));
    for (int frame = 0; frame < 3; ++frame)
        RunGameFrame(true);
    test::ShownFrame away;
    ASSERT_TRUE(away.Read());

    CReplay::TriggerPlayback(0, 0.0f, 0.0f, 0.0f, true);
    ASSERT_EQ(CReplay::Mode, CReplay::MODE_PLAYBACK);
    std::vector<int> notice;
    bool carShown = true;
    for (int frame = 0; frame < 80 && CReplay::Mode == CReplay::MODE_PLAYBACK; ++frame) {
        RunGameFrame(true);
        test::ShownFrame shown;
        ASSERT_TRUE(shown.Read());
        int x = 0, y = 0;
        if (!ProjectToFrame(kCarAt, x, y) || std::abs(x - cx) > 2 || std::abs(y - cy) > 2 || !Yellowish(shown.Pixel(x, y)))
            carShown = false;
        notice.push_back(NoticePixels(shown, live));
    }
    EXPECT_TRUE(carShown) << "the recorded car at its point from the recorded camera";
    ASSERT_GE(notice.size(), 70u);

    // The notice: frames with it and frames without, changing every 32 frames.
    std::vector<bool> on;
    for (int n : notice)
        on.push_back(n > 40);
    std::vector<size_t> changes;
    for (size_t i = 1; i < on.size(); ++i)
        if (on[i] != on[i - 1])
            changes.push_back(i);
    ASSERT_GE(changes.size(), 1u);
    ASSERT_LE(changes.size(), 3u);
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_EQ(changes[i] - changes[i - 1], 32u);
    const int most = *std::max_element(notice.begin(), notice.end());
    const int least = *std::min_element(notice.begin(), notice.end());
    EXPECT_GT(most, 100) << "the text covers its corner";
    EXPECT_LT(least, 10) << "and is gone in between";

    // The end: the world as it was, without the car.
    CReplay::FinishPlayback();
    EXPECT_EQ(CReplay::Mode, CReplay::MODE_RECORD);
    LookFrom(kEye, kCarAt);
    for (int frame = 0; frame < 3; ++frame)
        RunGameFrame(true);
    test::ShownFrame after;
    ASSERT_TRUE(after.Read());
    EXPECT_FALSE(Yellowish(after.Pixel(cx, cy))) << "the played-back car is gone";
}

}  // namespace
