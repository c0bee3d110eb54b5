/*
 * Keeps timed texts in fixed static queues and turns the current one of each queue into finished
 * text for the HUD. The public calls pack their arguments into a MessageEntry, which the queue
 * helpers place by one rule: the used entries stand together from entry 0, and only entry 0 has a
 * running clock. Process drops a current entry whose time is up and starts the one behind it;
 * Display then builds the text in a local buffer, numbers first, then the string, then the key
 * names. Entries hold pointers and not copies, so the queues must be emptied before the texts they
 * point at go away.
 */
#include "frontend/Messages.h"

#include <cstdio>

#include "core/InputBindings.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "frontend/Pager.h"
#include "frontend/TextTable.h"
#include "render/KitHelpers.h"

MessageEntry CMessages::briefs[kNumBriefs];
MessageEntry CMessages::bigMessages[kNumBigMessageStyles][kNumBigMessages];
CPreviousBrief CMessages::previousBriefs[kNumPreviousBriefs];

namespace {

constexpr int kLastUnit = CMessages::kInsertBufferLength - 1;  // room for the terminator after it
constexpr char16_t kMark = u'~';

// Writes into a 256-unit buffer, at most 255 units; what does not fit is cut.
class TextOut
{
public:
    explicit TextOut(char16_t* out) : mOut(out) {}

