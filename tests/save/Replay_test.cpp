// The replay recorder: the packets of a frame at their offsets, the peds announced once a buffer,
// the entities left out, the buffers closed before and after a frame, the ring's wrap, the replay
// file written and read back; the packet walker refusing bad packets and cutting a buffer at its
// last whole frame; the playback re-creating and posing what was recorded, the live world set
// aside and put back, and the replay cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Clock.h"
#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/Font.h"
#include "frontend/Radar.h"
#include "loading/DataFileLoader.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/VehicleModelInfo.h"
#include "peds/PedWorld.h"
#include "platform/kit/Clump.h"
#include "render/SpecialEffects.h"
#include "render/Weather.h"
#include "save/Replay.h"
#include "peds/ClipCallbackTable.h"
#include "support/CarClump.h"
#include "support/KitFixture.h"
#include "support/ReplayWriter.h"
#include "support/TraceCapture.h"
#include "peds/PlayerPed.h"
#include "peds/PolicePed.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/Train.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/Traffic.h"

namespace {

// Model ids for the tests. SetUp gives the train and aircraft ids the same car kind as the plain
// car, and RecordedCar builds a CCar for them too, so when the recorder leaves them out, the model
// id is all that sets them apart.
constexpr int16_t kCarModel = 90;
constexpr int16_t kTrainModel = 124;   // never recorded
constexpr int16_t kAircraftModel = 140;  // never recorded
constexpr int16_t kWeaponModel = 172;
constexpr int16_t kNotLoadedModel = 91;  // a vehicle model whose data is not loaded
constexpr int16_t kClumpCarModel = 92;   // the tests' car clump, so that its cars have a real instance
// Packet sizes in bytes, written out here rather than taken from the recorder so that a changed
// layout fails the tests. The head of a frame is 88 + 4 + 8 + 8 = 108 bytes, so the first vehicle
// packet starts at offset 108. The other sizes appear as plain numbers below: vehicle 48, ped
// announcement 8, ped 40, bullet trace 28.
constexpr uint32_t kGeneral = 88, kClock = 4, kWeather = 8, kTimer = 8, kEnd = 4;
constexpr uint32_t kFrameHead = kGeneral + kClock + kWeather + kTimer;

// Fixture for the tests that follow: a world with peds, the vehicle systems started, a handful of
// models marked as loaded without their data being read, and an empty replay ring. Tests either
// record live entities and read the raw bytes of a buffer, or copy a hand-written buffer into the
// ring and let the replay read it.
class ReplayTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failure in the base
        // SetUp would otherwise carry on into this one with a half-built world.
        if (HasFatalFailure())
            return;
        CModelStreamer::Init();
        CHandlingTable::Init();
        CTraffic::Init();
        CCar::Init();
        for (int16_t id : {kCarModel, kTrainModel, kAircraftModel, kNotLoadedModel}) {
            CVehicleModelInfo* info = CModelInfoStore::AddVehicleModel(id);
            ASSERT_NE(info, nullptr);
            info->vehicleKind = VEHICLE_KIND_CAR;
            // The one vehicle model that is registered but not marked loaded. It is a valid
            // vehicle id to the packet walker, yet a playback cannot build a car from it.
            if (id != kNotLoadedModel)
                CModelStreamer::records[id].loadState = STREAMSTATE_LOADED;
        }
        CModelStreamer::records[kPedModel].loadState = STREAMSTATE_LOADED;
        CVehicleModelInfo* clumpCar = CModelInfoStore::AddVehicleModel(kClumpCarModel);
        ASSERT_NE(clumpCar, nullptr);
        clumpCar->vehicleKind = VEHICLE_KIND_CAR;
        const std::vector<uint8_t> bytes = test::carclump::CarClump();
        test::ReadStream stream(bytes);
        ASSERT_TRUE(CDataFileLoader::LoadStreamedClumpModel(*stream, kClumpCarModel));
        CModelStreamer::records[kClumpCarModel].loadState = STREAMSTATE_LOADED;
        CModelStreamer::records[kWeaponModel].loadState = STREAMSTATE_LOADED;
        ASSERT_NE(CModelInfoStore::AddAtomicModel(kWeaponModel), nullptr);
        CSpecialEffects::ClearBulletTraces();
        CReplay::Init();
        // A time and weather that are not zero, so that the packet test can tell a written field
        // from an untouched one, and the playback tests can tell the restored values from those of
        // the recorded frames.
        CClock::SetGameClock(7, 45);
        CWeather::oldWeatherType = WEATHER_CLOUDY;
        CWeather::newWeatherType = WEATHER_RAINY;
        CWeather::interpolation = 0.75f;
    }
    void TearDown() override
    {
        // The replay is shut down first, while the entities still exist. The base class comes
        // last, since the loop below still reads entities that were made through it.
        CReplay::Shutdown();
        CSpecialEffects::ClearBulletTraces();
        // A stand-in that a playback's snapshot let go of is gone already.
        for (auto& [entity, clump] : mFakeDrawn) {
            if (entity->renderObject == clump) {
                kit::ClumpDestroy(clump);
                entity->renderObject = nullptr;
            }
        }
        CTraffic::Shutdown();
        CModelStreamer::Init();
        CModelStreamer::Shutdown();
        PedWorld::TearDown();
    }

    // A car of the model in the world, with a stand-in render object unless `drawn` is false.
    CCar* RecordedCar(const CVector& at, int16_t model = kCarModel, bool drawn = true)
    {
        // Car only creates the vehicle; it enters the world with AddEntity below. The recorder
        // does not need that step, but the tests that check the return to the world do.
        CCar* car = Car(at, CVector(), model);
        if (drawn)
            GiveRenderObject(car);
        CWorld::AddEntity(car);
        return car;
    }
    void GiveRenderObject(CEntity* entity)
    {
        // An entity with its own model is not listed in mFakeDrawn, so TearDown leaves its render
        // object alone.
        if (entity->renderObject)
            return;  // a model of its own
        // An empty clump is enough to make the recorder count the entity as drawn. Without a
        // render object it is skipped, as the first recording test shows with its second car.
        entity->renderObject = kit::ClumpCreate();
        mFakeDrawn.emplace_back(entity, static_cast<kit::Clump*>(entity->renderObject));
    }
    CPed* WalkingPed(const CVector& at)
    {
        // The 0.5 shows up again in byte 2 of the ped packet: 0.5 x 40.76 = 20.38, cut to 20.
        CPed* ped = Civilian(at, 0.5f);
        CWorld::AddEntity(ped);
        return ped;
    }

    // The ring is one block of memory with its buffers end to end, so the index must lie between 0
    // and kNumBuffers - 1. Nothing here checks it.
    static const uint8_t* Buffer(int32_t index) { return CReplay::Buffers + index * CReplay::kBufferSize; }
    static uint8_t* WritableBuffer(int32_t index) { return CReplay::Buffers + index * CReplay::kBufferSize; }

    // The types of the packets of buffer `index` from `offset` to its end-of-buffer marker.
    static std::vector<uint8_t> PacketTypes(int32_t index, uint32_t offset = 0)
    {
        std::vector<uint8_t> types;
        const uint8_t* buffer = Buffer(index);
        while (offset < CReplay::kBufferSize && buffer[offset] != REPLAYPACKET_END) {
            types.push_back(buffer[offset]);
            const uint32_t size = CReplay::PacketSize(buffer[offset]);
            // An unknown type has size 0, which would keep the offset in place and loop for ever.
            // The bad type stays in the list, so a comparison with the expected types still fails
            // on it.
            if (size == 0)
                break;
            offset += size;
        }
        return types;
    }
    // The offset of the first packet of the type in buffer `index`.
    static uint32_t FindPacket(int32_t index, uint8_t type, uint32_t offset = 0)
    {
        const uint8_t* buffer = Buffer(index);
        while (buffer[offset] != REPLAYPACKET_END && buffer[offset] != type)
            offset += CReplay::PacketSize(buffer[offset]);
        return offset;
    }
    static void Load(int32_t index, const test::ReplayBufferWriter& writer)
    {
        // Copies a full buffer, not just the packets written, so whatever follows the last packet
        // in the writer replaces the old contents as well. The writer's bytes must be at least
        // kBufferSize long.
        std::memcpy(WritableBuffer(index), writer.Bytes().data(), CReplay::kBufferSize);
    }

    std::vector<std::pair<CEntity*, kit::Clump*>> mFakeDrawn;
};

