// What the launcher's template editor decides without windows: the exchange between a detection
// template and the editor's texts (its rules as the rows of a three-column grid), the names it
// gives, and the changes of the template library with the user's consent.
//
// The editor's fields are the user's typing: every text reads, counts that are no numbers read as
// 0, and names become names of letters, digits and "_".
#pragma once

#include "hooklib/Detect.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The rules grid as text: row 0 the header ("Name", "Min count", "Max count"), then one row per
// rule (class, least and greatest count).
using vRuleRow = std::array<AnsiString, 3>;
using vRuleCells = std::vector<vRuleRow>;

// What the editor shows of a template.
struct vTemplateEditorText {
    AnsiString name;
    AnsiString titleMask;
    AnsiString appMask;
    AnsiString fileNameBoxes; // the file-name box specs, ";"-separated
    int32_t type = dtFileDialog;
    vRuleCells rules;
};

// The rules of the template as grid rows: the header, then one row per rule with its counts in
// decimal; a template without rules gets one empty row, so the grid always has a row to type in.
vRuleCells RulesToCells(const vDialogDetectorSet& detector);
// The template's rules replaced by the rows below the header whose class cell is not empty, in their
// order: the counts read with ReadSignedDecimal (the current count starts at the least), each rule
// named "odc1", "odc2", ... by the first number its rules do not use yet.
void CellsToRules(const vRuleCells& cells, vDialogDetectorSet& detector);

// Template and editor texts in either direction (toEditor: template to texts). Reading the editor
// leaves the template's class mask as it is; a type outside the three the editor offers (no item
// chosen) reads as an Open/Save template.
void ExchangeTemplate(vDialogDetectorSet& detector, vTemplateEditorText& text, bool toEditor);

// A count typed into the grid: blanks skipped, an optional sign, then the digits up to the first
// other character; no digits read as 0, a number beyond the 32-bit range as its nearest end.
int32_t ReadSignedDecimal(const AnsiString& text);

// The name under which a preset is added: CorrectObjectName of what was typed, "DialogPreset" when
// nothing is left.
AnsiString PresetNameOf(const AnsiString& typed);
// The name of a newly captured dialog: "FileOpenDialog1", "FileOpenDialog2", ..., the first that no
// template of the library has.
AnsiString CapturedTemplateName(FOBJLIST<vDialogDetectorSet>& library);
// Names beginning with "_" are the presets shipped with the program, which the editor neither
// overwrites nor deletes.
bool IsSystemPresetName(const AnsiString& name);

// The texts the editor shows. An empty caption makes the box show its own ("Warning", "Stop").
AnsiString AlreadyMatchedText(const AnsiString& templateName);
AnsiString ResetAppLabelText();
constexpr char cantModifySystemPreset[] = "Can`t modify system preset.";
constexpr char cantDeleteSystemPreset[] = "Can`t delete system preset.";
AnsiString OverwriteQuestion(const AnsiString& name);
AnsiString DeleteQuestion(const AnsiString& name);

// The user's answers to the editor's questions and the warnings it gives. The editor's window puts
// the system's message boxes behind it (a seam, Templatesform.h).
class TemplateMessages {
public:
    virtual ~TemplateMessages() = default;
    virtual bool AskYesNo(const AnsiString& text, const AnsiString& caption) = 0;
    virtual void Warn(const AnsiString& text, const AnsiString& caption) = 0;
};

// Adds the preset (already named by PresetNameOf) at the end of the library. A template of that name
// is replaced only with the user's yes, and the new one goes to the end (it is then tried last); a
// system preset is never replaced. True when the library changed; a preset not added is freed.
bool AddPresetToLibrary(FOBJLIST<vDialogDetectorSet>& library, std::unique_ptr<vDialogDetectorSet> preset,
                        TemplateMessages& messages);
// Deletes the library's template of that name with the user's yes; a system preset is refused with
// a warning, an empty name (nothing selected) asks nothing. True when the library changed.
bool DeletePresetFromLibrary(FOBJLIST<vDialogDetectorSet>& library, const AnsiString& name,
                             TemplateMessages& messages);

// The extra Office titles as the editor shows them (joined by ";"), and replaced by what was typed:
// split at ";" outside quotes, empty pieces kept, a trailing one too ("Save;Add;" gives three
// titles, the last empty). An empty text gives no title, as the template file reads it.
AnsiString OfficeTitlesText(FOBJLIST<kl>& titles);
void ApplyOfficeTitles(FOBJLIST<kl>& titles, const AnsiString& typed);

// The file-name box specs after one more drop of the picker on a control: the spec appended with ";"
// to what is there, unless the text is exactly that spec already.
AnsiString AppendClassSpec(const AnsiString& specs, const AnsiString& spec);
