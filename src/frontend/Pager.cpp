/*
 * Keeps pager messages in an array sorted by falling priority and scrolls the one in entry 0
 * through a small window. QueueWithNumbers inserts at the right place; Process drops a finished
 * message, shows the window and then moves it on by game time; Display builds the visible units
 * afresh from scrollPosition. Used entries stay packed at the front, so the first null text marks
 * the end of the queue.
 */
#include "frontend/Pager.h"

#include "camera/Camera.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "frontend/Messages.h"

int16_t CPager::windowWidth = CPager::kWindowCapacity;
PagerEntry CPager::entries[kNumEntries];

namespace {

// A new or restarted message waits this far left of the window's first place, so that the window
// stays blank for a while before the first unit comes in at its right.
constexpr int16_t kLeadIn = 10;

uint32_t Now()
{
    return CTimer::timeInMilliseconds;
}

void RecordBrief(const PagerEntry& entry)
{
    CMessages::RecordPreviousBrief(entry.text, entry.numbers, nullptr);
}

// The big messages of styles 0 and 2 cover the pager's place.
bool PagerCovered()
{
    return TheCamera.letterboxOn || !CHud::IsOn() || CHud::GetBigMessage(0)[0] != 0 || CHud::GetBigMessage(2)[0] != 0;
}

}  // namespace

void CPager::Init()
{
    ClearAll();
    windowWidth = kWindowCapacity;
}

void CPager::Shutdown()
{
    Init();
}

void CPager::ClearAll()
{
    for (PagerEntry& entry : entries)
        entry = PagerEntry();
}

void CPager::Queue(const char16_t* text, int16_t speed, uint16_t priority, int16_t flag)
{
    QueueWithNumbers(text, -1, -1, -1, -1, -1, -1, speed, priority, flag);
}

void CPager::QueueWithNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5,
                              int32_t n6, int16_t speed, uint16_t priority, int16_t flag)
{
    if (!text)
        return;
    // Equal priorities are passed over and so keep their order of arrival. With 5, 3, 3, 1
    // waiting, a new 3 lands in entry 3 and the 1 moves to entry 4.
    int at = 0;
    while (at < kNumEntries && entries[at].text && entries[at].priority >= priority)
        ++at;
    if (at == kNumEntries)
        return;  // all held by messages of the same or a higher priority
    if (entries[at].text) {
        // Copying runs from the back so that no entry is overwritten before it has moved. A
        // message pushed out of entry 0 keeps its scrollPosition for its return to the front.
        for (int i = kNumEntries - 1; i > at; --i)
            entries[i] = entries[i - 1];
    }
    PagerEntry& entry = entries[at];
    entry = PagerEntry();
    entry.text = text;
    entry.speed = speed;
    // With a width of 8 this is -18: the window covers units -18 to -11, and unit 0 enters its
    // last place at -7, eleven steps later.
    entry.scrollPosition = static_cast<int16_t>(-windowWidth - kLeadIn);
    entry.length = static_cast<int16_t>(CMessages::WideLength(text));
    entry.priority = priority;
    entry.nextStepTime = Now() + static_cast<uint32_t>(speed);
    entry.flag = flag;
    const int32_t numbers[6] = {n1, n2, n3, n4, n5, n6};
    for (int i = 0; i < 6; ++i)
        entry.numbers[i] = numbers[i];
    if (at == 0)
        RecordBrief(entry);
}

void CPager::Process()
{
    PagerEntry& current = entries[0];
    if (current.text && current.scrollPosition >= current.length) {
        for (int i = 0; i < kNumEntries - 1; ++i)
            entries[i] = entries[i + 1];
        entries[kNumEntries - 1] = PagerEntry();
        // current refers to entry 0, so after the shift it is the next message, recorded as it
        // becomes current.
        if (current.text)
            RecordBrief(current);
    }
    Display();
    if (!current.text)
        return;
    if (PagerCovered()) {
        // Repeated on each covered frame, which keeps pushing nextStepTime ahead, so scrolling
        // starts again only after the cover has gone.
        RestartCurrent();
    } else if (Now() > current.nextStepTime) {
        ++current.scrollPosition;
        // Counted from now, so a long frame gives one step and the missed ones are not made up.
        current.nextStepTime = Now() + static_cast<uint32_t>(current.speed);
    }
}

void CPager::Display()
{
    char16_t window[kWindowCapacity + 1] = {};
    const PagerEntry& current = entries[0];
    if (current.text) {
        char16_t text[CMessages::kInsertBufferLength];
        const int32_t* n = current.numbers;
        CMessages::InsertNumbers(current.text, n[0], n[1], n[2], n[3], n[4], n[5], text);
        const int textLength = CMessages::WideLength(text);
        const int width = windowWidth < kWindowCapacity ? windowWidth : kWindowCapacity;
        int length = 0;
        for (int i = 0; i < width; ++i) {
            const int at = current.scrollPosition + i;
            if (at >= textLength)
                break;  // the window ends with the text
            window[length++] = at < 0 ? u' ' : text[at];
        }
        window[length] = 0;
    }
    CHud::ShowPagerText(window);
}

void CPager::RestartCurrent()
{
    PagerEntry& current = entries[0];
    current.scrollPosition = static_cast<int16_t>(-windowWidth - kLeadIn);
    current.nextStepTime = Now() + static_cast<uint32_t>(current.speed);
}
