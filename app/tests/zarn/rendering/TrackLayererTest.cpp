// The track's draw layers on pieces built as the track loader leaves them
// (a piece actor, its road mesh actor and a scenery group with mesh actors
// below it), and on the device: the layers decide which road and scenery
// colours a frame shows.

#include "zarn/rendering/TrackLayerer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace rendering {
namespace {

namespace cs = qx::componentsold;
using midp::ReferenceCountedPointer;
using qx::testsupport::CapturedStderr;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using PieceHandle = cs::component_ptr<track::TrackPieceComponent>;

constexpr int kOpaque = m3g::CompositingMode::REPLACE;
constexpr int kBlended = m3g::CompositingMode::ALPHA;
// An appearance without a compositing mode, drawn unblended.
constexpr int kNoMode = -1;

// One scenery mesh of a piece: its blending (or none) and, for the device
// tests, its quad and colour.
struct Scenery {
    int blending;
    float x0 = -1.0f, x1 = 1.0f, z = 0.0f;
    uint32_t argb = 0xFFFFFFFFu;
    bool depthTest = true;
    int fileLayer = 0;
};

// Two triangles over [x0, x1] x [-1, 1] at depth z, of one colour; with an
// identity camera the positions are clip coordinates.
ReferenceCountedPointer<m3g::Mesh> Quad(float x0, float x1, float z, uint32_t argb, m3g::Appearance* look)
{
    const float p[] = {x0, -1, z, x1, -1, z, x1, 1, z, x0, -1, z, x1, 1, z, x0, 1, z};
    m3g::VertexArray* positions = new m3g::VertexArray(6, 3, m3g::VertexArray::kFloat);
    positions->Set(0, 6, p);
    m3g::VertexBuffer* vertices = new m3g::VertexBuffer();
    vertices->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    vertices->SetDefaultColor(static_cast<int>(argb));
    return ReferenceCountedPointer<m3g::Mesh>(
        new m3g::Mesh(vertices, new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, 2, 0), look));
}

// An appearance of that blending (kNoMode: no compositing mode) at the
// layer its file gave it.
ReferenceCountedPointer<m3g::Appearance> Look(int blending, int fileLayer, bool depthTest = true)
{
    ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    look->SetLayer(fileLayer);
    if (blending != kNoMode) {
        m3g::CompositingMode* mode = new m3g::CompositingMode();
        mode->SetBlending(blending);
        mode->SetDepthTestEnable(depthTest);
        look->SetCompositingMode(mode);
    }
    return look;
}

// The track's pieces, built in the shape the loader gives them.
class TrackLayererTest : public ::testing::Test {
protected:
    // A piece with a road quad over the whole view (none when roadArgb is
    // 0) and the scenery meshes.
    PieceHandle AddPiece(uint32_t roadArgb, const std::vector<Scenery>& scenery, float roadZ = 0.5f,
                         int roadFileLayer = 0)
    {
        const std::wstring name = L"piece" + std::to_wstring(m_Actors.size());
        ActorPtr pieceActor = boost::make_shared<cs::Actor>(qx::String(name.c_str()));
        cs::component_ptr<cs::Component> component = track::TrackPieceComponent::Create();
        pieceActor->AddComponent(component);
        const PieceHandle piece = cs::component_ptr_cast<track::TrackPieceComponent>(component);
        if (roadArgb != 0) {
            ActorPtr road = boost::make_shared<cs::Actor>(L"mesh");
            piece->mesh = AddMesh(*road, Quad(-1.0f, 1.0f, roadZ, roadArgb, Look(kNoMode, roadFileLayer).get()));
            pieceActor->AddChild(road);
        }
        ActorPtr sceneryActor = boost::make_shared<cs::Actor>(L"scenery");
        piece->sceneryGroup = cs::component_ptr_cast<cs::m3g::NodeComponent>(
            Owned(*sceneryActor, cs::m3g::NodeComponent::Create()));
        for (size_t i = 0; i < scenery.size(); ++i) {
            const Scenery& s = scenery[i];
            ActorPtr meshActor = boost::make_shared<cs::Actor>(qx::String((L"scen_" + std::to_wstring(i)).c_str()));
            AddMesh(*meshActor, Quad(s.x0, s.x1, s.z, s.argb, Look(s.blending, s.fileLayer, s.depthTest).get()));
            sceneryActor->AddChild(meshActor);
        }
        pieceActor->AddChild(sceneryActor);
        m_Actors.push_back(pieceActor);
        m_Pieces.push_back(piece);
        return piece;
    }

