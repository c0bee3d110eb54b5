/*
 * Reads a shown frame into memory and answers pixel queries from it. Read either stores a complete
 * frame or leaves an empty one, which lets Pixel check only the coordinates.
 */
#include "support/ShownFrame.h"

namespace test {

bool ShownFrame::Show(kit::Camera* camera)
{
    kit::CameraEndUpdate(camera);
    kit::CameraShowRaster(camera, false);
    return Read();
}

bool ShownFrame::Read()
{
    mWidth = mHeight = 0;
    if (!kit::ReadFrame(mPixels, mWidth, mHeight) || mWidth <= 0 || mHeight <= 0 ||
        mPixels.size() < size_t(mWidth) * size_t(mHeight) * 4) {
        mPixels.clear();
        mWidth = mHeight = 0;
        return false;
    }
    return true;
}

kit::Rgba ShownFrame::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return {};
    // Rows lie one after another: at width 640, pixel (2, 1) starts at byte 2568.
    const size_t at = (size_t(y) * size_t(mWidth) + size_t(x)) * 4;
    return {mPixels[at], mPixels[at + 1], mPixels[at + 2], mPixels[at + 3]};
}

}  // namespace test
