// The item box: an owner-drawn list box whose items are the objects of an item manager. The box asks
// the manager how many items there are, lists them and lets it draw each one, possibly in several
// fields side by side. vBoxItemManager is the manager's interface with do-nothing defaults; vFileBox
// manages file entries (name, a second and a third text, size, date and time) drawn in up to four
// proportional fields. Each box owns one vFileBox, its manager until the host sets another.
//
// An item's object is pointer-wide (intptr_t): the file manager's objects are its entries.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/components/Itemfields.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/SysUtils.h"
#include "classlib/win/Controls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/ImgList.h"
#include "classlib/win/StdCtrls.h"

#include <cstdint>
#include <memory>

class TVItemBox;

// What an item box asks of the manager of its items. The defaults do nothing: one field, no items.
class vBoxItemManager : public FOBJECT {
public:
    vBoxItemManager() = default;
    vBoxItemManager(const vBoxItemManager&) = delete;
    vBoxItemManager& operator=(const vBoxItemManager&) = delete;

    virtual void DoKeyDown(WORD& key, TShiftState shift, bool& handled);
    virtual void DoKeyUp(WORD& key, TShiftState shift, bool& handled);
    // How many fields an item has.
    virtual int GetCountOfFields();
    // The field that has the focus; true when taken.
    virtual bool FocusField(int field);
    // How many items there are.
    virtual int Count();
    // Draws the item at index with its object inside rect on the canvas.
    virtual void DrawItem(TCanvas* canvas, int index, TRect& rect, intptr_t item, TOwnerDrawState state);
    // The object of the item at index; 0 for none.
    virtual intptr_t GetItemRef(int index);
};

// The manager of file entries. Nothing in the library fills it: the host adds the entries (AddFile)
// and then reloads the box.
class vFileBox : public vBoxItemManager {
public:
    // One entry: its name, a second text (kept, not drawn), a third text (drawn in the second field),
    // the size in bytes and the date and time.
    struct VONEFILE {
        AnsiString Name;
        AnsiString Text2;
        AnsiString Text3;
        int32_t Size = 0;
        TDateTime DateTime = 0;
    };

    explicit vFileBox(TVItemBox* box);
    ~vFileBox() override;

    // The box that owns this manager.
    TVItemBox* const Box;
    // Two texts and a list of objects kept for the host.
    AnsiString Text1;
    AnsiString Text2;
    FOBJLIST<FOBJECT> Objects;
    // An image list kept for the host, made empty; items are drawn without it.
    TImageList* const Images;
    // The widths of the fields name, third text, size and date as fractions of the item's inner
    // width; a field of fraction 0 is not drawn.
    float FieldWidths[itemFieldSlots] = {0.5f, 0, 0.2f, 0.3f};
    FOBJLIST<VONEFILE> Files;
    // The number of the drawn field (counted from 0 among those drawn) that has the focus.
    int FocusedField = 0;

    // Appends an entry; answers it (the list owns it).
    VONEFILE* AddFile(const AnsiString& name, const AnsiString& text2, const AnsiString& text3, int32_t size,
                      TDateTime dateTime);
    // Removes every entry.
    void ClearFiles();

    // The number of fields whose fraction is not 0.
    int GetCountOfFields() override;
    // Stores the focused field; true.
    bool FocusField(int field) override;
    int Count() override;
    // Selected items are drawn in the highlight colours; an item whose object is set and whose index
    // names an entry gets the entry's texts in their fields, and with the focus the focused field's
    // focus rectangle.
    void DrawItem(TCanvas* canvas, int index, TRect& rect, intptr_t item, TOwnerDrawState state) override;
    // The entry at index; 0 outside the entries.
    intptr_t GetItemRef(int index) override;

private:
    std::unique_ptr<TImageList> images_;
};

// The owner-drawn list box whose items its manager lists and draws. It does not scroll with the
// wheel and never erases its items.
class TVItemBox : public TCustomListBox {
public:
    // When the owner is a windowed control, it is the parent too. The box starts owner-drawn
    // (lbOwnerDrawFixed), its own vFileBox as the manager, and lists its (no) entries.
    explicit TVItemBox(TComponent* owner);
    ~TVItemBox() override;

    const char* ClassName() const override { return "TVItemBox"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // The manager of the items; the box's own vFileBox to start with; null draws nothing.
    vBoxItemManager* Manager;
    // The box's own file manager.
    vFileBox* const FileBox;

    // The client point of the last mouse press (0, 0 to start with) and the pointer's screen point
    // then (-1, -1 to start with; its x goes back to -1 at every release). Kept for the host.
    TPoint PressPos{0, 0};
    TPoint PressScreenPos{-1, -1};

    // A picture kept for the host, not drawn; forgotten when it goes.
    TImage* GetWallPaper() const { return wallPaper_; }
    void SetWallPaper(TImage* const& value);
    TProperty<TVItemBox, TImage*, &TVItemBox::GetWallPaper, &TVItemBox::SetWallPaper> WallPaper{this};
    // The field of the items that has the focus (0 to start with): a new value goes to the manager's
    // FocusField.
    int GetFieldInd() const { return fieldInd_; }
    void SetFieldInd(const int& value);
    TProperty<TVItemBox, int, &TVItemBox::GetFieldInd, &TVItemBox::SetFieldInd> FieldInd{this};

    // On CM_MOUSELEAVE: the shift state of its key flags and its client point.
    TMouseMoveEvent OnMouseLeave;

    // Replaces the items by one per entry of the manager: an empty text with the entry's object. To
    // be called again whenever the manager's entries change.
    void ReloadItems();
    // The box's OnDrawItem: the manager draws the item.
    void hOnDraw(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    // A timer's handler for the host; does nothing.
    void hTimer(TObject* Sender);

protected:
    // WM_MOUSEWHEEL is swallowed. WM_ERASEBKGND is answered 1: the items are never erased, only the
    // room below the last one is filled with the box's colour (nothing else paints it).
    void WndProc(TMessage& message) override;
    // CM_MOUSELEAVE.
    void ComponentMessage(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void FillBelowItems(HDC dc);

    std::unique_ptr<vFileBox> fileBox_;
    TImage* wallPaper_ = nullptr;
    int fieldInd_ = 0;
};

namespace Vitembox {
// Puts TVItemBox on the palette page "Kelm".
void Register();
} // namespace Vitembox
