/*
 * Tests how the layout builder turns markup into a control tree under a given root box. Probe
 * controls log each creation, attribute and link into a global journal and count live instances,
 * so a test can check both the order of the builder's steps and that nothing leaks. A callback
 * makes probes for the tags the class registry does not serve, and ScopedClass swaps a registry
 * entry for the length of one test. The fixture resets the journal after making its root, points
 * the resource path at a temporary skin folder when a test writes files, and checks in TearDown
 * that deleting the root leaves no probe alive. The last tests cover attribute-list syntax, names
 * and custom attributes, and container ownership on the control base.
 */
#include "skinui/builder/dialog_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "skinui/builder/control_factory.h"
#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/core/paint_manager.h"
#include "skinui/resources/resource_module.h"
#include "support/skinui/skin_archive.h"
#include "support/test_env.h"
#include "utility/text_codec.h"

using namespace SkinUI;
using namespace skin_test;

namespace {

// What the probe controls saw, in order, and how many of them are alive.
struct Journal {
    // Every create, attr and add event, in the order the probes saw them.
    std::vector<std::string> lines;
    // Probes constructed minus probes destroyed; TearDown expects 0 once the root has been
    // deleted.
    int alive = 0;
    // Numbers the default-constructed probes; resetting the journal restarts numbering, so the
    // first probe made after a reset is "#1".
    int created = 0;
};
// Global so that probes made by the registry or the callback, which never get a handle to the
// test, can still log; tests reset it by assigning a fresh Journal.
Journal journal;

std::string narrow(const std::wstring& w) { return utility::wideToUtf8(w); }

class Probe {
public:
    // Pre-increments, so the first probe after a reset is "#1", the next "#2", and so on.
    Probe() : Probe("#" + std::to_string(++journal.created)) {}
    explicit Probe(std::string id) : id_(std::move(id)) {
        journal.lines.push_back("create " + id_);
        ++journal.alive;
    }
    // Runs for every probe however it is deleted, so alive falls back to zero only when each
    // control made was destroyed exactly once.
    virtual ~Probe() { --journal.alive; }
    const std::string& id() const { return id_; }

protected:
    // Appends " attached" when the control already has a manager, which shows whether the builder
    // applied the attribute before or after linking the control.
    void record(const CControlUI* self, const std::wstring& name, const std::wstring& value) {
        journal.lines.push_back("attr " + id_ + " " + narrow(name) + "=" + narrow(value) +
                                (self->GetManager() ? " attached" : ""));
    }

private:
    std::string id_;
};

std::string idOf(CControlUI* control) {
    auto* probe = dynamic_cast<Probe*>(control);
    // Controls that are not probes, such as built-in classes, log as "?".
    return probe ? probe->id() : "?";
}

// A leaf probe: logs each attribute before the base class applies it.
class ProbeControl : public CControlUI, public Probe {
public:
    void SetAttribute(const std::wstring& name, const std::wstring& value) override {
        record(this, name, value);
        CControlUI::SetAttribute(name, value);
    }
};

// A container probe that also logs each child linked into it as "add parent<-child".
class ProbeBox : public CContainerUI, public Probe {
public:
    ProbeBox() = default;
    explicit ProbeBox(std::string id) : Probe(std::move(id)) {}
    void SetAttribute(const std::wstring& name, const std::wstring& value) override {
        record(this, name, value);
        CContainerUI::SetAttribute(name, value);
    }
    // Logs before the base runs, so even an add the base refuses appears in the journal.
    bool AddAt(CControlUI* control, int index) override {
        journal.lines.push_back("add " + id() + "<-" + idOf(control));
        return CContainerUI::AddAt(control, index);
    }
};

// Makes probes for the tags "Probe" and "ProbeBox" and remembers every tag it was asked for.
class ProbeCallback : public IDialogBuilderCallback {
public:
    // Records every tag asked for, refused ones included; nullptr refuses the tag.
    CControlUI* CreateControl(const std::wstring& tag) override {
        asked.push_back(narrow(tag));
        if (tag == L"Probe") return new ProbeControl();
        if (tag == L"ProbeBox") return new ProbeBox();
        return nullptr;
    }
    std::vector<std::string> asked;
};

// Registers a class for the life of the object, then puts back what was there.
class ScopedClass {
public:
    ScopedClass(std::wstring name, CControlFactory::Creator creator) : name_(std::move(name)) {
        // Register hands back the creator it replaced, which the destructor puts back; an empty
        // one means nothing was registered under the name.
        old_ = CControlFactory::Instance().Register(name_, std::move(creator));
    }
    // Restores the registry even when an assertion fails, so one test's class never reaches the
    // next.
    ~ScopedClass() {
        if (old_) {
            CControlFactory::Instance().Register(name_, old_);
        } else {
            CControlFactory::Instance().Unregister(name_);
        }
    }

private:
    std::wstring name_;
    CControlFactory::Creator old_;
};

platform::Window* fakeWindow() {
    // A static local gives a non-null address that stays valid for the life of the program.
    static char window;  // never dereferenced: only "the manager has its window" matters here
    return reinterpret_cast<platform::Window*>(&window);
}

std::vector<std::string> childNames(CControlUI* control) {
    std::vector<std::string> names;
    // A control without the IContainer interface yields an empty list rather than failing.
    auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
    for (int i = 0; container && i < container->GetCount(); ++i)
        names.push_back(narrow(container->GetItemAt(i)->GetName()));
    return names;
}

class DialogBuilder : public CleanToolkit {
protected:
    void SetUp() override {
        CleanToolkit::SetUp();
        // The root is made before the journal is reset, so built controls number from #1; alive is
        // then set to 1 so the root still counts.
        root_ = new ProbeBox("root");
        journal = Journal();  // the root is not part of what the tests look at
        journal.alive = 1;
    }
    void TearDown() override {
        // Deleting the root deletes everything linked under it, so any probe still alive
        // afterwards was leaked.
        delete root_;
        EXPECT_EQ(journal.alive, 0) << "controls leaked or deleted twice";
        CleanToolkit::TearDown();
    }

