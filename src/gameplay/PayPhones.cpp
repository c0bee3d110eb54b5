/*
 * Keeps the table of pay phones and carries the player through answering one. Initialise collects
 * the booths from the building pool, NearestPhoneTo gathers the scripts' phones at the front of
 * the table, and SetMessages makes one ring. Update rings the phones near the camera and lets
 * TryAnswer start an answer; from there the clip end handlers lead on, PhonePickUpCB to the
 * messages and, after EndTalk, PhonePutDownCB to the player's release. One answer runs at a time,
 * held in walkingUp, talking and the two phone indices. Save and Load carry the table but no
 * answer in progress.
 */
#include "gameplay/PayPhones.h"

#include <cmath>
#include <cstring>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/General.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "loading/WellKnownModels.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "world/Building.h"

int32_t CPayPhones::numPhones = 0;
int32_t CPayPhones::numScriptPhones = 0;
CPayPhone CPayPhones::phones[kMaxPhones];
bool CPayPhones::walkingUp = false;
bool CPayPhones::talking = false;
uint32_t CPayPhones::talkEndTime = 0;
int32_t CPayPhones::answeredPhone = -1;
int32_t CPayPhones::walkUpPhone = -1;
CPed* CPayPhones::answeringPed = nullptr;
CPayPhonesLinks CPayPhones::sLinks;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kFreePhoneRange = 60.0f;
constexpr float kGrabRange = 100.0f;
// Both ranges are squared to match GroundDistanceSqr. The gap from 80 to 100 keeps a phone at the
// border from switching on and off as the camera moves slightly.
constexpr float kNearRangeSqr = 80.0f * 80.0f;  // the camera comes this close: the phone is handled
constexpr float kFarRangeSqr = 100.0f * 100.0f;  // and this far: it is left alone again
constexpr float kAnswerReach = 1.0f;
constexpr float kAnswerCosine = -0.85f;   // the player stands in front of the booth
constexpr float kTrembleStep = 0.0000625f;
constexpr float kPickUpBlend = 4.0f;
constexpr float kTalkBlend = 8.0f;

float GroundDistanceSqr(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Odd periods ring and even ones are silent. The clock alone decides, so all ringing phones ring
// in step.
bool IsBellOn(uint32_t time)
{
    return (time / CPayPhones::kBellPeriod) % 2 == 1;
}

// The field is zeroed first and its last byte is left alone, so a long key is cut but still
// terminated. A null key leaves an empty one, which the rest of the code reads as no message.
void CopyKey(char (&field)[CPayPhone::kKeySize], const char* key)
{
    std::memset(field, 0, sizeof field);
    if (key)
        std::strncpy(field, key, sizeof field - 1);
}

CPad* PhonePad()
{
    return CPad::ForIndex(0);
}

// Clears this one bit; other reasons for which the pad is disabled stay in force.
void ClearPhonePadBit()
{
    PhonePad()->DisabledFlags &= static_cast<uint8_t>(~CPad::DISABLED_PAY_PHONE);
}

// A ped that has gone into another state meanwhile keeps it. Null is accepted, as the ped may be
// gone by the end of the talk.
void LeavePhoneState(CPed* ped)
{
    if (ped && ped->m_nPedState == PED_USE_PHONE)
        ped->m_nPedState = PED_IDLE;
}

}  // namespace

int32_t CPayPhone::MessageCount() const
{
    int32_t count = 0;
    for (const char* key : messages)
        count += key[0] != '\0';
    return count;
}

void CPayPhones::SetLinks(const CPayPhonesLinks& links)
{
    sLinks = links;
}

// ---- the table ------------------------------------------------------------------------------------

