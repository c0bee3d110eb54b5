// The rebuilt texture archive: every dictionary of the archives read as this video card has it,
// written into "models\txd.img" with its directory, and the screens shown while that goes on.
#include <cstdint>
#include <cstdio>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/InputBindings.h"
#include "core/Pad.h"
#include "core/PadState.h"
#include "loading/ImageDirectory.h"
#include "loading/ImagePosition.h"
#include "loading/LoadingScreen.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VideoCaps.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"
#include "platform/os/Os.h"

namespace {

constexpr const char* kArchiveTemp = "models\\txd.img.tmp";
constexpr const char* kDirectoryTemp = "models\\txd.dir.tmp";
constexpr const char* kProgressKey = "CVT_MSG";
constexpr uint32_t kProgressFrameMs = 33;  // at most 30 progress frames a second
constexpr const char* kWriteErrorKey = "CVT_ERR";
constexpr uint8_t kLoadFlags = STREAMFLAGS_KEPT | STREAMFLAGS_KEEP_REQUEST;

// Reads the slot's dictionary out of the archive that holds it, converted for the card as it is
// read; the slot holds it afterwards unless it could not be read.
void LoadDictionaryNow(int32_t slot)
{
    CModelStreamer::QueueModelLoad(CModelStreamer::kFirstDictionaryId + slot, kLoadFlags);
    CModelStreamer::StartChannelRead(0);
    CModelStreamer::FinishChannelReads();
}

// Writes the dictionary at the archive's position and pads it with zeros to the next sector;
// the directory entry it makes is `entry`. False when anything could not be written.
bool WriteDictionaryEntry(kit::Stream& archive, const kit::TexDictionary* dictionary, const char* slotName,
                          CDirectoryEntry& entry)
{
    const size_t start = archive.Position();
    // The dictionary is put together in memory and goes into the archive in one write: written
    // straight into the file, each chunk size filled in afterwards would move the file back and
    // forth, every move handing what the file had buffered to the system. It is handed over
    // whole before its padding, so that a disc that cannot take it fails here as before.
    kit::Stream* bytes = kit::Stream::OpenMemoryWrite();
    const bool made = kit::TexDictionaryStreamWrite(dictionary, *bytes) && !bytes->Failed();
    const bool written =
        made && archive.Write(bytes->WrittenBytes().data(), bytes->WrittenBytes().size()) && archive.Flush();
    kit::Stream::Close(bytes);
    if (!written)
        return false;
    const size_t length = archive.Position() - start;
    size_t sectors = length / kImageSectorSize;
    if (length % kImageSectorSize != 0) {
        if (!archive.WriteZeros(kImageSectorSize - length % kImageSectorSize))
            return false;
        ++sectors;
    }
    entry.sector = static_cast<uint32_t>(start / kImageSectorSize);
    entry.sizeInSectors = static_cast<uint32_t>(sectors);
    char name[TexDictionarySlot::kNameSize + 4];
    std::snprintf(name, sizeof name, "%s.txd", slotName);
    entry.SetName(name);
    return true;
}

// The new files take the places of the old ones: the archive, then its directory. When the
// directory cannot follow, the new archive goes again, so that no archive is left beside a
// directory that is not its own (without an archive the next level load rebuilds it).
bool PutFilesInPlace()
{
    if (!CFileAccess::RenameFile(kArchiveTemp, CModelStreamer::kRebuiltArchive))
        return false;
    if (CFileAccess::RenameFile(kDirectoryTemp, CModelStreamer::kRebuiltDirectory))
        return true;
    CFileAccess::RemoveFile(CModelStreamer::kRebuiltArchive);
    return false;
}

void RemoveTempFiles()
{
    CFileAccess::RemoveFile(kArchiveTemp);
    CFileAccess::RemoveFile(kDirectoryTemp);
}

}  // namespace

bool CModelStreamer::RebuildTextureArchive()
{
    CImageDirectory directory(kNumDictionaryIds);
    CancelAllRequests();

    kit::Stream* archive = kit::Stream::OpenFile(kArchiveTemp, kit::StreamAccess::Write);
    if (!archive) {
        // A game folder that cannot be written (an installed one, say): the game goes on with the
        // dictionaries of the other archives.
        TraceMessage("%s cannot be created; the texture dictionaries stay in their archives\n", kRebuiltArchive);
        return false;
    }

    // Progress is shown for the slots that hold a dictionary, at most a frame each 1/30 s: a frame
    // for each of the 850 slots, the empty ones among them, made the first start wait for them.
    bool shown = false;
    uint32_t shownAt = 0;
    for (int32_t slot = 0; slot < kNumDictionaryIds; ++slot) {
        const int32_t id = kFirstDictionaryId + slot;
        const char* slotName = CTexDictionaryStore::GetSlotName(slot);
        if (!slotName || !HasImagePosition(id))
            continue;
        const uint32_t now = os::GetMillisecondTime();
        if (!shown || now - shownAt >= kProgressFrameMs) {
            ShowConversionProgress(slot, kNumDictionaryIds, kProgressKey);
            shown = true;
            shownAt = now;
        }
        LoadDictionaryNow(slot);
        // A dictionary that could not be read is left out; it is read from its own archive then.
        if (const kit::TexDictionary* dictionary = CTexDictionaryStore::GetDictionary(slot)) {
            CDirectoryEntry entry;
            if (!WriteDictionaryEntry(*archive, dictionary, slotName, entry)) {
                TraceMessage("%s.txd cannot be written into %s\n", slotName, kRebuiltArchive);
                kit::Stream::Close(archive);
                RemoveTempFiles();
                UnloadModel(id);
                ShowConversionError(slot, kNumDictionaryIds, kWriteErrorKey);
                return false;
            }
            directory.AddEntry(entry);
            UnloadModel(id);
        }
        CancelAllRequests();
    }

    // What was still buffered goes out as the archive closes, and that can fail as well.
    const bool archiveWritten = kit::Stream::Close(archive);
    if (!archiveWritten || !directory.WriteFile(kDirectoryTemp) || !PutFilesInPlace()) {
        TraceMessage("%s and %s cannot be written\n", kRebuiltArchive, kRebuiltDirectory);
        RemoveTempFiles();
        ShowConversionError(kNumDictionaryIds, kNumDictionaryIds, kWriteErrorKey);
        return false;
    }
    CVideoCaps::Write();
    return true;
}

void CModelStreamer::ShowConversionProgress(int32_t done, int32_t total, const char* textKey)
{
    CLoadingScreen::ProcessMessages();
    CLoadingScreen::ShowConversion(done, total, textKey);
}

void CModelStreamer::ShowConversionError(int32_t done, int32_t total, const char* textKey)
{
    while (!CLoadingScreen::IsQuitting()) {
        const uint32_t start = os::GetMillisecondTime();
        ShowConversionProgress(done, total, textKey);
        CPad::UpdatePads();
        if (CInputBindings::IsKeyJustDown(KEY_ESC))
            break;
        // The screen waits for the player: at most a frame each 1/30 s, the processor given back
        // between them (a message ends the wait at once).
        const uint32_t spent = os::GetMillisecondTime() - start;
        if (spent < kProgressFrameMs)
            os::WaitMessage(static_cast<int>(kProgressFrameMs - spent));
    }
    CLoadingScreen::Show(nullptr, nullptr, nullptr);
    CLoadingScreen::Quit();
}
