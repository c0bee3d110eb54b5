// The pay phones: found among the map's buildings, grabbed by the scripts, ringing, answered from
// in front of the booth, one at a time, showing their messages once or again a minute later, and
// their save block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "gameplay/GarageWorld.h"
#include "gameplay/PedClipTest.h"
#include "gameplay/PayPhones.h"
#include "support/PadFixture.h"
#include "support/PayPhoneBlockWriter.h"
#include "support/TraceCapture.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "world/Building.h"

namespace {

struct PhoneCalls
{
    std::vector<std::string> briefs;  // the keys of the texts queued
    std::vector<int32_t> briefTimes;
    std::vector<uint32_t> bells;      // game ms of each bell sound
    std::vector<CVector> bellPlaces;
    bool letterbox = false;
    CVector camera;
};
PhoneCalls gPhoneCalls;

// The texts handed out are the keys themselves, widened, so that a brief tells its key.
const char16_t* TextOfKey(const char* key)
{
    static char16_t texts[16][8];
    static int next = 0;
    char16_t* text = texts[next++ % 16];
    int i = 0;
    for (; key[i] && i < 7; i++)
        text[i] = static_cast<char16_t>(key[i]);
    text[i] = 0;
    return text;
}

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text; text++)
        out += static_cast<char>(*text);
    return out;
}

// The phones' calls recorded in gPhoneCalls.
CPayPhonesLinks RecordingPhoneLinks()
{
    CPayPhonesLinks links;
    links.getText = TextOfKey;
    links.queueBrief = [](const char16_t* text, int32_t duration) {
        gPhoneCalls.briefs.push_back(Narrow(text));
        gPhoneCalls.briefTimes.push_back(duration);
    };
    links.playScriptSoundAt = [](int32_t sound, const CVector& at) {
        EXPECT_EQ(sound, CPayPhones::kBellSound);
        gPhoneCalls.bells.push_back(CTimer::timeInMilliseconds);
        gPhoneCalls.bellPlaces.push_back(at);
    };
    links.enableLetterbox = [] { gPhoneCalls.letterbox = true; };
    links.disableLetterbox = [] { gPhoneCalls.letterbox = false; };
    links.getCameraPosition = [] { return gPhoneCalls.camera; };
    return links;
}

// Two booths of "phonebooth1" facing +y, at (10, 0, 0) and (13, 0, 0), and a building of another
// model; the camera near them; the player on foot at the origin.
class PhoneTest : public test::GarageWorld
{
protected:
    static constexpr int32_t kPhoneModel = 930;
    static constexpr int32_t kOtherModel = 931;
    static constexpr uint32_t kStart = 1880 * 100;  // the start of a silent bell period