void CPayPhones::Initialise()
{
    numPhones = 0;
    numScriptPhones = 0;
    walkingUp = false;
    talking = false;
    talkEndTime = 0;
    answeredPhone = -1;
    walkUpPhone = -1;
    answeringPed = nullptr;
    // The table is emptied before the tests below, so a missing model or pool leaves no phones
    // rather than old ones.
    for (CPayPhone& phone : phones)
        phone = CPayPhone();
    const int32_t model = CWellKnownModels::Get(WKM_PHONEBOOTH1);
    CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    if (model < 0 || !pool)
        return;
    // Runs from the highest slot down and stops when the table is full; booths in the remaining
    // lower slots are then left out.
    for (int32_t slot = pool->GetSize() - 1; slot >= 0 && numPhones < kMaxPhones; slot--) {
        CBuilding* building = pool->GetSlot(slot);
        if (!building || building->modelIndex != model)
            continue;
        CPayPhone& phone = phones[numPhones++];
        phone.position = building->matrix.GetPosition();
        phone.state = PHONE_FREE;
        phone.building = building;
    }
}

void CPayPhones::Shutdown()
{
    numPhones = 0;
    numScriptPhones = 0;
    walkingUp = false;
    talking = false;
    answeredPhone = -1;
    walkUpPhone = -1;
    answeringPed = nullptr;
}

// ---- queries --------------------------------------------------------------------------------------

