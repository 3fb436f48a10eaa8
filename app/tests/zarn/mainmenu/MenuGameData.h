#pragma once
// What the main menu's loader reads from the mounted generated content: the
// game description and a progression over an empty save of its own, with
// the object cache the build goes through; and the loader's sources on
// them.
//
//     MenuGameData data;
//     ASSERT_TRUE(data.Load());  // once "/published" is mounted
//     MainMenuLoaderTask task(1, data.Sources(false));

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Database.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/mainmenu/MainMenuLoaderTask.h"

namespace menutest {

struct MenuGameData {
    // False when the game description does not load.
    bool Load()
    {
        namespace cs = qx::componentsold;
        gameRoot = cs::SceneDeserializer::DeserializePrefab(L"/published/game/game.prefabs.sb", L"root", cache,
                                                            cs::AssetCollection::AssetFilter());
        if (!gameRoot)
            return false;
        game = cs::component_ptr_cast<zarn::gamedata::GameDescriptionComponent>(
            gameRoot->GetComponent(zarn::gamedata::GameDescriptionComponent::Type()));
        if (!game)
            return false;
        progression = boost::make_shared<zarn::gamedata::ProgressionManager>(game.get(), &save);
        progression->LoadProgression();
        progression->InitProgression();
        return true;
    }

    zarn::mainmenu::MainMenuLoaderTask::Sources Sources(bool uploadThroughTask)
    {
        zarn::mainmenu::MainMenuLoaderTask::Sources sources;
        sources.cache = &cache;
        sources.progression = progression;
        sources.game = game.get();
        sources.uploadThroughTask = uploadThroughTask;
        return sources;
    }

    qx::m3g::ObjectCache cache;
    qx::serialization::Database save;
    boost::shared_ptr<qx::componentsold::Actor> gameRoot;
    qx::componentsold::component_ptr<zarn::gamedata::GameDescriptionComponent> game;
    boost::shared_ptr<zarn::gamedata::ProgressionManager> progression;
};

}  // namespace menutest
