#include "general/rendering/TextureSwapComponent.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Object.h"

namespace general {
namespace rendering {

namespace {

qx::log::LogBuffer g_TextureSwapWarn("rendering/TextureSwapComponent/warn", &qx::log::warn, true, false);

using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;

// The roots of the file through the application's cache, which the
// application installs as the loader's default; without one (tools, some
// tests) the file is read on its own.
qx::m3g::ObjectCache::ObjectList LoadRoots(const qx::String& path)
{
    if (qx::m3g::ObjectCache* cache = m3g::Loader::GetDefaultObjectCache())
        return cache->GetObjects(path);
    return m3g::Loader::Load(path);
}

}  // namespace

TextureSwapComponent::TextureSwapComponent() {}

TextureSwapComponent::~TextureSwapComponent() {}

const ComponentType* TextureSwapComponent::Type()
{
    return qx::componentsold::DefineComponentType<TextureSwapComponent>(L"TextureSwapComponent", Component::Type(),
                                                                       &Create, &Deserialize);
}

const ComponentType* TextureSwapComponent::GetType() const
{
    return Type();
}

component_ptr<Component> TextureSwapComponent::Create()
{
    return component_ptr<Component>(new TextureSwapComponent());
}

void TextureSwapComponent::Deserialize(const component_ptr<Component>& component,
                                       const qx::serialization::Object& record, qx::componentsold::SceneDeserializer&)
{
    component_ptr<TextureSwapComponent> swap = qx::componentsold::component_ptr_cast<TextureSwapComponent>(component);
    if (swap)
        swap->m_TextureFilename = record.Get<qx::String>(L"TextureFilename");
}

void TextureSwapComponent::OnActorAddedToScene(qx::componentsold::Scene* scene)
{
    Component::OnActorAddedToScene(scene);

    const component_ptr<qx::componentsold::m3g::MeshComponent> meshComponent =
        GetComponent<qx::componentsold::m3g::MeshComponent>();
    if (!meshComponent || m_TextureFilename.empty())
        return;
    m3g::Mesh* mesh = meshComponent->GetMesh().get();
    if (!mesh || mesh->GetSubmeshCount() == 0)
        return;

    const qx::m3g::ObjectCache::ObjectList roots = LoadRoots(m_TextureFilename);
    if (roots.empty())
        return;
    m3g::Image2D* image = dynamic_cast<m3g::Image2D*>(roots.front().get());
    // A texture without image would draw the mesh untextured: keep the look
    // it has.
    QX_FAIL_COND(!image, g_TextureSwapWarn, "the first object of " << m_TextureFilename << " is no image");

    midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image));
    texture->SetFiltering(m3g::Texture2D::FILTER_LINEAR, m3g::Texture2D::FILTER_LINEAR);

    // The appearance is shared with the file and with every other mesh
    // loaded from it: the texture goes into a copy of this mesh's own.
    const m3g::Appearance* shared = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0));
    midp::ReferenceCountedPointer<m3g::Appearance> appearance(
        shared ? static_cast<m3g::Appearance*>(shared->Duplicate()) : new m3g::Appearance());
    appearance->SetTexture(0, texture.get());
    mesh->SetAppearance(0, appearance.get());
}

}  // namespace rendering
}  // namespace general