    void SetUp() override
    {
        GarageWorld::SetUp();
        if (HasFatalFailure())
            return;
        DeclareBoxModel(kPhoneModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 2.3f));
        CModelInfoStore::GetModelInfo(kPhoneModel)->SetName("phonebooth1");
        CWellKnownModels::MatchName("phonebooth1", kPhoneModel);
        DeclareBoxModel(kOtherModel, CVector(-0.5f, -0.5f, 0.0f), CVector(0.5f, 0.5f, 2.0f));
        mBoothA = Add(new CBuilding(), kPhoneModel, CVector(10.0f, 0.0f, 0.0f));
        Add(new CBuilding(), kOtherModel, CVector(11.5f, 0.0f, 0.0f));
        mBoothB = Add(new CBuilding(), kPhoneModel, CVector(13.0f, 0.0f, 0.0f));
        gPhoneCalls = PhoneCalls();
        gPhoneCalls.camera = CVector(11.0f, -5.0f, 3.0f);
        CPayPhones::SetLinks(RecordingPhoneLinks());
        CPayPhones::Initialise();
        CTimer::timeInMilliseconds = CTimer::previousTimeInMilliseconds = kStart;
    }

    void TearDown() override
    {
        CPayPhones::Shutdown();
        CPayPhones::SetLinks(CPayPhonesLinks{});
        GarageWorld::TearDown();
    }

    // Frames of the phones' update, each `ms` later.
    static void PhoneFrames(int count, uint32_t ms = 20)
    {
        for (int i = 0; i < count; i++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += ms;
            CTimer::frameCounter++;
            CPayPhones::Update();
        }
    }
    // Frames for `ms` in all.
    static void PassTime(uint32_t ms) { PhoneFrames(int(ms / 20)); }

    // Both booths taken by the script: A is script phone 0, B script phone 1.
    static void GrabBoth()
    {
        ASSERT_EQ(CPayPhones::NearestPhoneTo(10.0f, 0.0f), 0);
        ASSERT_EQ(CPayPhones::NearestPhoneTo(13.0f, 0.0f), 1);
    }
    // The player in front of a booth at x (its -y side).
    void InFrontOf(float x) { Walk(CVector(x, -0.5f, 1.0f)); }

    static bool PadHeldByPhone() { return (CPad::ForIndex(0)->DisabledFlags & CPad::DISABLED_PAY_PHONE) != 0; }

    CBuilding* mBoothA = nullptr;
    CBuilding* mBoothB = nullptr;
};

TEST_F(PhoneTest, EveryBoothOfThePhoneModelIsAFreePhone)
{
    ASSERT_EQ(CPayPhones::numPhones, 2);
    EXPECT_EQ(CPayPhones::numScriptPhones, 0);
    // From the last building slot down: B, made last, first.
    EXPECT_EQ(CPayPhones::phones[0].building, mBoothB);
    EXPECT_EQ(CPayPhones::phones[1].building, mBoothA);
    EXPECT_FLOAT_EQ(CPayPhones::phones[1].position.x, 10.0f);
    EXPECT_EQ(CPayPhones::phones[1].state, PHONE_FREE);

    EXPECT_EQ(CPayPhones::FindNearestFreePhone(CVector(0.0f, 0.0f, 0.0f)), 1);
    EXPECT_EQ(CPayPhones::FindNearestFreePhone(CVector(70.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(CPayPhones::FindNearestFreePhone(CVector(80.0f, 0.0f, 0.0f)), -1);
    EXPECT_TRUE(CPayPhones::IsPhoneAtPosition(CVector(13.0f, 0.0f, 50.0f)));
    EXPECT_FALSE(CPayPhones::IsPhoneAtPosition(CVector(13.001f, 0.0f, 0.0f)));
    EXPECT_FALSE(CPayPhones::IsPhoneAtPosition(CVector(11.5f, 0.0f, 0.0f)));
}

TEST_F(PhoneTest, TheScriptsGrabTheNearestFreePhoneIntoTheirOwnRecords)
{
    EXPECT_EQ(CPayPhones::NearestPhoneTo(200.0f, 0.0f), -1);  // none within 100
    EXPECT_EQ(CPayPhones::numScriptPhones, 0);
    EXPECT_EQ(CPayPhones::NearestPhoneTo(9.0f, 0.0f), 0);    // A, moved to record 0
    EXPECT_EQ(CPayPhones::phones[0].building, mBoothA);
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_TAKEN);
    EXPECT_EQ(CPayPhones::phones[1].building, mBoothB);
    EXPECT_EQ(CPayPhones::NearestPhoneTo(9.0f, 0.0f), 1);    // A is taken: B
    EXPECT_EQ(CPayPhones::NearestPhoneTo(9.0f, 0.0f), -1);   // none left
    EXPECT_EQ(CPayPhones::numScriptPhones, 2);
    EXPECT_EQ(CPayPhones::FindNearestFreePhone(CVector(10.0f, 0.0f, 0.0f)), -1);
}

TEST_F(PhoneTest, TheMessageCallsRefuseAnIndexThatIsNoScriptPhone)
{
    ASSERT_EQ(CPayPhones::NearestPhoneTo(10.0f, 0.0f), 0);
    test::TraceCapture traces;
    for (int32_t index : {-1, 1, 49, 50, 100000}) {
        traces.Clear();
        CPayPhones::SetPhoneMessageOnce(index, "ONCE");
        CPayPhones::SetPhoneMessageRepeated(index, "AGAIN");
        EXPECT_FALSE(CPayPhones::HasMessageBeenShown(index)) << index;
        EXPECT_FALSE(CPayPhones::IsAnsweringPhone(index)) << index;
        EXPECT_EQ(traces.Traces().size(), 4u) << index;
    }
    EXPECT_EQ(CPayPhones::phones[1].state, PHONE_FREE);
    EXPECT_EQ(CPayPhones::phones[1].MessageCount(), 0);
    CPayPhones::SetPhoneMessageOnce(0, "ONCE", "TWO", nullptr, "FOUR");
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_RING_ONCE);
    EXPECT_EQ(CPayPhones::phones[0].MessageCount(), 3);
    CPayPhones::SetPhoneMessageRepeated(0, "ALONGERKEY");
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_RING_REPEATED);
    EXPECT_STREQ(CPayPhones::phones[0].messages[0], "ALONGER");
    CPayPhones::SetPhoneMessageOnce(0, nullptr);  // the phone turned off
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_TAKEN);
}

