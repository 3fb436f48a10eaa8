#include "SampleRaceKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "DatabaseBytes.h"
#include "M3GWriter.h"
#include "ModelCodes.h"
#include "PrefabFile.h"
#include "SampleKitLoopTrack.h"
#include "SampleScenery.h"
#include "SampleSaveDefaults.h"
#include "SampleSoundBank.h"
#include "SampleTextures.h"
#include "WriterBasics.h"
#include "qx/QXString.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace samplecontent {

namespace {

// The oval and the sprints are cut into pieces of this length; the loop's
// pieces follow its straights and bends (SampleKitLoopTrack.h). A piece's
// spline has a node at most every kMaxNodeSpacing.
constexpr float kPieceLength = 50.0f;      // metres
constexpr float kMaxNodeSpacing = 10.0f;   // metres
constexpr float kKitRoadHalfWidth = 8.0f;   // metres
constexpr float kKitTrackHalfWidth = 10.0f;  // metres
constexpr float kKitBoundsMargin = 0.5f;     // metres past the track's edge
// The walls stand past the farthest a car's side reaches within the
// track's limits (the track's edge less the drivers' 0.75 m margin, and
// half the box car's 1.8 m width); the ground beside the road runs out
// under them and past them.
constexpr float kKitWallOffset = 11.0f;      // metres from the centre line
constexpr float kKitWallHeight = 1.5f;       // metres
constexpr float kKitGroundHalfWidth = 14.0f;  // metres
// Across an open road's ends, this far past them.
constexpr float kKitEndWallGap = 3.0f;  // metres
// The grass under the whole track, a little below the road (so that a
// wheel's ray meets the road and its ground first), out past the walls.
constexpr float kKitFieldMargin = 40.0f;  // metres past the pieces' bounds
constexpr float kKitFieldDrop = 0.05f;    // metres below the lowest road
constexpr float kKitBoundsBelow = -1.0f;
constexpr float kKitBoundsAbove = 2.0f;
// The oval: two straights joined by two half circles, 1,200 m in all.
constexpr float kOvalStraight = 300.0f;  // metres, each
constexpr float kOvalRadius = static_cast<float>((kKitOvalLength - 2.0f * kOvalStraight) / (2.0 * kPi));
constexpr float kLineSpeedRequirement = 100.0f;
// One traffic lane each way, this far either side of the centre line.
constexpr float kKitLaneOffset = 3.0f;  // metres

// The scenery's generator seed, one for every kit track.
constexpr uint32_t kKitScenerySeed = 23u;

const wchar_t kMainPath[] = L"/track/mainpath";

// A point of the centre line and its direction of travel.
typedef KitCentrePoint KitSample;

// The centre line of a kit track at a distance along it.
typedef KitSample (*CentreLine)(float distance);

// An oval of the kit's two half circles joined by straights of a length,
// the whole loop that long.
KitSample OvalOfStraightsAt(float straight, float loop, float distance)
{
    // North straight heading +X from (-straight / 2, 0, R), the east half
    // circle, the south straight heading -X, the west half circle.
    const float half = 0.5f * straight;
    const float bend = static_cast<float>(kPi) * kOvalRadius;
    const float d = std::fmod(distance, loop);
    const auto clean = [](double v) { return std::fabs(v) < 1e-6 ? 0.0f : static_cast<float>(v); };
    if (d < straight)
        return {-half + d, 0.0f, kOvalRadius, 1.0f, 0.0f, 0.0f};
    if (d < straight + bend) {
        const double angle = (d - straight) / kOvalRadius;
        return {half + kOvalRadius * clean(std::sin(angle)), 0.0f, kOvalRadius * clean(std::cos(angle)),
                clean(std::cos(angle)), 0.0f, -clean(std::sin(angle))};
    }
    if (d < 2.0f * straight + bend)
        return {half - (d - straight - bend), 0.0f, -kOvalRadius, -1.0f, 0.0f, 0.0f};
    const double angle = (d - 2.0f * straight - bend) / kOvalRadius;
    return {-half - kOvalRadius * clean(std::sin(angle)), 0.0f, -kOvalRadius * clean(std::cos(angle)),
            -clean(std::cos(angle)), 0.0f, clean(std::sin(angle))};
}

KitSample OvalAt(float distance)
{
    return OvalOfStraightsAt(kOvalStraight, kKitOvalLength, distance);
}

// The oval with each straight this many metres longer: the loop is twice
// that longer (whole metres, so the lengths are exact).
template <int ExtraStraight>
KitSample LongOvalAt(float distance)
{
    return OvalOfStraightsAt(kOvalStraight + ExtraStraight, kKitOvalLength + 2.0f * ExtraStraight, distance);
}

KitSample SprintAt(float distance)
{
    return {distance, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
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
    // The bends' radius; below 0, each piece's from KitLoopCornerRadius.
    float cornerRadius;
    std::vector<KitLine> lines;
    std::vector<KitList> lists;
    // Where each piece starts, then the length; empty for pieces of
    // kPieceLength.
    std::vector<float> pieceStarts;
    // The pieces' height maps (file, asset).
    const char* heightsPath;
    const wchar_t* heightsAsset;
};

std::vector<float> PieceStarts(const KitTrack& track)
{
    if (!track.pieceStarts.empty())
        return track.pieceStarts;
    std::vector<float> starts;
    const int count = static_cast<int>(std::lround(track.length / kPieceLength));
    for (int i = 0; i <= count; ++i)
        starts.push_back(i * kPieceLength);
    return starts;
}

int PieceCount(const KitTrack& track)
{
    return static_cast<int>(PieceStarts(track).size()) - 1;
}

float PieceStart(const KitTrack& track, int index)
{
    return PieceStarts(track)[index];
}

float PieceLength(const KitTrack& track, int index)
{
    const std::vector<float> starts = PieceStarts(track);
    return starts[index + 1] - starts[index];
}

// The loop's two pieces of its crossing are narrower (SampleKitLoopTrack.h).
bool IsCrossingPiece(const KitTrack& track, int index)
{
    if (track.pieceStarts.empty())
        return false;
    const float middle = PieceStart(track, index) + 0.5f * PieceLength(track, index);
    for (const float crossing : {kKitLoopLowerCrossing, KitLoopBridgeCrossing()})
        if (std::fabs(middle - crossing) < 0.5f)
            return true;
    return false;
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
    char name[32];
    std::snprintf(name, sizeof name, "shoulder%02d", index);
    return name;
}

// The piece's walls, either side (and across an open road's end).
std::string WallMeshName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "walls%02d", index);
    return name;
}

