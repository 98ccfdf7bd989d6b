/*
 * Moves a detection template to and from the plain texts of an editor, and changes the template
 * library after asking through TemplateMessages. ExchangeTemplate does both directions and leaves
 * the grid to RulesToCells and CellsToRules, which treat row 0 as a header. Typed counts pass
 * through ReadSignedDecimal, so no input makes the exchange fail. The library functions look
 * templates up by name, and the list's cursor left by that lookup decides what gets deleted.
 */
#include "hooklib/Templateedit.h"

#include "kelmlib/base/Objectname.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

AnsiString Decimal(int32_t n)
{
    return AnsiString(std::to_string(n));
}

// Deletes the first template of that name (FindByName leaves the list's cursor on it); false when
// there is none.
bool DeleteNamed(FOBJLIST<vDialogDetectorSet>& library, const AnsiString& name)
{
    if (!library.FindByName(name))
        return false;
    library.DeleteCurrent();
    return true;
}

} // namespace

vRuleCells RulesToCells(const vDialogDetectorSet& detector)
{
    vRuleCells cells;
    cells.push_back({AnsiString("Name"), AnsiString("Min count"), AnsiString("Max count")});
    for (auto* n = detector.rules.Head; n; n = n->Next)
        cells.push_back(
            {n->Item->className.ToAnsiString(), Decimal(n->Item->minCount), Decimal(n->Item->maxCount)});
    // A size below 2 means only the header is there. The blank row added here has an empty class
    // cell, so CellsToRules skips it and a template without rules stays without rules after a
    // round trip.
    if (cells.size() < 2)
        cells.push_back({});
    return cells;
}

void CellsToRules(const vRuleCells& cells, vDialogDetectorSet& detector)
{
    // The old rules go first, so the numbering of names starts afresh and cells without data rows
    // leave the template with no rules.
    detector.rules.Clear();
    for (size_t row = 1; row < cells.size(); ++row) {
        const vRuleRow& cell = cells[row];
        if (cell[0].IsEmpty())
            continue;
        auto rule = std::make_unique<vOneDetectClass>();
        rule->className = kl(cell[0]);
        rule->minCount = ReadSignedDecimal(cell[1]);
        rule->currentCount = rule->minCount;
        rule->maxCount = ReadSignedDecimal(cell[2]);
        // The name is chosen before the rule joins the list, so the rule is compared only with
        // those already added.
        rule->Name = GetUniqueNameInList("odc%d", detector.rules);
        detector.rules.Add(rule.get());
        // Ownership is given up only after Add has returned; if Add throws, the unique_ptr still
        // frees the rule.
        rule.release();
    }
}

void ExchangeTemplate(vDialogDetectorSet& detector, vTemplateEditorText& text, bool toEditor)
{
    if (toEditor) {
        text.name = detector.Name;
        text.titleMask = detector.titleMask.ToAnsiString();
        text.appMask = detector.appMask.ToAnsiString();
        text.fileNameBoxes = detector.editBoxClassName.ToAnsiString();
        text.type = detector.type;
        text.rules = RulesToCells(detector);
        return;
    }
    detector.Name = text.name;
    detector.titleMask = kl(text.titleMask);
    detector.appMask = kl(text.appMask);
    detector.editBoxClassName = kl(text.fileNameBoxes);
    // The test is a range check, so it relies on the dt constants lying in order from dtFileDialog
    // to dtNonStandard.
    detector.type = text.type >= dtFileDialog && text.type <= dtNonStandard ? text.type : dtFileDialog;
    CellsToRules(text.rules, detector);
}

