#include "frontend/Messages.h"

#include <cstdio>

void CMessages::InsertNumbers(const char16_t* text, int32_t n1, int32_t n2, int32_t n3, int32_t n4, int32_t n5,
                              int32_t n6, char16_t* out)
{
    const int32_t numbers[6] = {n1, n2, n3, n4, n5, n6};
    int next = 0;
    int length = 0;
    const int last = INSERT_BUFFER_LENGTH - 1;
    if (text != nullptr) {
        for (int i = 0; text[i] != 0 && length < last; ++i) {
            if (text[i] == u'~' && text[i + 1] == u'1' && text[i + 2] == u'~') {
                char digits[16];
                std::snprintf(digits, sizeof digits, "%d", numbers[next]);
                next = next < 5 ? next + 1 : 5;
                for (const char* d = digits; *d != 0 && length < last; ++d) {
                    out[length++] = char16_t(*d);
                }
                i += 2;
            } else {
                out[length++] = text[i];
            }
        }
    }
    out[length] = 0;
}

// No message is ever queued yet.
void CMessages::Init()
{}

void CMessages::ResetAfterTextReload()
{}

void CMessages::Display()
{}
