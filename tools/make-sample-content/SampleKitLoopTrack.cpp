#include "SampleKitLoopTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "DatabaseBytes.h"
#include "SceneDatabaseFile.h"
#include "WriterBasics.h"
#include "qx/QXString.h"
#include "qx/serialization/Struct.h"

namespace samplecontent {

namespace {

namespace sb = qx::serialization;

// One straight (radius 0) or bend of the loop: its length, and for a bend
// its radius and the side it turns to (+1 towards the normal (-tz, tx)).
struct LoopPart {
    float length;
    float radius;
    float side;
};

constexpr float kQuarter = static_cast<float>(kPi / 2.0);
constexpr float kStartX = -170.0f;

const LoopPart kParts[] = {
    {220.0f, 0.0f, 0.0f},         // east along z = 0, under the bridge
    {35.0f * kQuarter, 35.0f, 1.0f},  // the small lobe
    {40.0f, 0.0f, 0.0f},
    {45.0f * kQuarter, 45.0f, 1.0f},
    {10.0f, 0.0f, 0.0f},
    {30.0f * kQuarter, 30.0f, 1.0f},
    {160.0f, 0.0f, 0.0f},  // south along x = 0, over the bridge
    {50.0f * kQuarter, 50.0f, -1.0f},  // the large lobe
    {100.0f, 0.0f, 0.0f},
    {60.0f * kQuarter, 60.0f, -1.0f},
    {20.0f, 0.0f, 0.0f},
    {40.0f * kQuarter, 40.0f, -1.0f},
};
constexpr int kPartCount = static_cast<int>(sizeof kParts / sizeof kParts[0]);
// The bridge's crossing, metres into the straight over it.
constexpr float kBridgeIntoStraight = 90.0f;
constexpr int kBridgeStraight = 6;

// The road's height along the loop: level on the ground, up over the
// small lobe to the bridge, level over it, down over the large lobe.
constexpr float kClimbStart = 260.0f;
constexpr float kClimbEnd = 480.0f;
constexpr float kDescentStart = 590.0f;
constexpr float kDescentEnd = 900.0f;

constexpr float kMaxPieceLength = 50.0f;
constexpr float kMaxPieceTurn = static_cast<float>(kPi / 12.0);  // radians
constexpr float kHeightCell = 3.0f;  // the height maps' grid, metres

float PartStart(int part)
{
    float start = 0.0f;
    for (int i = 0; i < part; ++i)
        start += kParts[i].length;
    return start;
}

// A smooth step of the height from a to b over [from, to].
float Ease(float d, float from, float to, float a, float b, float& slope)
{
    const double t = (d - from) / (to - from);
    slope = static_cast<float>((b - a) * 0.5 * kPi * std::sin(kPi * t) / (to - from));
    return static_cast<float>(a + (b - a) * 0.5 * (1.0 - std::cos(kPi * t)));
}

float HeightAt(float d, float& slope)
{
    slope = 0.0f;
    if (d <= kClimbStart || d >= kDescentEnd)
        return 0.0f;
    if (d < kClimbEnd)
        return Ease(d, kClimbStart, kClimbEnd, 0.0f, kKitLoopBridgeHeight, slope);
    if (d <= kDescentStart)
        return kKitLoopBridgeHeight;
    return Ease(d, kDescentStart, kDescentEnd, kKitLoopBridgeHeight, 0.0f, slope);
}

float Clean(double v)
{
    return std::fabs(v) < 1e-6 ? 0.0f : static_cast<float>(v);
}

// A records' writer of the height-map collection: its two structs laid out
// field by field, the first refusal sticking.
class HeightFile {
public:
    HeightFile()
    {
        m_Corners = DefineStruct(L"HeightMapCornerHeights",
                                 {{L"CornerHeight1", sb::FieldType::Float},
                                  {L"CornerHeight2", sb::FieldType::Float},
                                  {L"CornerHeight3", sb::FieldType::Float},
                                  {L"CornerHeight4", sb::FieldType::Float}},
                                 0);
        m_Square = DefineStruct(L"HeightMapGridSquare",
                                {{L"XIndex", sb::FieldType::Int32},
                                 {L"ZIndex", sb::FieldType::Int32},
                                 {L"CornerHeights", sb::FieldType::EmbeddedStruct}},
                                m_Ok ? m_Corners.GetIndex() : 0);
    }