int32_t ReadSignedDecimal(const AnsiString& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Accumulated in 64 bits and held at the first step past the 32-bit range, so a long run of
    // digits neither wraps nor costs more than one look at each.
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    // The limit is 2147483648, one more than the largest int32_t, because the negative end needs
    // that magnitude. "2147483648" therefore reads as 2147483647, while "-2147483648" reads
    // exactly. A value below the limit, times ten plus a digit, stays far inside 64 bits.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < limit)
            value = value * 10 + (*p - '0');
    if (value > limit)
        value = limit;
    if (negative)
        return int32_t(-value);
    return value >= limit ? std::numeric_limits<int32_t>::max() : int32_t(value);
}

AnsiString PresetNameOf(const AnsiString& typed)
{
    const AnsiString name = CorrectObjectName(kl(typed)).ToAnsiString();
    // The test is made on the corrected name, so typing that is not empty but loses all its
    // characters also gets the default.
    return name.IsEmpty() ? AnsiString("DialogPreset") : name;
}

AnsiString CapturedTemplateName(FOBJLIST<vDialogDetectorSet>& library)
{
    // Only proposes a name and adds nothing: a second call before the template is added gives the
    // same name again.
    return GetUniqueNameInList("FileOpenDialog%d", library);
}

bool IsSystemPresetName(const AnsiString& name)
{
    return !name.IsEmpty() && name.c_str()[0] == '_';
}

AnsiString AlreadyMatchedText(const AnsiString& templateName)
{
    return "This window is already matched with '" + templateName + "' template";
}

AnsiString ResetAppLabelText()
{
    return AnsiString("<- Drag and drop this image to the opened dialog box");
}

AnsiString OverwriteQuestion(const AnsiString& name)
{
    return "Template with name '" + name + "' already exists, overwrite ?";
}

AnsiString DeleteQuestion(const AnsiString& name)
{
    return "Delete preset '" + name + "' ?";
}

bool AddPresetToLibrary(FOBJLIST<vDialogDetectorSet>& library, std::unique_ptr<vDialogDetectorSet> preset,
                        TemplateMessages& messages)
{
    if (!preset)
        return false;
    if (library.FindByName(preset->Name)) {
        // The system name is tested only when the library already holds it; a new name beginning
        // with "_" is added without a question.
        if (IsSystemPresetName(preset->Name)) {
            messages.Warn(AnsiString(cantModifySystemPreset), AnsiString());
            return false;
        }
        if (!messages.AskYesNo(OverwriteQuestion(preset->Name), AnsiString()))
            return false;
        // The box ran a message loop: the template is looked up again, not left to the cursor.
        DeleteNamed(library, preset->Name);
    }
    library.Add(preset.get());
    // The library owns the preset from here on. On each earlier return the unique_ptr frees it.
    preset.release();
    return true;
}

bool DeletePresetFromLibrary(FOBJLIST<vDialogDetectorSet>& library, const AnsiString& name,
                             TemplateMessages& messages)
{
    if (name.IsEmpty())
        return false;
    if (IsSystemPresetName(name)) {
        messages.Warn(AnsiString(cantDeleteSystemPreset), AnsiString());
        return false;
    }
    if (!messages.AskYesNo(DeleteQuestion(name), AnsiString()))
        return false;
    // The lookup happens only after the user's yes, so a name the library does not hold is still
    // asked about and then gives false.
    return DeleteNamed(library, name);
}

AnsiString OfficeTitlesText(FOBJLIST<kl>& titles)
{
    return titles.Join(";");
}

void ApplyOfficeTitles(FOBJLIST<kl>& titles, const AnsiString& typed)
{
    // Cleared before the text is looked at, so an empty text leaves an empty list.
    titles.Clear();
    if (typed.IsEmpty())
        return;
    kl text(typed);
    text.SplitByStr(titles, ";", true, true);
}

AnsiString AppendClassSpec(const AnsiString& specs, const AnsiString& spec)
{
    // The whole text is compared, not its pieces: "A" with "A" stays "A", but "A;B" with "B"
    // becomes "A;B;B".
    if (specs == spec)
        return specs;
    return specs.IsEmpty() ? spec : specs + ";" + spec;
}
