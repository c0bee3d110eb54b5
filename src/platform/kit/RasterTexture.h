// Texture rasters as the device draws them: each raster the kit draws with gets a device texture
// holding its pixels in a format the device takes (palettes and block-compressed levels are
// expanded to 32 bits), made again whenever the raster's pixels changed. While texture
// mipmapping is switched off (SetTextureMipmapping) a texture is made of the raster's first
// level alone.
#pragma once

#include "platform/kit/DeviceTexture.h"

namespace kit {

struct Raster;

// The device texture of a texture raster, brought up to date with its pixels; null for a raster
// without pixels (camera and z rasters) or one that cannot be converted.
const DeviceTexture* RasterDeviceTexture(Raster* raster);
// Drops the raster's device texture (a raster being destroyed calls it).
void ForgetRasterTexture(const Raster* raster);
// Device textures held for rasters.
int RasterTextureCount();

// ---- raster contexts ----
// The raster that raster drawing goes to, as a stack. Only copies of the frame being drawn into a
// camera-texture raster are made: push the camera-texture raster, RasterRenderFast the camera's
// frame-buffer raster, pop.
bool RasterPushContext(Raster* raster);
bool RasterPopContext();
// Copies `source` into the current context raster at (x, y). False (nothing copied) unless the
// source is a camera raster while a camera update is open and the context is a camera-texture
// raster.
bool RasterRenderFast(Raster* source, int x, int y);

// Brings the texture of the texture raster render state up to date with the raster's pixels.
void RefreshRasterTexture();

}  // namespace kit
