#include "SampleRaceKit.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DatabaseBytes.h"
#include "M3GWriter.h"
#include "ModelCodes.h"
#include "PrefabFile.h"
#include "SampleSaveDefaults.h"
#include "SampleSoundBank.h"
#include "WriterBasics.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace samplecontent {

namespace {

// Every kit track is cut into pieces of this length, each a spline of
// kNodeSteps segments.
constexpr float kPieceLength = 50.0f;  // metres
constexpr int kNodeSteps = 5;          // 10 m a segment
constexpr float kKitRoadHalfWidth = 8.0f;   // metres
constexpr float kKitTrackHalfWidth = 10.0f;  // metres
constexpr float kKitBoundsMargin = 0.5f;     // metres past the track's edge
// The ground beside the road reaches the pieces' bounds: past where the
// track limits keep a car's centre (the track's edge less the drivers'
// margin) by more than half a car's width.
constexpr float kKitGroundHalfWidth = kKitTrackHalfWidth + kKitBoundsMargin;
constexpr float kKitBoundsBelow = -1.0f;
constexpr float kKitBoundsAbove = 2.0f;
// The oval: two straights joined by two half circles, 1,200 m in all.
constexpr float kOvalStraight = 300.0f;  // metres, each
constexpr float kOvalRadius = static_cast<float>((kKitOvalLength - 2.0f * kOvalStraight) / (2.0 * kPi));
constexpr float kLineSpeedRequirement = 100.0f;
// One traffic lane each way, this far either side of the centre line.
constexpr float kKitLaneOffset = 3.0f;  // metres

constexpr uint32_t kKitAsphalt = 0xFF505058u;
constexpr uint32_t kKitGrass = 0xFF3C8C3Cu;

const wchar_t kMainPath[] = L"/track/mainpath";

// A point of the centre line and its unit direction of travel.
struct KitSample {
    float x;
    float z;
    float tx;
    float tz;
};

// The centre line of a kit track at a distance along it.
typedef KitSample (*CentreLine)(float distance);

KitSample OvalAt(float distance)
{
    // North straight heading +X from (-150, 0, R), the east half circle,
    // the south straight heading -X, the west half circle.
    const float half = 0.5f * kOvalStraight;
    const float bend = static_cast<float>(kPi) * kOvalRadius;
    const float d = std::fmod(distance, kKitOvalLength);
    const auto clean = [](double v) { return std::fabs(v) < 1e-6 ? 0.0f : static_cast<float>(v); };
    if (d < kOvalStraight)
        return {-half + d, kOvalRadius, 1.0f, 0.0f};
    if (d < kOvalStraight + bend) {
        const double angle = (d - kOvalStraight) / kOvalRadius;
        return {half + kOvalRadius * clean(std::sin(angle)), kOvalRadius * clean(std::cos(angle)),
                clean(std::cos(angle)), -clean(std::sin(angle))};
    }
    if (d < 2.0f * kOvalStraight + bend)
        return {half - (d - kOvalStraight - bend), -kOvalRadius, -1.0f, 0.0f};
    const double angle = (d - 2.0f * kOvalStraight - bend) / kOvalRadius;
    return {-half - kOvalRadius * clean(std::sin(angle)), -kOvalRadius * clean(std::cos(angle)),
            -clean(std::cos(angle)), clean(std::sin(angle))};
}

KitSample SprintAt(float distance)
{
    return {distance, 0.0f, 1.0f, 0.0f};
}

struct KitLine {
    const wchar_t* name;
    float distance;
};

struct KitList {
    const wchar_t* name;
    std::vector<const wchar_t*> lines;
};

struct KitTrack {
    const char* scenePath;
    const char* modelPath;
    const wchar_t* modelAsset;
    CentreLine centre;
    float length;
    bool looped;
    float cornerRadius;
    std::vector<KitLine> lines;
    std::vector<KitList> lists;
};

int PieceCount(const KitTrack& track)
{
    return static_cast<int>(std::lround(track.length / kPieceLength));
}

std::wstring KitPieceName(int index)
{
    wchar_t name[16];
    std::swprintf(name, 16, L"piece%02d", index);
    return name;
}

std::wstring KitPiecePath(int index)
{
    return L"/track/" + KitPieceName(index);
}

std::string MeshName(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "road%02d", index);
    return name;
}

// The piece's ground beside its road, on either side.
std::string ShoulderMeshName(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "shoulder%02d", index);
    return name;
}

// The point at a signed offset along the normal (-tz, tx).
void KitOffset(const KitSample& at, float offset, float& x, float& z)
{
    x = at.x - at.tz * offset;
    z = at.z + at.tx * offset;
}

