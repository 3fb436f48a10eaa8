#pragma once
// One load of the layout database, kept apart from the store: every table is
// built fresh here and handed to LayoutData only when the whole file has
// been read, so a file that fails leaves the store untouched.
//
// Records are read as the format describes them; a field of a kind that
// does not convert, a non-finite number, an array element that is no object
// or an entity type that is no kind word is read as its default or skipped,
// with one line on "layout" naming where it was found.

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/layout/LayoutData.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"

namespace qx {
namespace layout {

class AbstractText;
class Entity;

// Where a record sits in the file, for the log lines.
struct RecordPlace {
    const char* what;      // "colour", "layout", "entity", "vertex"
    int index;
    const String* layout;  // the layout id an entity or vertex belongs to, or null
    int entity;            // a vertex's entity index, or -1
};

class LayoutData::Loader {
public:
    // Colours of an earlier load stay unless the file redefines them, so the
    // new table starts as a copy of the old one.
    Loader(const String& path, const ColorMap& previousColors);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Fills the tables from a loaded database's root.
    void Read(serialization::Object root, const String& fontFolder);

    LayoutMap layouts;
    ColorMap colors;
    std::unique_ptr<FontLibrary> fonts;

    // Readers of one key: the default when the key is absent; the default
    // and a log line when it holds something that does not convert.
    String ReadString(const serialization::Object& record, const wchar_t* key, const RecordPlace& where) const;
    int ReadInt(const serialization::Object& record, const wchar_t* key, int fallback, const RecordPlace& where) const;
    // A NaN or an infinity reads as the default too.
    float ReadFloat(const serialization::Object& record, const wchar_t* key, const RecordPlace& where) const;
    bool ReadBool(const serialization::Object& record, const wchar_t* key, bool fallback, const RecordPlace& where) const;
    // Null (so no records) when absent or not an array.
    serialization::Array ReadArray(const serialization::Object& record, const wchar_t* key, const RecordPlace& where) const;
    // Element i of an array of records; null, with a log line, when it is no
    // object.
    serialization::Object ReadElement(const serialization::Array& array, int i, const RecordPlace& where) const;

    // The text kinds ("TEXT", "WRAPTEXT", "MUTABLETEXT", "MUTABLEWRAPTEXT")
    // with their own keys read; null for any other type word.
    boost::shared_ptr<AbstractText> MakeText(const String& type, const serialization::Object& record,
                                             const RecordPlace& where) const;

private:
    void ReadColors(const serialization::Array& records);
    void ReadLayouts(const serialization::Array& records);
    // Null (with a log line) for a type that is no kind word.
    boost::shared_ptr<Entity> MakeEntity(const serialization::Object& record, const RecordPlace& where);
    boost::shared_ptr<Layout> FindOrAddEmpty(const String& id);
    // Drops every sub-layout reference that leads back into a layout that
    // contains it, so each stored layout is a tree of layouts again.
    void CutCycles();

    String m_Path;
    // The stored layout of each layout record, in file order.
    std::vector<boost::shared_ptr<Layout>> m_Order;
};

// The 32-bit colours of the file: alpha in bits 31 to 24, red 23 to 16,
// green 15 to 8, blue 7 to 0.
Color ColorFromARGB(uint32_t argb);

}  // namespace layout
}  // namespace qx
