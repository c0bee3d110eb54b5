// CPedDataFile: the text of a ped table in the folder "DATA" ("PED.DAT", "PEDSTATS.DAT",
// "fistfite.dat"), read in one piece (of at most 16384 bytes unless the table says otherwise),
// and the walk over its data lines and their words. Lines end at a line feed; spaces, tabs,
// carriage returns and commas separate words; a line that is blank or whose first word begins
// with "#" is no data line. No walk ever passes the end of a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPedDataFile
{
public:
    static constexpr int32_t kMaxFileSize = 16384;

    // Reads DATA\<name> (a longer file is cut at `maxSize` bytes, with a trace) and sets the
    // folder back to the game root. Opened() is false, and there are no lines, when the file
    // cannot be read.
    explicit CPedDataFile(const char* name, int32_t maxSize = kMaxFileSize);

    bool Opened() const { return mOpened; }
    // The next data line, its separators made spaces and its line feed a NUL, starting at its
    // first word; null after the last.
    const char* NextLine();

    // ---- the words of a line, each read from `at`, which moves past what was read ------------
    // The next word, cut to field - 1 characters (the rest of a longer word is stepped over, not
    // read as the next word); false, with "" in `out`, when the line has no further word.
    static bool ReadWord(const char*& at, char* out, size_t field);
    // The next number, as "%f" and "%d" read it: false, with `at` and `out` left alone, when no
    // number starts there (so the numbers after a missing one are missing too). A whole number
    // beyond 32 bits keeps the nearest it can hold.
    static bool ReadFloat(const char*& at, float& out);
    static bool ReadInt(const char*& at, int32_t& out);

private:
    std::vector<char> mText;
    size_t mAt = 0;
    bool mOpened = false;
};
