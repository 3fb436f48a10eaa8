/*
 * Collects fields in memory and writes them out on request. Each setter appends a field and
 * returns the record, so calls chain; a key given twice gives two fields. Nested records are
 * copied in, so changing the argument afterwards has no effect here. Nothing reaches the database
 * until Write, which walks the fields in order and recurses into nested records; each call adds a
 * new set of objects.
 */
#include "support/SceneRecord.h"

namespace support {

SceneRecord& SceneRecord::Float(const std::string& key, float value)
{
    // The initializers follow the order of Field's members; those the kind does not use stay zero
    // or empty.
    m_Fields.push_back(Field{key, kFloat, value, 0, {}, {}});
    return *this;
}

SceneRecord& SceneRecord::Int(const std::string& key, int32_t value)
{
    m_Fields.push_back(Field{key, kInt, 0.0f, value, {}, {}});
    return *this;
}

SceneRecord& SceneRecord::String(const std::string& key, const std::string& value)
{
    m_Fields.push_back(Field{key, kString, 0.0f, 0, value, {}});
    return *this;
}

SceneRecord& SceneRecord::Object(const std::string& key, const SceneRecord& value)
{
    // Held as a list of exactly one, since a record cannot contain itself by value; Write relies
    // on that when it takes the front element.
    m_Fields.push_back(Field{key, kSingleObject, 0.0f, 0, {}, {value}});
    return *this;
}

SceneRecord& SceneRecord::Objects(const std::string& key, const std::vector<SceneRecord>& values)
{
    m_Fields.push_back(Field{key, kObjects, 0.0f, 0, {}, values});
    return *this;
}

SceneRecord& SceneRecord::Vector(const std::string& key, float x, float y, float z)
{
    return Object(key, SceneRecord().Float("X", x).Float("Y", y).Float("Z", z));
}

SceneRecord& SceneRecord::Reference(const std::string& key, const std::string& path)
{
    return Object(key, SceneRecord().String("path", path));
}

SceneRecord& SceneRecord::References(const std::string& key, const std::vector<std::string>& paths)
{
    std::vector<SceneRecord> references;
    for (const std::string& path : paths)
        references.push_back(SceneRecord().String("path", path));
    return Objects(key, references);
}

SceneRecord& SceneRecord::Filenames(const std::string& key, const std::vector<std::string>& names)
{
    std::vector<SceneRecord> entries;
    for (const std::string& name : names)
        entries.push_back(SceneRecord().String("Filename", name));
    return Objects(key, entries);
}

int SceneRecord::Write(SbObjectBuilder& db) const
{
    const int record = m_Type.empty() ? db.Bag() : db.Record(m_Type);
    for (const Field& field : m_Fields) {
        switch (field.kind) {
        case kFloat:
            db.Float(record, field.key, field.number);
            break;
        case kInt:
            db.Int(record, field.key, field.integer);
            break;
        case kString:
            db.String(record, field.key, field.text);
            break;
        case kSingleObject:
            // The nested record is written first, because Ref needs its object index.
            db.Ref(record, field.key, field.objects.front().Write(db));
            break;
        case kObjects: {
            // Elements are written before their array, which takes their indices in the same
            // order. An empty list still writes the key, with an empty array.
            std::vector<int> elements;
            for (const SceneRecord& element : field.objects)
                elements.push_back(element.Write(db));
            db.Ref(record, field.key, db.Array(elements));
            break;
        }
        }
    }
    return record;
}

}  // namespace support
