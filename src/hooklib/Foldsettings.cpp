#include "hooklib/Foldsettings.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Recordlookup.h"

#include "kelmlib/base/Mime6.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

AnsiString IntText(int64_t n)
{
    return AnsiString(std::to_string(n));
}

AnsiString IntEntry(const char* key, int32_t n)
{
    return AnsiString(key) + "=" + IntText(n) + ";";
}

AnsiString BoolEntry(const char* key, bool value)
{
    return AnsiString(key) + "=" + BoolText(value) + ";";
}

// key='encoded';//copy and a line feed: the encoded form holds no quote, so any text is safe here.
AnsiString EncodedLine(const char* key, const AnsiString& text)
{
    return AnsiString(key) + "='" + EncodeMIMEStr(text) + "';//" + CommentCopy(text) + "\n";
}

AnsiString WideLine(const char* key, const WideString& text)
{
    return AnsiString(key) + "='" + WideStringToCodes(text) + "';//" + CommentCopy(text) + "\n";
}

// The skin name is stored between quotes as it is: a quote inside it would end the value early and
// leave the rest of the text inside an unclosed quote, a zero byte would end the text.
AnsiString StorableSkinName(const AnsiString& text)
{
    std::string s;
    for (char c : text.str())
        if (c != '\'' && c != '"' && c != '\0')
            s += c;
    return AnsiString(s);
}

int32_t IntValue(StructTXTReader& block, const char* key)
{
    return TextToInt(block.values.GetValue(key));
}

// Out-of-range geometry (thousandths of the screen) is put back where a dialog can be seen.
void RepairGeometry(int32_t& w, int32_t& h, int32_t& x, int32_t& y)
{
    if (w < 200 || w > 990)
        w = 600;
    if (h < 200 || h > 990)
        h = 500;
    if (y < 0 || y > 900)
        y = 500 - h / 2;
    if (x < 0 || x > 900)
        x = 500 - w / 2;
}

void ReadGlobalKeys(vDKCore& s, StructTXTReader& r)
{
    s.fdSizes.ReadFrom(r, "fdSizes");
    s.bdSizes.ReadFrom(r, "bdSizes");
    s.aPanelOpenedOS = ReadBoolDefault(r, "aPanelOpenedOS", false);
    s.aPanelOpenedWE = ReadBoolDefault(r, "aPanelOpenedWE", false);
    s.aPanelOpenedBFF = ReadBoolDefault(r, "aPanelOpenedBFF", false);
    s.aInfoOpenedOS = ReadBoolDefault(r, "aInfoOpenedOS", false);
    s.aInfoOpenedWE = ReadBoolDefault(r, "aInfoOpenedWE", false);
    s.aInfoOpenedBFF = ReadBoolDefault(r, "aInfoOpenedBFF", false);
    s.aPanelPageInd = IntValue(r, "aPanelPageInd");
    s.subMenuAtLeft = ReadBoolDefault(r, "subMenuAtLeft", true);
    s.isWhiteListActive = ReadBoolDefault(r, "isWhiteListActive", false);
    s.doNotCloseModeForOpenD = ReadBoolDefault(r, "doNotCloseModeForOpenD", false);
    s.doNotCloseModeForSaveD = ReadBoolDefault(r, "doNotCloseModeForSaveD", false);
    s.openTextMask = DecodeMIMEStr(r.values.GetValue("openTextMask"));
    s.saveTextMask = DecodeMIMEStr(r.values.GetValue("saveTextMask"));
    s.blAppL.ReadFrom(r, "blAppL", true);
    s.whAppL.ReadFrom(r, "whAppL", true);
    s.rcf.ReadFrom(r, "rcf", true);
    s.skinName = StorableSkinName(r.values.GetValue("skinName"));
    if (s.skinName.IsEmpty())
        s.skinName = "xpblue.skn";
}

