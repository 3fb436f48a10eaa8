#pragma once
// Drives the debug menu without a screen: lists a branch, reads an item's
// annotation, sets a number item as its slider would, presses an item or
// picks one of a choice item's values, all by full path. Tests use it, and
// a terminal user reaches it through RunCommand.
//
// Actions run outside the menu's lock, as they do from the menu screens, so
// an action may itself register or remove items.

#include <ostream>
#include <string>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {
namespace debug {

class DebugMenuConsole {
public:
    struct Item {
        String name;
        String annotation;
        bool branch;
    };
    typedef orvostl::vector<Item> Items;

    // The entries directly below path (the top when empty), in menu order.
    // False when there is no menu.
    static bool List(const String& path, Items& items);
    // False when no item stands at path.
    static bool Read(const String& path, String& annotation);
    // Moves a number item's slider to value, kept within the item's range.
    // False for a value that is not a number, or no number item at path.
    static bool SetValue(const String& path, float value);
    // Chooses the item at path as a tap on it would. False for a branch, a
    // number item or a choice item (they open a slider or a list), or no
    // item at path.
    static bool Press(const String& path);
    // Runs the first choice named choice of the choice item at path.
    static bool Choose(const String& path, const String& choice);
    // The names of the choices of the choice item at path, in order.
    static bool ListChoices(const String& path, orvostl::vector<String>& choices);

    // The whole menu, one entry a line, indented two spaces a level; a
    // branch ends in "/", an item shows its annotation after " = ".
    static void Dump(std::ostream& out);

    // A terminal command; answers into out and returns false when it failed:
    //   list [PATH]          get PATH          press PATH
    //   set PATH = VALUE     choose PATH = NAME          dump
    static bool RunCommand(const std::string& line, std::ostream& out);
};

}  // namespace debug
}  // namespace qx
