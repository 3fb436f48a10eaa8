#include "support/ContentPrefabBuilder.h"

namespace support {

ContentRecord& ContentRecord::Float(const std::string& key, float value)
{
    m_Fields.push_back(Field{key, kFloat, value, 0, {}, {}});
    return *this;
}

ContentRecord& ContentRecord::Int(const std::string& key, int32_t value)
{
    m_Fields.push_back(Field{key, kInt, 0.0f, value, {}, {}});
    return *this;
}

ContentRecord& ContentRecord::String(const std::string& key, const std::string& value)
{
    m_Fields.push_back(Field{key, kString, 0.0f, 0, value, {}});
    return *this;
}

ContentRecord& ContentRecord::Object(const std::string& key, const ContentRecord& value)
{
    m_Fields.push_back(Field{key, kObject, 0.0f, 0, {}, {value}});
    return *this;
}

ContentRecord& ContentRecord::Objects(const std::string& key, const std::vector<ContentRecord>& values)
{
    m_Fields.push_back(Field{key, kObjects, 0.0f, 0, {}, values});
    return *this;
}

ContentRecord& ContentRecord::Filenames(const std::string& key, const std::vector<std::string>& names)
{
    std::vector<ContentRecord> entries;
    for (const std::string& name : names)
        entries.push_back(ContentRecord().String("Filename", name));
    return Objects(key, entries);
}

int ContentRecord::Write(SbObjectBuilder& db) const
{
    const int record = m_Type.empty() ? db.Bag() : db.Record(m_Type);
    for (const Field& field : m_Fields) {
        if (field.kind == kFloat) {
            db.Float(record, field.key, field.number);
        } else if (field.kind == kInt) {
            db.Int(record, field.key, field.integer);
        } else if (field.kind == kString) {
            db.String(record, field.key, field.text);
        } else if (field.kind == kObject) {
            db.Ref(record, field.key, field.objects.front().Write(db));
        } else {
            std::vector<int> elements;
            for (const ContentRecord& element : field.objects)
                elements.push_back(element.Write(db));
            db.Ref(record, field.key, db.Array(elements));
        }
    }
    return record;
}

std::string ContentPrefabBuilder::Prefab(const std::vector<ContentRecord>& components, const std::string& prefabName)
{
    SbObjectBuilder db;
    const int asset = db.Record("PrefabAsset");
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int actor = db.Record("Actor");
    db.String(actor, "name", "root");
    std::vector<int> records;
    for (const ContentRecord& component : components)
        records.push_back(component.Write(db));
    db.Ref(actor, "components", db.Array(records));
    const int prefab = db.Record("Prefab");
    db.String(prefab, "name", prefabName);
    db.Ref(prefab, "data", actor);
    db.Ref(asset, "children", db.Array({prefab}));
    return db.BuildString();
}

}  // namespace support