// Takes the global keys of a dialog's returned text (read into back) into the settings. With the
// text the dialog was given (read into pushed), a key the dialog left as it was keeps the settings'
// value: it may have been changed here meanwhile. Lists take the dialog's additions and removals.
void TakeGlobalKeys(vDKCore& s, vDKCore& back, vDKCore* pushed)
{
    auto take = [&](auto member) {
        if (!pushed || back.*member != pushed->*member)
            s.*member = back.*member;
    };
    auto takeSizes = [&](vFoldSzSet vDKCore::*sizes) {
        vFoldSzSet& to = s.*sizes;
        vFoldSzSet& from = back.*sizes;
        vFoldSzSet* was = pushed ? &(pushed->*sizes) : nullptr;
        auto field = [&](auto member) {
            if (!was || from.*member != was->*member)
                to.*member = from.*member;
        };
        field(&vFoldSzSet::xPos);
        field(&vFoldSzSet::yPos);
        field(&vFoldSzSet::w);
        field(&vFoldSzSet::h);
        field(&vFoldSzSet::rememberSize);
        field(&vFoldSzSet::rememberPos);
    };
    auto takeList = [&](vRecentCollection vDKCore::*list, bool applyLimit) {
        if (pushed)
            MergeRecentChanges(s.*list, pushed->*list, back.*list, applyLimit);
        else
            (s.*list).Assign(back.*list);
    };
    takeSizes(&vDKCore::fdSizes);
    takeSizes(&vDKCore::bdSizes);
    take(&vDKCore::aPanelOpenedOS);
    take(&vDKCore::aPanelOpenedWE);
    take(&vDKCore::aPanelOpenedBFF);
    take(&vDKCore::aInfoOpenedOS);
    take(&vDKCore::aInfoOpenedWE);
    take(&vDKCore::aInfoOpenedBFF);
    take(&vDKCore::aPanelPageInd);
    take(&vDKCore::subMenuAtLeft);
    take(&vDKCore::isWhiteListActive);
    take(&vDKCore::doNotCloseModeForOpenD);
    take(&vDKCore::doNotCloseModeForSaveD);
    take(&vDKCore::openTextMask);
    take(&vDKCore::saveTextMask);
    // The application lists are the settings window's; the dialog's side only passes them on.
    takeList(&vDKCore::blAppL, false);
    takeList(&vDKCore::whAppL, false);
    takeList(&vDKCore::rcf, true);
    take(&vDKCore::skinName);
}

// Copies of the names and use counts, so that a list can be merged after it was read over.
struct SavedList {
    vRecentCollection copy;
    explicit SavedList(vRecentCollection& list)
    {
        copy.limit = list.limit;
        copy.Assign(list);
    }
};

AnsiString BuildSettingsText(vDKCore& s, vFoldDialog* filter)
{
    AnsiString text;
    for (FOBJLIST<vFoldApplication>::Node* n = s.applications.Head; n; n = n->Next)
        if (!filter || AppHasDialog(*n->Item, filter))
            text += GetAppText(*n->Item, filter) + ";\n";
    text += s.fdSizes.GetAsText("fdSizes") + "\n";
    text += s.bdSizes.GetAsText("bdSizes") + "\n";
    text += BoolEntry("aPanelOpenedOS", s.aPanelOpenedOS);
    text += BoolEntry("aPanelOpenedWE", s.aPanelOpenedWE);
    text += BoolEntry("aPanelOpenedBFF", s.aPanelOpenedBFF);
    text += BoolEntry("aInfoOpenedOS", s.aInfoOpenedOS);
    text += BoolEntry("aInfoOpenedWE", s.aInfoOpenedWE);
    text += BoolEntry("aInfoOpenedBFF", s.aInfoOpenedBFF);
    text += BoolEntry("subMenuAtLeft", s.subMenuAtLeft);
    text += BoolEntry("isWhiteListActive", s.isWhiteListActive);
    text += BoolEntry("doNotCloseModeForOpenD", s.doNotCloseModeForOpenD);
    text += BoolEntry("doNotCloseModeForSaveD", s.doNotCloseModeForSaveD);
    text += EncodedLine("openTextMask", s.openTextMask);
    text += EncodedLine("saveTextMask", s.saveTextMask);
    text += IntEntry("aPanelPageInd", s.aPanelPageInd);
    text += s.blAppL.GetAsText("blAppL", true) + ";";
    text += s.whAppL.GetAsText("whAppL", true) + ";";
    text += s.rcf.GetAsText("rcf", true) + "\n";
    text += "skinName='" + StorableSkinName(s.skinName) + "';";
    return text;
}

// Puts the lists' write limits back, however the one-application text was made.
class WriteLimitsReset {
public:
    explicit WriteLimitsReset(std::vector<vRecentCollection*>& lists) : lists_(lists) {}
    ~WriteLimitsReset()
    {
        for (vRecentCollection* list : lists_)
            list->writeLimit = -1;
    }

private:
    std::vector<vRecentCollection*>& lists_;
};

int32_t EntriesWritten(const vRecentCollection& list)
{
    return list.writeLimit >= 0 && list.writeLimit < list.items.Count ? list.writeLimit : list.items.Count;
}

} // namespace

// --- vFoldSettings ---

vFoldSettings::~vFoldSettings() {}