    void Put(char16_t c)
    {
        // Once 255 units are in, mLength stays at 255 and further units are dropped, so Finish
        // still has index 255 for the terminator.
        if (mLength < kLastUnit)
            mOut[mLength++] = c;
    }
    void Append(const char16_t* text)
    {
        for (; text && *text != 0; ++text)
            Put(*text);
    }
    // The terminator, and with `zeroTail` zeros to the end of the buffer.
    void Finish(bool zeroTail)
    {
        mOut[mLength] = 0;
        if (zeroTail) {
            for (int i = mLength + 1; i < CMessages::kInsertBufferLength; ++i)
                mOut[i] = 0;
        }
    }

private:
    // Not owned; it must have room for kInsertBufferLength units, as Finish may write up to the
    // last of them.
    char16_t* mOut;
    int mLength = 0;
};

// A marker "~x~" at text.
bool IsMarker(const char16_t* text, char16_t letter)
{
    // The tests stop at the first mismatch, so a '~' that ends the text is compared with its
    // terminator and nothing behind that is read.
    return text[0] == kMark && text[1] == letter && text[2] == kMark;
}

uint32_t Now()
{
    return CTimer::timeInMilliseconds;
}

// The entry has outlived its duration. The time since it started is taken modulo 2^32, so that a
// game clock that goes round keeps counting, and compared in 64 bits, so that no start time and
// duration add up past the clock's range.
bool Expired(const MessageEntry& entry, uint32_t now)
{
    // Unsigned subtraction wraps: a start of 4294967290 and a now of 10 give 16 ms elapsed.
    const uint32_t elapsed = now - entry.startTime;
    // The comparison is strict, so a duration of 3000 still holds at 3000 ms and ends at 3001. A
    // negative duration is below even an elapsed time of 0, which EndCurrentMessages relies on.
    return static_cast<int64_t>(elapsed) > static_cast<int64_t>(entry.duration);
}

// Compares by content, so equal texts at different addresses match. Both pointers must be
// non-null.
bool SameText(const char16_t* a, const char16_t* b)
{
    int i = 0;
    for (; a[i] != 0 && a[i] == b[i]; ++i) {
    }
    // The loop stopped at a's end or at the first difference, so equal units here mean both texts
    // ended together: "ab" against "abc" compares 0 with 'c' and fails.
    return a[i] == b[i];
}

bool ValidStyle(int16_t style)
{
    return style >= 0 && style < CMessages::kNumBigMessageStyles;
}

// Leaves startTime at 0, because the clock starts when the entry becomes current and not when it
// is queued. The numbers are copied, but text and string stay pointers to the caller's data.
MessageEntry MakeEntry(const char16_t* text, int32_t duration, int16_t flag, const int32_t (&numbers)[6],
                       const char16_t* string)
{
    MessageEntry entry;
    entry.text = text;
    entry.flag = flag;
    entry.duration = duration;
    for (int i = 0; i < 6; ++i)
        entry.numbers[i] = numbers[i];
    entry.string = string;
    return entry;
}

// The values used by the calls without numbers; a "~1~" marker in such a text is written as "-1".
constexpr int32_t kNoNumbers[6] = {-1, -1, -1, -1, -1, -1};

// Entry 0 of a queue becomes the given one, current from now.
template <int N> void MakeCurrent(MessageEntry (&queue)[N], const MessageEntry& entry)
{
    queue[0] = entry;
    // Has to follow the copy, which would overwrite the start time with the 0 that MakeEntry left
    // in the entry.
    queue[0].startTime = Now();
}

// Removes entry `at`: the ones behind it move up and the last becomes free. True when a new
// current entry came up (entry 0 was removed and another followed it); it starts now.
template <int N> bool RemoveAt(MessageEntry (&queue)[N], int at)
{
    for (int i = at; i < N - 1; ++i)
        queue[i] = queue[i + 1];
    // Without this a full queue would hold its last entry twice after the move.
    queue[N - 1] = MessageEntry();
    if (at != 0 || !queue[0].text)
        return false;
    // The waiting time does not count: the new current entry gets its full duration from this
    // moment.
    queue[0].startTime = Now();
    return true;
}

// The first free entry, or -1.
template <int N> int FirstFree(const MessageEntry (&queue)[N])
{
    // The first gap is also the end of the queue, since removal closes gaps; the result is
    // therefore the number of used entries.
    for (int i = 0; i < N; ++i) {
        if (!queue[i].text)
            return i;
    }
    return -1;
}

// Every entry of the queue, up to its first free one, whose text equals `text`; `newCurrent` hears
// of each new current entry.
template <int N, class NewCurrent>
void RemoveWithText(MessageEntry (&queue)[N], const char16_t* text, NewCurrent&& newCurrent)
{
    // Each removal shifts the entries behind it, so the scan starts again from the front. It ends
    // because each further pass has one entry fewer. For A, A, B with A removed, newCurrent hears
    // of the second A and then of B.
    bool found = true;
    while (found) {
        found = false;
        for (int i = 0; i < N && queue[i].text; ++i) {
            if (SameText(queue[i].text, text)) {
                if (RemoveAt(queue, i))
                    newCurrent(queue[0]);
                found = true;
                break;
            }
        }
    }
}

void RecordBrief(const MessageEntry& entry)
{
    CMessages::RecordPreviousBrief(entry.text, entry.numbers, entry.string);
}

// Entries without a text are never queued: a free entry would end the queue before the rest.
void QueueBriefEntry(const MessageEntry& entry)
{
    if (!entry.text)
        return;
    const int at = FirstFree(CMessages::briefs);
    if (at < 0)
        return;
    // An empty queue makes the brief current at once, so it is recorded here. One that has to wait
    // is recorded later, when Process or RemoveBriefsWithText brings it to the front.
    if (at == 0) {
        MakeCurrent(CMessages::briefs, entry);
        RecordBrief(entry);
        return;
    }
    CMessages::briefs[at] = entry;
}

// Overwrites entry 0 only. The brief it replaces does not return to the queue, but it was recorded
// when it became current.
void ShowBriefEntryNow(const MessageEntry& entry)
{
    if (!entry.text)
        return;
    MakeCurrent(CMessages::briefs, entry);
    RecordBrief(entry);
}

void InsertBriefEntryNext(const MessageEntry& entry)
{
    MessageEntry(&briefs)[CMessages::kNumBriefs] = CMessages::briefs;
    if (!entry.text)
        return;
    // With no current brief, placing the entry at 1 would leave a gap at 0 that reads as an empty
    // queue.
    if (!briefs[0].text) {
        ShowBriefEntryNow(entry);
        return;
    }
    // Runs from the back so that each entry is copied before it is overwritten. It stops at 2,
    // leaving the current brief and its clock alone; entry 7 is lost if it was in use.
    for (int i = CMessages::kNumBriefs - 1; i > 1; --i)
        briefs[i] = briefs[i - 1];
    briefs[1] = entry;
}

// Big messages are not recorded in the previous briefs, here or when they move up.
void ShowBigEntryNow(const MessageEntry& entry, int16_t style)
{
    if (entry.text && ValidStyle(style))
        MakeCurrent(CMessages::bigMessages[style], entry);
}

void QueueBigEntry(const MessageEntry& entry, int16_t style)
{
    if (!entry.text || !ValidStyle(style))
        return;
    MessageEntry(&queue)[CMessages::kNumBigMessages] = CMessages::bigMessages[style];
    // A full queue gives -1, which neither branch below takes, so the message is dropped.
    const int at = FirstFree(queue);
    if (at == 0)
        MakeCurrent(queue, entry);
    else if (at > 0)
        queue[at] = entry;
}

// Moves the queue up when its current entry has expired; true when a new current one came up.
template <int N> bool ExpireCurrent(MessageEntry (&queue)[N], uint32_t now)
{
    // At most one entry goes per call, since the entry that moves up starts its own time in
    // RemoveAt.
    if (!queue[0].text || !Expired(queue[0], now))
        return false;
    return RemoveAt(queue, 0);
}

// The text of the entry with its numbers, string and key names put in.
void Compose(const MessageEntry& entry, char16_t (&buffer)[CMessages::kInsertBufferLength])
{
    const int32_t* n = entry.numbers;
    // Comes first because it copies the text into the buffer; the two steps after it work in
    // place, so the queued text itself is not changed. The order also means that a "~k~" marker
    // inside the inserted string is expanded, while a "~1~" inside it stays as it is.
    CMessages::InsertNumbers(entry.text, n[0], n[1], n[2], n[3], n[4], n[5], buffer);
    CMessages::InsertString(buffer, entry.string);
    CMessages::ExpandKeyMarkers(buffer);
}

}  // namespace

