#pragma once
// The ordered stack of layers, bottom first. One layer may be the overlay:
// normal pushes go directly below it, so it stays above every screen (the
// debug menu sits there). Updates and input go from the top down until a
// layer handles them or an opaque layer hides the rest; drawing goes from
// the bottom up over the same active range.
//
// Game thread only. Layers change the stack from inside their own update and
// event handlers, so every walk runs over a snapshot of the active layers:
// changes made during a walk show at the next walk, and a layer removed
// during a walk lives until the walk ends.

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/Layer.h"
#include "qx/OrvoSTL.h"
#include "qx/Timestep.h"

namespace m3g {
class Renderer;
}

namespace qx {

class Orientation;

class LayerStack : public IEventListener {
public:
    using LayerPointer = boost::shared_ptr<Layer>;
    using LayerVector = orvostl::vector<LayerPointer>;

    LayerStack();
    ~LayerStack() override;

    LayerStack(const LayerStack&) = delete;
    LayerStack& operator=(const LayerStack&) = delete;

    // Offers the event to the active layers from the top down; true when one
    // consumed it.
    bool OnEvent(const Event& event) override;
    virtual void OnUpdate(const Timestep& step);

    // Each operation that adds a layer refuses (with a log line) an empty
    // layer and one that is already on a stack, this or another: a layer
    // has one back pointer, so it can stand in one place only.
    void Push(const LayerPointer& layer);
    void PushOverlay(const LayerPointer& layer);
    // Refused when the anchor is not on this stack.
    void InsertAbove(const LayerPointer& anchor, const LayerPointer& layer);
    void InsertAbove(const Layer& anchor, const LayerPointer& layer);
    // An anchor that is not on this stack puts the layer at the very top.
    void InsertBelow(const LayerPointer& anchor, const LayerPointer& layer);
    void InsertBelow(const Layer& anchor, const LayerPointer& layer);
    // A layer that is not on this stack is left alone, whatever stack it is on.
    void Remove(const LayerPointer& layer);
    void Remove(const Layer& layer);
    // Refused when the old layer is not on this stack.
    void Replace(const LayerPointer& oldLayer, const LayerPointer& newLayer);
    void Replace(const Layer& oldLayer, const LayerPointer& newLayer);
    // Removes every layer below the overlay; the overlay and what is above it
    // stay.
    void Clear();

    bool Contains(const LayerPointer& layer) const;
    // Has the active layers recomputed before the next walk.
    void Refresh();
    void SetOrientation(const boost::shared_ptr<Orientation>& orientation);
    void Draw(const boost::intrusive_ptr<::m3g::Renderer>& renderer);

    // Writes the layers, bottom first, to the info channel. Behind the debug
    // menu's "Core/Dump LayerStack", registered at construction.
    void DebugDumpLayers();

    // The active layers: the topmost visible opaque layer and everything
    // above it, or every layer when none is. Cached until the stack changes.
    void UpdateActiveLayers();

    const LayerVector& GetLayers() const { return m_Layers; }
    const LayerPointer& GetOverlay() const { return m_Overlay; }
    const boost::shared_ptr<Orientation>& GetOrientation() const { return m_Orientation; }

private:
    using Snapshot = boost::shared_ptr<const LayerVector>;

    bool InternalCanAdmit(const LayerPointer& layer, const char* operation) const;
    void InternalAdmit(const LayerPointer& layer);
    // Position of the first slot holding the layer, or the size when absent.
    size_t InternalFind(const Layer* layer) const;
    size_t InternalOverlayPosition() const;
    // The layer directly below the overlay position, or null.
    Layer* InternalTopRegularLayer() const;
    LayerPointer InternalLookUp(const Layer& layer) const;
    Snapshot InternalActiveSnapshot();
    // The menu item outlives the stack: it reaches the stack through a weak
    // handle that the destructor lets go, so choosing it later does nothing.
    static void InternalDebugDumpLayers(const boost::weak_ptr<LayerStack*>& handle);

    LayerVector m_Layers;
    Snapshot m_ActiveLayers;
    bool m_Dirty;
    LayerPointer m_Overlay;
    boost::shared_ptr<Orientation> m_Orientation;
    boost::shared_ptr<LayerStack*> m_DebugHandle;
};

}  // namespace qx
