// The workbook: its sheets in order with one active, the driver it lends, storage of all sheets in a
// file package, and the coupling with a workbook that lists its sheets. The workbook takes no lock of
// its own: its host holds the workbook's lock around what it forwards.
#include "kelmlib/grid/Vbook.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Packimage.h"
#include "kelmlib/package/Saveconfig.h"

#include "platform/Sync.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// ---- the lock ---------------------------------------------------------------------------------
// The counters count the holders and those on their way in; other threads change them at the same
// time, hence the interlocked steps.

vClassWithCriticalSection::vClassWithCriticalSection() : synchronizer(new vMREWSynchronizer) {}

vClassWithCriticalSection::~vClassWithCriticalSection()
{
    delete synchronizer;
    synchronizer = nullptr;
}

void vClassWithCriticalSection::BeginWrite()
{
    platform::AtomicIncrement(writeCount);
    synchronizer->BeginWrite();
}

void vClassWithCriticalSection::EndWrite()
{
    synchronizer->EndWrite();
    platform::AtomicDecrement(writeCount);
}

void vClassWithCriticalSection::BeginRead()
{
    platform::AtomicIncrement(readCount);
    synchronizer->BeginRead();
}

void vClassWithCriticalSection::EndRead()
{
    synchronizer->EndRead();
    platform::AtomicDecrement(readCount);
}

