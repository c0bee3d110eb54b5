/*
 * Scans one line of text through a single cursor, mAt, which the reads move forward. Int and Hex
 * go through Whole, which parses and checks the range in 64 bits, while Float converts with
 * from_chars; the output is written only when the number is accepted. A refused number still moves
 * the cursor and the count, whereas a missing one sets mStopped, and later reads then return at
 * once. Refuse relies on the cursor already standing behind the number it reports.
 */
#include "core/TextFields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Debug.h"

namespace {

// The longest text of a refused value a trace shows.
constexpr int kShownValue = 40;

// Gives 0..15 for a digit of either case and -1 for anything else, the terminating zero included,
// so loops over digits end by themselves at the end of the line.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

TextField CTextFields::Stop()
{
    mStopped = true;
    return TextField::Missing;
}

TextField CTextFields::Int(int32_t& out, int32_t lowest, int32_t highest, const char* field)
{
    int64_t value = 0;
    const TextField read = Whole(value, lowest, highest, 10, field);
    if (read == TextField::Taken)
        out = static_cast<int32_t>(value);
    return read;
}

TextField CTextFields::Whole(int64_t& out, int64_t lowest, int64_t highest, int base, const char* field)
{
    if (mStopped)
        return TextField::Missing;
    const char* start = Next();
    const char* c = start;
    const bool negative = *c == '-';
    if (*c == '+' || *c == '-')
        ++c;
    // The prefix is stepped over only when a hex digit follows it: 0x1F reads as 31, but 0xg reads
    // as 0 and leaves xg for the next field.
    if (base == 16 && c[0] == '0' && (c[1] == 'x' || c[1] == 'X') && HexDigit(c[2]) >= 0)
        c += 2;
    const char* digits = c;
    // Past 10^18 every value is out of every range the tables give; the digits are still read.
    constexpr uint64_t kBeyond = 1000000000000000000u;
    uint64_t magnitude = 0;
    // HexDigit also accepts a to f, so the test against base is what ends a decimal number at a
    // letter.
    for (int digit; (digit = HexDigit(*c)) >= 0 && digit < base; ++c) {
        // Growth stops once 10^18 is reached, so the largest step, just under 16 * 10^18, still
        // fits 64 unsigned bits.
        if (magnitude < kBeyond)
            magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    // A lone sign counts as no number; mAt has then moved only past the white space.
    if (c == digits)
        return Stop();
    mAt = c;
    ++mCount;
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // Once growth was cut off the magnitude is no longer the number written, so it is refused
    // whatever the range.
    if (magnitude >= kBeyond || value < lowest || value > highest) {
        Refuse(start, field, static_cast<double>(lowest), static_cast<double>(highest), true);
        return TextField::Refused;
    }
    out = value;
    return TextField::Taken;
}

TextField CTextFields::Hex(uint32_t& out, const char* field)
{
    int64_t value = 0;
    const TextField read = Whole(value, 0, UINT32_MAX, 16, field);
    if (read == TextField::Taken)
        out = static_cast<uint32_t>(value);
    return read;
}

TextField CTextFields::Float(float& out, float lowest, float highest, const char* field)
{
    if (mStopped)
        return TextField::Missing;
    const char* start = Next();
    const char* c = start;
    // The conversion takes a minus sign itself, but no plus sign and no "0x".
    if (*c == '+') {
        // A second sign is rejected by hand, because from_chars would accept the minus in +-5.
        ++c;
        if (*c == '+' || *c == '-')
            return Stop();
    }
    const char* end = c;
    while (*end && !IsSpace(*end))
        ++end;
    const bool negative = *c == '-';
    const char* hex = negative ? c + 1 : c;
    const bool isHex = hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X') && HexDigit(hex[2]) >= 0;
    // One conversion for a float and for a double, decimal or hexadecimal.
    const auto convert = [&](auto& number) {
        if (!isHex)
            return std::from_chars(c, end, number);
        // The hex format of from_chars takes no prefix, so the conversion starts behind 0x and the
        // sign is put back afterwards.
        const std::from_chars_result result = std::from_chars(hex + 2, end, number, std::chars_format::hex);
        if (negative)
            number = -number;
        return result;
    };
    float value = 0.0f;
    const std::from_chars_result result = convert(value);
    if (result.ec == std::errc::invalid_argument)
        return Stop();
    // For an out-of-range result ptr also stands behind the whole number, so a refused value is
    // stepped over.
    mAt = result.ptr;
    ++mCount;
    std::errc error = result.ec;
    if (error == std::errc::result_out_of_range) {
        // Too small for a float is 0 (or nearly), as the run-time's conversion gives it; too
        // large is refused.
        double wide = 0.0;
        // The double tells the two cases apart: 1e-50 becomes 0 and is accepted, while 1e50 keeps
        // its error.
        if (convert(wide).ec == std::errc() && std::fabs(wide) < 1.0) {
            value = static_cast<float>(wide);
            error = std::errc();
        }
    }
    // The conversion also reads inf and nan, which isfinite turns into refusals.
    if (error != std::errc() || !std::isfinite(value) || !(value >= lowest && value <= highest)) {
        Refuse(start, field, lowest, highest, false);
        return TextField::Refused;
    }
    out = value;
    return TextField::Taken;
}

bool CTextFields::Word(char* out, size_t size)
{
    if (mStopped || size < 2) {
        mStopped = true;
        return false;
    }
    const char* start = Next();
    size_t length = 0;
    // One byte stays free for the terminating zero: with size 4, abcdef gives abc and leaves def.
    while (start[length] && !IsSpace(start[length]) && length + 1 < size)
        ++length;
    if (length == 0) {
        Stop();
        return false;
    }
    std::memcpy(out, start, length);
    out[length] = '\0';
    mAt = start + length;
    ++mCount;
    return true;
}

bool CTextFields::Skip()
{
    if (mStopped)
        return false;
    const char* c = Next();
    if (!*c) {
        Stop();
        return false;
    }
    while (*c && !IsSpace(*c))
        ++c;
    mAt = c;
    return true;
}

bool CTextFields::AtEnd()
{
    // Next moves mAt past the white space, so asking also changes where Rest begins.
    return *Next() == '\0';
}

void CTextFields::Refuse(const char* start, const char* field, double lowest, double highest, bool whole) const
{
    const int length = static_cast<int>(mAt - start);
    const int shown = length < kShownValue ? length : kShownValue;
    const char* more = length > kShownValue ? "..." : "";
    char where[24] = "";
    if (mLine > 0)
        std::snprintf(where, sizeof where, " line %d", mLine);
    if (whole) {
        TraceMessage("%s%s: %s %.*s%s is outside %.0f..%.0f; refused", mTable, where, field, shown,
                     start, more, lowest, highest);
    } else if (lowest == -std::numeric_limits<float>::max() && highest == std::numeric_limits<float>::max()) {
        TraceMessage("%s%s: %s %.*s%s is not a finite number; refused", mTable, where, field,
                     shown, start, more);
    } else {
        TraceMessage("%s%s: %s %.*s%s is not a finite number within %g..%g; refused", mTable,
                     where, field, shown, start, more, lowest, highest);
    }
}