    sb::Object Square(int32_t x, int32_t z, const float (&corners)[4])
    {
        const sb::Object square = m_Ok ? m_Db.CreateObject(m_Square) : sb::Object();
        m_Ok = m_Ok && !square.IsNull() && square.Set(L"XIndex", x) && square.Set(L"ZIndex", z);
        const sb::Object heights = m_Ok ? square.Get<sb::Object>(L"CornerHeights") : sb::Object();
        m_Ok = m_Ok && !heights.IsNull();
        const wchar_t* names[4] = {L"CornerHeight1", L"CornerHeight2", L"CornerHeight3", L"CornerHeight4"};
        for (int k = 0; k < 4; ++k)
            m_Ok = m_Ok && heights.Set(names[k], corners[k]);
        return square;
    }
    sb::Object Bag()
    {
        const sb::Object bag = m_Ok ? m_Db.CreateObject() : sb::Object();
        m_Ok = m_Ok && !bag.IsNull();
        return bag;
    }
    template <typename T>
    void Set(const sb::Object& record, const wchar_t* key, const T& value)
    {
        m_Ok = m_Ok && record.Set(key, value);
    }
    void SetList(const sb::Object& record, const wchar_t* key, const std::vector<sb::Object>& records)
    {
        const sb::Array list = m_Ok ? MakeReferenceArray(m_Db, records) : sb::Array();
        m_Ok = m_Ok && !list.IsNull() && record.Set(key, list);
    }
    sb::Object Root() { return m_Db.GetRoot(); }
    std::string Save() { return m_Ok ? SaveDatabase(m_Db) : std::string(); }

private:
    sb::Struct DefineStruct(const wchar_t* type, const std::vector<std::pair<const wchar_t*, int>>& layout,
                            int embeddedIndex)
    {
        return scenefile::DefineStruct(m_Db, m_Ok, type, layout, embeddedIndex);
    }

