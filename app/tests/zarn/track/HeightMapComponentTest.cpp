/*
 * Checks the component that places a height grid in the world: its scene data, its lookups and
 * what it does when it has no grid. Most tests go through Piece, which builds an actor with an
 * optional transform, enters it into a scene and then loads the grid with the fixture's loader. A
 * query turns a world position into the piece's own space, asks the grid there and adds the
 * piece's height to the answer. The collection file lives in the in-memory file system that the
 * fixture inherits.
 */
#include "zarn/track/HeightMapComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "HeightMapFileBuilder.h"
#include "TrackSceneTest.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/SceneRecord.h"
#include "zarn/track/HeightMapLoader.h"
#include "zarn/track/HeightMapResource.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;
using testing::HeightMapFileBuilder;

class HeightMapComponentTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        // The base goes first, since m_Files, filled below, is inherited from it.
        TrackSceneTest::SetUp();
        cs::ComponentType::RegisterComponentType(HeightMapComponent::Type());
        // One cell with corners 1, 2, 3, 4; piece_b a flat 3 x 1 strip.
        m_Files->AddFile(L"/heights.sb",
                         HeightMapFileBuilder()
                             .Add({"piece_a", 1, 1, 0.0f, 0.0f, {{0, 0, {1, 2, 3, 4}}}})
                             .Add({"piece_b", 3, 1, 0.0f, 0.0f,
                                   {{0, 0, {2, 2, 2, 2}}, {1, 0, {2, 2, 2, 2}}, {2, 0, {2, 2, 2, 2}}}})
                             .BuildString());
    }

    // A piece actor at the position, entered into a scene of its own.
    cs::component_ptr<HeightMapComponent> Piece(const Vector3& position, const wchar_t* section,
                                                  bool withTransform = true)
    {
        boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"piece");
        if (withTransform) {
            cs::component_ptr<cs::Component> transform = cs::transforms::TransformComponent::Create();
            // The position has to be set before the actor enters the scene: lookups in x and z
            // keep using the placement held at that moment.
            cs::component_ptr_cast<cs::transforms::TransformComponent>(transform)->SetLocalPosition(position);
            actor->AddComponent(transform);
        }
        cs::component_ptr<cs::Component> map = HeightMapComponent::Create();
        actor->AddComponent(map);
        m_Pieces = boost::make_shared<cs::Scene>();
        m_Pieces->AddRootActor(actor);
        const cs::component_ptr<HeightMapComponent> component = cs::component_ptr_cast<HeightMapComponent>(map);
        component->asset = L"/heights.sb";
        component->sectionPath = section;
        // Asset and section are read by Load, so they are set before it. A test that changes them
        // later must call Load again.
        component->Load(m_Loader);
        return component;
    }

    // Shared by the pieces of one test, so a file read for one piece answers for the next from the
    // cache.
    HeightMapLoader m_Loader;
    // Keeps the scene of the latest piece alive; each call of Piece replaces it.
    boost::shared_ptr<cs::Scene> m_Pieces;
};

TEST_F(HeightMapComponentTest, ReadsItsFileAndSectionFromSceneData)
{
    // Goes through the scene loader instead of Piece, and so covers the key names "Asset" and
    // "SectionPath". The bare record shows that missing keys leave both fields empty.
    ASSERT_TRUE(Load({{"piece",
                       {support::SceneRecord("HeightMapComponent")
                            .String("Asset", "/heights.sb")
                            .String("SectionPath", "piece_a")},
                       {}},
                      {"bare", {support::SceneRecord("HeightMapComponent")}, {}}}));
    HeightMapComponent* piece = Find<HeightMapComponent>(L"/piece");
    HeightMapComponent* bare = Find<HeightMapComponent>(L"/bare");
    ASSERT_TRUE(piece);
    ASSERT_TRUE(bare);
    EXPECT_EQ(qx::String(L"/heights.sb"), piece->asset);
    EXPECT_EQ(qx::String(L"piece_a"), piece->sectionPath);
    EXPECT_TRUE(bare->asset.empty());
    EXPECT_TRUE(bare->sectionPath.empty());
}

