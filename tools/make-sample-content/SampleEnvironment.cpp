#include "SampleEnvironment.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "DatabaseBytes.h"
#include "M3GWriter.h"
#include "ModelCodes.h"
#include "qx/QXString.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/Struct.h"

namespace samplecontent {

const char kSampleEnvironmentPath[] = "published/environments/dusk.prefabs.sb";
const char kSampleSkydomeModelPath[] = "published/models/skydome.m3g";

namespace {

namespace sb = qx::serialization;

const wchar_t kSkydomeAsset[] = L"published/models/skydome.m3g";
constexpr float kDomeHalfWidth = 300.0f;
constexpr float kDomeBottom = -20.0f;
constexpr float kDomeTop = 300.0f;
constexpr uint32_t kSkyColour = 0xFF6080C0u;

// One field of a record to be written: its key and either a number, a
// text, one record or a list of records.
struct Field {
    enum Kind { kFloat, kInt, kText, kRecord, kList };
    const wchar_t* key;
    Kind kind;
    float number;
    int32_t integer;
    qx::String text;
    std::vector<sb::Object> records;
};

Field Float(const wchar_t* key, float value) { return Field{key, Field::kFloat, value, 0, qx::String(), {}}; }
Field Int(const wchar_t* key, int32_t value) { return Field{key, Field::kInt, 0.0f, value, qx::String(), {}}; }
Field Text(const wchar_t* key, const wchar_t* value) { return Field{key, Field::kText, 0.0f, 0, value, {}}; }
Field RecordField(const wchar_t* key, const sb::Object& value)
{
    return Field{key, Field::kRecord, 0.0f, 0, qx::String(), {value}};
}
Field List(const wchar_t* key, const std::vector<sb::Object>& values)
{
    return Field{key, Field::kList, 0.0f, 0, qx::String(), values};
}

// Records of a scene database: structured ones named by their type, as
// the scene deserializer tells components and actors apart, and bags for
// nested values. The first failure sticks, and Save then gives nothing.
class PrefabFile {
public:
    // A null type makes a bag.
    sb::Object Write(const wchar_t* type, const std::vector<Field>& fields)
    {
        sb::Object record;
        if (m_Ok)
            record = type ? m_Db.CreateObject(DefineStruct(type, fields)) : m_Db.CreateObject();
        m_Ok = m_Ok && !record.IsNull();
        for (const Field& field : fields) {
            if (!m_Ok)
                break;
            switch (field.kind) {
            case Field::kFloat:
                m_Ok = record.Set(field.key, field.number);
                break;
            case Field::kInt:
                m_Ok = record.Set(field.key, field.integer);
                break;
            case Field::kText:
                m_Ok = record.Set(field.key, field.text);
                break;
            case Field::kRecord:
                m_Ok = record.Set(field.key, field.records.front());
                break;
            case Field::kList:
                m_Ok = record.Set(field.key, Array(field.records));
                break;
            }
        }
        return record;
    }
    sb::Object Bag(const std::vector<Field>& fields) { return Write(nullptr, fields); }
    sb::Object Colour(int32_t red, int32_t green, int32_t blue)
    {
        return Bag({Int(L"Red", red), Int(L"Green", green), Int(L"Blue", blue)});
    }
    // An object of the dome's model, by its path of names.
    sb::Object Asset(const wchar_t* path) { return Bag({Text(L"asset", kSkydomeAsset), Text(L"path", path)}); }
    sb::Object Actor(const wchar_t* name, const std::vector<sb::Object>& components,
                     const std::vector<sb::Object>& children)
    {
        return Write(L"Actor", {Text(L"name", name), List(L"components", components), List(L"children", children)});
    }
    void SetRoot(const wchar_t* key, const sb::Object& value) { m_Ok = m_Ok && m_Db.GetRoot().Set(key, value); }

