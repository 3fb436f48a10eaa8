#include "SampleTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DatabaseBytes.h"
#include "M3GWriter.h"
#include "ModelCodes.h"
#include "SampleGadgetsRoad.h"
#include "SampleScenery.h"
#include "SampleTextures.h"
#include "SceneDatabaseFile.h"
#include "SampleTrackCones.h"
#include "WriterBasics.h"
#include "qx/QXString.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/FieldType.h"
#include "qx/serialization/Object.h"
#include "qx/serialization/Struct.h"

namespace samplecontent {

const char kSampleTrackFolder[] = "published/tracks";
const char kSampleTrackScenePath[] = "published/tracks/oval.scene.sb";
const char kSampleTutorialTrackScenePath[] = "published/tracks/mountain_07.scene.sb";
const char kSampleTrackModelPath[] = "published/tracks/oval.m3g";
const char kSampleTrackHeightsPath[] = "published/tracks/oval_heights.sb";

namespace {

namespace sb = qx::serialization;

const wchar_t kTrackModelAsset[] = L"/published/tracks/oval.m3g";
const wchar_t kHeightsAsset[] = L"/published/tracks/oval_heights.sb";

constexpr float kStraightLength = 60.0f;     // metres, each of the two
constexpr float kBendRadius = 30.0f;         // metres, of the centre line
constexpr int kStraightPieces = 4;           // per straight
constexpr int kBendPieces = 2;               // per bend, a quarter each
constexpr int kStraightNodeSteps = 3;        // 5 m a segment
constexpr int kBendNodeSteps = 6;            // 15 degrees a segment
constexpr float kRoadHalfWidth = 6.0f;       // metres
constexpr float kTrackHalfWidth = 7.0f;      // metres, where the walls stand
constexpr float kBoundsMargin = 0.5f;        // metres past the walls
constexpr float kBoundsBelow = -1.0f;        // metres
constexpr float kBoundsAbove = 2.0f;         // metres
constexpr float kWallHeight = 1.5f;          // metres
constexpr float kLaneOffset = 2.0f;          // metres from the centre line
constexpr float kOuterLaneOffset = 5.0f;     // metres from the centre line
constexpr float kHeightCell = 3.0f;          // metres, the height maps' grid
constexpr int32_t kRoadblock = 1;            // the object type of a roadblock slot
// The vertex colour is white: the appearance's colour alone is drawn (the
// ground collider's grass, never drawn, keeps a colour of its own).
constexpr uint32_t kGrassColour = 0xFF3C8C3Cu;
// The guard rail along the walls' road side.
constexpr float kRailInset = 0.05f;    // metres in front of the walls
constexpr float kRailBottom = 0.45f;   // metres
constexpr float kRailTop = 0.85f;      // metres
// The scenery's generator seed.
constexpr uint32_t kScenerySeed = 7u;
// The grass under the oval, a little below the road so that the two never
// fight over depth.
constexpr float kGrassHalfX = 90.0f;   // metres
constexpr float kGrassHalfZ = 60.0f;   // metres
constexpr float kGrassY = -0.1f;       // metres

constexpr int kPieceCount = 2 * (kStraightPieces + kBendPieces);
// The helicopter keeps high over the far end of the first bend.
constexpr int kNoChopperPiece = kStraightPieces + kBendPieces - 1;

// A point of the centre line and its unit direction of travel.
struct Sample {
    float x;
    float z;
    float tx;
    float tz;
};

struct PieceShape {
    std::vector<Sample> samples;  // the spline's nodes
    float segmentLength;          // metres between two nodes
    float startDistance;          // on the main path
    float cornerRadius;           // metres; 0 on the straights
};

float StraightPieceLength()
{
    return kStraightLength / kStraightPieces;
}

float BendPieceLength()
{
    return static_cast<float>(kBendRadius * kPi / kBendPieces);
}

float LoopLength()
{
    return 2.0f * (kStraightPieces * StraightPieceLength() + kBendPieces * BendPieceLength());
}

// Pieces in driving order: north straight heading +X, east bend, south
// straight heading -X, west bend.
PieceShape Piece(int index)
{
    const int half = kStraightPieces + kBendPieces;
    const int side = index / half;  // 0 north and east, 1 south and west
    const int within = index % half;
    const float sign = side == 0 ? 1.0f : -1.0f;
    PieceShape shape;
    shape.startDistance = side * LoopLength() * 0.5f;
    shape.cornerRadius = 0.0f;
    if (within < kStraightPieces) {
        shape.startDistance += within * StraightPieceLength();
        shape.segmentLength = StraightPieceLength() / kStraightNodeSteps;
        const float start = -0.5f * kStraightLength + within * StraightPieceLength();
        for (int k = 0; k <= kStraightNodeSteps; ++k) {
            const float along = start + k * shape.segmentLength;
            shape.samples.push_back({sign * along, sign * kBendRadius, sign, 0.0f});
        }
        return shape;
    }
    const int quarter = within - kStraightPieces;
    shape.startDistance += kStraightLength + quarter * BendPieceLength();
    shape.segmentLength = BendPieceLength() / kBendNodeSteps;
    shape.cornerRadius = kBendRadius;
    for (int k = 0; k <= kBendNodeSteps; ++k) {
        const double angle = (quarter + static_cast<double>(k) / kBendNodeSteps) * kPi / kBendPieces;
        const float s = static_cast<float>(std::sin(angle));
        const float c = static_cast<float>(std::cos(angle));
        // Rounded off so that the quarter points lie exactly on the axes.
        const auto clean = [](float v) { return std::fabs(v) < 1e-6f ? 0.0f : v; };
        shape.samples.push_back({sign * (0.5f * kStraightLength + kBendRadius * clean(s)),
                                 sign * kBendRadius * clean(c), sign * clean(c), -sign * clean(s)});
    }
    return shape;
}

// The point at a signed offset along the normal (-tz, tx): positive to the
// outside of this anticlockwise loop.
void Offset(const Sample& at, float offset, float& x, float& z)
{
    x = at.x - at.tz * offset;
    z = at.z + at.tx * offset;
}

std::string PieceName(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "piece%02d", index);
    return name;
}

std::wstring PiecePath(int index)
{
    return L"/track/" + Wide(PieceName(index));
}

// The horizontal box of a piece: its nodes moved to either side, past the
// walls by the margin.
void PieceBounds(const PieceShape& shape, float& minX, float& minZ, float& maxX, float& maxZ)
{
    minX = minZ = 1e9f;
    maxX = maxZ = -1e9f;
    for (const Sample& s : shape.samples) {
        for (const float side : {-1.0f, 1.0f}) {
            float x = 0.0f;
            float z = 0.0f;
            Offset(s, side * (kTrackHalfWidth + kBoundsMargin), x, z);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
        }
    }
}

using scenefile::Actor;
using scenefile::DatabaseFile;
using scenefile::Fields;
using scenefile::TransformObject;
using scenefile::WriteTrackActor;


// A mesh of the model as the mesh component and the collision shape name
// it.
sb::Object ModelMesh(DatabaseFile& file, const std::wstring& mesh)
{
    return scenefile::MeshOf(file, kTrackModelAsset, mesh);
}

// surface: the ground collider's "<name>_<road|offroad>_<surface>" for the
// mesh's one index buffer; empty for a shape that is not driven on.
sb::Object MeshShape(DatabaseFile& file, const std::wstring& mesh, const std::wstring& surface = std::wstring())
{
    Fields fields;
    fields.Object(L"VertexBuffer", file.Asset(kTrackModelAsset, mesh + L"/vertices"))
        .List(L"IndexBuffers", {file.Asset(kTrackModelAsset, mesh + L"/indices")});
    if (!surface.empty())
        fields.List(L"MaterialNames", {file.Bag(Fields().Text(L"Name", surface))});
    return file.Write(L"MeshShapeComponent", fields);
}

sb::Object Spline(DatabaseFile& file, const PieceShape& shape, const std::wstring& piecePath)
{
    std::vector<sb::Object> nodes;
    std::vector<sb::Object> widths;
    for (size_t k = 0; k < shape.samples.size(); ++k) {
        const Sample& s = shape.samples[k];
        const bool last = k + 1 == shape.samples.size();
        nodes.push_back(file.Bag(Fields()
                                     .Float(L"StartDistance", k * shape.segmentLength)
                                     .Float(L"Length", last ? 0.0f : shape.segmentLength)
                                     .Float(L"CornerRadius", shape.cornerRadius)
                                     .Object(L"Position", file.Vector(s.x, 0.0f, s.z))
                                     .Object(L"Tangent", file.Vector(s.tx, 0.0f, s.tz))));
        widths.push_back(file.Bag(Fields()
                                      .Float(L"MinimumRoadWidth", -kRoadHalfWidth)
                                      .Float(L"MaximumRoadWidth", kRoadHalfWidth)
                                      .Float(L"MinimumTrackWidth", -kTrackHalfWidth)
                                      .Float(L"MaximumTrackWidth", kTrackHalfWidth)));
    }
    return file.Write(L"TrackSplineComponent",
                      Fields()
                          .List(L"NodesStructs", nodes)
                          .List(L"TrackWidths", widths)
                          .Float(L"Length", (shape.samples.size() - 1) * shape.segmentLength)
                          .Float(L"StartDistance", shape.startDistance)
                          .List(L"ForwardTrafficLanes", {file.Reference(piecePath + L"/lane_forward"),
                                                         file.Reference(piecePath + L"/lane_forward_outer")})
                          .List(L"ReverseTrafficLanes", {file.Reference(piecePath + L"/lane_reverse"),
                                                         file.Reference(piecePath + L"/lane_reverse_outer")}));
}

// A lane at a fixed offset over the whole spline (the inner lanes at
// +-kLaneOffset, the outer ones at +-kOuterLaneOffset), chained to the lane
// of the same name on the neighbouring pieces.
Actor Lane(DatabaseFile& file, const PieceShape& shape, int index, bool forward, bool outer)
{
    const float length = (shape.samples.size() - 1) * shape.segmentLength;
    const float side = outer ? kOuterLaneOffset : kLaneOffset;
    const float offset = forward ? side : -side;
    std::vector<sb::Object> nodes;
    for (const float distance : {0.0f, length}) {
        nodes.push_back(file.Bag(Fields()
                                     .Float(L"SplineDistance", distance)
                                     .Float(L"LateralOffset", offset)
                                     .Float(L"VerticalOffset", 0.0f)
                                     .Object(L"Normal", file.Vector(0.0f, 1.0f, 0.0f))));
    }
    const std::wstring name = std::wstring(forward ? L"lane_forward" : L"lane_reverse") + (outer ? L"_outer" : L"");
    const int next = (index + 1) % kPieceCount;
    const int previous = (index + kPieceCount - 1) % kPieceCount;
    const sb::Object lane = file.Write(
        L"TrafficLaneComponent",
        Fields()
            .List(L"Nodes", nodes)
            .List(L"NextTrafficLanes", {file.Reference(PiecePath(forward ? next : previous) + L"/" + name)})
            .List(L"PrevTrafficLanes", {file.Reference(PiecePath(forward ? previous : next) + L"/" + name)}));
    return {name, {lane}, {}};
}

// A piece's nodes as a ribbon's centre line, with their distances along
// the main path.
std::vector<SampleRibbonPoint> OvalPieceLine(const PieceShape& shape)
{
    std::vector<SampleRibbonPoint> line;
    for (size_t k = 0; k < shape.samples.size(); ++k) {
        const Sample& s = shape.samples[k];
        line.push_back({s.x, 0.0f, s.z, s.tx, s.tz, shape.startDistance + static_cast<float>(k) * shape.segmentLength});
    }
    return line;
}

bool OvalIsBend(int index)
{
    return index % (kStraightPieces + kBendPieces) >= kStraightPieces;
}

// The whole loop as the scenery's line: every node once, the first again at
// the loop's length; the check lines where each straight and bend begins.
SampleSceneryLine OvalSceneryLine()
{
    SampleSceneryLine line;
    for (int i = 0; i < kPieceCount; ++i) {
        const std::vector<SampleRibbonPoint> nodes = OvalPieceLine(Piece(i));
        line.points.insert(line.points.end(), nodes.begin(), nodes.end() - 1);
        line.pieceStarts.push_back(Piece(i).startDistance);
    }
    SampleRibbonPoint closing = line.points.front();
    closing.distance = LoopLength();
    line.points.push_back(closing);
    line.wallOffset = kTrackHalfWidth;
    for (const int first : {0, kStraightPieces, kStraightPieces + kBendPieces, 2 * kStraightPieces + kBendPieces})
        line.checkLines.push_back(Piece(first).startDistance);
    line.gantryDistance = 0.0f;
    line.minX = -kGrassHalfX;
    line.maxX = kGrassHalfX;
    line.minZ = -kGrassHalfZ;
    line.maxZ = kGrassHalfZ;
    return line;
}

const std::vector<SampleSceneryItem>& OvalScenery()
{
    static const std::vector<SampleSceneryItem> items = PlaceSampleScenery(OvalSceneryLine(), kScenerySeed);
    return items;
}

std::string OvalMeshNumber(int index)
{
    return PieceName(index).substr(5);
}

Actor PieceActor(DatabaseFile& file, int index)
{
    const PieceShape shape = Piece(index);
    const std::wstring path = PiecePath(index);
    const std::wstring name = Wide(PieceName(index));
    const std::wstring mesh = L"road" + name.substr(5);
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    PieceBounds(shape, minX, minZ, maxX, maxZ);

    const sb::Object piece = file.Write(L"TrackPieceComponent",
                                        Fields()
                                            .Text(L"PrefabName", L"oval_" + name)
                                            .List(L"PathNodesArray", {file.Reference(path)})
                                            .List(L"Splines", {file.Reference(path)})
                                            .Object(L"Mesh", file.Reference(path + L"/road"))
                                            .Object(L"SceneryGroup", file.Reference(path + L"/scenery"))
                                            .Object(L"MinBounds", file.Vector(minX, kBoundsBelow, minZ))
                                            .Object(L"MaxBounds", file.Vector(maxX, kBoundsAbove, maxZ))
                                            .Int(L"NoChopper", index == kNoChopperPiece ? 1 : 0));
    const sb::Object node = file.Write(
        L"PathNodeComponent",
        Fields()
            .Object(L"ParentPath", file.Reference(L"/track/mainpath"))
            .Object(L"ParentSpline", file.Reference(path))
            .Object(L"ParentTrackPiece", file.Reference(path))
            .Object(L"NextPathNodeInPath", file.Reference(PiecePath((index + 1) % kPieceCount)))
            .Object(L"PreviousPathNodeInPath", file.Reference(PiecePath((index + kPieceCount - 1) % kPieceCount))));
    const sb::Object heights =
        file.Write(L"HeightMapComponent", Fields().Text(L"Asset", kHeightsAsset).Text(L"SectionPath", name));

    Actor actor{name, {TransformObject(file, 0, 0, 0), piece, Spline(file, shape, path), node, heights}, {}};
    if (index == 0)
        actor.components.push_back(file.Write(L"StartTrackPieceComponent", Fields()));
    actor.children.push_back({L"road", {TransformObject(file, 0, 0, 0), ModelMesh(file, mesh)}, {}});
    // The piece's scenery: its kerbs on a bend and what stands beside it,
    // shown and hidden with the piece.
    Actor scenery{L"scenery", {TransformObject(file, 0, 0, 0), file.Write(L"NodeComponent", Fields())}, {}};
    if (OvalIsBend(index))
        scenery.children.push_back(
            {L"kerbs", {TransformObject(file, 0, 0, 0), ModelMesh(file, L"kerb" + Wide(OvalMeshNumber(index)))}, {}});
    if (!SampleSceneryOfPiece(OvalScenery(), index).empty())
        scenery.children.push_back(
            {L"props", {TransformObject(file, 0, 0, 0), ModelMesh(file, L"scenery" + Wide(OvalMeshNumber(index)))}, {}});
    actor.children.push_back(scenery);
    actor.children.push_back({L"collision_ground", {}, {{L"mesh", {MeshShape(file, mesh, L"oval_road_asphalt")}, {}}}});
    for (const bool outer : {false, true}) {
        actor.children.push_back(Lane(file, shape, index, true, outer));
        actor.children.push_back(Lane(file, shape, index, false, outer));
    }
    // A roadblock slot on the second piece of each straight, on the
    // centre line half way along.
    if (index % (kStraightPieces + kBendPieces) == 1) {
        const Sample& middle = shape.samples[shape.samples.size() / 2];
        const sb::Object slot = file.Write(L"SpecialObjectComponent", Fields().Int(L"Type", kRoadblock));
        const float* half = kSampleRoadblockHalfExtents;
        const Actor barrier{L"barrier",
                            {TransformObject(file, 0.0f, kSampleRoadblockCentreHeight, 0.0f),
                             file.Write(L"RigidBodyComponent", Fields().Float(L"Mass", 0.0f).Int(L"CollisionGroup", 32)),
                             file.Write(L"BoxColliderComponent",
                                        Fields().Object(L"HalfExtents", file.Vector(half[0], half[1], half[2]))),
                             ModelMesh(file, L"roadblock")},
                            {}};
        actor.children.push_back({L"roadblock",
                                  {TransformObject(file, middle.x, 0.0f, middle.z), slot,
                                   file.Write(L"TrackPositionComponent", Fields())},
                                  {barrier}});
    }
    return actor;
}

// Every node of the loop once, in driving order.
std::vector<Sample> LoopSamples()
{
    std::vector<Sample> samples;
    for (int i = 0; i < kPieceCount; ++i) {
        const PieceShape shape = Piece(i);
        samples.insert(samples.end(), shape.samples.begin(), shape.samples.end() - 1);
    }
    return samples;
}

// Where a ray from (x, z) along (dx, dz) leaves the drawn grass.
void ToGrassEdge(float x, float z, float dx, float dz, float& edgeX, float& edgeZ)
{
    float t = 1e9f;
    if (std::fabs(dx) > 1e-6f)
        t = std::fmin(t, ((dx > 0.0f ? kGrassHalfX : -kGrassHalfX) - x) / dx);
    if (std::fabs(dz) > 1e-6f)
        t = std::fmin(t, ((dz > 0.0f ? kGrassHalfZ : -kGrassHalfZ) - z) / dz);
    edgeX = x + t * dx;
    edgeZ = z + t * dz;
}

// The ground of the grass, as the ground collider reads it: all of the drawn
// grass that the road does not cover, as separate triangles facing up. It
// lies at the road's height, not the drawn grass's a little below, so that
// a wheel rolls off the road's edge onto it without a step; and it stops
// at the road's edges, so that on the road a wheel's ray meets the road
// alone. Outside the loop each segment of the road's outer edge reaches out
// along its normals to the grass's edge (the bends' 45-degree nodes point
// at its corners); inside it the inner edge reaches in to the line between
// the bends' centres.
std::vector<float> GrassGroundTriangles()
{
    std::vector<Sample> loop = LoopSamples();
    loop.push_back(loop.front());
    std::vector<float> positions;
    const auto triangle = [&positions](float ax, float az, float bx, float bz, float cx, float cz) {
        // The y of (b - a) x (c - a): the face looks up when it is positive.
        const float up = (bz - az) * (cx - ax) - (bx - ax) * (cz - az);
        if (std::fabs(up) < 1e-4f)
            return;  // where the infield's edge meets a bend's centre
        if (up < 0.0f) {
            std::swap(bx, cx);
            std::swap(bz, cz);
        }
        positions.insert(positions.end(), {ax, 0.0f, az, bx, 0.0f, bz, cx, 0.0f, cz});
    };
    for (size_t k = 0; k + 1 < loop.size(); ++k) {
        const Sample& a = loop[k];
        const Sample& b = loop[k + 1];
        float ax = 0.0f, az = 0.0f, bx = 0.0f, bz = 0.0f, aFarX = 0.0f, aFarZ = 0.0f, bFarX = 0.0f, bFarZ = 0.0f;
        Offset(a, kRoadHalfWidth, ax, az);
        Offset(b, kRoadHalfWidth, bx, bz);
        ToGrassEdge(ax, az, -a.tz, a.tx, aFarX, aFarZ);
        ToGrassEdge(bx, bz, -b.tz, b.tx, bFarX, bFarZ);
        triangle(ax, az, bx, bz, bFarX, bFarZ);
        triangle(ax, az, bFarX, bFarZ, aFarX, aFarZ);
        Offset(a, -kRoadHalfWidth, ax, az);
        Offset(b, -kRoadHalfWidth, bx, bz);
        Offset(a, -kBendRadius, aFarX, aFarZ);
        Offset(b, -kBendRadius, bFarX, bFarZ);
        triangle(ax, az, bx, bz, bFarX, bFarZ);
        triangle(ax, az, bFarX, bFarZ, aFarX, aFarZ);
    }
    return positions;
}

// A check line across the start of each straight and each bend.
Sample CheckLineSample(int line)
{
    const int firstPieces[] = {0, kStraightPieces, kStraightPieces + kBendPieces, 2 * kStraightPieces + kBendPieces};
    return Piece(firstPieces[line]).samples.front();
}

// Where that line lies along the main path.
float CheckLineDistance(int line)
{
    const int firstPieces[] = {0, kStraightPieces, kStraightPieces + kBendPieces, 2 * kStraightPieces + kBendPieces};
    return Piece(firstPieces[line]).startDistance;
}

}  // namespace

