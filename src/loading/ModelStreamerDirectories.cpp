// Filling the streaming records from the directories of the open image archives.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "loading/CdStream.h"
#include "loading/ImageDirectory.h"
#include "loading/ImagePosition.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/ModelStreamerInternal.h"
#include "loading/TexDictionaryStore.h"

using namespace streaming;

void CModelStreamer::ReadImageDirectories()
{
    firstImageSectors = static_cast<int32_t>(CdStream::GetImageFileSize() / kImageSectorSize);
    for (int32_t image = CdStream::GetImageCount() - 1; image >= 0; image--) {
        const char* imageName = CdStream::GetImageName(image);
        if (!imageName)
            continue;
        // The directory has the archive's name with the three characters after its last "."
        // replaced by "DIR".
        std::string dirPath = imageName;
        size_t dot = dirPath.rfind('.');
        if (dot == std::string::npos)
            continue;
        dirPath.resize(dot + 1);
        dirPath += "DIR";
        ReadImageDirectory(dirPath.c_str(), image);
    }
}

namespace {

// The longest entry a record holds: an even number, so the buffer's rounding keeps it in range.
constexpr int64_t kMaxEntrySectors = INT32_MAX - 1;

// Sets the record's entry and chains it after the previous one; false when the record already
// has an entry or the sector does not fit a position code (both leave the record as it is).
bool ClaimEntry(int32_t id, int32_t image, const CDirectoryEntry& entry, int32_t& previous)
{
    CStreamingRecord& record = CModelStreamer::records[id];
    uint32_t position = 0;
    if (record.HasEntry() || !MakeImagePosition(image, entry.sector, position))
        return false;
    record.position = static_cast<int32_t>(position);
    record.sizeInSectors = static_cast<int32_t>(entry.sizeInSectors);
    if (previous >= 0)
        CModelStreamer::records[previous].nextOnImage = static_cast<int16_t>(id);
    previous = id;
    return true;
}

}  // namespace

void CModelStreamer::ReadImageDirectory(const char* dirPath, int32_t image)
{
    os::File* file = CFileAccess::OpenFile(dirPath, "rb");
    if (!file)
        return;
    // The archive's length in sectors, its last partial sector counted; kept below the largest
    // record length so that rounding the buffer up to an even count stays in range.
    const int64_t imageBytes = CdStream::GetImageFileSize(image);
    const uint32_t imageSectors = static_cast<uint32_t>(
        std::min<int64_t>((imageBytes + kImageSectorSize - 1) / kImageSectorSize, kMaxEntrySectors));
    int32_t previous = -1;
    uint8_t bytes[CImageDirectory::kEntrySize];
    while (CFileAccess::Read(file, bytes, sizeof(bytes)) == sizeof(bytes)) {
        CDirectoryEntry entry;
        CBoundedReader in(bytes, sizeof(bytes));
        if (!CImageDirectory::ReadEntry(in, entry))
            break;
        // The name ends at its first "." (or at the end of its field); the extension follows it.
        char name[CDirectoryEntry::kNameSize + 1] = {};
        std::string_view full = entry.GetName();
        std::memcpy(name, full.data(), full.size());
        std::string_view extension;
        if (char* dot = std::strchr(name, '.')) {
            *dot = '\0';
            extension = std::string_view(dot + 1);
        }

        // A length its own archive cannot hold belongs to a damaged directory: the entry could
        // never be read, and it would size the streaming buffer past any need.
        if (entry.sizeInSectors > imageSectors) {
            TraceMessage("%s is longer than its archive in %s\n", name, dirPath);
            previous = -1;
            continue;
        }
        if (static_cast<int32_t>(entry.sizeInSectors) > largestEntrySectors)
            largestEntrySectors = static_cast<int32_t>(entry.sizeInSectors);

        if (extension == "DFF" || extension == "dff") {
            int32_t modelId = -1;
            if (!CModelInfoStore::FindByName(name, &modelId)) {
                CDirectoryEntry side = entry;
                side.SetName(name);
                if (sideDirectory)
                    sideDirectory->AddEntry(side);
                previous = -1;
            } else if (records[modelId].HasEntry()) {
                TraceMessage("%s appears more than once in %s\n", name, dirPath);
                previous = -1;
            } else if (!ClaimEntry(modelId, image, entry, previous)) {
                previous = -1;
            }
        } else if (extension == "TXD" || extension == "txd") {
            int32_t slot = CTexDictionaryStore::FindSlot(name);
            if (slot < 0)
                slot = CTexDictionaryStore::AddSlot(name);
            if (slot < 0 || slot >= kNumDictionaryIds) {
                previous = -1;
                continue;
            }
            int32_t id = kFirstDictionaryId + slot;
            if (records[id].HasEntry()) {
                TraceMessage("Txd %s appears more than once in %s\n", name, dirPath);
                previous = -1;
            } else if (!ClaimEntry(id, image, entry, previous)) {
                previous = -1;
            }
        } else {
            previous = -1;
        }
    }
    CFileAccess::CloseFile(file);
}