    // A skin folder in a temporary directory holding `files`.
    void skinFiles(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, content] : files) testing_support::writeFile(skinDir_.file(name), content);
        // Called on the class, so the folder serves every manager; Include sources and file
        // layouts are looked up there.
        CPaintManagerUI::SetResourcePath(utility::utf8ToWide(skinDir_.path()));
    }

    CControlUI* build(const std::wstring& layout, CPaintManagerUI* manager) {
        CDialogBuilder builder;
        CControlUI* result = builder.Create(layout, &callback_, manager, root_);
        // Kept so tests can check why a build returned nullptr.
        lastError_ = builder.GetMarkup().GetLastErrorMessage();
        return result;
    }

    ProbeBox* root_ = nullptr;
    ProbeCallback callback_;
    CPaintManagerUI manager_;
    testing_support::TempDir skinDir_;
    std::wstring lastError_;
};

TEST_F(DialogBuilder, ChildrenAreCompleteBeforeTheirParentIsLinkedOrAttributed) {
    // The journal shows a depth-first build. Each element is created and its children are built
    // and linked, then it is linked to its parent, and only then does it get its own attributes.
    // So every attribute reaches an attached, complete control.
    CControlUI* first = build(
        L"<Window><ProbeBox name=\"outer\" k=\"1\"><ProbeBox name=\"mid\"><Probe name=\"leaf\"/></ProbeBox>"
        L"<Probe name=\"second\"/></ProbeBox></Window>",
        &manager_);
    EXPECT_EQ(idOf(first), "#1");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"create #1", "create #2", "create #3",  // outer, mid, leaf
                                                       "add #2<-#3", "attr #3 name=leaf attached", "add #1<-#2",
                                                       "attr #2 name=mid attached", "create #4", "add #1<-#4",
                                                       "attr #4 name=second attached", "add root<-#1",
                                                       "attr #1 name=outer attached", "attr #1 k=1 attached"}));
    // Detached again: the window attaches the finished tree itself.
    EXPECT_EQ(first->GetManager(), nullptr);
    // The first top-level control is linked under the parent passed to Create and is also what
    // Create returns.
    EXPECT_EQ(first->GetParent(), root_);
    EXPECT_EQ(childNames(first), (std::vector<std::string>{"mid", "second"}));
}