int32_t CPayPhones::FindNearestFreePhone(const CVector& point)
{
    int32_t nearest = -1;
    float best = kFreePhoneRange * kFreePhoneRange;
    for (int32_t i = 0; i < numPhones; i++) {
        const float distance = GroundDistanceSqr(phones[i].position, point);
        // A phone exactly 60 units away is too far, and of two equally near the lower index wins.
        // Phones taken by scripts are no longer PHONE_FREE and drop out here.
        if (phones[i].state == PHONE_FREE && distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

bool CPayPhones::IsPhoneAtPosition(const CVector& point)
{
    for (int32_t i = 0; i < numPhones; i++) {
        // Exact float equality, so this finds a phone by coordinates that equal the stored ones,
        // not by a point close to it. Height is ignored.
        if (phones[i].position.x == point.x && phones[i].position.y == point.y)
            return true;
    }
    return false;
}

// Takes the nearest phone no script has yet and swaps it to the end of the scripts' block. With 2
// taken and record 5 nearest, records 2 and 5 change places and 2 is returned. Later calls search
// from numScriptPhones on, so an index handed out keeps its phone. Beyond 100 units nothing is
// taken and -1 comes back.
int32_t CPayPhones::NearestPhoneTo(float x, float y)
{
    const CVector point(x, y, 0.0f);
    int32_t nearest = -1;
    float best = kGrabRange * kGrabRange;
    for (int32_t i = numScriptPhones; i < numPhones; i++) {
        const float distance = GroundDistanceSqr(phones[i].position, point);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    if (nearest < 0)
        return -1;
    const int32_t taken = numScriptPhones;
    phones[nearest].state = PHONE_TAKEN;
    if (nearest != taken) {
        const CPayPhone swapped = phones[taken];
        phones[taken] = phones[nearest];
        phones[nearest] = swapped;
        // The answer in progress follows its phone.
        for (int32_t* index : {&answeredPhone, &walkUpPhone}) {
            // The else matters: an index just moved from 5 to 2 would otherwise be moved straight
            // back.
            if (*index == nearest)
                *index = taken;
            else if (*index == taken)
                *index = nearest;
        }
    }
    numScriptPhones++;
    return taken;
}

// The guard of the script calls: an index outside the scripts' block is traced under the caller's
// name and refused, so the table is not read with it.
bool CPayPhones::IsScriptPhone(int32_t index, const char* caller)
{
    if (index >= 0 && index < numScriptPhones)
        return true;
    TraceMessage("%s: phone %d is not one of the %d phones the scripts took\n", caller, index, numScriptPhones);
    return false;
}

bool CPayPhones::HasMessageBeenShown(int32_t index)
{
    if (!IsScriptPhone(index, "HasMessageBeenShown"))
        return false;
    const int32_t state = phones[index].state;
    // The phone is marked as shown when the talk starts, so the talk has to be over as well; a
    // talk at another phone also delays the answer. PHONE_RING_AGAIN counts because it only
    // follows a message already shown.
    return !talking && (state == PHONE_RING_AGAIN || state == PHONE_SHOWN_ONCE || state == PHONE_SHOWN_REPEATED);
}

bool CPayPhones::IsAnsweringPhone(int32_t index)
{
    // True from the moment the messages start until EndTalk, not while the receiver is still being
    // lifted.
    return IsScriptPhone(index, "IsAnsweringPhone") && answeredPhone == index;
}

// ---- the script's messages ------------------------------------------------------------------------

void CPayPhones::SetMessages(int32_t index, int32_t state, const char* const keys[CPayPhone::kMessages])
{
    if (!IsScriptPhone(index, "SetPhoneMessage"))
        return;
    CPayPhone& phone = phones[index];
    // A null first key silences the phone: PHONE_TAKEN is not a state Update rings. The old keys
    // stay in the record.
    if (!keys[0]) {
        phone.state = PHONE_TAKEN;
        return;
    }
    // Every place is written, so a shorter set of keys leaves none of the previous messages
    // behind.
    for (int i = 0; i < CPayPhone::kMessages; i++)
        CopyKey(phone.messages[i], keys[i]);
    phone.state = state;
}

void CPayPhones::SetPhoneMessageRepeated(int32_t index, const char* key1, const char* key2, const char* key3,
                                         const char* key4, const char* key5, const char* key6)
{
    const char* const keys[CPayPhone::kMessages] = {key1, key2, key3, key4, key5, key6};
    SetMessages(index, PHONE_RING_REPEATED, keys);
}

void CPayPhones::SetPhoneMessageOnce(int32_t index, const char* key1, const char* key2, const char* key3,
                                     const char* key4, const char* key5, const char* key6)
{
    const char* const keys[CPayPhone::kMessages] = {key1, key2, key3, key4, key5, key6};
    SetMessages(index, PHONE_RING_ONCE, keys);
}

// ---- the frame ------------------------------------------------------------------------------------

void CPayPhones::SetAnsweringPed(CPed* ped)
{
    answeringPed = ped;
    // The ped is given the address of the static pointer itself, not of the parameter. EndTalk
    // reads that pointer afresh and tests it for null.
    if (ped)
        ped->WatchPointer(reinterpret_cast<CEntity**>(&answeringPed));
}

// The last step of an answer, run when the hang-up clip ends, or directly with a null clip when
// there is none. The pad bit and the phone state are held until here so that the ped can't act
// before the receiver is down.
void CPayPhones::PhonePutDownCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    if (clip) {
        clip->flags &= ~CClipInstance::kPlaying;
        clip->flags |= CClipInstance::kDeleteWhenBlendedOut;
        clip->blendDelta = -1000.0f;
    }
    ClearPhonePadBit();
    LeavePhoneState(ped);
}

// Safe mode and the letterbox end at once, while the pad and the ped's state wait for the receiver
// to go down.
void CPayPhones::EndTalk()
{
    CPlayerState& player = gPlayers[FocusPlayerIndex];
    player.SetSafeMode(false);
    sLinks.disableLetterbox();
    answeredPhone = -1;
    talking = false;
    CPed* ped = answeringPed;
    kit::Clump* clump = ped ? ped->GetClump() : nullptr;
    const CClipInstance* talk = clump ? FindClipAssociation(clump, CLIP_PHONE_TALK) : nullptr;
    // A talk clip at half weight or less means there is no receiver to hang up, so the player is
    // released without the hang-up clip.
    if (!talk || talk->blendAmount <= 0.5f) {
        ClearPhonePadBit();
        LeavePhoneState(ped);
        return;
    }
    CClipInstance* hangUp = BlendInClip(clump, 0, CLIP_PHONE_OUT, kTalkBlend);
    if (hangUp)
        SetClipEndHandler(hangUp, PhonePutDownCB, ped);
    else
        PhonePutDownCB(nullptr, ped);
}

// Runs when the pick-up clip ends, or directly from TryAnswer with a null clip. It queues the
// messages, starts the talk and moves the phone on to its shown state.
void CPayPhones::PhonePickUpCB(CClipInstance* clip, void* data)
{
    CPed* ped = static_cast<CPed*>(data);
    walkingUp = false;
    // Copied and cleared before the range test, so an index that no longer fits is not left
    // behind.
    const int32_t index = walkUpPhone;
    walkUpPhone = -1;
    if (index < 0 || index >= numPhones)
        return;  // the phones were set up again meanwhile
    CPayPhone& phone = phones[index];
    // Each key that is not empty adds kBriefTime, even one whose text is not found. The sum is
    // held in 16 bits, so kMessages times kBriefTime has to stay below 65536. With no keys it is 0
    // and the talk ends as soon as the clock moves on.
    uint16_t talkTime = 0;
    for (const char* key : phone.messages) {
        if (key[0] == '\0')
            continue;
        if (const char16_t* text = sLinks.getText(key))
            sLinks.queueBrief(text, kBriefTime);
        talkTime = static_cast<uint16_t>(talkTime + kBriefTime);
    }
    talking = true;
    answeredPhone = index;
    talkEndTime = CTimer::timeInMilliseconds + talkTime;
    // A single message ends in a state Update leaves alone; the repeated kinds note the time from
    // which the next ringing is counted.
    if (phone.state == PHONE_RING_ONCE) {
        phone.state = PHONE_SHOWN_ONCE;
    } else {
        phone.state = PHONE_SHOWN_REPEATED;
        phone.repeatedMessageTime = CTimer::timeInMilliseconds;
    }
    if (!ped)
        return;
    ped->SetGait(GAIT_STILL);
    if (kit::Clump* clump = ped->GetClump()) {
        BlendInClip(clump, ped->m_nClipGroup, CLIP_IDLE_STANCE, kTalkBlend);
        // The talk clip follows only if the pick-up clip still had more than half the weight.
        // Otherwise the ped just stands, and EndTalk later finds nothing to hang up.
        if (clip && clip->blendAmount > 0.5f)
            BlendInClip(clump, 0, CLIP_PHONE_TALK, kTalkBlend);
    }
}

void CPayPhones::RingBell(CPayPhone& phone)
{
    CBuilding* building = phone.building;
    if (IsBellOn(CTimer::timeInMilliseconds)) {
        // The random part runs from 0 to 1023 * 0.0000625, about 0.064, so the height varies
        // between 1 and 1.064.
        building->matrix.up.z = 1.0f + static_cast<float>(GetRandomNumber() & 1023) * kTrembleStep;
        // The sound starts only in the frame that enters a ringing period; without this test it
        // would start again every frame.
        if (!IsBellOn(CTimer::previousTimeInMilliseconds))
            sLinks.playScriptSoundAt(kBellSound, phone.position);
    } else {
        // Back to the rest height, or the booth would keep its last stretch through the silence.
        building->matrix.up.z = 1.0f;
    }
    building->SyncFrame();
}

void CPayPhones::TryAnswer(int32_t index)
{
    // One answer at a time: nobody lifting a receiver, no talk going on, no receiver going down.
    if (walkingUp || talking)
        return;
    CPlayerPed* ped = GetPlayerPed();
    if (!ped || ped->m_bInVehicle || !ped->IsInControl() || ped->m_nPedState == PED_USE_PHONE)
        return;  // also not while the receiver of the last call is being put down
    const CPayPhone& phone = phones[index];
    const CVector at = ped->matrix.GetPosition();
    const float dx = at.x - phone.position.x, dy = at.y - phone.position.y;
    // A cheap square test, under 1 unit on both axes, before the root is taken.
    if (std::fabs(dx) >= kAnswerReach || std::fabs(dy) >= kAnswerReach)
        return;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return;  // standing on the phone's own point: no side to answer from
    const CVector& forward = phone.building->matrix.forward;
    // The cosine between the booth's forward axis and the direction to the ped: the ped must be
    // within about 32 degrees of straight opposite that axis. With forward (0, 1), an offset of
    // (0.3, -0.8) gives -0.94 and is accepted, while (0.6, -0.6) gives -0.71 and is refused.
    if ((dx * forward.x + dy * forward.y) / length >= kAnswerCosine)
        return;

    // A quarter turn added to the direction from phone to ped makes the ped face the phone. The
    // sum can exceed a full turn and is then brought back by one.
    float heading = ArcTangentXY(dx, dy) + kPi / 2.0f;
    if (heading > kTwoPi)
        heading -= kTwoPi;
    ped->m_fHeading = heading;
    ped->m_fWantedHeading = heading;
    // The position is saved around the rotation and put back, so the turn leaves the ped where it
    // stands.
    const CVector position = ped->matrix.GetPosition();
    ped->matrix.SetRotateZ(heading);
    ped->matrix.GetPosition() = position;
    ped->m_nPedState = PED_USE_PHONE;
    PhonePad()->DisabledFlags |= CPad::DISABLED_PAY_PHONE;
    sLinks.enableLetterbox();
    gPlayers[FocusPlayerIndex].SetSafeMode(true);
    // Set before the clip is started: with no clip PhonePickUpCB runs inside this call and already
    // reads walkUpPhone and clears walkingUp.
    walkingUp = true;
    walkUpPhone = index;
    SetAnsweringPed(ped);
    kit::Clump* clump = ped->GetClump();
    CClipInstance* pickUp = clump ? BlendInClip(clump, 0, CLIP_PHONE_IN, kPickUpBlend) : nullptr;
    if (pickUp)
        SetClipEndHandler(pickUp, PhonePickUpCB, ped);
    else
        PhonePickUpCB(nullptr, ped);  // no receiver to lift: the messages start at once
}

void CPayPhones::Update()
{
    if (talking && CTimer::timeInMilliseconds > talkEndTime)
        EndTalk();

    const CVector camera = sLinks.getCameraPosition();
    for (int32_t i = 0; i < numPhones; i++) {
        CPayPhone& phone = phones[i];
        if (!phone.building)
            continue;
        if (!phone.near) {
            // A phone left alone is tested once in 16 frames, and the building's seed spreads the
            // tests out: with seed 5 they fall on frames 11, 27 and so on.
            if ((CTimer::frameCounter + phone.building->randomSeed) % 16 == 0 &&
                GroundDistanceSqr(camera, phone.position) < kNearRangeSqr)
                phone.near = true;
            if (!phone.near)
                continue;
        }
        switch (phone.state) {
        case PHONE_RING_ONCE:
        case PHONE_RING_REPEATED:
        case PHONE_RING_AGAIN:
            // While a receiver is being lifted no answerable phone rings. An answer begun here
            // silences the phones later in this loop too.
            if (!walkingUp) {
                RingBell(phone);
                TryAnswer(i);
            }
            break;
        case PHONE_SHOWN_REPEATED:
            // Counted from the start of the talk. A phone out of range is skipped above, so it
            // changes over only when the camera is near again.
            if (CTimer::timeInMilliseconds - phone.repeatedMessageTime > kRingAgainTime)
                phone.state = PHONE_RING_AGAIN;
            break;
        case PHONE_RING_NO_ANSWER:
            // Rings without TryAnswer, so the player can't lift this receiver.
            RingBell(phone);
            break;
        default:
            break;
        }
        if (GroundDistanceSqr(camera, phone.position) > kFarRangeSqr)
            phone.near = false;
    }
}

// ---- the save block -------------------------------------------------------------------------------

bool CPayPhones::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Zero until the block is written, so a refused save reports no bytes.
    length = 0;
    if (!buffer || capacity < kSaveBytes) {
        TraceMessage("The pay phones' block needs %u bytes, %u are free\n", kSaveBytes, capacity);
        return false;
    }
    CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    CBoundedWriter out(buffer, capacity);
    out.I32(numPhones);
    out.I32(numScriptPhones);
    // All kMaxPhones records are written, used or not, which keeps the block's size fixed and the
    // keys at a fixed place.
    for (const CPayPhone& phone : phones) {
        out.Vector(phone.position);
        out.Zeros(4 * CPayPhone::kMessages);  // the messages follow the records as keys
        out.U32(phone.repeatedMessageTime);
        // A pointer means nothing after a load, so the pool slot + 1 is stored: slot 0 becomes 1,
        // and 0 stands for no building or one the pool no longer holds.
        const bool held = phone.building && pool && pool->Holds(phone.building);
        out.U32(held ? static_cast<uint32_t>(pool->GetIndex(phone.building)) + 1 : 0);
        out.I32(phone.state);
        out.Bool8(phone.near);
        out.Zeros(3);
    }
    for (const CPayPhone& phone : phones)
        for (const char* key : phone.messages)
            out.Name(key, CPayPhone::kKeySize);
    length = static_cast<uint32_t>(out.Position());
    return !out.Failed();
}

bool CPayPhones::Load(const uint8_t* buffer, uint32_t length)
{
    // The records alone are enough; the keys are read further down only if the block is long
    // enough for them.
    if (!buffer || length < kSaveBlockBytes) {
        TraceMessage("The pay phones' block of %u bytes is shorter than its %u\n", length, kSaveBlockBytes);
        return false;
    }
    CPools::CBuildingPool* pool = CPools::GetBuildingPool();
    CBoundedReader in(buffer, length);
    int32_t count = in.I32();
    int32_t scriptCount = in.I32();
    if (count < 0 || count > kMaxPhones) {
        TraceMessage("The pay phones' block counts %d phones: %d kept\n", count, count < 0 ? 0 : kMaxPhones);
        count = count < 0 ? 0 : kMaxPhones;
    }
    // Tested against the count already corrected above: 12 script phones of 10 become 10.
    if (scriptCount < 0 || scriptCount > count) {
        TraceMessage("The pay phones' block counts %d script phones of %d\n", scriptCount, count);
        scriptCount = scriptCount < 0 ? 0 : count;
    }
    CPayPhone loaded[kMaxPhones];
    bool kept[kMaxPhones] = {};
    for (int32_t i = 0; i < kMaxPhones; i++) {
        CPayPhone& phone = loaded[i];
        phone.position = in.Vector();
        in.Skip(4 * CPayPhone::kMessages);
        phone.repeatedMessageTime = in.U32();
        const uint32_t reference = in.U32();
        phone.state = in.I32();
        phone.near = in.Bool8();
        in.Skip(3);
        // Skipped only after the whole record is read, since the reader has to stay in step with
        // the block.
        if (i >= count)
            continue;
        phone.building = reference != 0 && pool ? pool->GetSlot(static_cast<int32_t>(reference - 1)) : nullptr;
        kept[i] = phone.building != nullptr;
        if (!kept[i])
            TraceMessage("Pay phone %d names building %u (a slot + 1), which is no building: dropped\n", i, reference);
    }
    if (length >= kSaveBytes) {
        for (CPayPhone& phone : loaded)
            for (char* key : phone.messages)
                in.Name(key, CPayPhone::kKeySize, CPayPhone::kKeySize);
    }

    // The kept records close up in their old order, so the scripts' phones stay in front. Of 5
    // phones with 3 for scripts, losing record 1 leaves 4 with 2 for scripts.
    numPhones = 0;
    int32_t script = 0;
    for (int32_t i = 0; i < count; i++) {
        if (!kept[i])
            continue;
        phones[numPhones++] = loaded[i];
        script += i < scriptCount;
    }
    // Places past the last kept phone are emptied, so nothing from before the load stays in the
    // table.
    for (int32_t i = numPhones; i < kMaxPhones; i++)
        phones[i] = CPayPhone();
    numScriptPhones = script;
    walkingUp = false;
    talking = false;
    answeredPhone = -1;
    walkUpPhone = -1;
    answeringPed = nullptr;
    return true;
}
