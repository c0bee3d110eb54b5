/*
 * Tells whether the texture formats the card picks now still match the four values on disk, and
 * stores them anew on request. HaveChanged sets what Read finds against what GetCurrent asks for,
 * while Write asks again and saves the answers. The order of kAskedFormats ties the array, the
 * file and the comparison together.
 */
#include "loading/VideoCaps.h"

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "platform/kit/Raster.h"

const uint32_t CVideoCaps::kAskedFormats[kNumFormats] = {
    kit::RASTER_FORMAT_8888,
    kit::RASTER_FORMAT_888,
    kit::RASTER_FORMAT_1555,
    kit::RASTER_FORMAT_PAL8 | kit::RASTER_FORMAT_8888,
};

namespace {

constexpr const char* kTempFileName = "DATA\\CAPS.DAT.tmp";
constexpr uint32_t kFileSize = CVideoCaps::kNumFormats * 4;

}  // namespace

void CVideoCaps::Read(int32_t& a, int32_t& b, int32_t& c, int32_t& d)
{
    uint8_t bytes[kFileSize] = {};
    uint32_t size = 0;
    if (os::File* file = CFileAccess::OpenFile(kFileName, "rb")) {
        size = CFileAccess::Read(file, bytes, sizeof bytes);
        CFileAccess::CloseFile(file);
    }
    // A value the file is too short to hold reads as missing.
    CBoundedReader in(bytes, size);
    int32_t* values[kNumFormats] = {&a, &b, &c, &d};
    // A file of 10 bytes gives a and b, leaves 2 bytes over, and so sets c and d to -1.
    for (int32_t* value : values)
        *value = in.Remaining() >= 4 ? in.I32() : -1;
}

void CVideoCaps::GetCurrent(int32_t (&formats)[kNumFormats])
{
    for (int32_t i = 0; i < kNumFormats; ++i)
        formats[i] = static_cast<int32_t>(kit::RasterFormatChosen(kit::RASTER_TEXTURE, kAskedFormats[i]));
}

bool CVideoCaps::HaveChanged()
{
    int32_t stored[kNumFormats];
    Read(stored[0], stored[1], stored[2], stored[3]);
    int32_t current[kNumFormats];
    GetCurrent(current);
    // A missing file reads as four -1, so any other answer from the card counts as a change.
    for (int32_t i = 0; i < kNumFormats; ++i)
        if (stored[i] != current[i])
            return true;
    return false;
}

bool CVideoCaps::Write()
{
    int32_t current[kNumFormats];
    GetCurrent(current);
    uint8_t bytes[kFileSize];
    CBoundedWriter out(bytes, sizeof bytes);
    for (int32_t format : current)
        out.I32(format);

    os::File* file = CFileAccess::OpenFileForWriting(kTempFileName);
    // The rename waits for a full write and a successful close, since buffered bytes can still
    // fail to reach the disk at the close.
    const bool written = file && CFileAccess::Write(file, bytes, sizeof bytes) == sizeof bytes;
    const bool closed = file && CFileAccess::CloseFile(file) == 0;
    const bool replaced = written && closed && CFileAccess::RenameFile(kTempFileName, kFileName);
    if (!replaced) {
        if (file)
            CFileAccess::RemoveFile(kTempFileName);
        TraceMessage("%s cannot be written\n", kFileName);
    }
    return replaced;
}