TEST_F(PhoneTest, ARingingPhoneBellsEveryOtherPeriodAndTrembles)
{
    GrabBoth();
    CPayPhones::SetPhoneMessageOnce(0, "HELLO");
    CPayPhones::SetPhoneMessageRepeated(1, "AGAIN");
    CPayPhones::phones[1].state = PHONE_RING_NO_ANSWER;
    PassTime(1880 * 6);
    ASSERT_EQ(gPhoneCalls.bells.size(), 6u);  // three on-periods, both phones
    for (size_t i = 0; i < gPhoneCalls.bells.size(); i++) {
        const uint32_t at = gPhoneCalls.bells[i];
        EXPECT_EQ(at / 1880 % 2, 1u) << at;
        EXPECT_EQ((at - 20) / 1880 % 2, 0u) << at;
    }
    // In an on-period the booth trembles, in an off-period it stands still.
    PassTime(1880 - (CTimer::timeInMilliseconds % 1880) + 40);
    ASSERT_EQ(CTimer::timeInMilliseconds / 1880 % 2, 1u);
    EXPECT_GE(mBoothA->matrix.up.z, 1.0f);
    EXPECT_LT(mBoothA->matrix.up.z, 1.0f + 1024 * 0.0000625f);
    PassTime(1880);
    EXPECT_EQ(mBoothA->matrix.up.z, 1.0f);

    // Far from the camera a phone is not handled: no bell.
    gPhoneCalls.camera = CVector(500.0f, 0.0f, 0.0f);
    gPhoneCalls.bells.clear();
    PassTime(1880 * 4);
    EXPECT_TRUE(gPhoneCalls.bells.empty());
}

