/*
 * Builds one model of three coloured posts and three prefabs that each stand a pair of them either
 * side of the origin. A single table drives both steps, so the mesh name a prefab refers to is one
 * the model was given. The prefabs hold no geometry of their own: they point into the model by its
 * path and a name below the mesh.
 */
#include "SampleRaceLines.h"

#include <cstdint>
#include <string>

#include "M3GWriter.h"
#include "ModelCodes.h"
#include "PrefabFile.h"
#include "SampleChopper.h"

namespace samplecontent {

const char kSampleRaceLinesModelPath[] = "published/models/race_lines.m3g";

namespace {

using Ref = M3GWriter::Ref;

// The file of kSampleRaceLinesModelPath with a leading slash, as the prefabs name it; change the
// two together.
const wchar_t kRaceLinesAsset[] = L"/published/models/race_lines.m3g";
// Where the flares stand before the race moves them to the road's edges.
constexpr float kRaceLineFlareOffset = 6.0f;

const struct {
    const char* prefab;
    const char* mesh;
    uint32_t argb;
} kRaceLines[] = {
    {"published/objects/checkpoint.prefabs.sb", "checkpoint_post", 0xFFF0C020u},
    {"published/objects/finishline.prefabs.sb", "finish_post", 0xFFF4F4F4u},
    {"published/objects/finishline_blue.prefabs.sb", "finish_blue_post", 0xFF2050E0u},
};

std::string MakeRaceLinesModel()
{
    M3GWriter file;
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    std::vector<Ref> meshes;
    for (const auto& line : kRaceLines) {
        // Each box is its lowest corner, then its highest: the post ends at y = 2.5, where the
        // wider lamp box starts and runs on to 2.9. The base at y = 0 puts the post's foot at the
        // flare's own height.
        const Ref mesh = AddSampleBoxMesh(file, line.mesh,
                                          {{-0.15f, 0.0f, -0.15f, 0.15f, 2.5f, 0.15f},
                                           {-0.3f, 2.5f, -0.3f, 0.3f, 2.9f, 0.3f}},
                                          line.argb, kBlendReplace, polygon);
        if (!mesh)
            return std::string();
        meshes.push_back(mesh);
    }
    file.AddGroup({"race_lines", {}, {}}, meshes);
    return file.Build();
}

PrefabRecord RaceLinesAsset(const std::wstring& path)
{
    return PrefabRecord().Text(L"asset", kRaceLinesAsset).Text(L"path", path);
}

// The geometry hangs on a child actor with a transform of its own, so moving the flare carries the
// post along. For "finish_post" the three references end in "/vertices", "/indices" and "/look".
PrefabActor RaceLineFlare(const wchar_t* name, float z, const std::wstring& mesh)
{
    const PrefabRecord meshRecord = PrefabRecord(L"MeshComponent")
                                        .Object(L"VertexBuffer", RaceLinesAsset(mesh + L"/vertices"))
                                        .List(L"IndexBuffers", {RaceLinesAsset(mesh + L"/indices")})
                                        .List(L"Appearances", {RaceLinesAsset(mesh + L"/look")});
    return PrefabActor{name, {TransformRecord(0, 0, z)}, {PrefabActor{L"mesh", {TransformRecord(0, 0, 0), meshRecord}, {}}}};
}

}  // namespace

// Files appended before a failure stay in the list, so after false it may hold part of the set.
bool AppendSampleRaceLines(std::vector<SampleContentFile>& files)
{
    const std::string model = MakeRaceLinesModel();
    if (model.empty())
        return false;
    files.push_back({kSampleRaceLinesModelPath, model});
    for (const auto& line : kRaceLines) {
        // Widens the name one char at a time, which is right only for ASCII names.
        const std::wstring mesh(line.mesh, line.mesh + std::char_traits<char>::length(line.mesh));
        const std::string prefab = WritePrefabFile(PrefabActor{
            L"root", {TransformRecord(0, 0, 0)}, {RaceLineFlare(L"flare1", -kRaceLineFlareOffset, mesh), RaceLineFlare(L"flare2", kRaceLineFlareOffset, mesh)}});
        if (prefab.empty())
            return false;
        files.push_back({line.prefab, prefab});
    }
    return true;
}

}  // namespace samplecontent
