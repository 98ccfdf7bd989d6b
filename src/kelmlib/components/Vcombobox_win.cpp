/*
 * Keeps a combo box's items in step with a folder of preset files and moves file contents between
 * that folder and the host. A reload rebuilds the items from the folder's listing; a pick reads
 * the chosen file and hands its bytes over; a button click checks the name, asks the host, touches
 * the file and reloads when the list may have changed. Picks and clicks share the last seen index,
 * which tells a new pick from typing. The first reload has to come before a save or delete,
 * because it settles the folder.
 */
#include "kelmlib/components/Vcombobox_win.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vclutil_win.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/components/Vclutil.h"

#include "classlib/core/FileSys.h"
#include "classlib/win/Published.h"
#include "platform/Fileio.h"
#include "platform/Filemove.h"

#include <cstring>
#include <string>

namespace {

// The program's executable with its folder.
AnsiString ProgramFileName()
{
    // GetModuleFileNameA returns the full buffer size when the name was cut off, so only a result
    // below size is a whole path. The tries run 260, 520 and on to 33280; the next doubling,
    // 66560, passes the limit.
    for (DWORD size = MAX_PATH; size <= 65536; size *= 2) {
        std::string name(size, '\0');
        const DWORD got = GetModuleFileNameA(nullptr, name.data(), size);
        if (got == 0)
            return AnsiString();
        if (got < size)
            return AnsiString(name.substr(0, got).c_str());
    }
    return AnsiString();
}

// A preset's name must name a file inside the preset folder.
bool IsPresetName(const AnsiString& name)
{
    const std::string text = name.c_str();
    return !text.empty() && text.find_first_of("\\/:") == std::string::npos &&
           text.find("..") == std::string::npos;
}

// A file's name without its extension, the part from its last dot: a name without a dot stays whole
// and a name with several dots keeps all but the last part, so that the item names its file again.
AnsiString NameWithoutExtension(const AnsiString& fileName)
{
    const std::string& name = fileName.str();
    return AnsiString(name.substr(0, name.rfind('.')));
}

void RefuseName(const AnsiString& name)
{
    StopMessage("Недопустимое имя набора '" + name + "': в имени не может быть \\, /, : и ..");
}

// The whole file; empty when it cannot be read.
void ReadPreset(const AnsiString& fileName, CHARARRAY& body)
{
    TMEM file(-1);
    if (!file.LoadFrom(fileName, false) || file.size <= 0)
        return;
    body.SetSize(file.size);
    std::memcpy(body.data, file.data, size_t(file.size));
}

} // namespace

TVComboBox::TVComboBox(TComponent* owner)
    : TCustomComboBox(owner), resorter_(std::make_unique<vDirResorter>())
{
    resorter_->Mask = kl("*.*");
}

TVComboBox::~TVComboBox()
{
    // The buttons outlive the box: they get their own handlers back, not ones that reach it.
    SetSaveButton(nullptr);
    SetDeleteButton(nullptr);
    SetBkImage(nullptr);
}

void TVComboBox::AttachButton(TSpeedButton*& button, TSpeedButton* value, TNotifyEvent& saved,
                              void (TVComboBox::*press)(TObject*))
{
    if (value == button)
        return;
    if (button) {
        button->OnClick = saved;
        button->RemoveFreeNotification(this);
    }
    saved = nullptr;
    button = value;
    if (!value)
        return;
    // The earlier handler is taken before the box's own is put in: the other way round the box
    // would save its own handler and each click would call itself without end.
    saved = value->OnClick;
    value->OnClick = [this, press](TObject* sender) { (this->*press)(sender); };
    value->FreeNotification(this);
}

void TVComboBox::SetSaveButton(TSpeedButton* const& value)
{
    AttachButton(saveButton_, value, savedSaveClick_, &TVComboBox::hSavePress);
}

void TVComboBox::SetDeleteButton(TSpeedButton* const& value)
{
    AttachButton(deleteButton_, value, savedDeleteClick_, &TVComboBox::hDeletePress);
}

void TVComboBox::SetBkImage(TImage* const& value)
{
    if (value == bkImage_)
        return;
    if (bkImage_)
        bkImage_->RemoveFreeNotification(this);
    bkImage_ = value;
    if (value)
        value->FreeNotification(this);
    Invalidate();
}

void TVComboBox::Notification(TComponent* component, TOperation operation)
{
    TCustomComboBox::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    // The button is being destroyed, so its handler is not given back as AttachButton would do;
    // the kept copy is dropped with the pointer.
    if (component == saveButton_) {
        saveButton_ = nullptr;
        savedSaveClick_ = nullptr;
    }
    if (component == deleteButton_) {
        deleteButton_ = nullptr;
        savedDeleteClick_ = nullptr;
    }
    if (component == bkImage_)
        bkImage_ = nullptr;
}

