// The pixels of the last frame the kit's device showed, read back for the Backend tests (the kit
// must keep shown frames: kit::KeepShownFrames).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit/Kit.h"

namespace test {

class ShownFrame
{
public:
    // Ends the camera's update, shows what it drew and reads the frame back; false when the frame
    // cannot be read.
    bool Show(kit::Camera* camera);
    // Reads the last shown frame; false (and an empty frame) when the device kept none.
    bool Read();

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // The pixel at column x of row y (row 0 the top); transparent black outside the frame.
    kit::Rgba Pixel(int x, int y) const;

private:
    std::vector<uint8_t> mPixels;  // 4 bytes a pixel: red, green, blue, alpha
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace test
