// A fast reader of the text files' lines of plain fields: whole numbers, decimal numbers and
// words, each standing alone between white space. For such lines it reads what the C library's
// formatted scan reads with "%d", "%f" and "%<n>s" conversions separated by spaces (the numbers
// come out as the scan's conversions give them); a line with anything else in its fields (a
// number running into letters, hexadecimal or infinite numbers, a word longer than its buffer,
// fewer fields than asked) is refused, and the caller gives that line to the formatted scan
// itself, so every line reads exactly as before.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

class CPlainFields
{
public:
    explicit CPlainFields(const char* line) : mAt(line) {}

    // A whole number of at most nine digits, with its sign.
    bool Int(int32_t& out)
    {
        const char* start = Next();
        const char* c = start;
        if (*c == '+' || *c == '-')
            ++c;
        const char* digits = c;
        while (*c >= '0' && *c <= '9')
            ++c;
        if (c == digits || c - digits > 9 || !Ends(c))
            return false;
        out = static_cast<int32_t>(std::strtol(start, nullptr, 10));
        mAt = c;
        return true;
    }

    // A decimal number: digits with a point and digits, and an exponent, as a line writes them.
    bool Float(float& out)
    {
        const char* start = Next();
        const char* c = start;
        if (*c == '+' || *c == '-')
            ++c;
        const char* mantissa = c;
        while (*c >= '0' && *c <= '9')
            ++c;
        bool anyDigit = c != mantissa;
        if (*c == '.') {
            ++c;
            const char* fraction = c;
            while (*c >= '0' && *c <= '9')
                ++c;
            anyDigit = anyDigit || c != fraction;
        }
        if (!anyDigit)
            return false;
        if (*c == 'e' || *c == 'E') {
            ++c;
            if (*c == '+' || *c == '-')
                ++c;
            const char* exponent = c;
            while (*c >= '0' && *c <= '9')
                ++c;
            if (c == exponent)
                return false;
        }
        if (!Ends(c))
            return false;
        // Both conversions round a decimal number to the nearest float; this one needs no locale.
        const char* number = *start == '+' ? start + 1 : start;
        float value = 0.0f;
        const std::from_chars_result result = std::from_chars(number, c, value);
        if (result.ec != std::errc() || result.ptr != c)
            return false;
        out = value;
        mAt = c;
        return true;
    }

    // A word into a buffer of `size` bytes, which it must fit with its terminator.
    bool Word(char* out, size_t size)
    {
        const char* start = Next();
        const char* c = start;
        while (*c && !IsSpace(*c))
            ++c;
        const size_t length = static_cast<size_t>(c - start);
        if (length == 0 || length + 1 > size)
            return false;
        std::memcpy(out, start, length);
        out[length] = '\0';
        mAt = c;
        return true;
    }

    // Steps over a word without keeping it.
    bool Skip()
    {
        const char* c = Next();
        if (!*c)
            return false;
        while (*c && !IsSpace(*c))
            ++c;
        mAt = c;
        return true;
    }

    // Nothing but white space is left: the scan would stop here, its later fields unread.
    bool AtEnd() { return *Next() == '\0'; }

private:
    // The scan's white space: the game never leaves the "C" locale, where it is these six.
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    const char* Next()
    {
        while (IsSpace(*mAt))
            ++mAt;
        return mAt;
    }
    static bool Ends(const char* c) { return *c == '\0' || IsSpace(*c); }

    const char* mAt;
};
