#pragma once
// A scene database written record by record, as the scene files of the
// sample content are: typed records made from their fields, component
// references by actor path, objects of ".m3g" files by their path of names,
// and actor trees written once they are whole.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DatabaseBytes.h"
#include "qx/QXString.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/Struct.h"

namespace samplecontent {
namespace scenefile {

namespace sb = qx::serialization;

// A struct of the database with fields of the given kinds one after the
// other (an embedded field is of the struct embeddedIndex); ok goes false
// on the first refusal, and nothing is defined once it is false.
inline sb::Struct DefineStruct(sb::Database& db, bool& ok, const wchar_t* type,
                               const std::vector<std::pair<const wchar_t*, int>>& layout, int embeddedIndex = 0)
{
    const sb::Struct s = ok ? db.CreateStruct(type, static_cast<int>(layout.size())) : sb::Struct();
    ok = ok && s.IsValid();
    for (size_t k = 0; ok && k < layout.size(); ++k) {
        // Re-fetched each time: naming a field may grow the tables.
        const int name = db.GetString(qx::String(layout[k].first));
        sb::binary::FieldDefinition* field =
            db.GetFieldDefinition(*db.GetStructDefinition(s.GetIndex()), static_cast<int>(k));
        field->m_Name = static_cast<uint16_t>(name);
        field->m_Kind = static_cast<uint16_t>(layout[k].second);
        field->m_TypeIndex =
            static_cast<uint16_t>(layout[k].second == sb::FieldType::EmbeddedStruct ? embeddedIndex : 0);
        const sb::binary::FieldDefinition* previous =
            k ? db.GetFieldDefinition(*db.GetStructDefinition(s.GetIndex()), static_cast<int>(k - 1)) : nullptr;
        ok = db.SetFieldOffset(*field, previous);
    }
    return s;
}

// Records of a database written through its own typed setters; the first
// failure sticks, and Save then gives nothing. A record with a type name is
// structured (a component or an actor), laid out by a struct of its own
// made from its fields; one without is a bag. Either way the fields are
// gathered first and the record is written whole.
class DatabaseFile {
public:
    class Fields {
    public:
        Fields& Float(const wchar_t* key, float value) { return Add(key, sb::FieldType::Float).number = value, *this; }
        Fields& Int(const wchar_t* key, int32_t value) { return Add(key, sb::FieldType::Int32).integer = value, *this; }
        Fields& Text(const wchar_t* key, const std::wstring& value)
        {
            return Add(key, sb::FieldType::StringRef).text = value, *this;
        }
        Fields& Object(const wchar_t* key, const sb::Object& value)
        {
            return Add(key, sb::FieldType::ObjectRef).object = value, *this;
        }
        // An array of references to the records.
        Fields& List(const wchar_t* key, const std::vector<sb::Object>& values)
        {
            Field& field = Add(key, sb::FieldType::ObjectRef);
            field.isList = true;
            field.list = values;
            return *this;
        }

    private:
        friend class DatabaseFile;
        struct Field {
            const wchar_t* key;
            int kind;
            float number;
            int32_t integer;
            std::wstring text;
            sb::Object object;
            bool isList;
            std::vector<sb::Object> list;
        };
        Field& Add(const wchar_t* key, int kind)
        {
            m_Fields.push_back(Field{key, kind, 0.0f, 0, std::wstring(), sb::Object(), false, {}});
            return m_Fields.back();
        }
        std::vector<Field> m_Fields;
    };

