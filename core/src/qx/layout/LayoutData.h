#pragma once
// The engine's one store of 2D screen descriptions, read from the layout
// database "/published/layoutdata/layouts.xml.sb": the layouts by id, the
// named colours and, through the font library it owns, the fonts and font
// styles of the texts.
//
// Every caller that asks for a layout id gets the same stored Layout, so a
// change one screen makes is seen by the next user of that id. Ids of
// layouts, colours and font styles are compared exactly (case-sensitive).
//
// Loading reads the whole file into fresh tables and puts them in place
// only once the file has read as a database, so a failed load leaves the
// store as it was. Sub-layouts that would lead back into a layout that
// contains them are cut at load (with a line on "layout"), so drawing and
// searching a stored layout always end. Damaged records (a field of the
// wrong kind, an entity type that is no kind word) are skipped or read as
// their defaults with a line on "layout".
//
// Threads: no lock. One thread fills it (the start-up task calls Load before
// any screen exists) and hands it over; from then on only the game thread
// calls it.

#include <memory>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/layout/CaseTransform.h"

namespace qx {
namespace layout {

class FontDescription;
class FontLibrary;
class Layout;

class LayoutData {
public:
    using LayoutMap = orvostl::hash_map<String, boost::shared_ptr<Layout>, StringHash>;
    using ColorMap = orvostl::hash_map<String, Color, StringHash>;

    // Made empty on the first call and deleted by the ordered system
    // shutdown (or at exit when that never ran); null after the shutdown,
    // never made again.
    static LayoutData* GetInstance();

    // An empty store. The game uses the one instance; tests make their own.
    LayoutData();
    ~LayoutData();
    LayoutData(const LayoutData&) = delete;
    LayoutData& operator=(const LayoutData&) = delete;

    // Reads the database at the virtual path; fonts files are looked for in
    // fontFolder. True when it read as a database. False (with a log line)
    // when the file is missing or damaged: then nothing has changed. A
    // second load replaces every layout, font and style; colours of the
    // earlier load stay unless the new file redefines them.
    bool Load(const String& path, const String& fontFolder);

    // The stored layout, the same object for every caller; null when the
    // file has none of that id (an empty entry is kept for the id, so a
    // sub-layout loaded later cannot make it appear).
    boost::shared_ptr<Layout> GetLayout(const String& id);
    // The colour stored under the id, else opaque white.
    const Color& GetColorByID(const String& id) const;
    // The font style of that id; an id without one gets a default style (no
    // font, white) added under it. Valid until the next Load.
    FontDescription& GetFontDescription(const String& id);
    FontLibrary& GetFontLibrary() { return *m_FontLibrary; }

    // Marks the display string of every text stale, in every stored layout
    // and in every layout reached through their sub-layouts (private copies
    // made by SubLayout::CloneReferencedLayout included), so that each text
    // looks its string up again in the current language when next drawn.
    void ClearCachedStrings();

    // The case-word search: "UPPERCASE" anywhere in the word gives
    // UPPERCASE, else "LOWERCASE", else "MIXEDCASE", else NONE.
    static CaseTransform GetCaseTransformFromString(const String& word);

    const LayoutMap& GetLayouts() const { return m_Layouts; }
    const ColorMap& GetColors() const { return m_Colors; }

private:
    class Loader;

    Color m_DefaultColor;
    LayoutMap m_Layouts;
    ColorMap m_Colors;
    // Always set; a load builds a new library and swaps it in whole.
    std::unique_ptr<FontLibrary> m_FontLibrary;
};

}  // namespace layout
}  // namespace qx
