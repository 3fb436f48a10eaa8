#pragma once
// What the tests of the game's layers share: a layer that counts what the
// stack offers it, and drawing one layer onto a headless GL target over a
// known colour.

#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/BackgroundLayer.h"
#include "qx/Event.h"
#include "qx/Layer.h"
#include "qx/Orientation.h"
#include "support/GLRendererTarget.h"

namespace layerstest {

// Counts updates and input events (not the stack's notices and resizes,
// ids 7 to 11).
class CountingLayer : public qx::Layer {
public:
    explicit CountingLayer(const char* name = "counting") : Layer(name) {}
    bool OnEvent(const qx::Event& event) override
    {
        if (event.GetEventId() < 7 || event.GetEventId() > 11)
            ++events;
        return false;
    }
    bool OnUpdate(const qx::Timestep&) override
    {
        ++updates;
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override { ++draws; }

    int events = 0;
    int updates = 0;
    int draws = 0;
};

// Clears the target to under, orients the layer to the target's size and
// has it draw once.
inline void DrawOver(support::GLRendererTarget& target, qx::Layer& layer, const qx::Color& under)
{
    const boost::shared_ptr<qx::Orientation> orientation =
        boost::make_shared<qx::Orientation>(target.GetWidth(), target.GetHeight(), 0);
    target.GetRenderer()->SetOrientation(orientation);
    qx::BackgroundLayer(under).OnDraw(target.GetRenderer());
    layer.SetOrientation(orientation);
    layer.OnDraw(target.GetRenderer());
}

// One channel of a 0xRRGGBBAA pixel, 0 red to 3 alpha.
inline int Channel(uint32_t rgba, int index)
{
    return static_cast<int>((rgba >> (24 - 8 * index)) & 0xFFu);
}

// Blending rounds differently on different GL back ends: one step either
// way is the same colour.
inline void ExpectNear(uint32_t actual, uint32_t expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(Channel(actual, i) - Channel(expected, i)), 1)
            << what << ": 0x" << std::hex << actual << " for 0x" << expected;
}

}  // namespace layerstest