// ---- briefs ---------------------------------------------------------------------------------------------

void CMessages::QueueBrief(const char16_t* text, int32_t duration, int16_t flag)
{
    QueueBriefEntry(MakeEntry(text, duration, flag, kNoNumbers, nullptr));
}

void CMessages::QueueBriefWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5,
                                      int32_t n6, int32_t duration, int16_t flag)
{
    // The braces make a temporary array that lasts for this call, which is enough because
    // MakeEntry copies the numbers.
    QueueBriefEntry(MakeEntry(text, duration, flag, {n1, n2, n3, n4, n5, n6}, nullptr));
}

void CMessages::QueueBriefWithString(const char16_t* text, const char16_t* string, int32_t duration, int16_t flag)
{
    QueueBriefEntry(MakeEntry(text, duration, flag, kNoNumbers, string));
}

void CMessages::ShowBriefNow(const char16_t* text, int32_t duration, int16_t flag)
{
    ShowBriefEntryNow(MakeEntry(text, duration, flag, kNoNumbers, nullptr));
}

void CMessages::ShowBriefNowWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
                                        int32_t n5, int32_t n6, int32_t duration, int16_t flag)
{
    ShowBriefEntryNow(MakeEntry(text, duration, flag, {n1, n2, n3, n4, n5, n6}, nullptr));
}

void CMessages::ShowBriefNowWithString(const char16_t* text, const char16_t* string, int32_t duration, int16_t flag)
{
    ShowBriefEntryNow(MakeEntry(text, duration, flag, kNoNumbers, string));
}

void CMessages::InsertBriefNext(const char16_t* text, int32_t duration, int16_t flag)
{
    InsertBriefEntryNext(MakeEntry(text, duration, flag, kNoNumbers, nullptr));
}

void CMessages::InsertBriefNextWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
                                           int32_t n5, int32_t n6, int32_t duration, int16_t flag)
{
    InsertBriefEntryNext(MakeEntry(text, duration, flag, {n1, n2, n3, n4, n5, n6}, nullptr));
}

void CMessages::ClearBriefs()
{
    for (MessageEntry& entry : briefs)
        entry = MessageEntry();
}

void CMessages::RemoveBriefsWithText(const char16_t* text)
{
    // SameText reads through the pointer, so null has to stop here. RecordBrief is passed along so
    // that a brief moving up to current reaches the previous briefs, just as it does through
    // Process.
    if (text)
        RemoveWithText(briefs, text, RecordBrief);
}

// ---- big messages ---------------------------------------------------------------------------------------

void CMessages::ShowBigMessageNow(const char16_t* text, int32_t duration, int16_t style)
{
    // The flag is 0 because the big message calls take none from the caller.
    ShowBigEntryNow(MakeEntry(text, duration, 0, kNoNumbers, nullptr), style);
}

