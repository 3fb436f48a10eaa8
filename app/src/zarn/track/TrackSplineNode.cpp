/*
 * Fills a spline node from two scene records: the constructor takes the place, length, bend and
 * tangent, and ReadWidths later adds the four edges.
 */
#include "zarn/track/TrackSplineNode.h"

#include "general/math/MathUtilities.h"
#include "qx/serialization/Object.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace track {

namespace {

namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("TrackSplineNode/warn", &qx::log::warn, true, false);

}  // namespace

TrackSplineNode::TrackSplineNode()
    : startDistance(0.0f),
      length(0.0f),
      cornerRadius(0.0f),
      maximumTrackWidth(0.0f),
      minimumTrackWidth(0.0f),
      maximumRoadWidth(0.0f),
      minimumRoadWidth(0.0f)
{
}

// Delegates to the default constructor first, so the widths are 0 until ReadWidths runs and stay 0
// for a node without a width record.
TrackSplineNode::TrackSplineNode(const sb::Object& record) : TrackSplineNode()
{
    startDistance = ReadTrackFloat(record, L"StartDistance", g_Warn, "TrackSplineNode");
    length = ReadTrackFloat(record, L"Length", g_Warn, "TrackSplineNode");
    cornerRadius = ReadTrackFloat(record, L"CornerRadius", g_Warn, "TrackSplineNode");
    position = general::math::MathUtilities::DeserializeVector(record.Get<sb::Object>(L"Position"));
    tangent = general::math::MathUtilities::DeserializeVector(record.Get<sb::Object>(L"Tangent"));
}

// Overwrites all four widths, so a key absent from the record sets its width to 0 instead of
// keeping the earlier value. The spline's LoadData calls it once the whole node list is built.
void TrackSplineNode::ReadWidths(const sb::Object& record)
{
    maximumTrackWidth = ReadTrackFloat(record, L"MaximumTrackWidth", g_Warn, "TrackSplineNode");
    minimumTrackWidth = ReadTrackFloat(record, L"MinimumTrackWidth", g_Warn, "TrackSplineNode");
    maximumRoadWidth = ReadTrackFloat(record, L"MaximumRoadWidth", g_Warn, "TrackSplineNode");
    minimumRoadWidth = ReadTrackFloat(record, L"MinimumRoadWidth", g_Warn, "TrackSplineNode");
}

}  // namespace track
}  // namespace zarn