TEST_F(PhoneTest, APhoneIsAnsweredOnFootFromInFrontOnly)
{
    struct Case
    {
        const char* what;
        CVector at;
        bool inCar;
        bool answers;
    } cases[] = {
        {"in front", CVector(10.2f, -0.6f, 1.0f), false, true},
        {"behind the booth", CVector(10.0f, 0.6f, 1.0f), false, false},
        {"at its side", CVector(10.7f, -0.1f, 1.0f), false, false},
        {"too far in front", CVector(10.0f, -1.1f, 1.0f), false, false},
        {"in a car", CVector(10.0f, -0.6f, 1.0f), true, false},
    };
    for (const Case& c : cases) {
        CPayPhones::Initialise();
        ASSERT_EQ(CPayPhones::NearestPhoneTo(10.0f, 0.0f), 0);
        CPayPhones::SetPhoneMessageOnce(0, "HELLO");
        gPhoneCalls.briefs.clear();
        CCar* car = nullptr;
        if (c.inCar) {
            car = Car(c.at, kCarModel, VEHICLE_CREATION_MISSION);
            Seat(car);
        }
        Walk(c.at);
        PassTime(400);
        EXPECT_EQ(gPhoneCalls.briefs.size(), c.answers ? 1u : 0u) << c.what;
        EXPECT_EQ(CPayPhones::phones[0].state, c.answers ? PHONE_SHOWN_ONCE : PHONE_RING_ONCE) << c.what;
        if (c.answers) {
            // Turned to the phone-to-player direction plus a quarter turn: facing the booth.
            EXPECT_EQ(mPlayer->m_nPedState, PED_USE_PHONE) << c.what;
            EXPECT_NEAR(mPlayer->matrix.forward.y, 1.0f, 0.1f) << c.what;
            PassTime(3200);
        }
        if (car)
            Unseat(c.at);
        mPlayer->m_nPedState = PED_IDLE;
    }
}

TEST_F(PhoneTest, AShowOnceMessageEndsInState7AndNeverRingsAgain)
{
    GrabBoth();
    CPayPhones::SetPhoneMessageOnce(0, "FIRST", "SECOND");
    PassTime(400);
    InFrontOf(10.0f);
    PhoneFrames(1);
    ASSERT_EQ(gPhoneCalls.briefs, (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_EQ(gPhoneCalls.briefTimes, (std::vector<int32_t>{3000, 3000}));
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_SHOWN_ONCE);
    EXPECT_TRUE(CPayPhones::talking);
    EXPECT_EQ(CPayPhones::talkEndTime, CTimer::timeInMilliseconds + 6000);
    EXPECT_TRUE(CPayPhones::IsAnsweringPhone(0));
    EXPECT_FALSE(CPayPhones::IsAnsweringPhone(1));
    EXPECT_FALSE(CPayPhones::HasMessageBeenShown(0));  // not while the talk goes on
    EXPECT_TRUE(PadHeldByPhone());
    EXPECT_TRUE(gPhoneCalls.letterbox);
    EXPECT_TRUE(CPad::ForIndex(0)->DisabledFlags & CPad::DISABLED_SAFE_MODE);

    PassTime(6000);
    EXPECT_TRUE(CPayPhones::talking);  // to its end time
    PhoneFrames(1);
    EXPECT_FALSE(CPayPhones::talking);
    EXPECT_FALSE(CPayPhones::IsAnsweringPhone(0));
    EXPECT_TRUE(CPayPhones::HasMessageBeenShown(0));
    EXPECT_FALSE(PadHeldByPhone());
    EXPECT_FALSE(gPhoneCalls.letterbox);
    EXPECT_EQ(CPad::ForIndex(0)->DisabledFlags, 0);
    EXPECT_EQ(mPlayer->m_nPedState, PED_IDLE);

    gPhoneCalls.bells.clear();
    gPhoneCalls.briefs.clear();
    PassTime(120000);
    EXPECT_TRUE(gPhoneCalls.bells.empty());
    EXPECT_TRUE(gPhoneCalls.briefs.empty());
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_SHOWN_ONCE);
}

