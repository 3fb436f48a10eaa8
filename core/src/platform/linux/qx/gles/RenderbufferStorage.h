#pragma once
// What every surface of our hosts does with the GL view's colour buffer:
// the pixel size a surface of points at a scale has, storage of that size
// for the bound render buffer, and reading the bound frame buffer back.
// The callers' name goes into the log lines.

#include <cstdint>
#include <vector>

#include "platform/linux/qx/gles/GLESSurface.h"

namespace qx {
namespace gles {

// Far above any screen, and low enough that width * height * 4 bytes of a
// read-back always fits.
constexpr float kMaxSurfacePixelSide = 16384.0f;

// True for a finite positive number.
bool IsUsableSurfaceValue(float value);
// Points times scale, toward zero; 0 when either is unusable or the result
// is below 1 or above kMaxSurfacePixelSide.
int SurfacePixelSize(float points, float scale);

// With the context current: gives the bound render buffer storage of the
// size in the format. False (with a log line) when nothing is bound or the
// driver gave other storage.
bool AllocateColourStorage(const char* who, GLESSurface::ColorFormat format, int width, int height);

// With the context current: reads the bound, complete frame buffer at the
// size of the bound render buffer, RGBA bottom row first, tightly packed
// whatever pack alignment was set (which is put back). False (with a log
// line) when there is nothing to read.
bool ReadBoundFrame(const char* who, int& width, int& height, std::vector<uint8_t>& rgbaBottomUp);
// The same checks, and the size ReadBoundFrame would read, without reading.
bool BoundFrameSize(const char* who, int& width, int& height);

}  // namespace gles
}  // namespace qx