    static cs::component_ptr<cs::Component> Owned(cs::Actor& actor, const cs::component_ptr<cs::Component>& component)
    {
        actor.AddComponent(component);
        return component;
    }
    static cs::component_ptr<cs::m3g::MeshComponent> AddMesh(cs::Actor& actor,
                                                             const ReferenceCountedPointer<m3g::Mesh>& mesh)
    {
        return cs::component_ptr_cast<cs::m3g::MeshComponent>(
            Owned(actor, cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(mesh))));
    }

    static int RoadLayer(const PieceHandle& piece) { return piece->mesh->GetMesh()->GetAppearance(0)->GetLayer(); }
    static std::vector<int> SceneryLayers(const PieceHandle& piece)
    {
        std::vector<int> layers;
        for (const cs::component_ptr<cs::m3g::MeshComponent>& mesh : piece->GetSceneryMeshes())
            layers.push_back(mesh->GetMesh()->GetAppearance(0)->GetLayer());
        return layers;
    }

    std::vector<ActorPtr> m_Actors;
    TrackLayerer::PieceList m_Pieces;
};

TEST_F(TrackLayererTest, RoadsThenOpaqueSceneryPieceByPieceThenBlendedSceneryLast)
{
    for (int i = 0; i < 3; ++i)
        AddPiece(0xFFFF0000u, {{kOpaque}, {kBlended}}, 0.5f, 7);
    TrackLayerer::Update(m_Pieces);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "piece " << i);
        EXPECT_EQ(RoadLayer(m_Pieces[i]), -99 + i);
        EXPECT_EQ(SceneryLayers(m_Pieces[i]), (std::vector<int>{-20 + i, 0}));
    }
}

// Opaque means no compositing mode or blending REPLACE; every other mode,
// even one that ends up not blending on the device, counts as blended.
TEST_F(TrackLayererTest, EveryBlendingButReplaceTakesTheBlendedLayer)
{
    const struct {
        const char* name;
        int blending;
        int layer;
    } cases[] = {
        {"no compositing mode", kNoMode, -20},
        {"REPLACE", m3g::CompositingMode::REPLACE, -20},
        {"ALPHA", m3g::CompositingMode::ALPHA, 0},
        {"ALPHA_ADD", m3g::CompositingMode::ALPHA_ADD, 0},
        {"MODULATE", m3g::CompositingMode::MODULATE, 0},
        {"ADD", m3g::CompositingMode::ADD, 0},
        {"an unlisted mode", 75, 0},
    };
    std::vector<Scenery> scenery;
    for (const auto& c : cases)
        scenery.push_back({c.blending, -1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, true, 33});
    const PieceHandle piece = AddPiece(0xFFFF0000u, scenery);
    TrackLayerer::Update(m_Pieces);
    const std::vector<int> layers = SceneryLayers(piece);
    ASSERT_EQ(layers.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < layers.size(); ++i)
        EXPECT_EQ(layers[i], cases[i].layer) << cases[i].name;
}

// The middle piece has no road: the third road takes the number it would
// have had, while the scenery counter still moves on for it.
TEST_F(TrackLayererTest, APieceWithoutARoadTakesNoRoadLayerButItsSceneryNumber)
{
    AddPiece(0xFFFF0000u, {{kOpaque}});
    AddPiece(0, {{kOpaque}});
    AddPiece(0xFFFF0000u, {{kOpaque}});
    AddPiece(0xFFFF0000u, {});
    AddPiece(0xFFFF0000u, {{kOpaque}});
    TrackLayerer::Update(m_Pieces);
    EXPECT_EQ(RoadLayer(m_Pieces[0]), -99);
    EXPECT_EQ(RoadLayer(m_Pieces[2]), -98);
    EXPECT_EQ(RoadLayer(m_Pieces[3]), -97);
    EXPECT_EQ(RoadLayer(m_Pieces[4]), -96);
    EXPECT_EQ(SceneryLayers(m_Pieces[0]), std::vector<int>{-20});
    EXPECT_EQ(SceneryLayers(m_Pieces[1]), std::vector<int>{-19});
    EXPECT_EQ(SceneryLayers(m_Pieces[2]), std::vector<int>{-18});
    // Piece 3 had no scenery and still took -17.
    EXPECT_EQ(SceneryLayers(m_Pieces[4]), std::vector<int>{-16});
}