void vFoldSettings::ReadFoldFrom(StructTXTReader& block)
{
    restoreLastFolderType = int8_t(IntValue(block, "restoreLastFolderType"));
    restoreFocus = IsTrueText(block.values.GetValue("restoreFocus"));
    lastFolder = CodesToWideString(block.values.GetValue("lastFolder"));
    userDefFolder = CodesToWideString(block.values.GetValue("userDefFolder"));
    lastItem = CodesToWideString(block.values.GetValue("lastItem"));
    vViewSettings::ReadFrom(block, AnsiString());
}

AnsiString vFoldSettings::GetFoldAsText()
{
    AnsiString text = vViewSettings::GetAsText(AnsiString());
    text += IntEntry("restoreLastFolderType", restoreLastFolderType);
    text += BoolEntry("restoreFocus", restoreFocus);
    text += WideLine("lastFolder", lastFolder);
    text += WideLine("userDefFolder", userDefFolder);
    text += WideLine("lastItem", lastItem);
    return text;
}

// --- vFoldApplication ---

vFoldApplication::vFoldApplication(vDKCore* ownerCore) : owner(ownerCore) {}

vFoldApplication::~vFoldApplication() {}

// --- the settings text ---

bool AppHasDialog(vFoldApplication& app, vFoldDialog* dialog)
{
    for (FOBJLIST<vFoldDialog>::Node* n = app.dialogs.Head; n; n = n->Next)
        if (n->Item == dialog)
            return true;
    return false;
}

AnsiString GetAppText(vFoldApplication& app, vFoldDialog* filter)
{
    AnsiString text = "APP {\n";
    for (FOBJLIST<vFoldDialog>::Node* n = app.dialogs.Head; n; n = n->Next)
        if (!filter || n->Item == filter)
            text += n->Item->GetFoldAsText() + ";";
    text += EncodedLine("catName", app.catName);
    text += WideLine("applicationPathStr", app.applicationPath);
    text += IntEntry("activeGroup", app.activeGroup);
    text += IntEntry("wScreenPercFoldSize", app.wScreenPercFoldSize);
    text += IntEntry("hScreenPercFoldSize", app.hScreenPercFoldSize);
    text += IntEntry("xPosPerc", app.xPosPerc);
    text += IntEntry("yPosPerc", app.yPosPerc);
    text += IntEntry("wScreenPercFoldSizeFS", app.wScreenPercFoldSizeFS);
    text += IntEntry("hScreenPercFoldSizeFS", app.hScreenPercFoldSizeFS);
    text += IntEntry("xPosPercFS", app.xPosPercFS);
    text += IntEntry("yPosPercFS", app.yPosPercFS);
    text += BoolEntry("usePercentResize", app.usePercentResize);
    text += app.vFoldSettings::GetFoldAsText() + "\n";
    text += app.recentFolders.GetAsText("rec", true) + "\n";
    text += ";} " + app.Name + ";\n";
    return text;
}

