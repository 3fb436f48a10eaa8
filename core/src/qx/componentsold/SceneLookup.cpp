/*
 * Resolves a component path in two steps: the path picks an actor, then that actor is asked for a
 * component of the wanted type. FindActor is static and gets its roots and current actor as
 * arguments, so it depends on no lookup's state. FindComponent feeds it the scene's root list,
 * read anew on each call, and the current actor set beforehand.
 */
#include "qx/componentsold/SceneLookup.h"

#include "qx/componentsold/Scene.h"

namespace qx {
namespace componentsold {

namespace {

// The same mapping the actor applies to its name: only A to Z change, so
// names in other scripts keep their capitals.
String LowerCaseAscii(const String& text)
{
    String lower = text;
    for (wchar_t& c : lower) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return lower;
}

}  // namespace

SceneLookup::SceneLookup(Scene* scene) : m_AssetCollection(m_Cache), m_Scene(scene) {}

SceneLookup::~SceneLookup() = default;

AssetCollection& SceneLookup::GetAssetCollection()
{
    return m_AssetCollection;
}

component_ptr<Component> SceneLookup::FindComponent(const String& path, const ComponentType* type)
{
    static const ActorList kNoRoots;
    const ActorPtr actor = FindActor(path, m_Scene ? m_Scene->GetRootActors() : kNoRoots, m_CurrentActor);
    if (!actor)
        return component_ptr<Component>();
    return actor->GetComponent(type);
}

SceneLookup::ActorPtr SceneLookup::FindActor(const String& path, const ActorList& roots, const ActorPtr& current)
{
    if (path.empty())
        return ActorPtr();
    const String lower = LowerCaseAscii(path);
    if (lower[0] != L'/')
        return current ? current->FindRelativeActor(lower) : ActorPtr();

    // The search starts at 1 to skip the leading slash. For "/Car/Wheel" separator is 4, rootName
    // is "car" and the rest is "wheel".
    const String::size_type separator = lower.find(L'/', 1);
    const String rootName = lower.substr(1, separator == String::npos ? String::npos : separator - 1);
    for (const ActorPtr& root : roots) {
        if (!root || root->GetName() != rootName)
            continue;
        if (separator == String::npos)
            return root;
        // The first root with the name decides: when nothing matches below it, later roots of the
        // same name are not tried.
        return root->FindRelativeActor(lower.substr(separator + 1));
    }
    return ActorPtr();
}

}  // namespace componentsold
}  // namespace qx