TEST_F(PhoneTest, ARepeatedMessageRingsAgainAMinuteAfterEachAnswer)
{
    GrabBoth();
    CPayPhones::SetPhoneMessageRepeated(0, "AGAIN");
    InFrontOf(10.0f);
    for (int answer = 0; answer < 2; answer++) {
        gPhoneCalls.briefs.clear();
        PassTime(400);
        ASSERT_EQ(gPhoneCalls.briefs, std::vector<std::string>{"AGAIN"}) << answer;
        EXPECT_EQ(CPayPhones::phones[0].state, PHONE_SHOWN_REPEATED);
        const uint32_t shown = CPayPhones::phones[0].repeatedMessageTime;
        EXPECT_LE(CTimer::timeInMilliseconds - shown, 400u);
        Walk(CVector(0.0f, 0.0f, 1.0f));  // away, so that the ringing phone waits
        PassTime(3200);
        EXPECT_TRUE(CPayPhones::HasMessageBeenShown(0));
        PassTime(shown + 60000 - CTimer::timeInMilliseconds);
        EXPECT_EQ(CPayPhones::phones[0].state, PHONE_SHOWN_REPEATED);
        PhoneFrames(1);
        EXPECT_EQ(CPayPhones::phones[0].state, PHONE_RING_AGAIN);
        EXPECT_TRUE(CPayPhones::HasMessageBeenShown(0));
        gPhoneCalls.bells.clear();
        PassTime(1880 * 2);
        EXPECT_FALSE(gPhoneCalls.bells.empty());
        InFrontOf(10.0f);
    }
}

TEST_F(PhoneTest, OnlyOnePhoneIsAnsweredAtATime)
{
    GrabBoth();
    CPayPhones::SetPhoneMessageOnce(0, "FIRST", "SECOND", "THIRD");
    CPayPhones::SetPhoneMessageOnce(1, "OTHER");
    InFrontOf(10.0f);
    PassTime(400);
    ASSERT_TRUE(CPayPhones::IsAnsweringPhone(0));
    // The other booth, while the first talk goes on: it rings on but is not answered, the talk
    // alone holding it off (the ped taken out of its phone state).
    mPlayer->m_nPedState = PED_IDLE;
    InFrontOf(13.0f);
    gPhoneCalls.bells.clear();
    PassTime(1880 * 2 + 200);
    EXPECT_EQ(CPayPhones::phones[1].state, PHONE_RING_ONCE);
    EXPECT_FALSE(gPhoneCalls.bells.empty());
    EXPECT_FLOAT_EQ(gPhoneCalls.bellPlaces.back().x, 13.0f);
    EXPECT_TRUE(CPayPhones::IsAnsweringPhone(0));
    // Once it is over, the other is answered.
    PassTime(6000);
    EXPECT_EQ(CPayPhones::phones[1].state, PHONE_SHOWN_ONCE);
    EXPECT_EQ(gPhoneCalls.briefs.back(), "OTHER");
}

TEST_F(PhoneTest, AGrabDuringAnAnswerLeavesTheAnswerWithItsPhone)
{
    // A saved game whose ringing phone is no script phone: the script grabs it while it is being
    // answered.
    test::PayPhoneBlockFields fields;
    fields.phoneCount = 2;
    const CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    fields.records.resize(2);
    fields.records[0] = {13.0f, 0.0f, 0.0f, {}, 0, uint32_t(pool->GetIndex(mBoothB)) + 1, PHONE_FREE, 0, {}};
    fields.records[1] = {10.0f, 0.0f, 0.0f, {}, 0, uint32_t(pool->GetIndex(mBoothA)) + 1, PHONE_RING_REPEATED, 1, {}};
    fields.records[1].keys[0] = "LOADED";
    const std::vector<uint8_t> block = test::WritePayPhoneBlock(fields);
    ASSERT_TRUE(CPayPhones::Load(block.data(), uint32_t(block.size())));
    InFrontOf(10.0f);
    PhoneFrames(1);
    ASSERT_EQ(CPayPhones::answeredPhone, 1);
    EXPECT_EQ(CPayPhones::NearestPhoneTo(10.0f, 0.0f), 0);  // moves it into record 0
    EXPECT_EQ(CPayPhones::phones[0].building, mBoothA);
    EXPECT_EQ(CPayPhones::answeredPhone, 0);
    EXPECT_TRUE(CPayPhones::IsAnsweringPhone(0));
    PassTime(3200);
    EXPECT_FALSE(CPayPhones::IsAnsweringPhone(0));
}

// ---- the block ------------------------------------------------------------------------------------