AnsiString TVComboBox::GetCurrentObjectName()
{
    return GetText();
}

AnsiString TVComboBox::CurrentName(bool& isNew)
{
    AnsiString name = GetComboBoxText(this);
    isNew = name.IsEmpty();
    return isNew ? GetText() : name;
}

AnsiString TVComboBox::GetCurrentFileName(bool& isNew)
{
    const AnsiString name = CurrentName(isNew);
    // Folder "C:\P\" or "C:\P", name "a" and extension ".txt" give "C:\P\a.txt"; the extension
    // brings its own dot.
    return DeleteLastPathDelimiters(PresetFolder) + "\\" + name + FilesExtension;
}

void TVComboBox::ReloadItems()
{
    resorter_->FileList.Clear();
    resorter_->SortList.Clear();
    resorter_->LostList.Clear();
    if (PresetFolder.IsEmpty())
        PresetFolder = GetFilePathPart(ProgramFileName(), 0) + "\\Presets";
    // AnsiString counts from 1, so index Length() is the last character. The backslash is cut and
    // put back below, which leaves both "C:\P" and "C:\P\" as "C:\P\".
    if (!PresetFolder.IsEmpty() && PresetFolder[PresetFolder.Length()] == '\\')
        PresetFolder.SetLength(PresetFolder.Length() - 1);
    PresetFolder += "\\";
    resorter_->Resort(PresetFolder + SortListFileName, true);

    // Read before Items->Clear(), which takes the selection with it.
    const int index = ItemIndex;
    const AnsiString name = GetCurrentObjectName();
    Items->Clear();
    for (auto* node = resorter_->SortList.Head; node; node = node->Next)
        Items->Add(NameWithoutExtension(node->Item->Name));
    // When the name is gone, the old position is used: after deleting item 2 of five, the former
    // item 3 stands at 2 and is picked. With nothing picked before, the first item is taken.
    if (!SelectComboBoxText(name, this))
        ItemIndex = index == -1 ? 0 : index;
}

void TVComboBox::EnableSaveButton(bool enabled)
{
    if (saveButton_)
        saveButton_->Enabled = enabled;
}

void TVComboBox::Change()
{
    const int index = ItemIndex;
    // Index -1 means typed text, an unchanged index no new pick. lastIndex_ starts at -2, which no
    // index equals, so a first pick of item 0 still loads.
    if (index == -1 || index == lastIndex_) {
        EnableSaveButton(true);
    } else {
        // Called before the file name is built, so a folder or extension the host sets here
        // already counts for this load.
        if (OnObjectSelected)
            OnObjectSelected(this);
        bool isNew = false;
        const AnsiString fileName = GetCurrentFileName(isNew);
        if (OnLoadObjectBody && !isNew) {
            CHARARRAY body;
            ReadPreset(fileName, body);
            OnLoadObjectBody(this, body);
        }
        EnableSaveButton(false);
    }
    // Typing stores -1 here, so picking preset 3, typing and picking 3 again loads it again.
    // ItemIndex is read afresh because the host's handlers may have moved it.
    lastIndex_ = ItemIndex;
    TCustomComboBox::Change();
}