    // A null type makes a bag.
    sb::Object Write(const wchar_t* type, const Fields& fields)
    {
        if (!m_Ok)
            return sb::Object();
        sb::Object record;
        if (!type) {
            record = m_Db.CreateObject();
        } else {
            std::vector<std::pair<const wchar_t*, int>> layout;
            for (const Fields::Field& field : fields.m_Fields)
                layout.emplace_back(field.key, field.kind);
            const sb::Struct s = DefineStruct(type, layout);
            if (m_Ok)
                record = m_Db.CreateObject(s);
        }
        m_Ok = m_Ok && !record.IsNull();
        for (const Fields::Field& field : fields.m_Fields) {
            if (!m_Ok)
                break;
            switch (field.kind) {
            case sb::FieldType::Float:
                m_Ok = record.Set(field.key, field.number);
                break;
            case sb::FieldType::Int32:
                m_Ok = record.Set(field.key, field.integer);
                break;
            case sb::FieldType::StringRef:
                m_Ok = record.Set(field.key, qx::String(field.text));
                break;
            default:
                if (field.isList)
                    m_Ok = record.Set(field.key, List(field.list));
                else
                    m_Ok = record.Set(field.key, field.object);
                break;
            }
        }
        return record;
    }
    sb::Object Bag(const Fields& fields) { return Write(nullptr, fields); }
    sb::Object Vector(float x, float y, float z) { return Bag(Fields().Float(L"X", x).Float(L"Y", y).Float(L"Z", z)); }
    // A component reference: the path of the actor that carries it.
    sb::Object Reference(const std::wstring& path) { return Bag(Fields().Text(L"path", path)); }
    std::vector<sb::Object> References(const std::vector<std::wstring>& paths)
    {
        std::vector<sb::Object> references;
        for (const std::wstring& path : paths)
            references.push_back(Reference(path));
        return references;
    }
    // An object of a ".m3g" file, by its path of names below the file's root.
    sb::Object Asset(const wchar_t* file, const std::wstring& path)
    {
        return Bag(Fields().Text(L"asset", file).Text(L"path", path));
    }
    // A structured record of Int32 fields with a struct of Int32 fields
    // embedded under the key.
    sb::Object WriteWithEmbedded(const wchar_t* type, const std::vector<std::pair<const wchar_t*, int32_t>>& ints,
                                 const wchar_t* key, const wchar_t* embeddedType,
                                 const std::vector<std::pair<const wchar_t*, int32_t>>& embedded)
    {
        if (!m_Ok)
            return sb::Object();
        auto found = m_Embedded.find(embeddedType);
        if (found == m_Embedded.end()) {
            std::vector<std::pair<const wchar_t*, int>> layout;
            for (const auto& field : embedded)
                layout.emplace_back(field.first, sb::FieldType::Int32);
            found = m_Embedded.emplace(embeddedType, DefineStruct(embeddedType, layout)).first;
        }
        std::vector<std::pair<const wchar_t*, int>> layout;
        for (const auto& field : ints)
            layout.emplace_back(field.first, sb::FieldType::Int32);
        layout.emplace_back(key, sb::FieldType::EmbeddedStruct);
        const sb::Struct s = DefineStruct(type, layout, found->second.GetIndex());
        const sb::Object record = m_Ok ? m_Db.CreateObject(s) : sb::Object();
        m_Ok = m_Ok && !record.IsNull();
        for (const auto& field : ints)
            m_Ok = m_Ok && record.Set(field.first, field.second);
        const sb::Object stored = m_Ok ? record.Get<sb::Object>(key) : sb::Object();
        m_Ok = m_Ok && !stored.IsNull();
        for (const auto& field : embedded)
            m_Ok = m_Ok && stored.Set(field.first, field.second);
        return record;
    }
    sb::Object Root() { return m_Db.GetRoot(); }
    // On the root bag, which exists from the start.
    void SetRoot(const wchar_t* key, const sb::Object& value) { m_Ok = m_Ok && m_Db.GetRoot().Set(key, value); }

    std::string Save() { return m_Ok ? SaveDatabase(m_Db) : std::string(); }

private:
    sb::Struct DefineStruct(const wchar_t* type, const std::vector<std::pair<const wchar_t*, int>>& layout,
                            int embeddedIndex = 0)
    {
        return scenefile::DefineStruct(m_Db, m_Ok, type, layout, embeddedIndex);
    }
    sb::Array List(const std::vector<sb::Object>& records)
    {
        const sb::Array elements = MakeReferenceArray(m_Db, records);
        m_Ok = m_Ok && !elements.IsNull();
        return elements;
    }

    sb::Database m_Db;
    std::map<std::wstring, sb::Struct> m_Embedded;
    bool m_Ok = true;
};

using Fields = DatabaseFile::Fields;

// One actor of the scene: its name, components and children, written once
// the whole tree is known.
struct Actor {
    std::wstring name;
    std::vector<sb::Object> components;
    std::vector<Actor> children;
};

inline sb::Object WriteTrackActor(DatabaseFile& file, const Actor& actor)
{
    Fields fields;
    fields.Text(L"name", actor.name);
    std::vector<sb::Object> children;
    for (const Actor& child : actor.children)
        children.push_back(WriteTrackActor(file, child));
    if (!children.empty())
        fields.List(L"children", children);
    if (!actor.components.empty())
        fields.List(L"components", actor.components);
    return file.Write(L"Actor", fields);
}

// An actor's transform at a point, unturned and unscaled.
inline sb::Object TransformObject(DatabaseFile& file, float x, float y, float z)
{
    const sb::Object translation = file.Bag(Fields().Float(L"x", x).Float(L"y", y).Float(L"z", z));
    const sb::Object rotation = file.Bag(Fields().Float(L"yaw", 0.0f).Float(L"pitch", 0.0f).Float(L"roll", 0.0f));
    const sb::Object scale = file.Bag(Fields().Float(L"x", 1.0f).Float(L"y", 1.0f).Float(L"z", 1.0f));
    return file.Write(L"TransformComponent", Fields()
                                                 .Object(L"LocalTranslation", translation)
                                                 .Object(L"LocalRotation", rotation)
                                                 .Object(L"LocalScale", scale));
}

// The mesh component of a mesh of the model: its "vertices", its one
// "indices" and its one "look".
inline sb::Object MeshOf(DatabaseFile& file, const wchar_t* model, const std::wstring& mesh)
{
    return file.Write(L"MeshComponent", Fields()
                                            .Object(L"VertexBuffer", file.Asset(model, mesh + L"/vertices"))
                                            .List(L"IndexBuffers", {file.Asset(model, mesh + L"/indices")})
                                            .List(L"Appearances", {file.Asset(model, mesh + L"/look")}));
}

}  // namespace scenefile
}  // namespace samplecontent