TEST_F(DialogBuilder, DefaultListsApplyToTheExactTagSpellingBeforeTheElementsOwnAttributes) {
    // Routes the VerticalLayout class to a probe so its attributes are logged.
    ScopedClass vertical(L"CVerticalLayoutUI", [] { return new ProbeBox(); });
    // The Default list is named "VerticalLayout", so only the element spelled exactly that way
    // gets bk and text from it, even though all three tags build the same class.
    build(
        L"<Window><Default name=\"VerticalLayout\" value=\"bk=&quot;#FF000000&quot; text=&quot;default&quot;\"/>"
        L"<VerticalLayout name=\"exact\" text=\"own\"/><verticallayout name=\"lower\"/><VBox name=\"alias\"/>"
        L"</Window>",
        &manager_);
    EXPECT_EQ(childNames(root_), (std::vector<std::string>{"exact", "lower", "alias"}));
    std::vector<std::string> attributes;
    for (const std::string& line : journal.lines) {
        if (line.rfind("attr", 0) == 0) attributes.push_back(line);
    }
    // #1 is "exact", #2 "lower", #3 "alias"; only #1 receives the defaults.
    EXPECT_EQ(attributes, (std::vector<std::string>{"attr #1 bk=#FF000000 attached", "attr #1 text=default attached",
                                                    "attr #1 name=exact attached",
                                                    "attr #1 text=own attached",  // the element's value last
                                                    "attr #2 name=lower attached", "attr #3 name=alias attached"}));
    EXPECT_TRUE(callback_.asked.empty());  // all three spellings found the registered class
}

TEST_F(DialogBuilder, OwnDefaultListsComeBeforeSharedOnesAndSharedOnesReachOtherWindows) {
    // A shared default list is stored beyond this manager, so the Probe built under the separate
    // manager "other" gets it as well.
    build(L"<Window><Default name=\"Probe\" value=\"from=&quot;shared&quot;\" shared=\"TRUE\"/></Window>", &manager_);
    CPaintManagerUI other;
    build(L"<Window><Probe name=\"a\"/></Window>", &other);
    // This manager now has its own list for Probe, and b gets only from=own: the shared list is
    // not applied on top of it.
    build(L"<Window><Default name=\"Probe\" value=\"from=&quot;own&quot;\"/><Probe name=\"b\"/></Window>", &manager_);
    build(L"<Window><Probe name=\"c\"/></Window>", nullptr);  // no manager: no lists at all
    std::vector<std::string> attributes;
    for (const std::string& line : journal.lines) {
        if (line.rfind("attr", 0) == 0) attributes.push_back(line);
    }
    // Probes a, b and c are #1, #2 and #3; c has no manager, so its line lacks " attached".
    EXPECT_EQ(attributes,
              (std::vector<std::string>{"attr #1 from=shared attached", "attr #1 name=a attached",
                                        "attr #2 from=own attached", "attr #2 name=b attached", "attr #3 name=c"}));
}

