#include "loading/ImageDirectory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/FileAccess.h"

namespace {

uint32_t ReadUint32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteUint32(uint32_t value, uint8_t* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

std::string_view CDirectoryEntry::GetName() const
{
    const void* end = std::memchr(name, '\0', kNameSize);
    return std::string_view(name, end ? static_cast<const char*>(end) - name : kNameSize);
}

void CDirectoryEntry::SetName(std::string_view text)
{
    std::memset(name, 0, kNameSize);
    std::memcpy(name, text.data(), std::min<size_t>(text.size(), kNameSize));
}

CImageDirectory::CImageDirectory(int32_t capacity)
    : entries(std::make_unique<CDirectoryEntry[]>(std::max(capacity, 0))), capacity(std::max(capacity, 0))
{}

CImageDirectory::~CImageDirectory() = default;

bool CImageDirectory::AddEntry(const CDirectoryEntry& entry)
{
    if (count >= capacity)
        return false;
    entries[count++] = entry;
    return true;
}

bool CImageDirectory::ReadFile(const char* path)
{
    os::File* file = CFileAccess::OpenFile(path, "rb");
    if (!file)
        return false;
    uint8_t bytes[kEntrySize];
    CDirectoryEntry entry;
    while (count < capacity && CFileAccess::Read(file, bytes, kEntrySize) == kEntrySize) {
        ReadEntry(bytes, entry);
        AddEntry(entry);
    }
    CFileAccess::CloseFile(file);
    return true;
}

bool CImageDirectory::WriteFile(const char* path) const
{
    os::File* file = CFileAccess::OpenFileForWriting(path);
    if (!file)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * kEntrySize);
    for (int32_t i = 0; i < count; ++i)
        WriteEntry(entries[i], bytes.data() + static_cast<size_t>(i) * kEntrySize);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const bool written = CFileAccess::Write(file, bytes.data(), size) == size;
    const bool closed = CFileAccess::CloseFile(file) == 0;
    return written && closed;
}

bool CImageDirectory::FindEntry(const char* name, uint32_t& outSector, uint32_t& outSizeInSectors) const
{
    if (!name)
        return false;
    const std::string_view wanted(name);
    for (int32_t i = 0; i < count; ++i) {
        if (EqualIgnoringCase(entries[i].GetName(), wanted)) {
            outSector = entries[i].sector;
            outSizeInSectors = entries[i].sizeInSectors;
            return true;
        }
    }
    return false;
}

const CDirectoryEntry* CImageDirectory::GetEntry(int32_t i) const
{
    return (i >= 0 && i < count) ? &entries[i] : nullptr;
}

void CImageDirectory::ReadEntry(const uint8_t* bytes, CDirectoryEntry& entry)
{
    entry.sector = ReadUint32(bytes + 0);
    entry.sizeInSectors = ReadUint32(bytes + 4);
    std::memcpy(entry.name, bytes + 8, CDirectoryEntry::kNameSize);
}

void CImageDirectory::WriteEntry(const CDirectoryEntry& entry, uint8_t* bytes)
{
    WriteUint32(entry.sector, bytes + 0);
    WriteUint32(entry.sizeInSectors, bytes + 4);
    std::memcpy(bytes + 8, entry.name, CDirectoryEntry::kNameSize);
}
