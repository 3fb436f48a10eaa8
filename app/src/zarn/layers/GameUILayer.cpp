/*
 * Steps and draws a widget layer together with a manager of floating messages. Both draw methods
 * test the layer's own visible flag, while the update ignores it and steps the widgets first, then
 * the messages. The constructors meet in one that makes sure there is a manager, so the other
 * methods use m_Messages without a null check.
 */
#include "zarn/layers/GameUILayer.h"

#include "microedition/m3g/CompositingMode.h"
#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"
#include "zarn/floatymessages/FloatyMessageManager.h"
#include "zarn/layers/LayersLog.h"

namespace zarn {
namespace layers {

GameUILayer::GameUILayer()
    : GameUILayer(boost::shared_ptr<floatymessages::FloatyMessageManager>(new floatymessages::FloatyMessageManager()))
{
}

GameUILayer::GameUILayer(const boost::shared_ptr<floatymessages::FloatyMessageManager>& messages)
    : qx::ui::UILayer("UILayer"), m_Messages(messages), m_Visible(true)
{
    if (!m_Messages) {
        QX_LOG(g_LayersWarn) << "GameUILayer: refused an empty message manager; using one of its own\n";
        m_Messages.reset(new floatymessages::FloatyMessageManager());
    }
}

GameUILayer::~GameUILayer() {}

bool GameUILayer::OnEvent(const qx::Event& event)
{
    return qx::scene2d::Scene2DLayer::OnEvent(event);
}

void GameUILayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (m_Visible)
        qx::SpriteGraphicsLayer::OnDraw(renderer);
}

bool GameUILayer::OnUpdate(const qx::Timestep& step)
{
    qx::scene2d::Scene2DLayer::OnUpdate(step);
    m_Messages->OnUpdate(step);
    return false;
}

void GameUILayer::SetVisible(bool visible)
{
    m_Visible = visible;
}

void GameUILayer::SetViewProjection(const Vectormath::Aos::Matrix4& viewProjection)
{
    // The flag is not cleared again, so the matrix last handed over stays in use until the next
    // call.
    m_ViewProjection = viewProjection;
    m_HasViewProjection = true;
}

void GameUILayer::OnDraw(qx::SpriteGraphics& graphics)
{
    if (!m_Visible)
        return;
    // The push and pop keep the alpha blending from leaking into later drawing with the same
    // graphics.
    graphics.PushAppearance();
    graphics.SetBlending(::m3g::CompositingMode::ALPHA);
    m_Messages->OnDraw(graphics, m_HasViewProjection ? m_ViewProjection : graphics.GetTransform());
    graphics.PopAppearance();
    graphics.Flush();
}

}  // namespace layers
}  // namespace zarn
