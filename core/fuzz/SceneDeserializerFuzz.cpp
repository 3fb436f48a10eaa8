// The scene and prefab deserializer: the bytes are read as a scene file and
// as a prefab file, with a component type that reads a text and looks up
// the component a reference record names while the scene is being built.

#include <memory>
#include <string>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneFileBuilder.h"

namespace {

using qx::String;
using qx::componentsold::AssetCollection;
using qx::componentsold::Component;
using qx::componentsold::component_ptr;
using qx::componentsold::ComponentType;
using qx::componentsold::ISceneLookup;
using qx::componentsold::SceneDeserializer;
using support::ActorRecord;
using support::ComponentRecord;
using support::PrefabRecord;
using support::SceneFileBuilder;

// A component whose loading depends on other components: LoadData runs in the middle of building
// and asks the lookup for another FuzzProbe, which the record may name wrongly or not at all.
class FuzzProbe : public Component {
public:
    static component_ptr<Component> Create() { return component_ptr<Component>(new FuzzProbe()); }
    static const ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<FuzzProbe>(L"FuzzProbe", Component::Type(), &Create, nullptr);
    }
    const ComponentType* GetType() const override { return Type(); }
    void LoadData(ISceneLookup& lookup, const qx::serialization::Object& record) override
    {
        m_Tag = record.Get<String>(L"tag", String());
        // The component found is not kept, so the probe holds no pointer to another component;
        // only the lookup itself matters.
        lookup.FindComponent<FuzzProbe>(record.Get<qx::serialization::Object>(L"target"));
    }

private:
    String m_Tag;
};

ComponentRecord Probe(const std::string& tag, const std::string& target)
{
    ComponentRecord record{"FuzzProbe", {{"tag", tag}}, {{"count", 2}}, {}};
    // With an empty target the reference is left out altogether, so LoadData also meets records
    // that have no "target".
    if (!target.empty())
        record.references.push_back({"target", target});
    return record;
}

qx::fuzz::Seeds SceneSeeds()
{
    // The tyre's probe refers to its parent "wheel" by bare name, while the car's probe below
    // refers down to its child by the path "car/wheel".
    const ActorRecord wheel{"wheel", "", {Probe("hub", "")}, {ActorRecord{"tyre", "", {Probe("tyre", "wheel")}, {}}}};
    const ActorRecord car{"car", "", {Probe("body", "car/wheel")}, {wheel, ActorRecord{"spare", "wheel", {}, {}}}};
    return {
        qx::fuzz::ToSeed(SceneFileBuilder::Scene({car, ActorRecord{"light", "", {}, {}}})),
        qx::fuzz::ToSeed(SceneFileBuilder::Prefabs({PrefabRecord{"wheel", wheel, {}}, PrefabRecord{"car", car, {}}})),
    };
}

}  // namespace

namespace {

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    // The static makes registration happen once per process, on the first input and before any
    // scene is built; the comma expression only gives it a value to initialise.
    static const bool registered = (ComponentType::RegisterComponentType(FuzzProbe::Type()), true);
    (void)registered;
    qx::testsupport::MountedMemoryFileSystem files(L"/fuzz");
    files.Files().AddFile(L"/a.sb", qx::fuzz::ToText(data, size));
    qx::m3g::ObjectCache cache;
    std::unique_ptr<SceneDeserializer> scene(SceneDeserializer::NewInstance(L"/fuzz/a.sb", cache));
    // NewInstance may give null, so the pointer is tested before Deserialize is called.
    const bool built = scene && scene->Deserialize();
    // Both results are stored before they are combined. Written straight into the || below, the
    // prefab read would be skipped whenever the scene had been built. "car" is the name of the
    // second prefab in the seeds, and both reads share one cache.
    const bool instanced =
        SceneDeserializer::DeserializePrefab(L"/fuzz/a.sb", L"car", cache, AssetCollection::AssetFilter()) != nullptr;
    return built || instanced;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("scenedeserializer", ReadInput, SceneSeeds);
