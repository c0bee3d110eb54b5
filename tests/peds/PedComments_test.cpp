// Spoken comments: which request waits (priority, repeats, ids outside the table), the player's
// own voice, the camera's speed and height filter, and the speaking: the gap after a comment, the
// death cry at once, the bomber and the burning ped, the ped without its head.
#include <gtest/gtest.h>

#include <vector>

#include "core/Random.h"
#include "peds/PedWorld.h"

namespace {

// Drives ped speech from request to sound. SpeakComment decides at once whether an id may wait in
// m_nQueuedComment, and ProcessComments later speaks the waiting id once the ped's quiet gap is
// over. Spoken ids arrive as events in the recorded links, from which Spoken() reads them back.
// The clock is set by hand with At(), and the camera's speed and position come from one shared
// object that SetUp wires into the links and that is reset before and after each test.
struct CameraSeen
{
    float speed = 0.0f;
    CVector position;
    // The link lambdas in SetUp capture nothing, so they reach the camera values through this
    // single function-local instance.
    static CameraSeen& Get()
    {
        static CameraSeen seen;
        return seen;
    }
};

class PedCommentsTest : public test::PedWorld
{
protected:
    void SetUp() override
    {
        PedWorld::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // asked for here before the half-built world is used.
        if (HasFatalFailure())
            return;
        CameraSeen::Get() = CameraSeen();
        // Starting from the recording set keeps the spoken events coming in; only the two camera
        // getters are replaced.
        CPedLinks links = RecordingLinks();
        links.getCameraAverageSpeed = [] { return CameraSeen::Get().speed; };
        links.getCameraPosition = [] { return CameraSeen::Get().position; };
        CPed::SetLinks(links);
    }
    void TearDown() override
    {
        CameraSeen::Get() = CameraSeen();
        PedWorld::TearDown();
    }
    static void At(uint32_t time) { CTimer::timeInMilliseconds = time; }
    // The comments spoken so far, in order.
    static std::vector<int32_t> Spoken()
    {
        std::vector<int32_t> ids;
        for (const test::PedLinksSeen::Event& e : test::PedLinksSeen::Get().events) {
            // The recorder holds other events too, so only ids 97 to 135 are taken, the same range
            // outside which SpeakComment refuses a request.
            if (e.event >= 97 && e.event <= 135)
                ids.push_back(e.event);
        }
        return ids;
    }
};

TEST_F(PedCommentsTest, TheSmallerIdWaitsAndARepeatWaitsForItsGap)
{
    struct Case
    {
        const char* what;
        std::vector<int16_t> asked;
        int16_t waiting;
    } const cases[] = {
        {"one", {125}, 125},
        {"a smaller one replaces it", {125, 110}, 110},
        {"a larger one is dropped", {110, 125}, 110},
        {"the same again stays", {110, 110}, 110},
        {"the death cry over anything", {133, 101, 97}, 97},
        {"below the table", {96}, CPed::kNoComment},
        {"above the table", {136}, CPed::kNoComment},
        {"the scripts' 161..163", {161, 162, 163}, CPed::kNoComment},
        {"none is no comment", {CPed::kNoComment}, CPed::kNoComment},
        {"negative", {-3}, CPed::kNoComment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new ped for each case, since a waiting id or a last comment left from the case before
        // would change what is accepted.
        CPed* ped = Civilian();
        for (int16_t id : c.asked)
            ped->SpeakComment(id);
        EXPECT_EQ(ped->m_nQueuedComment, c.waiting);
    }

    // A repeat of the last comment (125: 3000 + up to 1000 ms) waits for its gap, even with other
    // comments spoken between; the death cry never waits.
    At(kNow);
    CPed* ped = Civilian();
    ped->SpeakComment(125);
    ped->ProcessComments();
    ASSERT_EQ(ped->m_nLastComment, 125);
    // 2999 ms is below the smallest possible gap and 4000 ms is at the largest, so both checks
    // hold whatever random part was drawn. The early repeat is refused when asked for and does not
    // wait for later.
    At(kNow + 2999);
    ped->SpeakComment(125);
    EXPECT_EQ(ped->m_nQueuedComment, CPed::kNoComment);
    At(kNow + 4000);
    ped->SpeakComment(125);
    EXPECT_EQ(ped->m_nQueuedComment, 125);
    ped->m_nQueuedComment = CPed::kNoComment;

    CPed* dying = Civilian();
    // The last cry is dated to the present moment, so no time at all has passed since it; an
    // ordinary repeat would be refused here.
    dying->m_nLastComment = 97;
    dying->m_nCommentTime = kNow + 4000;
    dying->SpeakComment(97);
    EXPECT_EQ(dying->m_nQueuedComment, 97);
}

TEST_F(PedCommentsTest, ThePlayerSaysOnlyItsOwnThreeSounds)
{
    struct Case
    {
        // 97 is turned into 98, and 101, 113 and 117 into 99, while 98 to 100 stay as asked. The
        // other ids tried leave nothing waiting.
        int16_t asked, said;
    } const cases[] = {
        {97, 98}, {98, 98}, {99, 99}, {100, 100}, {101, 99}, {113, 99}, {117, 99},
        {102, CPed::kNoComment}, {125, CPed::kNoComment}, {133, CPed::kNoComment}, {160, CPed::kNoComment},
    };
    CPlayerPed* player = Player();
    CameraSeen::Get().speed = 2.0f;  // the player is heard whatever the camera does
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // One player serves all the cases, so its queue is emptied first. With 98 still waiting,
        // the later 99 would be dropped as the larger id.
        player->m_nQueuedComment = CPed::kNoComment;
        player->m_nLastComment = CPed::kNoComment;
        player->SpeakComment(c.asked);
        EXPECT_EQ(player->m_nQueuedComment, c.said);
    }
}

TEST_F(PedCommentsTest, AFastCameraLetsOnlyTheUrgentCommentsThroughAndAPedHighAboveIsNotHeard)
{
    const int16_t ids[] = {97, 101, 103, 110, 115, 125, 127, 133};
    struct Case
    {
        // The filter tightens in steps: between 0.9 and 1.0 the ids 101 and 133 drop out, by 1.3
        // only 97, 115 and 125 are left, and at 1.7 even the death cry is silent.
        float speed;
        std::vector<int16_t> heard;
    } const cases[] = {
        {0.8f, {97, 101, 103, 110, 115, 125, 127, 133}},
        {0.9f, {97, 101, 103, 110, 115, 125, 127, 133}},
        {1.0f, {97, 103, 110, 115, 125, 127}},
        {1.3f, {97, 115, 125}},
        {1.65f, {97, 115, 125}},
        {1.7f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        CameraSeen::Get().speed = c.speed;
        std::vector<int16_t> heard;
        for (int16_t id : ids) {
            // A shared ped would keep 97 waiting and drop the larger ids after it, which would
            // look like the camera's filter at work.
            CPed* ped = Civilian();
            ped->SpeakComment(id);
            if (ped->m_nQueuedComment == id)
                heard.push_back(id);
        }
        EXPECT_EQ(heard, c.heard);
    }

    // With the camera at rest only the height can silence a ped. At 13.5 the ped is 3.5 above the
    // camera, and even 97, which passes the speed filter up to 1.65, is refused.
    CameraSeen::Get().speed = 0.0f;
    CameraSeen::Get().position = CVector(0.0f, 0.0f, 10.0f);
    CPed* level = Civilian(CVector(5.0f, 0.0f, 13.0f));
    level->SpeakComment(133);
    EXPECT_EQ(level->m_nQueuedComment, 133) << "3.0 above the camera is heard";
    CPed* above = Civilian(CVector(5.0f, 0.0f, 13.5f));
    above->SpeakComment(97);
    EXPECT_EQ(above->m_nQueuedComment, CPed::kNoComment);
}

TEST_F(PedCommentsTest, TheWaitingCommentIsSpokenAfterTheGapAndTheDeathCryAtOnce)
{
    At(kNow);
    CPed* ped = Civilian();
    ped->audioEntity = 12;
    ped->SpeakComment(133);
    SeedRandomNumber(7);
    ped->ProcessComments();
    ASSERT_EQ(Spoken(), std::vector<int32_t>{133});
    EXPECT_EQ(test::PedLinksSeen::Get().events.back().handle, 12);
    EXPECT_EQ(test::PedLinksSeen::Get().events.back().parameter, 1.0f);
    EXPECT_EQ(ped->m_nQueuedComment, CPed::kNoComment);
    EXPECT_EQ(ped->m_nCommentTime, kNow);
    // 133 keeps the ped quiet 3000 and up to 2000 ms more.
    const uint32_t end = ped->m_nCommentEndTime;
    EXPECT_GE(end, kNow + 3000);
    EXPECT_LE(end, kNow + 5000);

    // 125 is not the last comment spoken, so it may wait although the ped is still quiet. The end
    // time itself belongs to the gap: nothing is said at end, and 125 comes at end + 1.
    ped->SpeakComment(125);
    At(end);
    ped->ProcessComments();
    EXPECT_EQ(Spoken().size(), 1u) << "still inside the gap";
    At(end + 1);
    ped->ProcessComments();
    EXPECT_EQ(Spoken(), (std::vector<int32_t>{133, 125}));

    // The clock has not moved since 125 was spoken, so its new gap has only just begun.
    ped->SpeakComment(97);
    ped->ProcessComments();
    EXPECT_EQ(Spoken(), (std::vector<int32_t>{133, 125, 97})) << "the death cry does not wait";
    EXPECT_FALSE(ped->HasUrgentCommentQueued());
}

TEST_F(PedCommentsTest, TheBomberAndTheBurningCryOutAndAHeadlessPedSaysNothing)
{
    At(kNow);
    CPedModelInfo* bomber = CModelInfoStore::AddPedModel(2);
    bomber->SetName("BOMBER");
    CPed* ped = Civilian();
    ped->modelIndex = 2;
    // Nothing was asked for through SpeakComment; ProcessComments itself brings up 102 for this
    // ped, and 103 for the burning one below.
    ped->ProcessComments();
    EXPECT_EQ(Spoken(), std::vector<int32_t>{102});
    ped->modelIndex = kPedModel;

    CPed* burning = Civilian();
    burning->m_nPedState = PED_ON_FIRE;
    burning->ProcessComments();
    EXPECT_EQ(Spoken(), (std::vector<int32_t>{102, 103}));

    CPed* headless = Civilian();
    // Queued while the head is still on. The silent ProcessComments call leaves 133 waiting, which
    // is why the later call speaks it without a second request.
    headless->SpeakComment(133);
    headless->SetPedFlag(PEDFLAG_C5);
    headless->m_nLostLimb = PED_BODY_HEAD;
    headless->ProcessComments();
    EXPECT_EQ(Spoken().size(), 2u);
    headless->m_nLostLimb = PED_BODY_UPPER_ARM_L;  // a lost arm does not stop the voice
    headless->ProcessComments();
    EXPECT_EQ(Spoken(), (std::vector<int32_t>{102, 103, 133}));
}

}  // namespace
