#pragma once
// The environment-map textures of the menus and the showroom, one for the
// police side and one for the racers, and their loader. Each call loads the
// file anew and hands out a texture of its own: the menu swaps maps when the
// chosen car changes, and a texture shared between cars would carry one
// car's texture transform onto the other.
//
// Thread: any; the files come through the 3D loader's object cache, which
// takes its own lock. The path tables are built at start-up and never
// written.

#include "microedition/ReferenceCountedPointer.h"
#include "qx/QXString.h"

namespace m3g {
class Texture2D;
}

namespace zarn {
namespace car {

class HemisphereMapDatabase {
public:
    // [0] the cop map, [1] the racer map.
    static const qx::String s_FrontEndFilePaths[2];
    static const qx::String s_ShowroomFilePaths[2];

    // A new texture of entry 0 (cop) or 1 of its table; null (with a log
    // line) when the file gives no image.
    static midp::ReferenceCountedPointer<m3g::Texture2D> GetFrontEndTexture(bool cop);
    static midp::ReferenceCountedPointer<m3g::Texture2D> GetShowroomTexture(bool cop);
    // The first object of the file as the image of a new additive texture,
    // clamped, nearest between levels and linear within one; null (with a
    // log line) when the file gives no object or the first is no image.
    static midp::ReferenceCountedPointer<m3g::Texture2D> LoadTexture(const qx::String& path);

    HemisphereMapDatabase() = delete;
};

}  // namespace car
}  // namespace zarn
