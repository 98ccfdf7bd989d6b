#include "hooklib/Detect.h"

#include "hooklib/Detectmatch.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Safesave.h"
#include "hooklib/Settingsfile.h"

#include "kelmlib/base/Mime6.h"
#include "kelmlib/base/Structtxt.h"

#include <cstdio>
#include <string>

namespace {

AnsiString IntText(int32_t n)
{
    return AnsiString(std::to_string(n));
}

// Class names, file-name box specs and the extra titles are written as they are, between quotes. A
// quote character in one (a class can be registered under any name) would end the value early and
// spoil the rest of the file, so quotes, and a backslash before "x" that the reader would take for an
// escape, are written as the \xHH escapes the reader decodes. Ordinary texts come out unchanged.
AnsiString PlainValue(const kl& value)
{
    const std::string text = value.ToAnsiString().str();
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\'' || c == '"' || (c == '\\' && i + 1 < text.size() && text[i + 1] == 'x')) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
            out += escape;
        } else {
            out += c;
        }
    }
    return AnsiString(out);
}

// The name after the block's closing brace, cleaned as record names are (RecordNameOf): a quote,
// slash, brace, separator or blank in it would open a quoted part or a comment or end the block's
// names early, and take the templates after it along. A name of nothing but such characters would leave
// the block without a name, and the reader drops such a block: it becomes "dds".
AnsiString StorableTemplateName(const AnsiString& name)
{
    StructTXTReader block;
    block.Name = name;
    AnsiString storable = RecordNameOf(block);
    return storable.IsEmpty() ? AnsiString("dds") : storable;
}

kl Value(StructTXTReader& block, const char* key)
{
    return kl(block.values.GetValue(key));
}

// Every save writes the extra titles' entry, last, at the text's top level, and always has: a text
// without it was not written as a template file (a stray file, "A", blanks) or lost its end, and a
// file without check lines has nothing else to tell it by.
bool HoldsOfficeTitles(StructTXTReader& tree)
{
    tree.values.GetValue("addOffStrs");
    return tree.values.lastEntry != nullptr;
}

} // namespace

vOneDetectClass::~vOneDetectClass() {}

vDialogDetectorSet::~vDialogDetectorSet() {}

FOBJLIST<vDialogDetectorSet>& DetectTemplates(vDKCore& settings)
{
    return settings.templates;
}

// --- The file ---

bool LoadDetectFile(vDKCore& settings, const AnsiString& path)
{
    const SafeLoadSource source = LoadDetectFileSource(settings, path);
    return source == SafeLoadSource::file || source == SafeLoadSource::backup;
}

SafeLoadSource LoadDetectFileSource(vDKCore& settings, const AnsiString& path)
{
    try {
        const AnsiString name = path.IsEmpty() ? settings.templatesFile : path;
        if (name.IsEmpty())
            return SafeLoadSource::missing;
        // A damaged file (too large, cut off, check lines broken, zero bytes, or without the entry
        // every save writes) is refused like an empty one, and its ".bak" copy is taken in its place.
        // A read that fails half-way leaves no part of the text: the templates and titles are emptied,
        // and the text counts as refused.
        auto takes = [&settings](const AnsiString& content) {
            StructTXTReader tree;
            if (!ParseSettingsText(content, tree) || !HoldsOfficeTitles(tree))
                return false;
            try {
                ReadDetectTree(settings, tree);
                SafeLoadFaultPoint(SafeLoadStep::model);
            } catch (...) {
                DetectTemplates(settings).Clear();
                settings.addOffStrs.Clear();
                throw;
            }
            return true;
        };
        AnsiString text;
        const SafeLoadSource source = LoadFileSafely(name, text, takes);
        SafeLoadFaultPoint(SafeLoadStep::finish);
        return source;
    } catch (...) {
        return SafeLoadSource::none;
    }
}

bool SaveDetectFile(vDKCore& settings, const AnsiString& path)
{
    return SaveDetectFileReporting(settings, path).Saved();
}

SafeSaveResult SaveDetectFileReporting(vDKCore& settings, const AnsiString& path)
{
    const AnsiString name = path.IsEmpty() ? settings.templatesFile : path;
    return SaveFileReporting(name, GetDetectText(settings));
}

bool LoadDetectFileOrShipped(vDKCore& settings, const AnsiString& programFolder, AnsiString& notice)
{
    notice = AnsiString();
    if (LoadDetectFileSource(settings, AnsiString()) != SafeLoadSource::none)
        return true;
    // The shipped file is read through the same load: a damaged one is refused just the same.
    const AnsiString shipped = programFolder + "\\detect.set";
    const SafeLoadSource source = LoadDetectFileSource(settings, shipped);
    if (source != SafeLoadSource::file && source != SafeLoadSource::backup)
        return false;
    notice =
        AnsiString("The template file \"") + settings.templatesFile +
        "\" is damaged and has no copy that could be read: the templates shipped with Quillvane are used "
        "instead, and the file is left as it is. To replace it, open the templates editor, adjust the "
        "templates and close it: the damaged file is then kept as \"" +
        SafeSaveBadName(settings.templatesFile) + "\".";
    return true;
}

// --- Reading ---

void ReadDetectText(vDKCore& settings, const AnsiString& text)
{
    StructTXTReader reader;
    reader.ParseText(text, true, false, true);
    ReadDetectTree(settings, reader);
}