void ReadAppBlock(vFoldApplication& app, StructTXTReader& block, vFoldDialog* filter,
                  vFoldApplication* pushedApp)
{
    OBJEQU_HOLDER& v = block.values;
    // A merge reads into the records of the window the text came from: their names and the
    // executable they stand for stay whatever the text says.
    if (!filter) {
        app.Name = RecordNameOf(block);
        app.applicationPath = CodesToWideString(v.GetValue("applicationPathStr"));
    }
    app.catName = DecodeMIMEStr(v.GetValue("catName"));
    if (app.catName.IsEmpty())
        app.catName = "Category0";
    app.activeGroup = IntValue(block, "activeGroup");
    app.wScreenPercFoldSizeFS = IntValue(block, "wScreenPercFoldSizeFS");
    app.hScreenPercFoldSizeFS = IntValue(block, "hScreenPercFoldSizeFS");
    app.yPosPercFS = IntValue(block, "yPosPercFS");
    app.xPosPercFS = IntValue(block, "xPosPercFS");
    app.wScreenPercFoldSize = IntValue(block, "wScreenPercFoldSize");
    app.hScreenPercFoldSize = IntValue(block, "hScreenPercFoldSize");
    app.yPosPerc = IntValue(block, "yPosPerc");
    app.xPosPerc = IntValue(block, "xPosPerc");
    app.usePercentResize = ReadBoolDefault(block, "usePercentResize", true);
    RepairGeometry(app.wScreenPercFoldSize, app.hScreenPercFoldSize, app.xPosPerc, app.yPosPerc);
    RepairGeometry(app.wScreenPercFoldSizeFS, app.hScreenPercFoldSizeFS, app.xPosPercFS, app.yPosPercFS);
    app.vFoldSettings::ReadFoldFrom(block);

    if (filter && pushedApp) {
        SavedList current(app.recentFolders);
        app.recentFolders.ReadFrom(block, "rec", true);
        SavedList back(app.recentFolders);
        app.recentFolders.Assign(current.copy);
        MergeRecentChanges(app.recentFolders, pushedApp->recentFolders, back.copy, true);
    } else {
        app.recentFolders.ReadFrom(block, "rec", true);
    }

    // The place root's own keys are not read from the APP block, only its places.
    BuildPlaceTree(app.placeRoot, block, -1);

    vRecordNames dialogNames("dlg", app.dialogs);
    for (FOBJLIST<StructTXTReader>::Node* c = block.children.Head; c; c = c->Next) {
        StructTXTReader& child = *c->Item;
        if (child.type != "OFDLG")
            continue;
        if (!filter) {
            auto dialog = std::make_unique<vFoldDialog>(&app);
            dialog->ReadFoldFrom(child);
            // Names are what the merge finds records by: a damaged file's empty or repeated one is
            // replaced by a new name.
            if (dialog->Name.IsEmpty() || dialogNames.Has(dialog->Name))
                dialog->Name = dialogNames.NextFree();
            dialogNames.Add(dialog->Name);
            app.dialogs.Add(dialog.release());
            continue;
        }
        // The text's one dialog block is the filter dialog's, whatever name it carries; the pushed
        // text's one dialog block is what it was given.
        vFoldDialog* dialog = filter;
        vFoldDialog* pushedDialog =
            pushedApp && pushedApp->dialogs.Head ? pushedApp->dialogs.Head->Item : nullptr;
        const AnsiString name = dialog->Name;
        const kl identity = dialog->dialogIdStr;
        auto readKeepingIdentity = [&] {
            dialog->ReadFoldFrom(child);
            dialog->Name = name;
            dialog->dialogIdStr = identity;
        };
        if (!pushedDialog) {
            readKeepingIdentity();
            return;
        }
        SavedList folders(dialog->recentFolders);
        SavedList files(dialog->recentFiles);
        readKeepingIdentity();
        SavedList backFolders(dialog->recentFolders);
        SavedList backFiles(dialog->recentFiles);
        dialog->recentFolders.Assign(folders.copy);
        dialog->recentFiles.Assign(files.copy);
        MergeRecentChanges(dialog->recentFolders, pushedDialog->recentFolders, backFolders.copy, true);
        MergeRecentChanges(dialog->recentFiles, pushedDialog->recentFiles, backFiles.copy, true);
        return;
    }
}

AnsiString GetSettingsText(vDKCore& settings, vFoldDialog* filter)
{
    if (!filter)
        return BuildSettingsText(settings, nullptr);

    // The one-application text must fit the shared block's area whole: a cut text would lose the
    // global keys at its end. Recent entries are what can be left out, the oldest first, from the
    // longest list; the application lists (the launcher's, which the dialog only passes on) next.
    std::vector<vRecentCollection*> recent{&settings.rcf};
    for (FOBJLIST<vFoldApplication>::Node* n = settings.applications.Head; n; n = n->Next)
        if (AppHasDialog(*n->Item, filter))
            recent.push_back(&n->Item->recentFolders);
    recent.push_back(&filter->recentFolders);
    recent.push_back(&filter->recentFiles);
    std::vector<vRecentCollection*> all = recent;
    all.push_back(&settings.blAppL);
    all.push_back(&settings.whAppL);
    WriteLimitsReset reset(all);

    for (;;) {
        AnsiString text = BuildSettingsText(settings, filter);
        if (text.Length() < AppSettingsTextSize - windowTagReserve)
            return text;
        vRecentCollection* longest = nullptr;
        for (vRecentCollection* list : recent)
            if (EntriesWritten(*list) > 0 && (!longest || EntriesWritten(*list) > EntriesWritten(*longest)))
                longest = list;
        if (longest) {
            longest->writeLimit = EntriesWritten(*longest) - 1;
            continue;
        }
        if (settings.blAppL.writeLimit != 0 || settings.whAppL.writeLimit != 0) {
            settings.blAppL.writeLimit = 0;
            settings.whAppL.writeLimit = 0;
            continue;
        }
        // Only texts of absurd size read from a damaged file get here; nothing that fits is left.
        return AnsiString();
    }
}

namespace {
AnsiString WindowTag(uintptr_t window)
{
    // Window handles are 32-bit values in either pointer width, as the block keeps them.
    return "//for " + IntText(int64_t(uint32_t(window))) + "\n";
}
} // namespace

AnsiString TagTextFor(uintptr_t window, const AnsiString& text)
{
    return WindowTag(window) + text;
}

