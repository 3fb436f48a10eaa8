// Every screen of the sample layouts reads as a player would have it: each
// button carries an icon or a label, each icon a layout shows is a picture
// and not one flat colour, and each label's words fit its box in English
// and in French (a line breaks at spaces only, never inside a word). The
// engine's own sample screens ("SAMPLE_...") are left out: their images are
// flat colours by design, for the pixel tests that find them. Each check
// is shown to catch a planted layout of its fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/IFont.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/ImmutableText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/TempDir.h"

#include "LayoutDataLoad.h"
#include "SampleContentTool.h"

namespace samplelayoutreadability {

using qx::layout::Entity;
using qx::layout::Layout;

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;

std::string N(const qx::String& text)
{
    return qx::StringToStdString(text);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The faults one a line, for the failure message.
std::string Lines(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    return text;
}

bool IsEngineSample(const Layout& layout)
{
    return StartsWith(N(layout.GetId()), "SAMPLE_");
}

// A tappable part that the player sees: a sub-layout or a filled box named
// as the layout buttons name them. Helper boxes are tap areas laid over
// what is drawn, and are not drawn themselves.
bool IsButton(const Entity& entity)
{
    return StartsWith(N(entity.GetId()), "BTN_") &&
           (dynamic_cast<const qx::layout::SubLayout*>(&entity) || dynamic_cast<const qx::layout::FillRect*>(&entity));
}

// An image or a text in the layout's tree, hidden ones too (screens show
// the ones they need).
bool HoldsIconOrLabel(const Layout& layout)
{
    for (const boost::shared_ptr<Entity>& entity : layout.GetEntities()) {
        if (dynamic_cast<const qx::layout::AbstractImageEntity*>(entity.get()) ||
            dynamic_cast<const qx::layout::AbstractText*>(entity.get()))
            return true;
        if (const auto* sub = dynamic_cast<const qx::layout::SubLayout*>(entity.get()))
            if (sub->referencedLayout() && HoldsIconOrLabel(*sub->referencedLayout()))
                return true;
    }
    return false;
}

// The layouts no other layout takes as a sub-layout: the screens.
std::vector<boost::shared_ptr<Layout>> Roots(const qx::layout::LayoutData& data)
{
    std::set<const Layout*> referenced;
    std::function<void(const Layout&)> mark = [&](const Layout& layout) {
        for (const boost::shared_ptr<Entity>& entity : layout.GetEntities())
            if (const auto* sub = dynamic_cast<const qx::layout::SubLayout*>(entity.get()))
                if (sub->referencedLayout() && referenced.insert(sub->referencedLayout().get()).second)
                    mark(*sub->referencedLayout());
    };
    for (const auto& entry : data.GetLayouts())
        mark(*entry.second);
    // The button layouts themselves are the buttons' faces, not screens.
    const std::set<std::string> faces = {"UI_BUTTON", "UI_BUTTON_DUELNET_FRIENDS", "UI_RADIAL_BUTTON", "SR_BUTTON"};
    std::vector<boost::shared_ptr<Layout>> roots;
    for (const auto& entry : data.GetLayouts())
        if (!referenced.count(entry.second.get()) && !IsEngineSample(*entry.second) &&
            !faces.count(N(entry.second->GetId())))
            roots.push_back(entry.second);
    return roots;
}

// Every entity of the roots' trees, with where it lies on the screen and
// the path that names it, and whether it lies in a button's tree.
struct Placed {
    Entity* entity;
    qx::BaseRectangle<float> box;
    std::string path;
    bool inButton;
};
void Walk(Layout& layout, const qx::BaseRectangle<float>& box, const std::string& path, bool inButton,
          std::vector<Placed>& out)
{
    if (IsEngineSample(layout))
        return;
    for (const boost::shared_ptr<Entity>& entity : layout.GetEntities()) {
        const qx::BaseRectangle<float> at = entity->GetRect(box.x, box.y, box.width, box.height);
        const std::string name = path + "/" + N(entity->GetId());
        out.push_back({entity.get(), at, name, inButton});
        if (auto* sub = dynamic_cast<qx::layout::SubLayout*>(entity.get()))
            if (sub->referencedLayout())
                Walk(*sub->referencedLayout(), at, name, inButton || IsButton(*entity), out);
    }
}
std::vector<Placed> Flatten(const std::vector<boost::shared_ptr<Layout>>& roots)
{
    std::vector<Placed> all;
    for (const boost::shared_ptr<Layout>& root : roots)
        Walk(*root, qx::BaseRectangle<float>(0, 0, kScreenWidth, kScreenHeight), N(root->GetId()), false, all);
    return all;
}

// Buttons with neither an icon nor a label: a sub-layout button with none
// in its tree, a filled box with none of the same layout's images or texts
// centred on it.
std::vector<std::string> ButtonsWithoutIconOrLabel(const std::vector<boost::shared_ptr<Layout>>& roots)
{
    std::vector<std::string> faults;
    std::function<void(Layout&, const std::string&)> check = [&](Layout& layout, const std::string& path) {
        if (IsEngineSample(layout))
            return;
        const qx::BaseRectangle<float> screen(0, 0, kScreenWidth, kScreenHeight);
        for (const boost::shared_ptr<Entity>& entity : layout.GetEntities()) {
            const std::string name = path + "/" + N(entity->GetId());
            auto* sub = dynamic_cast<qx::layout::SubLayout*>(entity.get());
            if (IsButton(*entity) && entity->initiallyVisible) {
                bool says = sub && sub->referencedLayout() && HoldsIconOrLabel(*sub->referencedLayout());
                const qx::BaseRectangle<float> box = entity->GetRect(0, 0, screen.width, screen.height);
                for (const boost::shared_ptr<Entity>& other : layout.GetEntities()) {
                    if (says || other == entity)
                        continue;
                    const bool mark = dynamic_cast<const qx::layout::AbstractImageEntity*>(other.get()) ||
                                      dynamic_cast<const qx::layout::AbstractText*>(other.get());
                    const qx::BaseRectangle<float> at = other->GetRect(0, 0, screen.width, screen.height);
                    const float cx = at.x + at.width * 0.5f, cy = at.y + at.height * 0.5f;
                    says = mark && cx >= box.x && cx <= box.x + box.width && cy >= box.y && cy <= box.y + box.height;
                }
                if (!says)
                    faults.push_back(name);
            }
            // A button's own parts are no buttons of their own.
            if (sub && sub->referencedLayout() && !IsButton(*entity))
                check(*sub->referencedLayout(), name);
        }
    };
    for (const boost::shared_ptr<Layout>& root : roots)
        check(*root, N(root->GetId()));
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    return faults;
}

// The packs' images by name, each read back from its page.
class PackImages {
public:
    explicit PackImages(const std::string& folder)
    {
        std::error_code error;
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder, error)) {
            if (file.path().extension() != ".m3g")
                continue;
            const std::string below = file.path().string().substr(folder.size());
            const auto pack = qx::TexturePack::Load(qx::StringFromStdString("/published" + below), m_Cache);
            if (pack)
                m_Packs.push_back(pack);
        }
    }
    size_t PackCount() const { return m_Packs.size(); }

