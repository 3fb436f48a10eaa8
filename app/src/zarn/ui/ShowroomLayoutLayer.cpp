/*
 * Carries the player's answer about a new car to the services the screen was built with, then
 * starts the way back to the menus. The transition in chooses the sound and the colour by career,
 * and the two button handlers share StopUnlockSound and ReturnToMenu. The car must be set before
 * the confirm button is pressed, because its id is what the setters receive. Both answers are
 * refused unless the screen is in its active state.
 */
#include "zarn/ui/ShowroomLayoutLayer.h"

#include <boost/make_shared.hpp>

#include "qx/layout/Layout.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/FadeInPlace.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/ServiceCalls.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

const wchar_t* const ShowroomLayoutLayer::kCopUnlockSound = L"ui/unique/car_unlock/cop";
const wchar_t* const ShowroomLayoutLayer::kRacerUnlockSound = L"ui/unique/car_unlock/racer";
const wchar_t* const ShowroomLayoutLayer::kMenuMusic = L"music/music/main_menu";

namespace {

const wchar_t kConfirmButton[] = L"BTN_OK_GREEN";
const wchar_t kDeclineButton[] = L"BTN_CANCEL";
const wchar_t kQuestion[] = L"NOTIFICATION";
const wchar_t kCarName[] = L"UI_CAR_TXT_BRANDS_MODEL";

qx::String Text(const qx::String& id)
{
    // Without a text manager the id itself is shown, so a label is never left blank for that
    // reason.
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : id;
}

}  // namespace

void ShowroomLayoutLayer::Register(LayoutLayerFactory& factory, const Services& services)
{
    // The services are captured by value and copied again into each screen, so the caller's object
    // may go away after this call.
    factory.RegisterLayoutLayerCreator(kShowroomScreen, [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
        return boost::make_shared<ShowroomLayoutLayer>(screenId, services);
    });
}

ShowroomLayoutLayer::ShowroomLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services)
{
}

ShowroomLayoutLayer::~ShowroomLayoutLayer()
{
    m_UnlockSound.reset();
    m_CarDescription = CarPointer();
}

bool ShowroomLayoutLayer::OnEvent(const qx::Event& event)
{
    // Cleared before the base class hands the event to the buttons, so that a press from an
    // earlier event is not reported for this one. The base's own answer is dropped;
    // OnButtonPressed sets the result.
    m_ButtonPressed = false;
    LayoutLayer::OnEvent(event);
    return m_ButtonPressed;
}

bool ShowroomLayoutLayer::OnLayoutEvent(const qx::Event&)
{
    return true;
}

void ShowroomLayoutLayer::OnButtonPressed()
{
    m_ButtonPressed = true;
}

void ShowroomLayoutLayer::SetCarDescription(const CarPointer& car)
{
    m_CarDescription = car;
    UpdateText();
}

// Does nothing until there is both a car and a current layout. If the car is set before the layout
// exists, this has to be called again afterwards for the name to appear.
void ShowroomLayoutLayer::UpdateText()
{
    if (!m_CarDescription)
        return;
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    layout->SetMutableText(kCarName, Text(m_CarDescription->m_Manufacturer) + L" " + Text(m_CarDescription->m_Model));
    layout->SetMutableText(kQuestion, Text(L"UI_USE_UNLOCKED_CAR"));
    UpdateTitle(L"UI_TITLE_NEW_CAR");
}

void ShowroomLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    RunService(m_Services.m_StartMenuMusic);
    // Any career other than 1, or no career service at all, gets the racer sound and colour.
    const bool cop = m_Services.m_GetSelectedCareer && m_Services.m_GetSelectedCareer() == 1;
    m_UnlockSound = m_Services.m_MakeSound ? m_Services.m_MakeSound(cop ? kCopUnlockSound : kRacerUnlockSound)
                                           : boost::shared_ptr<sound::Sound>();
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        SetCurrentLayoutEntityColour(cop ? factory->GetCopUIEntityColour() : factory->GetRacerUIEntityColour());
    UpdateCurrentLayoutEntityColour();
    // The service returns the sound unstarted, so it is started here, once the colour has been
    // applied.
    if (m_UnlockSound)
        m_UnlockSound->Start();
}

