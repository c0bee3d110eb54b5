// CTextFields: the one way the game reads the numbers and words of its text tables (the time
// cycle, the particle types, the object-type and scene files, the level file, the car colours,
// the object data and the surface table). It reads one line field by field as the C library's
// formatted scan reads "%d", "%x", "%f", "%<n>s" and "%*s" conversions separated by blanks: the
// white space before a field is skipped, a number is read as far as its digits go and the next
// field begins right behind it, a word as far as the white space or its buffer goes.
//
// On top of the scan, every number is checked against the range its caller gives (a colour
// 0..255, a count within its table, the range of the field that keeps it, a float finite): a
// number outside it is refused, its field keeps the value it had, the trace hook says which
// value of which table was refused, and the scan goes on behind it. A field that is not a number
// at all (or no field: the line has ended) stops the scan there, as the formatted scan stops, and
// every later read finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// What one read found.
enum class TextField : uint8_t
{
    Taken,    // read and within its range: the value was stored
    Refused,  // a number outside its range: traced, the value kept what it had
    Missing,  // no such field (or not a number): the scan has stopped
};

class CTextFields
{
public:
    // The fields of `text`, a line of the table named `table` in the traces.
    CTextFields(const char* text, const char* table) : mAt(text), mTable(table) {}

    // The line's number in its file (or the record's in its table), for the traces; 0 for none.
    void SetLine(int32_t line) { mLine = line; }

    // ---- numbers ----------------------------------------------------------------------------------
    // A whole number ("%d": digits with a sign) within lowest..highest.
    TextField Int(int32_t& out, int32_t lowest, int32_t highest, const char* field);
    // A whole number within the range of the integer type that keeps it.
    template <class T> TextField Int(T& out, const char* field)
    {
        int64_t value = 0;
        const TextField read = Whole(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), 10, field);
        if (read == TextField::Taken)
            out = static_cast<T>(value);
        return read;
    }
    // A hexadecimal number ("%x": hex digits, with or without "0x"), 0..0xFFFFFFFF.
    TextField Hex(uint32_t& out, const char* field);
    // A decimal number ("%f": as the run-time's float conversion reads it) that is finite and
    // within lowest..highest.
    TextField Float(float& out, float lowest, float highest, const char* field);
    // A finite decimal number.
    TextField Float(float& out, const char* field)
    {
        return Float(out, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), field);
    }

    // ---- words ------------------------------------------------------------------------------------
    // A word of at most size - 1 characters into `out` ("%<size - 1>s"): a longer word leaves its
    // rest for the next field. False, the scan stopped, when the line has ended.
    bool Word(char* out, size_t size);
    // Steps over a word ("%*s"); false, the scan stopped, when the line has ended.
    bool Skip();

    // ---- where the scan stands -----------------------------------------------------------------------
    // Nothing but white space is left.
    bool AtEnd();
    // A read found no field, or no number where a number stands: later reads find nothing.
    bool Stopped() const { return mStopped; }
    // The fields read so far, refused numbers included (skipped words are not counted), as the
    // formatted scan counts its conversions.
    int32_t Count() const { return mCount; }
    // The text from where the scan stands.
    const char* Rest() const { return mAt; }

    // The white space of the formatted scan: the game never leaves the "C" locale, where it is
    // these six.
    static bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

private:
    // A whole number of the base (10 or 16) within lowest..highest.
    TextField Whole(int64_t& out, int64_t lowest, int64_t highest, int base, const char* field);
    TextField Stop();
    // Traces the refusal of the number written from `start` to the scan's place.
    void Refuse(const char* start, const char* field, double lowest, double highest, bool whole) const;
    const char* Next()
    {
        while (IsSpace(*mAt))
            ++mAt;
        return mAt;
    }

    const char* mAt;
    const char* mTable;
    int32_t mLine = 0;
    int32_t mCount = 0;
    bool mStopped = false;
};
