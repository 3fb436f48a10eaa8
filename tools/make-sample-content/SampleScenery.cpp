/*
 * Places lamps, trees, buildings and a gantry along a road's centre line, and turns the placed
 * items into one textured mesh. PlaceSampleScenery walks the line by distance, proposes items on
 * both sides, and keeps those that stay clear of the road, the check lines, the bounds and the
 * items already kept. SampleSceneryOfPiece then picks out the items of one road piece, and
 * AddSampleSceneryMesh builds their boxes and quads and writes them to the M3G file. The same line
 * and seed give the same scenery, which depends on the order of placing and of the random draws.
 */
#include "SampleScenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ModelCodes.h"

namespace samplecontent {

namespace sampleplacing {

// The generator's own numbers: the same seed, the same sequence, on every
// machine.
class Random {
public:
    // The added constant gives seed 0 a nonzero state. Zero must be avoided because shifts and
    // exclusive ors of zero stay zero.
    explicit Random(uint32_t seed) : m_State(seed * 2654435761u + 0x9E3779B9u) {}
    // 0 <= value < 1.
    float Next()
    {
        // The three shifts and their order define the sequence, so changing one moves the trees
        // and buildings of every seed.
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        // Only the top 24 bits are used, since a float holds these exactly. The largest result is
        // 16777215 / 16777216, so rounding can't bring it up to 1.
        return static_cast<float>(m_State >> 8) / 16777216.0f;
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }

private:
    uint32_t m_State;
};

// Offsets "past the walls" are added to the line's wallOffset, so they are not distances from the
// centre line. The chances are compared with a draw from 0 to 1: a tree stands where the draw is
// below 0.55.
constexpr float kLampSpacing = 24.0f;     // metres along the line
constexpr float kLampOffset = 1.5f;       // metres past the walls
constexpr float kLampHeight = 6.0f;
constexpr float kLampReach = 1.6f;        // the arm, towards the road
constexpr float kTreeSpacing = 7.0f;
constexpr float kTreeChance = 0.55f;
constexpr float kBuildingSpacing = 18.0f;
constexpr float kBuildingChance = 0.75f;
constexpr float kBuildingOffset = 11.0f;  // metres past the walls to the front
constexpr float kGantryHeight = 6.5f;
constexpr float kGantryBeam = 1.2f;       // metres deep from the top
constexpr float kGantryPostOffset = 0.8f; // metres past the walls

// A line counts as closed when its ends lie within a millimetre of each other in x and in z;
// height is not compared.
bool Looped(const SampleSceneryLine& line)
{
    if (line.points.size() < 2)
        return false;
    const SampleRibbonPoint& a = line.points.front();
    const SampleRibbonPoint& b = line.points.back();
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// Takes the running distance stored in the last point, so the points must carry distances that
// grow from 0 at the first.
float Length(const SampleSceneryLine& line)
{
    return line.points.empty() ? 0.0f : line.points.back().distance;
}

// The line's point at a distance, its direction that of the segment.
SampleRibbonPoint PointAt(const SampleSceneryLine& line, float distance)
{
    const std::vector<SampleRibbonPoint>& p = line.points;
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        // The second test makes the last segment take any distance beyond the end. With points at
        // 0, 10 and 30, distance 15 falls in the second segment at t = 5 / 20 = 0.25.
        if (distance <= p[k + 1].distance || k + 2 == p.size()) {
            // The floor on the span avoids a division by zero where two points share a distance,
            // and the clamp on t holds the result at the line's ends.
            const float span = std::max(p[k + 1].distance - p[k].distance, 1e-6f);
            const float t = std::min(1.0f, std::max(0.0f, (distance - p[k].distance) / span));
            float dx = p[k + 1].x - p[k].x;
            float dz = p[k + 1].z - p[k].z;
            const float norm = std::sqrt(dx * dx + dz * dz);
            // The direction is level and of unit length. Where the two points coincide on the
            // ground it can't be computed, so the first point's stored direction is used.
            if (norm > 1e-6f) {
                dx /= norm;
                dz /= norm;
            } else {
                dx = p[k].tx;
                dz = p[k].tz;
            }
            return {p[k].x + (p[k + 1].x - p[k].x) * t, p[k].y + (p[k + 1].y - p[k].y) * t,
                    p[k].z + (p[k + 1].z - p[k].z) * t, dx, dz, distance};
        }
    }
    // Reached only with fewer than two points: an empty line gives the origin facing along x, a
    // single point gives itself.
    return p.empty() ? SampleRibbonPoint{0, 0, 0, 1, 0, 0} : p.front();
}

// The last piece that starts at or before the distance, so the starts must be in ascending order.
// With starts 0, 100 and 250, distance 120 gives piece 1 and distance 100 does too. A distance
// before the first start gives 0.
int PieceAt(const SampleSceneryLine& line, float distance)
{
    int piece = 0;
    for (size_t i = 0; i < line.pieceStarts.size(); ++i)
        if (line.pieceStarts[i] <= distance)
            piece = static_cast<int>(i);
    return piece;
}

bool NearCheckLine(const SampleSceneryLine& line, float distance)
{
    const float length = Length(line);
    for (const float at : line.checkLines) {
        // On a closed line the gap is taken the shorter way round. On a loop of 1000 m, a spot at
        // 990 and a check line at 5 are 985 apart along the line but only 15 across the start.
        float gap = std::fabs(distance - at);
        if (Looped(line))
            gap = std::min(gap, length - gap);
        if (gap < kSampleSceneryCheckLineClearance)
            return true;
    }
    return false;
}

// The footprint's corners and its centre.
std::vector<std::pair<float, float>> Footprint(const SampleSceneryItem& item)
{
    // (rx, rz) is the facing turned a quarter on the ground. Depth runs along the facing and width
    // across it, here as in Box.
    const float rx = -item.fz;
    const float rz = item.fx;
    const float a = 0.5f * item.depth;
    const float b = 0.5f * item.width;
    return {{item.x, item.z},
            {item.x + item.fx * a + rx * b, item.z + item.fz * a + rz * b},
            {item.x + item.fx * a - rx * b, item.z + item.fz * a - rz * b},
            {item.x - item.fx * a + rx * b, item.z - item.fz * a + rz * b},
            {item.x - item.fx * a - rx * b, item.z - item.fz * a - rz * b}};
}

// Half the diagonal, so the circle encloses the footprint whichever way the item faces: 3 by 4
// gives 2.5.
float Radius(const SampleSceneryItem& item)
{
    return 0.5f * std::sqrt(item.width * item.width + item.depth * item.depth);
}

// Tests the centre and the four corners against the bounds and the whole line, not just the
// stretch the item was proposed for, so an item can't land on another part of a winding road. It
// reads neither piece nor y, which are still unset at this point.
bool Fits(const SampleSceneryLine& line, const std::vector<SampleSceneryItem>& placed, const SampleSceneryItem& item)
{
    const float clear = line.wallOffset + kSampleSceneryWallClearance;
    for (const auto& corner : Footprint(item)) {
        if (corner.first < line.minX || corner.first > line.maxX || corner.second < line.minZ ||
            corner.second > line.maxZ)
            return false;
        if (SampleSceneryDistanceToLine(line, corner.first, corner.second) < clear)
            return false;
    }
    for (const SampleSceneryItem& other : placed) {
        // The gantry spans the road, so its circle would cover both verges and keep lamps and
        // trees away from it for no reason.
        if (other.kind == SampleSceneryItem::Gantry)
            continue;
        const float dx = other.x - item.x;
        const float dz = other.z - item.z;
        const float reach = Radius(other) + Radius(item);
        // Squares are compared to save a root. Circles that just touch are allowed.
        if (dx * dx + dz * dz < reach * reach)
            return false;
    }
    return true;
}

// Geometry of the items: quads of four corners, each with its own area of
// the atlas.
struct Geometry {
    // Each vertex has three floats in positions and two in coords. Both must grow together,
    // because one index serves both arrays.
    std::vector<float> positions;
    std::vector<float> coords;
    std::vector<uint32_t> indices;

