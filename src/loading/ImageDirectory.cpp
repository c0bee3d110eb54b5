/*
 * Holds an archive's directory in an array allocated once by the constructor, and converts it to
 * and from its file form. Adding and reading both append behind the entries already held, while a
 * lookup scans from the front, so the earliest of several equal names wins. ReadEntry and
 * WriteEntry handle the same three fields in the same order and must change together.
 */
#include "loading/ImageDirectory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/BoundedBytes.h"
#include "core/FileAccess.h"

namespace {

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
    // The search is bounded by the field because a 24-character name has no terminator to stop at.
    const void* end = std::memchr(name, '\0', kNameSize);
    return std::string_view(name, end ? static_cast<const char*>(end) - name : kNameSize);
}

void CDirectoryEntry::SetName(std::string_view text)
{
    // Zeroing the whole field first terminates shorter names and keeps the tail of an earlier,
    // longer name out of the bytes WriteEntry stores.
    std::memset(name, 0, kNameSize);
    std::memcpy(name, text.data(), std::min<size_t>(text.size(), kNameSize));
}

// A negative capacity becomes 0, which gives a directory that refuses every entry.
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
    // The capacity test comes first, so nothing is read once the directory is full. A 70-byte file
    // yields two entries, and its last 6 bytes are dropped.
    while (count < capacity && CFileAccess::Read(file, bytes, kEntrySize) == kEntrySize) {
        CBoundedReader in(bytes, kEntrySize);
        if (ReadEntry(in, entry))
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
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(count) * kEntrySize);
    CBoundedWriter out(bytes);
    for (int32_t i = 0; i < count; ++i)
        WriteEntry(entries[i], out);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const bool written = CFileAccess::Write(file, bytes.data(), size) == size;
    // The file is closed before the results are combined, so a short write still releases it.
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

bool CImageDirectory::ReadEntry(CBoundedReader& in, CDirectoryEntry& entry)
{
    CBoundedReader fields = in.Sub(kEntrySize);
    // The fields go into a local entry first, so a failed read leaves the caller's entry
    // unchanged.
    CDirectoryEntry read;
    read.sector = fields.U32();
    read.sizeInSectors = fields.U32();
    fields.Bytes(read.name, CDirectoryEntry::kNameSize);
    if (fields.Failed())
        return false;
    entry = read;
    return true;
}

void CImageDirectory::WriteEntry(const CDirectoryEntry& entry, CBoundedWriter& out)
{
    out.U32(entry.sector);
    out.U32(entry.sizeInSectors);
    out.Bytes(entry.name, CDirectoryEntry::kNameSize);
}
