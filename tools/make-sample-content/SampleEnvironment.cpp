/*
 * Builds the sky and lighting variants as prefab databases, and the one model that holds a sky
 * dome for each of them. Both makers read the same table of looks, whose dome name becomes a mesh
 * name in the model and the start of the asset paths in the prefab, so the two files agree by name
 * alone. Prefab records are written inner ones first through one PrefabFile, which remembers a
 * failure and then saves an empty string. The model maker returns an empty string itself when a
 * texture or vertex array fails. SampleSkyV ties the dome's heights to the rows of the gradient.
 */
#include "SampleEnvironment.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DatabaseBytes.h"
#include "M3GWriter.h"
#include "ModelCodes.h"
#include "SampleTextures.h"
#include "WriterBasics.h"
#include "qx/QXString.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/Struct.h"

namespace samplecontent {

// These paths have no leading slash, unlike the names SampleEnvironmentName gives for the same
// files. A renamed file has to be changed in both places.
const char kSampleEnvironmentPath[] = "published/environments/dusk.prefabs.sb";
const char kSampleDayEnvironmentPath[] = "published/environments/day.prefabs.sb";
const char kSampleNightEnvironmentPath[] = "published/environments/night.prefabs.sb";
const char kSampleSkydomeModelPath[] = "published/models/skydome.m3g";

namespace {

namespace sb = qx::serialization;

// Wide copy of kSampleSkydomeModelPath, written into each asset reference. Nothing checks that the
// two spellings agree, so change them together.
const wchar_t kSkydomeAsset[] = L"published/models/skydome.m3g";
// The races' hemisphere maps of the cars (SampleCarLighting.h), the same
// under every variant.
const wchar_t kRaceCopEnvMap[] = L"/published/textures/envmaps/texture_race_cop.m3g";
const wchar_t kRaceRacerEnvMap[] = L"/published/textures/envmaps/texture_race_racer.m3g";

// One row holds what differs between the variants, for the prefab and the dome model alike.
struct EnvironmentLook {
    SampleTimeOfDay time;
    const wchar_t* tag;
    const wchar_t* timeOfDay;
    const wchar_t* replacement;  // of "_day"; null: none
    // A single 0 or 1 that MakeSampleEnvironment writes to three separate fields, so the three
    // kinds of light switch together.
    int32_t lights;              // cars', traffic's and the helicopter's
    int32_t ambient[3];
    SampleFog fog;
    SampleSky sky;
    const char* dome;
};

// Dusk has to stay at index 1, because EnvironmentLookOf falls back to that index. A further row
// also adds a further dome to the model.
const EnvironmentLook kEnvironmentLooks[] = {
    {SampleTimeOfDay::Day, L"day", L"Day", nullptr, 0, {255, 255, 255}, {80.0f, 450.0f, 185, 200, 215},
     SampleSky::Day, "dome_day"},
    {SampleTimeOfDay::Dusk, L"dusk", L"Dusk", L"_dusk", 1, {200, 150, 120}, {40.0f, 300.0f, 170, 112, 100},
     SampleSky::Dusk, "dome_dusk"},
    {SampleTimeOfDay::Night, L"night", L"Night", L"_night", 1, {90, 100, 140}, {20.0f, 180.0f, 22, 26, 44},
     SampleSky::Night, "dome_night"},
};

// Searches by value, not by index, so the enum's order and the table's order need not match. A
// time without a row gets the dusk look.
const EnvironmentLook& EnvironmentLookOf(SampleTimeOfDay time)
{
    for (const EnvironmentLook& look : kEnvironmentLooks)
        if (look.time == time)
            return look;
    return kEnvironmentLooks[1];
}

// One field of a record to be written: its key and either a number, a
// text, one record or a list of records.
struct Field {
    // The kind tells which one of the value members below counts; the helpers leave the others
    // zero or empty.
    enum Kind { kFloat, kInt, kText, kRecord, kList };
    // Only the pointer is kept, so the key must outlive the field. The callers here pass literals.
    const wchar_t* key;
    Kind kind;
    float number;
    int32_t integer;
    qx::String text;
    // Holds exactly one record for kRecord, and any number, even none, for kList.
    std::vector<sb::Object> records;
};

// These helpers fill Field by position, so reordering its members means changing each of them too.
Field Float(const wchar_t* key, float value) { return Field{key, Field::kFloat, value, 0, qx::String(), {}}; }
Field Int(const wchar_t* key, int32_t value) { return Field{key, Field::kInt, 0.0f, value, qx::String(), {}}; }
Field Text(const wchar_t* key, const wchar_t* value) { return Field{key, Field::kText, 0.0f, 0, value, {}}; }
Field RecordField(const wchar_t* key, const sb::Object& value)
{
    // The one-element list is what lets Write take front() without a check.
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
        // A structured record needs its struct defined, with its fields' kinds and offsets, before
        // the object is created and its fields are set. Once something has failed, record stays as
        // default-built and the field loop below ends at once.
        if (m_Ok)
            record = type ? m_Db.CreateObject(DefineStruct(type, fields)) : m_Db.CreateObject();
        m_Ok = m_Ok && !record.IsNull();
        for (const Field& field : fields) {
            // Leaving here on failure is what allows the cases below to assign m_Ok outright: it
            // is known to be true when they run.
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
    // A bag gets no struct definition; its fields are simply set by key.
    sb::Object Bag(const std::vector<Field>& fields) { return Write(nullptr, fields); }
    sb::Object Colour(int32_t red, int32_t green, int32_t blue)
    {
        return Bag({Int(L"Red", red), Int(L"Green", green), Int(L"Blue", blue)});
    }
    // An object of the dome's model, by its path of names.
    sb::Object Asset(const wchar_t* path) { return Bag({Text(L"asset", kSkydomeAsset), Text(L"path", path)}); }
    // Components and children must already be written by this same PrefabFile, so a tree of actors
    // grows from its leaves to its root.
    sb::Object Actor(const wchar_t* name, const std::vector<sb::Object>& components,
                     const std::vector<sb::Object>& children)
    {
        return Write(L"Actor", {Text(L"name", name), List(L"components", components), List(L"children", children)});
    }
    void SetRoot(const wchar_t* key, const sb::Object& value) { m_Ok = m_Ok && m_Db.GetRoot().Set(key, value); }

    // The one place where a failure shows to the caller: an empty string instead of a half-filled
    // database.
    std::string Save()
    {
        return m_Ok ? SaveDatabase(m_Db) : std::string();
    }

private:
    // Gives the stored type of a field. Records and lists share the default, since both are stored
    // as references to objects.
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
    // Lays out a struct with one definition per field, in the order given. Each field's offset is
    // worked out from the definition before it, so they must be filled from first to last.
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
            // Field 0 has no predecessor and passes null; field 2, for example, passes the
            // definition of field 1. It is fetched after the name is added, for the same reason as
            // the field itself.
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

// Dusk leaves the switch for the shared return, so a value outside the enum gets the dusk file, in
// step with EnvironmentLookOf.
const char* SampleEnvironmentPath(SampleTimeOfDay time)
{
    switch (time) {
    case SampleTimeOfDay::Day:
        return kSampleDayEnvironmentPath;
    case SampleTimeOfDay::Night:
        return kSampleNightEnvironmentPath;
    case SampleTimeOfDay::Dusk:
        break;
    }
    return kSampleEnvironmentPath;
}

const wchar_t* SampleEnvironmentName(SampleTimeOfDay time)
{
    switch (time) {
    case SampleTimeOfDay::Day:
        return L"/published/environments/day.prefabs.sb";
    case SampleTimeOfDay::Night:
        return L"/published/environments/night.prefabs.sb";
    case SampleTimeOfDay::Dusk:
        break;
    }
    return L"/published/environments/dusk.prefabs.sb";
}

SampleFog SampleFogOf(SampleTimeOfDay time)
{
    return EnvironmentLookOf(time).fog;
}

// Two straight pieces that meet at the horizon. A height of -20 gives low, -10 the middle between
// low and kSkyHorizonV, 0 exactly kSkyHorizonV, 150 the middle between kSkyHorizonV and high, and
// 300 gives high. Heights beyond the dome are clamped to its ends.
float SampleSkyV(float height)
{
    // Half a texel inside the gradient at either end: the texture repeats,
    // and linear filtering must not reach round to the other end.
    const float low = 0.5f / kSkyHeight;
    const float high = 1.0f - 0.5f / kSkyHeight;
    if (height <= 0.0f) {
        // With the bottom at -20 this is (height + 20) / 20: 0 at the bottom, 1 at the ground.
        const float t = (height - kSampleDomeBottom) / (0.0f - kSampleDomeBottom);
        return low + (kSkyHorizonV - low) * std::fmax(0.0f, t);
    }
    const float t = height / kSampleDomeTop;
    return kSkyHorizonV + (high - kSkyHorizonV) * std::fmin(1.0f, t);
}

std::string MakeSampleEnvironment(SampleTimeOfDay time)
{
    const EnvironmentLook& look = EnvironmentLookOf(time);
    PrefabFile file;
    const sb::Object fog = file.Write(
        L"FogComponent", {Float(L"Near", look.fog.nearDistance), Float(L"Far", look.fog.farDistance),
                          RecordField(L"Colour", file.Colour(look.fog.red, look.fog.green, look.fog.blue))});
    // The paths built from this, such as "dome_dusk/vertices", must match the names
    // MakeSampleSkydomeModel gives its mesh, buffers and appearance.
    const std::wstring dome = Wide(look.dome);
    const std::wstring vertices = dome + L"/vertices";
    const std::wstring indices = dome + L"/indices";
    const std::wstring sky = dome + L"/sky";
    // One index buffer and one appearance, as the dome's mesh has a single submesh.
    const sb::Object domeMesh = file.Write(L"MeshComponent", {RecordField(L"VertexBuffer", file.Asset(vertices.c_str())),
                                                              List(L"IndexBuffers", {file.Asset(indices.c_str())}),
                                                              List(L"Appearances", {file.Asset(sky.c_str())})});
    // Has no fields; its type name alone marks the actor.
    const sb::Object skydome = file.Write(L"SkydomeComponent", {});
    // Stays empty by day, and the variant then still carries its "TextureReplacements" field, as
    // an empty list.
    std::vector<sb::Object> swaps;
    if (look.replacement)
        swaps.push_back(
            file.Bag({Text(L"OriginalTextureName", L"_day"), Text(L"ReplacementTextureName", look.replacement)}));
    // The fog replacement is no copy of the fog's values but a path, which names the child actor
    // "fog" of the root below. Renaming that actor would break the link.
    const sb::Object variant =
        file.Write(L"EnvironmentVariantComponent",
                   {Text(L"VisibilityTag", look.tag), Text(L"TimeOfDay", look.timeOfDay),
                    Int(L"EnableRaycastCarLights", look.lights), Int(L"EnableTrafficCarLights", look.lights),
                    Int(L"EnableChopperSpotlights", look.lights), List(L"TextureReplacements", swaps),
                    Text(L"CopEnvMapFilename", kRaceCopEnvMap), Text(L"RacerEnvMapFilename", kRaceRacerEnvMap),
                    RecordField(L"FogReplacement", file.Bag({Text(L"path", L"fog")})),
                    RecordField(L"AmbientLightColour",
                                file.Colour(look.ambient[0], look.ambient[1], look.ambient[2]))});
    // The nested calls write the dome, then the skydome that holds it, and the root last.
    const sb::Object root = file.Actor(
        L"root", {variant},
        {file.Actor(L"fog", {fog}, {}), file.Actor(L"skydome", {skydome}, {file.Actor(L"dome", {domeMesh}, {})})});
    const sb::Object prefab = file.Write(L"Prefab", {Text(L"name", L"root"), RecordField(L"data", root)});
    file.SetRoot(L"asset", file.Write(L"PrefabAsset", {List(L"children", {prefab})}));
    return file.Save();
}

// Makes one group of three meshes. The domes share their shape and differ only in texture and mesh
// name.
std::string MakeSampleSkydomeModel()
{
    M3GWriter file;
    const float w = kSampleDomeHalfWidth;
    // Round the square, back to the first corner; a band below the horizon
    // and one above it, each a strip of the lower row then the upper at
    // each corner.
    const float corners[5][2] = {{-w, -w}, {w, -w}, {w, w}, {-w, w}, {-w, -w}};
    const float rows[3] = {kSampleDomeBottom, 0.0f, kSampleDomeTop};
    std::vector<float> positions;
    std::vector<float> coords;
    // Each band adds 5 corners of 2 rows, so there are 20 vertices in the end. The horizon row is
    // stored twice, as the top of the first band and the bottom of the second.
    for (int band = 0; band < 2; ++band) {
        for (int k = 0; k < 5; ++k) {
            for (int row = band; row <= band + 1; ++row) {
                positions.insert(positions.end(), {corners[k][0], rows[row], corners[k][1]});
                // u is the corner's number, 0 to 4, so the closing corner needs its own vertex: it
                // stands where corner 0 does but has u = 4.
                coords.insert(coords.end(), {static_cast<float>(k), SampleSkyV(rows[row])});
            }
        }
    }
    const M3GWriter::Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    // The viewer stands inside the dome; without culling, the strips' winding does not matter.
    const M3GWriter::Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    std::vector<M3GWriter::Ref> meshes;
    for (const EnvironmentLook& look : kEnvironmentLooks) {
        const M3GWriter::Ref texture = AddSampleTexture(file, MakeSampleSkyImage(look.sky));
        M3GWriter::VertexBufferParts parts;
        parts.positions = file.AddVertexArray({}, 3, positions);
        parts.texCoords = file.AddVertexArray({}, 2, coords);
        if (!texture || !parts.positions || !parts.texCoords)
            return std::string();
        // Each dome uses the same three part names; the mesh name before them in the path tells
        // them apart.
        const M3GWriter::Ref vertices = file.AddVertexBuffer({"vertices", {}, {}}, parts);
        // Two strips of 10 vertices, counted from 0: vertices 0 to 9 are the band below the
        // horizon, 10 to 19 the one above. Each gives 8 triangles, two for each of the four walls.
        const M3GWriter::Ref strips = file.AddTriangleStrips({"indices", {}, {}}, 0, {10, 10});
        const M3GWriter::Ref sky =
            file.AddAppearance(M3GWriter::Object{"sky", {}, {}}, compositing, polygon, kOpaqueWhite, {texture});
        meshes.push_back(file.AddMesh(M3GWriter::Object{look.dome, {}, {}}, vertices, {file.AddSubmesh({}, strips, sky)}));
    }
    file.AddGroup(M3GWriter::Object{"skydome", {}, {}}, meshes);
    return file.Build();
}

}  // namespace samplecontent