// Every call numbers afresh from the start, in the order it is given:
// the culler's list changes from frame to frame.
TEST_F(TrackLayererTest, EachCallNumbersTheGivenOrderAfresh)
{
    AddPiece(0xFFFF0000u, {{kOpaque}});
    AddPiece(0xFFFF0000u, {{kOpaque}});
    TrackLayerer::Update(m_Pieces);
    TrackLayerer::Update({m_Pieces[1], m_Pieces[0]});
    EXPECT_EQ(RoadLayer(m_Pieces[1]), -99);
    EXPECT_EQ(RoadLayer(m_Pieces[0]), -98);
    EXPECT_EQ(SceneryLayers(m_Pieces[1]), std::vector<int>{-20});
    EXPECT_EQ(SceneryLayers(m_Pieces[0]), std::vector<int>{-19});
}

// Scenery nodes that are no plain mesh, or have no appearance 0, keep the
// layer of their file; the others of the piece are numbered as usual.
TEST_F(TrackLayererTest, SceneryThatIsNoMeshOrHasNoAppearanceKeepsItsLayer)
{
    const PieceHandle piece = AddPiece(0xFFFF0000u, {{kOpaque}});
    ActorPtr scenery = piece->sceneryGroup->GetActor();
    ReferenceCountedPointer<m3g::Mesh> bare(new m3g::Mesh(1, 0));
    ActorPtr bareActor = boost::make_shared<cs::Actor>(L"scen_bare");
    AddMesh(*bareActor, bare);
    scenery->AddChild(bareActor);
    ActorPtr emptyActor = boost::make_shared<cs::Actor>(L"scen_empty");
    AddMesh(*emptyActor, ReferenceCountedPointer<m3g::Mesh>());
    scenery->AddChild(emptyActor);

    TrackLayerer::Update(m_Pieces);
    const track::TrackPieceComponent::MeshList& meshes = piece->GetSceneryMeshes();
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(meshes[0]->GetMesh()->GetAppearance(0)->GetLayer(), -20);
    EXPECT_EQ(meshes[1]->GetMesh()->GetAppearance(0), nullptr);
    EXPECT_FALSE(meshes[2]->GetMesh());
}

