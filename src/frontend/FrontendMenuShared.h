// What the menu's source files share and nothing else includes: the menu's clock, its sounds,
// this frame's edges of the keyboard, pad 0 and the mouse, and the colours and texts of drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "audio/GameAudio.h"
#include "core/Pad.h"
#include "core/PadState.h"
#include "core/RGBA.h"
#include "core/Timer.h"
#include "frontend/TextTable.h"

namespace menu {

// Menu timings run on the clock that goes on while the game is paused.
inline uint32_t Now()
{
    return CTimer::timeInMillisecondsPauseMode;
}

// Sound feedback: the audio's front-end events.
inline void Sound(int32_t event)
{
    CGameAudio::QueueFrontEndEvent(event, 0);
}

// ---- input of this frame (went down: down now and up in the previous frame) ------------------------
inline bool KeyHeld(int32_t code)
{
    return CPad::keyboardNew.Get(code) != 0;
}
inline bool KeyWentDown(int32_t code)
{
    return CPad::keyboardNew.Get(code) != 0 && CPad::keyboardOld.Get(code) == 0;
}
inline bool KeyWentUp(int32_t code)
{
    return CPad::keyboardNew.Get(code) == 0 && CPad::keyboardOld.Get(code) != 0;
}

using PadField = int16_t CPadState::*;
inline const CPad& Pad0()
{
    return CPad::pads[0];
}
inline bool PadHeld(PadField field)
{
    return Pad0().NewState.*field != 0;
}
inline bool PadWentDown(PadField field)
{
    return Pad0().NewState.*field != 0 && Pad0().OldState.*field == 0;
}
inline bool PadWentUp(PadField field)
{
    return Pad0().NewState.*field == 0 && Pad0().OldState.*field != 0;
}

inline bool LeftButtonHeld()
{
    return CPad::mouseNew.Left != 0;
}
inline bool LeftButtonWentDown()
{
    return CPad::mouseNew.Left != 0 && CPad::mouseOld.Left == 0;
}
inline bool LeftButtonWentUp()
{
    return CPad::mouseNew.Left == 0 && CPad::mouseOld.Left != 0;
}

// Return, keypad Enter or face button 3 went down: the accept input.
inline bool AcceptWentDown()
{
    return KeyWentDown(KEY_RETURN) || KeyWentDown(KEY_NUM_ENTER) || PadWentDown(&CPadState::FaceButton3);
}

// ---- drawing ---------------------------------------------------------------------------------------
constexpr CRGBA kEntryColour(235, 170, 50, 255);
constexpr CRGBA kHighlightColour(255, 217, 106, 255);

inline CRGBA WithAlpha(CRGBA colour, int32_t alpha)
{
    colour.a = static_cast<uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    return colour;
}

// 16-bit copy of an 8-bit text, kept until the next call with the same buffer.
inline const char16_t* Widened(const char* text, char16_t (&buffer)[256])
{
    size_t i = 0;
    for (; text && text[i] && i + 1 < std::size(buffer); ++i)
        buffer[i] = static_cast<unsigned char>(text[i]);
    buffer[i] = 0;
    return buffer;
}

inline const char16_t* Text(const char* key)
{
    return CTextTable::Get(key);
}

// The layout of a screen's entries: their text scale and font style, the design y of the first
// row and the rows' height, and where they are printed.
struct LayoutGroup
{
    float scaleX;
    float scaleY;
    int16_t style;
    float firstRow;
    float rowHeight;
    bool centred;  // on x 320; otherwise left-aligned at x
    float x;
};
LayoutGroup GroupOf(int32_t screen);

}  // namespace menu