    struct Corner {
        float x, y, z;
    };
    // Corners in order round the quad; the area's (u0, v0) goes on the
    // first, (u1, v0) on the second, (u1, v1) on the third.
    void Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, const SampleAtlasArea& area)
    {
        // Taken before the corners are added, so that it numbers the first of them. The second
        // quad of a mesh starts at 4 and gives the triangles 4, 5, 6 and 4, 6, 7.
        const uint32_t first = static_cast<uint32_t>(positions.size() / 3);
        for (const Corner& p : {a, b, c, d})
            positions.insert(positions.end(), {p.x, p.y, p.z});
        // Upright quads pass their two lower corners first, which puts v0 at the foot and v1 at
        // the top of the picture.
        coords.insert(coords.end(), {area.u0, area.v0, area.u1, area.v0, area.u1, area.v1, area.u0, area.v1});
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    // A box standing on y0 up to y1 over the ground, centred on (x, z),
    // halfDepth along (fx, fz) and halfWidth across it; its four sides of
    // one area, its top of another.
    void Box(float x, float z, float fx, float fz, float halfDepth, float halfWidth, float y0, float y1,
             const SampleAtlasArea& sides, const SampleAtlasArea& top)
    {
        const float rx = -fz;
        const float rz = fx;
        const auto at = [&](float a, float b, float y) {
            return Corner{x + fx * a + rx * b, y, z + fz * a + rz * b};
        };
        // Round the box: front, right, back, left, each seen from outside.
        const float corners[5][2] = {{halfDepth, -halfWidth},
                                     {halfDepth, halfWidth},
                                     {-halfDepth, halfWidth},
                                     {-halfDepth, -halfWidth},
                                     {halfDepth, -halfWidth}};
        for (int k = 0; k < 4; ++k) {
            const float* p = corners[k];
            const float* q = corners[k + 1];
            Quad(at(p[0], p[1], y0), at(q[0], q[1], y0), at(q[0], q[1], y1), at(p[0], p[1], y1), sides);
        }
        // No underside is made, so a box comes to five quads, or 20 vertices and 10 triangles.
        Quad(at(halfDepth, -halfWidth, y1), at(halfDepth, halfWidth, y1), at(-halfDepth, halfWidth, y1),
             at(-halfDepth, -halfWidth, y1), top);
    }
};

// Adds one item's shapes to the shared geometry. Heights are measured from item.y, so that must be
// set before the mesh is built.
void AddItem(Geometry& g, const SampleSceneryItem& item)
{
    const SampleAtlasArea metal = SampleAtlasAreaOf(SampleAtlasPart::Metal);
    const float base = item.y;
    const float top = item.y + item.height;
    switch (item.kind) {
    case SampleSceneryItem::Building:
        g.Box(item.x, item.z, item.fx, item.fz, 0.5f * item.depth, 0.5f * item.width, base, top,
              SampleAtlasAreaOf(SampleAtlasPart::Facade), SampleAtlasAreaOf(SampleAtlasPart::Roof));
        break;
    case SampleSceneryItem::Lamp: {
        // The post stands on the item's spot and the rest hangs out along the facing. With a 1.6 m
        // reach the arm runs from 0 to 1.6 m in the top 0.2 m. The glowing head is centred 1.3 m
        // out, spans 0.95 to 1.65 m, and sits directly below the arm.
        g.Box(item.x, item.z, item.fx, item.fz, 0.1f, 0.1f, base, top, metal, metal);
        const float armX = item.x + item.fx * 0.5f * kLampReach;
        const float armZ = item.z + item.fz * 0.5f * kLampReach;
        g.Box(armX, armZ, item.fx, item.fz, 0.5f * kLampReach, 0.06f, top - 0.2f, top, metal, metal);
        const float headX = item.x + item.fx * (kLampReach - 0.3f);
        const float headZ = item.z + item.fz * (kLampReach - 0.3f);
        const SampleAtlasArea glow = SampleAtlasAreaOf(SampleAtlasPart::Glow);
        g.Box(headX, headZ, item.fx, item.fz, 0.35f, 0.2f, top - 0.4f, top - 0.2f, glow, glow);
        break;
    }
    case SampleSceneryItem::Tree: {
        const SampleAtlasArea tree = SampleAtlasAreaOf(SampleAtlasPart::Tree);
        // The first quad stands across the facing and the second along it, both as wide as the
        // item and showing the same picture.
        const float h = 0.5f * item.width;
        // Two quads crossing at the trunk.
        g.Quad({item.x - item.fz * h, base, item.z + item.fx * h}, {item.x + item.fz * h, base, item.z - item.fx * h},
               {item.x + item.fz * h, top, item.z - item.fx * h}, {item.x - item.fz * h, top, item.z + item.fx * h},
               tree);
        g.Quad({item.x - item.fx * h, base, item.z - item.fz * h}, {item.x + item.fx * h, base, item.z + item.fz * h},
               {item.x + item.fx * h, top, item.z + item.fz * h}, {item.x - item.fx * h, top, item.z - item.fz * h},
               tree);
        break;
    }
    case SampleSceneryItem::Gantry: {
        // Posts either side of the road, a chequered beam across it; the
        // facing is the road's direction, the width across it.
        const float rx = -item.fz;
        const float rz = item.fx;
        const float half = 0.5f * item.width;
        // The posts are centred at the ends of the width and are 0.5 m thick. The beam's extra
        // 0.25 m on each side therefore brings it flush with their outer faces.
        for (const float side : {-half, half})
            g.Box(item.x + rx * side, item.z + rz * side, item.fx, item.fz, 0.25f, 0.25f, base, top, metal, metal);
        g.Box(item.x, item.z, item.fx, item.fz, 0.5f * item.depth, half + 0.25f, top - kGantryBeam, top,
              SampleAtlasAreaOf(SampleAtlasPart::Chequer), metal);
        break;
    }
    }
}

}  // namespace sampleplacing

// The shortest distance on the ground, height left out, to any segment of the line. A line without
// points gives 1e9, which passes any clearance test.
float SampleSceneryDistanceToLine(const SampleSceneryLine& line, float x, float z)
{
    float best = 1e9f;
    const std::vector<SampleRibbonPoint>& p = line.points;
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const float ax = p[k].x, az = p[k].z;
        const float dx = p[k + 1].x - ax, dz = p[k + 1].z - az;
        const float span = dx * dx + dz * dz;
        // t is where the point projects onto the segment, clamped to its ends. For a segment from
        // (0, 0) to (10, 0) and the point (13, 4), t is 1.3, cut to 1, and the distance is 5. A
        // segment of no length is measured from its start.
        float t = span > 1e-9f ? ((x - ax) * dx + (z - az) * dz) / span : 0.0f;
        t = std::min(1.0f, std::max(0.0f, t));
        const float ex = ax + dx * t - x;
        const float ez = az + dz * t - z;
        best = std::min(best, std::sqrt(ex * ex + ez * ez));
    }
    // A single point has no segments, so the loop has not measured it.
    if (p.size() == 1)
        best = std::sqrt((p[0].x - x) * (p[0].x - x) + (p[0].z - z) * (p[0].z - z));
    return best;
}

