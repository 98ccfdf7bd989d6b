/*
 * Checks how windows are recognised from class names, styles, sizes, titles and child order,
 * without real windows. Each test builds a synthetic tree, which the fixture puts behind
 * WindowTreeSeam, and passes its handles to the recognition functions. The cases mostly change one
 * property of an accepted window at a time, so a failure points at the rule that moved.
 */
#include "hooklib/Recognition.h"

#include "hooklib/Windowtree.h"

#include <gtest/gtest.h>

namespace {

class Recognition : public ::testing::Test {
protected:
    vSyntheticWindowTree tree;
    // Declared after the tree it refers to, so the tree is built before the override and destroyed
    // after it.
    platform::SeamOverride<WindowTree> scope{WindowTreeSeam, tree};

    // The standard Open dialog: the list view followed by the name and type labels and boxes.
    uintptr_t StandardFileDialog(int32_t width = 660, int32_t height = 420, const char* nameBox = "Edit")
    {
        uintptr_t dialog = tree.AddDialog("#32770", "Open", width, height);
        // This label stands before the list view and so has no part in the layout; what counts is
        // the four controls that directly follow the list view. The button after them does no
        // harm.
        tree.Add(dialog, "Static", "Look in:");
        tree.Add(dialog, "SHELLDLL_DefView");
        tree.Add(dialog, "Static", "File name:");
        tree.Add(dialog, nameBox);
        tree.Add(dialog, "Static", "Files of type:");
        tree.Add(dialog, "ComboBox");
        tree.Add(dialog, "Button", "Open");
        return dialog;
    }
};

} // namespace

TEST_F(Recognition, DialogAndExplorerClasses)
{
    // "#32770" counts anywhere in the class name, but "bosa_sdm_" does not count after a leading
    // "x". Explorer classes must match in case too.
    const struct {
        const char* className;
        bool dialog;
        bool explorer;
    } cases[] = {
        {"#32770", true, false},         {"Custom#32770x", true, false}, {"bosa_sdm_Mso96", true, false},
        {"xbosa_sdm_", false, false},    {"ExploreWClass", false, true}, {"CabinetWClass", false, true},
        {"cabinetwclass", false, false}, {"Static", false, false},
    };
    for (const auto& c : cases) {
        uintptr_t window = tree.Add(0, c.className);
        EXPECT_EQ(IsDialogClass(window), c.dialog) << c.className;
        EXPECT_EQ(IsExplorerWindow(window), c.explorer) << c.className;
    }
    EXPECT_FALSE(IsDialogClass(0));
    EXPECT_FALSE(IsExplorerWindow(0));
}

TEST_F(Recognition, WindowOfClassLooksAtTheStyleBitNotAtTheParents)
{
    uintptr_t dialog = tree.AddDialog("#32770", "Open", 500, 400);
    // A visibility test that also looked at the parents would reject every control of a dialog
    // still being opened, and the dialog could not be recognised in time.
    tree.Hide(dialog); // being shown: not visible yet
    uintptr_t label = tree.Add(dialog, "Static");
    // Style 0 lacks the visible bit, so this label is found only when the last argument of
    // IsWindowOfClass is false.
    uintptr_t hidden = tree.Add(dialog, "Static", "", 0);
    EXPECT_TRUE(IsWindowOfClass(label, "Static", true));
    EXPECT_FALSE(IsWindowOfClass(hidden, "Static", true));
    EXPECT_TRUE(IsWindowOfClass(hidden, "Static", false));
    EXPECT_FALSE(IsWindowOfClass(label, "static", false)) << "class names compare exactly";
}

TEST_F(Recognition, StandardFileDialogLayout)
{
    EXPECT_TRUE(HasFileDialogLayout(StandardFileDialog()));
    // 400 x 250 is the smallest accepted size; one pixel less in either direction is refused
    // below.
    EXPECT_TRUE(HasFileDialogLayout(StandardFileDialog(400, 250, "ComboBoxEx32")));
    EXPECT_FALSE(HasFileDialogLayout(StandardFileDialog(399, 420))) << "too narrow";
    EXPECT_FALSE(HasFileDialogLayout(StandardFileDialog(660, 249))) << "too low";

    uintptr_t child = StandardFileDialog();
    // The controls are those accepted above; only the window's style differs.
    tree.SetStyle(child, wsChild | wsVisible);
    EXPECT_FALSE(HasFileDialogLayout(child));
}

