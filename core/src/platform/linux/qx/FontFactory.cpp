// The Linux build's font factory: system fonts through fontconfig and
// FreeType (FontUIFont), font files through FreeType (FontCGFont).

#include "platform/linux/qx/FontCGFont.h"
#include "platform/linux/qx/FontUIFont.h"
#include "qx/IFont.h"

namespace qx {

namespace {
const wchar_t* const kDefaultFontName = L"Helvetica";
}  // namespace

boost::shared_ptr<IFont> IFont::CreateDefaultFont(float size)
{
    return FontUIFont::Create(kDefaultFontName, size);
}

boost::shared_ptr<IFont> IFont::CreatePlatformFont(const String& name, float size)
{
    return FontUIFont::Create(name, size);
}

boost::shared_ptr<IFont> IFont::CreateFontFromStream(IInputStream& stream, float size)
{
    return FontCGFont::Load(stream, size);
}

}  // namespace qx
