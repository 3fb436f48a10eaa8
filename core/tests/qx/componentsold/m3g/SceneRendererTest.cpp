/*
 * Checks what the Render and SetCamera functions for component scenes send to a renderer. The
 * drawing tests build actors with mesh components, add them to a scene, render, and compare the
 * calls logged as strings by a recording renderer. That log grows from one render to the next, so
 * it is cleared wherever a second result is judged by itself. The camera tests read the scope mask
 * and matrices back from the renderer instead. The last test covers the label text built from
 * actors and textures.
 */
#include "qx/componentsold/m3g/SceneRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/RecordingRenderer.h"

namespace {

namespace cs = qx::componentsold;
using midp::ReferenceCountedPointer;
using Vectormath::Aos::Matrix4;
using RecordingScene = support::RecordingScene;

// A component scene over the recording renderer: actors made in code, each
// mesh component holding a mesh of its own.
struct ComponentScene {
    RecordingScene s;
    boost::shared_ptr<cs::Scene> scene{new cs::Scene()};

    boost::shared_ptr<cs::Actor> NewActor(const wchar_t* name) { return boost::shared_ptr<cs::Actor>(new cs::Actor(name)); }
    // The name given here comes back in the log, so a mesh added as "wheel" is recorded as "draw
    // wheel". The returned plain pointer is for a component already handed to the actor, so use it
    // only while that actor lives.
    cs::m3g::MeshComponent* AddMesh(const boost::shared_ptr<cs::Actor>& actor, const std::string& name,
                                   m3g::Appearance* look)
    {
        ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(s.vertices.get(), s.Indices(name), look));
        cs::m3g::MeshComponent* component = new cs::m3g::MeshComponent(mesh);
        actor->AddComponent(cs::component_ptr<cs::Component>(component));
        return component;
    }
};

TEST(RendererComponentScene, DrawsShownMeshComponentsAtTheirActorsWorldMatrix)
{
    ComponentScene c;
    boost::shared_ptr<cs::Actor> car = c.NewActor(L"car");
    boost::shared_ptr<cs::Actor> wheel = c.NewActor(L"wheel");
    car->AddComponent(cs::transforms::TransformComponent::Create());
    car->AddChild(wheel);
    c.AddMesh(wheel, "wheel", c.s.Look(0, 68));
    c.scene->AddRootActor(car);
    // Both positions are set after the car has joined the scene, and Render must still see them.
    // The wheel's transform came with its mesh component. The car's (5, 0, 0) and the wheel's
    // local (0, 2, 0) add up to the world position (5, 2, 0) checked below.
    car->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(5, 0, 0));
    wheel->GetTransformComponent()->SetLocalPosition(Vectormath::Aos::Vector3(0, 2, 0));

    cs::m3g::Render(c.s.renderer, c.scene);
    EXPECT_EQ(c.s.renderer.calls, (std::vector<std::string>{"push", "draw wheel", "pop"}));
    ASSERT_EQ(c.s.renderer.pushed.size(), 1u);
    EXPECT_EQ(c.s.renderer.pushed[0].getTranslation().getX(), 5.0f);
    EXPECT_EQ(c.s.renderer.pushed[0].getTranslation().getY(), 2.0f);
}

TEST(RendererComponentScene, HiddenOrDisabledComponentsAreSkippedAndTheMeshSwitchCountsInTheSceneFormOnly)
{
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so a case can only work
        // through the three objects passed in.
        void (*change)(cs::Actor& parent, cs::Actor& actor, cs::m3g::MeshComponent& mesh);
        // Whether a draw is expected when Render gets the scene alone; the next field is for the
        // form that also takes a world.
        bool sceneForm;
        bool worldAndSceneForm;
    };
    // The two forms differ only in the last row: a mesh switched off through its own node is
    // skipped by the scene form but still drawn by the form that takes a world.
    const Case cases[] = {
        {"shown", [](cs::Actor&, cs::Actor&, cs::m3g::MeshComponent&) {}, true, true},
        {"actor disabled", [](cs::Actor&, cs::Actor& a, cs::m3g::MeshComponent&) { a.SetEnabled(false); }, false, false},
        {"parent disabled", [](cs::Actor& p, cs::Actor&, cs::m3g::MeshComponent&) { p.SetEnabled(false); }, false, false},
        {"component hidden", [](cs::Actor&, cs::Actor&, cs::m3g::MeshComponent& m) { m.SetVisible(false); }, false, false},
        {"parent hidden", [](cs::Actor&, cs::Actor&, cs::m3g::MeshComponent& m) { m.SetParentVisibility(false); },
         false, false},
        {"mesh switched off",
         [](cs::Actor&, cs::Actor&, cs::m3g::MeshComponent& m) { m.GetMesh()->SetRenderingEnable(false); }, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets its own scene and renderer, so a change made by one row cannot affect the
        // next.
        ComponentScene c;
        boost::shared_ptr<cs::Actor> parent = c.NewActor(L"parent");
        boost::shared_ptr<cs::Actor> actor = c.NewActor(L"actor");
        parent->AddChild(actor);
        cs::m3g::MeshComponent* mesh = c.AddMesh(actor, "m", c.s.Look(0, 68));
        c.scene->AddRootActor(parent);
        // The change comes after the actors have joined the scene, so its effect must show without
        // adding them again.
        k.change(*parent, *actor, *mesh);

        cs::m3g::Render(c.s.renderer, c.scene);
        EXPECT_EQ(c.s.renderer.Draws().size(), k.sceneForm ? 1u : 0u);
        // Without this the "shown" case would count 2 draws below, one from each form, instead of
        // 1.
        c.s.renderer.calls.clear();
        // The cast gives the null pointer its World type, which selects the overload; a null world
        // simply adds no draws.
        cs::m3g::Render(c.s.renderer, static_cast<const m3g::World*>(nullptr), c.scene);
        EXPECT_EQ(c.s.renderer.Draws().size(), k.worldAndSceneForm ? 1u : 0u);
    }
}