TEST_F(DialogBuilder, IncludeBuildsItsSourceCountTimesIntoTheCurrentParent) {
    skinFiles(
        {{"scrollbar.xml",
          "<Window><Default name=\"VScrollBar\" value=\"a=&quot;1&quot;\"/><Probe name=\"included\"/></Window>"}});
    struct Case {
        const char* what;
        std::wstring include;
        // How many copies of the included "included" probe end up in the box.
        size_t children;
    } cases[] = {
        {"count 2", L"<Include source=\"scrollbar.xml\" count=\"2\"/>", 2},
        {"count 0", L"<Include source=\"scrollbar.xml\" count=\"0\"/>", 0},
        {"negative count", L"<Include source=\"scrollbar.xml\" count=\"-1\"/>", 0},
        {"no count", L"<Include source=\"scrollbar.xml\"/>", 1},
        {"no source", L"<Include count=\"3\"/>", 0},
        {"names match exactly", L"<Include SOURCE=\"scrollbar.xml\" Count=\"2\"/>", 0},
        {"tag in any letter case", L"<INCLUDE source=\"scrollbar.xml\"/>", 1},
        {"missing file", L"<Include source=\"missing.xml\" count=\"2\"/>", 0},
        {"backslash name", L"<Include source=\".\\scrollbar.xml\"/>", 1},
    };
    // A negative count builds nothing like count 0, and no count builds once. The attribute names
    // match only in lowercase, so SOURCE is not seen and there is no source; the tag itself is
    // matched in any case, and a ".\" path still finds the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPaintManagerUI manager;
        CControlUI* box = build(L"<Window><ProbeBox name=\"box\">" + c.include + L"</ProbeBox></Window>", &manager);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(childNames(box), std::vector<std::string>(c.children, "included"));
        // The included file's Default list reaches the manager only when at least one copy was
        // built.
        EXPECT_EQ(manager.GetDefaultAttributeList(L"VScrollBar"), c.children ? L"a=\"1\"" : L"");
        // Empties the root between cases so each case starts from an empty tree.
        root_->RemoveAll();
    }
}

TEST_F(DialogBuilder, LayoutsThatIncludeThemselvesStop) {
    skinFiles({{"self.xml", "<Window><Probe name=\"self\"/><Include source=\"self.xml\" count=\"2\"/></Window>"},
               {"a.xml", "<Window><Probe name=\"a\"/><Include source=\"b.xml\"/></Window>"},
               {"b.xml", "<Window><Probe name=\"b\"/><Include source=\"a.xml\"/></Window>"}});
    // A file that is already being built is not included again: self.xml stops after its own
    // probe, and a to b to a stops before the second a.
    build(L"self.xml", &manager_);
    EXPECT_EQ(childNames(root_), (std::vector<std::string>{"self"}));
    root_->RemoveAll();
    build(L"a.xml", &manager_);
    EXPECT_EQ(childNames(root_), (std::vector<std::string>{"a", "b"}));
}

