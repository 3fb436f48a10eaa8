#include "zarn/debug/DebugMenuManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuConsole.h"
#include "zarn/debug/CarDescriptionEditor.h"
#include "zarn/debug/CareerEditor.h"

namespace zarn {
namespace debug {
namespace {

using qx::debug::DebugMenu;
using qx::debug::DebugMenuConsole;

std::string Narrow(const qx::String& text)
{
    return qx::StringToStdString(text);
}

qx::String Wide(const std::string& text)
{
    return qx::StringFromStdString(text);
}

// What an editor edits; when told its registry path, it removes that path
// from the registry as it is destroyed, as a car's driver does.
struct Edited {
    ~Edited()
    {
        if (!removeOnDestroy.empty())
            DebugMenuManager::GetDebugMenuManager()->Remove(removeOnDestroy);
    }
    bool flag = false;
    qx::String removeOnDestroy;
};

// An editor that notes every attach and detach in a shared journal and
// puts two items under its path: an on/off item on the edited object's
// flag and "/Drop", which removes the editor's own path from the registry.
class RecordingEditor final : public TypeEditor {
public:
    RecordingEditor(const boost::shared_ptr<Edited>& edited, std::vector<std::string>* journal, const char* name)
        : m_Edited(edited), m_Journal(journal), m_Name(name)
    {
    }
    ~RecordingEditor() { m_Journal->push_back(m_Name + " gone"); }

    void OnAddedToDebugMenu(const qx::String& path) override
    {
        m_Journal->push_back(m_Name + " add " + Narrow(path));
        DebugMenu::Add(path + L"/Flag", &m_Edited->flag);
        const qx::String own = path;
        DebugMenu::Add(path + L"/Drop",
                       boost::function<void()>([own] { DebugMenuManager::GetDebugMenuManager()->Remove(own); }));
    }
    void OnRemovedFromDebugMenu(const qx::String& path) override
    {
        m_Journal->push_back(m_Name + " remove " + Narrow(path));
        DebugMenu::Remove(path + L"/Flag");
        DebugMenu::Remove(path + L"/Drop");
    }

private:
    boost::shared_ptr<Edited> m_Edited;
    std::vector<std::string>* m_Journal;
    std::string m_Name;
};

class DebugMenuManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::debug::ActionList::Init();
        Registry().Clear();
    }
    void TearDown() override
    {
        Registry().Clear();
        qx::debug::ActionList::Shutdown();
    }

    static DebugMenuManager& Registry() { return *DebugMenuManager::GetDebugMenuManager(); }

    // A new editor over a new object, attached under path.
    boost::weak_ptr<Edited> Attach(const std::string& path, const char* name, bool removeOnDestroy = false)
    {
        const boost::shared_ptr<Edited> edited = boost::make_shared<Edited>();
        if (removeOnDestroy)
            edited->removeOnDestroy = Wide(path);
        Registry().Add(Wide(path), boost::make_shared<RecordingEditor>(edited, &journal, name));
        return edited;
    }

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const DebugMenuManager::EditorPointer& editor : Registry().GetEditors())
            paths.push_back(Narrow(editor->GetMenuPath()));
        return paths;
    }

    // The menu's items (not the branches the menu makes above them) at or
    // below path.
    static std::vector<std::string> MenuEntriesUnder(const std::string& path)
    {
        std::vector<std::string> found;
        qx::debug::ActionList* tree = qx::debug::ActionList::GetActionList();
        if (!tree)
            return found;
        for (const qx::debug::NamedAction& entry : tree->GetEntries()) {
            const std::string name = Narrow(entry.name);
            if (entry.action && entry.action->Actionable() && name.compare(0, path.size(), path) == 0)
                found.push_back(name);
        }
        return found;
    }

    static bool HasItem(const std::string& path)
    {
        qx::String annotation;
        return DebugMenuConsole::Read(Wide(path), annotation);
    }

    std::vector<std::string> journal;
};

TEST_F(DebugMenuManagerTest, AddAttachesTheEditorUnderThePathItWasGivenAndKeepsIt)
{
    const std::string driver = "Player 1";
    const boost::weak_ptr<Edited> edited = Attach("Cars/" + driver, "a");
    ASSERT_EQ(Registry().GetEditors().size(), 1u);
    EXPECT_EQ(Narrow(Registry().GetEditors()[0]->GetMenuPath()), "Cars/Player 1");
    EXPECT_EQ(journal, std::vector<std::string>{"a add Cars/Player 1"});
    EXPECT_TRUE(HasItem("Cars/Player 1/Flag"));
    // The registry keeps the editor, and the editor its object.
    EXPECT_FALSE(edited.expired());
    ASSERT_TRUE(DebugMenuConsole::Press(L"Cars/Player 1/Flag"));
    EXPECT_TRUE(edited.lock()->flag);
}