// Returns nothing for a line with fewer than two points or no pieces. Earlier items have the first
// claim on the ground, so reordering the passes changes the result.
std::vector<SampleSceneryItem> PlaceSampleScenery(const SampleSceneryLine& line, uint32_t seed)
{
    std::vector<SampleSceneryItem> items;
    if (line.points.size() < 2 || line.pieceStarts.empty())
        return items;
    sampleplacing::Random random(seed);
    const float length = sampleplacing::Length(line);
    // A negative gantry distance, or one past the end, means no gantry. It is added without the
    // Fits test, which would refuse it for standing over the road, and it takes the road's height
    // there, not the ground's.
    if (line.gantryDistance >= 0.0f && line.gantryDistance <= length) {
        const SampleRibbonPoint at = sampleplacing::PointAt(line, line.gantryDistance);
        items.push_back({SampleSceneryItem::Gantry, at.x, at.z, at.tx, at.tz,
                         2.0f * (line.wallOffset + sampleplacing::kGantryPostOffset), 0.6f, sampleplacing::kGantryHeight,
                         sampleplacing::PieceAt(line, line.gantryDistance), at.y});
    }
    // Fits sees the items kept so far through the captured list, so every item kept narrows the
    // room for the next. The piece number 0 given by the callers is replaced here.
    const auto place = [&](SampleSceneryItem item, float distance) {
        if (sampleplacing::NearCheckLine(line, distance) || !sampleplacing::Fits(line, items, item))
            return;
        item.piece = sampleplacing::PieceAt(line, distance);
        item.y = line.groundHeight;
        items.push_back(item);
    };
    // Lamps first: they keep their regular spacing, and trees and
    // buildings fill in round them.
    for (float d = 0.5f * sampleplacing::kLampSpacing; d < length; d += sampleplacing::kLampSpacing) {
        // Starting half a spacing in puts the lamps at 12, 36, 60 m and so on, with one proposed
        // on each side.
        const SampleRibbonPoint at = sampleplacing::PointAt(line, d);
        for (const float side : {1.0f, -1.0f}) {
            float x = 0.0f, z = 0.0f;
            SampleRibbonOffset(at, side * (line.wallOffset + sampleplacing::kLampOffset), x, z);
            // The arm reaches back over the wall towards the road.
            place({SampleSceneryItem::Lamp, x, z, at.tz * side, -at.tx * side, 0.3f, 0.3f, sampleplacing::kLampHeight, 0}, d);
        }
    }
    for (float d = 0.5f * sampleplacing::kTreeSpacing; d < length; d += sampleplacing::kTreeSpacing) {
        const SampleRibbonPoint at = sampleplacing::PointAt(line, d);
        for (const float side : {1.0f, -1.0f}) {
            // All four numbers are drawn before the chance is tested, so a skipped spot uses up as
            // many draws as a planted one. Changing the chance then leaves the size and offset of
            // the other trees as they were.
            const float chance = random.Next();
            const float offset = random.Between(3.0f, 9.0f);
            const float width = random.Between(4.0f, 6.0f);
            const float height = random.Between(5.5f, 8.0f);
            if (chance >= sampleplacing::kTreeChance)
                continue;
            float x = 0.0f, z = 0.0f;
            SampleRibbonOffset(at, side * (line.wallOffset + offset), x, z);
            place({SampleSceneryItem::Tree, x, z, at.tx, at.tz, width, width, height, 0}, d);
        }
    }
    for (float d = 0.5f * sampleplacing::kBuildingSpacing; d < length; d += sampleplacing::kBuildingSpacing) {
        const SampleRibbonPoint at = sampleplacing::PointAt(line, d);
        for (const float side : {1.0f, -1.0f}) {
            // As with the trees, the draws come before the test, five for each side.
            const float chance = random.Next();
            const float depth = random.Between(7.0f, 9.0f);
            const float width = random.Between(9.0f, 14.0f);
            const float height = random.Between(4.0f, 9.0f);
            const float front = line.wallOffset + sampleplacing::kBuildingOffset + random.Between(0.0f, 2.0f);
            if (chance >= sampleplacing::kBuildingChance)
                continue;
            float x = 0.0f, z = 0.0f;
            // The offset is to the building's centre, hence half the depth: a front 12 m past the
            // wall and a depth of 8 m put the centre 16 m past it.
            SampleRibbonOffset(at, side * (front + 0.5f * depth), x, z);
            // The front looks at the road.
            place({SampleSceneryItem::Building, x, z, at.tz * side, -at.tx * side, width, depth, height, 0}, d);
        }
    }
    return items;
}