// Drawn on a bend in place of the shoulders: the kerbs from the road's
// edge to the track's, and the grass from there out.
std::string KerbMeshName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "kerbs%02d", index);
    return name;
}

std::string VergeMeshName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "verges%02d", index);
    return name;
}

// What stands beside the piece (SampleScenery.h).
std::string SceneryMeshName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "scenery%02d", index);
    return name;
}

// The point at a signed offset along the normal (-tz, tx).
void KitOffset(const KitSample& at, float offset, float& x, float& z)
{
    x = at.x - at.tz * offset;
    z = at.z + at.tx * offset;
}

int NodeSteps(const KitTrack& track, int index)
{
    return std::max(1, static_cast<int>(std::ceil(PieceLength(track, index) / kMaxNodeSpacing - 1e-4f)));
}

std::vector<KitSample> PieceSamples(const KitTrack& track, int index)
{
    std::vector<KitSample> samples;
    const int steps = NodeSteps(track, index);
    const float start = PieceStart(track, index);
    const float segment = PieceLength(track, index) / steps;
    for (int k = 0; k <= steps; ++k)
        samples.push_back(track.centre(start + k * segment));
    return samples;
}

// The piece's bounds in the horizontal: its nodes moved to either side by
// the half width.
void PieceBounds(const KitTrack& track, int index, float& minX, float& minZ, float& maxX, float& maxZ)
{
    const float half =
        IsCrossingPiece(track, index) ? kKitLoopCrossingBoundsHalfWidth : kKitTrackHalfWidth + kKitBoundsMargin;
    minX = minZ = 1e9f;
    maxX = maxZ = -1e9f;
    for (const KitSample& s : PieceSamples(track, index)) {
        for (const float side : {-1.0f, 1.0f}) {
            float x = 0.0f, z = 0.0f;
            KitOffset(s, side * half, x, z);
            minX = std::fmin(minX, x);
            maxX = std::fmax(maxX, x);
            minZ = std::fmin(minZ, z);
            maxZ = std::fmax(maxZ, z);
        }
    }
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
float CornerRadius(const KitTrack& track, int index, const std::vector<KitSample>& samples)
{
    if (track.cornerRadius < 0.0f)
        return KitLoopCornerRadius(PieceStart(track, index) + 0.5f * PieceLength(track, index));
    const KitSample& a = samples.front();
    const KitSample& b = samples.back();
    return std::fabs(a.tx * b.tz - a.tz * b.tx) > 1e-4f ? track.cornerRadius : 0.0f;
}

// The horizontal box of the whole track and its lowest road.
void TrackExtent(const KitTrack& track, float& minX, float& minZ, float& maxX, float& maxZ, float& minY)
{
    minX = minZ = minY = 1e9f;
    maxX = maxZ = -1e9f;
    for (int i = 0; i < PieceCount(track); ++i) {
        float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
        PieceBounds(track, i, a, b, c, d);
        minX = std::fmin(minX, a);
        minZ = std::fmin(minZ, b);
        maxX = std::fmax(maxX, c);
        maxZ = std::fmax(maxZ, d);
        for (const KitSample& s : PieceSamples(track, i))
            minY = std::fmin(minY, s.y);
    }
}

bool IsBendPiece(const KitTrack& track, int index)
{
    return CornerRadius(track, index, PieceSamples(track, index)) > 0.0f;
}

// The piece's nodes as a textured ribbon's line: each node's distance from
// the start of the main path, so that a texture runs on across the joins.
std::vector<SampleRibbonPoint> PieceLine(const KitTrack& track, int index)
{
    const std::vector<KitSample> samples = PieceSamples(track, index);
    std::vector<SampleRibbonPoint> line;
    const int steps = static_cast<int>(samples.size()) - 1;
    const float start = PieceStart(track, index);
    const float segment = PieceLength(track, index) / static_cast<float>(steps);
    for (int k = 0; k <= steps; ++k) {
        const KitSample& s = samples[static_cast<size_t>(k)];
        line.push_back({s.x, s.y, s.z, s.tx, s.tz, start + static_cast<float>(k) * segment});
    }
    return line;
}

// The whole centre line for the scenery's generator: every piece's nodes
// once (a loop closes on its first node), nothing nearer the road than the
// ground beside it reaches, the check lines kept clear, the gantry over the
// start and finish line (over the sprint's first line, which the two
// sprints share), everything inside the field and standing on it.
SampleSceneryLine KitSceneryLine(const KitTrack& track)
{
    SampleSceneryLine line;
    const int count = PieceCount(track);
    for (int i = 0; i < count; ++i) {
        const std::vector<SampleRibbonPoint> nodes = PieceLine(track, i);
        line.points.insert(line.points.end(), nodes.begin(), nodes.end() - 1);
        line.pieceStarts.push_back(PieceStart(track, i));
    }
    SampleRibbonPoint last = PieceLine(track, count - 1).back();
    if (track.looped) {
        last = line.points.front();
        last.distance = track.length;
    }
    line.points.push_back(last);
    line.wallOffset = kKitGroundHalfWidth;
    float gantry = track.length;
    for (const KitLine& at : track.lines) {
        line.checkLines.push_back(at.distance);
        gantry = std::fmin(gantry, at.distance);
    }
    for (const KitLine& at : track.lines)
        if (std::wstring(at.name) == kKitStartFinishLine)
            gantry = at.distance;
    line.gantryDistance = track.lines.empty() ? -1.0f : gantry;
    float minY = 0.0f;
    TrackExtent(track, line.minX, line.minZ, line.maxX, line.maxZ, minY);
    line.minX -= kKitFieldMargin;
    line.minZ -= kKitFieldMargin;
    line.maxX += kKitFieldMargin;
    line.maxZ += kKitFieldMargin;
    line.groundHeight = minY - kKitFieldDrop;
    return line;
}

std::vector<SampleSceneryItem> KitScenery(const KitTrack& track)
{
    return PlaceSampleScenery(KitSceneryLine(track), kKitScenerySeed);
}

// A lane at a fixed offset over the whole piece, chained to the lane of the
// same name on the neighbouring pieces (an open track's ends chain to
// nothing).
PrefabActor KitLane(const KitTrack& track, int index, bool forward)
{
    const int count = PieceCount(track);
    const std::wstring name = forward ? L"lane_forward" : L"lane_reverse";
    std::vector<PrefabRecord> nodes;
    for (const float distance : {0.0f, PieceLength(track, index)}) {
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

PrefabRecord KitMesh(const KitTrack& track, const std::wstring& mesh)
{
    return PrefabRecord(L"MeshComponent")
        .Object(L"VertexBuffer", KitAsset(track.modelAsset, mesh + L"/vertices"))
        .List(L"IndexBuffers", {KitAsset(track.modelAsset, mesh + L"/indices")})
        .List(L"Appearances", {KitAsset(track.modelAsset, mesh + L"/look")});
}

// A collision mesh shape of the model's mesh; ground names its surface as
// the ground collider reads it, none for a shape that is not driven on.
PrefabRecord KitMeshShape(const KitTrack& track, const std::wstring& mesh, const wchar_t* ground)
{
    PrefabRecord shape(L"MeshShapeComponent");
    shape.Object(L"VertexBuffer", KitAsset(track.modelAsset, mesh + L"/vertices"))
        .List(L"IndexBuffers", {KitAsset(track.modelAsset, mesh + L"/indices")});
    if (ground)
        shape.List(L"MaterialNames", {PrefabRecord().Text(L"Name", ground)});
    return shape;
}

PrefabActor KitPieceActor(const KitTrack& track, int index, const std::vector<SampleSceneryItem>& scenery)
{
    const std::vector<KitSample> samples = PieceSamples(track, index);
    const std::wstring path = KitPiecePath(index);
    const std::wstring mesh = Wide(MeshName(index));
    const float segment = PieceLength(track, index) / NodeSteps(track, index);
    const float corner = CornerRadius(track, index, samples);
    const float trackHalfWidth = IsCrossingPiece(track, index) ? kKitLoopCrossingTrackHalfWidth : kKitTrackHalfWidth;
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    PieceBounds(track, index, minX, minZ, maxX, maxZ);
    float minY = 1e9f, maxY = -1e9f;
    std::vector<PrefabRecord> nodes;
    std::vector<PrefabRecord> widths;
    for (size_t k = 0; k < samples.size(); ++k) {
        const KitSample& s = samples[k];
        const bool last = k + 1 == samples.size();
        minY = std::fmin(minY, s.y);
        maxY = std::fmax(maxY, s.y);
        nodes.push_back(PrefabRecord()
                            .Float(L"StartDistance", k * segment)
                            .Float(L"Length", last ? 0.0f : segment)
                            .Float(L"CornerRadius", corner)
                            .Object(L"Position", VectorRecord(s.x, s.y, s.z))
                            .Object(L"Tangent", VectorRecord(s.tx, s.ty, s.tz)));
        widths.push_back(PrefabRecord()
                             .Float(L"MinimumRoadWidth", -kKitRoadHalfWidth)
                             .Float(L"MaximumRoadWidth", kKitRoadHalfWidth)
                             .Float(L"MinimumTrackWidth", -trackHalfWidth)
                             .Float(L"MaximumTrackWidth", trackHalfWidth));
    }
    const int count = PieceCount(track);
    const PrefabRecord piece = PrefabRecord(L"TrackPieceComponent")
                                   .Text(L"PrefabName", L"kit_" + KitPieceName(index))
                                   .List(L"PathNodesArray", {Reference(path)})
                                   .List(L"Splines", {Reference(path)})
                                   .Object(L"Mesh", Reference(path + L"/road"))
                                   .Object(L"SceneryGroup", Reference(path + L"/scenery"))
                                   .Object(L"MinBounds", VectorRecord(minX, minY + kKitBoundsBelow, minZ))
                                   .Object(L"MaxBounds", VectorRecord(maxX, maxY + kKitBoundsAbove, maxZ))
                                   .Int(L"NoChopper", 0);
    const PrefabRecord spline = PrefabRecord(L"TrackSplineComponent")
                                    .List(L"NodesStructs", nodes)
                                    .List(L"TrackWidths", widths)
                                    .Float(L"Length", PieceLength(track, index))
                                    .Float(L"StartDistance", PieceStart(track, index))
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
    actor.components.push_back(PrefabRecord(L"HeightMapComponent")
                                   .Text(L"Asset", track.heightsAsset)
                                   .Text(L"SectionPath", KitPieceName(index)));
    if (index == 0)
        actor.components.push_back(PrefabRecord(L"StartTrackPieceComponent"));
    actor.children.push_back({L"road", {TransformRecord(0, 0, 0), KitMesh(track, mesh)}, {}});
    // The piece's scenery, shown and hidden with the piece: its walls, the
    // ground beside its road (the kerbs and the grass past them on a bend)
    // and what stands beyond.
    const std::wstring walls = Wide(WallMeshName(index));
    PrefabActor group{L"scenery",
                      {TransformRecord(0, 0, 0), PrefabRecord(L"NodeComponent")},
                      {{L"walls", {TransformRecord(0, 0, 0), KitMesh(track, walls)}, {}}}};
    if (IsBendPiece(track, index)) {
        group.children.push_back({L"kerbs", {TransformRecord(0, 0, 0), KitMesh(track, Wide(KerbMeshName(index)))}, {}});
        group.children.push_back(
            {L"verges", {TransformRecord(0, 0, 0), KitMesh(track, Wide(VergeMeshName(index)))}, {}});
    } else {
        group.children.push_back(
            {L"shoulders", {TransformRecord(0, 0, 0), KitMesh(track, Wide(ShoulderMeshName(index)))}, {}});
    }
    if (!SampleSceneryOfPiece(scenery, index).empty())
        group.children.push_back(
            {L"props", {TransformRecord(0, 0, 0), KitMesh(track, Wide(SceneryMeshName(index)))}, {}});
    actor.children.push_back(group);
    actor.children.push_back(
        {L"collision_ground",
         {TransformRecord(0, 0, 0)},
         {{L"mesh", {TransformRecord(0, 0, 0), KitMeshShape(track, mesh, L"kit_road_asphalt")}, {}},
          {L"shoulders",
           {TransformRecord(0, 0, 0), KitMeshShape(track, Wide(ShoulderMeshName(index)), L"kit_offroad_grass")},
           {}}}});
    actor.children.push_back(
        {L"collision_wall", {TransformRecord(0, 0, 0), KitMeshShape(track, walls, nullptr)}, {}});
    actor.children.push_back(KitLane(track, index, true));
    actor.children.push_back(KitLane(track, index, false));
    return actor;
}

std::string MakeKitScene(const KitTrack& track)
{
    const int count = PieceCount(track);
    std::vector<std::wstring> pieces;
    std::vector<std::wstring> grounds;
    std::vector<std::wstring> walls;
    PrefabActor root{L"track", {}, {}};
    const std::vector<SampleSceneryItem> scenery = KitScenery(track);
    for (int i = 0; i < count; ++i) {
        pieces.push_back(KitPiecePath(i));
        grounds.push_back(KitPiecePath(i) + L"/collision_ground/mesh");
        grounds.push_back(KitPiecePath(i) + L"/collision_ground/shoulders");
        walls.push_back(KitPiecePath(i) + L"/collision_wall");
        root.children.push_back(KitPieceActor(track, i, scenery));
    }
    // The field under the whole track holds whatever gets past the walls.
    grounds.push_back(L"/track/ground_collider/field");
    root.components = {TransformRecord(0, 0, 0),
                       PrefabRecord(L"TrackComponent")
                           .List(L"TrackPieces", References(pieces))
                           .Object(L"MainPath", Reference(kMainPath))
                           .Int(L"Looped", track.looped ? 1 : 0),
                       PrefabRecord(L"WallShapeComponent").List(L"WallMeshShapes", References(walls))};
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
                             {{L"field",
                               {TransformRecord(0, 0, 0), KitMeshShape(track, L"field", L"kit_offroad_grass")},
                               {}}}});
    root.children.push_back({L"wall_collider",
                             {TransformRecord(0, 0, 0), PrefabRecord(L"RigidBodyComponent").Float(L"Mass", 0.0f),
                              PrefabRecord(L"MeshColliderComponent").List(L"MeshShapes", References(walls))},
                             {}});
    std::vector<PrefabActor> roots = {root};
    for (const KitLine& line : track.lines) {
        const KitSample at = track.centre(line.distance);
        roots.push_back({line.name,
                         {TransformRecord(at.x, at.y, at.z),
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
    // The field, drawn.
    roots.push_back({L"field", {TransformRecord(0, 0, 0), KitMesh(track, L"field")}, {}});
    return WriteSceneFile(roots);
}

// One road strip a piece, the left edge before the right so that its faces
// look up; the meshes are named as the scene's pieces name them. Beside
// each road, a strip either side out past the walls, which the ground
// collider reads and a straight piece draws; a bend draws its kerbs to the
// track's edge and the grass past them in its place. The walls either
// side, bottom before top; under the whole track the field; beyond the
// walls the scenery. Every texture's coordinates run along the main path
// from the nodes' distances, on across the pieces' joins.
std::string MakeKitModel(const KitTrack& track)
{
    using Ref = M3GWriter::Ref;
    M3GWriter file;
    const Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref asphalt = AddSampleTexture(file, MakeSampleAsphaltImage());
    // Every object of the file is reached from its group: the kerbs'
    // texture only where a bend draws it.
    bool bends = false;
    for (int i = 0; i < PieceCount(track); ++i)
        bends = bends || IsBendPiece(track, i);
    const Ref kerb = bends ? AddSampleTexture(file, MakeSampleKerbImage()) : 0;
    const Ref grass = AddSampleTexture(file, MakeSampleGrassImage());
    const Ref concrete = AddSampleTexture(file, MakeSampleConcreteImage());
    const Ref atlas = AddSampleTexture(file, MakeSampleAtlasImage());
    // The trees' leaves are cut out of their quads.
    const Ref cutOut = file.AddCompositingMode({}, true, true, kBlendReplace, 0.5f);
    if (!asphalt || (bends && !kerb) || !grass || !concrete || !atlas)
        return std::string();
    const std::vector<SampleSceneryItem> scenery = KitScenery(track);
    std::vector<Ref> meshes;
    const int count = PieceCount(track);
    for (int i = 0; i < count; ++i) {
        // The road's vertices are the nodes' edges, left before right, as
        // the ground collider reads them; so are the shoulders', each side
        // from its inner edge (the left side's outer) to its other.
        const std::vector<SampleRibbonPoint> line = PieceLine(track, i);
        meshes.push_back(AddSampleRibbonMesh(
            file, MeshName(i), {MakeSampleRibbon(line, -kKitRoadHalfWidth, kKitRoadHalfWidth, 0.0f, kAsphaltRepeatMetres)},
            asphalt, compositing, polygon));
        meshes.push_back(AddSampleRibbonMesh(
            file, ShoulderMeshName(i),
            {MakeSampleRibbon(line, -kKitGroundHalfWidth, -kKitRoadHalfWidth, 0.0f, kGrassRepeatMetres),
             MakeSampleRibbon(line, kKitRoadHalfWidth, kKitGroundHalfWidth, 0.0f, kGrassRepeatMetres)},
            grass, compositing, polygon));
        if (IsBendPiece(track, i)) {
            meshes.push_back(AddSampleRibbonMesh(
                file, KerbMeshName(i),
                {MakeSampleRibbon(line, -kKitTrackHalfWidth, -kKitRoadHalfWidth, 0.0f, kKerbRepeatMetres),
                 MakeSampleRibbon(line, kKitRoadHalfWidth, kKitTrackHalfWidth, 0.0f, kKerbRepeatMetres)},
                kerb, compositing, polygon));
            meshes.push_back(AddSampleRibbonMesh(
                file, VergeMeshName(i),
                {MakeSampleRibbon(line, -kKitGroundHalfWidth, -kKitTrackHalfWidth, 0.0f, kGrassRepeatMetres),
                 MakeSampleRibbon(line, kKitTrackHalfWidth, kKitGroundHalfWidth, 0.0f, kGrassRepeatMetres)},
                grass, compositing, polygon));
        }

        std::vector<SampleRibbon> walls = {
            MakeSampleUprightRibbon(line, -kKitWallOffset, 0.0f, kKitWallHeight, kConcreteRepeatMetres),
            MakeSampleUprightRibbon(line, kKitWallOffset, 0.0f, kKitWallHeight, kConcreteRepeatMetres)};
        // An open road's ends: a wall across, past the end, left to right.
        if (!track.looped && (i == 0 || i + 1 == count)) {
            SampleRibbonPoint at = i == 0 ? line.front() : line.back();
            const float away = i == 0 ? -kKitEndWallGap : kKitEndWallGap;
            at.x += away * at.tx;
            at.z += away * at.tz;
            SampleRibbon across;
            for (const float side : {-kKitWallOffset, kKitWallOffset}) {
                float x = 0.0f, z = 0.0f;
                SampleRibbonOffset(at, side, x, z);
                const float u = (side + kKitWallOffset) / kConcreteRepeatMetres;
                across.positions.insert(across.positions.end(), {x, at.y, z, x, at.y + kKitWallHeight, z});
                across.coords.insert(across.coords.end(), {u, 0.0f, u, 1.0f});
            }
            walls.push_back(across);
        }
        meshes.push_back(AddSampleRibbonMesh(file, WallMeshName(i), walls, concrete, compositing, polygon));

        const std::vector<SampleSceneryItem> items = SampleSceneryOfPiece(scenery, i);
        if (!items.empty())
            meshes.push_back(AddSampleSceneryMesh(file, SceneryMeshName(i), items, atlas, cutOut, polygon));
    }
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f, minY = 0.0f;
    TrackExtent(track, minX, minZ, maxX, maxZ, minY);
    minX -= kKitFieldMargin;
    minZ -= kKitFieldMargin;
    maxX += kKitFieldMargin;
    maxZ += kKitFieldMargin;
    const float y = minY - kKitFieldDrop;
    // Corners in the order (min, min), (min, max), (max, min), (max, max):
    // one strip of two faces looking up, the grass repeating over it.
    const std::vector<float> field = {minX, y, minZ, minX, y, maxZ, maxX, y, minZ, maxX, y, maxZ};
    std::vector<float> fieldCoords;
    for (size_t k = 0; k < field.size(); k += 3)
        fieldCoords.insert(fieldCoords.end(), {field[k] / kGrassRepeatMetres, field[k + 2] / kGrassRepeatMetres});
    M3GWriter::VertexBufferParts fieldParts;
    fieldParts.positions = file.AddVertexArray({}, 3, field);
    fieldParts.texCoords = file.AddVertexArray({}, 2, fieldCoords);
    fieldParts.defaultArgb = kOpaqueWhite;
    meshes.push_back(file.AddMesh(
        {"field", {}, {}}, file.AddVertexBuffer({"vertices", {}, {}}, fieldParts),
        {file.AddSubmesh({}, file.AddTriangleStrips({"indices", {}, {}}, 0, {4}),
                         file.AddAppearance({"look", {}, {}}, compositing, polygon, kOpaqueWhite, {grass}))}));
    for (const Ref mesh : meshes)
        if (!mesh)
            return std::string();
    file.AddGroup(M3GWriter::Object{"kit", {}, {}}, meshes);
    return file.Build();
}

// A track's height maps: every piece's grid from its own centre line (the
// road's height across it). Without them a car the race places on the road
// (a cop brought in behind the racer, a car put upright) would be set at
// the height the track gives, none, and sink through the road.
std::string MakeKitHeights(const KitTrack& track)
{
    std::vector<KitHeightPiece> pieces;
    for (int i = 0; i < PieceCount(track); ++i) {
        KitHeightPiece piece;
        piece.name = KitPieceName(i);
        PieceBounds(track, i, piece.minX, piece.minZ, piece.maxX, piece.maxZ);
        const float start = PieceStart(track, i);
        const float length = PieceLength(track, i);
        for (float d = 0.0f; d <= length + 1e-3f; d += 1.0f)
            piece.centre.push_back(track.centre(start + std::fmin(d, length)));
        pieces.push_back(piece);
    }
    return MakeKitHeightMaps(pieces);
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
         courses, {}, "published/tracks/kit_oval_heights.sb", L"/published/tracks/kit_oval_heights.sb"},
        {kKitSprintScenePath, "published/tracks/kit_sprint.m3g", L"/published/tracks/kit_sprint.m3g", &SprintAt,
         kKitSprintLength, false, 0.0f, {{kKitStartLine, 100.0f}, {kKitFinishLine, 900.0f}},
         {{kKitSprintOneLineCourse, {kKitFinishLine}}}, {}, "published/tracks/kit_sprint_heights.sb",
         L"/published/tracks/kit_sprint_heights.sb"},
        {kKitSprintBackScenePath, "published/tracks/kit_sprint.m3g", L"/published/tracks/kit_sprint.m3g", &SprintAt,
         kKitSprintLength, false, 0.0f, {{kKitStartLine, 900.0f}, {kKitFinishLine, 100.0f}}, {}, {},
         "published/tracks/kit_sprint_heights.sb", L"/published/tracks/kit_sprint_heights.sb"},
        {kKitLoopScenePath, "published/tracks/kit_loop.m3g", L"/published/tracks/kit_loop.m3g", &KitLoopAt,
         KitLoopLength(), true, -1.0f,
         {{kKitStartFinishLine, kKitLoopStartFinish}, {kKitCheckLine1, kKitLoopCheckLine1},
          {kKitCheckLine2, kKitLoopCheckLine2}, {kKitCheckLine3, kKitLoopCheckLine3}},
         courses, KitLoopPieceStarts(), "published/tracks/kit_loop_heights.sb", L"/published/tracks/kit_loop_heights.sb"},
    };
}

// The long ovals: the oval's lines where they are on it, its courses.
std::vector<KitTrack> KitLongOvals()
{
    const std::vector<KitList> courses = {{kKitCourse3, {kKitCheckLine1, kKitCheckLine2, kKitStartFinishLine}},
                                          {kKitCourse4,
                                           {kKitCheckLine1, kKitCheckLine2, kKitCheckLine3, kKitStartFinishLine}}};
    const std::vector<KitLine> lines = {
        {kKitStartFinishLine, 100.0f}, {kKitCheckLine1, 400.0f}, {kKitCheckLine2, 700.0f}, {kKitCheckLine3, 1000.0f}};
    static_assert(kKitLongOvalLengths[0] == kKitOvalLength + 2.0f * 600.0f &&
                      kKitLongOvalLengths[1] == kKitOvalLength + 2.0f * 1800.0f &&
                      kKitLongOvalLengths[2] == kKitOvalLength + 2.0f * 4200.0f,
                  "the long ovals' lengths are their straights'");
    return {
        {"published/tracks/kit_oval_2400.scene.sb", "published/tracks/kit_oval_2400.m3g",
         L"/published/tracks/kit_oval_2400.m3g", &LongOvalAt<600>, kKitLongOvalLengths[0], true, kOvalRadius, lines,
         courses, {}, "published/tracks/kit_oval_2400_heights.sb", L"/published/tracks/kit_oval_2400_heights.sb"},
        {"published/tracks/kit_oval_4800.scene.sb", "published/tracks/kit_oval_4800.m3g",
         L"/published/tracks/kit_oval_4800.m3g", &LongOvalAt<1800>, kKitLongOvalLengths[1], true, kOvalRadius, lines,
         courses, {}, "published/tracks/kit_oval_4800_heights.sb", L"/published/tracks/kit_oval_4800_heights.sb"},
        {"published/tracks/kit_oval_9600.scene.sb", "published/tracks/kit_oval_9600.m3g",
         L"/published/tracks/kit_oval_9600.m3g", &LongOvalAt<4200>, kKitLongOvalLengths[2], true, kOvalRadius, lines,
         courses, {}, "published/tracks/kit_oval_9600_heights.sb", L"/published/tracks/kit_oval_9600_heights.sb"},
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

namespace {

// Each track's scene, and its model and heights unless the track before
// shares them.
bool AppendKitTracks(std::vector<SampleContentFile>& files, const std::vector<KitTrack>& tracks)
{
    bool ok = true;
    std::string lastModel;
    for (const KitTrack& track : tracks) {
        ok = ok && AddKitFile(files, track.scenePath, MakeKitScene(track));
        // The two sprints share their road and its heights.
        if (ok && lastModel != track.modelPath) {
            ok = AddKitFile(files, track.modelPath, MakeKitModel(track)) &&
                 AddKitFile(files, track.heightsPath, MakeKitHeights(track));
        }
        lastModel = track.modelPath;
    }
    return ok;
}

}  // namespace

bool AppendSampleRaceKit(std::vector<SampleContentFile>& files)
{
    bool ok = AppendKitTracks(files, KitTracks());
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

bool AppendKitLongOvals(std::vector<SampleContentFile>& files)
{
    return AppendKitTracks(files, KitLongOvals());
}

}  // namespace samplecontent
