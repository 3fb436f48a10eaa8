/*
 * Adds one clip record to the file. A trigger is added first, because the clip's Children field
 * needs the reference that adding it returns; without one the field is left out.
 */
#include "ClipTable.h"

namespace samplecontent {

uint32_t AddClip(OldFormatFile& file, const char* id, uint16_t start, uint16_t end, bool loop, const char* trigger)
{
    using F = OldFormatFile;
    F::Fields fields = {
        {"id", F::Text(id)},     {"startframe", F::U16(start)}, {"endframe", F::U16(end)},
        {"loop", F::Bool(loop)}, {"blendTime", F::U16(0)},      {"blendSnap", F::Bool(true)},
    };
    if (trigger)
        fields.push_back(
            {"Children", F::Records({file.Add("trigger", {{"id", F::Text(trigger)}, {"atframe", F::U16(end)}})})});
    return file.Add("channel", fields);
}

}  // namespace samplecontent
