#pragma once
// The debug tools' career values, as far as the game reads them: the career
// type (0 at start; what other values mean is the tools' own) and whether a
// race's end returns to the menus (true at start). The race's result state
// and the results screens read the second when a race ends; nothing in the
// game sets either, so each launch sees 0 and true.
//
// Game thread only.

namespace zarn {
namespace debug {

class CareerEditor {
public:
    enum CareerType : int {
        kDefaultCareerType = 0,
    };

    static CareerType GetCareerType() { return s_CareerType; }
    static void SetCareerType(CareerType type) { s_CareerType = type; }
    static bool GetReturnToMenu() { return s_ReturnToMenu; }
    static void SetReturnToMenu(bool returnToMenu) { s_ReturnToMenu = returnToMenu; }

private:
    static CareerType s_CareerType;
    static bool s_ReturnToMenu;
};

}  // namespace debug
}  // namespace zarn
