#pragma once
// The minimap's textures: the first image of a file through the
// application's object cache, filtered linearly.

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/QXString.h"

namespace qx {
namespace m3g {
class ObjectCache;
}  // namespace m3g
}  // namespace qx

namespace zarn {
namespace minimap {

// The texture of the file's first object taken as an image, with the
// image filter linear (the level filter kept) and, with clamp, clamped at
// both edges. Null, with a log line, when the file holds no image or there
// is no cache (a null cache means the one set below, else the
// application's).
midp::ReferenceCountedPointer<m3g::Texture2D> LoadMinimapTexture(const qx::String& file, bool clamp,
                                                                  qx::m3g::ObjectCache* cache = nullptr);

// The cache the minimap loads through in place of the application's (a
// headless rig's, whose files and images must not outlive it in the
// application's cache); null again to go back to the application's. Game
// thread, before any icon is made.
void SetMinimapObjectCache(qx::m3g::ObjectCache* cache);

}  // namespace minimap
}  // namespace zarn
