/*
 * Nested OldFormatTree values are built from the inside out: each function returns one record by
 * value, and Model and Root wrap finished records in a "Children" list. The caller serialises the
 * finished root.
 */
#include "ClipTableRecords.h"

namespace cliptable {

OldFormatTree Channel(const std::string& id, uint16_t start, uint16_t end)
{
    // The loop and blend fields are constants here, so callers choose only the id and the frame
    // range.
    return OldFormatTree("channel")
        .Text("id", id)
        .U16("startframe", start)
        .U16("endframe", end)
        .Bool("loop", true)
        .U16("blendTime", 50)
        .Bool("blendSnap", true);
}

OldFormatTree Trigger(const std::string& id, uint16_t frame)
{
    return OldFormatTree("trigger").Text("id", id).U16("atframe", frame);
}

OldFormatTree Window(const std::string& id, uint16_t start, uint16_t end)
{
    return OldFormatTree("window").Text("id", id).U16("startframe", start).U16("endframe", end);
}

OldFormatTree Exclude(const std::string& node)
{
    return OldFormatTree("exclude").Text("id", node);
}

OldFormatTree Model(float fps, bool blended, const std::vector<OldFormatTree>& children)
{
    return OldFormatTree("model").F32("fps", fps).Bool("blended", blended).Children("Children", children);
}

OldFormatTree Root(const std::vector<OldFormatTree>& children)
{
    return OldFormatTree("root").Children("Children", children);
}

}  // namespace cliptable
