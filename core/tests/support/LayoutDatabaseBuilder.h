#pragma once
// Builds layout database files from the format's key tables, over
// SbObjectBuilder and independent of the database's writer:
//     root."colors"[i]            "colorId", "argb"
//     root."layouts"[i]           "layoutId", "entities"
//     ...."entities"[k]           "type", "entityName", ... , "vertices"
//     ...."vertices"[v]           "x", "y", "anchorx", "anchory"
//     root."fonts", root."fontdescriptions": records of any fields
// Every key can be given with a value of another kind, or left out, and
// array elements can refer to no record, to match each rule of the reader.
//
//   const std::string file = LayoutDatabaseBuilder()
//                                .Colour("UI_RED", 0xFFFF0000)
//                                .Layout("HUD")
//                                .Entity("FILLRECT", "back", {{"colorId", "UI_RED"}})
//                                .Vertex(0, 0).Vertex(0, 0, 1, 1)
//                                .Build();

#include <cstdint>
#include <string>
#include <vector>

namespace support {

class LayoutDatabaseBuilder {
public:
    // One field of a record: a text, a 32-bit integer or a float.
    struct Value {
        enum Kind { kText, kInt, kFloat };
        Value(const char* s) : kind(kText), text(s) {}
        Value(const std::string& s) : kind(kText), text(s) {}
        Value(int32_t i) : kind(kInt), number(i) {}
        Value(uint32_t u) : kind(kInt), number(static_cast<int32_t>(u)) {}
        Value(float f) : kind(kFloat), real(f) {}

        Kind kind;
        std::string text;
        int32_t number = 0;
        float real = 0.0f;
    };
    struct Field {
        std::string key;
        Value value;
    };
    using Fields = std::vector<Field>;

    // A colour record with both keys, or with the fields given.
    LayoutDatabaseBuilder& Colour(const std::string& id, uint32_t argb);
    LayoutDatabaseBuilder& ColourRecord(const Fields& fields);
    // A layout record; the entities that follow belong to it. Without an
    // "entities" array when noEntities.
    LayoutDatabaseBuilder& Layout(const std::string& id);
    LayoutDatabaseBuilder& LayoutRecord(const Fields& fields, bool noEntities = false);
    // An entity of the last layout: "type", "entityName" (when not empty),
    // then the fields. The vertices that follow belong to it.
    LayoutDatabaseBuilder& Entity(const std::string& type, const std::string& name, const Fields& fields = {});
    // An entity of the last layout with only the fields given.
    LayoutDatabaseBuilder& EntityRecord(const Fields& fields);
    LayoutDatabaseBuilder& Vertex(float x, float y, float anchorX = 0.0f, float anchorY = 0.0f);
    LayoutDatabaseBuilder& VertexRecord(const Fields& fields);
    // Font and font-style records, fields as given.
    LayoutDatabaseBuilder& Font(const Fields& fields);
    LayoutDatabaseBuilder& FontStyle(const Fields& fields);

    // Faults: an element of the last layout's "entities" (of the last
    // entity's "vertices", of "layouts") that refers to no record.
    LayoutDatabaseBuilder& MissingEntity();
    LayoutDatabaseBuilder& MissingVertex();
    LayoutDatabaseBuilder& MissingLayout();
    // A root field in place of (or besides) the arrays: "layouts" as a
    // number, say. An array named here is not written.
    LayoutDatabaseBuilder& RootField(const std::string& key, const Value& value);

    // The whole file, as the in-memory file system stores it.
    std::string Build() const;

private:
    struct VertexRec {
        bool missing;
        Fields fields;
    };
    struct EntityRec {
        bool missing;
        Fields fields;
        std::vector<VertexRec> vertices;
    };
    struct LayoutRec {
        bool missing;
        bool noEntities;
        Fields fields;
        std::vector<EntityRec> entities;
    };

    LayoutRec& LastLayout();
    EntityRec& LastEntity();

    std::vector<Fields> m_Colours;
    std::vector<LayoutRec> m_Layouts;
    std::vector<Fields> m_Fonts;
    std::vector<Fields> m_FontStyles;
    Fields m_RootFields;
};

}  // namespace support
