/*
 * Calls an optional renderer hook ahead of the base layer's clear. The static setter and getter
 * reach the same function object that the draw tests, so a change takes effect at the next draw.
 */
#include "zarn/layers/ZARNBackgroundLayer.h"

#include "qx/log/Guard.h"
#include "zarn/layers/LayersLog.h"

namespace zarn {
namespace layers {

namespace {

ZARNBackgroundLayer::MinimapRenderer& MinimapHook()
{
    // Constructed on the first call, so installing a renderer does not depend on static
    // initialisation order.
    static ZARNBackgroundLayer::MinimapRenderer hook;
    return hook;
}

}  // namespace

ZARNBackgroundLayer::ZARNBackgroundLayer(const qx::Color& color) : qx::BackgroundLayer(color, "BackgroundLayer") {}

ZARNBackgroundLayer::~ZARNBackgroundLayer() {}

void ZARNBackgroundLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    QX_FAIL_COND(!renderer, g_LayersWarn, GetName());
    // Calling an empty boost::function throws, hence the test.
    if (MinimapHook())
        MinimapHook()(renderer);
    qx::BackgroundLayer::OnDraw(renderer);
}

void ZARNBackgroundLayer::SetMinimapRenderer(const MinimapRenderer& renderer)
{
    MinimapHook() = renderer;
}

const ZARNBackgroundLayer::MinimapRenderer& ZARNBackgroundLayer::GetMinimapRenderer()
{
    return MinimapHook();
}

}  // namespace layers
}  // namespace zarn
