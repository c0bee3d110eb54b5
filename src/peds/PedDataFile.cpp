/*
 * Loads a text table into one buffer and hands out its data lines in place, without copying them.
 * The constructor turns the separators into spaces; each NextLine call then cuts the buffer at the
 * next line feed and moves a shared position on, so the walk runs once, forwards. The lines it
 * returns point into the object's own buffer and die with it, while the static readers move the
 * caller's pointer along one line up to its NUL.
 */
#include "peds/PedDataFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/FileAccess.h"

namespace {

// What separates words besides the space: the tab, the carriage return and the comma, and the
// other characters that "%s" stops at.
bool IsSeparator(char c)
{
    return c == '\t' || c == '\r' || c == ',' || c == '\v' || c == '\f';
}

void SkipSpaces(const char*& at)
{
    while (*at == ' ')
        at++;
}

}  // namespace

CPedDataFile::CPedDataFile(const char* name, int32_t maxSize) : mText(static_cast<size_t>(maxSize) + 1)
{
    CFileAccess::SetDir("DATA");
    const int32_t length = CFileAccess::LoadFile(name, mText.data(), maxSize + 1, "r");
    CFileAccess::SetDir("");
    // An empty file has length 0 and counts as opened, with no lines.
    mOpened = length >= 0;
    // The text and the NUL LoadFile put after it.
    mText.resize(mOpened ? static_cast<size_t>(length) + 1 : 1);
    mText.back() = '\0';
    for (char& c : mText) {
        if (IsSeparator(c))
            c = ' ';
    }
}

const char* CPedDataFile::NextLine()
{
    const size_t end = mText.size() - 1;
    while (mAt < end) {
        char* line = mText.data() + mAt;
        char* feed = static_cast<char*>(std::memchr(line, '\n', end - mAt));
        if (feed) {
            *feed = '\0';
            mAt = static_cast<size_t>(feed - mText.data()) + 1;
        } else {
            mAt = end;
        }
        const char* first = line;
        SkipSpaces(first);
        if (*first != '\0' && *first != '#')
            return first;
    }
    return nullptr;
}

// `field` must be at least 1, since the NUL is written even when no character fits.
bool CPedDataFile::ReadWord(const char*& at, char* out, size_t field)
{
    SkipSpaces(at);
    size_t length = 0;
    for (; *at != '\0' && *at != ' '; at++) {
        if (length + 1 < field)
            out[length++] = *at;
    }
    out[length] = '\0';
    return length > 0;
}

bool CPedDataFile::ReadFloat(const char*& at, float& out)
{
    char* end = nullptr;
    const float value = std::strtof(at, &end);
    if (end == at)
        return false;
    out = value;
    at = end;
    return true;
}

bool CPedDataFile::ReadInt(const char*& at, int32_t& out)
{
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    if (end == at)
        return false;
    // Where long has 64 bits, strtol lets larger values through, and a bare cast would change
    // them.
    out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    at = end;
    return true;
}