std::vector<uint8_t> SavedBlock()
{
    std::vector<uint8_t> block(CPayPhones::kSaveBytes + 8, 0xEE);
    uint32_t length = 0;
    EXPECT_TRUE(CPayPhones::Save(block.data(), uint32_t(block.size()), length));
    EXPECT_EQ(length, CPayPhones::kSaveBytes);
    block.resize(length);
    return block;
}

TEST_F(PhoneTest, TheBlockKeepsThePhonesAndTheirKeysThroughALoad)
{
    GrabBoth();
    CPayPhones::SetPhoneMessageRepeated(0, "KEY1", "KEY2");
    CPayPhones::SetPhoneMessageOnce(1, "KEY3");
    InFrontOf(13.0f);
    PassTime(400);  // B answered: state 7
    Walk(CVector(0.0f, 0.0f, 1.0f));
    PassTime(3200);
    const std::vector<uint8_t> block = SavedBlock();

    const CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    test::PayPhoneBlockFields fields;
    fields.phoneCount = 2;
    fields.scriptPhoneCount = 2;
    fields.records.resize(2);
    fields.records[0] = {10.0f, 0.0f, 0.0f, {}, 0, uint32_t(pool->GetIndex(mBoothA)) + 1, PHONE_RING_REPEATED, 1, {"KEY1", "KEY2"}};
    fields.records[1] = {13.0f, 0.0f, 0.0f, {}, 0, uint32_t(pool->GetIndex(mBoothB)) + 1, PHONE_SHOWN_ONCE, 1, {"KEY3"}};
    EXPECT_EQ(block, test::WritePayPhoneBlock(fields));

    CPayPhones::Initialise();
    ASSERT_TRUE(CPayPhones::Load(block.data(), uint32_t(block.size())));
    EXPECT_EQ(CPayPhones::numScriptPhones, 2);
    EXPECT_EQ(CPayPhones::phones[0].building, mBoothA);
    EXPECT_EQ(SavedBlock(), block);
    gPhoneCalls.briefs.clear();
    InFrontOf(10.0f);
    PassTime(200);
    EXPECT_EQ(gPhoneCalls.briefs, (std::vector<std::string>{"KEY1", "KEY2"}));

    // The block without its keys loads the phones with no messages.
    CPayPhones::Initialise();
    ASSERT_TRUE(CPayPhones::Load(block.data(), CPayPhones::kSaveBlockBytes));
    EXPECT_EQ(CPayPhones::numPhones, 2);
    EXPECT_EQ(CPayPhones::phones[0].MessageCount(), 0);
    EXPECT_EQ(CPayPhones::phones[1].state, PHONE_SHOWN_ONCE);
}

