// CPayPhones: the phone booths of the map. Every building of the model "phonebooth1" is a phone;
// a script takes a phone over and gives it up to six messages, the phone rings, and when the
// player walks up to it on foot he lifts the receiver, the messages show one after another as
// briefs and he hangs up.
#pragma once

#include <cstdint>

#include "core/Vector.h"

class CBuilding;
class CClipInstance;
class CPed;

// The phone states.
enum ePhoneState : int32_t
{
    PHONE_FREE = 0,              // ordinary peds may use it
    PHONE_IN_USE = 1,            // a ped is on it
    PHONE_TAKEN = 3,             // taken by a script, no message
    PHONE_RING_ONCE = 4,         // rings with messages to show once
    PHONE_RING_REPEATED = 5,     // rings with messages to show at every answer
    PHONE_RING_AGAIN = 6,        // rings again with the repeated messages
    PHONE_SHOWN_ONCE = 7,        // the messages were shown once: done
    PHONE_SHOWN_REPEATED = 8,    // the repeated messages were shown; rings again 60 s later
    PHONE_RING_NO_ANSWER = 9,    // rings and cannot be answered
};

// What the phones ask of the rooms above them. The game sets it at start-up; unset, no text is
// found (no brief is queued), nothing is heard, the letterbox does nothing and the camera stands at
// the origin.
struct CPayPhonesLinks
{
    // The text of a key in the text table, or null.
    const char16_t* (*getText)(const char* key) = [](const char*) -> const char16_t* { return nullptr; };
    // A brief queued behind the others, shown for `duration` ms.
    void (*queueBrief)(const char16_t* text, int32_t duration) = [](const char16_t*, int32_t) {};
    // The script sound at a point (the bell is 112).
    void (*playScriptSoundAt)(int32_t sound, const CVector& position) = [](int32_t, const CVector&) {};
    void (*enableLetterbox)() = [] {};
    void (*disableLetterbox)() = [] {};
    CVector (*getCameraPosition)() = [] { return CVector(); };
};

// One phone. The six messages are kept as text keys (at most 7 characters, "" for none), looked up
// when they are shown, so that a loaded game shows what it saved.
struct CPayPhone
{
    static constexpr int kMessages = 6;
    static constexpr int kKeySize = 8;

    CVector position;
    char messages[kMessages][kKeySize] = {};
    uint32_t repeatedMessageTime = 0;  // game ms the repeated messages were last shown
    CBuilding* building = nullptr;
    int32_t state = PHONE_FREE;        // ePhoneState
    bool near = false;                 // the camera is close enough for the phone to be handled

    int32_t MessageCount() const;
};

class CPayPhones
{
public:
    static constexpr int32_t kMaxPhones = 50;
    static constexpr int32_t kBellSound = 112;
    static constexpr uint32_t kBellPeriod = 1880;    // ms on, then ms off
    static constexpr int32_t kBriefTime = 3000;      // ms each message shows
    static constexpr uint32_t kRingAgainTime = 60000;
    // The save block: the counts and the 50 records of 52 bytes (their message fields 0), then the
    // six 8-byte keys of each of the 50 records.
    static constexpr uint32_t kRecordBytes = 52;
    static constexpr uint32_t kSaveBlockBytes = 8 + kMaxPhones * kRecordBytes;  // 2608
    static constexpr uint32_t kKeyBytes = kMaxPhones * CPayPhone::kMessages * CPayPhone::kKeySize;  // 2400
    static constexpr uint32_t kSaveBytes = kSaveBlockBytes + kKeyBytes;  // 5008

    // ---- the table --------------------------------------------------------------------------
    static int32_t numPhones;
    static int32_t numScriptPhones;  // the phones scripts took over: always the first records
    static CPayPhone phones[kMaxPhones];

    // ---- the answer in progress -------------------------------------------------------------
    static bool walkingUp;          // the player is lifting the receiver
    static bool talking;            // the messages are showing
    static uint32_t talkEndTime;    // game ms the talk ends
    static int32_t answeredPhone;   // the phone whose messages show; -1 none
    static int32_t walkUpPhone;     // the phone whose receiver is being lifted; -1 none
    static CPed* answeringPed;      // watched

    static void SetLinks(const CPayPhonesLinks& links);
    static const CPayPhonesLinks& GetLinks() { return sLinks; }

    // Counts and flags zeroed, then every building of the phone model in the building pool (from
    // the last slot down) becomes a free phone, 50 at most; level load and re-initialise.
    static void Initialise();
    // Both counts 0 and no answer in progress; game shutdown.
    static void Shutdown();
    // Per-frame update: the end of a talk, the bells, the answers, the repeated messages.
    static void Update();

    // ---- queries ----------------------------------------------------------------------------
    // The nearest free phone within 60.0 across the ground, or -1.
    static int32_t FindNearestFreePhone(const CVector& point);
    // Some phone stands at exactly this x and y.
    static bool IsPhoneAtPosition(const CVector& point);
    // The script's grab: the nearest phone not yet taken by a script within 100.0 across the
    // ground is taken (state 3), moved to the record after the script phones and its index
    // returned; -1, nothing changed, when none is near enough. An answer in progress keeps its
    // phone through the move.
    static int32_t NearestPhoneTo(float x, float y);
    // No talk in progress and the phone's messages were shown (state 6, 7 or 8). False for an
    // index that names no script phone.
    static bool HasMessageBeenShown(int32_t index);
    // This phone's messages are showing. False for an index that names no script phone.
    static bool IsAnsweringPhone(int32_t index);

    // ---- the script's messages ---------------------------------------------------------------
    // The keys (null for none; each cut to 7 characters) are stored and the phone rings, repeated
    // (state 5) or once (state 4); with no first key it is taken without message (state 3). An
    // index that names no script phone is refused (traced).
    static void SetPhoneMessageRepeated(int32_t index, const char* key1, const char* key2 = nullptr,
                                        const char* key3 = nullptr, const char* key4 = nullptr,
                                        const char* key5 = nullptr, const char* key6 = nullptr);
    static void SetPhoneMessageOnce(int32_t index, const char* key1, const char* key2 = nullptr,
                                    const char* key3 = nullptr, const char* key4 = nullptr,
                                    const char* key5 = nullptr, const char* key6 = nullptr);

    // ---- the clips' end handlers (numbers 21 and 22 of the ped clip handlers) ---------------
    // The receiver is up: the messages are queued and the talk starts.
    static void PhonePickUpCB(CClipInstance* clip, void* data);
    // The receiver is down: the ped is free again.
    static void PhonePutDownCB(CClipInstance* clip, void* data);

    // ---- the save block ---------------------------------------------------------------------
    // 5008 bytes: the 2608-byte block (each building as its pool slot + 1, 0 for none; the message
    // fields 0), then the keys. False, writing nothing, when it does not fit.
    static bool Save(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // A block under 2608 bytes is refused (traced) and nothing changes. Counts beyond 50 are cut
    // (and the script count to the phone count); a phone whose building is not a used slot of the
    // building pool is dropped, the records after it moving up (traced). The keys are read when
    // the block holds them; a 2608-byte block loads with no messages. No answer is in progress.
    static bool Load(const uint8_t* buffer, uint32_t length);

private:
    static void SetMessages(int32_t index, int32_t state, const char* const keys[CPayPhone::kMessages]);
    static bool IsScriptPhone(int32_t index, const char* caller);
    static void RingBell(CPayPhone& phone);
    static void TryAnswer(int32_t index);
    static void EndTalk();
    static void SetAnsweringPed(CPed* ped);

    static CPayPhonesLinks sLinks;
};