    // Whether any pack holds the image, and then whether every texel of its
    // area on the page is the same.
    bool Find(const qx::String& name, bool& flat) const
    {
        for (const auto& pack : m_Packs) {
            const auto image = pack->GetImage(name, qx::TexturePack::QUIET);
            if (!image || !image->GetTexturePointer() || !image->GetTexturePointer()->GetImage())
                continue;
            const ::m3g::Image2D& page = *image->GetTexturePointer()->GetImage();
            const unsigned char* texels = page.GetMipMapData(0);
            const int bytes = page.GetBytesPerPixel();
            if (!texels || bytes < 1)
                continue;
            const int w = page.GetWidth(), h = page.GetHeight();
            const int x0 = static_cast<int>(std::min(image->GetLeftU(), image->GetRightU()) * w + 0.5f);
            const int x1 = static_cast<int>(std::max(image->GetLeftU(), image->GetRightU()) * w + 0.5f);
            const int y0 = static_cast<int>(std::min(image->GetTopV(), image->GetBottomV()) * h + 0.5f);
            const int y1 = static_cast<int>(std::max(image->GetTopV(), image->GetBottomV()) * h + 0.5f);
            flat = true;
            const unsigned char* first = texels + (static_cast<size_t>(y0) * w + x0) * bytes;
            for (int y = y0; y < y1 && flat; ++y)
                for (int x = x0; x < x1 && flat; ++x)
                    flat = std::equal(first, first + bytes, texels + (static_cast<size_t>(y) * w + x) * bytes);
            return true;
        }
        return false;
    }

private:
    qx::m3g::ObjectCache m_Cache;
    std::vector<boost::shared_ptr<qx::TexturePack>> m_Packs;
};