TEST_F(PhoneTest, BadBlocksAreRefusedCutOrLoseTheirPhonesWithoutABuilding)
{
    const CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    const uint32_t slotA = uint32_t(pool->GetIndex(mBoothA)) + 1;
    test::TraceCapture traces;

    // 60 phones counted, 60 script phones: 50 of each kept.
    test::PayPhoneBlockFields many;
    many.phoneCount = 60;
    many.scriptPhoneCount = 60;
    for (int i = 0; i < 50; i++)
        many.records.push_back({float(i), 0.0f, 0.0f, {}, 0, slotA, PHONE_TAKEN, 0, {}});
    std::vector<uint8_t> block = test::WritePayPhoneBlock(many);
    ASSERT_TRUE(CPayPhones::Load(block.data(), uint32_t(block.size())));
    EXPECT_EQ(CPayPhones::numPhones, 50);
    EXPECT_EQ(CPayPhones::numScriptPhones, 50);
    EXPECT_FLOAT_EQ(CPayPhones::phones[49].position.x, 49.0f);

    // Phones naming no building, a free slot or one past the pool are dropped, the rest move up.
    test::PayPhoneBlockFields holes;
    holes.phoneCount = 6;
    holes.scriptPhoneCount = 3;
    holes.records = {
        {1.0f, 0.0f, 0.0f, {}, 0, slotA, PHONE_RING_ONCE, 0, {"ONE"}},
        {2.0f, 0.0f, 0.0f, {}, 0, 0, PHONE_TAKEN, 0, {}},
        {3.0f, 0.0f, 0.0f, {}, 0, uint32_t(pool->GetSize()) + 1, PHONE_TAKEN, 0, {}},
        {4.0f, 0.0f, 0.0f, {}, 0, slotA, PHONE_FREE, 0, {"FOUR"}},
        {5.0f, 0.0f, 0.0f, {}, 0, uint32_t(pool->GetSize() - 1) + 1, PHONE_FREE, 0, {}},
        {6.0f, 0.0f, 0.0f, {}, 0, 0x80000000u, PHONE_FREE, 0, {}},
    };
    ASSERT_TRUE(pool->IsFreeSlot(pool->GetSize() - 1));
    traces.Clear();
    block = test::WritePayPhoneBlock(holes);
    ASSERT_TRUE(CPayPhones::Load(block.data(), uint32_t(block.size())));
    EXPECT_EQ(CPayPhones::numPhones, 2);
    EXPECT_EQ(CPayPhones::numScriptPhones, 1);
    EXPECT_FLOAT_EQ(CPayPhones::phones[1].position.x, 4.0f);
    EXPECT_STREQ(CPayPhones::phones[1].messages[0], "FOUR");
    EXPECT_EQ(traces.Traces().size(), 4u);

    // A negative count, and a script count above the phones'.
    test::PayPhoneBlockFields odd = holes;
    odd.phoneCount = -4;
    block = test::WritePayPhoneBlock(odd);
    ASSERT_TRUE(CPayPhones::Load(block.data(), uint32_t(block.size())));
    EXPECT_EQ(CPayPhones::numPhones, 0);
    EXPECT_EQ(CPayPhones::numScriptPhones, 0);
    odd.phoneCount = 1;
    odd.scriptPhoneCount = 7;
    block = test::WritePayPhoneBlock(odd);
    ASSERT_TRUE(CPayPhones::Load(block.data(), uint32_t(block.size())));
    EXPECT_EQ(CPayPhones::numScriptPhones, 1);

    // A short block changes nothing.
    traces.Clear();
    EXPECT_FALSE(CPayPhones::Load(block.data(), CPayPhones::kSaveBlockBytes - 1));
    EXPECT_FALSE(CPayPhones::Load(nullptr, CPayPhones::kSaveBytes));
    EXPECT_EQ(traces.Traces().size(), 2u);
    EXPECT_EQ(CPayPhones::numPhones, 1);
    uint32_t length = 1;
    EXPECT_FALSE(CPayPhones::Save(block.data(), CPayPhones::kSaveBytes - 1, length));
    EXPECT_EQ(length, 0u);
}

// ---- the receiver's clips -------------------------------------------------------------------------

// A player ped with the phone clips (each half a second long) in front of one booth at (10, 0, 0)
// whose script phone rings with two messages once, and the clips played on as the frames go.
class PhoneClipTest : public test::PedClipTest
{
protected:
    static constexpr int32_t kPhoneModel = 930;

    void SetUp() override
    {
        PedClipTest::SetUp();
        if (HasFatalFailure())
            return;
        test::ResetPadsAndWhatTheyRead();
        CPools::Initialise();
        CTimer::Initialise();
        LoadPedClips({"PHONE_in", "PHONE_out", "PHONE_talk"});
        CModelInfoStore::AddAtomicModel(kPhoneModel)->SetName("phonebooth1");
        CWellKnownModels::MatchName("phonebooth1", kPhoneModel);
        mBooth = new CBuilding();
        mBooth->AssignModelOnly(kPhoneModel);
        mBooth->matrix.SetTranslate(10.0f, 0.0f, 0.0f);
        gPhoneCalls = PhoneCalls();
        gPhoneCalls.camera = CVector(10.0f, -5.0f, 3.0f);
        CPayPhones::SetLinks(RecordingPhoneLinks());
        CPayPhones::Initialise();
        ASSERT_EQ(CPayPhones::NearestPhoneTo(10.0f, 0.0f), 0);
        CPayPhones::SetPhoneMessageOnce(0, "FIRST", "SECOND");

        mPlayer = new CPlayerPed();
        mPlayer->AssignModel(1);
        ASSERT_NE(mPlayer->GetClump(), nullptr);
        mPlayer->matrix.SetTranslate(10.0f, -0.5f, 1.0f);
        gPlayers[FocusPlayerIndex].ped = mPlayer;
        CTimer::timeInMilliseconds = CTimer::previousTimeInMilliseconds = 188000;
    }