// Looks the layout up by screen id rather than taking the current one. A button whose sublayout is
// absent is skipped and the other still works. The handlers capture this, so the buttons must not
// be called after the screen is gone.
void ShowroomLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const boost::shared_ptr<qx::layout::Layout> layout = GetLayout(kShowroomScreen);
    if (!layout)
        return;
    if (layout->GetSubLayout(kDeclineButton))
        AddButton(new LayoutButton(layout, kDeclineButton, [this] { return OnDeclinePressed(); },
                                   sound::SoundLoader::GetUISoundPopupNo(), true));
    if (layout->GetSubLayout(kConfirmButton))
        AddButton(new LayoutButton(layout, kConfirmButton, [this] { return OnConfirmPressed(); },
                                   sound::SoundLoader::GetUISoundPopupYes(), true));
}

void ShowroomLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    // InitializeAnimations names the same four entities; a change to one list needs the same
    // change in the other.
    CreateFadeInPlace(*this, kShowroomScreen, {kConfirmButton, kDeclineButton, kQuestion, kCarName});
}

void ShowroomLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    InitializeCommonAnimations(true, static_cast<ScreenState>(GetCurrentScreenState()), 0.0f);
    AnimateFadeInPlace(*this, {kConfirmButton, kDeclineButton, kQuestion, kCarName}, GetCommonDelay());
}

void ShowroomLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    LayoutLayer::UpdateCurrentScreen(step);
    // Lets go of a sound that has ended by itself, after which StopUnlockSound has nothing to do.
    if (m_UnlockSound && !m_UnlockSound->IsPlaying())
        m_UnlockSound.reset();
}

void ShowroomLayoutLayer::OnPointerPress(const qx::Event&) {}

void ShowroomLayoutLayer::OnPointerMove(const qx::Event&) {}

void ShowroomLayoutLayer::OnPointerRelease(const qx::Event&) {}

bool ShowroomLayoutLayer::OnConfirmPressed()
{
    if (GetCurrentScreenState() != kScreenActive)
        return false;
    StopUnlockSound();
    if (!m_CarDescription) {
        // Nothing to select: the answer only takes the player back.
        QX_LOG(g_UIWarn) << "showroom: no new car to use; back to the menus\n";
        ReturnToMenu();
        return true;
    }
    // A copy, so the id stays the same through the service calls even if one of them hands the
    // screen another car.
    const qx::String id = m_CarDescription->m_ID;
    // The quick race gets the car only when its readiness service exists and answers true; the
    // selected car below is set regardless.
    if (AskService(m_Services.m_IsQuickRaceReady) && m_Services.m_SetQuickRaceCar)
        m_Services.m_SetQuickRaceCar(id);
    if (m_Services.m_SetSelectedCar)
        m_Services.m_SetSelectedCar(id);
    // The choice outlives the run.
    if (m_Services.m_SaveGame && !m_Services.m_SaveGame())
        QX_LOG(g_UIWarn) << "showroom: the new car was chosen but not saved\n";
    ReturnToMenu();
    return true;
}

// Leaves the selected car and the save as they were.
bool ShowroomLayoutLayer::OnDeclinePressed()
{
    if (GetCurrentScreenState() != kScreenActive)
        return false;
    StopUnlockSound();
    ReturnToMenu();
    return true;
}

void ShowroomLayoutLayer::ReturnToMenu()
{
    TransitionToScreenState(kScreenTransitioningOut);
    // Unlocks still to show come first: with some pending, even a friends race returns to the
    // event map, and the friends service is not asked. With none pending, a friends race returns
    // to the comparison and any other race to the map.
    const int mode = !AskService(m_Services.m_HasNewEventUnlocks) && AskService(m_Services.m_IsFriendsRace)
                         ? kReturnToFriendsComparison
                         : kReturnToEventMap;
    if (m_Services.m_LoadMenus)
        m_Services.m_LoadMenus(mode);
}

void ShowroomLayoutLayer::StopUnlockSound()
{
    if (!m_UnlockSound)
        return;
    m_UnlockSound->Stop();
    m_UnlockSound.reset();
}

}  // namespace ui
}  // namespace zarn
