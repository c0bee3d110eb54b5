// The video card's stored raster formats "DATA\CAPS.DAT", read before the texture archive is used.
#include "FuzzFolder.h"
#include "loading/VideoCaps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder::Get().Write("DATA/CAPS.DAT", data, size);
    int32_t formats[CVideoCaps::kNumFormats];
    CVideoCaps::Read(formats[0], formats[1], formats[2], formats[3]);
    return 0;
}