    void TearDown() override
    {
        CPayPhones::Shutdown();
        CPayPhones::SetLinks(CPayPhonesLinks{});
        gPlayers[FocusPlayerIndex].ped = nullptr;
        delete mPlayer;
        gPlayers[FocusPlayerIndex].Clear();
        delete mBooth;
        CWellKnownModels::Init();
        CTimer::Initialise();
        CPools::Shutdown();
        test::ResetPadsAndWhatTheyRead();
        PedClipTest::TearDown();
    }

    // Frames of 20 ms: the player's clips, then the phones.
    void Frames(int count)
    {
        for (int i = 0; i < count; i++) {
            CTimer::previousTimeInMilliseconds = CTimer::timeInMilliseconds;
            CTimer::timeInMilliseconds += 20;
            CTimer::frameCounter++;
            InterpolateClumpBones(mPlayer->GetClump(), 0.02f);
            CPayPhones::Update();
        }
    }
    CClipInstance* Clip(int32_t id) const { return FindClipAssociation(mPlayer->GetClump(), id); }

    CBuilding* mBooth = nullptr;
    CPlayerPed* mPlayer = nullptr;
};

TEST_F(PhoneClipTest, TheMessagesShowOnceTheReceiverIsUpAndThePedIsFreeOnceItIsDown)
{
    // Answered as soon as the phone is near: the receiver is being lifted, nothing shows yet.
    for (int i = 0; i < 16 && !CPayPhones::walkingUp; i++)
        Frames(1);
    ASSERT_TRUE(CPayPhones::walkingUp);
    ASSERT_NE(Clip(CLIP_PHONE_IN), nullptr);
    EXPECT_TRUE(gPhoneCalls.briefs.empty());
    EXPECT_FALSE(CPayPhones::talking);
    EXPECT_EQ(mPlayer->m_nPedState, PED_USE_PHONE);
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_RING_ONCE);

    // Half a second later the receiver is up: the talk starts with the talking clip.
    Frames(30);
    EXPECT_FALSE(CPayPhones::walkingUp);
    EXPECT_TRUE(CPayPhones::talking);
    EXPECT_EQ(gPhoneCalls.briefs, (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_EQ(CPayPhones::phones[0].state, PHONE_SHOWN_ONCE);
    ASSERT_NE(Clip(CLIP_PHONE_TALK), nullptr);

    // The talk's end blends the hang-up in; the pad stays held until it has played.
    Frames(300);
    EXPECT_FALSE(CPayPhones::talking);
    ASSERT_NE(Clip(CLIP_PHONE_OUT), nullptr);
    EXPECT_EQ(mPlayer->m_nPedState, PED_USE_PHONE);
    EXPECT_NE(CPad::ForIndex(0)->DisabledFlags & CPad::DISABLED_PAY_PHONE, 0);
    Frames(40);
    EXPECT_EQ(mPlayer->m_nPedState, PED_IDLE);
    EXPECT_EQ(CPad::ForIndex(0)->DisabledFlags & CPad::DISABLED_PAY_PHONE, 0);
    EXPECT_EQ(Clip(CLIP_PHONE_OUT), nullptr);  // frozen and faded out at once
}

}  // namespace