// A loaded mesh component keeps a mesh when its vertex buffer did not
// resolve; both passes leave that mesh out and still draw the others.
TEST(RendererComponentScene, AMeshWithoutVertexBufferIsNotDrawn)
{
    ComponentScene c;
    boost::shared_ptr<cs::Actor> broken = c.NewActor(L"broken");
    boost::shared_ptr<cs::Actor> whole = c.NewActor(L"whole");
    // Indices and appearance are present, so the vertex buffer is the only thing missing from this
    // mesh.
    ReferenceCountedPointer<m3g::Mesh> empty(new m3g::Mesh(nullptr, c.s.Indices("broken"), c.s.Look(0, 68)));
    broken->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(empty)));
    c.AddMesh(whole, "whole", c.s.Look(0, 68));
    c.scene->AddRootActor(broken);
    c.scene->AddRootActor(whole);
    // Both meshes are listed by the scene, so when one is absent from the log, it was the render
    // pass that left it out.
    ASSERT_EQ(c.scene->GetMeshes().size(), 2u);

    cs::m3g::Render(c.s.renderer, c.scene);
    EXPECT_EQ(c.s.renderer.Draws(), (std::vector<std::string>{"draw whole"}));
    c.s.renderer.calls.clear();
    cs::m3g::Render(c.s.renderer, static_cast<const m3g::World*>(nullptr), c.scene);
    EXPECT_EQ(c.s.renderer.Draws(), (std::vector<std::string>{"draw whole"}));
}

TEST(RendererComponentScene, WorldAndSceneAreSortedTogetherWithoutCameraOrClear)
{
    ComponentScene c;
    // The first argument of Look is the layer: 1 for the world's mesh and -1 for the prop added
    // below.
    c.s.AddMesh(c.s.world.get(), "world", c.s.Look(1, 68));
    boost::shared_ptr<cs::Actor> prop = c.NewActor(L"prop");
    c.AddMesh(prop, "prop", c.s.Look(-1, 68));
    c.scene->AddRootActor(prop);

    cs::m3g::Render(c.s.renderer, c.s.world.get(), c.scene);
    // The scene's layer -1 draw goes before the world's layer 1 draw.
    EXPECT_EQ(c.s.renderer.calls, (std::vector<std::string>{"push", "draw prop", "pop", "push", "draw world", "pop"}));
}

TEST(RendererComponentScene, AnEmptySceneDrawsNothing)
{
    ComponentScene c;
    // Covers a null scene in both forms and then a scene without actors. Nothing clears the log in
    // between, so the single check at the end covers all three calls.
    cs::m3g::Render(c.s.renderer, boost::shared_ptr<cs::Scene>());
    cs::m3g::Render(c.s.renderer, static_cast<const m3g::World*>(nullptr), boost::shared_ptr<cs::Scene>());
    cs::m3g::Render(c.s.renderer, c.scene);
    EXPECT_TRUE(c.s.renderer.calls.empty());
}

