#include "qx/LayerStack.h"

#include <algorithm>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "qx/EngineEvents.h"
#include "qx/Orientation.h"
#include "qx/debug/DebugMenu.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Notices go straight to the layer, whatever its visibility: they are not
// input, and a hidden layer still needs to know it was covered or removed.
template <class Notice>
void Offer(Layer& layer)
{
    layer.OnEvent(Notice());
}

}  // namespace

LayerStack::LayerStack() : m_Dirty(true), m_DebugHandle(boost::make_shared<LayerStack*>(this))
{
    debug::DebugMenu::Add(String(L"Core/Dump LayerStack"),
                          boost::function<void()>(boost::bind(&LayerStack::InternalDebugDumpLayers,
                                                              boost::weak_ptr<LayerStack*>(m_DebugHandle))));
}

LayerStack::~LayerStack()
{
    m_DebugHandle.reset();
    Clear();
    // Clear keeps the overlay and what is above it. Anything else still
    // holding those layers (the debug menu keeps its own) must not find a
    // back pointer to a stack that is gone.
    for (const LayerPointer& layer : m_Layers)
        if (layer->GetLayerStack() == this)
            layer->InternalSetLayerStack(nullptr);
}

bool LayerStack::InternalCanAdmit(const LayerPointer& layer, const char* operation) const
{
    if (!layer) {
        QX_LOG(log::warn) << "LayerStack: " << operation << " refused an empty layer\n";
        return false;
    }
    if (layer->GetLayerStack()) {
        QX_LOG(log::warn) << "LayerStack: " << operation << " refused layer " << layer->GetName()
                          << ", already on " << (layer->GetLayerStack() == this ? "this" : "another")
                          << " stack\n";
        return false;
    }
    return true;
}

void LayerStack::InternalAdmit(const LayerPointer& layer)
{
    layer->InternalSetLayerStack(this);
    layer->SetOrientation(m_Orientation);
    Offer<LayerInsertEvent>(*layer);
}

size_t LayerStack::InternalFind(const Layer* layer) const
{
    for (size_t i = 0; i < m_Layers.size(); ++i)
        if (m_Layers[i].get() == layer)
            return i;
    return m_Layers.size();
}

size_t LayerStack::InternalOverlayPosition() const
{
    return m_Overlay ? InternalFind(m_Overlay.get()) : m_Layers.size();
}

Layer* LayerStack::InternalTopRegularLayer() const
{
    const size_t overlay = InternalOverlayPosition();
    return overlay == 0 ? nullptr : m_Layers[overlay - 1].get();
}

LayerStack::LayerPointer LayerStack::InternalLookUp(const Layer& layer) const
{
    const size_t i = InternalFind(&layer);
    return i < m_Layers.size() ? m_Layers[i] : LayerPointer();
}

void LayerStack::Push(const LayerPointer& layer)
{
    if (!InternalCanAdmit(layer, "Push"))
        return;
    if (!m_Layers.empty())
        Offer<LayerUnexposeEvent>(*m_Layers.back());
    // Found after the notice: its receiver may have changed the stack.
    m_Layers.insert(m_Layers.begin() + static_cast<std::ptrdiff_t>(InternalOverlayPosition()), layer);
    InternalAdmit(layer);
    if (!m_Layers.empty())
        Offer<LayerExposeEvent>(*m_Layers.back());
    m_Dirty = true;
}

void LayerStack::PushOverlay(const LayerPointer& layer)
{
    if (!InternalCanAdmit(layer, "PushOverlay"))
        return;
    if (!m_Layers.empty())
        Offer<LayerUnexposeEvent>(*m_Layers.back());
    m_Layers.push_back(layer);
    InternalAdmit(layer);
    // A second overlay goes above the first, but the first stays the one
    // that pushes go below.
    if (!m_Overlay)
        m_Overlay = layer;
    if (!m_Layers.empty())
        Offer<LayerExposeEvent>(*m_Layers.back());
    m_Dirty = true;
}

