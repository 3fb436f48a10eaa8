#pragma once
// Loading of the content tree's description prefabs, shared by every list
// that names child prefabs: the careers of the game, the ranks, tiers and
// cars of a career, and the events of a tier, of the quick races and of the
// two-player races. Each child is the prefab "root" of
// "/published/<folder>/<name>.prefabs.sb", and the name becomes its id.
//
// A child that cannot be used (no file, no "root" prefab, no description of
// the expected kind on its root actor) is left out of its list with one
// line on "gamedata/warn", so that the parallel lists of actors,
// descriptions and ids never disagree and no null description reaches a
// look-up.
//
// Runs on whichever thread loads the content (the start-up task); each
// thread keeps its own chain of files being loaded.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentPtr.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"

namespace zarn {
namespace event {
namespace description {
class RaceDescriptionComponent;
}
}  // namespace event

namespace gamedata {

// "gamedata/warn": content that had to be left out or read otherwise.
qx::log::LogBuffer& ContentWarn();

// The "Filename" of each element of a content list, in order; empty for an
// element that has none. An invalid list has no elements.
orvostl::vector<qx::String> ReadContentFilenames(const qx::serialization::Array& list);

// "/published/" + folder + "/" + name + ".prefabs.sb".
qx::String ContentPrefabPath(const wchar_t* folder, const qx::String& name);

struct LoadedContent {
    boost::shared_ptr<qx::componentsold::Actor> actor;
    qx::componentsold::component_ptr<qx::componentsold::Component> component;
};

// The prefab "root" of the file, instantiated through the application's 3D
// object cache, and the first component of the type on its root actor.
// Empty, with a line naming the file, when the file or its "root" prefab is
// missing, when the root actor carries no such component, or when the file
// is already being loaded further up this thread's chain (content that
// lists itself would otherwise load until the stack runs out). Empty too,
// without a line, once the object cache's loader task on this thread was
// asked to stop: a run that ends leaves the rest of its content unread.
LoadedContent LoadContentPrefab(const qx::String& path, const qx::componentsold::ComponentType* type);

template <class T>
struct ContentItem {
    boost::shared_ptr<qx::componentsold::Actor> actor;
    qx::componentsold::component_ptr<T> description;
    explicit operator bool() const { return static_cast<bool>(description); }
};

template <class T>
ContentItem<T> LoadContent(const wchar_t* folder, const qx::String& name)
{
    const LoadedContent loaded = LoadContentPrefab(ContentPrefabPath(folder, name), T::Type());
    return ContentItem<T>{loaded.actor, qx::componentsold::component_ptr_cast<T>(loaded.component)};
}

// One event of a list from "/published/event/": loaded, its prefab path and
// its id (the name) set; empty as LoadContentPrefab.
ContentItem<event::description::RaceDescriptionComponent> LoadEventContent(const qx::String& name);

}  // namespace gamedata
}  // namespace zarn
