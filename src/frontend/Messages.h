// The message helpers of the HUD texts, as far as the game is built so far.
#pragma once

#include <cstdint>

class CMessages
{
public:
    enum : int
    {
        INSERT_BUFFER_LENGTH = 256,  // units of the out text of InsertNumbers
    };
    // Copies the text to out (256 units with the NUL), writing the decimal text of the next
    // number in place of each "~1~" marker; markers after the sixth repeat the sixth number.
    // A null text gives an empty result.
    static void InsertNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5,
                              int32_t n6, char16_t* out);

    // ---- 16-bit string helpers ----------------------------------------------------------------
    // Units before the 0 unit.
    static int32_t WideLength(const char16_t* text);
    // Copies at most n - 1 units, stopping at the source's 0 unit, then a 0 unit; a null source
    // writes n - 1 zero units and the terminator. Returns the units written before the terminator;
    // nothing for n of 0.
    static int32_t WideCopyLimited(char16_t* destination, const char16_t* source, uint16_t n);
    // False when the lengths differ and either is below n; otherwise whether the first n units
    // (fewer when a ends sooner) are equal.
    static bool WideEqualPrefix(const char16_t* a, const char16_t* b, uint16_t n);

    // Clears the message queues; level load and re-initialise.
    static void Init();
    // Clears what points into the text table; level load.
    static void ResetAfterTextReload();
    // Hands the current messages to the HUD; 2D pass.
    static void Display();
};
