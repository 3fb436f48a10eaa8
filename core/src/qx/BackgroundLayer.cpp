/*
 * Clears through one m3g Background that the constructor creates and fills in; nothing here
 * changes it later, so each draw hands the renderer the same colour and depth setting.
 */
#include "qx/BackgroundLayer.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/log/Guard.h"

namespace qx {

BackgroundLayer::BackgroundLayer(const Color& color, const char* name)
    : Layer(name), m_Background(new ::m3g::Background())
{
    m_Background->SetColor(static_cast<int>(color.GetARGB()));
    m_Background->SetDepthClearEnable(true);
}

BackgroundLayer::~BackgroundLayer() {}

void BackgroundLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    QX_FAIL_COND(!renderer, log::warn, GetName());
    renderer->Clear(m_Background.get());
}

}  // namespace qx