TEST_F(HeightMapComponentTest, AnswersInWorldSpaceThroughThePiecesPlacement)
{
    const cs::component_ptr<HeightMapComponent> piece = Piece(Vector3(10.0f, 5.0f, 20.0f), L"piece_a");
    float height = 0.0f;
    // World (10, 20) is the grid's own (0, 0), where the corner is 1; the piece's y of 5 makes 6.
    // The next query lands in the middle of the cell, 2.5 + 5 = 7.5, and its own y of 100 plays no
    // part.
    ASSERT_TRUE(piece->get(Vector3(10.0f, 0.0f, 20.0f), height));
    EXPECT_FLOAT_EQ(6.0f, height);
    ASSERT_TRUE(piece->get(Vector3(11.5f, 100.0f, 21.5f), height));
    EXPECT_FLOAT_EQ(7.5f, height);
    // A value no query here would give, to show that a failed one leaves the output alone.
    height = 42.0f;
    EXPECT_FALSE(piece->get(Vector3(0.0f, 0.0f, 0.0f), height));
    EXPECT_EQ(42.0f, height);
}

TEST_F(HeightMapComponentTest, AMovedPieceFollowsOnlyInY)
{
    const cs::component_ptr<HeightMapComponent> piece = Piece(Vector3(0.0f, 0.0f, 0.0f), L"piece_b");
    piece->GetActorPointer()->GetTransformComponent()->SetLocalPosition(Vector3(3.0f, 10.0f, 0.0f));
    float height = 0.0f;
    // Still looked up through the placement it entered the scene with.
    ASSERT_TRUE(piece->get(Vector3(1.0f, 0.0f, 1.0f), height));
    // The flat 2 plus the new y of 10.
    EXPECT_FLOAT_EQ(12.0f, height);
    // This query tells the two placements apart. At the old x, 10 lies past the strip's 9 units;
    // had the piece followed to x = 3, it would be 7 and inside.
    EXPECT_FALSE(piece->get(Vector3(10.0f, 0.0f, 1.0f), height));
}

TEST_F(HeightMapComponentTest, WithoutGridOrTransformEveryQueryAnswersFalse)
{
    struct Case {
        const char* name;
        const wchar_t* asset;
        const wchar_t* section;
        bool withTransform;
    } const cases[] = {
        {"section not in the file", L"/heights.sb", L"piece_z", true},
        {"missing file", L"/missing.sb", L"piece_a", true},
        {"empty asset", L"", L"piece_a", true},
        {"no transform", L"/heights.sb", L"piece_a", false},
    };
    for (const Case& c : cases) {
        // Piece has already loaded from the good file here. For the rows with another asset, the
        // second Load below must therefore also drop the grid found first.
        const cs::component_ptr<HeightMapComponent> piece = Piece(Vector3(0.0f, 0.0f, 0.0f), c.section, c.withTransform);
        piece->asset = c.asset;
        piece->Load(m_Loader);
        float height = 42.0f;
        EXPECT_FALSE(piece->get(Vector3(1.0f, 0.0f, 1.0f), height)) << c.name;
        EXPECT_EQ(42.0f, height) << c.name;
    }
    // Loading again replaces the grid, also with none.
    const cs::component_ptr<HeightMapComponent> piece = Piece(Vector3(0.0f, 0.0f, 0.0f), L"piece_a");
    ASSERT_TRUE(piece->GetResource());
    piece->sectionPath = L"piece_z";
    piece->Load(m_Loader);
    EXPECT_FALSE(piece->GetResource());
}

TEST_F(HeightMapComponentTest, PiecesOfOneFileShareOneReading)
{
    const cs::component_ptr<HeightMapComponent> a = Piece(Vector3(0.0f, 0.0f, 0.0f), L"piece_a");
    // With the file gone, the second piece can get its grid only from what the loader kept of the
    // first reading.
    m_Files->RemoveFile(L"/heights.sb");
    const cs::component_ptr<HeightMapComponent> b = Piece(Vector3(0.0f, 0.0f, 0.0f), L"piece_b");
    float height = 0.0f;
    // Cells are 3 units wide, so x = 7 falls into the last cell of the strip, index 2.
    ASSERT_TRUE(b->get(Vector3(7.0f, 0.0f, 1.0f), height));
    EXPECT_FLOAT_EQ(2.0f, height);
}

}  // namespace
}  // namespace track
}  // namespace zarn