std::vector<KitSample> PieceSamples(const KitTrack& track, int index)
{
    std::vector<KitSample> samples;
    for (int k = 0; k <= kNodeSteps; ++k)
        samples.push_back(track.centre(index * kPieceLength + k * (kPieceLength / kNodeSteps)));
    return samples;
}

PrefabRecord Reference(const std::wstring& path)
{
    return PrefabRecord().Text(L"path", path);
}

std::vector<PrefabRecord> References(const std::vector<std::wstring>& paths)
{
    std::vector<PrefabRecord> references;
    for (const std::wstring& path : paths)
        references.push_back(Reference(path));
    return references;
}

PrefabRecord KitAsset(const wchar_t* file, const std::wstring& path)
{
    return PrefabRecord().Text(L"asset", file).Text(L"path", path);
}

// A straight or a bend's corner radius: a node is on a bend when its
// direction turns before the next node.
float CornerRadius(const KitTrack& track, const std::vector<KitSample>& samples)
{
    const KitSample& a = samples.front();
    const KitSample& b = samples.back();
    return std::fabs(a.tx * b.tz - a.tz * b.tx) > 1e-4f ? track.cornerRadius : 0.0f;
}

// A lane at a fixed offset over the whole piece, chained to the lane of the
// same name on the neighbouring pieces (an open track's ends chain to
// nothing).
PrefabActor KitLane(const KitTrack& track, int index, bool forward)
{
    const int count = PieceCount(track);
    const std::wstring name = forward ? L"lane_forward" : L"lane_reverse";
    std::vector<PrefabRecord> nodes;
    for (const float distance : {0.0f, kPieceLength}) {
        nodes.push_back(PrefabRecord()
                            .Float(L"SplineDistance", distance)
                            .Float(L"LateralOffset", forward ? kKitLaneOffset : -kKitLaneOffset)
                            .Float(L"VerticalOffset", 0.0f)
                            .Object(L"Normal", VectorRecord(0.0f, 1.0f, 0.0f)));
    }
    PrefabRecord lane(L"TrafficLaneComponent");
    lane.List(L"Nodes", nodes);
    const bool hasNext = track.looped || index + 1 < count;
    const bool hasPrevious = track.looped || index > 0;
    const int next = (index + 1) % count;
    const int previous = (index + count - 1) % count;
    // A reverse lane runs against the path: its next lane is the previous
    // piece's.
    if (forward ? hasNext : hasPrevious)
        lane.List(L"NextTrafficLanes", {Reference(KitPiecePath(forward ? next : previous) + L"/" + name)});
    if (forward ? hasPrevious : hasNext)
        lane.List(L"PrevTrafficLanes", {Reference(KitPiecePath(forward ? previous : next) + L"/" + name)});
    return PrefabActor{name, {TransformRecord(0, 0, 0), lane}, {}};
}

