/*
 * Collects colours, layouts, fonts and root fields as plain field lists, and turns them into
 * objects only in Build. Entities attach to the last layout and vertices to the last entity of
 * that layout, so the order of calls decides the nesting. Build writes the root fields first, then
 * the arrays whose names they have not taken, each made of records that SbObjectBuilder addresses
 * by integer handles. Since Build is const and starts a new SbObjectBuilder each time, it can be
 * called again after more has been added.
 */
#include "support/LayoutDatabaseBuilder.h"

#include <stdexcept>

#include "support/SbObjectBuilder.h"

namespace support {

namespace {

// The value's kind alone picks the setter, whatever the key is. This is how a test gives a known
// key a value of the wrong kind, such as a text for "argb".
void Put(SbObjectBuilder& db, int object, const LayoutDatabaseBuilder::Field& field)
{
    switch (field.value.kind) {
    case LayoutDatabaseBuilder::Value::kText:
        db.String(object, field.key, field.value.text);
        break;
    case LayoutDatabaseBuilder::Value::kInt:
        db.Int(object, field.key, field.value.number);
        break;
    case LayoutDatabaseBuilder::Value::kFloat:
        db.Float(object, field.key, field.value.real);
        break;
    }
}

int MakeRecord(SbObjectBuilder& db, const std::string& type, const LayoutDatabaseBuilder::Fields& fields)
{
    const int record = db.Record(type);
    for (const auto& field : fields)
        Put(db, record, field);
    return record;
}

// The records are made first because the array is built from their handles. An empty list still
// gives an array, with no elements.
int MakeArray(SbObjectBuilder& db, const std::string& type, const std::vector<LayoutDatabaseBuilder::Fields>& records)
{
    std::vector<int> objects;
    for (const auto& fields : records)
        objects.push_back(MakeRecord(db, type, fields));
    return db.Array(objects);
}

// Tells Build whether a root field has taken an array's name. The match is exact, so a key
// differing only in case does not hold the array back.
bool NamedAtRoot(const LayoutDatabaseBuilder::Fields& root, const std::string& key)
{
    for (const auto& field : root) {
        if (field.key == key)
            return true;
    }
    return false;
}

}  // namespace

LayoutDatabaseBuilder& LayoutDatabaseBuilder::Colour(const std::string& id, uint32_t argb)
{
    // Value stores the unsigned colour as a signed integer with the same bits: 0xFFFF0000 becomes
    // -65536.
    return ColourRecord({{"colorId", id}, {"argb", argb}});
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::ColourRecord(const Fields& fields)
{
    m_Colours.push_back(fields);
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::Layout(const std::string& id)
{
    return LayoutRecord({{"layoutId", id}});
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::LayoutRecord(const Fields& fields, bool noEntities)
{
    m_Layouts.push_back(LayoutRec{false, noEntities, fields, {}});
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::Entity(const std::string& type, const std::string& name,
                                                     const Fields& fields)
{
    // The given fields are appended after these and not merged with them, so naming "type" again
    // yields two fields with that key. EntityRecord is the way to leave "type" out.
    Fields all = {{"type", type}};
    if (!name.empty())
        all.push_back({"entityName", name});
    all.insert(all.end(), fields.begin(), fields.end());
    return EntityRecord(all);
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::EntityRecord(const Fields& fields)
{
    LastLayout().entities.push_back(EntityRec{false, fields, {}});
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::Vertex(float x, float y, float anchorX, float anchorY)
{
    return VertexRecord({{"x", x}, {"y", y}, {"anchorx", anchorX}, {"anchory", anchorY}});
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::VertexRecord(const Fields& fields)
{
    LastEntity().vertices.push_back(VertexRec{false, fields});
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::Font(const Fields& fields)
{
    m_Fonts.push_back(fields);
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::FontStyle(const Fields& fields)
{
    m_FontStyles.push_back(fields);
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::MissingEntity()
{
    // Becomes the last entity, so a Vertex call straight after it throws instead of attaching to
    // the entity before it.
    LastLayout().entities.push_back(EntityRec{true, {}, {}});
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::MissingVertex()
{
    LastEntity().vertices.push_back(VertexRec{true, {}});
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::MissingLayout()
{
    m_Layouts.push_back(LayoutRec{true, false, {}, {}});
    return *this;
}

LayoutDatabaseBuilder& LayoutDatabaseBuilder::RootField(const std::string& key, const Value& value)
{
    m_RootFields.push_back({key, value});
    return *this;
}

LayoutDatabaseBuilder::LayoutRec& LayoutDatabaseBuilder::LastLayout()
{
    // A missing layout has no record to hold entities, so it is refused just like having no layout
    // at all. Without this check, entities added after MissingLayout would be dropped silently by
    // Build.
    if (m_Layouts.empty() || m_Layouts.back().missing)
        throw std::logic_error("an entity needs a layout record before it");
    return m_Layouts.back();
}

LayoutDatabaseBuilder::EntityRec& LayoutDatabaseBuilder::LastEntity()
{
    // Looks only in the last layout: after a new Layout call a vertex needs a new entity first,
    // even if the previous layout had some.
    LayoutRec& layout = LastLayout();
    if (layout.entities.empty() || layout.entities.back().missing)
        throw std::logic_error("a vertex needs an entity record before it");
    return layout.entities.back();
}

std::string LayoutDatabaseBuilder::Build() const
{
    SbObjectBuilder db;
    for (const auto& field : m_RootFields)
        Put(db, SbObjectBuilder::kRoot, field);
    // Written even when no font was added, as an empty array. To get a file without it, a test
    // names "fonts" through RootField.
    if (!NamedAtRoot(m_RootFields, "fonts"))
        db.Ref(SbObjectBuilder::kRoot, "fonts", MakeArray(db, "Font", m_Fonts));
    if (!NamedAtRoot(m_RootFields, "fontdescriptions"))
        db.Ref(SbObjectBuilder::kRoot, "fontdescriptions", MakeArray(db, "FontDescription", m_FontStyles));
    if (!NamedAtRoot(m_RootFields, "colors"))
        db.Ref(SbObjectBuilder::kRoot, "colors", MakeArray(db, "Color", m_Colours));
    // The other arrays are already in place by now, so returning here leaves out only the
    // collected layouts.
    if (NamedAtRoot(m_RootFields, "layouts"))
        return db.BuildString();

    std::vector<int> layouts;
    for (const LayoutRec& layout : m_Layouts) {
        if (layout.missing) {
            // kNoObject keeps the element's place in the array, so the layouts after it keep their
            // indexes.
            layouts.push_back(SbObjectBuilder::kNoObject);
            continue;
        }
        // The record is made before its entities exist. Its handle is kept so that the "entities"
        // reference can be added once they are done.
        const int record = MakeRecord(db, "Layout", layout.fields);
        std::vector<int> entities;
        for (const EntityRec& entity : layout.entities) {
            if (entity.missing) {
                entities.push_back(SbObjectBuilder::kNoObject);
                continue;
            }
            const int entityRecord = MakeRecord(db, "Entity", entity.fields);
            std::vector<int> vertices;
            for (const VertexRec& vertex : entity.vertices)
                vertices.push_back(vertex.missing ? SbObjectBuilder::kNoObject : MakeRecord(db, "Vertex", vertex.fields));
            // Always written, so an entity with no vertices refers to an empty array.
            db.Ref(entityRecord, "vertices", db.Array(vertices));
            entities.push_back(entityRecord);
        }
        // With noEntities the key is absent, which differs from a layout with an empty array.
        // Entities added to such a layout are still made as records, but this layout does not
        // refer to them.
        if (!layout.noEntities)
            db.Ref(record, "entities", db.Array(entities));
        layouts.push_back(record);
    }
    db.Ref(SbObjectBuilder::kRoot, "layouts", db.Array(layouts));
    return db.BuildString();
}

}  // namespace support
