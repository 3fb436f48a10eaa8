#include "zarn/ui/SampleLayoutLayer.h"

#include <string>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/TexturePack.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const SampleLayoutLayer::kTexturePackPath = L"/published/texturepacks_ui/sample_ui.m3g";
const wchar_t* const SampleLayoutLayer::kFirstLayout = L"SAMPLE_SCREEN_1";
const wchar_t* const SampleLayoutLayer::kSecondLayout = L"SAMPLE_SCREEN_2";
const wchar_t* const SampleLayoutLayer::kUpperPanel = L"PANEL_A";
const wchar_t* const SampleLayoutLayer::kLowerPanel = L"PANEL_B";
const wchar_t* const SampleLayoutLayer::kNextButton = L"BTN_NEXT";
const wchar_t* const SampleLayoutLayer::kPanelTitle = L"TITLE";
const wchar_t* const SampleLayoutLayer::kButtonLabel = L"LABEL";
const wchar_t* const SampleLayoutLayer::kBar = L"BAR";
const wchar_t* const SampleLayoutLayer::kBarButton = L"BTN_BAR";
const wchar_t* const SampleLayoutLayer::kLanguageButton = L"BTN_LANGUAGE";
const wchar_t* const SampleLayoutLayer::kBountyText = L"BOUNTY";

namespace {

// How far right of its place the lower panel starts, in view widths.
constexpr float kLowerPanelStart = 0.5f;

// The text of a panel's title, by the panel's sub-layout.
void SetPanelTitle(const qx::layout::Layout& layout, const wchar_t* panel, const qx::String& text)
{
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout.GetSubLayout(panel);
    if (sub && sub->referencedLayout())
        sub->referencedLayout()->SetMutableText(SampleLayoutLayer::kPanelTitle, text);
}

}  // namespace

bool SampleLayoutLayer::IsSampleScreen(int32_t screenId)
{
    return screenId == kFirstScreen || screenId == kSecondScreen;
}

const wchar_t* SampleLayoutLayer::GetLayoutId(int32_t screenId)
{
    return screenId == kFirstScreen ? kFirstLayout : screenId == kSecondScreen ? kSecondLayout : nullptr;
}

int32_t SampleLayoutLayer::InternalOther(int32_t screenId)
{
    return screenId == kFirstScreen ? kSecondScreen : kFirstScreen;
}

boost::shared_ptr<SampleLayoutLayer> SampleLayoutLayer::Create(int32_t screenId, int career)
{
    QX_FAIL_COND_V(!IsSampleScreen(screenId), g_UIWarn, boost::shared_ptr<SampleLayoutLayer>(),
                   "screens: " << screenId << " is no sample screen");
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    QX_FAIL_COND_V(!layouts, g_UIWarn, boost::shared_ptr<SampleLayoutLayer>(),
                   "screens: no layout store for the sample screens");
    LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // Without its pack the screen still shows its panels and texts.
    const boost::shared_ptr<qx::TexturePack> pack =
        factory ? factory->GetTexturePack(kTexturePackPath) : boost::shared_ptr<qx::TexturePack>();
    if (!pack)
        QX_LOG(g_UIWarn) << "screens: the sample screens have no pack " << qx::String(kTexturePackPath) << "\n";
    const boost::shared_ptr<SampleLayoutLayer> layer = boost::make_shared<SampleLayoutLayer>(screenId);
    const qx::Color colour = !factory     ? qx::Color::WHITE
                             : career == 1 ? factory->GetCopUIEntityColour()
                                           : factory->GetRacerUIEntityColour();
    for (const int32_t id : {kFirstScreen, kSecondScreen}) {
        const boost::shared_ptr<qx::layout::Layout> layout = layouts->GetLayout(GetLayoutId(id));
        QX_FAIL_COND_V(!layout, g_UIWarn, boost::shared_ptr<SampleLayoutLayer>(),
                       "screens: the layout database has no " << qx::String(GetLayoutId(id)) << " for screen " << id);
        qx::String title = L"Sample screen ";
        title += std::to_wstring(id).c_str();
        SetPanelTitle(*layout, kUpperPanel, title);
        SetPanelTitle(*layout, kLowerPanel, id == kFirstScreen ? L"In from the left and the right" : L"And back again");
        layout->SetMutableText(kButtonLabel, L"Next");
        layer->AddLayout(id, boost::make_shared<LayoutContainer>(pack, layout, 0, 0, kViewWidth, kViewHeight, colour));
    }
    layer->InternalUpdateBarsAndBounty();
    layer->OnConstruction();
    return layer;
}

SampleLayoutLayer::SampleLayoutLayer(int32_t screenId) : LayoutLayer(screenId), m_Self(new SampleLayoutLayer*(this))
{
}

