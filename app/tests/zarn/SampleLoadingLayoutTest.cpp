// The start-up notice and the loading screens as the sample content holds
// them, mounted as the application mounts its bundle: the resource folder
// at "/" and the tablet folder over "/published". The layout database has
// every layout and entity the splash and the loading screen use, of the
// kind they use it as; every image they name is in the loading pack; every
// font style loads its DejaVu file; and every string id the screens show is
// in both languages.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/ImmutableText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "support/TempDir.h"

#include "SampleContentTool.h"
#include "SampleLayoutsTest.h"

namespace {

using qx::String;

const wchar_t kLoadingPack[] = L"/published/texturepacks_ui/loading.m3g";
const wchar_t* const kLoadingLayouts[] = {L"UI_PSA", L"UI_LOADING_INTRO", L"UI_LOADING", L"UI_LOADING_PU_RACER",
                                          L"UI_LOADING_PU_COP", L"UI_LOADING_FAILED"};

class SampleLoadingLayoutTest : public zarntest::SampleLayoutsTest {
protected:
    // Every entity of the loading layouts, with the layout it is in.
    template <class T, class Visit>
    void ForEachEntity(const Visit& visit)
    {
        for (const wchar_t* id : kLoadingLayouts) {
            const auto layout = m_Data.GetLayout(id);
            ASSERT_TRUE(layout) << N(id);
            for (const auto& entity : layout->GetEntities()) {
                if (const T* typed = dynamic_cast<const T*>(entity.get()))
                    visit(N(id) + "/" + N(entity->GetId()), *typed);
            }
        }
    }

    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleLoadingLayoutTest, TheScreensFindEveryEntityAsTheKindTheyUseItAs)
{
    enum Kind { kMutableText, kImage, kColoured };
    struct Case {
        const wchar_t* layout;
        const wchar_t* entity;
        Kind kind;
    };
    const Case cases[] = {
        {L"UI_PSA", L"PSA", kMutableText},
        {L"UI_LOADING_INTRO", L"LOADING_CARS", kImage},
        {L"UI_LOADING", L"LOADING", kMutableText},
        {L"UI_LOADING", L"LOADING_CARS", kImage},
        {L"UI_LOADING", L"DOT", kColoured},
        {L"UI_LOADING", L"STRING_TAP_TO_CONTINUE", kColoured},
        {L"UI_LOADING_FAILED", L"LOAD_FAILED", kMutableText},
    };
    for (const Case& c : cases) {
        const std::string what = N(c.layout) + "/" + N(c.entity);
        const auto layout = m_Data.GetLayout(c.layout);
        ASSERT_TRUE(layout) << what;
        switch (c.kind) {
        case kMutableText:
            EXPECT_TRUE(layout->GetEntityRef<qx::layout::MutableText>(c.entity)) << what;
            break;
        case kImage:
            EXPECT_TRUE(layout->GetEntityRef<qx::layout::ImageRegion>(c.entity)) << what;
            break;
        case kColoured:
            EXPECT_TRUE(layout->GetEntityRef<qx::layout::AbstractColoredEntity>(c.entity)) << what;
            break;
        }
    }
    // The power-up pages are drawn whole, over the loading screen.
    for (const wchar_t* page : {L"UI_LOADING_PU_RACER", L"UI_LOADING_PU_COP"}) {
        const auto layout = m_Data.GetLayout(page);
        ASSERT_TRUE(layout) << N(page);
        EXPECT_EQ(8u, layout->GetEntities().size()) << N(page) << ": panel, title, three icons and names";
    }
    // The program's own overlay is still in the same database.
    EXPECT_TRUE(m_Data.GetLayout(L"SAMPLE_OVERLAY"));
}

// Laid out for 1024 x 768 and kept in place on a larger screen: the
// spinner of the loading screen stays at the bottom right corner, that of
// the front-end load in the middle.
TEST_F(SampleLoadingLayoutTest, TheSpinnersKeepTheirPlaceAtAnyScreenSize)
{
    const wchar_t* const cars = L"LOADING_CARS";
    ExpectPlacements({
        {L"UI_LOADING", cars, 1024, 768, {928, 672, 64, 64}},
        {L"UI_LOADING", cars, 2048, 1536, {1952, 1440, 64, 64}},
        {L"UI_LOADING_INTRO", cars, 1024, 768, {464, 336, 96, 96}},
        {L"UI_LOADING_INTRO", cars, 2048, 1536, {976, 720, 96, 96}},
    });
}

TEST_F(SampleLoadingLayoutTest, EveryImageOfTheScreensIsInTheLoadingPack)
{
    const auto pack = qx::TexturePack::Load(kLoadingPack, m_Cache);
    ASSERT_TRUE(pack);
    int images = 0;
    ForEachEntity<qx::layout::AbstractImageEntity>([&](const std::string& what,
                                                       const qx::layout::AbstractImageEntity& image) {
        ++images;
        EXPECT_TRUE(pack->GetImage(image.imageName, qx::TexturePack::QUIET)) << what << ": " << N(image.imageName);
    });
    // The notice, two spinners, the dot and three icons on each page.
    EXPECT_EQ(10, images);
}

TEST_F(SampleLoadingLayoutTest, EveryTextOfTheScreensHasAStyleWithItsDejaVuFont)
{
    int texts = 0;
    ForEachEntity<qx::layout::AbstractText>([&](const std::string& what, const qx::layout::AbstractText& text) {
        ++texts;
        const qx::layout::FontDescription& style = m_Data.GetFontDescription(text.GetFontDescriptionId());
        EXPECT_TRUE(style.GetFont()) << what << ": " << N(text.GetFontDescriptionId());
    });
    EXPECT_EQ(1 + 1 + 2 + 2 * 4 + 1, texts);
}

TEST_F(SampleLoadingLayoutTest, EveryStringIdTheScreensShowIsInBothLanguages)
{
    std::vector<String> ids = {L"PSA", L"STRING_TAP_TO_CONTINUE", L"FIRST_PLAY_LOADING_TIP",
                               L"GEN_LOADING_TIP_NITRO", L"LOADING_TIP_MP_01", L"LOADING_TIP_MP_02",
                               L"STRING_EVENT_LOAD_FAILED"};
    char id[32];
    for (int n = 1; n <= 44; ++n) {
        if (n == 34 || n == 37)
            continue;  // no tip list takes them
        std::snprintf(id, sizeof id, "GEN_LOADING_TIP_%.2d", n);
        ids.push_back(qx::StringFromCString(id));
    }
    for (int n = 1; n <= 40; ++n) {
        std::snprintf(id, sizeof id, "SPEC_LOADING_TIP_%.2d", n);
        ids.push_back(qx::StringFromCString(id));
    }
    ForEachEntity<qx::layout::ImmutableText>(
        [&](const std::string&, const qx::layout::ImmutableText& text) { ids.push_back(text.GetStringId()); });
    ASSERT_EQ(7u + 42u + 40u + 10u, ids.size());
    zarntest::ExpectTextInBothLanguages(ids);
}

}  // namespace
