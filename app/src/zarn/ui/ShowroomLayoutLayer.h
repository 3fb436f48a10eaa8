#pragma once
// The new-car screen (screen 27, "UI_CONFIRMATION_SHOWROOM") over the 3D
// showroom: it names the car just unlocked ("UI_CAR_TXT_BRANDS_MODEL"),
// asks whether to use it ("NOTIFICATION"), plays the career's unlock
// jingle and, on either answer (BTN_OK_GREEN to use it, BTN_CANCEL to keep
// the current car), goes back to the menus behind a fade. Confirming makes
// the car the selected one (and the quick race's, when the quick-race
// events are loaded) and saves. Events that hit neither button pass
// through to the showroom below.
//
// The showroom layer hands the car in (SetCarDescription) before it pushes
// the screen; without a car, confirming only goes back to the menus.
//
// What the screen asks of the game goes through Services (the
// application's, ApplicationScreens.h); an empty service does nothing.
// Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/ui/LayoutLayer.h"

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace sound {
class Sound;
}  // namespace sound
namespace ui {

class LayoutLayerFactory;

class ShowroomLayoutLayer : public LayoutLayer {
public:
    typedef qx::componentsold::component_ptr<car::CarDescriptionComponent> CarPointer;

    struct Services {
        // The progression's selected career (1 police).
        boost::function<int()> m_GetSelectedCareer;
        // The menu music, not forced.
        boost::function<void()> m_StartMenuMusic;
        // A sound of the event id, not started; null when none.
        boost::function<boost::shared_ptr<sound::Sound>(const qx::String& id)> m_MakeSound;
        // The quick-race events are loaded and ready; their saved choices
        // of the selected career given the car.
        boost::function<bool()> m_IsQuickRaceReady;
        boost::function<void(const qx::String& carId)> m_SetQuickRaceCar;
        boost::function<void(const qx::String& carId)> m_SetSelectedCar;
        boost::function<bool()> m_SaveGame;
        // New event unlocks still to show; the last race came from the
        // friends-comparison screens.
        boost::function<bool()> m_HasNewEventUnlocks;
        boost::function<bool()> m_IsFriendsRace;
        // The main-menu loader of the entry mode behind a fade.
        boost::function<void(int mode)> m_LoadMenus;
    };

    static const wchar_t* const kCopUnlockSound;    // "ui/unique/car_unlock/cop"
    static const wchar_t* const kRacerUnlockSound;  // "ui/unique/car_unlock/racer"
    static const wchar_t* const kMenuMusic;         // "music/music/main_menu"

    // Screen 27 on the factory, built with the services.
    static void Register(LayoutLayerFactory& factory, const Services& services);

    ShowroomLayoutLayer(int screenId, const Services& services);
    ~ShowroomLayoutLayer() override;

    // True only when one of the screen's buttons took the event.
    bool OnEvent(const qx::Event& event) override;
    using LayoutLayer::OnDraw;
    bool OnLayoutEvent(const qx::Event& event) override;
    void OnButtonPressed() override;
    void OnTransitionIn() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;

    void SetCarDescription(const CarPointer& car);
    void UpdateText();
    bool OnConfirmPressed();
    bool OnDeclinePressed();
    void ReturnToMenu();
    void StopUnlockSound();

    const CarPointer& GetCarDescription() const { return m_CarDescription; }
    const boost::shared_ptr<sound::Sound>& GetUnlockSound() const { return m_UnlockSound; }

private:
    CarPointer m_CarDescription;
    boost::shared_ptr<sound::Sound> m_UnlockSound;
    bool m_ButtonPressed = false;
    Services m_Services;
};

}  // namespace ui
}  // namespace zarn