    sb::Database m_Db;
    sb::Struct m_Corners;
    sb::Struct m_Square;
    bool m_Ok = true;
};

// The height of the centre line nearest (x, z) in the horizontal.
float NearestHeight(const std::vector<KitCentrePoint>& centre, float x, float z)
{
    float best = 1e30f;
    float height = 0.0f;
    for (const KitCentrePoint& p : centre) {
        const float d = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
        if (d < best) {
            best = d;
            height = p.y;
        }
    }
    return height;
}

}  // namespace

float KitLoopLength()
{
    return PartStart(kPartCount);
}

float KitLoopBridgeCrossing()
{
    return PartStart(kBridgeStraight) + kBridgeIntoStraight;
}

KitCentrePoint KitLoopAt(float distance)
{
    const float length = KitLoopLength();
    float d = std::fmod(distance, length);
    if (d < 0.0f)
        d += length;
    float slope = 0.0f;
    const float y = HeightAt(d, slope);
    // Walk the parts from the start, heading east.
    double x = kStartX, z = 0.0, tx = 1.0, tz = 0.0;
    float start = 0.0f;
    for (int i = 0; i < kPartCount; ++i) {
        const LoopPart& part = kParts[i];
        const bool last = i + 1 == kPartCount;
        const float along = (d - start < part.length || last) ? d - start : part.length;
        const double nx = -tz, nz = tx;
        if (part.radius <= 0.0f) {
            x += tx * along;
            z += tz * along;
        } else {
            const double angle = along / part.radius;
            const double cx = x + part.side * part.radius * nx, cz = z + part.side * part.radius * nz;
            x = cx - part.side * part.radius * nx * std::cos(angle) + part.radius * tx * std::sin(angle);
            z = cz - part.side * part.radius * nz * std::cos(angle) + part.radius * tz * std::sin(angle);
            const double ttx = tx * std::cos(angle) + part.side * nx * std::sin(angle);
            const double ttz = tz * std::cos(angle) + part.side * nz * std::sin(angle);
            tx = ttx;
            tz = ttz;
        }
        if (along < part.length || last)
            break;
        // Whole quarter turns: the next part starts on the axes exactly.
        x = std::round(x * 1e4) / 1e4;
        z = std::round(z * 1e4) / 1e4;
        tx = std::round(tx);
        tz = std::round(tz);
        start += part.length;
    }
    return {Clean(x), y, Clean(z), Clean(tx), slope, Clean(tz)};
}

std::vector<float> KitLoopPieceStarts()
{
    // Each part in pieces of at most kMaxPieceLength, but for the two
    // straights that cross: there the crossing's piece is kept whole.
    const float crossings[] = {kKitLoopLowerCrossing, KitLoopBridgeCrossing()};
    std::vector<float> starts;
    for (int i = 0; i < kPartCount; ++i) {
        const float from = PartStart(i);
        const float to = PartStart(i + 1);
        std::vector<float> cuts = {from};
        for (const float crossing : crossings) {
            if (crossing > from && crossing < to) {
                cuts.push_back(crossing - kKitLoopCrossingHalfLength);
                cuts.push_back(crossing + kKitLoopCrossingHalfLength);
            }
        }
        cuts.push_back(to);
        for (size_t k = 0; k + 1 < cuts.size(); ++k) {
            const float span = cuts[k + 1] - cuts[k];
            const bool crossing = cuts.size() > 2 && k == 1;
            int count = crossing ? 1 : static_cast<int>(std::ceil(span / kMaxPieceLength - 1e-4f));
            // A bend's pieces turn little each: the track finds a position's
            // piece by its box, and the box of a piece that turned far would
            // hold much of the road of the next.
            if (kParts[i].radius > 0.0f)
                count = std::max(count, static_cast<int>(std::ceil(span / kParts[i].radius / kMaxPieceTurn - 1e-4f)));
            for (int n = 0; n < count; ++n)
                starts.push_back(cuts[k] + span * n / count);
        }
    }
    starts.push_back(KitLoopLength());
    return starts;
}

float KitLoopCornerRadius(float distance)
{
    for (int i = 0; i < kPartCount; ++i)
        if (distance >= PartStart(i) && distance < PartStart(i + 1))
            return kParts[i].radius;
    return 0.0f;
}

std::string MakeKitHeightMaps(const std::vector<KitHeightPiece>& pieces)
{
    HeightFile file;
    std::vector<sb::Object> entries;
    for (const KitHeightPiece& piece : pieces) {
        // A cell more on every side: the index rounds the bounds to whole
        // metres, and a position on a far border still lies on the grid.
        const float minX = std::floor(piece.minX) - kHeightCell;
        const float minZ = std::floor(piece.minZ) - kHeightCell;
        const int32_t width = static_cast<int32_t>(std::ceil((piece.maxX - minX) / kHeightCell)) + 1;
        const int32_t height = static_cast<int32_t>(std::ceil((piece.maxZ - minZ) / kHeightCell)) + 1;
        std::vector<sb::Object> squares;
        for (int32_t iz = 0; iz < height; ++iz) {
            for (int32_t ix = 0; ix < width; ++ix) {
                const float x0 = minX + kHeightCell * ix;
                const float z0 = minZ + kHeightCell * iz;
                // Corners 1 to 4: (x0, z0), (x0, z0 + 3), (x0 + 3, z0 + 3),
                // (x0 + 3, z0).
                const float corners[4] = {NearestHeight(piece.centre, x0, z0),
                                          NearestHeight(piece.centre, x0, z0 + kHeightCell),
                                          NearestHeight(piece.centre, x0 + kHeightCell, z0 + kHeightCell),
                                          NearestHeight(piece.centre, x0 + kHeightCell, z0)};
                squares.push_back(file.Square(ix, iz, corners));
            }
        }
        // The grid starts on the corner: a position plus the offset is the
        // distance into the grid.
        const sb::Object grid = file.Bag();
        file.Set(grid, L"Width", width);
        file.Set(grid, L"Height", height);
        file.Set(grid, L"GridOffsetX", -minX);
        file.Set(grid, L"GridOffsetY", 0.0f);
        file.Set(grid, L"GridOffsetZ", -minZ);
        file.SetList(grid, L"GridSquares", squares);
        const sb::Object entry = file.Bag();
        file.Set(entry, L"TrackPieceName", qx::String(piece.name));
        file.Set(entry, L"HeightMapResource", grid);
        entries.push_back(entry);
    }
    const sb::Object collection = file.Bag();
    file.SetList(collection, L"HeightMapResourceEntries", entries);
    file.Set(file.Root(), L"HeightMapResourceDatabase", collection);
    return file.Save();
}

}  // namespace samplecontent