// Faults of the data or of the caller's list: each is skipped with a log
// line, takes no number, and the pieces after it are numbered as if it
// were not there.
TEST_F(TrackLayererTest, BrokenPiecesAreSkippedWithALogLine)
{
    const struct {
        const char* name;
        std::function<void(const PieceHandle&)> breakPiece;
        const char* line;
    } cases[] = {
        {"a road mesh component without a mesh",
         [](const PieceHandle& piece) {
             ActorPtr road = piece->mesh->GetActor();
             road->RemoveComponent(piece->mesh.get());
             piece->mesh = AddMesh(*road, ReferenceCountedPointer<m3g::Mesh>());
         },
         "has no mesh"},
        {"a road mesh without appearance 0",
         [](const PieceHandle& piece) { piece->mesh->GetMesh()->SetAppearance(0, nullptr); },
         "has no appearance 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Pieces.clear();
        m_Actors.clear();
        for (int i = 0; i < 3; ++i)
            AddPiece(0xFFFF0000u, {{kOpaque}});
        c.breakPiece(m_Pieces[1]);
        const std::string log = CapturedStderr([this] { TrackLayerer::Update(m_Pieces); });
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(RoadLayer(m_Pieces[0]), -99);
        EXPECT_EQ(RoadLayer(m_Pieces[2]), -98);
        // The scenery of the broken road's piece is still numbered.
        EXPECT_EQ(SceneryLayers(m_Pieces[1]), std::vector<int>{-19});
        EXPECT_EQ(SceneryLayers(m_Pieces[2]), std::vector<int>{-18});
    }
}

// An empty entry and a piece component whose actor has gone (the track's
// scene released while the list was still held) take neither number.
TEST_F(TrackLayererTest, EmptyEntriesAndPiecesOfAGoneSceneAreSkipped)
{
    AddPiece(0xFFFF0000u, {{kOpaque}});
    // A piece that never had an actor: what a handle to a piece of a
    // released scene finds.
    PieceHandle orphan = cs::component_ptr_cast<track::TrackPieceComponent>(track::TrackPieceComponent::Create());
    AddPiece(0xFFFF0000u, {{kOpaque}});
    const TrackLayerer::PieceList pieces = {m_Pieces[0], PieceHandle(), orphan, m_Pieces[1]};
    const std::string log = CapturedStderr([&pieces] { TrackLayerer::Update(pieces); });
    EXPECT_NE(log.find("an empty piece entry"), std::string::npos) << log;
    EXPECT_NE(log.find("whose actor is gone"), std::string::npos) << log;
    EXPECT_EQ(RoadLayer(m_Pieces[1]), -98);
    EXPECT_EQ(SceneryLayers(m_Pieces[1]), std::vector<int>{-19});
    delete orphan.get();  // never attached
}

TEST_F(TrackLayererTest, AnEmptyListChangesNothing)
{
    const PieceHandle piece = AddPiece(0xFFFF0000u, {{kOpaque, -1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, true, 12}}, 0.5f, 4);
    TrackLayerer::Update({});
    EXPECT_EQ(RoadLayer(piece), 4);
    EXPECT_EQ(SceneryLayers(piece), std::vector<int>{12});
}

// On the device, with an identity camera and the renderer's depth test
// (less): the layers the file gave draw the blended glass before the road
// behind it, which the glass's depth then hides, and piece 0's sign (drawn
// without depth test, over the road) after piece 1's. Numbered, the road comes first, the
// signs in piece order, and the glass last, over the road.
class TrackLayererPixels : public TrackLayererTest {
protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        m_Target = support::GLRendererTarget::Create(kSize, kSize);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        m_Target->GetRenderer()->SetCamera(nullptr, nullptr);

        // Road over the whole view, far; signs over the left half, near,
        // without depth test; glass over the right half, nearest, half
        // transparent (its alpha blends into the frame's alpha too, which
        // reads 0xBF under it).
        AddPiece(0xFFFF0000u, {{kOpaque, -1.0f, 0.0f, 0.0f, 0xFF0000FFu, false, 2}}, 0.5f, 0);
        AddPiece(0, {{kOpaque, -1.0f, 0.0f, 0.0f, 0xFFFFFF00u, false, 1},
                     {kBlended, 0.0f, 1.0f, -0.5f, 0x8000FF00u, true, -5}});
        for (const ActorPtr& actor : m_Actors)
            m_Scene->AddRootActor(actor);
    }
    void TearDown() override
    {
        m_Scene.reset();
        m_Target.reset();
    }

    void Draw()
    {
        ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
        black->SetColor(static_cast<int>(0xFF000000u));
        m_Target->GetRenderer()->Clear(black.get());
        cs::m3g::Render(*m_Target->GetRenderer(), m_Scene);
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
    boost::shared_ptr<cs::Scene> m_Scene{new cs::Scene()};
};

TEST_F(TrackLayererPixels, TheFileLayersHideTheRoadBehindTheGlass)
{
    Draw();
    support::ExpectPixels(*m_Target, {
                                         {"left: piece 0's sign, drawn last", 8, 16, 0x0000FFFFu},
                                         {"right: glass over black, the road hidden", 24, 16, 0x008000BFu},
                                     });
}

TEST_F(TrackLayererPixels, NumberedTheRoadShowsThroughTheGlassAndSignsDrawInPieceOrder)
{
    TrackLayerer::Update(m_Pieces);
    Draw();
    support::ExpectPixels(*m_Target, {
                                         {"left: piece 1's sign, drawn after piece 0's", 8, 16, 0xFFFF00FFu},
                                         {"right: glass over the road", 24, 16, 0x7F8000BFu},
                                     });
}

}  // namespace
}  // namespace rendering
}  // namespace zarn