TEST(RendererComponentScene, ComponentCameraReplacesTheNodeCameraAndKeepsTransformsConsistent)
{
    ComponentScene c;
    ReferenceCountedPointer<m3g::Camera> node(new m3g::Camera());
    // A node camera is set first, so that the null returned by GetCamera further down shows it was
    // replaced.
    c.s.renderer.SetCamera(node.get(), nullptr);

    boost::shared_ptr<cs::Actor> eye = c.NewActor(L"eye");
    cs::cameras::CameraComponent* camera = new cs::cameras::CameraComponent();
    eye->AddComponent(cs::component_ptr<cs::Component>(camera));
    camera->GetCamera()->SetScope(6);
    const cs::component_ptr<cs::cameras::CameraComponent> handle =
        eye->FindComponent<cs::cameras::CameraComponent>();
    ASSERT_TRUE(handle);

    // The two matrices are inverses: the camera stands at z = 10, so the view moves the world by
    // -10. The caller supplies both, and they have to agree.
    const Matrix4 cameraToWorld = Matrix4::translation(Vectormath::Aos::Vector3(0, 0, 10));
    const Matrix4 view = Matrix4::translation(Vectormath::Aos::Vector3(0, 0, -10));
    // Drops whatever the setup logged, leaving only the entry made by the component camera.
    c.s.renderer.calls.clear();
    cs::m3g::SetCamera(c.s.renderer, handle, camera->GetProjectionTransform(), cameraToWorld, view);

    EXPECT_EQ(c.s.renderer.calls, (std::vector<std::string>{"camera"}));
    // The 6 was set as the scope on the component's camera, so the mask is taken from there.
    EXPECT_EQ(c.s.renderer.GetScopeMask(), 6);
    m3g::Transform placement;
    // No node camera is left to return, yet the placement is still filled in with the
    // camera-to-world matrix.
    EXPECT_EQ(c.s.renderer.GetCamera(&placement), nullptr);
    // Row 2, column 3 holds the z translation. Getting 10 here and -10 from the view shows that
    // the two matrices were not swapped.
    EXPECT_EQ(placement.GetElement(2, 3), 10.0f);
    EXPECT_EQ(c.s.renderer.GetViewTransform().GetElement(2, 3), -10.0f);
    EXPECT_EQ(c.s.renderer.GetProjectionTransform().GetMatrix4().getElem(0, 0),
              camera->GetProjectionTransform().getElem(0, 0));
}

// Without a component the matrices still place the camera; nothing narrows
// what is drawn.
TEST(RendererComponentScene, MissingCameraComponentMeansEveryScope)
{
    ComponentScene c;
    ReferenceCountedPointer<m3g::Camera> node(new m3g::Camera());
    node->SetScope(2);
    c.s.renderer.SetCamera(node.get(), nullptr);
    // Makes sure the mask is narrowed to 2 first, so the full mask seen later must come from the
    // call under test.
    ASSERT_EQ(c.s.renderer.GetScopeMask(), 2);

    const Matrix4 cameraToWorld = Matrix4::translation(Vectormath::Aos::Vector3(0, 0, 4));
    cs::m3g::SetCamera(c.s.renderer, cs::component_ptr<cs::cameras::CameraComponent>(), Matrix4::identity(),
                       cameraToWorld, Matrix4::translation(Vectormath::Aos::Vector3(0, 0, -4)));
    EXPECT_EQ(c.s.renderer.GetScopeMask(), m3g::Renderer::kAllScopes);
    // The node camera is let go, not kept alive by the renderer.
    EXPECT_EQ(node->GetReferenceCount(), 1);
    m3g::Transform placement;
    EXPECT_EQ(c.s.renderer.GetCamera(&placement), nullptr);
    EXPECT_EQ(placement.GetElement(2, 3), 4.0f);
}

TEST(RendererComponentScene, DebugLabelsNameTheActorPathAndTheFirstTexture)
{
    ComponentScene c;
    boost::shared_ptr<cs::Actor> car = c.NewActor(L"Car");
    boost::shared_ptr<cs::Actor> wheel = c.NewActor(L"wheel");
    car->AddChild(wheel);
    m3g::Appearance* look = c.s.Look(0, 68);
    ReferenceCountedPointer<m3g::Image2D> image(new m3g::Image2D(m3g::Image2D::RGBA, 2, 2));
    image->SetName(L"tyre");
    // The label takes its text from the image's name, reached through the texture in unit 0.
    look->SetTexture(0, new m3g::Texture2D(image.get()));
    cs::m3g::MeshComponent* textured = c.AddMesh(wheel, "wheel", look);
    cs::m3g::MeshComponent* plain = c.AddMesh(car, "body", c.s.Look(0, 68));

    // The path joins parent and child with a slash, and the actor created as "Car" appears in
    // lower case.
    EXPECT_EQ(m3g::GetDisplayName(wheel.get()), L"car/wheel");
    EXPECT_EQ(m3g::GetDisplayName(car.get()), L"car");
    EXPECT_EQ(m3g::GetTextureName(textured), L": [tyre] ");
    // A mesh without a texture and a null component both give empty brackets, so a label can be
    // built without checking first.
    EXPECT_EQ(m3g::GetTextureName(plain), L": [] ");
    EXPECT_EQ(m3g::GetTextureName(nullptr), L": [] ");
    // The debug list is expected to be off here, and the labels above work regardless.
    EXPECT_FALSE(m3g::g_debugRenderList);
}

}  // namespace