// "count" and includes inside included text multiply; a build past the budget fails as a whole.
TEST_F(DialogBuilder, IncludesThatMultiplyPastTheBudgetFailTheBuild) {
    // The source of an Include may be markup text as well as a file name; escaping lets that
    // markup sit inside the attribute.
    auto escaped = [](const std::wstring& text) {
        std::wstring out;
        for (wchar_t c : text) {
            switch (c) {
                case L'&': out += L"&amp;"; break;
                case L'"': out += L"&quot;"; break;
                case L'<': out += L"&lt;"; break;
                case L'>': out += L"&gt;"; break;
                default: out += c;
            }
        }
        return out;
    };
    auto include = [&](const std::wstring& source, int count) {
        return L"<Include source=\"" + escaped(source) + L"\" count=\"" + std::to_wstring(count) + L"\"/>";
    };
    skinFiles({{"three.xml", "<Window><Probe/><Probe/><Probe/></Window>"}});
    // The most items one build may make; the cases below are sized from it.
    const int budget = CDialogBuilder::kMaxBuildItems;
    struct Case {
        const char* what;
        std::wstring include;
        int children;  // -1: the build fails
    } cases[] = {
        {"a count of a hundred million", include(L"<a><Probe/></a>", 100000000), -1},
        {"a thousand copies of a thousand copies", include(L"<a>" + include(L"<b><Probe/></b>", 1000) + L"</a>", 1000),
         -1},
        {"copies that make nothing still count", include(L"<a/>", budget), -1},
        {"a file's controls count", L"<Include source=\"three.xml\" count=\"" + std::to_wstring(budget / 4 + 1) + L"\"/>",
         -1},
        // The box, then one copy and one probe per copy.
        {"just within the budget", include(L"<a><Probe/></a>", (budget - 1) / 2), (budget - 1) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CControlUI* box = build(L"<Window><ProbeBox name=\"box\">" + c.include + L"</ProbeBox></Window>", &manager_);
        if (c.children < 0) {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(journal.alive, 1);  // only the root: nothing made on the way is left
        } else {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(static_cast<CContainerUI*>(box)->GetCount(), c.children);
        }
        // Empties the root so the next case's alive check counts only what that case made.
        root_->RemoveAll();
    }
}

TEST_F(DialogBuilder, CoverControlsAreNotChildren) {
    // A cover="true" child becomes the box's cover instead of one of its children. A later cover
    // replaces the earlier one, and cover="True" does not count, so that probe becomes an ordinary
    // child.
    CControlUI* box = build(
        L"<Window><ProbeBox name=\"box\"><Probe name=\"c1\" cover=\"true\"/>"
        L"<Probe name=\"c2\" cover=\"true\"/><Probe name=\"child\"/>"
        L"<Probe name=\"not a cover\" cover=\"True\"/></ProbeBox></Window>",
        &manager_);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetCover(), nullptr);
    EXPECT_EQ(box->GetCover()->GetName(), L"c2");
    // The cover keeps the box as its parent even though it is not among the box's items.
    EXPECT_EQ(box->GetCover()->GetParent(), box);
    EXPECT_EQ(childNames(box), (std::vector<std::string>{"child", "not a cover"}));
    EXPECT_EQ(journal.alive, 5);  // root, box, c2, child, "not a cover": the first cover was deleted
}

TEST_F(DialogBuilder, AParentThatCannotHoldChildrenFailsTheWholeBuild) {
    // A Probe is not a container, so "inner" cannot be linked; the box and leaf already made are
    // deleted and nothing reaches the root.
    EXPECT_EQ(build(L"<Window><ProbeBox name=\"box\"><Probe name=\"leaf\"><Probe name=\"inner\"/></Probe>"
                    L"</ProbeBox></Window>",
                    &manager_),
              nullptr);
    EXPECT_EQ(root_->GetCount(), 0);
    EXPECT_EQ(journal.alive, 1);  // only the root: everything built on the way is gone

    // When the parent handed to Create is itself not a container, even the top-level control is
    // refused.
    ProbeControl notAContainer;
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(L"<Window><Probe name=\"x\"/></Window>", &callback_, &manager_, &notAContainer), nullptr);
}

TEST_F(DialogBuilder, ControlsComeFromTheRegistryByTagElseFromTheCallback) {
    // Swaps the probe in for the GifAnim class so it is built through the registry.
    ScopedClass gif(L"CGifAnimUI", [] { return new ProbeControl(); });
    // "control" and "CONTAINER" are served by the registry despite their letter case. "GifAnim" is
    // served in that spelling, but "gifanim" is not. "ActiveX" and "Unknown" are refused by the
    // callback, and "hidden" is skipped with its parent.
    CControlUI* box = build(
        L"<Window><ProbeBox name=\"box\">"
        L"<control name=\"control\"/><CONTAINER name=\"container\"/>"
        L"<GifAnim name=\"gif\"/><gifanim name=\"gif lower\"/>"
        L"<ActiveX name=\"unregistered class\"/>"
        L"<Unknown name=\"unknown\"><Probe name=\"hidden\"/></Unknown>"
        L"<Probe name=\"shown\"/></ProbeBox></Window>",
        &manager_);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(childNames(box), (std::vector<std::string>{"control", "container", "gif", "shown"}));
    auto* items = static_cast<IContainerUI*>(box->GetInterface(L"IContainer"));
    EXPECT_EQ(items->GetItemAt(0)->GetClass(), L"Control");
    EXPECT_EQ(items->GetItemAt(1)->GetClass(), L"Container");
    // Tags the registry cannot serve go to the callback; a refused tag takes its children with it.
    EXPECT_EQ(callback_.asked, (std::vector<std::string>{"ProbeBox", "gifanim", "ActiveX", "Unknown", "Probe"}));
}

