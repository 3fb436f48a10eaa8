#pragma once
// Engine colours, rectangles and fonts into the platform's values and back,
// for the platform-facing code of the Linux build.

#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/PlatformTypes.h"
#include "qx/BaseRectangle.h"
#include "qx/Color.h"

namespace qx {

class IFont;

// The one device-RGB colour space, made on first use (from any thread) and
// kept for the program's life.
const PlatformColorSpace& GetDeviceRGBColorSpace();

// Each channel byte times 1/255, in the shared device-RGB space.
PlatformColor ColorToCGColor(const Color& color);
// The same four components: this build has one platform colour type.
PlatformColor ColorToUIColor(const Color& color);

// Each value truncated toward zero. A value that is not a number or does not
// fit an int gives the empty rectangle (0, 0, 0, 0), with a log line.
BaseRectangle<int> RectangleFromCGRect(const PlatformRect& rect);
PlatformRect RectangleToCGRect(const BaseRectangle<int>& rect);

// The system font behind a font that has one (an IPlatformFontSource);
// otherwise, also for an empty pointer or a font loaded from a file,
// "Helvetica" at 12 points.
PlatformFont FontToUIFont(const boost::shared_ptr<IFont>& font);

}  // namespace qx
