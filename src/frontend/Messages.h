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

    // Clears the message queues; level load and re-initialise.
    static void Init();
    // Clears what points into the text table; level load.
    static void ResetAfterTextReload();
    // Hands the current messages to the HUD; 2D pass.
    static void Display();
};
