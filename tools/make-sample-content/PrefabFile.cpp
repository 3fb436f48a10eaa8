/*
 * Turns trees of keyed records and actors into the bytes of a serialized database. A PrefabRecord
 * only gathers values in the order they are added; Writer then creates the matching objects, with
 * a struct for a typed record and a plain object for an untyped one, children before the parent
 * that refers to them. Writer carries one success flag through its steps, so the functions below
 * chain calls without checking them, and a failure shows at the end as an empty string. Each file
 * is written with a Writer, and so a database, of its own.
 */
#include "PrefabFile.h"

#include <utility>

#include "qx/QXString.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/Struct.h"

#include "DatabaseBytes.h"

namespace samplecontent {

// Appends a field with empty values and returns it, so that the caller can fill the one member its
// kind uses. The callers assign at once, before another push could move the field.
PrefabRecord::Field& PrefabRecord::Add(const wchar_t* key, Kind kind)
{
    m_Fields.push_back(Field{key, kind, 0, 0.0f, std::wstring(), {}});
    return m_Fields.back();
}

// Like the other setters, returns the record itself for chaining; the order of the calls becomes
// the order of the fields in the struct.
PrefabRecord& PrefabRecord::Int(const wchar_t* key, int32_t value)
{
    Add(key, kInt).integer = value;
    return *this;
}

PrefabRecord& PrefabRecord::Float(const wchar_t* key, float value)
{
    Add(key, kFloat).number = value;
    return *this;
}

PrefabRecord& PrefabRecord::Text(const wchar_t* key, const std::wstring& value)
{
    Add(key, kText).text = value;
    return *this;
}

PrefabRecord& PrefabRecord::Object(const wchar_t* key, const PrefabRecord& value)
{
    // A single nested record is kept as a list of one, so objects and lists share a member;
    // Writer::Write relies on this when it takes the front element.
    Add(key, kObject).records = {value};
    return *this;
}

PrefabRecord& PrefabRecord::List(const wchar_t* key, const std::vector<PrefabRecord>& values)
{
    Add(key, kList).records = values;
    return *this;
}

PrefabRecord& PrefabRecord::Filenames(const wchar_t* key, const std::vector<std::wstring>& names)
{
    // Each name becomes an untyped record with one text field; order and duplicates are kept.
    std::vector<PrefabRecord> entries;
    for (const std::wstring& name : names)
        entries.push_back(PrefabRecord().Text(L"Filename", name));
    return List(key, entries);
}

namespace {

namespace sb = qx::serialization;

using Layout = std::vector<std::pair<std::wstring, int>>;

// Records of one database; the first refusal sticks, and Save then gives
// nothing.
class Writer {
public:
    // A structured record of the fields' kinds, or a bag when the type is
    // empty; nested records are written first, so that they exist when the
    // record's own fields refer to them.
    sb::Object Write(const PrefabRecord& record)
    {
        // Works in two passes over the fields. The first writes nested records and collects the
        // layout, the second sets the values on the new object. Nested results wait in two queues
        // in field order: for an object a, a list b and an object c, the queues are {a, c} and
        // {b}.
        Layout layout;
        std::vector<sb::Object> objects;
        std::vector<sb::Array> lists;
        for (const PrefabRecord::Field& field : record.GetFields()) {
            layout.emplace_back(field.key, StoredKind(field.kind));
            if (field.kind == PrefabRecord::kObject) {
                objects.push_back(Write(field.records.front()));
            } else if (field.kind == PrefabRecord::kList) {
                std::vector<sb::Object> elements;
                for (const PrefabRecord& element : field.records)
                    elements.push_back(Write(element));
                lists.push_back(List(elements));
            }
        }
        // After a failure this is a null object, but the flag is then false and the loop below
        // ends before using it.
        const sb::Object object = Create(record.GetType(), layout);
        // Each counter moves only when a field of its kind is met, so both passes have to visit
        // the fields in the same order.
        size_t nextObject = 0, nextList = 0;
        for (const PrefabRecord::Field& field : record.GetFields()) {
            // Tested here and not in the switch, where a break would leave only the switch and let
            // the next field overwrite the failure with its own result.
            if (!m_Ok)
                break;
            switch (field.kind) {
            case PrefabRecord::kInt:
                m_Ok = object.Set(field.key, field.integer);
                break;
            case PrefabRecord::kFloat:
                m_Ok = object.Set(field.key, field.number);
                break;
            case PrefabRecord::kText:
                m_Ok = object.Set(field.key, qx::String(field.text.c_str()));
                break;
            case PrefabRecord::kObject:
                m_Ok = object.Set(field.key, objects[nextObject++]);
                break;
            case PrefabRecord::kList:
                m_Ok = object.Set(field.key, lists[nextList++]);
                break;
            }
        }
        return object;
    }