float Float(const uint8_t* at)
{
    // Copied out byte by byte because a pointer into a packet is not a float object, and reading
    // through a cast pointer would break the aliasing rules.
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

int16_t Int16(const uint8_t* at)
{
    // Low byte first. The cast brings back the sign: bytes FF FF give 65535 and so -1.
    return static_cast<int16_t>(at[0] | at[1] << 8);
}

// ---- recording ----------------------------------------------------------------------------------------

TEST_F(ReplayTest, AFrameHoldsEveryPacketInOrderWithItsFieldsAtTheirOffsets)
{
    TheCamera.matrix.SetTranslate(1.0f, 2.0f, 3.0f);
    CCar* car = RecordedCar(CVector(10.0f, 20.0f, 5.0f));
    // Chosen to fit the packet's single byte: a quarter of 900 is 225. The packet's byte for the
    // gas pedal holds 50 for the 0.5 set below, a hundredth a step.
    car->m_fHealth = 900.0f;
    car->m_fGasPedal = 0.5f;
    car->m_nPrimaryColour = 12;
    car->m_nSecondaryColour = 34;
    car->moveSpeed = CVector(5.0f, -0.5f, 0.04f);  // x beyond the field's range, kept at its limit
    car->m_fSteerAngle = -0.3f;
    car->m_aDoors[CARDOOR_FRONT_LEFT].m_fAngle = 1.0f;
    car->m_damageState.m_nPanelStatus = 0x0123;
    car->m_damageState.SetDoorStatus(CARDOOR_BOOT, 3);
    car->m_afWheelRotation[2] = 1.0f;
    RecordedCar(CVector(30.0f, 0.0f, 0.0f), kCarModel, false);  // no render object
    // Both have a render object, unlike the car before them, so that their model is the reason
    // they are missing from the expected list and not the lack of a drawing.
    RecordedCar(CVector(40.0f, 0.0f, 0.0f), kTrainModel);
    RecordedCar(CVector(50.0f, 0.0f, 0.0f), kAircraftModel);
    CPed* ped = WalkingPed(CVector(-4.0f, 6.0f, 1.0f));
    // Watch stores the car in the ped's vehicle pointer. Together with the seated flag it is what
    // the packet's vehicle byte is made from.
    ped->Watch(ped->m_pVehicle, static_cast<CVehicle*>(car));
    ped->m_bInVehicle = 1;
    Civilian(CVector(8.0f, 8.0f, 1.0f))->DestroyRenderObject();  // not drawn: not recorded
    CSpecialEffects::AddBulletTrace(CVector(0.0f, 0.0f, 1.0f), CVector(5.0f, 0.0f, 1.0f));
    CTimer::timeInMilliseconds = 123456;

    CReplay::RecordThisFrame();

    const std::vector<uint8_t> expected = {REPLAYPACKET_GENERAL,    REPLAYPACKET_CLOCK,       REPLAYPACKET_WEATHER,
                                           REPLAYPACKET_TIMER,      REPLAYPACKET_VEHICLE,     REPLAYPACKET_PED_HEADER,
                                           REPLAYPACKET_PED_UPDATE, REPLAYPACKET_BULLET_TRACES, REPLAYPACKET_ENDOFFRAME};
    EXPECT_EQ(PacketTypes(0), expected);
    // 108 for the head, then one vehicle, one announcement, one ped, one trace and the end of the
    // frame: 108 + 48 + 8 + 40 + 28 + 4 = 236. The end-of-buffer marker stands at that offset and
    // is not counted, so the next frame overwrites it.
    EXPECT_EQ(CReplay::RecordOffset, kFrameHead + 48 + 8 + 40 + 28 + kEnd);
    EXPECT_EQ(Buffer(0)[CReplay::RecordOffset], REPLAYPACKET_END);

    const uint8_t* general = Buffer(0);
    // The matrix starts at byte 4 in rows of 16 bytes, so the fourth row, the position, starts at
    // 4 + 48 with x, and z is 8 bytes further on.
    EXPECT_FLOAT_EQ(Float(general + 4 + 48), 1.0f);  // the position row
    EXPECT_FLOAT_EQ(Float(general + 4 + 56), 3.0f);
    EXPECT_FLOAT_EQ(Float(general + 76), 0.0f) << "no player: the focus is the origin";
    const uint8_t* clock = general + kGeneral;
    EXPECT_EQ(clock[1], 7);
    EXPECT_EQ(clock[2], 45);
    const uint8_t* weather = clock + kClock;
    EXPECT_EQ(weather[1], WEATHER_CLOUDY);
    EXPECT_EQ(weather[2], WEATHER_RAINY);
    EXPECT_FLOAT_EQ(Float(weather + 4), 0.75f);
    const uint8_t* timer = weather + kWeather;
    EXPECT_EQ(timer[4] | timer[5] << 8 | timer[6] << 16 | timer[7] << 24, 123456);

    const uint8_t* vehicle = timer + kTimer;
    EXPECT_EQ(vehicle[1], CPools::GetVehiclePool()->GetIndex(car));
    EXPECT_EQ(vehicle[2], 225);  // 900 x 0.25
    EXPECT_EQ(vehicle[3], 50);
    EXPECT_FLOAT_EQ(Float(vehicle + 4), 10.0f);
    EXPECT_FLOAT_EQ(Float(vehicle + 8), 20.0f);
    EXPECT_EQ(static_cast<int8_t>(vehicle[24]), 20);  // 1.0 x 20.22
    EXPECT_EQ(Int16(vehicle + 26), kCarModel);
    EXPECT_EQ(vehicle[28] | vehicle[29] << 8, 0x0123);
    // The limit of 4 maps to 127, which is 31.75 a unit, and fractions are cut towards zero. The y
    // speed of -0.5 gives -15.875 and is stored as -15; the z speed of 0.04 gives 1.27 and is
    // stored as 1. A playback therefore gets slow speeds back only roughly.
    EXPECT_EQ(static_cast<int8_t>(vehicle[32]), 127) << "clamped to 4";
    EXPECT_EQ(static_cast<int8_t>(vehicle[33]), -15);
    EXPECT_EQ(static_cast<int8_t>(vehicle[34]), 1);
    EXPECT_EQ(static_cast<int8_t>(vehicle[35]), -15);
    EXPECT_EQ(static_cast<int8_t>(vehicle[42]), 40);
    // One bit a door: the boot's status 3 sets its bit, and the bits of the untouched doors stay
    // clear.
    EXPECT_EQ(vehicle[44], 1 << CARDOOR_BOOT);
    EXPECT_EQ(vehicle[45], 12);
    EXPECT_EQ(vehicle[46], 34);

    const uint8_t* header = vehicle + 48;
    EXPECT_EQ(header[1], CPools::GetPedPool()->GetIndex(ped));
    EXPECT_EQ(Int16(header + 2), kPedModel);
    EXPECT_EQ(header[4], PEDTYPE_CIVMALE);
    const uint8_t* pedPacket = header + 8;
    EXPECT_EQ(pedPacket[1], header[1]);
    EXPECT_EQ(static_cast<int8_t>(pedPacket[2]), 20);  // 0.5 x 40.76
    // The vehicle is stored as its slot plus one, which leaves 0 to mean on foot. With 110 vehicle
    // slots the valid values run from 0 to 110, which is why the walker's test below uses 111 as a
    // bad one.
    EXPECT_EQ(pedPacket[3], vehicle[1] + 1);
    EXPECT_FLOAT_EQ(Float(pedPacket + 16), -4.0f);
    EXPECT_EQ(pedPacket[37], 255) << "no weapon in the hand";
    const uint8_t* trace = pedPacket + 40;
    // The first trace added took slot 0. Its start point is followed by its end point, whose x is
    // the 5.0 read at byte 16.
    EXPECT_EQ(trace[3], 0);
    EXPECT_FLOAT_EQ(Float(trace + 16), 5.0f);
}

TEST_F(ReplayTest, APedIsAnnouncedInTheFirstFrameThatRecordsItAndAgainInEachNewBuffer)
{
    WalkingPed(CVector(1.0f, 0.0f, 1.0f));
    CReplay::RecordThisFrame();
    const uint32_t second = CReplay::RecordOffset;
    CPed* late = WalkingPed(CVector(2.0f, 0.0f, 1.0f));
    CReplay::RecordThisFrame();
    const uint32_t third = CReplay::RecordOffset;
    CReplay::RecordThisFrame();

    // Counts the announcements between two offsets by stepping from packet to packet, so both
    // offsets must be packet boundaries. The values of RecordOffset taken between frames are.
    auto headers = [](uint32_t from, uint32_t to) {
        int n = 0;
        for (uint32_t at = from; at < to; at += CReplay::PacketSize(Buffer(0)[at]))
            n += Buffer(0)[at] == REPLAYPACKET_PED_HEADER;
        return n;
    };
    EXPECT_EQ(headers(0, second), 1);
    EXPECT_EQ(headers(second, third), 1) << "the ped seen first in the middle of the buffer";
    EXPECT_EQ(headers(third, CReplay::RecordOffset), 0);
    EXPECT_TRUE(late->announcedToReplay);

    // A buffer change announces both again.
    CReplay::RecordOffset = CReplay::kCloseOffset;
    // Buffer 0 has no room for a frame at this offset, so the recorder moves to buffer 1 and
    // announces both peds there. The next frame adds none, which leaves two announcements for the
    // two frames together.
    CReplay::RecordThisFrame();
    ASSERT_EQ(CReplay::RecordBuffer, 1);
    CReplay::RecordThisFrame();
    const std::vector<uint8_t> types = PacketTypes(1);
    EXPECT_EQ(std::count(types.begin(), types.end(), REPLAYPACKET_PED_HEADER), 2);
}

TEST_F(ReplayTest, ABufferClosesAfterAFrameEndingPastItsLimitAndBeforeOneThatMightNotFit)
{
    // A frame large enough to start before the room a frame needs runs out and end near 97000:
    // 100 vehicles and 100 peds, each ped announced.
    for (int i = 0; i < 100; i++) {
        // These cars and peds are not added to the world and are recorded all the same: the
        // recorder goes by the pools and the render objects.
        GiveRenderObject(Car(CVector(static_cast<float>(i), 50.0f, 0.0f), CVector(), kCarModel));
        Civilian(CVector(static_cast<float>(i), -50.0f, 1.0f));
    }
    // Emptying the ring also makes the recorder announce each ped again, so the frame measured
    // here has its greatest length: 108 + 100 x 48 + 100 x (8 + 40) + 4 = 9712 bytes.
    CReplay::EmptyReplayBuffer();
    CReplay::RecordThisFrame();
    const uint32_t frame = CReplay::RecordOffset;
    // The frame is larger than the room left past the limit. One started at the limit would run
    // over the end of the buffer, so closing a buffer after the write cannot be the only check.
    ASSERT_GT(frame, CReplay::kBufferSize - CReplay::kCloseOffset);
    struct Case
    {
        uint32_t start;
        uint8_t bufferAfter;
        uint32_t markerAt;  // where the first buffer's 0 marker stands
    };
    // With a frame of 9712 bytes the first case starts at 97000 - 9712 = 87288 and ends exactly at
    // the limit, which still counts as inside. One byte later the buffer closes behind the frame.
    // In the third case nothing is written to buffer 0 but its marker, at the offset where
    // recording stood.
    const Case cases[] = {
        {CReplay::kCloseOffset - frame, 0, CReplay::kCloseOffset},          // ends at 97000: open
        {CReplay::kCloseOffset - frame + 1, 1, CReplay::kCloseOffset + 1},  // ends at 97001: closed
        {96000, 1, 96000},  // the frame might not fit: the buffer closes before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Needed for each case, not just for a clean ring: peds already announced would make the
        // frame 800 bytes shorter, and it would no longer end where the case expects.
        CReplay::EmptyReplayBuffer();
        // The marker is a zero byte, so the buffers are filled with something else. A zero found
        // afterwards was written by the recorder and not left over.
        std::memset(WritableBuffer(0), 0xEE, CReplay::kBufferSize);
        std::memset(WritableBuffer(1), 0xEE, CReplay::kBufferSize);
        CReplay::RecordOffset = c.start;
        CReplay::RecordThisFrame();
        EXPECT_EQ(CReplay::RecordBuffer, c.bufferAfter);
        EXPECT_EQ(Buffer(0)[c.markerAt], REPLAYPACKET_END);
        EXPECT_EQ(CReplay::BufferStatus[0], c.bufferAfter == 0 ? CReplay::REPLAYBUFFER_RECORD : CReplay::REPLAYBUFFER_PLAYBACK);
        // When the buffer closed behind the frame, the new one is empty and its marker stands at
        // 0. When it closed before the frame, the marker stands behind that frame.
        if (c.bufferAfter == 1) {
            EXPECT_EQ(CReplay::BufferStatus[1], CReplay::REPLAYBUFFER_RECORD);
            EXPECT_EQ(Buffer(1)[CReplay::RecordOffset], REPLAYPACKET_END);
        }
    }
    // The frame that might not fit went whole into the new buffer, every ped announced again.
    EXPECT_EQ(CReplay::RecordOffset, frame);
    // These checks look at what the last case left behind, so the case starting at 96000 has to
    // stay last in the table.
    EXPECT_EQ(Buffer(1)[0], REPLAYPACKET_GENERAL);
    EXPECT_EQ(CReplay::CheckBuffer(1), 1);
}

TEST_F(ReplayTest, AFullFrameStartingAt96000GoesWholeIntoTheNextBuffer)
{
    // 110 vehicles and 140 peds with render objects, and 16 traces.
    for (int i = 0; i < CReplay::kMaxVehicleSlots; i++) {
        CCar* car = Car(CVector(static_cast<float>(i), 50.0f, 0.0f), CVector(), kCarModel);
        GiveRenderObject(car);
    }
    // Proves that the loop filled the pool completely. With a free slot left, the frame below
    // would not be the largest one possible.
    ASSERT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), CReplay::kMaxVehicleSlots);
    for (int i = 0; i < CReplay::kMaxPedSlots; i++)
        Civilian(CVector(static_cast<float>(i), -50.0f, 1.0f));
    ASSERT_EQ(CPools::GetPedPool()->GetNoOfUsedSpaces(), CReplay::kMaxPedSlots);
    for (int i = 0; i < CReplay::kNumBulletTraces; i++)
        CSpecialEffects::AddBulletTrace(CVector(0.0f, static_cast<float>(i), 1.0f), CVector(5.0f, 0.0f, 1.0f));

    CReplay::RecordOffset = 96000;
    std::memset(WritableBuffer(1), 0xEE, CReplay::kBufferSize);
    CReplay::RecordThisFrame();
    EXPECT_EQ(CReplay::RecordBuffer, 1);
    // 108 + 110 x 48 + 140 x (8 + 40) + 16 x 28 + 4 = 12560 bytes, and 4 more for the marker make
    // 12564. A larger packet, or more slots in a pool, must raise kMaxFrameSize with it, since
    // that is the room a frame can need.
    EXPECT_EQ(CReplay::RecordOffset + 4, CReplay::kMaxFrameSize) << "the largest frame and its marker";
    EXPECT_EQ(Buffer(1)[CReplay::RecordOffset], REPLAYPACKET_END);
    EXPECT_EQ(CReplay::CheckBuffer(1), 1);
}