// With no parent, the builder stops after the first top-level control, and the caller owns and
// deletes what it returns.
TEST_F(DialogBuilder, WithoutAParentOnlyTheFirstTopLevelControlIsMade) {
    skinFiles({{"one.xml", "<Window><Probe name=\"included\"/></Window>"}});
    CDialogBuilder builder;
    CControlUI* first = builder.Create(L"<Window><Probe name=\"a\"/><Probe name=\"b\"/></Window>", &callback_);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), L"a");
    // "b" was never asked for: building ended after "a".
    EXPECT_EQ(callback_.asked.size(), 1u);
    delete first;

    CDialogBuilder includer;
    // The same holds for an Include: of three copies, only the first is made and returned.
    CControlUI* included = includer.Create(L"<Window><Include source=\"one.xml\" count=\"3\"/></Window>", &callback_);
    ASSERT_NE(included, nullptr);
    EXPECT_EQ(included->GetName(), L"included");
    delete included;
}

TEST_F(DialogBuilder, ResourceElementsRegisterWithTheManager) {
    // Resource elements and their attribute names match in any letter case. Shared images reach
    // other managers; fonts without a name or with a negative id are not registered, and a font
    // without a size gets 12. Bold takes "True", and default="true" makes a font the manager's
    // default font.
    const std::wstring resources =
        L"<Image name=\"scroll.bmp\" mask=\"#FFFF00FF\" shared=\"TRUE\"/><IMAGE NAME=\"own.png\" mask=\"0xff00ff00\"/>"
        L"<Image restype=\"x\"/>"
        L"<Font id=\"0\" name=\"Face\" size=\"16\" bold=\"True\" default=\"true\"/><font ID=\"1\" Name=\"Face2\"/>"
        L"<Font id=\"-1\" name=\"negative\"/><Font id=\"3\"/><Font name=\"no id\"/>"
        L"<default NAME=\"Probe\" VALUE=\"x=&quot;1&quot;\"/>";
    build(L"<Dialog>" + resources + L"</Dialog>", &manager_);  // any root carries resources

    ASSERT_NE(manager_.GetImage(L"scroll.bmp"), nullptr);
    EXPECT_EQ(manager_.GetImage(L"scroll.bmp")->mask, 0xFFFF00FFu);
    ASSERT_NE(manager_.GetImage(L"own.png"), nullptr);
    EXPECT_EQ(manager_.GetImage(L"own.png")->mask, 0xFF00FF00u);
    CPaintManagerUI other;
    EXPECT_NE(other.GetImage(L"scroll.bmp"), nullptr);  // shared
    EXPECT_EQ(other.GetImage(L"own.png"), nullptr);

    ASSERT_NE(manager_.GetFont(0), nullptr);
    EXPECT_EQ(*manager_.GetFont(0), (TFontInfo{L"Face", 16, true, false, false}));
    ASSERT_NE(manager_.GetFont(1), nullptr);
    EXPECT_EQ(*manager_.GetFont(1), (TFontInfo{L"Face2", 12, false, false, false}));
    EXPECT_EQ(manager_.GetFont(3), nullptr);
    EXPECT_EQ(manager_.GetFont(-1), nullptr);
    EXPECT_EQ(manager_.GetDefaultFontInfo(), (TFontInfo{L"Face", 16, true, false, false}));
    EXPECT_EQ(manager_.GetDefaultAttributeList(L"Probe"), L"x=\"1\"");
    // A Dialog root carries resources but no window attributes, so the initial size stays unset.
    EXPECT_EQ(manager_.GetInitSize(), (SkinSize{0, 0}));
}

