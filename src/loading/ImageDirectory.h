// An image archive's directory in memory. The directory file beside an archive is a plain run
// of 32-byte entries with no header, little-endian:
//   0  uint32   first sector of the entry in the archive
//   4  uint32   length of the entry in sectors
//   8  char[24] name with its extension, NUL-terminated when shorter than the field
// A name that fills its field without a terminator is kept as its 24 bytes; every use of a name
// stays within the field.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class CBoundedReader;
class CBoundedWriter;

struct CDirectoryEntry
{
    static constexpr int32_t kNameSize = 24;

    uint32_t sector = 0;         // first sector within the archive
    uint32_t sizeInSectors = 0;  // length in 2048-byte sectors
    char name[kNameSize] = {};   // name.ext, NUL-terminated unless it fills the field

    // The name up to its terminator or the end of the field.
    std::string_view GetName() const;
    // Copies name into the field, cut to 24 bytes (without a terminator when it fills it).
    void SetName(std::string_view text);
};

class CImageDirectory
{
public:
    static constexpr int32_t kEntrySize = 32;  // bytes of one entry in a directory file

    explicit CImageDirectory(int32_t capacity);
    ~CImageDirectory();
    CImageDirectory(const CImageDirectory&) = delete;
    CImageDirectory& operator=(const CImageDirectory&) = delete;

    // Copies one entry to the end. False (nothing added) when the directory is full.
    bool AddEntry(const CDirectoryEntry& entry);
    // No entries (the capacity stays).
    void Clear() { count = 0; }
    // Appends every complete 32-byte entry of the file (opened "rb" through the game's file
    // access) until a read comes back short or the directory is full. False when the file cannot
    // be opened, which adds nothing.
    bool ReadFile(const char* path);
    // Writes all entries to a new file in one write. True when every byte was written and the
    // file closed cleanly.
    bool WriteFile(const char* path) const;
    // The first entry whose name equals `name` without regard to ASCII letter case: writes its
    // first sector and length and returns true. False leaves the outputs unchanged.
    bool FindEntry(const char* name, uint32_t& outSector, uint32_t& outSizeInSectors) const;

    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return capacity; }
    // Entry i for i in [0, count); null outside.
    const CDirectoryEntry* GetEntry(int32_t i) const;

    // The 32-byte file form of an entry, field by field at the reader's or writer's position.
    // False when fewer than 32 bytes remain (the reader then stays failed).
    static bool ReadEntry(CBoundedReader& in, CDirectoryEntry& entry);
    static void WriteEntry(const CDirectoryEntry& entry, CBoundedWriter& out);

private:
    std::unique_ptr<CDirectoryEntry[]> entries;
    int32_t count = 0;
    int32_t capacity = 0;
};
