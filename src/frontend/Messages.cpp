#include "frontend/Messages.h"

#include <cstdio>

#include "frontend/TextTable.h"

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

int32_t CMessages::WideLength(const char16_t* text)
{
    return WideStringLength(text);
}

int32_t CMessages::WideCopyLimited(char16_t* destination, const char16_t* source, uint16_t n)
{
    if (n == 0)
        return 0;
    int32_t copied = 0;
    for (; copied < n - 1; ++copied) {
        const char16_t c = source ? source[copied] : 0;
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
    if (lengthA != lengthB && (lengthA < n || lengthB < n))
        return false;
    for (int32_t i = 0; i < n && a[i] != 0; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// No message is ever queued yet.
void CMessages::Init()
{}

void CMessages::ResetAfterTextReload()
{}

void CMessages::Display()
{}
