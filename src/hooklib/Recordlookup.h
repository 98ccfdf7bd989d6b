// Which application and dialog records a window belongs to. The application is told by the base
// name of its executable, lower-cased; the dialog, within it, by its lower-cased title. Records are
// made on first sight and named "app%d" and "dlg%d" with the smallest free number. The launcher and
// the dialog's process compute the same identity for a window, so their records meet by name.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"
#include "kelmlib/base/kl.h"

#include <cstdint>
#include <string>
#include <unordered_set>

class vDKCore;
class vFoldApplication;
class vFoldDialog;

// The window's dialog record: found by its window handle, else by executable and title, else made
// (with its application record when that is new too). Never null for a settings object.
vFoldDialog* FindOrCreateDialogRecord(vDKCore* settings, uintptr_t window);
// The first dialog record, over the applications and their dialogs in list order, that holds the
// window handle; null when none does.
vFoldDialog* FindDialogRecordByWindow(vDKCore* settings, uintptr_t window);
vFoldDialog* FindAppDialogByWindow(vFoldApplication* application, uintptr_t window);
// The application's dialog record whose identity is exactly the text; made and appended when none.
vFoldDialog* FindOrCreateDialogById(vFoldApplication* application, const kl& identity);
// The first application record whose applicationPath is exactly the text; null when none.
vFoldApplication* FindApplicationByPath(vDKCore* settings, const WideString& applicationPath);

// Removes the window application's dialog record of that name, and the application record when it
// is left without dialog records. False when the window's application has no record.
bool ForgetDialogRecord(vDKCore* settings, uintptr_t window, const AnsiString& dialogRecordName);

// The identity text of a window's dialog: its lower-cased title. The application's is the
// lower-cased base name of its executable (ExeBaseNameLowerW of Exename.h).
kl DialogIdentity(const AnsiString& title);

// The names of one list of records while it is filled (the application records of a loaded text, or
// the dialog records of one application), kept in a hash set: a name is checked, and the next free
// name given, without a walk over the list for every record read. NextFree gives what
// GetUniqueNameInList(prefix + "%d", list) gives for a list holding the names added so far; as names
// are only added, the smallest free number only grows, so a whole load costs time in proportion to
// its records.
class vRecordNames {
public:
    explicit vRecordNames(const char* prefix) : prefix_(prefix) {}
    // Starts from the names a list already holds.
    template <class List>
    vRecordNames(const char* prefix, List& list) : prefix_(prefix)
    {
        for (auto* n = list.Head; n; n = n->Next)
            Add(n->Item->Name);
    }

    bool Has(const AnsiString& name) const { return names_.count(name.str()) != 0; }
    void Add(const AnsiString& name) { names_.insert(name.str()); }
    // prefix followed by the smallest positive number whose name is not taken.
    AnsiString NextFree();

private:
    std::string prefix_;
    std::unordered_set<std::string> names_;
    int64_t lowest_ = 1; // no number below is free
};
