#pragma once
// Sent by a layer to itself when the orientation gives it a new size.

#include <cstdint>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"

namespace qx {

class LayerResizeEvent : public BaseEvent<kLayerResizeEventId, &_LayerResizeEventName> {
public:
    LayerResizeEvent(int32_t width, int32_t height) : m_Width(width), m_Height(height) {}

    // The layer's new size in points.
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

private:
    int32_t m_Width;
    int32_t m_Height;
};

}  // namespace qx
