#pragma once
// A prefab database written through the engine's own database: one prefab
// "root" whose actor "root" carries component records, laid out as the
// scene deserializer reads prefabs:
//   root {"asset": PrefabAsset {"children": [Prefab {"name": "root",
//         "data": Actor {"name": "root", "components": [record...]}}]}}
// A component record is structured, its struct named by the component
// type and made from its own fields; nested objects and list elements are
// bags. Fields stay in the order given, so every run writes the same bytes.
//
//   PrefabRecord rank(L"RankDescriptionComponent");
//   rank.Text(L"RankTitle", L"RANK_COP_01").Int(L"CareerPointsRequired", 0);
//   const std::string bytes = WritePrefabFile({rank});

#include <cstdint>
#include <string>
#include <vector>

namespace samplecontent {

class PrefabRecord {
public:
    enum Kind { kInt, kFloat, kText, kObject, kList };
    struct Field {
        const wchar_t* key;
        Kind kind;
        int32_t integer;
        float number;
        std::wstring text;
        // One for an object, the elements of a list.
        std::vector<PrefabRecord> records;
    };

    // An empty type makes a bag.
    explicit PrefabRecord(const std::wstring& type = std::wstring()) : m_Type(type) {}

    PrefabRecord& Int(const wchar_t* key, int32_t value);
    PrefabRecord& Float(const wchar_t* key, float value);
    PrefabRecord& Text(const wchar_t* key, const std::wstring& value);
    PrefabRecord& Object(const wchar_t* key, const PrefabRecord& value);
    PrefabRecord& List(const wchar_t* key, const std::vector<PrefabRecord>& values);
    // A content list: an array of {"Filename": name}.
    PrefabRecord& Filenames(const wchar_t* key, const std::vector<std::wstring>& names);

    const std::wstring& GetType() const { return m_Type; }
    const std::vector<Field>& GetFields() const { return m_Fields; }

private:
    Field& Add(const wchar_t* key, Kind kind);

    std::wstring m_Type;
    std::vector<Field> m_Fields;
};

// One actor of a prefab with a tree below it: its name, component records
// and child actors ("children" is written only when there are some).
struct PrefabActor {
    std::wstring name;
    std::vector<PrefabRecord> components;
    std::vector<PrefabActor> children;
};

// A "TransformComponent" record at (x, y, z), unturned and unscaled.
PrefabRecord TransformRecord(float x, float y, float z);
// A record of three floats "X", "Y" and "Z".
PrefabRecord VectorRecord(float x, float y, float z);

// The whole file with the components on the root actor; empty when the
// database refuses something.
std::string WritePrefabFile(const std::vector<PrefabRecord>& components);
// The same with a tree of actors below the root (whose own name is kept
// "root", the prefab's name).
std::string WritePrefabFile(const PrefabActor& root);
// A scene file (".scene.sb", as the track loader reads it) of the root
// actors in order: root {"asset": Asset {"data": {"actors": [Actor...]}}}.
// Empty when the database refuses something.
std::string WriteSceneFile(const std::vector<PrefabActor>& roots);

}  // namespace samplecontent