bool TextIsFor(uintptr_t window, const AnsiString& text)
{
    if (!window)
        return false;
    const AnsiString tag = WindowTag(window);
    return text.Length() >= tag.Length() && std::memcmp(text.c_str(), tag.c_str(), size_t(tag.Length())) == 0;
}

bool ReadSettingsText(vDKCore& settings, const AnsiString& text, vFoldDialog* filter,
                      const AnsiString* pushedText)
{
    StructTXTReader reader;
    bool complete = reader.ParseText(text, true, false, true) == 0;
    ReadSettingsTree(settings, reader, filter, pushedText);
    return complete;
}

void ReadSettingsTree(vDKCore& settings, StructTXTReader& reader, vFoldDialog* filter,
                      const AnsiString* pushedText)
{
    if (!filter)
        settings.applications.Clear();

    std::unique_ptr<vDKCore> pushed;
    if (filter && pushedText) {
        pushed = std::make_unique<vDKCore>();
        ReadSettingsText(*pushed, *pushedText, nullptr);
    }

    // The names of the records read so far: a whole read starts from the emptied list.
    vRecordNames appNames("app");
    for (FOBJLIST<StructTXTReader>::Node* c = reader.children.Head; c; c = c->Next) {
        StructTXTReader& block = *c->Item;
        if (block.type != "APP")
            continue;
        if (!filter) {
            auto app = std::make_unique<vFoldApplication>(&settings);
            ReadAppBlock(*app, block, nullptr);
            if (app->Name.IsEmpty() || appNames.Has(app->Name))
                app->Name = appNames.NextFree();
            appNames.Add(app->Name);
            settings.applications.Add(app.release());
            continue;
        }
        // The text's one application block goes into the filter dialog's own application, whatever
        // name it carries (the text area is shared by every program, and a dialog may hand back a
        // text made for another one).
        vFoldApplication* app = filter->owner;
        if (!app || !AppHasDialog(*app, filter))
            break;
        vFoldApplication* pushedApp = nullptr;
        if (pushed)
            for (FOBJLIST<vFoldApplication>::Node* n = pushed->applications.Head; n && !pushedApp;
                 n = n->Next)
                pushedApp = n->Item;
        ReadAppBlock(*app, block, filter, pushedApp);
        break;
    }

    if (!filter) {
        ReadGlobalKeys(settings, reader);
    } else {
        vDKCore back;
        ReadGlobalKeys(back, reader);
        TakeGlobalKeys(settings, back, pushed.get());
    }
}

void MergeRecentChanges(vRecentCollection& list, vRecentCollection& pushed, vRecentCollection& returned,
                        bool applyLimit)
{
    std::vector<std::u16string> was;
    for (FOBJLIST<vOneDir>::Node* n = pushed.items.Head; n; n = n->Next)
        was.push_back(vRecentCollection::KeyOf(n->Item->name));
    std::vector<std::u16string> now;
    for (FOBJLIST<vOneDir>::Node* n = returned.items.Head; n; n = n->Next)
        now.push_back(vRecentCollection::KeyOf(n->Item->name));

    // The entries the dialog put in front (new ones, or old ones used again) are those before the
    // longest tail of the returned list that still stands in the pushed list in the same order.
    size_t front = now.size();
    size_t j = was.size();
    while (front > 0) {
        size_t k = j;
        while (k > 0 && was[k - 1] != now[front - 1])
            --k;
        if (k == 0)
            break;
        j = k - 1;
        --front;
    }
    std::unordered_set<std::u16string> removed(was.begin(), was.end());
    for (const std::u16string& key : now)
        removed.erase(key);
    std::unordered_set<std::u16string> inFront(now.begin(), now.begin() + std::ptrdiff_t(front));

    vRecentCollection merged;
    merged.limit = list.limit;
    FOBJLIST<vOneDir>::Node* r = returned.items.Head;
    for (size_t i = 0; i < front && r; ++i, r = r->Next) {
        auto* copy = new vOneDir(r->Item->name);
        copy->useCount = r->Item->useCount;
        merged.items.Add(copy);
    }
    for (FOBJLIST<vOneDir>::Node* n = list.items.Head; n; n = n->Next) {
        std::u16string key = vRecentCollection::KeyOf(n->Item->name);
        if (inFront.count(key) || removed.count(key))
            continue;
        auto* copy = new vOneDir(n->Item->name);
        copy->useCount = n->Item->useCount;
        merged.items.Add(copy);
    }
    if (applyLimit && list.limit >= 0 && merged.items.Count > list.limit)
        merged.items.DeleteRange(list.limit, merged.items.Count - 1);
    list.Assign(merged);
}
