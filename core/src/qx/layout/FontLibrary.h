#pragma once
// The fonts of the 2D interface and the named font styles that texts refer
// to, read from the "fonts" and "fontdescriptions" arrays of the layout
// database. A font is a platform font asked for by face name, or a TrueType
// file of the font folder; both come from the platform's font factory at the
// point size the file gives.
//
// Fonts keep the index of their record in "fonts", so an entry is null for a
// record that gave no font (a file that does not open or does not read as a
// font, a size that is not a positive number): styles refer to fonts by that
// index. A style naming a font outside the list gets no font, and a fallback
// that would lead a font back to itself, directly or through other fonts, is
// not set: a missing character must not send a lookup round a loop. Such
// records, and fields of a kind that does not convert, get a line on the
// "layout" channel and the defaults of their fields.
//
// Threads: no lock. The layout database loads it on the start-up task's
// thread and hands it over whole; afterwards only the game thread uses it.

#include <boost/shared_ptr.hpp>

#include "qx/IFont.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/layout/FontDescription.h"

namespace qx {

namespace serialization {
class Object;
}  // namespace serialization

namespace layout {

class FontLibrary {
public:
    using FontList = orvostl::vector<boost::shared_ptr<IFont>>;
    using DescriptionMap = orvostl::hash_map<String, FontDescription, StringHash>;

    FontLibrary();

    // Reads the root's "fonts" and "fontdescriptions" arrays; font files are
    // looked for in fontFolder through the virtual file system. Fonts are
    // appended and styles added or replaced: the owner calls Clear first.
    void Load(serialization::Object& root, const String& fontFolder);

    // The style stored under the id (exact, case-sensitive match). An id
    // without one first gets a default style stored under it, so later calls
    // return the same entry. The reference stays valid until Clear.
    FontDescription& GetFontDescripton(const String& id);

    // Lets go of every font and removes every style. Fonts still held by a
    // text, a copied style or another font's fallback live on.
    void Clear();

    const FontList& GetFonts() const { return m_Fonts; }
    const DescriptionMap& GetFontDescriptions() const { return m_FontDescriptions; }

private:
    void InternalLoadFont(const serialization::Object& record, int index, const String& fontFolder);
    void InternalLoadFontDescription(const serialization::Object& record, int index);
    // The font of the record's index, or null (with a line naming the style)
    // for an index outside the list.
    boost::shared_ptr<IFont> InternalFontAt(int index, const String& styleId, const char* key) const;
    void InternalSetFallback(int fontIndex, int fallbackIndex, bool fallbackGiven, const String& styleId);

    FontList m_Fonts;
    DescriptionMap m_FontDescriptions;
};

}  // namespace layout
}  // namespace qx