SampleLayoutLayer::~SampleLayoutLayer()
{
    *m_Self = nullptr;
}

void SampleLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const boost::weak_ptr<SampleLayoutLayer*> self = m_Self;
    for (const int32_t id : {kFirstScreen, kSecondScreen}) {
        const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(id);
        if (!layout)
            continue;
        const int32_t next = InternalOther(id);
        layout->RegisterOnTapCallback(kNextButton, [self, next] {
            const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
            if (layer && *layer)
                (*layer)->TransitionToScreen(next);
        });
        layout->RegisterOnTapCallback(kBarButton, [self] {
            const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
            if (layer && *layer)
                (*layer)->FillBar();
        });
        layout->RegisterOnTapCallback(kLanguageButton, [self] {
            const boost::shared_ptr<SampleLayoutLayer*> layer = self.lock();
            if (layer && *layer)
                (*layer)->SwitchLanguage();
        });
    }
}

void SampleLayoutLayer::FillBar()
{
    m_BarFraction = kTappedBarFraction;
    InternalUpdateBarsAndBounty();
}

void SampleLayoutLayer::SwitchLanguage()
{
    m_Language = m_Language == LocaleUtilities::kFrench ? LocaleUtilities::kEnglish : LocaleUtilities::kFrench;
    if (!LocaleUtilities::ReloadStrings(m_Language))
        return;
    // Every layout looks its texts up again in the new language.
    if (qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance())
        layouts->ClearCachedStrings();
    InternalUpdateBarsAndBounty();
}

void SampleLayoutLayer::InternalUpdateBarsAndBounty()
{
    for (const int32_t id : {kFirstScreen, kSecondScreen}) {
        const boost::shared_ptr<LayoutContainer> container = GetContainer(id);
        const boost::shared_ptr<qx::layout::Layout> layout = container ? container->GetLayout() : nullptr;
        if (!layout)
            continue;
        layout->SetMutableText(kBountyText, LocaleUtilities::GetBountyString(kSampleBounty));
        if (const boost::shared_ptr<qx::layout::SubLayout> bar = layout->GetSubLayout(kBar))
            UpdateSubLayoutBar(bar, m_BarFraction,
                               qx::BaseRectangle<float>(static_cast<float>(container->GetX()),
                                                        static_cast<float>(container->GetY()),
                                                        static_cast<float>(container->GetWidth()),
                                                        static_cast<float>(container->GetHeight())));
    }
}

void SampleLayoutLayer::CreateAnimations()
{
    for (const int32_t id : {kFirstScreen, kSecondScreen}) {
        const boost::shared_ptr<LayoutContainer> container = GetContainer(id);
        const boost::shared_ptr<qx::layout::Layout> layout = container ? container->GetLayout() : nullptr;
        if (!layout)
            continue;
        for (const wchar_t* panel : {kUpperPanel, kLowerPanel}) {
            const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntityRef<qx::layout::Entity>(panel);
            if (!entity)
                continue;
            const qx::BaseRectangle<float> rect =
                entity->GetRect(static_cast<float>(container->GetX()), static_cast<float>(container->GetY()),
                                static_cast<float>(container->GetWidth()), static_cast<float>(container->GetHeight()));
            container->AddAnimatedEntity(boost::make_shared<AnimatedEntity>(entity, rect));
        }
    }
}

void SampleLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const boost::shared_ptr<qx::layout::Layout> layout = container ? container->GetLayout() : nullptr;
    if (!layout)
        return;
    const bool in = GetCurrentScreenState() != kScreenTransitioningOut;
    const boost::shared_ptr<AnimatedEntity> upper =
        container->GetAnimatedEntity(layout->GetEntityRef<qx::layout::Entity>(kUpperPanel));
    if (upper) {
        upper->Reset();
        upper->SetInitialDelay(0.0f);
        upper->SetTransitionType(in ? kSlideInFromLeft : kSlideOutToLeft);
        upper->SetTransitionFlags(in ? kTransitionFadeIn : kTransitionFadeOut, kLinear);
    }
    const boost::shared_ptr<AnimatedEntity> lower =
        container->GetAnimatedEntity(layout->GetEntityRef<qx::layout::Entity>(kLowerPanel));
    if (lower) {
        lower->Reset();
        lower->SetInitialDelay(0.0f);
        lower->SetTransitionType(kCustomSlide);
        if (in)
            lower->SetTargetPosition(kLowerPanelStart, 0.0f, 0.0f, 0.0f, kSmoothstep);
        else
            lower->SetTargetPosition(0.0f, 0.0f, kLowerPanelStart, 0.0f, kSmoothstep);
        lower->SetTransitionFlags(in ? kTransitionFadeIn : kTransitionFadeOut, kLinear);
    }
}

}  // namespace ui
}  // namespace zarn