TEST_F(DialogBuilder, WindowAttributesNeedAWindowRootAndAWindow) {
    // Window attributes apply only when the root tag is Window and the manager has been given a
    // window.
    const std::wstring layout =
        L"<Window size=\"640,400\" CAPTION=\"0,0,220,180\" mininfo=\"600,400\" roundcorner=\"4,4\" opacity=\"300\" "
        L"NoActivate=\"true\" layeredimage=\"file='shadow.png'\" custom=\"v\" defaultfontcolor=\"#FF112233\"/>";
    build(layout, &manager_);
    EXPECT_EQ(manager_.GetInitSize(), (SkinSize{0, 0}));  // no window yet

    manager_.Init(fakeWindow());
    build(layout, &manager_);
    EXPECT_EQ(manager_.GetInitSize(), (SkinSize{640, 400}));
    EXPECT_EQ(manager_.GetCaptionRect(), (SkinRect{0, 0, 220, 180}));
    EXPECT_EQ(manager_.GetMinInfo(), (SkinSize{600, 400}));
    EXPECT_EQ(manager_.GetRoundCorner(), (SkinSize{4, 4}));
    // An opacity of 300 comes out as 255.
    EXPECT_EQ(manager_.GetOpacity(), 255);
    EXPECT_FALSE(manager_.IsNoActivate());  // that name matches in its own letter case only
    // An attribute name the builder does not know, NoActivate in this spelling among them, is kept
    // verbatim as a custom window attribute.
    EXPECT_EQ(manager_.GetWindowCustomAttribute(L"NoActivate"), L"true");
    // Giving a layeredimage makes the window layered.
    EXPECT_TRUE(manager_.IsLayered());
    EXPECT_EQ(manager_.GetLayeredImage(), L"file='shadow.png'");
    EXPECT_EQ(manager_.GetWindowCustomAttribute(L"custom"), L"v");
    EXPECT_EQ(manager_.GetDefaultFontColor(), 0xFF112233u);

    CPaintManagerUI dialog;
    dialog.Init(fakeWindow());
    build(L"<Dialog size=\"640,400\"/>", &dialog);
    // A Dialog root sets no window attributes even when the manager has a window.
    EXPECT_EQ(dialog.GetInitSize(), (SkinSize{0, 0}));
}

TEST_F(DialogBuilder, LayoutSourcesAndTheirErrors) {
    // broken.xml quotes its value with single quotes, which the markup rejects.
    skinFiles({{"page.xml", "<Window><Probe name=\"from file\"/></Window>"},
               {"broken.xml", "<Window><Probe name='single'/></Window>"}});
    std::string resource100 =
        "<Window><Probe name=\"from resource 100\"/><Include source=\"101\" count=\"2\"/></Window>";
    std::string resource101 = "<Window><Probe name=\"from resource\"/></Window>";
    // A module holding two in-memory XML resources; resource 100 includes 101 twice by its number.
    CResourceModule module(L"/nowhere/installer");
    module.AddResource(L"XML", ResourceIdName(100),
                       std::span(reinterpret_cast<const uint8_t*>(resource100.data()), resource100.size()));
    module.AddResource(L"XML", ResourceIdName(101),
                       std::span(reinterpret_cast<const uint8_t*>(resource101.data()), resource101.size()));
    // Called on the class: resource layouts and numeric Include sources are looked up in this
    // module.
    CPaintManagerUI::SetInstance(&module);

    EXPECT_NE(build(L"page.xml", &manager_), nullptr);
    EXPECT_NE(build(L"<Window><Probe name=\"from text\"/></Window>", &manager_), nullptr);
    CDialogBuilder fromResource;
    EXPECT_NE(fromResource.Create(100, L"XML", &callback_, &manager_, root_), nullptr);
    // Every build links under root_, so the names pile up in build order, with 101's probe twice
    // from the count.
    EXPECT_EQ(childNames(root_), (std::vector<std::string>{"from file", "from text", "from resource 100",
                                                           "from resource", "from resource"}));

    EXPECT_EQ(build(L"missing.xml", &manager_), nullptr);
    EXPECT_EQ(lastError_, L"Could not open file");
    EXPECT_EQ(build(L"broken.xml", &manager_), nullptr);
    EXPECT_EQ(lastError_, L"Expected attribute value");
    EXPECT_EQ(build(L"<Window/>", &manager_), nullptr);  // nothing to build
    CDialogBuilder missingResource;
    EXPECT_EQ(missingResource.Create(102, L"XML", &callback_, &manager_, root_), nullptr);
    // A missing resource number reports its own message, distinct from a missing file.
    EXPECT_EQ(missingResource.GetMarkup().GetLastErrorMessage(), L"Could not find resource");
}