std::string MakeSampleTrackScene()
{
    DatabaseFile file;
    std::vector<std::wstring> piecePaths;
    std::vector<std::wstring> groundShapes;
    Actor track{L"track", {}, {}};
    for (int i = 0; i < kPieceCount; ++i) {
        piecePaths.push_back(PiecePath(i));
        groundShapes.push_back(PiecePath(i) + L"/collision_ground/mesh");
        track.children.push_back(PieceActor(file, i));
    }
    track.components = {
        TransformObject(file, 0, 0, 0),
        file.Write(L"TrackComponent", Fields()
                                          .List(L"TrackPieces", file.References(piecePaths))
                                          .Object(L"MainPath", file.Reference(L"/track/mainpath"))
                                          .Int(L"Looped", 1)),
        file.Write(L"WallShapeComponent",
                   Fields().List(L"WallMeshShapes", {file.Reference(L"/track/wall_collider/shape")}))};

    const sb::Object path = file.Write(L"PathComponent", Fields()
                                                             .List(L"PathNodesArray", file.References(piecePaths))
                                                             .Float(L"StartDistance", 0.0f)
                                                             .Float(L"EndDistance", LoopLength())
                                                             .Float(L"StartMainPathDistance", 0.0f)
                                                             .Float(L"EndMainPathDistance", LoopLength()));
    track.children.push_back({L"mainpath", {path}, {}});

    // The grass beside the road holds a car that leaves it, as off-road
    // ground (GrassGroundTriangles).
    groundShapes.push_back(L"/track/ground_collider/grass");
    track.children.push_back(
        {L"ground_collider",
         {TransformObject(file, 0, 0, 0), file.Write(L"RigidBodyComponent", Fields().Float(L"Mass", 0.0f)),
          file.Write(L"GroundColliderComponent", Fields().List(L"MeshShapes", file.References(groundShapes)))},
         {{L"grass", {MeshShape(file, L"grass_ground", L"oval_offroad_grass")}, {}}}});
    track.children.push_back(
        {L"wall_collider",
         {TransformObject(file, 0, 0, 0), file.Write(L"RigidBodyComponent", Fields().Float(L"Mass", 0.0f)),
          file.Write(L"MeshColliderComponent",
                     Fields().List(L"MeshShapes", {file.Reference(L"/track/wall_collider/shape")}))},
         {{L"shape", {MeshShape(file, L"walls")}, {}}}});

    std::vector<Actor> roots = {track};
    std::vector<std::wstring> lines;
    for (int n = 0; n < 4; ++n) {
        const Sample at = CheckLineSample(n);
        const std::wstring name = L"checkline" + std::to_wstring(n);
        roots.push_back({name,
                         {TransformObject(file, at.x, 0.0f, at.z),
                          file.Write(L"CheckLineComponent", Fields().Float(L"SpeedRequirement", 100.0f)),
                          file.Write(L"TrackFixedPositionComponent",
                                     Fields()
                                         .Float(L"Distance", CheckLineDistance(n))
                                         .Float(L"Offset", 0.0f)
                                         .Object(L"PathComponent", file.Reference(L"/track/mainpath")))},
                         {}});
        lines.push_back(L"/" + name);
    }
    roots.push_back({L"scenery",
                     {TransformObject(file, 0, 0, 0), ModelMesh(file, L"grass")},
                     {{L"walls", {TransformObject(file, 0, 0, 0), ModelMesh(file, L"walls")}, {}},
                      {L"barrier", {TransformObject(file, 0, 0, 0), ModelMesh(file, L"barrier")}, {}}}});
    const std::vector<SampleCone> cones = SampleTrackCones();
    for (size_t n = 0; n < cones.size(); ++n) {
        const SampleCone& cone = cones[n];
        const sb::Object half = file.Vector(kSampleConeHalfWidth, kSampleConeHalfHeight, kSampleConeHalfWidth);
        roots.push_back(
            {L"cone" + std::to_wstring(n),
             {TransformObject(file, cone.x, kSampleConeHalfHeight, cone.z),
              file.Write(L"RigidBodyComponent", Fields().Float(L"Mass", kSampleConeMass).Int(L"CollisionGroup", 1)),
              file.Write(L"BoxColliderComponent", Fields().Object(L"HalfExtents", half)),
              file.Write(L"TrackPositionComponent", Fields()),
              file.Write(L"TrackCollidableComponent",
                         Fields().List(L"TrackPieces", file.References({PiecePath(cone.piece)}))),
              ModelMesh(file, L"cone")},
             {}});
    }
    roots.push_back(
        {L"checklines", {file.Write(L"CheckLineListComponent", Fields().List(L"CheckLines", file.References(lines)))}, {}});

    std::vector<sb::Object> actors;
    for (const Actor& root : roots)
        actors.push_back(WriteTrackActor(file, root));
    const sb::Object data = file.Bag(Fields().List(L"actors", actors));
    file.SetRoot(L"asset", file.Write(L"Asset", Fields().Object(L"data", data)));
    return file.Save();
}