// Images shown as icons (named so, or in a button's tree) that are one flat
// colour in the pack that holds them.
std::vector<std::string> FlatIcons(const std::vector<Placed>& all, const PackImages& packs)
{
    std::vector<std::string> faults;
    for (const Placed& p : all) {
        const auto* image = dynamic_cast<const qx::layout::AbstractImageEntity*>(p.entity);
        if (!image)
            continue;
        const std::string id = N(p.entity->GetId());
        const std::string name = N(image->imageName);
        const bool icon = p.inButton || id.find("ICON") != std::string::npos || name.find("icon") != std::string::npos;
        bool flat = false;
        if (icon && packs.Find(image->imageName, flat) && flat)
            faults.push_back(p.path + " (" + name + ")");
    }
    return faults;
}

// Labels with a word wider than their box in the language's text (its
// case transform applied), as the text of an id gives it.
std::vector<std::string> WordsThatCannotFit(const std::vector<Placed>& all,
                                            const std::function<qx::String(const qx::String&)>& textOf)
{
    std::vector<std::string> faults;
    for (const Placed& p : all) {
        const auto* label = dynamic_cast<const qx::layout::ImmutableText*>(p.entity);
        if (!label || label->GetStringId().empty() || p.box.width <= 0.0f)
            continue;
        const boost::shared_ptr<qx::IFont> font = label->GetFont();
        if (!font)
            continue;
        qx::String text = textOf(label->GetStringId());
        // A text the table lacks is the screen's to fill.
        if (text.empty() || text == label->GetStringId())
            continue;
        label->ApplyCaseTransform(text);
        qx::String word;
        for (size_t k = 0; k <= text.size(); ++k) {
            if (k < text.size() && text[k] != L' ' && text[k] != L'\n' && text[k] != 0xA0) {
                word += text[k];
                continue;
            }
            if (!word.empty() && font->MeasureStringAdvance(word) > p.box.width)
                faults.push_back(p.path + " \"" + N(word) + "\"");
            word.clear();
        }
    }
    return faults;
}

class SampleLayoutReadabilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContentAsTheApplication(m_Dir));
        ASSERT_TRUE(zarntest::LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
        m_Data = qx::layout::LayoutData::GetInstance();
        ASSERT_TRUE(m_Data);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    boost::shared_ptr<qx::layout::Layout> Copy(const wchar_t* id)
    {
        const boost::shared_ptr<qx::layout::Layout> layout = m_Data->GetLayout(id);
        EXPECT_TRUE(layout) << N(id);
        return layout ? layout->Duplicate() : layout;
    }

    qx::testsupport::TempDir m_Dir;
    qx::layout::LayoutData* m_Data = nullptr;
};

TEST_F(SampleLayoutReadabilityTest, EveryButtonCarriesAnIconOrALabel)
{
    const std::vector<std::string> faults = ButtonsWithoutIconOrLabel(Roots(*m_Data));
    EXPECT_TRUE(faults.empty()) << "buttons with neither an icon nor a label:" << Lines(faults);
}

TEST_F(SampleLayoutReadabilityTest, EveryIconIsAPictureAndNoFlatColour)
{
    const PackImages packs(m_Dir.Path("content/published"));
    ASSERT_GT(packs.PackCount(), 4u);
    const std::vector<std::string> faults = FlatIcons(Flatten(Roots(*m_Data)), packs);
    EXPECT_TRUE(faults.empty()) << "icons of one flat colour:" << Lines(faults);
}