// ---- helpers ------------------------------------------------------------------------------------
namespace {

// The stored text of a cell, empty where the sheet has no such cell.
kl CellText(vCellEngine& sheet, int32_t col, int32_t row)
{
    if (col < 0 || row < 0 || col >= sheet.colCount || row >= sheet.rowCount)
        return kl();
    const kl* stored = sheet.StoredText(col, row);
    return stored ? *stored : kl();
}

bool SameText(const kl& a, const AnsiString& b)
{
    return a.ToAnsiString() == b;
}

// The word the default sheet names start with, in code page 1251.
constexpr const char* defaultSheetWord = "\xCB\xE8\xF1\xF2";

// The most sheets a stored workbook may name, and the most cells they may hold together (a few
// sheets at the largest size one sheet may take).
constexpr size_t maxStoredSheets = 1000;
constexpr int64_t maxStoredCells = 8000000;

// The sheets' names are stored as "sheetsList", joined by ";"; splitting gives back only names that
// are not empty and hold no ";", no quotation mark (" or ') and no zero. When a name is not of that
// kind, "sheetsNames" also holds every name in order, each as its length in decimal, a colon and its
// bytes, and "sheetsList" only the names it can carry, for readers that know no other list; a reader
// takes "sheetsNames" first.
constexpr const char* sheetsListName = "sheetsList";
constexpr const char* sheetsNamesName = "sheetsNames";

constexpr const char* ownEntryNames[] = {sheetsListName, sheetsNamesName};

bool Listable(const std::string& name)
{
    return !name.empty() && name.find_first_of(std::string_view(";\"'\0", 4)) == std::string::npos;
}

bool WriteSheetNames(FPACK& pack, const std::vector<std::string>& names)
{
    std::string list, coded;
    bool all = true;
    for (const std::string& name : names) {
        coded += std::to_string(name.size()) + ":" + name;
        if (!Listable(name)) {
            all = false;
            continue;
        }
        list += (list.empty() ? "" : ";") + name;
    }
    bool ok = WriteTextObject(pack, sheetsListName, AnsiString(list));
    if (!all)
        ok = WriteTextObject(pack, sheetsNamesName, AnsiString(coded)) && ok;
    else if (pack.GetNumObjectByName(sheetsNamesName) >= 0)
        ok = pack.DeleteObject(sheetsNamesName) && ok;
    return ok;
}

// The names of "sheetsNames" when the package has it, else those of "sheetsList" (empty pieces
// dropped). False when "sheetsNames" is damaged or unreadable.
bool ReadSheetNames(FPACK& pack, std::vector<std::string>& names)
{
    const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName(sheetsNamesName);
    if (!record) {
        kl text = pack.GetStringValue(sheetsListName, nullptr, false);
        FOBJLIST<kl> pieces;
        if (text.count > 1)
            text.Split(pieces, ';', false);
        for (auto* node = pieces.Head; node; node = node->Next)
            if (node->Item && node->Item->count > 1)
                names.emplace_back(node->Item->data);
        return true;
    }
    // Read as a block no larger than the record's stored bytes can give: its size field comes from
    // the file.
    TMEM block(-1);
    if (!pack.GetObjBody(sheetsNamesName, &block))
        return false;
    const std::string body = block.data && block.size > 0
                                 ? std::string(reinterpret_cast<const char*>(block.data), size_t(block.size))
                                 : std::string();
    for (size_t at = 0; at < body.size();) {
        const size_t colon = body.find(':', at);
        if (colon == std::string::npos || colon == at || colon - at > 9)
            return false;
        size_t length = 0;
        for (size_t k = at; k < colon; ++k) {
            if (body[k] < '0' || body[k] > '9')
                return false;
            length = length * 10 + size_t(body[k] - '0');
        }
        if (length > body.size() - colon - 1)
            return false;
        names.push_back(body.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    return true;
}

} // namespace

// ---- construction ---------------------------------------------------------------------------------

vBookEngine::vBookEngine()
{
    images = NewBookImageSource();
    driver = NewBookDriver();
    driver->Common = &commonSet;
    driver->ImageSource = images;
}

vBookEngine::~vBookEngine()
{
    // A lister and the workbook it lists forget each other, whichever goes first.
    if (sheetLister && sheetLister->listedBook == this)
        sheetLister->listedBook = nullptr;
    if (listedBook && listedBook->sheetLister == this)
        listedBook->sheetLister = nullptr;
    sheetLister = nullptr;
    listedBook = nullptr;
    // The sheets only borrow the driver: they forget it before it goes.
    for (auto* node = sheets.Head; node; node = node->Next)
        if (node->Item && !node->Item->OwnsDriver && node->Item->Driver == driver)
            node->Item->Driver = nullptr;
    delete images;
    images = nullptr;
    if (driver)
        driver->ImageSource = nullptr;
    delete driver;
    driver = nullptr;
    activeSheet = nullptr;
    // The members go in the order of the workbook's teardown: the active name, the named objects,
    // the sheets, the canvas set, then the lock.
}

bool vBookEngine::OwnEntryName(const AnsiString& name)
{
    const std::string_view wanted(name.c_str(), size_t(name.Length()));
    for (const char* own : ownEntryNames)
        if (wanted == own)
            return true;
    return false;
}

// ---- the list of sheets ---------------------------------------------------------------------------

vCellEngine* vBookEngine::FindSheet(const kl& name)
{
    const AnsiString wanted = name.ToAnsiString();
    for (auto* node = sheets.Head; node; node = node->Next)
        if (node->Item && node->Item->Name == wanted)
            return node->Item;
    return nullptr;
}

namespace {

// The node of the first sheet of that name and its position; null and -1 when there is none.
FOBJLIST<vCellEngine>::Node* FindSheetNode(FOBJLIST<vCellEngine>& sheets, const AnsiString& name,
                                           int32_t& position)
{
    position = 0;
    for (auto* node = sheets.Head; node; node = node->Next, ++position)
        if (node->Item && node->Item->Name == name)
            return node;
    position = -1;
    return nullptr;
}

// Unlinks and deletes the sheet of the node; the active sheet and the driver forget it.
void DeleteSheetNode(vBookEngine& book, FOBJLIST<vCellEngine>::Node* node)
{
    vCellEngine* sheet = node->Item;
    if (book.activeSheet == sheet)
        book.activeSheet = nullptr;
    if (book.driver && book.driver->AttachedEngine == sheet)
        book.driver->AttachedEngine = nullptr;
    book.sheets.Current = node;
    book.sheets.DeleteCurrent();
}

// A new sheet of the workbook, not yet in its list. A sheet made to be loaded gets the host's
// informed object only when it joins the list, so the host is not asked about the cells it loads.
std::unique_ptr<vCellEngine> NewSheet(vBookEngine& book, const AnsiString& name, bool withHost = true)
{
    auto made = std::make_unique<vCellEngine>();
    made->Name = name;
    made->editSettings = book.editSettings;
    if (withHost)
        made->SetInformedObject(book.informedObject);
    return made;
}

// CreateSheet's steps. search: look for a sheet of the name first (the caller may know there is
// none); checkLister: bring the lister up to date at the end (a caller adding many sheets does it
// once afterwards); prepared: the sheet to add when one is added (a new one is made without it).
vCellEngine* AddSheet(vBookEngine& book, const AnsiString& name, bool activate, bool quietLister,
                      bool insertAfterActive, bool replaceExisting, bool search, bool checkLister,
                      std::unique_ptr<vCellEngine> prepared = nullptr)
{
    int32_t position = -1;
    auto* existing = search ? FindSheetNode(book.sheets, name, position) : nullptr;
    if (existing && replaceExisting) {
        DeleteSheetNode(book, existing);
        existing = nullptr;
    }
    vCellEngine* sheet = existing ? existing->Item : nullptr;
    if (!sheet) {
        std::unique_ptr<vCellEngine> made = prepared ? std::move(prepared) : NewSheet(book, name);
        made->SetInformedObject(book.informedObject);
        made->workbook = &book;
        sheet = made.get();
        int32_t activePosition = -1;
        if (insertAfterActive)
            FindSheetNode(book.sheets, book.activeName.ToAnsiString(), activePosition);
        if (activePosition >= 0)
            book.sheets.AddAfter(made.release(), activePosition);
        else
            book.sheets.Add(made.release());
    }
    if (book.sheets.Count == 1)
        activate = true;

    // The sheet is made active for a moment, so that it gets the driver, the size and a legal scroll
    // origin even when it does not stay active. It is the first sheet of its name, so the look-up by
    // name would find it.
    const kl remembered = book.activeName;
    book.activeName = name;
    book.activeSheet = sheet;
    book.ApplyProperty(true);
    if (!activate) {
        book.activeName = remembered;
        book.activeSheet = book.FindSheet(book.activeName);
    } else {
        sheet->Invalidate();
    }
    if (checkLister)
        book.CheckBookProp(quietLister);

    if (vVariableValueSourcer* host = book.informedObject) {
        host->SendCommandArg(VCN_SHEETCREATED, sheet);
        host->SendCommandArg(VCN_CHANGED, sheet);
        if (activate)
            host->SendCommandArg(VCN_PAGECHANGED, sheet);
    }
    return sheet;
}

} // namespace

vCellEngine* vBookEngine::CreateSheet(const AnsiString& name, bool activate, bool quietLister,
                                      bool insertAfterActive, bool replaceExisting)
{
    if (!vCellEngine::StorableName(name, &nameRefusal))
        return nullptr;
    return AddSheet(*this, name, activate, quietLister, insertAfterActive, replaceExisting, true, true);
}

vCellEngine* vBookEngine::CreateSheetCopy(const AnsiString& name, bool activate, bool quietLister,
                                          bool insertAfterActive, bool replaceExisting)
{
    // Nothing to copy, or a name no stored sheet can carry (with the objects the copy takes along,
    // whose entries under it must be no other sheet's): nothing is made and nothing changes.
    if (!vCellEngine::StorableName(name, &nameRefusal) || !activeSheet ||
        !activeSheet->StorableUnder(name, &nameRefusal))
        return nullptr;
    FPACK pack;
    pack.UseMemoryFile();
    if (!pack.Open("sheetcopy", nullptr, 10000, false))
        return nullptr;
    {
        // The stored objects carry the new name; the source gets its own back on every way out.
        vCellEngine* source = activeSheet;
        const AnsiString own = source->Name;
        struct NameBack {
            vCellEngine* sheet;
            const AnsiString& name;
            ~NameBack() { sheet->Name = name; }
        } back{source, own};
        source->Name = name;
        if (!source->SaveTo(pack, true))
            return nullptr;
    }
    // A sheet of the name that stays takes the copy in (cells its host refuses are reported as a
    // failed copy); otherwise the copy is made whole before it joins the list. A copy that does not
    // load changes nothing.
    vCellEngine* existing = replaceExisting ? nullptr : FindSheet(name);
    std::unique_ptr<vCellEngine> copy;
    if (existing) {
        if (!existing->LoadFrom(pack, true))
            return nullptr;
    } else {
        copy = NewSheet(*this, name, false);
        if (!copy->LoadFrom(pack, true))
            return nullptr;
    }
    return AddSheet(*this, name, activate, quietLister, insertAfterActive, replaceExisting, true, true,
                    std::move(copy));
}

void vBookEngine::DeleteSheet(const kl& name)
{
    if (sheets.Count == 1)
        return;
    const AnsiString wanted = (name.count > 1 ? name : activeName).ToAnsiString();
    int32_t position = -1;
    auto* node = FindSheetNode(sheets, wanted, position);
    if (!node)
        return;
    if (informedObject) {
        informedObject->IntArgs[0] = position;
        informedObject->IntArgs[1] = 0;
        informedObject->SendCommandArg(VCN_SHEETDELETED, this);
        informedObject->SendCommandArg(VCN_CHANGED, this);
    }
    DeleteSheetNode(*this, node);

    vCellEngine* next = sheets.GetAt(position > 0 ? position - 1 : 0);
    // Notify is true (allowed) for a sheet without an informed object.
    if (next && (!activeSheet || activeSheet->Notify(VCN_PAGECHANGING))) {
        activeName = next->Name;
        activeSheet = FindSheet(activeName);
        if (sheetLister)
            ForceSelectedInSheetLister(activeName.ToAnsiString());
        if (activeSheet)
            activeSheet->Notify(VCN_PAGECHANGED);
    }
    CheckBookProp(false);
    if (activeSheet)
        activeSheet->Invalidate();
}

kl vBookEngine::GetUniqueSheetName()
{
    // The names are gathered once, so that the search costs one look-up per candidate.
    std::unordered_set<std::string> taken;
    for (auto* node = sheets.Head; node; node = node->Next)
        if (node->Item)
            taken.insert(node->Item->Name.c_str());
    for (int32_t n = sheets.Count; n < 65535; ++n) {
        kl candidate;
        candidate.Printf("%s%d", defaultSheetWord, n);
        if (!taken.count(candidate.data))
            return candidate;
    }
    return kl();
}

// ---- the active sheet -----------------------------------------------------------------------------

void vBookEngine::ApplyProperty(bool full)
{
    vCellEngine* sheet = activeSheet;
    if (!sheet)
        return;
    sheet->DeleteCanvas();
    sheet->Driver = driver;
    sheet->OwnsDriver = false;
    if (driver)
        driver->AttachedEngine = sheet;
    sheet->SetVisualSize(width, height);
    if (!full || !driver || !driver->CheckWinHandle())
        return;
    if (sheet->firstCellX < sheet->fixXCount)
        sheet->firstCellX = sheet->fixXCount;
    if (sheet->firstCellY < sheet->fixYCount)
        sheet->firstCellY = sheet->fixYCount;
    sheet->DetectNotHiddenX(sheet->firstCellX, false);
    sheet->DetectNotHiddenY(sheet->firstCellY, false);
    if (sheet->firstCellY >= sheet->rowCount)
        sheet->firstCellY = sheet->rowCount - 1;
    if (sheet->firstCellX >= sheet->colCount)
        sheet->firstCellX = sheet->colCount - 1;
    sheet->SetLeftNumerate(sheet->leftNumerate, 0);
    sheet->SetTopNumerate(sheet->topNumerate, 0);
}

void vBookEngine::Paint()
{
    vCellEngine* sheet = activeSheet;
    // Without a host to name the window nothing is painted.
    if (!sheet || !informedObject)
        return;
    sheet->SetInformedObject(informedObject);
    vGridPaintBracket bracket(*sheet);
    if (!bracket.opened())
        return;
    sheet->PaintCells(false, false, false);
    sheet->AfterPaintCells();
}

void vBookEngine::SizeChanged(int32_t newWidth, int32_t newHeight)
{
    width = newWidth;
    height = newHeight;
    for (auto* node = sheets.Head; node; node = node->Next)
        if (node->Item)
            node->Item->SetVisualSize(width, height);
}

// ---- storage --------------------------------------------------------------------------------------

bool vBookEngine::SaveTo(FPACK& pack, bool flag)
{
    if (!pack.IsOpen())
        return false;
    // The new content is made whole in a memory copy of the package, which then takes the package's
    // place in one step: a save that fails on the way leaves the workbook the package held.
    vPackageImage image;
    if (!image.Copy(pack)) {
        ++pack.Failures;
        return false;
    }
    FPACK& copy = image.pack;
    const uint32_t failuresBefore = copy.Failures;
    bool ok = copy.DeleteObjects("*", false);
    std::vector<std::string> names;
    for (auto* node = sheets.Head; node; node = node->Next)
        if (node->Item) {
            ok = node->Item->SaveTo(copy, flag) && ok;
            names.emplace_back(node->Item->Name.c_str(), size_t(node->Item->Name.Length()));
        }
    ok = WriteSheetNames(copy, names) && ok;
    if (ok && copy.Failures == failuresBefore && image.PutInPlaceOf(pack))
        return true;
    // Counted on the package, for callers that compare its failures before and after.
    ++pack.Failures;
    return false;
}

bool vBookEngine::LoadFrom(FPACK& pack, bool flag)
{
    if (!pack.IsOpen())
        return false;
    const uint32_t failuresBefore = pack.Failures;
    std::vector<std::string> stored;
    if (!ReadSheetNames(pack, stored) || pack.Failures != failuresBefore)
        return false;
    // A name given twice is loaded once, at its first place; a list without names changes nothing.
    std::vector<AnsiString> names;
    std::unordered_set<std::string> seen;
    for (const std::string& name : stored)
        if (seen.insert(name).second)
            names.emplace_back(name);
    if (names.empty())
        return true;
    if (names.size() > maxStoredSheets)
        return false;
    // A stored name no sheet can be stored under (from another writer) refuses the workbook whole;
    // names stored before the limit of given names are read as they were.
    for (const AnsiString& name : names)
        if (!vCellEngine::StorableName(name, &nameRefusal, true))
            return false;

    // Every sheet is loaded before the workbook changes: one that fails leaves the workbook as it was.
    std::vector<std::unique_ptr<vCellEngine>> loaded;
    loaded.reserve(names.size());
    int64_t cells = 0;
    for (const AnsiString& name : names) {
        loaded.push_back(NewSheet(*this, name, false));
        vCellEngine& sheet = *loaded.back();
        if (!sheet.LoadFrom(pack, flag))
            return false;
        cells += int64_t(sheet.rowCount) * sheet.colCount;
        if (cells > maxStoredCells)
            return false;
    }

    activeSheet = nullptr;
    activeName = kl();
    if (driver)
        driver->AttachedEngine = nullptr;
    sheets.Clear();
    // The names are distinct and the list starts empty: no sheet needs looking for, and the lister is
    // brought up to date once, after the last sheet. The first sheet becomes active.
    for (std::unique_ptr<vCellEngine>& sheet : loaded) {
        const AnsiString name = sheet->Name;
        AddSheet(*this, name, false, false, false, true, false, false, std::move(sheet));
    }
    CheckBookProp(false);
    if (activeSheet)
        activeSheet->Invalidate();
    return true;
}

// ---- the sheet lister ------------------------------------------------------------------------------

void vBookEngine::CheckBookProp(bool quiet)
{
    if (activeSheet) {
        activeSheet->SetInformedObject(informedObject);
        activeSheet->book = this;
    }

    // This workbook lists another one's sheets: the name under the current cell picks its sheet.
    if (listedBook && activeSheet) {
        vCellEngine* lister = activeSheet;
        if (lister->CursorPos.x < lister->fixXCount)
            lister->CursorPos.x = lister->fixXCount;
        if (lister->CursorPos.y < lister->fixYCount)
            lister->CursorPos.y = lister->fixYCount;
        const kl chosen = CellText(*lister, lister->CursorPos.x, lister->CursorPos.y);
        vBookEngine* listed = listedBook;
        if (!SameText(chosen, listed->activeName.ToAnsiString()) && listed->FindSheet(chosen)) {
            vCellEngine* leaving = listed->activeSheet;
            const bool allowed = !leaving || leaving->Notify(VCN_PAGECHANGING);
            if (allowed) {
                listed->activeName = chosen;
                listed->activeSheet = listed->FindSheet(listed->activeName);
                if (listed->sheetLister)
                    listed->ForceSelectedInSheetLister(chosen.ToAnsiString());
                if (vCellEngine* shown = listed->activeSheet) {
                    shown->Notify(VCN_PAGECHANGED);
                    shown->DoAutocorrectCellsSize();
                }
                listed->CheckBookProp(false);
                if (listed->activeSheet)
                    listed->activeSheet->Invalidate();
            }
        }
    }

    // Another workbook lists this one's sheets: its row 0 shows their names, its current cell the
    // active one.
    if (sheetLister) {
        vCellEngine* list = sheetLister->activeSheet;
        if (!list)
            list = sheetLister->CreateSheet("SheetList1", false, false, false, true);
        if (!list)
            return;
        bool changed = false;
        const int32_t n = sheets.Count;
        if (int64_t(list->colCount) - list->fixXCount != n) {
            list->SetGridSize(int32_t(int64_t(n) + list->fixXCount), list->rowCount);
            list->ForceSheetSelLine();
            changed = true;
        }
        int64_t col = list->fixXCount;
        for (auto* node = sheets.Head; node; node = node->Next, ++col) {
            vCellEngine* sheet = node->Item;
            if (!sheet || col > INT32_MAX)
                break;
            const int32_t c = int32_t(col);
            if (!(CellText(*list, c, 0).ToAnsiString() == sheet->Name)) {
                if (c >= 0 && c < list->colCount && list->rowCount > 0)
                    if (kl* stored = list->StoredText(c, 0))
                        *stored = sheet->Name;
                changed = true;
            }
            if (activeName.ToAnsiString() == sheet->Name &&
                (list->CursorPos.x != c || list->CursorPos.y != 0)) {
                list->CursorPos.x = c;
                list->CursorPos.y = 0;
                changed = true;
            }
        }
        if (changed && !quiet) {
            list->DoAutocorrectCellsSize();
            list->Invalidate();
        }
    }
}

void vBookEngine::ForceSelectedInSheetLister(const AnsiString& name)
{
    if (!sheetLister || !sheetLister->activeSheet)
        return;
    vCellEngine* list = sheetLister->activeSheet;
    bool moved = false;
    int64_t col = list->fixXCount;
    for (int32_t i = 0; i < sheets.Count && col <= INT32_MAX; ++i, ++col) {
        const int32_t c = int32_t(col);
        if (!(CellText(*list, c, 0).ToAnsiString() == name))
            continue;
        if (list->CursorPos.x != c || list->CursorPos.y != 0) {
            list->CursorPos.x = c;
            list->CursorPos.y = 0;
            moved = true;
        }
        break;
    }
    if (moved) {
        list->DoAutocorrectCellsSize();
        list->Invalidate();
    }
}

// ---- named rows -----------------------------------------------------------------------------------

void vBookEngine::RefreshRowByVName(const kl& rowName, const kl& values, bool firstOnly)
{
    vCellEngine* sheet = activeSheet;
    if (!sheet)
        return;
    const AnsiString wanted = rowName.ToAnsiString();
    for (int32_t r = 0; r < sheet->rowCount; ++r) {
        const bool named = r < sheet->rowNames.count;
        if (!(named ? sheet->rowNames.ItemAt(r) == wanted : wanted.IsEmpty()))
            continue;
        sheet->SetRowValues(r, 0, values, true, ';');
        if (sheet->colCount > 0) {
            const vRect<int32_t> row{0, r, sheet->colCount - 1, r};
            sheet->redrawRects.Add(row);
            auto list = std::make_unique<ObjArray<vRect<int32_t>>>();
            list->Add(row);
            sheet->detect.rectLists.Add(list.release());
            sheet->FillSelectionsDifferences(false, false, true);
            sheet->detect.ClearRectLists();
        }
        if (firstOnly)
            break;
    }
}

// ---- identification texts ---------------------------------------------------------------------------

int32_t vCustomHolder::compoCreatCounter = 0;

IDSTR::IDSTR(double value) : id(value), counter(vCustomHolder::compoCreatCounter) {}

AnsiString vCustomHolder::GetIDAsString(const AnsiString& sep)
{
    return DoubleToStrAsIs(idRecord.id, 15) + sep + IntToAnsiStr(idRecord.counter) + sep +
           IntToAnsiStr(idRecord.reserved);
}
