// A combo box of named presets kept as files in one folder: the list shows the folder's files (without
// their extension) in the order of an order file, picking one hands its body to the host, and two
// speed buttons save the host's body under the typed or picked name and delete the picked preset.
#pragma once

#include "classlib/win/Buttons.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/StdCtrls.h"
#include "kelmlib/base/Varray.h"

#include <functional>
#include <memory>

class vDirResorter;

// The library's growable array of characters.
using CHARARRAY = vArray<char>;

// Before a preset file is written or deleted; clearing allow cancels it.
using TVComboFileEvent = std::function<void(TObject* Sender, AnsiString& fileName, bool& allow)>;
// A preset's body: handed to the host when a preset is picked, asked of it when one is saved.
using TVComboBodyEvent = std::function<void(TObject* Sender, CHARARRAY& body)>;

class TVComboBox : public TCustomComboBox {
public:
    explicit TVComboBox(TComponent* owner);
    ~TVComboBox() override;

    const char* ClassName() const override { return "TVComboBox"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // The buttons whose clicks save the current preset and delete the picked one. An attached button
    // runs its own earlier OnClick after the box's; detaching it gives that handler back.
    TSpeedButton* GetSaveButton() const { return saveButton_; }
    void SetSaveButton(TSpeedButton* const& value);
    TSpeedButton* GetDeleteButton() const { return deleteButton_; }
    void SetDeleteButton(TSpeedButton* const& value);
    TProperty<TVComboBox, TSpeedButton*, &TVComboBox::GetSaveButton, &TVComboBox::SetSaveButton> SaveButton{
        this};
    TProperty<TVComboBox, TSpeedButton*, &TVComboBox::GetDeleteButton, &TVComboBox::SetDeleteButton>
        DeleteButton{this};
    // Drawn behind the items of an owner-drawn box at the canvas's origin; none to start with.
    TImage* GetBkImage() const { return bkImage_; }
    void SetBkImage(TImage* const& value);
    TProperty<TVComboBox, TImage*, &TVComboBox::GetBkImage, &TVComboBox::SetBkImage> BkImage{this};

    // The presets' folder: empty until the first ReloadItems, which makes it the folder Presets of
    // the program's folder; ReloadItems keeps it with one trailing backslash.
    AnsiString PresetFolder;
    // The name of the order file inside the preset folder.
    AnsiString SortListFileName = "list.lst";
    // Appended to a preset's name (with its dot) to make its file name; empty to start with.
    AnsiString FilesExtension;
    // The box writes and deletes the preset files itself.
    bool ManageFiles = true;
    // Asks before deleting a preset's file.
    bool AskDeleteFile = true;

    TVComboFileEvent OnSave;
    TVComboFileEvent OnDelete;
    // Another stored preset was picked.
    TNotifyEvent OnObjectSelected;
    // Receives the picked preset's file contents.
    TVComboBodyEvent OnLoadObjectBody;
    // Gives the contents to save.
    TVComboBodyEvent OnReturnFileBodyToSave;

    // Lists the preset folder's files in their order and picks again the name that was in the box
    // ("_first" and "_last" pick the first and the last preset).
    void ReloadItems();
    // The text in the box, picked or typed.
    AnsiString GetCurrentObjectName();
    // The file of the picked preset; with none picked, of the typed name (isNew then set).
    AnsiString GetCurrentFileName(bool& isNew);

    // The clicks of the attached buttons.
    void hSavePress(TObject* Sender);
    void hDeletePress(TObject* Sender);

protected:
    // Another preset picked loads it and disables the save button; typing enables it.
    void Change() override;
    // Without OnDrawItem: BkImage (or the brush) behind the item's text.
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
    void Notification(TComponent* component, TOperation operation) override;
    // WM_ERASEBKGND is answered without erasing.
    void PaintMessage(TMessage& message) override;
    // Writes the body through a new file that then replaces the old; false when it could not.
    virtual bool WritePreset(const AnsiString& fileName, const CHARARRAY& body);

private:
    std::unique_ptr<vDirResorter> resorter_;
    TSpeedButton* saveButton_ = nullptr;
    TSpeedButton* deleteButton_ = nullptr;
    TImage* bkImage_ = nullptr;
    TNotifyEvent savedSaveClick_;
    TNotifyEvent savedDeleteClick_;
    int lastIndex_ = -2; // ItemIndex at the last change

    void AttachButton(TSpeedButton*& button, TSpeedButton* value, TNotifyEvent& saved,
                      void (TVComboBox::*press)(TObject*));
    void EnableSaveButton(bool enabled);
    // The picked item's text; with none picked, the typed text (isNew then set).
    AnsiString CurrentName(bool& isNew);
    // The current preset's file, and whether it may be written or deleted: the folder is known (the
    // first reload settles it), the name stays inside it (a name that would not is refused in a box)
    // and the host's event allows it.
    bool MayTouch(const TVComboFileEvent& event, AnsiString& fileName, bool& isNew);
};

namespace Vcombobox {
// Puts TVComboBox on the palette page "Kelm" (design time only).
void Register();
} // namespace Vcombobox