TEST_F(SampleLayoutReadabilityTest, EveryLabelsWordsFitItsBoxInBothLanguages)
{
    for (const char* folder : {"ENG_US", "FRE_FR"}) {
        SCOPED_TRACE(folder);
        qx::TextManager texts;
        texts.LoadStringTable(
            qx::StringFromStdString(std::string("/published/stringdata/") + folder + "/zarn_sirenrun_iphone.bin"));
        const std::vector<std::string> faults =
            WordsThatCannotFit(Flatten(Roots(*m_Data)), [&](const qx::String& id) { return texts.GetString(id); });
        EXPECT_TRUE(faults.empty()) << "words wider than their labels:" << Lines(faults);
    }
}

// Each check finds its fault in a planted copy of a real screen: the main
// menu's more-games button stripped of what it shows (its icon and the one
// the menu lays over it), its icon swapped for
// an image of one flat colour (the engine's sample screens' badge), and a
// label given a word wider than its box.
TEST_F(SampleLayoutReadabilityTest, EachCheckCatchesAPlantedLayoutOfItsFault)
{
    const boost::shared_ptr<qx::layout::Layout> bare = Copy(L"UI_MAIN_MENU");
    ASSERT_TRUE(bare);
    EXPECT_EQ(std::vector<std::string>(), ButtonsWithoutIconOrLabel({bare}));
    auto* orvo = bare->GetEntity<qx::layout::SubLayout>(L"BTN_ORVO");
    ASSERT_TRUE(orvo);
    orvo->CloneReferencedLayout();
    ASSERT_TRUE(orvo->referencedLayout());
    auto& parts = orvo->referencedLayout()->GetEntities();
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [](const boost::shared_ptr<Entity>& e) {
                                   return dynamic_cast<const qx::layout::AbstractImageEntity*>(e.get()) ||
                                          dynamic_cast<const qx::layout::AbstractText*>(e.get()) ||
                                          dynamic_cast<const qx::layout::SubLayout*>(e.get());
                               }),
                parts.end());
    // and the icon the menu lays over it.
    auto& menu = bare->GetEntities();
    menu.erase(std::remove_if(menu.begin(), menu.end(),
                              [](const boost::shared_ptr<Entity>& e) { return e->GetId() == L"ICON_MOREGAMES"; }),
               menu.end());
    EXPECT_EQ((std::vector<std::string>{"UI_MAIN_MENU/BTN_ORVO"}), ButtonsWithoutIconOrLabel({bare}));

    const PackImages packs(m_Dir.Path("content/published"));
    const boost::shared_ptr<qx::layout::Layout> flat = Copy(L"UI_MAIN_MENU");
    ASSERT_TRUE(flat);
    EXPECT_EQ(std::vector<std::string>(), FlatIcons(Flatten({flat}), packs));
    auto* more = flat->GetEntity<qx::layout::SubLayout>(L"BTN_ORVO");
    ASSERT_TRUE(more);
    more->CloneReferencedLayout();
    std::string swapped;
    for (const boost::shared_ptr<Entity>& e : more->referencedLayout()->GetEntities())
        if (auto* image = dynamic_cast<qx::layout::AbstractImageEntity*>(e.get()); image && swapped.empty() &&
                                                                                    e->initiallyVisible) {
            image->imageName = L"sample_ui_badge_1a";
            swapped = "UI_MAIN_MENU/BTN_ORVO/" + N(e->GetId()) + " (sample_ui_badge_1a)";
        }
    ASSERT_FALSE(swapped.empty());
    EXPECT_EQ((std::vector<std::string>{swapped}), FlatIcons(Flatten({flat}), packs));

    const boost::shared_ptr<qx::layout::Layout> label = Copy(L"UI_MAIN_MENU");
    ASSERT_TRUE(label);
    const auto english = [](const qx::String& id) {
        return id == L"UI_MOREGAMES" ? qx::String(L"Morethanagameandmorethanagameandmore") : qx::String(L"Play");
    };
    const std::vector<std::string> words = WordsThatCannotFit(Flatten({label}), english);
    ASSERT_EQ(1u, words.size());
    EXPECT_EQ(0u, words.front().find("UI_MAIN_MENU/STRING_ORVO \"")) << words.front();
}

}  // namespace samplelayoutreadability
