#pragma once
// Ticks the update components of one 3D scene, layer by layer. Each layer
// has a name, an order number and a kind: per frame (FrameUpdate) or per
// fixed physics step (FixedUpdate). Within a kind, layers with higher order
// numbers run first; of two with the same number, the one added first. A
// new manager holds the per-frame layer "Default" (order 0).
//
// Order of use: construct, AddLayer for every further layer, AddActor for
// each root actor (and later for actors that join the running scene),
// Activate() once the actors are in place, then the ticks; RemoveActor
// before an actor leaves the scene. Filled by the scene's loader, then used
// on the game thread only; no locks.
//
// A component removed (or destroyed) while its layer is being ticked is not
// called again in that walk; components and layers added during a walk are
// visited in the same walk.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace general {
namespace components {

class UpdateComponent;

class ComponentUpdateManager {
public:
    enum UpdateType : int {
        kFixedStep = 0,
        kPerFrame = 1,
    };

    class ComponentLayer {
    public:
        explicit ComponentLayer(int32_t orderNumber) : m_OrderNumber(orderNumber) {}

        // Removes every entry equal to the handle (same component, same
        // actor or both none); the rest keep their order.
        void RemoveComponent(const qx::componentsold::component_ptr<UpdateComponent>& component);

        int32_t GetOrderNumber() const { return m_OrderNumber; }
        // During a walk, entries removed in it read as null handles until
        // the walk ends.
        const orvostl::vector<qx::componentsold::component_ptr<UpdateComponent>>& GetComponents() const
        {
            return m_Components;
        }

    private:
        friend class ComponentUpdateManager;

        // Unlinks the entry's component from the manager and leaves a null
        // handle in its place; InternalDropHoles removes those.
        void InternalClearEntry(size_t index);
        // At once outside a walk; inside one, the walk's end does it.
        void InternalDropHoles();

        orvostl::vector<qx::componentsold::component_ptr<UpdateComponent>> m_Components;
        int32_t m_OrderNumber;
        // The manager that made the layer; null for a layer made alone,
        // which can hold no entries.
        ComponentUpdateManager* m_Manager = nullptr;
        // The walk that last visited the layer, so that a walk that starts
        // over after a layer was added visits no layer twice.
        uint32_t m_WalkStamp = 0;
        // Entries removed during a walk stay as null handles until it ends,
        // so that the walk's positions keep meaning the same entries.
        bool m_HasHoles = false;
    };

    ComponentUpdateManager();
    virtual ~ComponentUpdateManager();

    ComponentUpdateManager(const ComponentUpdateManager&) = delete;
    ComponentUpdateManager& operator=(const ComponentUpdateManager&) = delete;

    void AddLayer(const qx::String& name, int32_t orderNumber, UpdateType kind);
    // The actor's own update components, then its descendants', depth first.
    void AddActor(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    void RemoveActor(const boost::shared_ptr<qx::componentsold::Actor>& actor);
    // Activates every registered component whose actor is enabled.
    void Activate();
    void FrameUpdate(const qx::Timestep& step);
    void FixedUpdate(const qx::Timestep& step);

    // Null when no layer has the name.
    ComponentLayer* GetLayer(const qx::String& name) const;
    const orvostl::vector<ComponentLayer*>& GetFrameLayers() const { return m_FrameLayers; }
    const orvostl::vector<ComponentLayer*>& GetFixedLayers() const { return m_FixedLayers; }

private:
    friend class UpdateComponent;
    // A component being destroyed leaves every layer of this manager.
    void InternalForget(UpdateComponent* component);
    // Calls visit with each live entry of the layers of the list, layer by
    // layer, re-reading both lengths after every call.
    template <class Visit>
    void InternalWalk(const orvostl::vector<ComponentLayer*>& layers, Visit visit);
    // Drops the null handles that removals during walks left behind.
    void InternalCompact();
    bool IsWalking() const { return m_WalkDepth > 0; }
    // Removes one back-link of the component to this manager.
    void InternalUnlink(UpdateComponent* component);

    orvostl::hash_map<qx::String, ComponentLayer*, qx::StringHash> m_Layers;
    orvostl::vector<ComponentLayer*> m_FixedLayers;
    orvostl::vector<ComponentLayer*> m_FrameLayers;
    // Walks under way (a walk may start another from inside a call).
    int m_WalkDepth = 0;
    uint32_t m_WalkSerial = 0;
    // Bumped by AddLayer, so that a running walk notices a new layer.
    uint32_t m_LayerChanges = 0;
};

}  // namespace components
}  // namespace general
