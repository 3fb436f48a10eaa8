#pragma once
// A layer of the one layer stack: a screen, a 3D scene, an overlay or an
// input catcher. The stack tells it by notices when it enters (9), leaves
// (10), is covered (8) and is uncovered (7); it offers it updates and input
// from the top down and has it draw from the bottom up.

#include <cstdint>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/Timestep.h"

namespace m3g {
class Renderer;
}

namespace qx {

class LayerStack;
class Orientation;

class Layer : public IEventListener {
public:
    // The name is not copied: it must outlive the layer (a string literal).
    explicit Layer(const char* name);
    ~Layer() override;

    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Not consumed by default.
    bool OnEvent(const Event& event) override;
    // Never called by the stack; owners call it before the first draw.
    virtual void OnPrepare();
    virtual void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) = 0;
    // True ends the stack's update walk here.
    virtual bool OnUpdate(const Timestep& step);
    // An opaque visible layer hides every layer below it from updates,
    // events and drawing.
    virtual bool IsOpaque() const;
    // Takes the orientation's size and tells itself with a resize event.
    virtual void SetOrientation(const boost::shared_ptr<Orientation>& orientation);
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const;
    virtual bool ReceivesEvents() const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    const char* GetName() const { return m_Name; }
    // The stack the layer is on, or null.
    LayerStack* GetLayerStack() const { return m_LayerStack; }

private:
    friend class LayerStack;
    // Only the stack moves a layer on and off itself.
    void InternalSetLayerStack(LayerStack* stack) { m_LayerStack = stack; }

    bool m_Visible;
    int32_t m_Width;
    int32_t m_Height;
    LayerStack* m_LayerStack;
    const char* m_Name;
};

// IsOpaque first; IsVisible is asked only of an opaque layer.
bool IsOpaqueAndVisible(const boost::shared_ptr<Layer>& layer);

}  // namespace qx