bool TVComboBox::WritePreset(const AnsiString& fileName, const CHARARRAY& body)
{
    // A read-only preset stays as it is (Wine's replacing move would take it).
    const DWORD attributes = GetFileAttributesA(fileName.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the read-only bit too, so a file that does not
    // exist yet must be ruled out first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // Beside the preset, under a name the folder's listing passes over.
    const std::string& path = fileName.str();
    const size_t name = path.find_last_of('\\') + 1; // 0 without a folder
    // "C:\P\a.txt" is written as "C:\P\#a.txt.new".
    const AnsiString temporary(path.substr(0, name) + "#" + path.substr(name) + ".new");
    // The move is tried only after the body was written, so a failed write does not reach the old
    // preset; after either failure the new file is removed.
    if (body.SaveToFile(temporary, 0) && platform::MoveReplacing(temporary.c_str(), fileName.c_str()))
        return true;
    platform::RemoveFile(temporary.c_str());
    return false;
}

bool TVComboBox::MayTouch(const TVComboFileEvent& event, AnsiString& fileName, bool& isNew)
{
    const AnsiString name = CurrentName(isNew);
    fileName = GetCurrentFileName(isNew);
    // Before the first reload there is no folder yet: the name would stand at the drive's root.
    if (PresetFolder.IsEmpty())
        return false;
    if (!IsPresetName(name)) {
        RefuseName(name);
        return false;
    }
    // Without a handler the action is allowed. The host may also change fileName, and the caller
    // then uses the path left there.
    bool allow = true;
    if (event)
        event(this, fileName, allow);
    return allow;
}

void TVComboBox::hSavePress(TObject*)
{
    bool isNew = false;
    AnsiString fileName;
    // OnSave runs whether or not ManageFiles is set: a host that stores presets itself can do it
    // there, and the button is then disabled below as after a normal save.
    bool allow = MayTouch(OnSave, fileName, isNew);
    bool saved = true;
    if (allow && ManageFiles && OnReturnFileBodyToSave) {
        CHARARRAY body;
        OnReturnFileBodyToSave(this, body);
        if (isNew && FileExists(fileName) && !AskYesNo(GetText() + " уже существует, обновить ?", "Stop"))
            allow = false;
        // An empty body leaves the file as it is.
        if (allow && body.count > 0) {
            saved = WritePreset(fileName, body);
            if (!saved)
                StopMessage("Не удалось записать '" + fileName + "': файл остался прежним");
        }
        // A failed save keeps the typed name in the box: a reload would pick another preset there,
        // which the next click would overwrite.
        if (allow && isNew && saved)
            ReloadItems();
    }
    if (allow && saved)
        EnableSaveButton(false);
    // A reload may have moved the selection; storing it keeps the next Change from taking it for a
    // new pick.
    lastIndex_ = ItemIndex;
    if (savedSaveClick_)
        savedSaveClick_(saveButton_);
}

void TVComboBox::hDeletePress(TObject*)
{
    bool isNew = false;
    AnsiString fileName;
    if (MayTouch(OnDelete, fileName, isNew) && ManageFiles) {
        if (!AskDeleteFile || AskYesNo("Удалить '" + GetCurrentObjectName() + "' ?", "Stop")) {
            // The reload reads the folder again, so a file that could not be removed comes back as
            // an item.
            platform::RemoveFile(fileName.c_str());
            ReloadItems();
        }
    }
    lastIndex_ = ItemIndex;
    if (savedDeleteClick_)
        savedDeleteClick_(deleteButton_);
}

void TVComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    if (OnDrawItem) {
        TCustomComboBox::DrawItem(Index, Rect, State);
        return;
    }
    TGraphic* picture = bkImage_ ? static_cast<TGraphic*>(bkImage_->Picture->Graphic) : nullptr;
    if (picture) {
        Canvas->Draw(0, 0, picture);
        // A clear brush leaves the picture visible around the letters, where TextOutA would
        // otherwise fill the text's background.
        Canvas->Brush->Style = bsClear;
    } else {
        Canvas->FillRect(Rect);
    }
    if (Index >= 0 && Index < Items->Count)
        Canvas->TextOutA(Rect.left + 2, Rect.top, Items->Get(Index));
}

void TVComboBox::PaintMessage(TMessage& message)
{
    if (message.Msg == WM_ERASEBKGND) {
        message.Result = 1;
        return;
    }
    TCustomComboBox::PaintMessage(message);
}

const TPublishedTable& TVComboBox::ClassPublished()
{
    using P = TPublish<TVComboBox>;
    // The defaults repeat the field initialisers in the header and have to change together with
    // them.
    static const TPublishedProp props[] = {
        P::Ref<&TVComboBox::GetSaveButton>("SaveButton"),
        P::Ref<&TVComboBox::GetDeleteButton>("DeleteButton"),
        P::Str<[](TVComboBox& c) { return c.SortListFileName; },
               [](TVComboBox& c, const AnsiString& v) { c.SortListFileName = v; }>("SortListFileName")
            .Default("list.lst"),
        P::Str<[](TVComboBox& c) { return c.FilesExtension; },
               [](TVComboBox& c, const AnsiString& v) { c.FilesExtension = v; }>("FilesExtension")
            .Default(""),
        P::Bool<[](TVComboBox& c) { return c.ManageFiles; },
                [](TVComboBox& c, bool v) { c.ManageFiles = v; }>("ManageFiles")
            .Default(true),
        P::Bool<[](TVComboBox& c) { return c.AskDeleteFile; },
                [](TVComboBox& c, bool v) { c.AskDeleteFile = v; }>("AskDeleteFile")
            .Default(true),
        P::Ref<&TVComboBox::GetBkImage>("BkImage"),
    };
    static const TPublishedTable table{"TVComboBox", &TCustomComboBox::ClassPublished, props};
    return table;
}

namespace Vcombobox {

void Register()
{
    RegisterComponents("Kelm", {"TVComboBox"});
}

} // namespace Vcombobox
