/*
 * Grows the archive image in memory with each append and notes name, first sector and length in a
 * list beside it. Both ways of adding data go through Append and differ only in the final padding.
 * The directory is made from the list on demand, so Write saves whatever has been added so far.
 */
#include "support/ArchiveWriter.h"

#include <fstream>

#include "core/BoundedBytes.h"

namespace test {

namespace {

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error may show only after it.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

uint32_t ArchiveWriter::Add(std::string_view name, std::string_view bytes)
{
    return Append(name, bytes, true);
}

uint32_t ArchiveWriter::AddUnpadded(std::string_view name, std::string_view bytes)
{
    return Append(name, bytes, false);
}

uint32_t ArchiveWriter::Append(std::string_view name, std::string_view bytes, bool padded)
{
    // Rounds up: after 2049 bytes the next entry starts at (2049 + 2047) / 2048 = sector 2. Empty
    // data takes 0 sectors.
    const uint32_t sector = static_cast<uint32_t>((mImage.size() + kSectorSize - 1) / kSectorSize);
    const uint32_t sectors = static_cast<uint32_t>((bytes.size() + kSectorSize - 1) / kSectorSize);
    // Fills the gap an unpadded entry left behind.
    mImage.resize(static_cast<size_t>(sector) * kSectorSize, '\0');
    mImage.append(bytes);
    if (padded)
        mImage.resize(static_cast<size_t>(sector + sectors) * kSectorSize, '\0');
    mEntries.push_back({std::string(name), sector, sectors});
    return sector;
}

void ArchiveWriter::AddDirectoryOnly(std::string_view name, uint32_t sector, uint32_t sizeInSectors)
{
    mEntries.push_back({std::string(name), sector, sizeInSectors});
}

std::string ArchiveWriter::DirectoryBytes() const
{
    std::string out;
    for (const Entry& entry : mEntries)
        out += RawEntry(entry.sector, entry.sizeInSectors, entry.name);
    return out;
}

bool ArchiveWriter::Write(const std::string& imagePath, const std::string& directoryPath) const
{
    return WriteWhole(imagePath, mImage) && WriteWhole(directoryPath, DirectoryBytes());
}

// 251 does not divide 2048, so sectors differ: with seed 0, sector 1 starts with 2048 mod 251 =
// 40.
std::string ArchiveWriter::Pattern(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i + seed * 31u) % 251u);
    return bytes;
}

std::string ArchiveWriter::RawEntry(uint32_t sector, uint32_t sizeInSectors, std::string_view name24)
{
    std::string out;
    CBoundedWriter writer(out);
    writer.U32(sector);
    writer.U32(sizeInSectors);
    const std::string_view name = name24.substr(0, 24);
    writer.Bytes(name.data(), name.size());
    writer.Zeros(24 - name.size());
    return out;
}

}  // namespace test
