// Builds an image archive and its directory from named entries: each entry's bytes start on a
// 2048-byte sector boundary and are padded with zeros to the next one; the directory lists
// every entry as 32 little-endian bytes (first sector, length in sectors, 24-byte name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

class ArchiveWriter
{
public:
    static constexpr uint32_t kSectorSize = 2048;

    struct Entry
    {
        std::string name;  // written as its first 24 bytes, NUL-padded
        uint32_t sector = 0;
        uint32_t sizeInSectors = 0;
    };

    // Appends an entry holding these bytes at the next free sector and returns that sector.
    uint32_t Add(std::string_view name, std::string_view bytes);
    // The same, but the bytes are not padded: an archive whose last entry ends inside its last
    // sector (an entry added later starts at the next sector boundary all the same).
    uint32_t AddUnpadded(std::string_view name, std::string_view bytes);
    // A directory line of the caller's choosing, with no data added to the archive (for
    // directories that point past their image or name things oddly).
    void AddDirectoryOnly(std::string_view name, uint32_t sector, uint32_t sizeInSectors);

    const std::vector<Entry>& Entries() const { return mEntries; }
    // The archive's bytes: a whole number of sectors unless the last entry is unpadded.
    const std::string& ImageBytes() const { return mImage; }
    // The directory file's bytes.
    std::string DirectoryBytes() const;

    // Writes both files; false when either cannot be written.
    bool Write(const std::string& imagePath, const std::string& directoryPath) const;

    // count bytes in which byte i is (i + seed * 31) mod 251: easy to tell apart and to check.
    static std::string Pattern(size_t count, uint32_t seed);
    // One raw 32-byte directory entry with exactly these 24 name bytes (no terminator added).
    static std::string RawEntry(uint32_t sector, uint32_t sizeInSectors, std::string_view name24);

private:
    uint32_t Append(std::string_view name, std::string_view bytes, bool padded);

    std::vector<Entry> mEntries;
    std::string mImage;
};

}  // namespace test