std::string MakeSampleTrackModel()
{
    using Object = M3GWriter::Object;
    using Ref = M3GWriter::Ref;
    M3GWriter file;
    const Ref compositing = file.AddCompositingMode({}, true, true, kBlendReplace);
    const Ref polygon = file.AddPolygonMode({}, kCullNone, kWindingCCW);
    const Ref asphalt = AddSampleTexture(file, MakeSampleAsphaltImage());
    const Ref kerb = AddSampleTexture(file, MakeSampleKerbImage());
    const Ref grassTexture = AddSampleTexture(file, MakeSampleGrassImage());
    const Ref concrete = AddSampleTexture(file, MakeSampleConcreteImage());
    const Ref atlas = AddSampleTexture(file, MakeSampleAtlasImage());
    // The trees' leaves are cut out of their quads.
    const Ref cutOut = file.AddCompositingMode({}, true, true, kBlendReplace, 0.5f);
    if (!asphalt || !kerb || !grassTexture || !concrete || !atlas)
        return std::string();
    std::vector<Ref> meshes;
    // Each piece's road: one strip over its nodes, the left edge before the
    // right, so that its faces look up; the asphalt's coordinates run on
    // along the main path from piece to piece.
    for (int i = 0; i < kPieceCount; ++i) {
        const std::vector<SampleRibbonPoint> line = OvalPieceLine(Piece(i));
        meshes.push_back(AddSampleRibbonMesh(
            file, "road" + OvalMeshNumber(i),
            {MakeSampleRibbon(line, -kRoadHalfWidth, kRoadHalfWidth, 0.0f, kAsphaltRepeatMetres)}, asphalt,
            compositing, polygon));
        // Kerbs between the road's edges and the walls through the bends.
        if (OvalIsBend(i))
            meshes.push_back(AddSampleRibbonMesh(
                file, "kerb" + OvalMeshNumber(i),
                {MakeSampleRibbon(line, -kTrackHalfWidth, -kRoadHalfWidth, 0.0f, kKerbRepeatMetres),
                 MakeSampleRibbon(line, kRoadHalfWidth, kTrackHalfWidth, 0.0f, kKerbRepeatMetres)},
                kerb, compositing, polygon));
        const std::vector<SampleSceneryItem> items = SampleSceneryOfPiece(OvalScenery(), i);
        if (!items.empty())
            meshes.push_back(AddSampleSceneryMesh(file, "scenery" + OvalMeshNumber(i), items, atlas, cutOut, polygon));
    }
    // The walls: one strip round the loop on each side, closed on its first
    // node, bottom before top; the guard rail a little in front of them.
    const std::vector<SampleRibbonPoint> loop = OvalSceneryLine().points;
    meshes.push_back(AddSampleRibbonMesh(
        file, "walls",
        {MakeSampleUprightRibbon(loop, kTrackHalfWidth, 0.0f, kWallHeight, kConcreteRepeatMetres),
         MakeSampleUprightRibbon(loop, -kTrackHalfWidth, 0.0f, kWallHeight, kConcreteRepeatMetres)},
        concrete, compositing, polygon));
    meshes.push_back(AddSampleRibbonMesh(
        file, "barrier",
        {SampleRibbonTurned(
             MakeSampleUprightRibbon(loop, kTrackHalfWidth - kRailInset, kRailBottom, kRailTop, kKerbRepeatMetres)),
         SampleRibbonTurned(MakeSampleUprightRibbon(loop, -kTrackHalfWidth + kRailInset, kRailBottom, kRailTop,
                                                    kKerbRepeatMetres))},
        kerb, compositing, polygon));
    // The grass, its texture repeating over the ground.
    const std::vector<float> grass = {-kGrassHalfX, kGrassY, -kGrassHalfZ, -kGrassHalfX, kGrassY, kGrassHalfZ,
                                      kGrassHalfX,  kGrassY, -kGrassHalfZ, kGrassHalfX,  kGrassY, kGrassHalfZ};
    std::vector<float> grassCoords;
    for (size_t k = 0; k < grass.size(); k += 3)
        grassCoords.insert(grassCoords.end(), {grass[k] / kGrassRepeatMetres, grass[k + 2] / kGrassRepeatMetres});
    M3GWriter::VertexBufferParts grassParts;
    grassParts.positions = file.AddVertexArray({}, 3, grass);
    grassParts.texCoords = file.AddVertexArray({}, 2, grassCoords);
    meshes.push_back(file.AddMesh(
        {"grass", {}, {}}, file.AddVertexBuffer({"vertices", {}, {}}, grassParts),
        {file.AddSubmesh({}, file.AddTriangleStrips({"indices", {}, {}}, 0, {4}),
                         file.AddAppearance({"look", {}, {}}, compositing, polygon, kOpaqueWhite, {grassTexture}))}));
    // Not drawn: the ground collider's grass.
    const std::vector<float> ground = GrassGroundTriangles();
    const std::vector<uint32_t> triangles(ground.size() / 9, 3u);
    meshes.push_back(file.AddMesh(
        {"grass_ground", {}, {}},
        file.AddVertexBuffer({"vertices", {}, {}}, file.AddVertexArray({}, 3, ground), kOpaqueWhite),
        {file.AddSubmesh({}, file.AddTriangleStrips({"indices", {}, {}}, 0, triangles),
                         file.AddAppearance({"look", {}, {}}, compositing, polygon, kGrassColour))}));
    meshes.push_back(AddSampleConeMesh(file, compositing, polygon));
    meshes.push_back(AddSampleRoadblockMesh(file));
    file.AddGroup(Object{"oval", {}, {}}, meshes);
    return file.Build();
}