PrefabActor KitPieceActor(const KitTrack& track, int index)
{
    const std::vector<KitSample> samples = PieceSamples(track, index);
    const std::wstring path = KitPiecePath(index);
    const std::wstring mesh = Wide(MeshName(index));
    const float segment = kPieceLength / kNodeSteps;
    const float corner = CornerRadius(track, samples);
    float minX = 1e9f, minZ = 1e9f, maxX = -1e9f, maxZ = -1e9f;
    std::vector<PrefabRecord> nodes;
    std::vector<PrefabRecord> widths;
    for (size_t k = 0; k < samples.size(); ++k) {
        const KitSample& s = samples[k];
        const bool last = k + 1 == samples.size();
        nodes.push_back(PrefabRecord()
                            .Float(L"StartDistance", k * segment)
                            .Float(L"Length", last ? 0.0f : segment)
                            .Float(L"CornerRadius", corner)
                            .Object(L"Position", VectorRecord(s.x, 0.0f, s.z))
                            .Object(L"Tangent", VectorRecord(s.tx, 0.0f, s.tz)));
        widths.push_back(PrefabRecord()
                             .Float(L"MinimumRoadWidth", -kKitRoadHalfWidth)
                             .Float(L"MaximumRoadWidth", kKitRoadHalfWidth)
                             .Float(L"MinimumTrackWidth", -kKitTrackHalfWidth)
                             .Float(L"MaximumTrackWidth", kKitTrackHalfWidth));
        for (const float side : {-1.0f, 1.0f}) {
            float x = 0.0f, z = 0.0f;
            KitOffset(s, side * (kKitTrackHalfWidth + kKitBoundsMargin), x, z);
            minX = std::fmin(minX, x);
            maxX = std::fmax(maxX, x);
            minZ = std::fmin(minZ, z);
            maxZ = std::fmax(maxZ, z);
        }
    }
    const int count = PieceCount(track);
    const PrefabRecord piece = PrefabRecord(L"TrackPieceComponent")
                                   .Text(L"PrefabName", L"kit_" + KitPieceName(index))
                                   .List(L"PathNodesArray", {Reference(path)})
                                   .List(L"Splines", {Reference(path)})
                                   .Object(L"Mesh", Reference(path + L"/road"))
                                   .Object(L"MinBounds", VectorRecord(minX, kKitBoundsBelow, minZ))
                                   .Object(L"MaxBounds", VectorRecord(maxX, kKitBoundsAbove, maxZ))
                                   .Int(L"NoChopper", 0);
    const PrefabRecord spline = PrefabRecord(L"TrackSplineComponent")
                                    .List(L"NodesStructs", nodes)
                                    .List(L"TrackWidths", widths)
                                    .Float(L"Length", kPieceLength)
                                    .Float(L"StartDistance", index * kPieceLength)
                                    .List(L"ForwardTrafficLanes", {Reference(path + L"/lane_forward")})
                                    .List(L"ReverseTrafficLanes", {Reference(path + L"/lane_reverse")});
    PrefabRecord node(L"PathNodeComponent");
    node.Object(L"ParentPath", Reference(kMainPath))
        .Object(L"ParentSpline", Reference(path))
        .Object(L"ParentTrackPiece", Reference(path));
    // An open track's ends link to nothing.
    if (track.looped || index + 1 < count)
        node.Object(L"NextPathNodeInPath", Reference(KitPiecePath((index + 1) % count)));
    if (track.looped || index > 0)
        node.Object(L"PreviousPathNodeInPath", Reference(KitPiecePath((index + count - 1) % count)));

    PrefabActor actor{KitPieceName(index), {TransformRecord(0, 0, 0), piece, spline, node}, {}};
    if (index == 0)
        actor.components.push_back(PrefabRecord(L"StartTrackPieceComponent"));
    actor.children.push_back(
        {L"road",
         {TransformRecord(0, 0, 0),
          PrefabRecord(L"MeshComponent")
              .Object(L"VertexBuffer", KitAsset(track.modelAsset, mesh + L"/vertices"))
              .List(L"IndexBuffers", {KitAsset(track.modelAsset, mesh + L"/indices")})
              .List(L"Appearances", {KitAsset(track.modelAsset, mesh + L"/look")})},
         {}});
    const auto shape = [&track](const wchar_t* name, const std::wstring& of, const wchar_t* ground) {
        return PrefabActor{name,
                           {TransformRecord(0, 0, 0),
                            PrefabRecord(L"MeshShapeComponent")
                                .Object(L"VertexBuffer", KitAsset(track.modelAsset, of + L"/vertices"))
                                .List(L"IndexBuffers", {KitAsset(track.modelAsset, of + L"/indices")})
                                .List(L"MaterialNames", {PrefabRecord().Text(L"Name", ground)})},
                           {}};
    };
    actor.children.push_back({L"collision_ground",
                              {TransformRecord(0, 0, 0)},
                              {shape(L"mesh", mesh, L"kit_road_asphalt"),
                               shape(L"shoulders", Wide(ShoulderMeshName(index)), L"kit_offroad_grass")}});
    actor.children.push_back(KitLane(track, index, true));
    actor.children.push_back(KitLane(track, index, false));
    return actor;
}

