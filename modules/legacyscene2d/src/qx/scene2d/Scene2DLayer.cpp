#include "qx/scene2d/Scene2DLayer.h"

#include "qx/LayerResizeEvent.h"
#include "qx/log/Guard.h"
#include "qx/scene2d/Scene2DLog.h"

namespace qx::scene2d {

Scene2DLayer::Scene2DLayer(const NodePtr& root, const char* name) : SpriteGraphicsLayer(name), m_Root(root) {}

Scene2DLayer::~Scene2DLayer() {}

void Scene2DLayer::SetRoot(const NodePtr& root)
{
    QX_FAIL_COND(!root, g_Scene2DWarn, GetName());
    m_Root = root;
    // Held here: the tree may hand the layer yet another root while it lays
    // itself out.
    const NodePtr laidOut = m_Root;
    laidOut->SendEvent(LayerResizeEvent(GetWidth(), GetHeight()));
}

bool Scene2DLayer::OnUpdate(const Timestep& step)
{
    // A node that replaces the root while the tree updates must not free
    // the tree under the walk.
    if (const NodePtr root = m_Root)
        root->OnUpdate(step);
    return false;
}

bool Scene2DLayer::OnEvent(const Event& event)
{
    const NodePtr root = m_Root;
    return root && root->SendEvent(event);
}

void Scene2DLayer::OnPrepare(SpriteGraphics& graphics)
{
    if (m_Root)
        m_Root->OnPrepare(graphics);
}

void Scene2DLayer::OnDraw(SpriteGraphics& graphics)
{
    if (m_Root)
        m_Root->OnDraw(graphics);
}

}  // namespace qx::scene2d