TEST_F(ReplayTest, TheRingWrapsOntoItsOldestBuffer)
{
    // Every round starts at the limit and so closes a buffer before it writes. Ten rounds through
    // eight buffers, starting in buffer 0, end in buffer 2, with 1 and 2 used a second time.
    for (int i = 0; i < CReplay::kNumBuffers + 2; i++) {
        CReplay::RecordOffset = CReplay::kCloseOffset;
        CReplay::RecordThisFrame();
    }
    EXPECT_EQ(CReplay::RecordBuffer, (CReplay::kNumBuffers + 2) % CReplay::kNumBuffers);
    // A ring in use has exactly one buffer being written. Playback and saving both take that one
    // as the newest, so two of them or none would lose the order of the frames.
    int current = 0;
    for (int i = 0; i < CReplay::kNumBuffers; i++) {
        current += CReplay::BufferStatus[i] == CReplay::REPLAYBUFFER_RECORD;
        if (i != CReplay::RecordBuffer) {
            EXPECT_EQ(CReplay::BufferStatus[i], CReplay::REPLAYBUFFER_PLAYBACK) << i;
        }
    }
    EXPECT_EQ(current, 1);
    CReplay::EmptyReplayBuffer();
    EXPECT_EQ(CReplay::RecordBuffer, 0);
    EXPECT_EQ(CReplay::BufferStatus[0], CReplay::REPLAYBUFFER_RECORD);
    EXPECT_EQ(CReplay::BufferStatus[1], CReplay::REPLAYBUFFER_UNUSED);
    EXPECT_EQ(Buffer(0)[0], REPLAYPACKET_END);
}

TEST_F(ReplayTest, NothingIsRecordedDuringACutsceneOrAPause)
{
    CTimer::userPause = 1;
    CReplay::Update();
    CTimer::userPause = 0;
    EXPECT_EQ(CReplay::RecordOffset, 0u);
    CReplay::Update();
    EXPECT_GT(CReplay::RecordOffset, 0u);
}

// ---- the packet walker ----------------------------------------------------------------------------------