    // Makes a plain object for an empty type, leaving the layout unused, and otherwise an object
    // of a struct defined from the layout. After an earlier failure it returns a null object
    // without touching the database.
    sb::Object Create(const std::wstring& type, const Layout& layout)
    {
        if (!m_Ok)
            return sb::Object();
        sb::Object object;
        if (type.empty()) {
            object = m_Db.CreateObject();
        } else {
            const sb::Struct s = DefineStruct(type, layout);
            // DefineStruct may have cleared the flag, in which case its struct must not be used.
            if (m_Ok)
                object = m_Db.CreateObject(s);
        }
        m_Ok = m_Ok && !object.IsNull();
        return object;
    }

    // An empty list is still passed on to make an array; a null array counts as a failure.
    sb::Array List(const std::vector<sb::Object>& records)
    {
        const sb::Array elements = m_Ok ? MakeReferenceArray(m_Db, records) : sb::Array();
        m_Ok = m_Ok && !elements.IsNull();
        return elements;
    }

    template <class T>
    void Set(const sb::Object& object, const wchar_t* key, const T& value)
    {
        // The flag comes first, so nothing more is stored after a failure, and a later success
        // cannot set it back to true.
        m_Ok = m_Ok && !object.IsNull() && object.Set(key, value);
    }

    sb::Object Root() { return m_Db.GetRoot(); }

    std::string Save()
    {
        return m_Ok ? SaveDatabase(m_Db) : std::string();
    }

private:
    static int StoredKind(PrefabRecord::Kind kind)
    {
        switch (kind) {
        case PrefabRecord::kInt:
            return sb::FieldType::Int32;
        case PrefabRecord::kFloat:
            return sb::FieldType::Float;
        case PrefabRecord::kText:
            return sb::FieldType::StringRef;
        case PrefabRecord::kObject:
        case PrefabRecord::kList:
            break;
        }
        // Objects and lists both end up here, since either is stored as a reference.
        return sb::FieldType::ObjectRef;
    }

    // Fields of the given kinds one after the other.
    sb::Struct DefineStruct(const std::wstring& type, const Layout& layout)
    {
        const sb::Struct s = m_Db.CreateStruct(qx::String(type.c_str()), static_cast<int>(layout.size()));
        m_Ok = m_Ok && s.IsValid();
        // The flag is tested in each round, so an invalid struct or a refused offset ends the loop
        // before another definition is touched.
        for (size_t k = 0; m_Ok && k < layout.size(); ++k) {
            // Re-fetched each time: naming a field may grow the tables.
            const int name = m_Db.GetString(qx::String(layout[k].first.c_str()));
            sb::binary::FieldDefinition* field =
                m_Db.GetFieldDefinition(*m_Db.GetStructDefinition(s.GetIndex()), static_cast<int>(k));
            field->m_Name = static_cast<uint16_t>(name);
            field->m_Kind = static_cast<uint16_t>(layout[k].second);
            field->m_TypeIndex = 0;
            // Field 0 has no predecessor; field k is placed after k - 1, whose kind and offset the
            // previous round has set.
            const sb::binary::FieldDefinition* previous =
                k ? m_Db.GetFieldDefinition(*m_Db.GetStructDefinition(s.GetIndex()), static_cast<int>(k - 1))
                  : nullptr;
            m_Ok = m_Db.SetFieldOffset(*field, previous);
        }
        return s;
    }

