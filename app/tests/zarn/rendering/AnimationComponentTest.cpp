// The one-second animation loop on a node whose track shows, in its x
// translation, the world time it was animated at; and the component read
// from scene files, finding its node by actor path and ticked by the
// update manager in the layer its data names.

#include "zarn/rendering/AnimationComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/components/ComponentUpdateManager.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"

#include "SceneFileTest.h"

namespace zarn {
namespace rendering {
namespace {

namespace cs = qx::componentsold;
using general::components::ComponentUpdateManager;
using midp::ReferenceCountedPointer;
using qx::testsupport::CapturedStderr;

// A track whose x runs with world time: x = t milliseconds, over 0 to
// 10 s, so the node's x reads back the time Animate was given.
void AddClockTrack(m3g::Object3D& node)
{
    ReferenceCountedPointer<m3g::KeyframeSequence> sequence(
        new m3g::KeyframeSequence(2, 3, m3g::KeyframeSequence::LINEAR));
    const float from[3] = {0, 0, 0};
    const float to[3] = {10000, 0, 0};
    sequence->SetKeyframe(0, 0, from);
    sequence->SetKeyframe(1, 10000, to);
    ReferenceCountedPointer<m3g::AnimationTrack> track(
        new m3g::AnimationTrack(sequence.get(), m3g::Object3D::TRANSLATION));
    track->SetController(new m3g::AnimationController());
    node.AddAnimationTrack(track.get());
}

float TranslationX(const m3g::Object3D& object)
{
    const m3g::Transformable* node = dynamic_cast<const m3g::Transformable*>(&object);
    if (!node)
        return std::numeric_limits<float>::quiet_NaN();
    float xyz[3];
    node->GetTranslation(xyz);
    return xyz[0];
}

TEST(AnimationComponentType, IsAnUpdateComponentNamedForSceneFiles)
{
    const cs::ComponentType* type = AnimationComponent::Type();
    EXPECT_EQ(type->GetName(), L"AnimationComponent");
    EXPECT_EQ(type->GetParent(), general::components::UpdateComponent::Type());
    const cs::component_ptr<cs::Component> made = type->Create();
    ASSERT_TRUE(made);
    const AnimationComponent* component = dynamic_cast<AnimationComponent*>(made.get());
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->GetLayerName().empty()) << "the data names the layer";
    EXPECT_EQ(component->GetElapsedMilliseconds(), 0);
    EXPECT_FALSE(component->GetAnimatedNode());
    delete made.get();  // never attached
}

// Each case steps a fresh component on the clock node and reads the time
// the node was animated at after every step.
TEST(AnimationComponentLoop, TheClockRestartsOnTheStepThatPassesOneSecond)
{
    const struct {
        const char* name;
        std::vector<int32_t> steps;
        std::vector<float> animatedAt;
    } cases[] = {
        {"three steps of 400 ms", {400, 400, 400}, {400, 800, 0}},
        {"exactly one second stays, the next step starts again", {1000, 10, 20}, {1000, 0, 20}},
        {"the overshoot is dropped, not carried", {990, 20, 5}, {990, 0, 5}},
        {"a zero step animates at the same time", {300, 0}, {300, 300}},
        {"a step of a whole second from 0", {1001}, {0}},
        {"the longest step wraps without overflowing", {500, std::numeric_limits<int32_t>::max(), 7}, {500, 0, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
        AddClockTrack(*node);
        AnimationComponent component;
        component.SetAnimatedNode(node.get());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            component.Update(c.steps[i]);
            EXPECT_FLOAT_EQ(TranslationX(*node), c.animatedAt[i]) << "after step " << i;
            EXPECT_EQ(component.GetElapsedMilliseconds(), static_cast<int32_t>(c.animatedAt[i]));
        }
    }
}

TEST(AnimationComponentLoop, WithoutANodeTheClockStandsStill)
{
    AnimationComponent component;
    component.Update(400);
    EXPECT_EQ(component.GetElapsedMilliseconds(), 0);
}

TEST(AnimationComponentLoop, ANegativeStepIsRefusedWithALogLine)
{
    ReferenceCountedPointer<m3g::Group> node(new m3g::Group());
    AddClockTrack(*node);
    AnimationComponent component;
    component.SetAnimatedNode(node.get());
    component.Update(300);
    const std::string log = CapturedStderr([&component] { component.Update(-200); });
    EXPECT_NE(log.find("step -200 ms"), std::string::npos) << log;
    EXPECT_EQ(component.GetElapsedMilliseconds(), 300);
    EXPECT_FLOAT_EQ(TranslationX(*node), 300.0f);
}

// Scene files with a fan (a mesh actor) and a spinner whose animation
// component names its node, read as the game reads its tracks.
class AnimationComponentSceneTest : public SceneFileTest {
protected:
    AnimationComponentSceneTest()
        : SceneFileTest({AnimationComponent::Type(), cs::m3g::MeshComponent::Type(),
                         cs::transforms::TransformComponent::Type()})
    {
    }

    // The spinner's component record: the node path (none when empty) and
    // the layer (none when empty).
    static support::ComponentRecord Spinner(const std::string& path, const std::string& layer)
    {
        support::ComponentRecord record;
        record.type = "AnimationComponent";
        if (!path.empty())
            record.references = {{"AnimatedNode", path}};
        if (!layer.empty())
            record.strings = {{"LayerName", layer}};
        return record;
    }

    // Loads "fan" (a mesh actor), "post" (no node component) and "spinner"
    // with the record; the spinner's component, or null.
    AnimationComponent* Load(const support::ComponentRecord& spinner)
    {
        support::ComponentRecord mesh;
        mesh.type = "MeshComponent";
        if (!LoadScene({{"fan", "", {mesh}, {}}, {"post", "", {}, {}}, {"spinner", "", {spinner}, {}}}))
            return nullptr;
        return Find<AnimationComponent>(L"/spinner");
    }

    m3g::Node* FanNode()
    {
        const cs::m3g::MeshComponent* fan = Find<cs::m3g::MeshComponent>(L"/fan");
        return fan ? fan->GetNode().get() : nullptr;
    }
};

TEST_F(AnimationComponentSceneTest, ThePathNamesAnotherActorsNodeAndTheDataTheLayer)
{
    AnimationComponent* spinner = Load(Spinner("/fan", "Scenery"));
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(FanNode(), nullptr);
    EXPECT_EQ(spinner->GetAnimatedNode().get(), FanNode());
    EXPECT_EQ(spinner->GetLayerName(), L"Scenery");
}

// A path that names nothing, or an actor without a node component, leaves
// the component inert, with a log line; a missing layer name is taken as
// empty.
TEST_F(AnimationComponentSceneTest, APathWithoutANodeLeavesTheComponentStill)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"no \"AnimatedNode\"", ""},
        {"no such actor", "/nowhere"},
        {"an actor without a node component", "/post"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationComponent* spinner = nullptr;
        const std::string log = CapturedStderr([&] { spinner = Load(Spinner(c.path, "")); });
        ASSERT_NE(spinner, nullptr);
        EXPECT_FALSE(spinner->GetAnimatedNode());
        EXPECT_NE(log.find("it stays still"), std::string::npos) << log;
        EXPECT_TRUE(spinner->GetLayerName().empty());
        spinner->Update(400);
        EXPECT_EQ(spinner->GetElapsedMilliseconds(), 0);
    }
}

// The update manager ticks the spinner in its layer while the actor is
// enabled; the fan's own track (given here) shows each tick's time.
TEST_F(AnimationComponentSceneTest, TheUpdateManagerTicksItInItsLayer)
{
    AnimationComponent* spinner = Load(Spinner("/fan", "Scenery"));
    ASSERT_NE(spinner, nullptr);
    m3g::Node* fan = FanNode();
    ASSERT_NE(fan, nullptr);
    AddClockTrack(*fan);

    ComponentUpdateManager updates;
    updates.AddLayer(L"Scenery", 5, ComponentUpdateManager::kPerFrame);
    for (const boost::shared_ptr<cs::Actor>& actor : m_Scene->GetRootActors())
        updates.AddActor(actor);
    updates.Activate();
    const int32_t steps[] = {400, 400, 400, 250};
    const float expected[] = {400, 800, 0, 250};
    for (size_t i = 0; i < 4; ++i) {
        updates.FrameUpdate(steps[i]);
        EXPECT_FLOAT_EQ(TranslationX(*fan), expected[i]) << "after step " << i;
    }
    // The fixed-step walk does not reach a per-frame layer.
    updates.FixedUpdate(400);
    EXPECT_FLOAT_EQ(TranslationX(*fan), 250.0f);
}

}  // namespace
}  // namespace rendering
}  // namespace zarn