void ReadDetectTree(vDKCore& settings, StructTXTReader& reader)
{
    FOBJLIST<vDialogDetectorSet>& templates = DetectTemplates(settings);
    templates.Clear();

    settings.addOffStrs.Clear();
    kl titles(reader.values.GetValue("addOffStrs"));
    // No entry (or an empty one) holds no title; otherwise every piece counts, a trailing empty one
    // too.
    if (titles.count > 1)
        titles.SplitByStr(settings.addOffStrs, ";", true, true);

    for (auto* n = reader.children.Head; n; n = n->Next) {
        if (n->Item->type != "DDS")
            continue;
        auto detector = std::make_unique<vDialogDetectorSet>();
        ReadDetectorSet(*detector, *n->Item);
        templates.Add(detector.get());
        detector.release();
    }
}

void ReadDetectorSet(vDialogDetectorSet& detector, StructTXTReader& block)
{
    detector.Name = block.Name;
    detector.titleMask = kl(DecodeMIMEStr(block.values.GetValue("titleMask")));
    detector.className = Value(block, "className");
    detector.appMask = kl(DecodeMIMEStr(block.values.GetValue("appMask")));
    detector.editBoxClassName = Value(block, "editBoxClassName");
    detector.type = TextToInt(block.values.GetValue("type"));
    for (auto* n = block.children.Head; n; n = n->Next) {
        if (n->Item->type != "ODC")
            continue;
        auto rule = std::make_unique<vOneDetectClass>();
        ReadDetectClass(*rule, *n->Item);
        detector.rules.Add(rule.get());
        rule.release();
    }
}

void ReadDetectClass(vOneDetectClass& rule, StructTXTReader& block)
{
    rule.Name = block.Name;
    rule.className = Value(block, "className");
    rule.minCount = TextToInt(block.values.GetValue("minCount"));
    rule.maxCount = TextToInt(block.values.GetValue("maxCount"));
}

// --- Writing ---

AnsiString GetDetectText(vDKCore& settings)
{
    AnsiString text;
    FOBJLIST<vDialogDetectorSet>& templates = DetectTemplates(settings);
    for (auto* n = templates.Head; n; n = n->Next)
        text += GetDetectorSetText(*n->Item) + "\n";
    // The titles are users' texts: a quote in one would end the entry early.
    text += "addOffStrs=\"" + PlainValue(kl(settings.addOffStrs.Join(";"))) + "\";";
    return text;
}

AnsiString GetDetectorSetText(vDialogDetectorSet& detector)
{
    AnsiString text = "DDS {\n";
    for (auto* n = detector.rules.Head; n; n = n->Next)
        text += "   " + GetDetectClassText(*n->Item) + "\n";
    text += "type='" + IntText(detector.type) + "';\n";
    const AnsiString title = detector.titleMask.ToAnsiString();
    text += "titleMask='" + EncodeMIMEStr(title) + "';//" + CommentCopy(title) + "\n";
    // No line end after the class: the executable mask follows on the same line.
    text += "className='" + PlainValue(detector.className) + "';";
    const AnsiString app = detector.appMask.ToAnsiString();
    text += "appMask='" + EncodeMIMEStr(app) + "';//" + CommentCopy(app) + "\n";
    text += "editBoxClassName='" + PlainValue(detector.editBoxClassName) + "';//\n";
    text += ";} " + StorableTemplateName(detector.Name) + ";\n";
    return text;
}

AnsiString GetDetectClassText(vOneDetectClass& rule)
{
    return "ODC {\nclassName='" + PlainValue(rule.className) + "';\nminCount='" + IntText(rule.minCount) +
           "';\nmaxCount='" + IntText(rule.maxCount) + "';\n;} " + rule.Name + ";\n";
}

// --- Capture ---

void FillDetectorSetFromWindow(vDialogDetectorSet& detector, uintptr_t window)
{
    detector.rules.Clear();
    WindowTree& tree = WindowTreeSeam.Current();
    if (!window || !tree.Exists(window)) {
        detector.titleMask = kl("");
        detector.className = kl("");
        return;
    }
    detector.titleMask = kl(tree.Title(window) + "*");
    detector.className = kl(tree.ClassName(window));
    detector.appMask = kl(tree.ExeName(window));
    for (uintptr_t child : tree.Descendants(window))
        AddChildWindowRule(child, detector);
    // The matcher counts a window for every rule whose class its class begins with ("ComboBox"
    // counts the ComboBoxEx32 windows too). Counted only by equal classes, a template made from a
    // dialog with both would not recognise that very dialog, so the bounds are the matcher's count.
    for (auto* n = detector.rules.Head; n; n = n->Next) {
        CountMatchingChildren(*n->Item, window);
        n->Item->minCount = n->Item->currentCount;
        n->Item->maxCount = n->Item->currentCount;
    }
}

bool AddChildWindowRule(uintptr_t window, vDialogDetectorSet& detector)
{
    WindowTree& tree = WindowTreeSeam.Current();
    if (!tree.Visible(window))
        return true;
    const AnsiString className = tree.ClassName(window);
    for (auto* n = detector.rules.Head; n; n = n->Next)
        if (n->Item->className.ToAnsiString() == className) {
            ++n->Item->minCount;
            ++n->Item->maxCount;
            return true;
        }
    auto rule = std::make_unique<vOneDetectClass>();
    rule->className = kl(className);
    rule->Name = GetUniqueNameInList("odc%d", detector.rules);
    detector.rules.Add(rule.get());
    rule.release();
    return true;
}

uintptr_t FindDialogAncestor(uintptr_t window)
{
    WindowTree& tree = WindowTreeSeam.Current();
    // Windows nest a few levels; the bound only guards against a parent chain that never ends.
    for (int depth = 0; window && depth < WindowTreeMaxWindows; ++depth) {
        if (tree.ClassName(window) == "#32770")
            return window;
        window = tree.Parent(window);
    }
    return 0;
}
