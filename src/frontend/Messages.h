// CMessages: the timed texts that scripts and game systems put on the screen: a queue of briefs
// (the subtitle line) and, for each of the six big-message styles, a queue of big messages. Each
// frame the current entries expire, and the current texts, with their numbers, string and key
// names put in, go to the HUD. The last five briefs are kept for the menu's brief page.
//
// Entries point at texts owned elsewhere (as a rule the text table), which is why every queue is
// emptied before the text table is read again. Entry 0 of a queue is the current one; the others
// wait in order, and a free entry (no text) ends the queue.
#pragma once

#include <cstdint>

struct MessageEntry
{
    const char16_t* text = nullptr;                 // null: a free entry
    int16_t flag = 0;                               // the caller's; kept with the entry, not shown
    int32_t duration = 0;                           // milliseconds the entry stays once it is current
    uint32_t startTime = 0;                         // game time at which it became current
    int32_t numbers[6] = {-1, -1, -1, -1, -1, -1};  // for the "~1~" markers
    const char16_t* string = nullptr;               // for the "~a~" marker; null for none
};

// A brief as the brief page shows it.
struct CPreviousBrief
{
    const char16_t* text = nullptr;
    int32_t numbers[6] = {-1, -1, -1, -1, -1, -1};
    const char16_t* string = nullptr;
};

class CMessages
{
public:
    static constexpr int kInsertBufferLength = 256;  // units of the texts the insertions write, with the terminator
    static constexpr int kNumBriefs = 8;
    static constexpr int kNumBigMessageStyles = 6;
    static constexpr int kNumBigMessages = 4;  // a style's queue
    static constexpr int kNumPreviousBriefs = 5;

    static MessageEntry briefs[kNumBriefs];
    static MessageEntry bigMessages[kNumBigMessageStyles][kNumBigMessages];
    static CPreviousBrief previousBriefs[kNumPreviousBriefs];  // newest first

    // ---- briefs (durations in ms) ----------------------------------------------------------------
    // Into the first free entry, nothing when all 8 are taken; one that becomes current does so at
    // once and goes to the previous briefs.
    static void QueueBrief(const char16_t* text, int32_t duration, int16_t flag);
    static void QueueBriefWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5,
                                      int32_t n6, int32_t duration, int16_t flag);
    static void QueueBriefWithString(const char16_t* text, const char16_t* string, int32_t duration, int16_t flag);
    // In place of the current brief, the rest of the queue kept.
    static void ShowBriefNow(const char16_t* text, int32_t duration, int16_t flag);
    static void ShowBriefNowWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
                                        int32_t n5, int32_t n6, int32_t duration, int16_t flag);
    static void ShowBriefNowWithString(const char16_t* text, const char16_t* string, int32_t duration, int16_t flag);
    // Next after the current brief (the last waiting one is lost); shown now when none is current.
    static void InsertBriefNext(const char16_t* text, int32_t duration, int16_t flag);
    static void InsertBriefNextWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
                                           int32_t n5, int32_t n6, int32_t duration, int16_t flag);
    static void ClearBriefs();
    // Every queued brief whose text equals the text unit for unit; the next one after a removed
    // current brief becomes current at once. A null text removes nothing.
    static void RemoveBriefsWithText(const char16_t* text);

    // ---- big messages (styles 0..5; any other is refused) ------------------------------------------
    // In place of the style's current message.
    static void ShowBigMessageNow(const char16_t* text, int32_t duration, int16_t style);
    static void ShowBigMessageNowWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
                                             int32_t n5, int32_t n6, int32_t duration, int16_t style);
    // Into the style's first free entry, nothing when all 4 are taken.
    static void QueueBigMessage(const char16_t* text, int32_t duration, int16_t style);
    static void QueueBigMessageWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
                                           int32_t n5, int32_t n6, int32_t duration, int16_t style);
    // From every style, compared by content. A null text removes nothing.
    static void RemoveBigMessagesWithText(const char16_t* text);

    // ---- whole queues and frames ----------------------------------------------------------------------
    // Every queue and the previous briefs empty; game start and re-initialisation.
    static void Init();
    // The messages as the program starts with them: Init's, every queue and the previous briefs empty.
    static void Shutdown();
    // Every brief and big message gone; when the player is restored after death or arrest.
    static void ClearAll();
    // Everything that may point into the text table gone, the HUD's copies and the pager's too;
    // before the text table is unloaded and at level start.
    static void ResetAfterTextReload();
    // Ends the current brief and the current big message of each style: the next Process takes
    // them away (a skipped script wait).
    static void EndCurrentMessages();
    // Expires the current brief and big messages; each frame in the world update.
    static void Process();
    // Hands the current texts, numbers, string and key names put in, to the HUD; 2D pass.
    static void Display();

    // ---- text helpers (each writes at most 255 units and the terminator) -------------------------------
    // Copies the text to out (256 units), writing the decimal text of the next number in place of
    // each "~1~" marker; markers after the sixth repeat the sixth number. A null text gives an
    // empty result.
    static void InsertNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5,
                              int32_t n6, char16_t* out);
    // Each "~a~" of the 256-unit text replaced by the string, in place, the rest of the buffer
    // zeroed. Nothing with a null text or string.
    static void InsertString(char16_t* text, const char16_t* string);
    // Each "~k~" followed by '~', an action's name and '~' replaced, in place, by the names of the
    // inputs bound to the action ("A, B or C"); without an action of that name the "~k~~" is
    // dropped. The rest of the 256-unit buffer is zeroed.
    static void ExpandKeyMarkers(char16_t* text);
    // Adds the brief to the previous briefs unless the same text pointer, numbers and string
    // pointer are there already; the oldest of five drops out.
    static void RecordPreviousBrief(const char16_t* text, const int32_t (&numbers)[6], const char16_t* string);

    // ---- 16-bit string helpers --------------------------------------------------------------------------
    // Units before the 0 unit.
    static int32_t WideLength(const char16_t* text);
    // Copies at most n - 1 units, stopping at the source's 0 unit, then a 0 unit; a null source
    // writes n - 1 zero units and the terminator. Returns the units written before the terminator;
    // nothing for n of 0.
    static int32_t WideCopyLimited(char16_t* destination, const char16_t* source, uint16_t n);
    // False when the lengths differ and either is below n; otherwise whether the first n units
    // (fewer when a ends sooner) are equal.
    static bool WideEqualPrefix(const char16_t* a, const char16_t* b, uint16_t n);
};
