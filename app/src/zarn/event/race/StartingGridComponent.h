#pragma once
// The layout of an event's starting grid: the player's place among the
// racers, the spacing of the ranks along the track and the lateral places
// of the two files. Data only; the road race turns it into start positions
// and makes one with the defaults below when the event has none.
//
// Made by the scene deserializer while an event loads, then read on the
// game thread.

#include <cstdint>

#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {

class StartingGridComponent : public qx::componentsold::Component {
public:
    StartingGridComponent();
    ~StartingGridComponent() override;

    // "StartingGridComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "PlayerPosition", "GridRankOffset", "GridLeftFrontOffset",
    // "GridRightFrontOffset", "GridLeftFileOffset", "GridRightFileOffset".
    // A key the data lacks (or cannot convert) reads as 0, not as the
    // default of a grid made in code; a non-finite offset reads as 0 with a
    // log line.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    int32_t m_PlayerPosition = -1;
    // Metres between successive ranks along the track.
    float m_RankOffset = 5.0f;
    // Metres the front of each file is moved along the track.
    float m_LeftFrontOffset = 0.0f;
    float m_RightFrontOffset = 0.0f;
    // Lateral places of the files, metres.
    float m_LeftFileOffset = -3.0f;
    float m_RightFileOffset = 2.0f;
};

}  // namespace event
}  // namespace zarn
