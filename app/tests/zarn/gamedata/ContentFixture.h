#pragma once
// Fixture of the content descriptions' tests: description prefab files
// written by ContentPrefabBuilder into an in-memory file system mounted at
// "/", the content's component types registered by name as the
// application does at start-up, and whole careers written in one call.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/ContentPrefabBuilder.h"
#include "support/MemoryFileSystem.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/MultiplayerEventsDescriptionComponent.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace zarn {
namespace gamedata {

inline qx::String W(const std::string& text)
{
    return qx::StringFromCString(text.c_str());
}

// One career's content: ranks with their points, tiers with their events,
// cars with their required rank. Each item's prefab is written under its
// name; an event's race name is its name and its environment variant
// "<environment>_day.prefabs.sb".
struct CareerContent {
    std::string name;
    // -1: no "IsCopCareer" key.
    int cop;
    std::vector<std::pair<std::string, int>> ranks;
    std::vector<std::pair<std::string, std::vector<std::string>>> tiers;
    std::vector<std::pair<std::string, std::string>> cars;
};

class ContentFixture : public ::testing::Test {
protected:
    using ActorPtr = boost::shared_ptr<qx::componentsold::Actor>;

    void SetUp() override
    {
        for (const qx::componentsold::ComponentType* type :
             {GameDescriptionComponent::Type(), CareerDescriptionComponent::Type(), RankDescriptionComponent::Type(),
              TierDescriptionComponent::Type(), car::CarDescriptionComponent::Type(),
              event::description::RaceDescriptionComponent::Type(), QuickRaceEventsDescriptionComponent::Type(),
              MultiplayerEventsDescriptionComponent::Type()})
            qx::componentsold::ComponentType::RegisterComponentType(type);
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        m_Roots.clear();
        qx::VFS::GetVFS()->Clear();
    }

    // The in-memory files cannot be listed, so a mount beside them in one
    // folder would hide them; for code that mounts folders of its own (the
    // application mounts "/var" and the language folder), the content's
    // folders are mounted one by one instead, once every file is written.
    void MountContentFoldersApart()
    {
        qx::VFS* vfs = qx::VFS::GetVFS();
        vfs->Clear();
        for (const wchar_t* folder : {L"/published/game", L"/published/careers", L"/published/ranks",
                                      L"/published/tiers", L"/published/cars", L"/published/event"})
            vfs->Mount(m_Files, folder, folder, qx::VFS::ReadOnly);
    }

    void AddPrefab(const std::string& path, const std::vector<support::SceneRecord>& components)
    {
        m_Files->AddFile(W(path), support::ContentPrefabBuilder::Prefab(components));
    }

    static support::SceneRecord Rank(int points)
    {
        return support::SceneRecord("RankDescriptionComponent").Int("CareerPointsRequired", points);
    }
    static support::SceneRecord Tier(const std::vector<std::string>& events)
    {
        return support::SceneRecord("TierDescriptionComponent").Filenames("EventPrefabFilenames", events);
    }
    static support::SceneRecord Event(const std::string& raceName, const std::string& variant)
    {
        return support::SceneRecord("RaceDescriptionComponent")
            .String("RaceName", raceName)
            .String("EnvironmentVariantFilename", variant);
    }
    static support::SceneRecord Car(const std::string& requiredRank)
    {
        return support::SceneRecord("CarDescriptionComponent").String("RequiredRankPrefabFilename", requiredRank);
    }

    void AddEvent(const std::string& name, const std::string& environment = "mountain")
    {
        AddPrefab("/published/event/" + name + ".prefabs.sb", {Event(name, environment + "_day.prefabs.sb")});
    }

    // Every prefab of the career and the career file itself; returns the
    // career file's bytes.
    std::string AddCareer(const CareerContent& career)
    {
        support::SceneRecord record("CareerDescriptionComponent");
        if (career.cop >= 0)
            record.Int("IsCopCareer", career.cop);
        std::vector<std::string> ranks, tiers, cars;
        for (const auto& rank : career.ranks) {
            AddPrefab("/published/ranks/" + rank.first + ".prefabs.sb", {Rank(rank.second)});
            ranks.push_back(rank.first);
        }
        for (const auto& tier : career.tiers) {
            for (const std::string& event : tier.second)
                AddEvent(event);
            AddPrefab("/published/tiers/" + tier.first + ".prefabs.sb", {Tier(tier.second)});
            tiers.push_back(tier.first);
        }
        for (const auto& car : career.cars) {
            AddPrefab("/published/cars/" + car.first + ".prefabs.sb", {Car(car.second)});
            cars.push_back(car.first);
        }
        record.Filenames("RankPrefabFilenames", ranks)
            .Filenames("TierPrefabFilenames", tiers)
            .Filenames("CarPrefabFilenames", cars);
        const std::string bytes = support::ContentPrefabBuilder::Prefab({record});
        m_Files->AddFile(W("/published/careers/" + career.name + ".prefabs.sb"), bytes);
        return bytes;
    }

    void AddGame(const std::string& cop, const std::string& racer)
    {
        AddPrefab("/published/game/game.prefabs.sb", {support::SceneRecord("GameDescriptionComponent")
                                                          .String("CopCareerPrefabFilename", cop)
                                                          .String("RacerCareerPrefabFilename", racer)});
    }

    // The component of class T on the root actor of the file's prefab
    // "root", kept alive until the test ends; null when it does not load.
    template <class T>
    T* LoadRoot(const wchar_t* path)
    {
        const ActorPtr root = qx::componentsold::SceneDeserializer::DeserializePrefab(
            path, L"root", m_Cache, qx::componentsold::AssetCollection::AssetFilter());
        if (!root)
            return nullptr;
        m_Roots.push_back(root);
        return qx::componentsold::component_ptr_cast<T>(root->GetComponent(T::Type())).get();
    }

    GameDescriptionComponent* LoadGame() { return LoadRoot<GameDescriptionComponent>(L"/published/game/game.prefabs.sb"); }

    // Two careers: cop ranks 0, 100, 500 and racer ranks 0, 20 (other
    // points than the cop ranks, so that a career mix-up shows); one
    // starting car in each.
    static CareerContent StandardCopCareer()
    {
        return {"cop", 1,
                {{"cop_rank0", 0}, {"cop_rank1", 100}, {"cop_rank2", 500}},
                {{"cop_tier1", {"cop_e1", "cop_e2"}}, {"cop_tier2", {"cop_e3"}}},
                {{"cop_car0", "cop_rank0"}, {"cop_car1", "cop_rank2"}}};
    }
    void AddStandardGame()
    {
        AddCareer(StandardCopCareer());
        AddCareer({"racer", 0,
                   {{"racer_rank0", 0}, {"racer_rank1", 20}},
                   {{"racer_tier1", {"racer_e1"}}},
                   {{"racer_car0", "racer_rank0"}, {"racer_car1", "racer_rank1"}}});
        AddGame("cop", "racer");
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    std::vector<ActorPtr> m_Roots;
};

inline std::string N(const qx::String& text)
{
    return qx::StringToStdString(text);
}

inline std::vector<std::string> Names(const orvostl::vector<qx::String>& ids)
{
    std::vector<std::string> names;
    for (const qx::String& id : ids)
        names.push_back(N(id));
    return names;
}

}  // namespace gamedata
}  // namespace zarn