TEST_F(DebugMenuManagerTest, RemoveDetachesEveryEditorOfExactlyThatPath)
{
    const boost::weak_ptr<Edited> first = Attach("Cars/A", "a1");
    const boost::weak_ptr<Edited> second = Attach("Cars/A", "a2");
    Attach("Cars/AB", "ab");
    Attach("Physics", "physics");
    Attach("Cars/A", "a3");
    journal.clear();

    // Paths that only look alike match nothing.
    for (const char* other : {"Cars/", "cars/A", "Cars/A/", "Cars/A ", ""})
        Registry().Remove(Wide(other));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"Cars/A", "Cars/A", "Cars/AB", "Physics", "Cars/A"}));

    Registry().Remove(L"Cars/A");
    EXPECT_EQ(Paths(), (std::vector<std::string>{"Cars/AB", "Physics"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"a1 remove Cars/A", "a1 gone", "a2 remove Cars/A", "a2 gone",
                                                 "a3 remove Cars/A", "a3 gone"}));
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(MenuEntriesUnder("Cars/A/").empty());
    EXPECT_TRUE(HasItem("Cars/AB/Flag"));
}

TEST_F(DebugMenuManagerTest, ClearDetachesEveryEditorFirstToLastAndLetsGoOfWhatTheyEdit)
{
    std::vector<boost::weak_ptr<Edited>> edited;
    edited.push_back(Attach("Physics", "physics"));
    edited.push_back(Attach("Cars/Player", "player"));
    edited.push_back(Attach("Cars/Racer 2", "racer"));
    edited.push_back(Attach("Camera", "camera"));
    journal.clear();

    Registry().Clear();
    EXPECT_TRUE(Registry().GetEditors().empty());
    EXPECT_EQ(journal, (std::vector<std::string>{"physics remove Physics", "physics gone",
                                                 "player remove Cars/Player", "player gone",
                                                 "racer remove Cars/Racer 2", "racer gone", "camera remove Camera",
                                                 "camera gone"}));
    for (const boost::weak_ptr<Edited>& object : edited)
        EXPECT_TRUE(object.expired());
    for (const char* path : {"Physics/", "Cars/", "Camera/"})
        EXPECT_TRUE(MenuEntriesUnder(path).empty()) << path;

    // An empty registry clears and removes to nothing.
    Registry().Clear();
    Registry().Remove(L"Physics");
    EXPECT_EQ(journal.size(), 8u);
}

// A driver removes its own path as it is destroyed, which happens while the
// registry lets go of its editor: the registry must not be in the middle of
// changing its list then.
TEST_F(DebugMenuManagerTest, AnObjectThatRemovesItsPathAsItGoesLeavesTheListWhole)
{
    struct Case {
        const char* name;
        void (*release)(DebugMenuManager&);
    };
    const Case cases[] = {
        {"Remove", [](DebugMenuManager& registry) { registry.Remove(L"Cars/Player"); }},
        {"Clear", [](DebugMenuManager& registry) { registry.Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registry().Clear();
        Attach("Physics", "physics");
        const boost::weak_ptr<Edited> player = Attach("Cars/Player", "player", true);
        const boost::weak_ptr<Edited> again = Attach("Cars/Player", "again", true);
        Attach("Camera", "camera");
        c.release(Registry());
        EXPECT_TRUE(player.expired());
        EXPECT_TRUE(again.expired());
        if (c.release == cases[0].release) {
            EXPECT_EQ(Paths(), (std::vector<std::string>{"Physics", "Camera"}));
        } else {
            EXPECT_TRUE(Paths().empty());
        }
        EXPECT_TRUE(MenuEntriesUnder("Cars/").empty());
    }
}

// An item of the editor that removes the editor: the editor goes while its
// own item runs (the menu keeps the item alive until it returns).
TEST_F(DebugMenuManagerTest, AnEditorRemovedFromItsOwnItemGoesCleanly)
{
    const boost::weak_ptr<Edited> edited = Attach("Cars/Player", "player");
    Attach("Physics", "physics");
    ASSERT_TRUE(DebugMenuConsole::Press(L"Cars/Player/Drop"));
    EXPECT_TRUE(edited.expired());
    EXPECT_EQ(Paths(), std::vector<std::string>{"Physics"});
    EXPECT_FALSE(HasItem("Cars/Player/Drop"));
    EXPECT_FALSE(HasItem("Cars/Player/Flag"));
}

TEST_F(DebugMenuManagerTest, ANullEditorIsRefused)
{
    Registry().Add(L"Physics", DebugMenuManager::EditorPointer());
    EXPECT_TRUE(Registry().GetEditors().empty());
}

TEST(CareerEditorTest, EveryLaunchSeesTheInitialCareerValuesAndNoChosenCars)
{
    EXPECT_TRUE(CareerEditor::GetReturnToMenu());
    EXPECT_EQ(CareerEditor::GetCareerType(), CareerEditor::kDefaultCareerType);
    EXPECT_EQ(static_cast<int>(CareerEditor::GetCareerType()), 0);
    EXPECT_FALSE(CarDescriptionEditor::s_RacerCarDescription);
    EXPECT_TRUE(CarDescriptionEditor::s_CopCarDescriptions.empty());
    EXPECT_TRUE(CarDescriptionEditor::s_RacerCarDescriptions.empty());
}

}  // namespace
}  // namespace debug
}  // namespace zarn