void CMessages::ShowBigMessageNowWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
                                             int32_t n5, int32_t n6, int32_t duration, int16_t style)
{
    ShowBigEntryNow(MakeEntry(text, duration, 0, {n1, n2, n3, n4, n5, n6}, nullptr), style);
}

void CMessages::QueueBigMessage(const char16_t* text, int32_t duration, int16_t style)
{
    QueueBigEntry(MakeEntry(text, duration, 0, kNoNumbers, nullptr), style);
}

void CMessages::QueueBigMessageWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
                                           int32_t n5, int32_t n6, int32_t duration, int16_t style)
{
    QueueBigEntry(MakeEntry(text, duration, 0, {n1, n2, n3, n4, n5, n6}, nullptr), style);
}

void CMessages::RemoveBigMessagesWithText(const char16_t* text)
{
    if (!text)
        return;
    // The callback is empty because a big message that moves up needs no record; RemoveAt has
    // already started its time.
    for (MessageEntry(&queue)[kNumBigMessages] : bigMessages)
        RemoveWithText(queue, text, [](const MessageEntry&) {});
}

// ---- whole queues and frames ----------------------------------------------------------------------------

void CMessages::Init()
{
    // ClearAll leaves the previous briefs in place, so they are emptied separately below.
    ClearAll();
    for (CPreviousBrief& record : previousBriefs)
        record = CPreviousBrief();
}

void CMessages::Shutdown()
{
    Init();
}

void CMessages::ClearAll()
{
    for (MessageEntry(&queue)[kNumBigMessages] : bigMessages) {
        for (MessageEntry& entry : queue)
            entry = MessageEntry();
    }
    ClearBriefs();
}

void CMessages::ResetAfterTextReload()
{
    Init();
    CHud::ClearTexts();
    CPager::ClearAll();
}

// The duration of -1 makes the entry older than its duration whenever it is looked at next.
void CMessages::EndCurrentMessages()
{
    // The entry stays in the queue, and Display still shows it, until Process runs. Free entries
    // are skipped so that they keep their default values.
    if (briefs[0].text)
        briefs[0].duration = -1;
    for (MessageEntry(&queue)[kNumBigMessages] : bigMessages) {
        if (queue[0].text)
            queue[0].duration = -1;
    }
}

void CMessages::Process()
{
    const uint32_t now = Now();
    for (MessageEntry(&queue)[kNumBigMessages] : bigMessages)
        ExpireCurrent(queue, now);
    // True only when another brief moved up, so entry 0 has a text here and has just become
    // current.
    if (ExpireCurrent(briefs, now))
        RecordBrief(briefs[0]);
}

void CMessages::Display()
{
    SetDefaultRenderStates();
    char16_t buffer[kInsertBufferLength];
    for (int style = 0; style < kNumBigMessageStyles; ++style) {
        // There is no test for a free entry: its null text composes to an empty string, so the HUD
        // is handed an empty text for a style with nothing to show.
        Compose(bigMessages[style][0], buffer);
        CHud::ShowBigMessage(buffer, style);
    }
    Compose(briefs[0], buffer);
    CHud::ShowBrief(buffer);
}

// ---- text helpers ---------------------------------------------------------------------------------------

void CMessages::InsertNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5,
                              int32_t n6, char16_t* out)
{
    // With 50 and 200 as the first numbers, "~1~ of ~1~" becomes "50 of 200": the markers are all
    // alike and take the numbers in order.
    const int32_t numbers[6] = {n1, n2, n3, n4, n5, n6};
    int next = 0;
    TextOut result(out);
    for (const char16_t* p = text; p && *p != 0;) {
        if (!IsMarker(p, u'1')) {
            result.Put(*p++);
            continue;
        }
        // The longest value, -2147483648, needs 11 characters and the terminator.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", numbers[next]);
        // Holding the index at 5 keeps further markers inside the six numbers.
        next = next < 5 ? next + 1 : 5;
        for (const char* d = digits; *d != 0; ++d)
            result.Put(static_cast<char16_t>(*d));
        p += 3;
    }
    result.Finish(false);
}

