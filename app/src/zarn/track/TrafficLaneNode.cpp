/*
 * Fills one lane node from its record: the three floats go through ReadTrackFloat, which is handed
 * this file's log and the type name, while the normal comes from a nested object.
 */
#include "zarn/track/TrafficLaneNode.h"

#include "general/math/MathUtilities.h"
#include "qx/serialization/Object.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace track {

namespace {

qx::log::LogBuffer g_Warn("TrafficLaneNode/warn", &qx::log::warn, true, false);

}  // namespace

TrafficLaneNode::TrafficLaneNode(const qx::serialization::Object& record)
    : lateralOffset(0.0f), verticalOffset(0.0f), splineDistance(0.0f)
{
    splineDistance = ReadTrackFloat(record, L"SplineDistance", g_Warn, "TrafficLaneNode");
    verticalOffset = ReadTrackFloat(record, L"VerticalOffset", g_Warn, "TrafficLaneNode");
    lateralOffset = ReadTrackFloat(record, L"LateralOffset", g_Warn, "TrafficLaneNode");
    // This constructor does not normalise the vector or check its length.
    normal = general::math::MathUtilities::DeserializeVector(record.Get<qx::serialization::Object>(L"Normal"));
}

}  // namespace track
}  // namespace zarn