std::string MakeKitScene(const KitTrack& track)
{
    const int count = PieceCount(track);
    std::vector<std::wstring> pieces;
    std::vector<std::wstring> grounds;
    PrefabActor root{L"track", {}, {}};
    for (int i = 0; i < count; ++i) {
        pieces.push_back(KitPiecePath(i));
        grounds.push_back(KitPiecePath(i) + L"/collision_ground/mesh");
        grounds.push_back(KitPiecePath(i) + L"/collision_ground/shoulders");
        root.children.push_back(KitPieceActor(track, i));
    }
    root.components = {TransformRecord(0, 0, 0), PrefabRecord(L"TrackComponent")
                                                     .List(L"TrackPieces", References(pieces))
                                                     .Object(L"MainPath", Reference(kMainPath))
                                                     .Int(L"Looped", track.looped ? 1 : 0)};
    root.children.push_back({L"mainpath",
                             {TransformRecord(0, 0, 0), PrefabRecord(L"PathComponent")
                                                            .List(L"PathNodesArray", References(pieces))
                                                            .Float(L"StartDistance", 0.0f)
                                                            .Float(L"EndDistance", track.length)
                                                            .Float(L"StartMainPathDistance", 0.0f)
                                                            .Float(L"EndMainPathDistance", track.length)},
                             {}});
    root.children.push_back({L"ground_collider",
                             {TransformRecord(0, 0, 0), PrefabRecord(L"RigidBodyComponent").Float(L"Mass", 0.0f),
                              PrefabRecord(L"GroundColliderComponent").List(L"MeshShapes", References(grounds))},
                             {}});
    std::vector<PrefabActor> roots = {root};
    for (const KitLine& line : track.lines) {
        const KitSample at = track.centre(line.distance);
        roots.push_back({line.name,
                         {TransformRecord(at.x, 0.0f, at.z),
                          PrefabRecord(L"CheckLineComponent").Float(L"SpeedRequirement", kLineSpeedRequirement),
                          PrefabRecord(L"TrackFixedPositionComponent")
                              .Float(L"Distance", line.distance)
                              .Float(L"Offset", 0.0f)
                              .Object(L"PathComponent", Reference(kMainPath))},
                         {}});
    }
    for (const KitList& list : track.lists) {
        std::vector<std::wstring> paths;
        for (const wchar_t* line : list.lines)
            paths.push_back(std::wstring(L"/") + line);
        roots.push_back({list.name,
                         {TransformRecord(0, 0, 0),
                          PrefabRecord(L"CheckLineListComponent").List(L"CheckLines", References(paths))},
                         {}});
    }
    return WriteSceneFile(roots);
}

// One road strip a piece, the left edge before the right so that its faces
// look up; the meshes are named as the scene's pieces name them. Beside
// each road, a strip either side out to the ground's edge, which only the
// ground collider reads (no piece draws it).
std::string MakeKitModel(const KitTrack& track)
{
    using Ref = M3GWriter::Ref;
    M3GWriter file;
    const Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    std::vector<Ref> meshes;
    for (int i = 0; i < PieceCount(track); ++i) {
        std::vector<float> positions;
        for (const KitSample& s : PieceSamples(track, i)) {
            for (const float side : {-kKitRoadHalfWidth, kKitRoadHalfWidth}) {
                float x = 0.0f, z = 0.0f;
                KitOffset(s, side, x, z);
                positions.insert(positions.end(), {x, 0.0f, z});
            }
        }
        const Ref vertices =
            file.AddVertexBuffer({"vertices", {}, {}}, file.AddVertexArray({}, 3, positions), kOpaqueWhite);
        const Ref strip = file.AddTriangleStrips({"indices", {}, {}}, 0, {static_cast<uint32_t>(positions.size() / 3)});
        const Ref look = file.AddAppearance({"look", {}, {}}, compositing, polygon, kKitAsphalt);
        meshes.push_back(file.AddMesh({MeshName(i), {}, {}}, vertices, {file.AddSubmesh({}, strip, look)}));

        std::vector<float> shoulders;
        const std::vector<KitSample> samples = PieceSamples(track, i);
        for (const float inner : {-kKitRoadHalfWidth, kKitRoadHalfWidth}) {
            const float outer = inner < 0.0f ? -kKitGroundHalfWidth : kKitGroundHalfWidth;
            for (const KitSample& s : samples) {
                for (const float side : {std::fmin(inner, outer), std::fmax(inner, outer)}) {
                    float x = 0.0f, z = 0.0f;
                    KitOffset(s, side, x, z);
                    shoulders.insert(shoulders.end(), {x, 0.0f, z});
                }
            }
        }
        const uint32_t perSide = static_cast<uint32_t>(2 * samples.size());
        const Ref shoulderVertices =
            file.AddVertexBuffer({"vertices", {}, {}}, file.AddVertexArray({}, 3, shoulders), kOpaqueWhite);
        const Ref shoulderStrips = file.AddTriangleStrips({"indices", {}, {}}, 0, {perSide, perSide});
        const Ref grass = file.AddAppearance({"look", {}, {}}, compositing, polygon, kKitGrass);
        meshes.push_back(file.AddMesh({ShoulderMeshName(i), {}, {}}, shoulderVertices,
                                      {file.AddSubmesh({}, shoulderStrips, grass)}));
    }
    file.AddGroup(M3GWriter::Object{"kit", {}, {}}, meshes);
    return file.Build();
}