void CMessages::InsertString(char16_t* text, const char16_t* string)
{
    if (!text || !string)
        return;
    // The result is written over the text being read, and a string longer than its three-unit
    // marker would overwrite units not yet read, so reading goes through a copy.
    char16_t source[kInsertBufferLength];
    WideCopyLimited(source, text, kInsertBufferLength);
    TextOut result(text);
    for (const char16_t* p = source; *p != 0;) {
        if (IsMarker(p, u'a')) {
            // The string is not searched for markers itself, so an "~a~" inside it is written out
            // as it stands and cannot repeat without end.
            result.Append(string);
            p += 3;
        } else {
            result.Put(*p++);
        }
    }
    result.Finish(true);
}

void CMessages::ExpandKeyMarkers(char16_t* text)
{
    if (!text)
        return;
    // A list of bindings can be longer than the marker and name it replaces, so the text is read
    // from a copy here too.
    char16_t source[kInsertBufferLength];
    WideCopyLimited(source, text, kInsertBufferLength);
    TextOut result(text);
    for (const char16_t* p = source; *p != 0;) {
        if (!IsMarker(p, u'k')) {
            result.Put(*p++);
            continue;
        }
        // The marker and the '~' that opens the action's name; a text that ends first ends here.
        p += 3;
        if (*p != 0)
            ++p;
        // With an action named "AB", "~k~~AB~" arrives here with p at 'A'; the list is written and
        // p moves past the closing '~'. If no action matches, p stays put and the name is copied
        // out as ordinary text.
        for (int action = 0; action < MAX_CONTROLLER_ACTIONS; ++action) {
            const char16_t* name = CInputBindings::actionNames[action];
            int length = 0;
            // The name's terminator or a differing unit ends the loop, and the end of the text is
            // such a difference, so neither is read past its end.
            while (name[length] != 0 && name[length] == p[length])
                ++length;
            // Passes over an action with an empty name, one that differs at the first unit and one
            // whose name matches only in part.
            if (length == 0 || name[length] != 0)
                continue;
            char16_t bindings[kInsertBufferLength];
            CInputBindings::BuildBindingList(action, bindings, kInsertBufferLength);
            result.Append(bindings);
            // The name and the '~' that closes it, unless the text ends first.
            p += length;
            if (*p != 0)
                ++p;
            break;
        }
    }
    result.Finish(true);
}

void CMessages::RecordPreviousBrief(const char16_t* text, const int32_t (&numbers)[6], const char16_t* string)
{
    for (const CPreviousBrief& record : previousBriefs) {
        // Text and string are compared as pointers, unlike the removal calls, which compare
        // content. A brief found here keeps its place and is not moved to the front.
        bool same = record.text == text && record.string == string;
        for (int i = 0; same && i < 6; ++i)
            same = record.numbers[i] == numbers[i];
        if (same)
            return;
    }
    // Works from the oldest record towards the newest, so that each is copied before it is
    // replaced and entry 0 is free for the new one.
    for (int i = kNumPreviousBriefs - 1; i > 0; --i)
        previousBriefs[i] = previousBriefs[i - 1];
    previousBriefs[0].text = text;
    for (int i = 0; i < 6; ++i)
        previousBriefs[0].numbers[i] = numbers[i];
    previousBriefs[0].string = string;
}

// ---- 16-bit string helpers ------------------------------------------------------------------------------

int32_t CMessages::WideLength(const char16_t* text)
{
    return WideStringLength(text);
}

int32_t CMessages::WideCopyLimited(char16_t* destination, const char16_t* source, uint16_t n)
{
    if (n == 0)
        return 0;
    int32_t copied = 0;
    // Stops at n - 1 to leave room for the terminator: with n of 4, "abcdef" is copied as "abc"
    // and 3 is returned.
    for (; copied < n - 1; ++copied) {
        const char16_t c = source ? source[copied] : 0;
        // Only a real source ends the copy early; a null one goes on writing zeros. After a short
        // source the units behind the terminator are left as they were.
        if (source && c == 0)
            break;
        destination[copied] = c;
    }
    destination[copied] = 0;
    return copied;
}

bool CMessages::WideEqualPrefix(const char16_t* a, const char16_t* b, uint16_t n)
{
    const int32_t lengthA = WideLength(a);
    const int32_t lengthB = WideLength(b);
    // "abc" and "abcd" pass for n of 3, as neither is shorter than 3, but fail for n of 4.
    if (lengthA != lengthB && (lengthA < n || lengthB < n))
        return false;
    // Stopping at a's end is enough: if a is shorter than n, the check above has made sure that b
    // has the same length.
    for (int32_t i = 0; i < n && a[i] != 0; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}