std::string MakeSampleTrackHeights()
{
    DatabaseFile file;
    std::vector<sb::Object> entries;
    for (int i = 0; i < kPieceCount; ++i) {
        float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
        PieceBounds(Piece(i), minX, minZ, maxX, maxZ);
        // A cell more on every side: the index rounds the bounds outwards
        // by up to half a metre, and a position on a far border still lies
        // on the grid.
        minX -= kHeightCell;
        minZ -= kHeightCell;
        const int32_t width = static_cast<int32_t>(std::ceil((maxX - minX) / kHeightCell)) + 1;
        const int32_t height = static_cast<int32_t>(std::ceil((maxZ - minZ) / kHeightCell)) + 1;
        // The oval is flat: every corner at the road's height.
        std::vector<sb::Object> squares;
        for (int32_t z = 0; z < height; ++z) {
            for (int32_t x = 0; x < width; ++x) {
                squares.push_back(file.WriteWithEmbedded(
                    L"HeightMapGridSquare", {{L"XIndex", x}, {L"ZIndex", z}}, L"CornerHeights",
                    L"HeightMapCornerHeights",
                    {{L"CornerHeight1", 0}, {L"CornerHeight2", 0}, {L"CornerHeight3", 0}, {L"CornerHeight4", 0}}));
            }
        }
        // The grid starts on the piece's corner: a position plus the offset
        // is the distance into the grid.
        const sb::Object grid = file.Bag(Fields()
                                             .Int(L"Width", width)
                                             .Int(L"Height", height)
                                             .Float(L"GridOffsetX", -minX)
                                             .Float(L"GridOffsetY", 0.0f)
                                             .Float(L"GridOffsetZ", -minZ)
                                             .List(L"GridSquares", squares));
        entries.push_back(
            file.Bag(Fields().Text(L"TrackPieceName", Wide(PieceName(i))).Object(L"HeightMapResource", grid)));
    }
    file.SetRoot(L"HeightMapResourceDatabase", file.Bag(Fields().List(L"HeightMapResourceEntries", entries)));
    return file.Save();
}

}  // namespace samplecontent
