#pragma once
// What a font backed by a system font offers besides qx::IFont: the system
// font itself. Platform-facing code that needs a system font for an engine
// font (FontToUIFont) asks for this side of it at run time.

#include "platform/linux/qx/PlatformTypes.h"

namespace qx {

class IPlatformFontSource {
public:
    virtual ~IPlatformFontSource() {}
    virtual PlatformFont GetPlatformFont() const = 0;
};

}  // namespace qx