    sb::Database m_Db;
    bool m_Ok = true;
};

}  // namespace

namespace {

// Writes the tree depth first: child actors, then components, then the actor that refers to both.
// The name is passed apart from the actor, so that a prefab's top actor can be called "root"
// whatever its own name.
sb::Object WriteActor(Writer& writer, const PrefabActor& actor, const std::wstring& name)
{
    std::vector<sb::Object> children;
    for (const PrefabActor& child : actor.children)
        children.push_back(WriteActor(writer, child, child.name));
    std::vector<sb::Object> records;
    for (const PrefabRecord& component : actor.components)
        records.push_back(writer.Write(component));
    Layout layout = {{L"name", sb::FieldType::StringRef}};
    // The field exists only for actors with children, so the same condition has to guard the Set
    // below. Components, in contrast, get a field and an array even when there are none.
    if (!children.empty())
        layout.emplace_back(L"children", sb::FieldType::ObjectRef);
    layout.emplace_back(L"components", sb::FieldType::ObjectRef);
    const sb::Object object = writer.Create(L"Actor", layout);
    writer.Set(object, L"name", qx::String(name.c_str()));
    if (!children.empty())
        writer.Set(object, L"children", writer.List(children));
    writer.Set(object, L"components", writer.List(records));
    return object;
}

// Wraps the actor in the layers of a prefab file: the root's "asset" is a "PrefabAsset" whose
// "children" list holds one "Prefab", and its "data" is the actor. A null actor from a failed
// write does no harm, as the flag is then already false and Save returns an empty string.
std::string WritePrefab(Writer& writer, const sb::Object& actor)
{
    const sb::Object prefab =
        writer.Create(L"Prefab", {{L"name", sb::FieldType::StringRef}, {L"data", sb::FieldType::ObjectRef}});
    writer.Set(prefab, L"name", qx::String(L"root"));
    writer.Set(prefab, L"data", actor);
    const sb::Object asset = writer.Create(L"PrefabAsset", {{L"children", sb::FieldType::ObjectRef}});
    writer.Set(asset, L"children", writer.List({prefab}));
    writer.Set(writer.Root(), L"asset", asset);
    return writer.Save();
}

}  // namespace

std::string WritePrefabFile(const std::vector<PrefabRecord>& components)
{
    Writer writer;
    // The components go on a lone actor without children, which then takes the same path as a
    // whole tree.
    return WritePrefab(writer, WriteActor(writer, PrefabActor{L"root", components, {}}, L"root"));
}

std::string WritePrefabFile(const PrefabActor& root)
{
    Writer writer;
    // The root's own name is not used; its descendants keep theirs.
    return WritePrefab(writer, WriteActor(writer, root, L"root"));
}

// Unlike in a prefab, the top actors keep their own names, and there may be several or none; the
// list is stored in either case.
std::string WriteSceneFile(const std::vector<PrefabActor>& roots)
{
    Writer writer;
    std::vector<sb::Object> actors;
    for (const PrefabActor& root : roots)
        actors.push_back(WriteActor(writer, root, root.name));
    // The empty type makes this a plain object, so it needs no layout and takes "actors" as a key
    // of its own.
    const sb::Object data = writer.Create(std::wstring(), {});
    writer.Set(data, L"actors", writer.List(actors));
    const sb::Object asset = writer.Create(L"Asset", {{L"data", sb::FieldType::ObjectRef}});
    writer.Set(asset, L"data", data);
    writer.Set(writer.Root(), L"asset", asset);
    return writer.Save();
}

// Only the translation comes from the arguments; rotation is zero and scale is one, so the
// transform does nothing but move. The three parts are untyped records nested in a typed one.
PrefabRecord TransformRecord(float x, float y, float z)
{
    return PrefabRecord(L"TransformComponent")
        .Object(L"LocalTranslation", PrefabRecord().Float(L"x", x).Float(L"y", y).Float(L"z", z))
        .Object(L"LocalRotation", PrefabRecord().Float(L"yaw", 0.0f).Float(L"pitch", 0.0f).Float(L"roll", 0.0f))
        .Object(L"LocalScale", PrefabRecord().Float(L"x", 1.0f).Float(L"y", 1.0f).Float(L"z", 1.0f));
}

PrefabRecord VectorRecord(float x, float y, float z)
{
    // The keys are upper case here, while the vectors inside TransformRecord use lower case.
    return PrefabRecord().Float(L"X", x).Float(L"Y", y).Float(L"Z", z);
}

}  // namespace samplecontent