TEST_F(ReplayTest, ABadPacketCutsItsBufferAtTheLastWholeFrame)
{
    const CVector at(1.0f, 2.0f, 1.0f);
    struct Case
    {
        const char* what;
        // Each case adds its bad packet through the writer in the middle of a frame that began
        // well. The lambdas capture nothing and so convert to this plain function pointer.
        void (*spoil)(test::ReplayBufferWriter& w);
    };
    const Case cases[] = {
        {"unknown type", [](test::ReplayBufferWriter& w) { w.Raw({11, 0, 0, 0}); }},
        {"vehicle slot outside the pool",
         [](test::ReplayBufferWriter& w) { w.Vehicle(110, kCarModel, CVector()); }},
        {"not a vehicle model", [](test::ReplayBufferWriter& w) { w.Vehicle(3, kPedModel, CVector()); }},
        {"no model at all", [](test::ReplayBufferWriter& w) { w.Vehicle(3, 5499, CVector()); }},
        {"ped slot outside the pool", [](test::ReplayBufferWriter& w) { w.NewPed(140, kPedModel, 4); }},
        {"not a ped model", [](test::ReplayBufferWriter& w) { w.NewPed(1, kCarModel, 4); }},
        {"unknown ped type", [](test::ReplayBufferWriter& w) { w.NewPed(1, kPedModel, 23); }},
        {"ped in a vehicle outside the pool", [](test::ReplayBufferWriter& w) { w.Ped(1, CVector(), 111); }},
        {"unknown clip", [](test::ReplayBufferWriter& w) { w.Ped(1, CVector(), 0, 240); }},
        {"unknown clip group", [](test::ReplayBufferWriter& w) { w.Ped(1, CVector(), 0, 3, 255, 25); }},
        {"bad weapon model", [](test::ReplayBufferWriter& w) { w.Ped(1, CVector(), 0, 3, kPedModel); }},
        {"trace index 16", [](test::ReplayBufferWriter& w) { w.BulletTrace(16, CVector(), CVector()); }},
        {"position not a number", [](test::ReplayBufferWriter& w) { w.Vehicle(3, kCarModel, CVector(NAN, 0.0f, 0.0f)); }},
        {"no time of day", [](test::ReplayBufferWriter& w) { w.Clock(24, 0); }},
        {"unknown weather", [](test::ReplayBufferWriter& w) { w.Weather(0, 9, 0.0f); }},
        {"no end of frame before the marker", [](test::ReplayBufferWriter&) {}},
        {"past the end of the buffer", [](test::ReplayBufferWriter& w) { w.At(99990).Vehicle(3, kCarModel, CVector()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ReplayBufferWriter writer;
        // PlainFrame ends its own frame, so this line writes two frames and the next one a third.
        // The second holds a valid vehicle, ped and weapon, which shows that the packet kinds
        // spoiled below are accepted when their values are good. Its vehicle value 4 means slot 3.
        writer.PlainFrame(at, 1000).Vehicle(3, kCarModel, at).NewPed(1, kPedModel, 4).Ped(1, at, 4, 3, kWeaponModel).EndOfFrame();
        writer.PlainFrame(at, 1100);
        const uint32_t goodEnd = writer.Offset();
        // The fourth frame starts with two good packets before the bad one. The cut must go back
        // to the start of the frame and not just to the bad packet, or a playback would show half
        // a frame.
        writer.General(at, at).Clock(12, 1);
        c.spoil(writer);
        writer.EndOfFrame();
        // Here the fault is an absence: the 4 bytes of the end-of-frame packet are overwritten
        // with zeros, so the walker meets the buffer's marker while a frame is still open.
        if (std::string(c.what) == "no end of frame before the marker")
            writer.At(writer.Offset() - 4).Raw({0, 0, 0, 0});
        Load(0, writer);
        test::TraceCapture traces;
        EXPECT_EQ(CReplay::CheckBuffer(0), 3);
        // This byte was the type of the fourth frame's first packet. The walker writes the marker
        // over it, so a later reader stops there without any check of its own.
        EXPECT_EQ(Buffer(0)[goodEnd], REPLAYPACKET_END);
        ASSERT_EQ(traces.Traces().size(), 1u);
        EXPECT_NE(traces.Traces()[0].find("cut after 3 frames"), std::string::npos) << traces.Traces()[0];
    }
    // A whole buffer of good frames is kept as it is, silently.
    test::ReplayBufferWriter good;
    good.PlainFrame(at, 1000).Vehicle(3, kCarModel, at).BulletTrace(15, at, at).EndOfFrame();
    Load(0, good);
    test::TraceCapture traces;
    EXPECT_EQ(CReplay::CheckBuffer(0), 2);
    EXPECT_TRUE(traces.Traces().empty());
}

// ---- the replay file ------------------------------------------------------------------------------------

class ReplayFileTest : public ReplayTest
{
protected:
    void SetUp() override
    {
        ReplayTest::SetUp();
        if (HasFatalFailure())
            return;
        mFolder.MakeFolder("user");
        // The user folder is a setting of the whole process. It points into the test's own folder
        // here, so replay.rep does not land elsewhere, and TearDown has to set it back for the
        // tests that follow.
        CFileAccess::SetUserFilesFolder(mFolder.Path("user").c_str());
    }
    void TearDown() override
    {
        CFileAccess::SetUserFilesFolder("");
        ReplayTest::TearDown();
    }
    // An absent file reads as an empty string, which the tests use to show that nothing was saved.
    std::string SavedFile() { return mFolder.ReadFile("user/replay.rep"); }
    void WriteFile(const std::string& bytes) { mFolder.WriteFile("user/replay.rep", bytes); }
};

TEST_F(ReplayFileTest, SavingWritesTheMagicAndTheBuffersInUseOldestFirst)
{
    CReplay::RecordThisFrame();
    ASSERT_TRUE(CReplay::SaveReplayToFile());
    std::string file = SavedFile();
    // The file is an 8-byte magic and then whole buffers. A buffer goes out at its full size even
    // if it holds a single frame.
    ASSERT_EQ(file.size(), 8u + CReplay::kBufferSize);
    EXPECT_EQ(std::memcmp(file.data(), "krv3_7f\0", 8), 0);
    EXPECT_EQ(std::memcmp(file.data() + 8, Buffer(0), CReplay::kBufferSize), 0);

    // A full ring, its current buffer 2: buffer 3 holds the oldest frames.
    for (int i = 0; i < CReplay::kNumBuffers + 2; i++) {
        CReplay::RecordOffset = CReplay::kCloseOffset;
        CReplay::RecordThisFrame();
        // Marks the last byte of the current buffer with the buffer's own number. The frames here
        // are far too short to reach it, so the mark is still there when the file is written and
        // tells which buffer each block came from.
        WritableBuffer(CReplay::RecordBuffer)[CReplay::kBufferSize - 1] = static_cast<uint8_t>(CReplay::RecordBuffer);
    }
    ASSERT_EQ(CReplay::RecordBuffer, 2);
    ASSERT_TRUE(CReplay::SaveReplayToFile());
    file = SavedFile();
    ASSERT_EQ(file.size(), 8u + 8u * CReplay::kBufferSize);
    // The oldest buffer is the one after the current one. Block 0 comes from buffer 3, block 5
    // from (3 + 5) % 8 = 0, and block 7, the newest, from buffer 2.
    for (int block = 0; block < CReplay::kNumBuffers; block++)
        EXPECT_EQ(static_cast<uint8_t>(file[8 + (block + 1) * CReplay::kBufferSize - 1]), (3 + block) % 8) << block;
    EXPECT_TRUE(mFolder.ReadFile("user/replay.rep.new").empty()) << "no temporary file is left";
}

TEST_F(ReplayFileTest, LoadingPlaysTheFileAndItsEndEmptiesTheRing)
{
    const CVector at(5.0f, 6.0f, 1.0f);
    test::ReplayBufferWriter first;
    first.PlainFrame(at, 2000).PlainFrame(at, 2020);
    test::ReplayBufferWriter second;
    second.PlainFrame(at, 2040);
    WriteFile(test::WriteReplayFile({first.Bytes(), second.Bytes()}));

    ASSERT_TRUE(CReplay::LoadReplayFromFile());
    EXPECT_EQ(CReplay::Mode, CReplay::MODE_PLAYBACK);
    EXPECT_EQ(CReplay::PlayingFromFile, 1);
    EXPECT_EQ(CReplay::BufferStatus[0], CReplay::REPLAYBUFFER_PLAYBACK);
    // The last block of the file takes the status of the buffer being written. That status marks
    // the newest buffer, and a playback ends when it reaches the end of that one.
    EXPECT_EQ(CReplay::BufferStatus[1], CReplay::REPLAYBUFFER_RECORD);
    EXPECT_EQ(CReplay::BufferStatus[2], CReplay::REPLAYBUFFER_UNUSED);
    EXPECT_EQ(CReplay::PlaybackBuffer, 0);
    uint32_t times[3] = {};
    // The third call crosses from the first buffer into the second without losing a frame. The
    // call after the loop finds no frame left and ends the playback.
    for (uint32_t& t : times) {
        CReplay::PlayBackThisFrame();
        t = CTimer::timeInMilliseconds;
    }
    EXPECT_EQ(times[0], 2000u);
    EXPECT_EQ(times[1], 2020u);
    EXPECT_EQ(times[2], 2040u);
    EXPECT_EQ(CReplay::Mode, CReplay::MODE_PLAYBACK);
    CReplay::PlayBackThisFrame();
    EXPECT_EQ(CReplay::Mode, CReplay::MODE_RECORD) << "the end of the newest buffer ends it";
    EXPECT_EQ(CTimer::timeInMilliseconds, PedWorld::kNow) << "the game time is back";
    EXPECT_EQ(CReplay::BufferStatus[1], CReplay::REPLAYBUFFER_UNUSED) << "a playback from file empties the ring";
    EXPECT_EQ(CReplay::RecordBuffer, 0);
}

TEST_F(ReplayFileTest, FilesThatCannotPlayAreRefusedWithTheirTraces)
{
    const CVector at(5.0f, 6.0f, 1.0f);
    test::ReplayBufferWriter good;
    good.PlainFrame(at, 2000);
    test::ReplayBufferWriter bad;
    // One good packet and then an unknown type: the walker cuts this block back to nothing, so the
    // file has data but no whole frame.
    bad.General(at, at).Raw({99, 0, 0, 0});
    const std::vector<uint8_t> goodBytes = good.Bytes();
    const std::vector<uint8_t> shortBlock(goodBytes.begin(), goodBytes.begin() + 5000);
    struct Case
    {
        const char* what;
        std::string file;
        bool plays;
        const char* trace;
    };
    const Case cases[] = {
        {"wrong magic", test::WriteReplayFile({good.Bytes()}, "krv3_7e"), false, "Wrong file type for replay"},
        {"magic only", test::WriteReplayFile({}), false, "Replay: no whole frame in replay.rep"},
        {"only a short block", test::WriteReplayFile({shortBlock}), false, "Replay: short last block of 5000 bytes dropped"},
        {"no good frame", test::WriteReplayFile({bad.Bytes()}), false, "Replay: no whole frame in replay.rep"},
        {"a good block and a short one", test::WriteReplayFile({good.Bytes(), shortBlock}), true,
         "Replay: short last block of 5000 bytes dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that plays fills the ring and changes the mode, so every case starts from a fresh
        // replay.
        CReplay::Init();
        WriteFile(c.file);
        test::TraceCapture traces;
        EXPECT_EQ(CReplay::LoadReplayFromFile(), c.plays);
        EXPECT_EQ(CReplay::Mode, c.plays ? CReplay::MODE_PLAYBACK : CReplay::MODE_RECORD);
        // The last case plays and still leaves a trace: the short block is dropped and the good
        // one before it is kept.
        EXPECT_TRUE(traces.HasTrace(c.trace));
        // Also called after the files that were refused, when nothing is playing.
        CReplay::FinishPlayback();
    }
    // No file: nothing happens.
    std::remove(mFolder.Path("user/replay.rep").c_str());
    EXPECT_FALSE(CReplay::LoadReplayFromFile());
}

TEST_F(ReplayFileTest, TheKeysPlaySaveAndLoadWhileRecordingAndF1EndsAPlayback)
{
    CReplay::RecordThisFrame();
    // Clears the old keyboard state and sets the key in the new one, so Update sees the key go
    // down in this very frame. Update does its ordinary work as well, recording or playing a
    // frame.
    auto press = [](int32_t key) {
        CPad::keyboardOld.Clear();
        CPad::keyboardNew.Clear();
        CPad::keyboardNew.Set(key, 255);
        CReplay::Update();
        CPad::keyboardNew.Clear();
    };
    press(KEY_F1 + 1);
    EXPECT_EQ(SavedFile().size(), 8u + CReplay::kBufferSize);
    press(KEY_F1);
    EXPECT_EQ(CReplay::Mode, CReplay::MODE_PLAYBACK);
    // The file saved before is removed first. If the key still saved during a playback, the file
    // would be back for the next check to find.
    std::remove(mFolder.Path("user/replay.rep").c_str());
    press(KEY_F1 + 1);  // F2 and F3 do nothing during playback
    EXPECT_TRUE(SavedFile().empty());
    press(KEY_F1);
    EXPECT_EQ(CReplay::Mode, CReplay::MODE_RECORD);
    // Switched off, the keys do nothing; recording goes on.
    CReplay::DisableReplays();
    // The offset grows only if Update recorded a frame, which separates switched-off keys from a
    // replay that has stopped altogether.
    const uint32_t before = CReplay::RecordOffset;
    press(KEY_F1);
    EXPECT_EQ(CReplay::Mode, CReplay::MODE_RECORD);
    EXPECT_GT(CReplay::RecordOffset, before);
}

// ---- playback -------------------------------------------------------------------------------------------

class ReplayPlaybackTest : public ReplayTest
{
protected:
    // Buffer 0 as the ring's only one, being written (the newest).
    static void PlayOnly(const test::ReplayBufferWriter& writer)
    {
        // Init must come before the copy, as it starts the ring afresh with buffer 0 as the
        // current one. Because that is also the newest buffer, the playback ends at the first
        // marker in it.
        CReplay::Init();
        Load(0, writer);
    }
};

TEST_F(ReplayPlaybackTest, TheLiveWorldIsSetAsideWhilePlayingAndPutBackAsItWas)
{
    CPlayerPed* player = Player(CVector(3.0f, 3.0f, 1.0f));
    CWorld::AddEntity(player);
    player->m_Wanted.level = 3;
    player->m_Wanted.chaos = 321;
    CCar* car = RecordedCar(CVector(10.0f, 20.0f, 0.0f), kClumpCarModel);
    CPed* rider = Civilian(CVector(10.0f, 20.0f, 0.0f));  // seated in the car: not in the world
    rider->Watch(rider->m_pVehicle, static_cast<CVehicle*>(car));
    rider->m_bInVehicle = 1;
    CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
    CPools::CPedPool* peds = CPools::GetPedPool();
    // Handles are kept beside the pointers because other parts of the game refer to entities by
    // handle. An entity put back in its place but under a new handle would be lost to them.
    const PoolHandle carHandle = vehicles->GetHandle(car);
    const PoolHandle playerHandle = peds->GetHandle(player);
    const PoolHandle riderHandle = peds->GetHandle(rider);
    const int32_t usedVehicles = vehicles->GetNoOfUsedSpaces();
    const int32_t usedPeds = peds->GetNoOfUsedSpaces();
    CRadar::blips[5].type = 1;
    // A radar blip that names the car by its handle, as an example of a reference the playback
    // knows nothing about. It must still fit the car afterwards.
    CRadar::blips[5].entityHandle = static_cast<int32_t>(carHandle);
    TheCamera.carZoomLevel = 2.5f;
    TheCamera.matrix.SetTranslate(7.0f, 8.0f, 9.0f);
    CTimer::timeInMilliseconds = 55555;

    // Frame 1: a car in slot 5 and a ped in slot 7 seated in it; a ped packet for slot 9, which
    // was never announced. Frame 2: only a car in slot 2.
    const CVector at(100.0f, 200.0f, 1.0f);
    test::ReplayBufferWriter writer;
    writer.General(at + CVector(0.0f, -10.0f, 2.0f), at).Clock(22, 30).Weather(3, 3, 0.5f).Timer(9000);
    // The ped's vehicle value 6 means slot 5, the car written just before it. The recorded type is
    // that of the player, to show that a playback does not make a second player.
    writer.Vehicle(5, kCarModel, at, 12, 13).NewPed(7, kPedModel, PEDTYPE_PLAYER1).Ped(7, at, 6, 3, kWeaponModel).Ped(9, at);
    writer.BulletTrace(4, at, at + CVector(1.0f, 0.0f, 0.0f)).EndOfFrame();
    // This frame has no clock, weather or trace packet and mentions neither slot 5 nor slot 7.
    // Whatever it leaves out of the pools and the traces has to disappear when it is played.
    writer.General(at, at).Timer(9020).Vehicle(2, kCarModel, at + CVector(5.0f, 0.0f, 0.0f)).EndOfFrame();
    PlayOnly(writer);

    CReplay::TriggerPlayback(0, 0.0f, 0.0f, 0.0f, true);
    ASSERT_EQ(CReplay::Mode, CReplay::MODE_PLAYBACK);
    // The pool counts no vehicles, yet the car object itself still exists at its address. The
    // checks through the old pointers, here and further down, depend on that.
    EXPECT_EQ(vehicles->GetNoOfUsedSpaces(), 0) << "the live vehicles are set aside";
    EXPECT_EQ(peds->GetNoOfUsedSpaces(), 0);
    EXPECT_TRUE(car->entryInfo.IsEmpty() && car->movingNode == nullptr) << "and out of the world";
    // A playback works with a zoom of its own. The 2.5 set above must be back once it ends.
    EXPECT_FLOAT_EQ(TheCamera.carZoomLevel, 5.0f);

    test::TraceCapture traces;
    CReplay::PlayBackThisFrame();
    CVehicle* played = vehicles->GetSlot(5);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->modelIndex, kCarModel);
    EXPECT_EQ(played->status, STATUS_PLAYBACK);
    EXPECT_NEAR(played->matrix.GetPosition().x, at.x, 1e-3f);
    EXPECT_EQ(played->m_nPrimaryColour, 12);
    EXPECT_EQ(played->m_nSecondaryColour, 13);
    EXPECT_FALSE(played->entryInfo.IsEmpty());
    CPed* playedPed = peds->GetSlot(7);
    ASSERT_NE(playedPed, nullptr);
    EXPECT_FALSE(playedPed->IsPlayer()) << "the recorded player comes back as a plain ped";
    EXPECT_EQ(playedPed->m_pVehicle, played);
    EXPECT_EQ(playedPed->m_bInVehicle, 1);
    EXPECT_TRUE(traces.HasTrace("Replay:Ped wasn't there"));
    EXPECT_EQ(CClock::gameHours, 22);
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_FOGGY);
    EXPECT_EQ(CTimer::timeInMilliseconds, 9000u);
    EXPECT_EQ(CSpecialEffects::bulletTraces[4].inUse, 1);
    EXPECT_NEAR(TheCamera.matrix.GetPosition().y, at.y - 10.0f, 1e-3f);
    EXPECT_NEAR(CReplay::FocusPoint.x, at.x, 1e-3f);
    // The player's wanted level reads the stored record all along.
    ASSERT_EQ(GetPlayerPed(), player);
    EXPECT_EQ(GetPlayerPed()->m_Wanted.level, 3);
    // The set-aside player and car keep their slots and handles (the game goes on asking for the
    // player's); the played-back ones have theirs.
    EXPECT_EQ(CPools::GetPedHandle(player), playerHandle);
    EXPECT_EQ(peds->GetIndex(player), PoolHandleSlot(playerHandle));
    EXPECT_EQ(CPools::GetVehicleHandle(car), carHandle);
    EXPECT_EQ(peds->GetIndex(playedPed), 7);
    EXPECT_EQ(vehicles->GetIndex(played), 5);

    CReplay::PlayBackThisFrame();
    EXPECT_EQ(vehicles->GetSlot(5), nullptr) << "a vehicle the frame does not mention is deleted";
    EXPECT_EQ(peds->GetSlot(7), nullptr);
    ASSERT_NE(vehicles->GetSlot(2), nullptr);
    // Frame 1 filled trace slot 4 and frame 2 has no trace packet, so the slot is cleared and does
    // not linger from the frame before.
    EXPECT_EQ(CSpecialEffects::bulletTraces[4].inUse, 0);

    // The third call finds the marker of the newest buffer. That ends the playback and brings the
    // live world back within the same call.
    CReplay::PlayBackThisFrame();
    ASSERT_EQ(CReplay::Mode, CReplay::MODE_RECORD) << "the newest buffer's end";
    EXPECT_EQ(vehicles->GetNoOfUsedSpaces(), usedVehicles);
    EXPECT_EQ(peds->GetNoOfUsedSpaces(), usedPeds);
    EXPECT_EQ(vehicles->GetAt(carHandle), car);
    EXPECT_EQ(peds->GetAt(playerHandle), player);
    EXPECT_EQ(peds->GetAt(riderHandle), rider);
    EXPECT_FALSE(car->entryInfo.IsEmpty()) << "back in the world";
    EXPECT_FALSE(player->entryInfo.IsEmpty());
    // Putting peds back must respect where each one was. A seated ped belongs to its car, and
    // adding it to the world would leave it standing there a second time.
    EXPECT_TRUE(rider->entryInfo.IsEmpty()) << "still seated, still out of the world";
    EXPECT_EQ(rider->m_pVehicle, car);
    EXPECT_NE(car->renderObject, nullptr);
    EXPECT_NE(player->renderObject, nullptr);
    EXPECT_EQ(CRadar::blips[5].entityHandle, static_cast<int32_t>(carHandle));
    EXPECT_FLOAT_EQ(TheCamera.carZoomLevel, 2.5f);
    EXPECT_FLOAT_EQ(TheCamera.matrix.GetPosition().z, 9.0f);
    EXPECT_EQ(CTimer::timeInMilliseconds, 55555u);
    EXPECT_EQ(CClock::gameHours, 7);
    EXPECT_EQ(CClock::gameMinutes, 45);
    EXPECT_EQ(CWeather::newWeatherType, WEATHER_RAINY);
    EXPECT_FLOAT_EQ(CWeather::interpolation, 0.75f);
    EXPECT_EQ(player->m_Wanted.chaos, 321);
    // The next recorded frame mentions the live world again.
    CReplay::RecordThisFrame();
    // The radar's blips are shared by the whole program, so the one set here is cleared for the
    // tests that follow.
    CRadar::blips[5] = RadarBlip();
}

// The bytes of a record, and the offsets where it now differs from them outside the fields a
// snapshot may change (those it rebuilds, and the world's list nodes).
struct Field
{
    size_t at;
    size_t size;
};
template <class Record, class Member> Field FieldOf(const Record* record, const Member& member)
{
    // The offset is the distance between two addresses, so the member must lie inside the record.
    // This way inherited members and whole arrays work as well.
    return {static_cast<size_t>(reinterpret_cast<const uint8_t*>(&member) - reinterpret_cast<const uint8_t*>(record)),
            sizeof(Member)};
}
template <class Record> std::vector<uint8_t> BytesOf(const Record* record)
{
    // Copies as many bytes as the pointer's own type has. It has to be called with the exact
    // class, such as CPlayerPed, because through a base pointer the derived fields would be left
    // out of the comparison without notice.
    const auto* at = reinterpret_cast<const uint8_t*>(record);
    return std::vector<uint8_t>(at, at + sizeof(Record));
}
template <class Record>
std::string ChangedBytes(const Record* record, const std::vector<uint8_t>& before, const std::vector<Field>& rebuilt)
{
    // Returns the offsets of the differing bytes as text, and an empty string when nothing
    // differs. A failed check therefore prints where in the record the change is.
    const std::vector<uint8_t> now = BytesOf(record);
    std::string changed;
    for (size_t i = 0; i < now.size(); i++) {
        const bool mayChange = std::any_of(rebuilt.begin(), rebuilt.end(), [i](const Field& f) { return i >= f.at && i < f.at + f.size; });
        if (!mayChange && now[i] != before[i])
            changed += std::to_string(i) + " ";
    }
    return changed;
}
template <class Entity> std::vector<Field> RebuiltFields(const Entity* entity)
{
    // These fields point to or name things that a playback destroys and makes anew, or list nodes
    // that change when the entity leaves and enters the world. New values are expected in them;
    // the tests check separately that they are filled again.
    return {FieldOf(entity, entity->renderObject), FieldOf(entity, entity->matrix.attached),
            FieldOf(entity, entity->audioEntity), FieldOf(entity, entity->entryInfo), FieldOf(entity, entity->movingNode)};
}

struct ClipSeen
{
    int32_t id;
    float time, speed, blend;
    uint32_t flags;
    int32_t callbackType;
    ClipCallback callback;
    void* data;
};
std::vector<ClipSeen> ClipsOf(const CPed* ped)
{
    std::vector<ClipSeen> seen;
    for (const CClipInstance* clip = GetFirstClipInstance(ped->GetClump()); clip; clip = GetNextClipInstance(clip))
        seen.push_back({clip->animId, clip->currentTime, clip->speed, clip->blendAmount, clip->flags, clip->callbackType,
                        clip->callback, clip->callbackData});
    // By id: the whole-body and partial clips are kept apart, so their interleaving is not kept.
    std::sort(seen.begin(), seen.end(), [](const ClipSeen& a, const ClipSeen& b) { return a.id < b.id; });
    return seen;
}

// Counters outside the test, as the lambdas that change them capture nothing. The test sets both
// to zero at its start.
int gAudioEntitiesMade = 0;
int gAudioEntitiesDestroyed = 0;

TEST_F(ReplayPlaybackTest, ASnapshotRoundTripPutsEveryRecordBackFieldByField)
{
    // Audio entities counted as the peds and vehicles make and end them.
    const CPedLinks pedLinks = CPed::GetLinks();
    const CVehicleLinks vehicleLinks = CVehicle::GetLinks();
    CPedLinks countingPeds = pedLinks;
    CVehicleLinks countingVehicles = vehicleLinks;
    gAudioEntitiesMade = gAudioEntitiesDestroyed = 0;
    // Every new audio entity gets its own number from 100 upwards, so a rebuilt one can be told
    // from the one the record had before.
    countingPeds.createAudioEntity = countingVehicles.createAudioEntity = [](int32_t, void*) { return 100 + gAudioEntitiesMade++; };
    countingPeds.destroyAudioEntity = countingVehicles.destroyAudioEntity = [](int32_t) { gAudioEntitiesDestroyed++; };
    CPed::SetLinks(countingPeds);
    CVehicle::SetLinks(countingVehicles);

    CPlayerPed* player = Player(CVector(3.0f, 3.0f, 1.0f));
    CWorld::AddEntity(player);
    CCar* car = RecordedCar(CVector(10.0f, 20.0f, 0.0f), kClumpCarModel);
    ASSERT_NE(car->renderObject, nullptr);
    car->m_damageState.SetPanelStatus(CARPANEL_WING_FRONT_LEFT, 2);
    car->m_damageState.SetDoorStatus(CARDOOR_REAR_LEFT, 3);
    CPed* rider = Civilian(CVector(10.0f, 20.0f, 0.0f));  // seated: out of the world
    rider->Watch(rider->m_pVehicle, static_cast<CVehicle*>(car));
    rider->m_bInVehicle = 1;
    player->m_nWeaponModelId = kWeaponModel;  // a model without an atomic: the id alone is kept

    // The player plays a whole-body clip with an end handler and a partial one with a delete
    // handler (its action clip), beside the idle stance its model started.
    int32_t wholeId = -1, partialId = -1;
    // Looks for the first whole-body clip and the first partial clip of group 0 that the player is
    // not playing yet. The ids up to 3 are passed over. A clip already playing would make the clip
    // count and the chosen times hard to tell apart.
    for (int32_t id = 0; id < 160 && (wholeId < 0 || partialId < 0); id++) {
        const CClipInstance* blueprint = CClipStore::GetGroupTemplate(0, id);
        if (!blueprint || id <= 3 || FindClipAssociation(ClumpOf(player), id))
            continue;
        int32_t& found = blueprint->IsPartial() ? partialId : wholeId;
        if (found < 0)
            found = id;
    }
    ASSERT_GE(wholeId, 0);
    ASSERT_GE(partialId, 0);
    int32_t endNumber = 0, deleteNumber = 0;
    // Takes the first two filled entries of the table as the two handlers. The search starts at 1
    // because 0 stands for nothing found yet in both variables.
    for (int32_t i = 1; i < kClipCallbackCount; i++) {
        if (ClipCallbackTable[i] && endNumber == 0)
            endNumber = i;
        else if (ClipCallbackTable[i] && deleteNumber == 0)
            deleteNumber = i;
    }
    ASSERT_NE(deleteNumber, 0);
    CClipInstance* whole = BlendInClip(ClumpOf(player), 0, wholeId, 4.0f);
    CClipInstance* partial = BlendInClip(ClumpOf(player), 0, partialId, 4.0f);
    ASSERT_TRUE(whole && partial);
    // Time, speed and blend are set to values unlike each other, so that a mix-up between the
    // fields or between the two clips would show.
    whole->currentTime = 0.5f;
    whole->speed = 1.2f;
    whole->SetBlendLevels(0.6f, 1.0f);
    SetClipEndHandler(whole, ClipCallbackTable[endNumber], player);
    partial->currentTime = 1.0f;
    partial->SetBlendLevels(0.4f, 1.0f);
    SetClipDeleteHandler(partial, ClipCallbackTable[deleteNumber], player);
    player->m_pActionClip = partial;
    for (const CClipInstance* clip = GetFirstClipInstance(ClumpOf(player)); clip; clip = GetNextClipInstance(clip)) {
        if (clip != whole && clip != partial)
            const_cast<CClipInstance*>(clip)->SetBlendLevels(1.0f, 1.0f);  // the others at rest
    }

    const std::vector<ClipSeen> clipsBefore = ClipsOf(player);
    const std::vector<uint8_t> playerBytes = BytesOf(player);
    const std::vector<uint8_t> riderBytes = BytesOf(rider);
    const std::vector<uint8_t> carBytes = BytesOf(car);
    const CMatrix playerMatrix(player->matrix);
    const CMatrix carMatrix(car->matrix);
    int bodyParts = 0;
    for (CClumpBone* part : player->m_apBodyParts)
        bodyParts += part != nullptr;
    // The player, the rider and the car have their audio entities already, so the rebuilt ones are
    // counted from here.
    const int audioBefore = gAudioEntitiesMade;

    test::ReplayBufferWriter writer;
    // A frame without peds or vehicles. The playback then makes none of its own, and every audio
    // entity ended or made during it belongs to the three live records.
    writer.General(CVector(), CVector()).EndOfFrame();
    PlayOnly(writer);
    CReplay::TriggerPlayback(0, 0.0f, 0.0f, 0.0f, true);
    ASSERT_EQ(CReplay::Mode, CReplay::MODE_PLAYBACK);
    // Set aside, each record has let go of its render object and audio entity.
    EXPECT_EQ(player->renderObject, nullptr);
    EXPECT_EQ(rider->renderObject, nullptr);
    EXPECT_EQ(car->renderObject, nullptr);
    EXPECT_EQ(car->m_apComponentFrames[CAR_DOOR_LF], nullptr);
    EXPECT_EQ(player->m_apBodyParts[PED_BODY_RIGHT_HAND], nullptr);
    EXPECT_EQ(gAudioEntitiesDestroyed, 3);
    CReplay::PlayBackThisFrame();
    CReplay::FinishPlayback();
    ASSERT_EQ(CReplay::Mode, CReplay::MODE_RECORD);

    // Every byte of each record is as before but those rebuilt and the world's nodes.
    std::vector<Field> playerRebuilt = RebuiltFields(player);
    playerRebuilt.push_back(FieldOf(player, player->m_apBodyParts));
    // The action clip is a new instance after the playback, so the pointer differs and its id is
    // compared further down. The rider's list has no such entry, so its action clip pointer has to
    // come back unchanged.
    playerRebuilt.push_back(FieldOf(player, player->m_pActionClip));
    std::vector<Field> riderRebuilt = RebuiltFields(rider);
    riderRebuilt.push_back(FieldOf(rider, rider->m_apBodyParts));
    std::vector<Field> carRebuilt = RebuiltFields(car);
    carRebuilt.push_back(FieldOf(car, car->m_apComponentFrames));
    EXPECT_EQ(ChangedBytes(player, playerBytes, playerRebuilt), "");
    EXPECT_EQ(ChangedBytes(rider, riderBytes, riderRebuilt), "");
    EXPECT_EQ(ChangedBytes(car, carBytes, carRebuilt), "");
    EXPECT_EQ(player->matrix.position, playerMatrix.position);
    EXPECT_EQ(car->matrix.forward, carMatrix.forward);

    // Rebuilt: render objects with their frames and body parts, the matrix attached to them, new
    // audio entities; the car's damage looks, the player's clips with their handlers.
    ASSERT_NE(player->renderObject, nullptr);
    ASSERT_NE(rider->renderObject, nullptr);
    ASSERT_NE(car->renderObject, nullptr);
    EXPECT_NE(player->matrix.attached, nullptr);
    EXPECT_NE(car->matrix.attached, nullptr);
    EXPECT_NE(car->m_apComponentFrames[CAR_DOOR_LF], nullptr);
    int bodyPartsAfter = 0;
    for (CClumpBone* part : player->m_apBodyParts)
        bodyPartsAfter += part != nullptr;
    // The pointers lead into a new clump and cannot be compared with the old ones, so the number
    // of parts found is compared instead.
    EXPECT_EQ(bodyPartsAfter, bodyParts);
    EXPECT_EQ(gAudioEntitiesMade - audioBefore, 3);
    EXPECT_GE(player->audioEntity, 100);
    EXPECT_NE(player->audioEntity, car->audioEntity);
    EXPECT_EQ(car->m_damageState.GetPanelStatus(CARPANEL_WING_FRONT_LEFT), 2u);
    EXPECT_FALSE(car->m_bScriptFlag1) << "showing its looks again does not make the car count as damaged";

    const std::vector<ClipSeen> clipsAfter = ClipsOf(player);
    ASSERT_EQ(clipsAfter.size(), clipsBefore.size());
    for (size_t i = 0; i < clipsAfter.size(); i++) {
        const ClipSeen& a = clipsAfter[i];
        const ClipSeen& b = clipsBefore[i];
        EXPECT_EQ(a.id, b.id) << i;
        // The tolerances are one step of a byte spread over 0 to 4 for the time, 0 to 3 for the
        // speed and 0 to 2 for the blend. A time of 0.5 is 31.875 steps; cut to 31 it comes back
        // as 0.486, which is off by 0.014 and within the step of 0.0157.
        EXPECT_NEAR(a.time, b.time, 1.0f / 63.75f) << i;
        EXPECT_NEAR(a.speed, b.speed, 1.0f / 85.0f) << i;
        EXPECT_NEAR(a.blend, b.blend, 1.0f / 127.5f) << i;
        EXPECT_EQ(a.flags, b.flags) << i;
        EXPECT_EQ(a.callbackType, b.callbackType) << i;
        EXPECT_EQ(a.callback, b.callback) << i;
        // A clip that had a handler must carry the player as its data again, and a clip without
        // one must carry nothing.
        EXPECT_EQ(a.data, b.callback ? static_cast<void*>(player) : nullptr) << i;
    }
    ASSERT_NE(player->m_pActionClip, nullptr);
    EXPECT_EQ(player->m_pActionClip->animId, partialId);

    CPed::SetLinks(pedLinks);
    CVehicle::SetLinks(vehicleLinks);
}

TEST_F(ReplayPlaybackTest, AVehicleWhoseModelIsNotLoadedIsLeftOutAndRequested)
{
    const CVector at(1.0f, 2.0f, 0.0f);
    test::ReplayBufferWriter writer;
    writer.General(at, at).Vehicle(4, kNotLoadedModel, at).Vehicle(6, kCarModel, at).EndOfFrame();
    writer.General(at, at).EndOfFrame();
    PlayOnly(writer);
    CReplay::TriggerPlayback(0, 0.0f, 0.0f, 0.0f, true);
    // Set after the playback has started, so that the request seen below comes from playing the
    // frame and not from the start.
    CModelStreamer::records[kNotLoadedModel].loadState = STREAMSTATE_NOT_LOADED;  // its data could not be read
    CReplay::PlayBackThisFrame();
    EXPECT_EQ(CPools::GetVehiclePool()->GetSlot(4), nullptr);
    EXPECT_NE(CPools::GetVehiclePool()->GetSlot(6), nullptr);
    EXPECT_NE(CModelStreamer::records[kNotLoadedModel].loadState, STREAMSTATE_NOT_LOADED) << "requested";
    CReplay::FinishPlayback();
    // No live vehicle existed in this test, so the pool must be empty once the car played in slot
    // 6 has been removed.
    EXPECT_EQ(CPools::GetVehiclePool()->GetNoOfUsedSpaces(), 0);
}

TEST_F(ReplayPlaybackTest, TheReplayCamerasLookDownAndFromTheirPoint)
{
    const CVector focus(10.0f, 20.0f, 5.0f);
    test::ReplayBufferWriter writer;
    // Four frames, although each case plays one: the playback must still be running when the
    // camera is checked.
    for (int i = 0; i < 4; i++)
        writer.General(CVector(), focus).EndOfFrame();
    struct Case
    {
        uint8_t mode;
        CVector point;
        CVector position, forward, up, right;
    };
    // Mode 1 looks straight down from 15 above the focus and takes no notice of the point passed.
    // Mode 2 stands at the point and looks at the focus; its right vector is up x forward, so
    // looking along +y with z up gives (-1, 0, 0).
    const Case cases[] = {
        {1, CVector(), focus + CVector(0.0f, 0.0f, 15.0f), {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {2, focus + CVector(0.0f, -10.0f, 0.0f), focus + CVector(0.0f, -10.0f, 0.0f), {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
         {-1.0f, 0.0f, 0.0f}},
        // Straight below the focus: the right vector of a zero vector is (1, 0, 0).
        {2, focus + CVector(0.0f, 0.0f, -10.0f), focus + CVector(0.0f, 0.0f, -10.0f), {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f},
         {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PlayOnly(writer);
        CReplay::TriggerPlayback(c.mode, c.point.x, c.point.y, c.point.z, true);
        CReplay::PlayBackThisFrame();
        const CMatrix& m = TheCamera.matrix;
        const CVector got[4] = {m.GetPosition(), m.GetForward(), m.GetUp(), m.GetRight()};
        const CVector want[4] = {c.position, c.forward, c.up, c.right};
        for (int row = 0; row < 4; row++) {
            SCOPED_TRACE(row);
            EXPECT_NEAR(got[row].x, want[row].x, 1e-4f);
            EXPECT_NEAR(got[row].y, want[row].y, 1e-4f);
            EXPECT_NEAR(got[row].z, want[row].z, 1e-4f);
        }
        // The camera's game position is a separate field and must follow the matrix.
        EXPECT_NEAR(TheCamera.gamePosition.z, c.position.z, 1e-4f);
        EXPECT_FALSE(CReplay::ShouldStandardCameraBeProcessed());
        CReplay::FinishPlayback();
        EXPECT_TRUE(CReplay::ShouldStandardCameraBeProcessed());
    }
}

TEST_F(ReplayPlaybackTest, TheMouseSteersTheViewFor60FramesAndARemoteFrameEndsItAtOnce)
{
    const CVector focus(0.0f, 0.0f, 2.0f);
    test::ReplayBufferWriter writer;
    // The test counts on this numbering: 1 + 59 calls play frames 0 to 59, five more play 60 to
    // 64, and the next call meets frame 65, the remote-control one. The frames after it keep the
    // playback from ending by itself.
    for (int i = 0; i < 70; i++)
        writer.General(CVector(), focus, i == 65).EndOfFrame();
    writer.General(CVector(), focus).EndOfFrame();
    PlayOnly(writer);
    // The orbit outlives a playback, so both angles are set to known values here.
    CReplay::LookAroundHeading = 0.0f;
    CReplay::LookAroundPitch = 0.5f;
    CReplay::TriggerPlayback(0, 0.0f, 0.0f, 0.0f, true);
    CPad::mouseNew.Clear();
    CPad::mouseNew.X = 100.0f;  // 0.5 radians of heading
    CReplay::PlayBackThisFrame();
    CPad::mouseNew.Clear();
    // The movement sets the counter to 60, and the same frame already counts one off.
    EXPECT_EQ(CReplay::LookAroundFrames, 59);
    EXPECT_FLOAT_EQ(CReplay::LookAroundDistance, 9.0f);
    EXPECT_FLOAT_EQ(CReplay::LookAroundHeading, 0.5f);
    // A point on a sphere of radius 9 around the focus. With both angles at 0.5 the x offset is
    // 0.479 x 0.878 x 9 = 3.79, and z is 2 + 0.479 x 9 = 6.31.
    const CVector orbit = focus + CVector(std::sin(0.5f) * std::cos(0.5f), std::cos(0.5f) * std::cos(0.5f), std::sin(0.5f)) * 9.0f;
    EXPECT_NEAR(TheCamera.matrix.GetPosition().x, orbit.x, 1e-3f);
    EXPECT_NEAR(TheCamera.matrix.GetPosition().z, orbit.z, 1e-3f);
    for (int i = 0; i < 59; i++)
        CReplay::PlayBackThisFrame();
    EXPECT_EQ(CReplay::LookAroundFrames, 0) << "60 frames after the last movement";
    // The mouse keeps moving through these five frames and through the remote-control frame after
    // them. The counter is 0 there in spite of the movement, so the remote frame wins over the
    // mouse.
    CPad::mouseNew.X = 100.0f;
    for (int i = 0; i < 5; i++)
        CReplay::PlayBackThisFrame();
    EXPECT_GT(CReplay::LookAroundFrames, 0);
    CReplay::PlayBackThisFrame();  // the remote-control frame
    CPad::mouseNew.Clear();
    EXPECT_EQ(CReplay::LookAroundFrames, 0);
    CReplay::FinishPlayback();
    EXPECT_NE(CReplay::LookAroundHeading, 0.0f) << "the orbit is kept for the next playback";
}

TEST_F(ReplayPlaybackTest, TheNoticeIsPrintedHalfTheFramesInItsOwnPrintState)
{
    // The print state is shared by all text in the game, so it is kept here and put back at the
    // end.
    const CFontState before = CFont::state;  // the print state as the test found it
    CReplay::Display();
    test::ReplayBufferWriter writer;
    writer.PlainFrame(CVector(), 1000);
    PlayOnly(writer);
    CReplay::TriggerPlayback(0, 0.0f, 0.0f, 0.0f, true);
    std::vector<bool> shown;
    // Only Display is called in this loop, never the playback step. The blinking counts calls of
    // Display, so one recorded frame is enough for all 128 rounds.
    for (int i = 0; i < 128; i++) {
        CFont::state = CFontState();
        CFont::state.firstFontBatch = -1;  // no batches this frame: the characters are counted, not drawn
        // A colour the notice does not use. After Display, a red of 255 means that the notice was
        // printed, and the old value means a hidden round.
        CFont::state.colour = CRGBA(1, 2, 3, 4);
        CReplay::Display();
        const CFontState& s = CFont::state;
        shown.push_back(s.colour.r == 255);
        if (!shown.back())
            continue;
        EXPECT_EQ(s.colour.g, 255);
        EXPECT_EQ(s.colour.b, 200);
        EXPECT_EQ(s.colour.a, 200);
        EXPECT_FLOAT_EQ(s.scaleX, 1.5f);  // 640 x 448 without a screen
        EXPECT_FLOAT_EQ(s.scaleY, 1.5f);
        EXPECT_FALSE(s.justify);
        EXPECT_FALSE(s.background);
        EXPECT_FALSE(s.centre);
        EXPECT_TRUE(s.proportional);
        EXPECT_FLOAT_EQ(s.centreWidth, 620.0f);
        EXPECT_EQ(s.style, 0);
    }
    // 32 frames shown, 32 hidden, in turn.
    std::vector<size_t> changes;
    for (size_t i = 1; i < shown.size(); i++) {
        if (shown[i] != shown[i - 1])
            changes.push_back(i);
    }
    // 128 rounds are two full turns of 64, so half of them show the notice wherever in its turn
    // the counter started. For the same reason there are at least three changes: three if a turn
    // starts with the first round, otherwise four.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 64);
    ASSERT_GE(changes.size(), 3u);
    for (size_t i = 1; i < changes.size(); i++)
        EXPECT_EQ(changes[i] - changes[i - 1], 32u);
    CReplay::FinishPlayback();
    CFont::state = CFontState();
    CFont::state.colour = CRGBA(1, 2, 3, 4);
    CReplay::Display();
    EXPECT_EQ(CFont::state.colour.r, 1) << "nothing while recording";
    CFont::state = before;
}

}  // namespace