void LayerStack::InsertAbove(const LayerPointer& anchor, const LayerPointer& layer)
{
    if (!anchor || anchor->GetLayerStack() != this) {
        QX_LOG(log::warn) << "LayerStack: InsertAbove refused layer " << (layer ? layer->GetName() : "(none)")
                          << ": the anchor is not on this stack\n";
        return;
    }
    if (!InternalCanAdmit(layer, "InsertAbove"))
        return;
    if (InternalTopRegularLayer() == anchor.get())
        Offer<LayerUnexposeEvent>(*anchor);
    size_t at = InternalFind(anchor.get());
    // The anchor's own notice handler may have taken it off; then the layer
    // goes where a push would put it.
    at = at < m_Layers.size() ? at + 1 : InternalOverlayPosition();
    m_Layers.insert(m_Layers.begin() + static_cast<std::ptrdiff_t>(at), layer);
    InternalAdmit(layer);
    if (InternalTopRegularLayer() == layer.get())
        Offer<LayerExposeEvent>(*layer);
    m_Dirty = true;
}

void LayerStack::InsertAbove(const Layer& anchor, const LayerPointer& layer)
{
    InsertAbove(InternalLookUp(anchor), layer);
}

void LayerStack::InsertBelow(const LayerPointer& anchor, const LayerPointer& layer)
{
    if (!InternalCanAdmit(layer, "InsertBelow"))
        return;
    const size_t at = anchor ? InternalFind(anchor.get()) : m_Layers.size();
    m_Layers.insert(m_Layers.begin() + static_cast<std::ptrdiff_t>(at), layer);
    InternalAdmit(layer);
    m_Dirty = true;
}

void LayerStack::InsertBelow(const Layer& anchor, const LayerPointer& layer)
{
    InsertBelow(InternalLookUp(anchor), layer);
}

void LayerStack::Remove(const LayerPointer& layer)
{
    // Without this test a layer of another stack would be sent notices and
    // lose its back pointer while that stack still holds it.
    if (!layer || layer->GetLayerStack() != this) {
        QX_LOG(log::warn) << "LayerStack: Remove ignored layer " << (layer ? layer->GetName() : "(none)")
                          << ": not on this stack\n";
        return;
    }
    // Held here so that the notices below cannot end its life early.
    const LayerPointer keep = layer;
    const bool wasTopRegular = InternalTopRegularLayer() == layer.get();
    if (wasTopRegular)
        Offer<LayerUnexposeEvent>(*layer);
    Offer<LayerRemoveEvent>(*layer);
    layer->InternalSetLayerStack(nullptr);
    const size_t at = InternalFind(layer.get());
    if (at < m_Layers.size())
        m_Layers.erase(m_Layers.begin() + static_cast<std::ptrdiff_t>(at));
    if (wasTopRegular && !m_Layers.empty())
        Offer<LayerExposeEvent>(*m_Layers.back());
    m_Dirty = true;
}

void LayerStack::Remove(const Layer& layer)
{
    Remove(InternalLookUp(layer));
}

void LayerStack::Replace(const LayerPointer& oldLayer, const LayerPointer& newLayer)
{
    if (oldLayer == newLayer)
        return;
    if (!oldLayer || oldLayer->GetLayerStack() != this) {
        QX_LOG(log::warn) << "LayerStack: Replace refused layer " << (newLayer ? newLayer->GetName() : "(none)")
                          << ": the layer to replace is not on this stack\n";
        return;
    }
    if (!InternalCanAdmit(newLayer, "Replace"))
        return;
    const LayerPointer keep = oldLayer;
    if (InternalTopRegularLayer() == oldLayer.get())
        Offer<LayerUnexposeEvent>(*oldLayer);
    Offer<LayerRemoveEvent>(*oldLayer);
    oldLayer->InternalSetLayerStack(nullptr);
    bool placed = false;
    for (LayerPointer& slot : m_Layers) {
        if (slot == oldLayer) {
            slot = newLayer;
            placed = true;
        }
    }
    // The old layer's notice handler may have taken it off already.
    if (!placed)
        m_Layers.insert(m_Layers.begin() + static_cast<std::ptrdiff_t>(InternalOverlayPosition()), newLayer);
    InternalAdmit(newLayer);
    if (InternalTopRegularLayer() == newLayer.get())
        Offer<LayerExposeEvent>(*newLayer);
    m_Dirty = true;
}

void LayerStack::Replace(const Layer& oldLayer, const LayerPointer& newLayer)
{
    Replace(InternalLookUp(oldLayer), newLayer);
}

