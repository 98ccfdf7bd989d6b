// Detection templates: which dialog windows get the panel. A template names a title mask, a window
// class mask, a mask for the executable of the window's process and rules on how many visible
// child windows of given classes the dialog holds. The launcher's settings object keeps them in list
// order, read from and written to the template file "detect.set", which also carries the extra
// Office dialog titles ("addOffStrs").
//
// The template file is outside input: any text reads without failing, unknown blocks and keys are
// ignored, absent keys give empty texts and zero counts; the file's load refuses a damaged file whole.
#pragma once

#include "hooklib/Safesave.h"
#include "hooklib/Windowtree.h"

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class StructTXTReader;
class vDKCore;

// Template types; the matcher answers the dialog kind type + 1.
enum : int32_t {
    dtFileDialog = 0,   // Open or Save dialog
    dtBrowseFolder = 1, // Browse-for-folder dialog
    dtNonStandard = 2,  // any other dialog that gets the panel
};

// One child-window rule: the dialog holds minCount to maxCount visible descendant windows whose
// class is className or begins with it.
class vOneDetectClass : public vNamedObject {
public:
    vWindowRect lastWindowRect; // the dialog's screen rectangle at the last count
    kl className;
    int32_t currentCount = 1; // the last count
    int32_t minCount = 1;
    int32_t maxCount = 1;

    vOneDetectClass() {}
    ~vOneDetectClass() override;
};

class vDialogDetectorSet : public vNamedObject {
public:
    // Names beginning with "_" are the system presets, which the editor keeps as they are.
    int32_t type = dtFileDialog;
    kl titleMask;        // '*' and '?', case-sensitive; empty matches every title
    kl className;        // the same for the window class
    kl appMask;          // the same for the executable's lower-cased base name
    kl editBoxClassName; // the file-name box: "prev,class,next" specs separated by ";"
    FOBJLIST<vOneDetectClass> rules;

    vDialogDetectorSet() {}
    ~vDialogDetectorSet() override;
};

// The templates of a settings object, in the order they are tried.
FOBJLIST<vDialogDetectorSet>& DetectTemplates(vDKCore& settings);

// Reads the template file (an empty path: the object's templatesFile) and replaces the templates and
// extra Office titles with what it holds. A file is taken whole or not at all: within the size bound,
// check lines whole, parsing with every block closed, and holding the "addOffStrs" entry at its top
// level as every save writes it (the one sign of a file written before the check lines existed). A
// missing, empty or refused file (with no usable ".bak" copy) leaves them as they were; a read that
// failed half-way leaves none. False when nothing was read. Never throws.
bool LoadDetectFile(vDKCore& settings, const AnsiString& path);
// The same load, telling where the text came from: file or backup when one was read; missing when
// neither the file nor its ".bak" copy exists (or there is no path); none when one of them exists
// and nothing was taken from it (refused, or the read failed): what is saved then must not replace
// the user's file.
SafeLoadSource LoadDetectFileSource(vDKCore& settings, const AnsiString& path);
// Writes the template text through the safe save, with its check lines: the previous file stays as
// the ".bak" copy. False when the file could not be written and verified; it then holds its previous
// content.
bool SaveDetectFile(vDKCore& settings, const AnsiString& path);
SafeSaveResult SaveDetectFileReporting(vDKCore& settings, const AnsiString& path);
// The object's template file (templatesFile) read as LoadDetectFileSource reads it; when it exists and
// neither it nor its ".bak" copy is taken, the templates the program ships (programFolder\detect.set)
// are read instead, so that the common dialogs are still recognised. The user's file stays as it is:
// the next save of the templates keeps it aside as ".bad" first. notice then holds the words for the
// user (the file, that the shipped templates are used, and the way out); else it is emptied. False
// when the templates in the object must not be saved over the user's file: it was refused and no
// shipped file could be read in its place.
bool LoadDetectFileOrShipped(vDKCore& settings, const AnsiString& programFolder, AnsiString& notice);

// Replaces the templates (the "DDS" blocks, in text order) and the extra Office titles.
void ReadDetectText(vDKCore& settings, const AnsiString& text);
// The same for a text already parsed into reader.
void ReadDetectTree(vDKCore& settings, StructTXTReader& reader);
void ReadDetectorSet(vDialogDetectorSet& detector, StructTXTReader& block);
void ReadDetectClass(vOneDetectClass& rule, StructTXTReader& block);

// The whole file text: every template's block, then the extra titles. A template's name is written
// cleaned as record names are (RecordNameOf), "dds" when nothing of it is left.
AnsiString GetDetectText(vDKCore& settings);
AnsiString GetDetectorSetText(vDialogDetectorSet& detector);
AnsiString GetDetectClassText(vOneDetectClass& rule);

// Makes the template describe a live dialog: its title followed by "*", its class, its executable and
// one rule per visible descendant class, whose bounds are the number of windows the matcher counts for
// it now, so that the template recognises the dialog it was made from. The name and type stay;
// without a window the title and class masks become empty and the executable mask stays.
void FillDetectorSetFromWindow(vDialogDetectorSet& detector, uintptr_t window);
// One descendant window of FillDetectorSetFromWindow: a visible one adds a rule for its class or
// raises the counts of the rule that has it. Always continues (true).
bool AddChildWindowRule(uintptr_t window, vDialogDetectorSet& detector);

// The window itself or its nearest ancestor whose class is exactly "#32770"; 0 when none.
uintptr_t FindDialogAncestor(uintptr_t window);