// Copies the items in their placed order. A piece without scenery gives an empty list, for which
// AddSampleSceneryMesh makes no mesh.
std::vector<SampleSceneryItem> SampleSceneryOfPiece(const std::vector<SampleSceneryItem>& items, int piece)
{
    std::vector<SampleSceneryItem> mine;
    for (const SampleSceneryItem& item : items)
        if (item.piece == piece)
            mine.push_back(item);
    return mine;
}

// Puts all the items into one vertex buffer and one submesh, so they share a single look and
// atlas. A result of 0 means that no mesh was made, and the caller must check for it.
M3GWriter::Ref AddSampleSceneryMesh(M3GWriter& file, const std::string& name,
                                    const std::vector<SampleSceneryItem>& items, M3GWriter::Ref atlasTexture,
                                    M3GWriter::Ref compositing, M3GWriter::Ref polygon)
{
    if (items.empty())
        return 0;
    sampleplacing::Geometry g;
    for (const SampleSceneryItem& item : items)
        sampleplacing::AddItem(g, item);
    M3GWriter::VertexBufferParts parts;
    parts.positions = file.AddVertexArray({}, 3, g.positions);
    parts.texCoords = file.AddVertexArray({}, 2, g.coords);
    parts.defaultArgb = kOpaqueWhite;
    if (!parts.positions || !parts.texCoords)
        return 0;
    const M3GWriter::Ref vertices = file.AddVertexBuffer({"vertices", {}, {}}, parts);
    const M3GWriter::Ref triangles = file.AddTriangleList({"indices", {}, {}}, g.indices);
    if (!triangles)
        return 0;
    // Without an atlas the look gets an empty texture list, not a reference of 0, and the mesh
    // shows plain white.
    const M3GWriter::Ref look = file.AddAppearance({"look", {}, {}}, compositing, polygon, kOpaqueWhite,
                                                   atlasTexture ? std::vector<M3GWriter::Ref>{atlasTexture}
                                                                : std::vector<M3GWriter::Ref>{});
    return file.AddMesh({name, {}, {}}, vertices, {file.AddSubmesh({}, triangles, look)});
}

}  // namespace samplecontent
