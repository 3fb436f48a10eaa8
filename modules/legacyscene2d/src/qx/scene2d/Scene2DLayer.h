#pragma once
// A sprite-graphics layer that hosts a 2D node tree: it forwards its
// update, events, preparation and drawing to the root node.

#include "qx/SpriteGraphicsLayer.h"
#include "qx/scene2d/Node.h"

namespace qx::scene2d {

class Scene2DLayer : public SpriteGraphicsLayer {
public:
    // Sends nothing; the root may be empty until SetRoot.
    Scene2DLayer(const NodePtr& root, const char* name);
    ~Scene2DLayer() override;

    // Stores the new root (it must not be empty: an empty one is refused
    // with a log line) and sends it a layer-resize event with the layer's
    // current size, so the tree lays itself out at once.
    void SetRoot(const NodePtr& root);
    const NodePtr& GetRoot() const { return m_Root; }

    // Updates the root; never ends the stack's update walk (false).
    bool OnUpdate(const Timestep& step) override;
    // What the root's SendEvent returns.
    bool OnEvent(const Event& event) override;

    using SpriteGraphicsLayer::OnDraw;
    using SpriteGraphicsLayer::OnPrepare;
    void OnPrepare(SpriteGraphics& graphics) override;
    void OnDraw(SpriteGraphics& graphics) override;

private:
    NodePtr m_Root;
};

}  // namespace qx::scene2d
