/*
 * Answers a race loader's calls on IRaceHost with fixed values. Options, progression,
 * achievements, save, game description and road objects come from members that nothing assigns, so
 * callers get them empty. Other answers are constants or default-built values, and the
 * notifications do nothing. Only two things hold state between calls: the object cache, and the
 * race layer, which GetRaceLayer returns as SetRaceLayer last stored it.
 */
#pragma once
// A race host that answers as a game with nothing set up would: its own
// object cache, tier 1, full physics, no options, progression, save,
// content, road objects, layers or two-player session. For loading race
// content without the application (whose run loop starts a thread).
//     eventtest::RaceHostDouble host;
//     zarn::event::EventLoaderTask task(host, race, services);

#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/IRaceHost.h"

namespace eventtest {

class RaceHostDouble : public zarn::event::IRaceHost {
public:
    // The cache belongs to this host and goes with it, so two hosts in one test do not share
    // loaded objects through it.
    qx::m3g::ObjectCache& GetObjectCache() override { return m_Cache; }
    int GetTier() const override { return 1; }
    bool UseReducedPhysics() const override { return false; }
    // The interface returns a reference to the pointer, so even an empty answer needs a member
    // behind it; a temporary would dangle. The reference is good only while the host lives.
    const boost::shared_ptr<zarn::gamedata::Options>& GetOptions() const override { return m_Options; }
    const boost::shared_ptr<zarn::gamedata::ProgressionManager>& GetProgressionManager() const override
    {
        return m_Progression;
    }
    const boost::shared_ptr<zarn::gamedata::Achievements>& GetAchievements() const override { return m_Achievements; }
    const boost::shared_ptr<zarn::save::SaveGame>& GetSaveGame() const override { return m_Save; }
    const qx::componentsold::component_ptr<zarn::gamedata::GameDescriptionComponent>& GetGameDescription()
        const override
    {
        return m_Game;
    }
    const boost::shared_ptr<zarn::track::SpecialObjectManager>& GetSpecialObjectManager() const override
    {
        return m_RoadObjects;
    }
    bool HasTwoPlayerSession() const override { return false; }
    zarn::multiplayer::ZARNSessionData GetTwoPlayerSessionData() const override
    {
        return zarn::multiplayer::ZARNSessionData();
    }
    // The hand-over is default-built and m_RaceLayer stays untouched, so building a layer here
    // does not make GetRaceLayer return one; only SetRaceLayer does.
    zarn::event::RaceLayerHandOver BuildRaceLayer(zarn::event::EventLoaderTask&) override
    {
        return zarn::event::RaceLayerHandOver();
    }
    boost::shared_ptr<zarn::layers::RaceLayer> GetRaceLayer() const override { return m_RaceLayer; }
    void SetRaceLayer(const boost::shared_ptr<zarn::layers::RaceLayer>& layer) override { m_RaceLayer = layer; }
    void FinishLoadEvent(zarn::event::EventLoaderTask&) override {}
    boost::shared_ptr<zarn::event::IRaceView> GetRaceView() const override
    {
        return boost::shared_ptr<zarn::event::IRaceView>();
    }
    boost::shared_ptr<qx::Layer> GetGameInterfaceLayer() const override { return boost::shared_ptr<qx::Layer>(); }
    qx::LayerStack* GetLayerStack() override { return nullptr; }
    void SendTwoPlayerResult(const zarn::multiplayer::HostResult&) override {}
    void SetTwoPlayerState(int) override {}
    boost::shared_ptr<zarn::car::Controller> CreateTwoPlayerCarController(const zarn::multiplayer::Opponent&) override
    {
        return boost::shared_ptr<zarn::car::Controller>();
    }

private:
    qx::m3g::ObjectCache m_Cache;
    boost::shared_ptr<zarn::gamedata::Options> m_Options;
    boost::shared_ptr<zarn::gamedata::ProgressionManager> m_Progression;
    boost::shared_ptr<zarn::gamedata::Achievements> m_Achievements;
    boost::shared_ptr<zarn::save::SaveGame> m_Save;
    qx::componentsold::component_ptr<zarn::gamedata::GameDescriptionComponent> m_Game;
    boost::shared_ptr<zarn::track::SpecialObjectManager> m_RoadObjects;
    // Shared ownership: the host keeps the layer alive until another one, or an empty pointer,
    // replaces it or the host is destroyed.
    boost::shared_ptr<zarn::layers::RaceLayer> m_RaceLayer;
};

}  // namespace eventtest
