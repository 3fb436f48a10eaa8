#include "qx/layout/FontLibrary.h"

#include <cmath>
#include <cstdint>
#include <ostream>

#include "qx/IInputStream.h"
#include "qx/Path.h"
#include "qx/VFS.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/LayoutLog.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/TypeConversion.h"

namespace qx {
namespace layout {

namespace {

const wchar_t* const kFontsKey = L"fonts";
const wchar_t* const kFontDescriptionsKey = L"fontdescriptions";

// Where a record sits in the file, for log lines: fonts[2].
struct RecordPlace {
    const wchar_t* array;
    int index;
};

std::ostream& operator<<(std::ostream& out, const RecordPlace& place)
{
    return out << String(place.array) << "[" << place.index << "]";
}

bool HasKey(const serialization::Object& record, const wchar_t* key)
{
    return record.GetFieldType(key).GetKind() != serialization::FieldType::None;
}

// The field converted to T; the default when the key is missing (which the
// format allows) or holds a kind that does not convert (which it does not,
// so that gets a line).
template <class T>
T ReadField(const serialization::Object& record, const wchar_t* key, const T& defaultValue, const RecordPlace& place)
{
    const serialization::FieldType type = record.GetFieldType(key);
    if (type.GetKind() == serialization::FieldType::None)
        return defaultValue;
    const uint8_t* storage = record.GetData(key);
    T value = defaultValue;
    if (storage && serialization::internal::TypeConversion::Read(record.GetDatabase(), record.GetObjectIndex(),
                                                                 record.GetOffset(), storage, type, value))
        return value;
    QX_LOG(traceLayout) << "FontLibrary: " << place << " \"" << String(key) << "\" is of kind " << type.GetKind()
                        << ", which does not convert; the default stands\n";
    return defaultValue;
}

// The array under the key; an empty one when the key is missing, and also,
// with a line, when it holds something else.
serialization::Array ReadArray(const serialization::Object& root, const wchar_t* key)
{
    if (!HasKey(root, key))
        return serialization::Array();
    const serialization::Array array = root.Get<serialization::Array>(key);
    if (array.IsNull())
        QX_LOG(traceLayout) << "FontLibrary: \"" << String(key) << "\" is no array; no records read\n";
    return array;
}

// A 32-bit value with alpha in bits 31 to 24, then red, green and blue.
Color ColorFromARGB(int argb)
{
    const uint32_t bits = static_cast<uint32_t>(argb);
    return Color(static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits),
                 static_cast<uint8_t>(bits >> 24));
}

// True when making `font` fall back to `fallback` would close a loop: the
// fallback's own chain leads back to the font, or already runs in a circle
// of its own (fonts given fallbacks elsewhere).
bool WouldLoop(const IFont* font, const boost::shared_ptr<IFont>& fallback)
{
    orvostl::vector<const IFont*> seen;
    for (boost::shared_ptr<IFont> link = fallback; link; link = link->GetFallback()) {
        if (link.get() == font)
            return true;
        for (const IFont* earlier : seen) {
            if (earlier == link.get())
                return true;
        }
        seen.push_back(link.get());
    }
    return false;
}

}  // namespace

FontLibrary::FontLibrary() {}

void FontLibrary::Load(serialization::Object& root, const String& fontFolder)
{
    if (root.IsNull()) {
        QX_LOG(traceLayout) << "FontLibrary: no root object; no fonts read\n";
        return;
    }
    const serialization::Array fonts = ReadArray(root, kFontsKey);
    for (int i = 0; i < fonts.Size(); ++i)
        InternalLoadFont(fonts.Get<serialization::Object>(i), i, fontFolder);
    const serialization::Array descriptions = ReadArray(root, kFontDescriptionsKey);
    for (int i = 0; i < descriptions.Size(); ++i)
        InternalLoadFontDescription(descriptions.Get<serialization::Object>(i), i);
}

void FontLibrary::InternalLoadFont(const serialization::Object& record, int index, const String& fontFolder)
{
    const RecordPlace place = {kFontsKey, index};
    // Every record takes its place, a font or not, so that the indexes of
    // the styles still name the records they were written for.
    boost::shared_ptr<IFont>& font = *m_Fonts.insert(m_Fonts.end(), boost::shared_ptr<IFont>());
    if (record.IsNull()) {
        QX_LOG(traceLayout) << "FontLibrary: " << place << " is no record; no font\n";
        return;
    }
    const float size = ReadField<float>(record, L"size", 0.0f, place);
    const String fileName = ReadField<String>(record, L"fileName", String(), place);
    const String face = ReadField<String>(record, L"face", String(), place);
    if (!(std::isfinite(size) && size > 0.0f)) {
        QX_LOG(traceLayout) << "FontLibrary: " << place << " size " << size << " is no positive number; no font\n";
        return;
    }
    if (fileName.empty()) {
        if (face.empty())
            QX_LOG(traceLayout) << "FontLibrary: " << place
                                << " names neither a file nor a face; the platform's nearest face stands in\n";
        font = IFont::CreatePlatformFont(face, size);
        if (!font)
            QX_LOG(traceLayout) << "FontLibrary: " << place << " no platform font \"" << face << "\"\n";
        return;
    }
    const String path = Path::Join(fontFolder, fileName);
    VFS* vfs = VFS::GetVFS();
    InputStreamPtr stream = vfs ? vfs->OpenInputStream(path) : InputStreamPtr();
    if (!stream) {
        QX_LOG(traceLayout) << "FontLibrary: " << place << " cannot open " << path << "; no font\n";
        return;
    }
    font = IFont::CreateFontFromStream(*stream, size);
    if (!font)
        QX_LOG(traceLayout) << "FontLibrary: " << place << " " << path << " does not read as a font; no font\n";
}

void FontLibrary::InternalLoadFontDescription(const serialization::Object& record, int index)
{
    const RecordPlace place = {kFontDescriptionsKey, index};
    if (record.IsNull()) {
        QX_LOG(traceLayout) << "FontLibrary: " << place << " is no record; skipped\n";
        return;
    }
    if (!HasKey(record, L"descriptionId"))
        QX_LOG(traceLayout) << "FontLibrary: " << place << " has no \"descriptionId\"; stored under the empty id\n";
    const String id = ReadField<String>(record, L"descriptionId", String(), place);
    FontDescription description;
    description.color = ColorFromARGB(ReadField<int>(record, L"argb", 0, place));
    description.useDropShadow = ReadField<int>(record, L"useDropShadow", 0, place) != 0;
    description.dropShadowColor = ColorFromARGB(ReadField<int>(record, L"dropShadowColor", 0, place));
    description.dropShadowXOffset = static_cast<float>(ReadField<int>(record, L"dropShadowXOffset", 0, place));
    description.dropShadowYOffset = static_cast<float>(ReadField<int>(record, L"dropShadowYOffset", 0, place));
    description.caseTransform = LayoutData::GetCaseTransformFromString(ReadField<String>(record, L"caseTransform", String(), place));
    const int fontIndex = ReadField<int>(record, L"fontIndex", 0, place);
    const bool fallbackGiven = HasKey(record, L"fallbackFontIndex");
    const int fallbackIndex = ReadField<int>(record, L"fallbackFontIndex", 0, place);

    description.font = InternalFontAt(fontIndex, id, "fontIndex");
    InternalSetFallback(fontIndex, fallbackIndex, fallbackGiven, id);
    m_FontDescriptions[id] = description;
}

boost::shared_ptr<IFont> FontLibrary::InternalFontAt(int index, const String& styleId, const char* key) const
{
    if (index >= 0 && index < static_cast<int>(m_Fonts.size()))
        return m_Fonts[static_cast<size_t>(index)];
    QX_LOG(traceLayout) << "FontLibrary: style \"" << styleId << "\" " << key << " " << index << " is outside the "
                        << m_Fonts.size() << " fonts\n";
    return boost::shared_ptr<IFont>();
}

void FontLibrary::InternalSetFallback(int fontIndex, int fallbackIndex, bool fallbackGiven, const String& styleId)
{
    // A negative index leaves the font's fallback as it was.
    if (fallbackIndex < 0)
        return;
    // An index outside the list was reported with the style's font.
    if (fontIndex < 0 || fontIndex >= static_cast<int>(m_Fonts.size()))
        return;
    const boost::shared_ptr<IFont>& font = m_Fonts[static_cast<size_t>(fontIndex)];
    if (!font)
        return;
    if (fallbackIndex >= static_cast<int>(m_Fonts.size())) {
        InternalFontAt(fallbackIndex, styleId, "fallbackFontIndex");
        return;
    }
    const boost::shared_ptr<IFont>& fallback = m_Fonts[static_cast<size_t>(fallbackIndex)];
    if (WouldLoop(font.get(), fallback)) {
        // Styles of the first font without a fallback of their own ask for
        // it to fall back to itself; that is the format's default, not a
        // mistake in the file.
        if (fallbackGiven || fallbackIndex != fontIndex)
            QX_LOG(traceLayout) << "FontLibrary: style \"" << styleId << "\" font " << fontIndex
                                << " falling back to font " << fallbackIndex << " would loop; fallback not set\n";
        return;
    }
    font->SetFallback(fallback);
}

FontDescription& FontLibrary::GetFontDescripton(const String& id)
{
    return m_FontDescriptions[id];
}

void FontLibrary::Clear()
{
    m_Fonts.clear();
    m_FontDescriptions.clear();
}

}  // namespace layout
}  // namespace qx
