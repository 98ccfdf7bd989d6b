/*
 * Judges from class names, styles, sizes, titles and the order of children whether a window is a
 * dialog of a known kind. The facts are asked anew from the tree that WindowTreeSeam holds at the
 * call and nothing is cached, so an answer describes only that moment. Tests of a dialog's own
 * class may accept part of a name, while tests of its children go through IsWindowOfClass, which
 * wants the whole name.
 */
#include "hooklib/Recognition.h"

#include "hooklib/Windowtree.h"

#include <cstring>
#include <vector>

namespace {

bool Contains(const AnsiString& text, const char* part)
{
    // Compares case-sensitively, so "Sav" is found in "Save As" but not in "save as".
    return std::strstr(text.c_str(), part) != nullptr;
}

// Office dialogs of these generations may lack the sizing frame.
bool IsListedOfficeClass(const AnsiString& className)
{
    return Contains(className, "9.0") || Contains(className, "Mso96") || Contains(className, "XL9");
}

// Words of the titles of the Office file dialogs in English and Russian, tested in this order.
const char* const officeTitleWords[] = {
    "Sav", "Open", "ткрытие ", "ткрыть ", "вление ", "вить ", "нение ", "бзор", "ставка", "вязать", "здание",
};

} // namespace

bool IsDialogClassName(const char* className)
{
    // The 9 is the length of the prefix "bosa_sdm_" and has to change with it.
    return std::strstr(className, "#32770") != nullptr || std::strncmp(className, "bosa_sdm_", 9) == 0;
}

bool IsDialogClass(uintptr_t window)
{
    return window && IsDialogClassName(WindowTreeSeam.Current().ClassName(window).c_str());
}

bool IsExplorerClassName(const char* className)
{
    return std::strcmp(className, "ExploreWClass") == 0 || std::strcmp(className, "CabinetWClass") == 0;
}

bool IsExplorerWindow(uintptr_t window)
{
    return window && IsExplorerClassName(WindowTreeSeam.Current().ClassName(window).c_str());
}

bool IsWindowOfClass(uintptr_t window, const char* className, bool visibleOnly)
{
    if (!window || !className)
        return false;
    WindowTree& tree = WindowTreeSeam.Current();
    if (std::strcmp(tree.ClassName(window).c_str(), className) != 0)
        return false;
    // The style bit, not the visibility of the ancestors: the dialog itself is still being shown.
    return !visibleOnly || (tree.Style(window) & wsVisible) != 0;
}

bool HasDirectChildOfClass(uintptr_t window, const char* className)
{
    if (!window)
        return false;
    // Hidden children count too, but grandchildren do not; HasFileDialogLayout relies on this to
    // look exactly one level into a nested dialog.
    for (uintptr_t child : WindowTreeSeam.Current().Children(window))
        if (IsWindowOfClass(child, className, false))
            return true;
    return false;
}

bool HasFileDialogLayout(uintptr_t window)
{
    if (!window)
        return false;
    WindowTree& tree = WindowTreeSeam.Current();
    // Turning child windows away keeps the nested dialog, which the last loop looks for, from
    // being taken for a file dialog itself.
    if (!tree.Exists(window) || (tree.Style(window) & wsChild))
        return false;
    const vWindowRect rect = tree.Rect(window);
    if (rect.Width() < 400 || rect.Height() < 250 || !Contains(tree.ClassName(window), "#32770"))
        return false;

    const std::vector<uintptr_t> children = tree.Children(window);
    // The first list view among the direct children decides, because both paths after it return.
    // The search in child dialogs is reached only when no direct child is a list view.
    for (size_t i = 0; i < children.size(); ++i) {
        if (!IsWindowOfClass(children[i], "SHELLDLL_DefView", false))
            continue;
        // The four controls that follow the list view in the standard dialog, in this order.
        if (i + 4 >= children.size())
            return false;
        // The bound check above makes next[0] to next[3] valid: a list view at index 2 needs at
        // least 7 children. The four must follow without a gap, so another child between them
        // fails the layout.
        const uintptr_t* next = &children[i + 1];
        return IsWindowOfClass(next[0], "Static", true) &&
               (IsWindowOfClass(next[1], "Edit", true) || IsWindowOfClass(next[1], "ComboBoxEx32", true)) &&
               IsWindowOfClass(next[2], "Static", true) && IsWindowOfClass(next[3], "ComboBox", true);
    }
    // Dialogs with a template of their own keep the standard dialog as a child.
    for (uintptr_t child : children)
        if (IsWindowOfClass(child, "#32770", false) && HasDirectChildOfClass(child, "SHELLDLL_DefView"))
            return true;
    return false;
}

bool HasFolderBrowserShape(uintptr_t window)
{
    if (!window)
        return false;
    const vWindowRect rect = WindowTreeSeam.Current().Rect(window);
    // The comparison is strict, so a square window fails, as does an empty rectangle.
    return rect.Width() < rect.Height() && HasDirectChildOfClass(window, "SysTreeView32");
}

OfficeDialogVerdict ClassifyOfficeDialog(uintptr_t window)
{
    if (!window)
        return OfficeDialogVerdict::notOffice;
    WindowTree& tree = WindowTreeSeam.Current();
    const AnsiString className = tree.ClassName(window);
    if (!Contains(className, "bosa_sdm"))
        return OfficeDialogVerdict::notOffice;
    const bool listed = IsListedOfficeClass(className);
    const uint32_t style = tree.Style(window);
    const uint32_t exStyle = tree.ExStyle(window);
    const vWindowRect rect = tree.Rect(window);
    // A listed class stands in for the sizing frame only; the modal frame and the size of at least
    // 600 by 350 are required of it as well.
    if (!((style & wsThickFrame) || listed) || !(exStyle & wsExDlgModalFrame) || (exStyle & 0x40000000u) ||
        rect.Width() < 600 || rect.Height() < 350)
        return OfficeDialogVerdict::notOffice;
    // From here on the window counts as Office-style, and its title only chooses between office
    // and askLauncher. An empty title contains none of the words and therefore goes to the
    // launcher.
    const AnsiString title = tree.Title(window);
    for (const char* word : officeTitleWords)
        if (Contains(title, word))
            return OfficeDialogVerdict::office;
    return OfficeDialogVerdict::askLauncher;
}
