// CSignBoards: the street furniture at fixed map positions drawn from glowing dots and lines, not
// from models: 11 scrolling dot-matrix message boards, 2 tower clocks with hands and 3 digital
// clocks that alternate between the time and the temperature. Boards and digital clocks put one
// billboard sprite per lit dot into the billboard buffer with the corona star texture; the tower
// clocks draw their two hands as lines. Each thing is updated and drawn only near the camera:
// those out of range are looked at again every eighth frame, staggered by their index.
#pragma once

#include <cstdint>

#include "core/Vector.h"

// A scrolling board of 40 columns of 5 dots.
struct CMessageBoard
{
    static constexpr int32_t kColumns = 40;
    static constexpr float kDrawDistance = 100.0f;

    int32_t updateCount = 0;  // its low 3 bits give the column of the current character
    const char* text = nullptr;
    CVector position;  // the first dot column, bottom row
    int32_t charIndex = 0;
    int32_t textLength = 0;
    float columnStepX = 0.0f;  // world offset from one dot column to the next
    float columnStepY = 0.0f;
    float rowStep = 0.0f;  // height from one dot row to the next
    float brightness = 0.0f;
    uint8_t columns[kColumns] = {};  // oldest first; bit j = row j, bit 0 the bottom row
    uint8_t boardType = 0;           // 0..6: the message set
    uint8_t visible = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    float dotSize = 0.0f;

    // Range and brightness, one column scrolled on, a new text once one has scrolled through.
    void Update();
    void Render();
};

struct CTowerClock
{
    CVector position;
    float faceX = 0.0f;  // the horizontal direction a hand pointing at three o'clock lies in
    float faceY = 0.0f;
    float drawDistance = 0.0f;
    float handLength = 0.0f;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t visible = 0;
    float brightness = 0.0f;

    void Update();
    void Render();
};

struct CDigitalClock
{
    CVector position;
    float faceX = 0.0f;  // the direction the text runs in
    float faceY = 0.0f;
    float drawDistance = 0.0f;
    float dotSpacing = 0.0f;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t visible = 0;
    float brightness = 0.0f;

    void Update();
    void Render();
};

class CSignBoards
{
public:
    static constexpr int32_t kNumBoards = 11;
    static constexpr int32_t kNumTowerClocks = 2;
    static constexpr int32_t kNumDigitalClocks = 3;
    static constexpr int32_t kFirstChar = 32;  // space
    static constexpr int32_t kLastChar = 91;   // "["

    static CMessageBoard boards[kNumBoards];
    static CTowerClock towerClocks[kNumTowerClocks];
    static CDigitalClock digitalClocks[kNumDigitalClocks];
    // Five columns of 5 bits for each character from 32 to 91; bit 0 the bottom row.
    static const uint8_t font[(kLastChar - kFirstChar + 1) * 5];

    // ---- lifetime -------------------------------------------------------------------------------
    // The 16 instances at their places; each board shows ". " with its columns dark. Level load
    // and re-initialise.
    static void Init();
    // Every visible flag cleared; game shutdown.
    static void Shutdown();
    // Per frame: each thing that is visible, or whose turn it is this frame.
    static void Update();
    // Effects pass: the visible boards, tower clocks and digital clocks, in that order.
    static void Render();

    // ---- texts ----------------------------------------------------------------------------------
    // The font column 0..4 of a character; a character outside 32..91 is a dark column.
    static uint8_t FontColumn(char character, int32_t column);
    // A new text for the board type, never the one it shows now.
    static const char* ChooseText(uint8_t boardType, const char* current);
    static const char* GetTunnelNews();
    static const char* GetBridgeNews();
    // "THE TIME IS hh:mm    " from the game clock (one buffer, written anew by each call).
    static const char* GetTimeMessage();
    // Five characters: "hh:mm" (the colon blinking every 512 ms), or two periods of every eight
    // of 1024 ms the temperature "tt @C" (a leading zero shown as a space). One buffer.
    static const char* GetClockText();
};