void LayerStack::Clear()
{
    if (!m_Layers.empty())
        Offer<LayerUnexposeEvent>(*m_Layers.back());
    // Work from a copy: a remove notice may lead its receiver to change the
    // stack while we go.
    const LayerVector leaving(m_Layers.begin(),
                              m_Layers.begin() + static_cast<std::ptrdiff_t>(InternalOverlayPosition()));
    for (const LayerPointer& layer : leaving) {
        if (layer->GetLayerStack() != this)
            continue;
        Offer<LayerRemoveEvent>(*layer);
        layer->InternalSetLayerStack(nullptr);
    }
    for (const LayerPointer& layer : leaving) {
        if (layer->GetLayerStack() == this)
            continue;  // taken off and put back by a handler: it stays
        const size_t at = InternalFind(layer.get());
        if (at < m_Layers.size())
            m_Layers.erase(m_Layers.begin() + static_cast<std::ptrdiff_t>(at));
    }
    m_Dirty = true;
}

bool LayerStack::Contains(const LayerPointer& layer) const
{
    return layer && layer->GetLayerStack() == this;
}

void LayerStack::Refresh()
{
    m_Dirty = true;
}

void LayerStack::SetOrientation(const boost::shared_ptr<Orientation>& orientation)
{
    if (!orientation) {
        QX_LOG(log::warn) << "LayerStack: SetOrientation refused an empty orientation\n";
        return;
    }
    m_Orientation = orientation;
    // A resize handler may change the stack.
    const LayerVector layers = m_Layers;
    for (const LayerPointer& layer : layers)
        layer->SetOrientation(orientation);
}

void LayerStack::UpdateActiveLayers()
{
    if (!m_Dirty && m_ActiveLayers)
        return;
    size_t bottom = 0;
    for (size_t i = m_Layers.size(); i > 0; --i) {
        if (IsOpaqueAndVisible(m_Layers[i - 1])) {
            bottom = i - 1;
            break;
        }
    }
    // A new vector rather than a refill: a walk in progress keeps the one it
    // started with.
    m_ActiveLayers = boost::make_shared<const LayerVector>(
        m_Layers.begin() + static_cast<std::ptrdiff_t>(bottom), m_Layers.end());
    m_Dirty = false;
}

LayerStack::Snapshot LayerStack::InternalActiveSnapshot()
{
    UpdateActiveLayers();
    return m_ActiveLayers;
}

void LayerStack::OnUpdate(const Timestep& step)
{
    const Snapshot active = InternalActiveSnapshot();
    for (auto it = active->rbegin(); it != active->rend(); ++it) {
        Layer& layer = **it;
        if (!layer.IsVisible())
            continue;
        if (layer.OnUpdate(step) || layer.IsOpaque())
            return;
    }
}

bool LayerStack::OnEvent(const Event& event)
{
    const Snapshot active = InternalActiveSnapshot();
    for (auto it = active->rbegin(); it != active->rend(); ++it) {
        Layer& layer = **it;
        if (!layer.ReceivesEvents())
            continue;
        if (layer.OnEvent(event))
            return true;
        if (layer.IsOpaque())
            return false;
    }
    return false;
}

void LayerStack::Draw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    const Snapshot active = InternalActiveSnapshot();
    for (const LayerPointer& layer : *active)
        if (layer->IsVisible())
            layer->OnDraw(renderer);
}

void LayerStack::InternalDebugDumpLayers(const boost::weak_ptr<LayerStack*>& handle)
{
    if (const boost::shared_ptr<LayerStack*> stack = handle.lock())
        (*stack)->DebugDumpLayers();
}

void LayerStack::DebugDumpLayers()
{
    QX_LOG(log::info) << "LayerStack: " << m_Layers.size() << " layers, bottom first\n";
    for (const LayerPointer& layer : m_Layers) {
        QX_LOG(log::info) << "LayerStack:   " << layer->GetName() << (layer == m_Overlay ? " [overlay]" : "")
                          << (layer->IsVisible() ? "" : " [hidden]") << (layer->IsOpaque() ? " [opaque]" : "")
                          << " " << layer->GetWidth() << "x" << layer->GetHeight() << "\n";
    }
}

}  // namespace qx