TEST_F(Recognition, FileDialogLayoutNeedsTheFourControlsVisibleAndInOrder)
{
    // Wine's dialog: a hidden label and the places bar come first.
    uintptr_t dialog = tree.AddDialog("#32770", "Open", 660, 420);
    tree.Add(dialog, "SHELLDLL_DefView");
    tree.Add(dialog, "Static", "", 0);
    tree.Add(dialog, "ToolbarWindow32");
    tree.Add(dialog, "Static", "File name:");
    tree.Add(dialog, "ComboBoxEx32");
    tree.Add(dialog, "Static", "Files of type:");
    tree.Add(dialog, "ComboBox");
    // All four controls are there and visible, but the hidden label and the toolbar stand between
    // them and the list view, and the check does not skip over them.
    EXPECT_FALSE(HasFileDialogLayout(dialog));

    uintptr_t cut = tree.AddDialog("#32770", "Open", 660, 420);
    tree.Add(cut, "SHELLDLL_DefView");
    tree.Add(cut, "Static");
    tree.Add(cut, "Edit");
    tree.Add(cut, "Static");
    EXPECT_FALSE(HasFileDialogLayout(cut)) << "the list view needs four followers";

    uintptr_t hiddenBox = tree.AddDialog("#32770", "Open", 660, 420);
    tree.Add(hiddenBox, "SHELLDLL_DefView");
    tree.Add(hiddenBox, "Static");
    tree.Add(hiddenBox, "Edit");
    tree.Add(hiddenBox, "Static");
    // Classes and order are right here, so only the missing visible bit of the last box can cause
    // the refusal.
    tree.Add(hiddenBox, "ComboBox", "", 0);
    EXPECT_FALSE(HasFileDialogLayout(hiddenBox));
}

TEST_F(Recognition, FileDialogWithATemplateKeepsTheListViewInAChildDialog)
{
    uintptr_t dialog = tree.AddDialog("#32770", "Open", 700, 500);
    // With the list view inside a child dialog, the four following controls are not asked for: the
    // inner dialog holds nothing else.
    uintptr_t inner = tree.Add(dialog, "#32770", "", wsChild | wsVisible);
    tree.Add(inner, "SHELLDLL_DefView");
    EXPECT_TRUE(HasFileDialogLayout(dialog));

    uintptr_t deeper = tree.AddDialog("#32770", "Open", 700, 500);
    uintptr_t level1 = tree.Add(deeper, "#32770", "", wsChild | wsVisible);
    uintptr_t level2 = tree.Add(level1, "#32770", "", wsChild | wsVisible);
    tree.Add(level2, "SHELLDLL_DefView");
    EXPECT_FALSE(HasFileDialogLayout(deeper)) << "only a direct child of a direct child counts";
}

TEST_F(Recognition, FolderBrowserShape)
{
    // The height stays the same, so the width decides: 350 passes and 420 is already too wide.
    // Without a tree view even the right width fails.
    const struct {
        int32_t width, height;
        bool withTree, expected;
    } cases[] = {
        {350, 420, true, true}, {420, 420, true, false}, {500, 420, true, false}, {350, 420, false, false}};
    for (const auto& c : cases) {
        uintptr_t dialog = tree.AddDialog("#32770", "Browse", c.width, c.height);
        tree.Add(dialog, c.withTree ? "SysTreeView32" : "ListBox");
        EXPECT_EQ(HasFolderBrowserShape(dialog), c.expected)
            << c.width << "x" << c.height << " " << c.withTree;
    }
}

TEST_F(Recognition, OfficeDialogMarks)
{
    using V = OfficeDialogVerdict;
    // The title matters only once class, frame, extended style and size have passed: a known word
    // gives office, another title leaves the question to the launcher. Any failed mark gives
    // notOffice whatever the title, as with a width of 599 or a height of 349. A sizing frame
    // makes up for an unlisted "bosa_sdm_" class, but not for "#32770".
    const struct {
        const char* className;
        uint32_t style;
        uint32_t exStyle;
        int32_t width, height;
        const char* title;
        V expected;
    } cases[] = {
        {"bosa_sdm_Mso96", 0, 1, 640, 480, "Open", V::office},
        {"bosa_sdm_Mso96", 0, 1, 640, 480, "Chart options", V::askLauncher},
        {"bosa_sdm_Mso96", 0, 1, 640, 480, "Сохранение документа", V::office},
        {"bosa_sdm_Mso96", 0, 1, 640, 480, "Открытие документа", V::office},
        {"bosa_sdm_XL9", 0, 1, 640, 480, "Save As", V::office},
        {"bosa_sdm_Other", 0, 1, 640, 480, "Open", V::notOffice},          // no frame, not listed
        {"bosa_sdm_Other", wsThickFrame, 1, 640, 480, "Open", V::office},  // a sizing frame will do
        {"bosa_sdm_Mso96", 0, 0, 640, 480, "Open", V::notOffice},          // no modal frame
        {"bosa_sdm_Mso96", 0, 0x40000001, 640, 480, "Open", V::notOffice}, // bit 30
        {"bosa_sdm_Mso96", 0, 1, 599, 480, "Open", V::notOffice},
        {"bosa_sdm_Mso96", 0, 1, 640, 349, "Open", V::notOffice},
        {"#32770", wsThickFrame, 1, 640, 480, "Open", V::notOffice},
        {"bosa_sdm_Mso96", 0, 1, 640, 480, "open", V::askLauncher}, // the words are case-sensitive
    };
    for (const auto& c : cases) {
        uintptr_t dialog = tree.AddDialog(c.className, c.title, c.width, c.height);
        // The visible bit is added to each case's style because SetStyle sets the style as a
        // whole.
        tree.SetStyle(dialog, c.style | wsVisible);
        tree.SetExStyle(dialog, c.exStyle);
        EXPECT_EQ(ClassifyOfficeDialog(dialog), c.expected) << c.className << " '" << c.title << "'";
    }
    EXPECT_EQ(ClassifyOfficeDialog(0), V::notOffice);
}