std::vector<KitTrack> KitTracks()
{
    const std::vector<KitList> courses = {{kKitCourse3, {kKitCheckLine1, kKitCheckLine2, kKitStartFinishLine}},
                                          {kKitCourse4,
                                           {kKitCheckLine1, kKitCheckLine2, kKitCheckLine3, kKitStartFinishLine}}};
    return {
        {kKitOvalScenePath, "published/tracks/kit_oval.m3g", L"/published/tracks/kit_oval.m3g", &OvalAt,
         kKitOvalLength, true, kOvalRadius,
         {{kKitStartFinishLine, 100.0f}, {kKitCheckLine1, 400.0f}, {kKitCheckLine2, 700.0f}, {kKitCheckLine3, 1000.0f}},
         courses},
        {kKitSprintScenePath, "published/tracks/kit_sprint.m3g", L"/published/tracks/kit_sprint.m3g", &SprintAt,
         kKitSprintLength, false, 0.0f, {{kKitStartLine, 100.0f}, {kKitFinishLine, 900.0f}},
         {{kKitSprintOneLineCourse, {kKitFinishLine}}}},
        {kKitSprintBackScenePath, "published/tracks/kit_sprint.m3g", L"/published/tracks/kit_sprint.m3g", &SprintAt,
         kKitSprintLength, false, 0.0f, {{kKitStartLine, 900.0f}, {kKitFinishLine, 100.0f}}, {}},
    };
}

// A box car of the kit: its description names the sample box car's model;
// the id and the side are the file's stem and the career that lists it.
PrefabRecord KitCar(const wchar_t* id, bool cop)
{
    const std::string engine(kSampleEngineName);
    return PrefabRecord(L"CarDescriptionComponent")
        .Text(L"ID", id)
        .Int(L"IsCop", cop ? 1 : 0)
        .Text(L"Manufacturer", cop ? L"CAR_MAKER_KESTREL" : L"CAR_MAKER_DUNMORE")
        .Text(L"Model", cop ? L"CAR_MODEL_SENTRY" : L"CAR_MODEL_STRIDER")
        .Text(L"PrefabFilename", cop ? L"/published/cars/models/box_cop_car.prefabs.sb"
                                     : L"/published/cars/models/box_car.prefabs.sb")
        .Text(L"SoundBaseName", std::wstring(engine.begin(), engine.end()))
        .Float(L"Acceleration", 6.0f)
        .Float(L"Handling", 6.0f)
        .Float(L"Nitro", cop ? 4.0f : 6.0f)
        .Float(L"Speed", 6.5f)
        .Object(L"DefaultCarColor", cop ? PrefabRecord().Int(L"Red", 24).Int(L"Green", 40).Int(L"Blue", 140)
                                        : PrefabRecord().Int(L"Red", 220).Int(L"Green", 120).Int(L"Blue", 20));
}

std::string KitSave(bool tutorialDone)
{
    qx::serialization::Database db;
    const qx::serialization::Object root = db.GetRoot();
    if (!SetSampleSaveOptions(root))
        return std::string();
    if (tutorialDone && !root.Set(qx::String(L"TutorialComplete"), true))
        return std::string();
    return SaveDatabase(db);
}

bool AddKitFile(std::vector<SampleContentFile>& files, const std::string& path, const std::string& bytes)
{
    if (bytes.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make %s\n", path.c_str());
        return false;
    }
    files.push_back(SampleContentFile{path, bytes});
    return true;
}

}  // namespace

std::string KitRaceTypePath(const wchar_t* typeName)
{
    const std::wstring name(typeName);
    return std::string(kKitRaceTypeFolder) + "/kit_" + std::string(name.begin(), name.end()) + ".prefabs.sb";
}

bool AppendSampleRaceKit(std::vector<SampleContentFile>& files)
{
    bool ok = true;
    std::string lastModel;
    for (const KitTrack& track : KitTracks()) {
        ok = ok && AddKitFile(files, track.scenePath, MakeKitScene(track));
        // The two sprints share their road.
        if (ok && lastModel != track.modelPath)
            ok = AddKitFile(files, track.modelPath, MakeKitModel(track));
        lastModel = track.modelPath;
    }
    ok = ok && AddKitFile(files, kKitRacerCarPath, WritePrefabFile({KitCar(kKitTutorialRacerCarName, false)}));
    ok = ok && AddKitFile(files, kKitCopCarPath, WritePrefabFile({KitCar(kKitTutorialCopCarName, true)}));
    // The mode's race component alone, with no keys: every state it needs
    // is a placeholder. A type the build does not register yet is written
    // all the same; only loading it needs the type.
    for (const wchar_t* type : kKitModeTypeNames)
        ok = ok && AddKitFile(files, KitRaceTypePath(type), WritePrefabFile({PrefabRecord(type)}));
    ok = ok && AddKitFile(files, kKitFreshSavePath, KitSave(false));
    ok = ok && AddKitFile(files, kKitTutorialDoneSavePath, KitSave(true));
    return ok;
}

}  // namespace samplecontent