TEST(ControlBase, AttributeListSyntax) {
    // An entry is name="value", and only one space may follow it. A second space becomes part of
    // the next name, while a missing space, an unquoted value or an unterminated value ends the
    // list; an empty name is still applied.
    struct Case {
        std::wstring list;
        std::vector<std::string> applied;
    } cases[] = {
        {L"a=\"1\" b=\"2\"", {"a=1", "b=2"}},
        {L"a=\"x y\" b=\"\"", {"a=x y", "b="}},
        {L"a=\"1\"  b=\"2\"", {"a=1", " b=2"}},  // the second space starts the next name
        {L"a=\"1\"b=\"2\"", {"a=1"}},            // no space: the list ends
        {L"a=\"1\" ", {"a=1"}},
        {L"a=1 b=\"2\"", {}},
        {L"a=\"1", {}},
        {L"a", {}},
        {L"=\"v\"", {"=v"}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        // The journal is reset before the probe is made so it is "#1"; its create line is then
        // cleared, leaving only attr lines whose "attr #1 " prefix is cut off.
        journal = Journal();
        ProbeControl control;
        journal.lines.clear();
        control.ApplyAttributeList(c.list);
        std::vector<std::string> applied;
        for (const std::string& line : journal.lines) applied.push_back(line.substr(std::string("attr #1 ").size()));
        EXPECT_EQ(applied, c.applied) << narrow(c.list);
    }
}

TEST(ControlBase, NameAndCustomAttributes) {
    CControlUI control;
    // "name" sets the control's name; other names, as the checks below show, land among the custom
    // attributes.
    control.SetAttribute(L"name", L"okbtn");
    control.SetAttribute(L"hint", L"first");
    control.SetAttribute(L"hint", L"second");
    control.SetAttribute(L"empty", L"");
    EXPECT_EQ(control.GetName(), L"okbtn");
    EXPECT_EQ(control.GetCustomAttribute(L"hint"), L"first");  // an existing entry keeps its value
    EXPECT_EQ(control.GetCustomAttribute(L"empty"), L"");
    // Removing the empty-valued entry fails, so setting an attribute to an empty value stores
    // nothing.
    EXPECT_FALSE(control.RemoveCustomAttribute(L"empty"));
    EXPECT_TRUE(control.RemoveCustomAttribute(L"hint"));
}

TEST(ControlBase, ContainerOwnsEachChildOnce) {
    // The probes count alive, so the final check shows the box deleted "a" when it went out of
    // scope.
    journal = Journal();
    {
        CContainerUI box;
        auto* a = new ProbeControl();
        auto* b = new ProbeControl();
        EXPECT_TRUE(box.Add(a));
        EXPECT_FALSE(box.Add(a));  // a second add would delete it twice
        // With one child, 5 is past the end and is refused; 0 puts b first.
        EXPECT_FALSE(box.AddAt(b, 5));
        EXPECT_TRUE(box.AddAt(b, 0));
        EXPECT_EQ(box.GetItemAt(0), b);
        EXPECT_EQ(a->GetParent(), &box);
        EXPECT_TRUE(box.Remove(b, true));  // kept: the caller owns it again
        EXPECT_EQ(b->GetParent(), nullptr);
        delete b;
        // b is no longer in the box, so the removal fails without touching the pointer.
        EXPECT_FALSE(box.Remove(b));
        EXPECT_EQ(box.GetCount(), 1);
    }
    EXPECT_EQ(journal.alive, 0);
}

}  // namespace