    std::string Save()
    {
        return m_Ok ? SaveDatabase(m_Db) : std::string();
    }

private:
    static int KindOf(const Field& field)
    {
        switch (field.kind) {
        case Field::kFloat:
            return sb::FieldType::Float;
        case Field::kInt:
            return sb::FieldType::Int32;
        case Field::kText:
            return sb::FieldType::StringRef;
        default:
            return sb::FieldType::ObjectRef;
        }
    }
    sb::Struct DefineStruct(const wchar_t* type, const std::vector<Field>& fields)
    {
        const sb::Struct s = m_Db.CreateStruct(type, static_cast<int>(fields.size()));
        m_Ok = m_Ok && s.IsValid();
        for (size_t k = 0; m_Ok && k < fields.size(); ++k) {
            // Re-fetched each time: naming a field may grow the tables.
            const int name = m_Db.GetString(qx::String(fields[k].key));
            sb::binary::FieldDefinition* field =
                m_Db.GetFieldDefinition(*m_Db.GetStructDefinition(s.GetIndex()), static_cast<int>(k));
            field->m_Name = static_cast<uint16_t>(name);
            field->m_Kind = static_cast<uint16_t>(KindOf(fields[k]));
            field->m_TypeIndex = 0;
            const sb::binary::FieldDefinition* previous =
                k ? m_Db.GetFieldDefinition(*m_Db.GetStructDefinition(s.GetIndex()), static_cast<int>(k - 1))
                  : nullptr;
            m_Ok = m_Db.SetFieldOffset(*field, previous);
        }
        return s;
    }
    sb::Array Array(const std::vector<sb::Object>& records)
    {
        const sb::Array elements = MakeReferenceArray(m_Db, records);
        m_Ok = m_Ok && !elements.IsNull();
        return elements;
    }

    sb::Database m_Db;
    bool m_Ok = true;
};

}  // namespace

std::string MakeSampleEnvironment()
{
    PrefabFile file;
    const sb::Object fog = file.Write(
        L"FogComponent", {Float(L"Near", 40.0f), Float(L"Far", 300.0f), RecordField(L"Colour", file.Colour(90, 70, 80))});
    const sb::Object dome = file.Write(L"MeshComponent", {RecordField(L"VertexBuffer", file.Asset(L"dome/vertices")),
                                                          List(L"IndexBuffers", {file.Asset(L"dome/indices")}),
                                                          List(L"Appearances", {file.Asset(L"dome/sky")})});
    const sb::Object skydome = file.Write(L"SkydomeComponent", {});
    const sb::Object swap =
        file.Bag({Text(L"OriginalTextureName", L"_day"), Text(L"ReplacementTextureName", L"_dusk")});
    const sb::Object variant = file.Write(L"EnvironmentVariantComponent",
                                          {Text(L"VisibilityTag", L"dusk"),
                                           Text(L"TimeOfDay", L"Dusk"),
                                           Int(L"EnableRaycastCarLights", 1),
                                           Int(L"EnableTrafficCarLights", 1),
                                           Int(L"EnableChopperSpotlights", 1),
                                           List(L"TextureReplacements", {swap}),
                                           RecordField(L"FogReplacement", file.Bag({Text(L"path", L"fog")})),
                                           RecordField(L"AmbientLightColour", file.Colour(200, 150, 120))});
    const sb::Object root = file.Actor(
        L"root", {variant},
        {file.Actor(L"fog", {fog}, {}), file.Actor(L"skydome", {skydome}, {file.Actor(L"dome", {dome}, {})})});
    const sb::Object prefab = file.Write(L"Prefab", {Text(L"name", L"root"), RecordField(L"data", root)});
    file.SetRoot(L"asset", file.Write(L"PrefabAsset", {List(L"children", {prefab})}));
    return file.Save();
}

std::string MakeSampleSkydomeModel()
{
    M3GWriter file;
    const float w = kDomeHalfWidth;
    // Round the square, bottom then top at each corner, back to the first.
    const float corners[5][2] = {{-w, -w}, {w, -w}, {w, w}, {-w, w}, {-w, -w}};
    std::vector<float> values;
    for (const auto& corner : corners) {
        values.insert(values.end(), {corner[0], kDomeBottom, corner[1]});
        values.insert(values.end(), {corner[0], kDomeTop, corner[1]});
    }
    const M3GWriter::Ref positions = file.AddVertexArray({}, 3, values);
    const M3GWriter::Ref vertices = file.AddVertexBuffer({}, positions, kSkyColour);
    const M3GWriter::Ref strip = file.AddTriangleStrips({}, 0, {10});
    const M3GWriter::Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    const M3GWriter::Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const M3GWriter::Ref look =
        file.AddAppearance(M3GWriter::Object{"sky", {}, {}}, compositing, polygon, kOpaqueWhite);
    const M3GWriter::Ref submesh = file.AddSubmesh({}, strip, look);
    if (!positions || !vertices)
        return std::string();
    const M3GWriter::Ref mesh = file.AddMesh(M3GWriter::Object{"dome", {}, {}}, vertices, {submesh});
    file.AddGroup(M3GWriter::Object{"skydome", {}, {}}, {mesh});
    return file.Build();
}

}  // namespace samplecontent
