// Spoken comments. A comment asked for is queued when the listener can hear it and by its
// priority (the smaller id first); the player has a voice of its own. Each logic step sends the
// waiting comment to the ped's audio once the ped's speaking gap has passed, and the gap after it
// comes from the comment's timings.
#include <strings.h>

#include "core/Random.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "peds/Ped.h"

namespace {

// The gaps of one comment id, in ms: after it is spoken (and a random extra), and before the same
// id may be queued again (and a random extra).
struct CommentTiming
{
    int16_t first, last;
    uint32_t gap, gapExtra, repeat, repeatExtra;
};

constexpr CommentTiming kTimings[] = {
    {97, 100, 500, 800, 500, 2},       {101, 101, 100, 2, 100, 2},         {102, 103, 700, 500, 1000, 500},
    {104, 106, 5000, 2000, 15000, 3000}, {107, 107, 6000, 6000, 6000, 6000}, {108, 108, 1000, 1000, 2000, 2000},
    {109, 110, 1000, 500, 2000, 1500},  {111, 112, 800, 200, 1000, 500},    {113, 114, 800, 400, 2000, 1000},
    {115, 115, 400, 300, 2000, 1000},   {116, 116, 2000, 1000, 2500, 1500}, {117, 117, 200, 200, 200, 200},
    {118, 118, 6000, 3000, 5000, 6000}, {119, 121, 6000, 3000, 9000, 5000}, {122, 124, 400, 300, 4000, 1000},
    {125, 125, 1000, 500, 3000, 1000},  {126, 126, 1000, 500, 1000, 1000},  {127, 127, 3000, 2000, 3000, 2000},
    {128, 128, 1000, 500, 3000, 6000},  {129, 129, 1000, 500, 2000, 4000},  {130, 130, 1000, 500, 2000, 5000},
    {131, 131, 1000, 500, 3000, 2000},  {132, 132, 1600, 1000, 2000, 2000}, {133, 133, 3000, 2000, 5000, 3000},
    {134, 134, 1000, 1000, 1000, 1000}, {135, 135, 1000, 1000, 5000, 5000},
};

constexpr int16_t kBomberComment = 102;
constexpr int16_t kBurningComment = 103;
constexpr float kHeardBelowCamera = 3.0f;  // a ped further above the camera is not heard

// The row of an id, or null for an id outside 97..135 (the "none" value 167 among them).
const CommentTiming* TimingOf(int16_t id)
{
    for (const CommentTiming& row : kTimings) {
        if (id >= row.first && id <= row.last)
            return &row;
    }
    return nullptr;
}

uint32_t RandomShare(uint32_t range)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(GetRandomNumber()) * range / 32768u);
}

// The player's voice: the death cry, the hard landing and the hurt sounds; nothing else.
int16_t PlayerComment(int16_t id)
{
    switch (id) {
    case 97:
        return 98;
    case 98:
    case 99:
    case 100:
        return id;
    case 101:
    case 113:
    case 117:
        return 99;
    default:
        return CPed::kNoComment;
    }
}

// What still passes while the camera moves at that average speed per frame.
bool HeardAtCameraSpeed(int16_t id, float speed)
{
    if (speed > 1.65f)
        return false;
    if (speed > 1.25f)
        return id == 97 || id == 115 || id == 125;
    if (speed > 0.9f)
        return id == 97 || id == 103 || id == 110 || id == 115 || id == 125 || id == 127;
    return true;
}

}  // namespace

void CPed::SpeakComment(int16_t id)
{
    if (!TimingOf(id))
        return;
    if (IsPlayer()) {
        id = PlayerComment(id);
    } else {
        const CPedLinks& links = sLinks;
        if (matrix.position.z > links.CameraPosition().z + kHeardBelowCamera ||
            !HeardAtCameraSpeed(id, links.CameraAverageSpeed()))
            return;
    }
    const CommentTiming* timing = TimingOf(id);
    if (!timing || id >= m_nQueuedComment)
        return;
    if (id == m_nLastComment && id != kUrgentComment) {
        if (CTimer::timeInMilliseconds < m_nCommentTime + timing->repeat + RandomShare(timing->repeatExtra))
            return;
    }
    m_nQueuedComment = id;
}

void CPed::ProcessComments()
{
    if (TestPedFlag(PEDFLAG_C5) && m_nLostLimb == PED_BODY_HEAD)
        return;
    const CModelInfo* model = GetModelInfo();
    if (model && model->GetName() && ::strcasecmp(model->GetName(), "bomber") == 0)
        SpeakComment(kBomberComment);
    else if (m_nPedState == PED_ON_FIRE)
        SpeakComment(kBurningComment);

    const CommentTiming* timing = TimingOf(m_nQueuedComment);
    if (!timing)
        return;
    const uint32_t now = CTimer::timeInMilliseconds;
    // The death cry is due at once, inside the speaking gap too.
    if (m_nQueuedComment != kUrgentComment && now <= m_nCommentEndTime)
        return;
    sLinks.QueueAudioEvent(audioEntity, m_nQueuedComment, 1.0f);
    m_nCommentTime = now;
    const uint32_t extra =
        static_cast<uint32_t>((static_cast<uint64_t>(GetRandomNumber()) * timing->gapExtra + 16384u) / 32768u);
    m_nCommentEndTime = now + timing->gap + extra;
    m_nLastComment = m_nQueuedComment;
    m_nQueuedComment = kNoComment;
}
