/*
 * Turns full paths into actions of the shared menu tree, then reads, sets, presses or chooses
 * them, or prints the tree as text. InternalList copies one branch's entries under the tree's
 * lock, and InternalFind picks a name out of such a copy. The copied shared pointers keep an
 * action alive once the lock is gone, so annotations, setters and functions run without it.
 * RunCommand parses a typed line and goes through the same public methods that code can call
 * directly.
 */
#include "qx/debug/DebugMenuConsole.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <boost/shared_ptr.hpp>

#include "qx/debug/ActionList.h"
#include "qx/debug/ChoiceActionBase.h"
#include "qx/debug/FloatAction.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace debug {

namespace {

typedef orvostl::vector<NamedAction> Entries;

// A copy of the listing of path, taken under the lock; false without a menu.
bool InternalList(const String& path, Entries& entries)
{
    // Held from fetching the tree until the copy is complete, because listing is only a reference.
    ThreadLockGuard guard(ActionList::GetLock());
    ActionList* tree = ActionList::GetActionList();
    if (!tree)
        return false;
    const ActionList::Listing& listing = tree->GetActions(path);
    entries.assign(listing.begin(), listing.end());
    return true;
}

// The action at a full path as the menu shows it (whitelist included).
boost::shared_ptr<IAction> InternalFind(const String& path)
{
    String name;
    String parent;
    ActionList::SplitPath(path, name, parent);
    Entries entries;
    if (!InternalList(parent, entries))
        return boost::shared_ptr<IAction>();
    // Names are compared exactly, and the first match wins if a branch holds the same name twice.
    for (const NamedAction& entry : entries)
        if (entry.name == name)
            return entry.action;
    return boost::shared_ptr<IAction>();
}

// Each level lists its branch anew and releases the lock before printing, so the tree may change
// between levels.
void InternalDump(std::ostream& out, const String& path, int depth)
{
    Entries entries;
    if (!InternalList(path, entries))
        return;
    for (const NamedAction& entry : entries) {
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << entry.name;
        if (!entry.action->Actionable()) {
            out << "/\n";
            // The top has an empty path, so its entries get no leading slash: "A" at depth 0, then
            // "A/B" at depth 1 with two spaces before it.
            InternalDump(out, path.empty() ? entry.name : path + L"/" + entry.name, depth + 1);
            continue;
        }
        const String annotation = entry.action->GetAnnotation();
        if (!annotation.empty())
            out << " = " << annotation;
        out << "\n";
    }
}

std::string Trim(const std::string& s)
{
    const std::string::size_type first = s.find_first_not_of(" \t\r\n");
    // Blank input must stop here, as substr throws when its start is npos.
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Splits "PATH = VALUE" at its last " = ".
bool SplitAssignment(const std::string& rest, std::string& path, std::string& value)
{
    // Searching from the end lets a path contain "=" but not a value: "a=b = 3" gives path "a=b"
    // and value "3". Spaces around the sign are optional because both sides are trimmed.
    const std::string::size_type eq = rest.rfind('=');
    if (eq == std::string::npos)
        return false;
    path = Trim(rest.substr(0, eq));
    value = Trim(rest.substr(eq + 1));
    return !path.empty() && !value.empty();
}

}  // namespace

bool DebugMenuConsole::List(const String& path, Items& items)
{
    // Cleared before the lookup, so a failed call leaves no stale items behind.
    items.clear();
    Entries entries;
    if (!InternalList(path, entries))
        return false;
    for (const NamedAction& entry : entries) {
        Item item;
        item.name = entry.name;
        item.branch = !entry.action->Actionable();
        item.annotation = entry.action->GetAnnotation();
        items.push_back(item);
    }
    return true;
}

bool DebugMenuConsole::Read(const String& path, String& annotation)
{
    boost::shared_ptr<IAction> action = InternalFind(path);
    if (!action)
        return false;
    annotation = action->GetAnnotation();
    return true;
}

bool DebugMenuConsole::SetValue(const String& path, float value)
{
    // NaN compares false with both bounds below, so without this check it would reach the setter
    // unclamped.
    if (std::isnan(value)) {
        QX_LOG(log::warn) << "DebugMenu: refusing a value that is not a number for \"" << path << "\"\n";
        return false;
    }
    boost::shared_ptr<IAction> action = InternalFind(path);
    // Casting a null pointer yields null, so a missing item and an item of another type both end
    // at the check below.
    FloatAction* number = dynamic_cast<FloatAction*>(action.get());
    if (!number)
        return false;
    // The slider cannot leave its range.
    if (value < number->m_Min)
        value = number->m_Min;
    if (value > number->m_Max)
        value = number->m_Max;
    // The local shared pointer keeps number valid even if the setter removes the item from the
    // menu.
    number->m_Setter(value);
    return true;
}

bool DebugMenuConsole::Press(const String& path)
{
    boost::shared_ptr<IAction> action = InternalFind(path);
    if (!action || !action->Actionable())
        return false;
    // A FloatAction counts as actionable but its OnAction is empty, so pressing it would report
    // success without doing anything.
    if (dynamic_cast<FloatAction*>(action.get()) || dynamic_cast<ChoiceActionBase*>(action.get()))
        return false;
    action->OnAction();
    return true;
}

bool DebugMenuConsole::ListChoices(const String& path, orvostl::vector<String>& choices)
{
    choices.clear();
    boost::shared_ptr<IAction> action = InternalFind(path);
    ChoiceActionBase* choice = dynamic_cast<ChoiceActionBase*>(action.get());
    if (!choice)
        return false;
    for (const ChoiceActionBase::Choice& c : choice->m_Choices)
        choices.push_back(c.name);
    return true;
}

bool DebugMenuConsole::Choose(const String& path, const String& name)
{
    boost::shared_ptr<IAction> action = InternalFind(path);
    ChoiceActionBase* choice = dynamic_cast<ChoiceActionBase*>(action.get());
    if (!choice)
        return false;
    for (const ChoiceActionBase::Choice& c : choice->m_Choices) {
        if (c.name == name) {
            // A copy: the function may add choices to the same action.
            boost::function<void()> function = c.function;
            // Returning straight after the call matters: the function may have changed m_Choices,
            // and the loop must not step on through it.
            function();
            return true;
        }
    }
    return false;
}

void DebugMenuConsole::Dump(std::ostream& out)
{
    InternalDump(out, String(), 0);
}

bool DebugMenuConsole::RunCommand(const std::string& line, std::ostream& out)
{
    const std::string trimmed = Trim(line);
    const std::string::size_type space = trimmed.find(' ');
    const std::string command = trimmed.substr(0, space);
    // Without the npos case, space + 1 would wrap to 0 and the command word would become its own
    // argument. "set A/B = 3" splits into "set" and "A/B = 3"; only a space ends the command, not
    // a tab.
    const std::string rest = space == std::string::npos ? std::string() : Trim(trimmed.substr(space + 1));
    const String path = StringFromStdString(rest);

    if (command == "dump") {
        Dump(out);
        return true;
    }
    if (command == "list") {
        Items items;
        if (!List(path, items)) {
            out << "no debug menu\n";
            return false;
        }
        for (const Item& item : items) {
            out << item.name << (item.branch ? "/" : "");
            if (!item.branch && !item.annotation.empty())
                out << " = " << item.annotation;
            out << "\n";
        }
        return true;
    }
    if (command == "get") {
        String annotation;
        if (!Read(path, annotation)) {
            out << "no item at " << rest << "\n";
            return false;
        }
        out << annotation << "\n";
        return true;
    }
    if (command == "press") {
        if (!Press(path)) {
            out << "cannot press " << rest << "\n";
            return false;
        }
        return true;
    }
    std::string target;
    std::string value;
    // A "set" without a complete assignment skips this block and ends at the usage line, which
    // also returns false.
    if (command == "set" && SplitAssignment(rest, target, value)) {
        // strtof sets errno on a range error but does not clear it on success, so an older ERANGE
        // would otherwise be taken for this one.
        errno = 0;
        char* end = nullptr;
        const float number = std::strtof(value.c_str(), &end);
        // SetValue stands last so that it runs only on a fully parsed number. "abc" consumes
        // nothing, "1.5x" stops at the x and "1e50" overflows a float, so all three are refused;
        // "inf" parses and is then clamped to the item's maximum.
        if (end == value.c_str() || *end != '\0' || errno == ERANGE || !SetValue(StringFromStdString(target), number)) {
            out << "cannot set " << target << " to " << value << "\n";
            return false;
        }
        return true;
    }
    if (command == "choose" && SplitAssignment(rest, target, value)) {
        if (!Choose(StringFromStdString(target), StringFromStdString(value))) {
            out << "no choice " << value << " at " << target << "\n";
            return false;
        }
        return true;
    }
    out << "commands: list [PATH], get PATH, press PATH, set PATH = VALUE, choose PATH = NAME, dump\n";
    return false;
}

}  // namespace debug
}  // namespace qx
