/*
 * Shows a list box whose rows are supplied and painted by a manager object instead of being
 * strings. A reload asks the manager for its number of rows and one reference for each, kept as
 * the item's object; at draw time the box passes index, rectangle and reference back for painting.
 * The manager made with the box holds file entries and paints them in columns. Changing its
 * entries does not change the rows, so a reload has to follow.
 */
#include "kelmlib/components/Vitembox_win.h"

#include "kelmlib/components/Vcldesktop_win.h"

#include "classlib/win/Published.h"

#include <algorithm>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------------------------
// vBoxItemManager

void vBoxItemManager::DoKeyDown(WORD&, TShiftState, bool&) {}

void vBoxItemManager::DoKeyUp(WORD&, TShiftState, bool&) {}

// The base manager describes an empty list, with one field, no rows and null references, so that a
// derived one overrides only what it has.
int vBoxItemManager::GetCountOfFields()
{
    return 1;
}

bool vBoxItemManager::FocusField(int)
{
    return true;
}

int vBoxItemManager::Count()
{
    return 0;
}

void vBoxItemManager::DrawItem(TCanvas*, int, TRect&, intptr_t, TOwnerDrawState) {}

intptr_t vBoxItemManager::GetItemRef(int)
{
    return 0;
}

// ---------------------------------------------------------------------------------------------
// vFileBox

namespace {

// Writes the text inside the rectangle with the canvas's font, over what is there.
class FieldWriter {
public:
    explicit FieldWriter(TCanvas* canvas)
        : dc_(canvas->Handle), oldFont_(SelectObject(dc_, canvas->Font->Handle)),
          oldColor_(SetTextColor(dc_, ColorToRGB(canvas->Font->Color))), oldMode_(SetBkMode(dc_, TRANSPARENT))
    {
    }
    // The old objects go back so that the canvas's font is no longer selected in the device
    // context when the canvas later frees it.
    ~FieldWriter()
    {
        SetBkMode(dc_, oldMode_);
        SetTextColor(dc_, oldColor_);
        SelectObject(dc_, oldFont_);
    }
    FieldWriter(const FieldWriter&) = delete;
    FieldWriter& operator=(const FieldWriter&) = delete;

    void Write(const AnsiString& text, const vItemRect& field, UINT flags)
    {
        std::string chars = text.str(); // DrawTextExA takes the text as writable
        RECT r{field.left, field.top, field.right, field.bottom};
        DrawTextExA(dc_, chars.data(), int(chars.size()), &r, flags, nullptr);
    }

private:
    // Stays first: members are initialised in declaration order, and the three below are set from
    // it.
    HDC dc_;
    HGDIOBJ oldFont_;
    COLORREF oldColor_;
    int oldMode_;
};

} // namespace

vFileBox::vFileBox(TVItemBox* box) : Box(box), Images(new TImageList(nullptr)), images_(Images) {}

vFileBox::~vFileBox() = default;

vFileBox::VONEFILE* vFileBox::AddFile(const AnsiString& name, const AnsiString& text2,
                                      const AnsiString& text3, int32_t size, TDateTime dateTime)
{
    auto* entry = new VONEFILE{name, text2, text3, size, dateTime};
    Files.Add(entry);
    return entry;
}

void vFileBox::ClearFiles()
{
    // Rows already in the box stay until its reload; DrawItem finds no entry for them and paints
    // only their background.
    Files.Clear();
}

int vFileBox::GetCountOfFields()
{
    return ItemFieldCount(FieldWidths);
}

bool vFileBox::FocusField(int field)
{
    FocusedField = field;
    return true;
}

int vFileBox::Count()
{
    return Files.Count;
}

intptr_t vFileBox::GetItemRef(int index)
{
    return reinterpret_cast<intptr_t>(Files.GetAt(index));
}

void vFileBox::DrawItem(TCanvas* canvas, int index, TRect& rect, intptr_t item, TOwnerDrawState state)
{
    if (!canvas)
        return;
    // Set before FillRect and before the writer is made: the one uses the brush, the other reads
    // the font's colour once, in its constructor.
    if (index >= 0 && state.Contains(odSelected)) {
        canvas->Brush->Color = clHighlight;
        canvas->Font->Color = clHighlightText;
    }
    canvas->FillRect(rect);
    // The entry is read by its index: an object left from before the entries changed is only a mark.
    const VONEFILE* entry = item && index >= 0 && index < Files.Count ? Files.GetAt(index) : nullptr;
    if (!entry)
        return;
    const vItemFieldLayout layout =
        ItemFieldLayout({rect.left, rect.top, rect.right, rect.bottom}, FieldWidths);
    const UINT reading = Box && Box->BiDiMode != bdLeftToRight ? DT_RTLREADING : 0;
    // DT_NOPREFIX shows "&" as it is: without it "R&D.txt" would appear as "RD.txt" with the D
    // underlined.
    const UINT asName = DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | reading;
    const UINT rightAligned = DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT;
    FieldWriter writer(canvas);
    for (int i = 0; i < layout.count; ++i) {
        const vItemField& field = layout.fields[i];
        // The slot, not the position i, says what a field shows, so a layout that leaves out or
        // moves a column still gets the right text.
        switch (field.slot) {
        case 0:
            writer.Write(entry->Name, field.rect, asName);
            break;
        case 1:
            writer.Write(entry->Text3, field.rect, rightAligned);
            break;
        case 2:
            writer.Write(ItemSizeText(entry->Size), field.rect, rightAligned);
            break;
        default:
            // The class library's date-time text.
            writer.Write(FormatDateTime("c", entry->DateTime), field.rect, asName);
            break;
        }
    }
    // FocusedField counts laid-out fields: with two of them, 0 and 1 get a frame and 2 gets none.
    if (state.Contains(odFocused) && FocusedField >= 0 && FocusedField < layout.count) {
        const vItemRect& focus = layout.fields[FocusedField].rect;
        const RECT r{focus.left, focus.top, focus.right, focus.bottom};
        DrawFocusRect(canvas->Handle, &r);
    }
}

// ---------------------------------------------------------------------------------------------
// TVItemBox

TVItemBox::TVItemBox(TComponent* owner)
    : TCustomListBox(owner), Manager(nullptr), FileBox(new vFileBox(this)), fileBox_(FileBox)
{
    Manager = FileBox;
    OnDrawItem = [this](TWinControl* control, int index, const TRect& rect, TOwnerDrawState state) {
        hOnDraw(control, index, rect, state);
    };
    // The style before the parent: a shown parent makes the window at once.
    Style = lbOwnerDrawFixed;
    if (auto* parent = dynamic_cast<TWinControl*>(owner))
        Parent = parent;
    ReloadItems();
}

TVItemBox::~TVItemBox()
{
    // Nothing draws through a manager that is going.
    DestroyHandle();
    // From here hOnDraw and ReloadItems return at their null check.
    Manager = nullptr;
}

void TVItemBox::SetWallPaper(TImage* const& value)
{
    if (wallPaper_ == value)
        return;
    if (wallPaper_)
        wallPaper_->RemoveFreeNotification(this);
    wallPaper_ = value;
    if (wallPaper_)
        wallPaper_->FreeNotification(this);
}

void TVItemBox::SetFieldInd(const int& value)
{
    if (fieldInd_ == value)
        return;
    fieldInd_ = value;
    if (Manager)
        Manager->FocusField(value);
}

void TVItemBox::ReloadItems()
{
    Items->Clear();
    if (!Manager)
        return;
    const int count = Manager->Count();
    // The text stays empty because the manager paints the row; the object slot carries its
    // reference as a plain number, not a TObject to call.
    for (int i = 0; i < count; ++i)
        Items->AddObject("", reinterpret_cast<TObject*>(Manager->GetItemRef(i)));
}

void TVItemBox::hOnDraw(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State)
{
    if (!Manager)
        return;
    TRect rect = Rect;
    // Index -1, as for an empty list, passes 0 as the item; vFileBox then paints only the
    // background.
    const intptr_t item = Index >= 0 && Index < Items->Count
                              ? reinterpret_cast<intptr_t>(static_cast<TObject*>(Items->Objects[Index]))
                              : 0;
    Manager->DrawItem(Canvas, Index, rect, item, State);
}

void TVItemBox::hTimer(TObject*) {}

void TVItemBox::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_MOUSEWHEEL:
        message.Result = 0;
        return;
    // The rows paint their own background, so only the strip under the last one is erased; erasing
    // it all would make the rows flicker.
    case WM_ERASEBKGND:
        FillBelowItems(HDC(message.WParam));
        message.Result = 1;
        return;
    default:
        TCustomListBox::WndProc(message);
    }
}

void TVItemBox::FillBelowItems(HDC dc)
{
    RECT room{};
    ::GetClientRect(Handle, &room);
    const auto count = SendMessageW(Handle, LB_GETCOUNT, 0, 0);
    RECT last{};
    // In a client area 200 high whose last row ends at 80, 80 to 200 is filled. With no rows the
    // whole area is; when the last row reaches the lower edge, nothing is.
    if (count > 0 &&
        SendMessageW(Handle, LB_GETITEMRECT, WPARAM(count - 1), reinterpret_cast<LPARAM>(&last)) != LB_ERR)
        room.top = std::max(room.top, last.bottom);
    if (room.top >= room.bottom)
        return;
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color));
    FillRect(dc, &room, brush);
    DeleteObject(brush);
}

void TVItemBox::ComponentMessage(TMessage& message)
{
    // The coordinates are signed 16-bit halves of LParam: leaving on the left can give 0xFFFB,
    // which has to become -5 and not 65531.
    if (message.Msg == CM_MOUSELEAVE && OnMouseLeave)
        OnMouseLeave(this, vMouseKeysToVCL(message.WParam), int16_t(LOWORD(message.LParam)),
                     int16_t(HIWORD(message.LParam)));
    TCustomListBox::ComponentMessage(message);
}

void TVItemBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Both positions are stored before the inherited call, so a handler it runs sees this press.
    // If GetCursorPos fails, the earlier screen position stays.
    PressPos = TPoint(x, y);
    POINT cursor{};
    if (GetCursorPos(&cursor))
        PressScreenPos = TPoint(cursor.x, cursor.y);
    TCustomListBox::MouseDown(button, shift, x, y);
}

void TVItemBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    PressScreenPos.x = -1;
    TCustomListBox::MouseUp(button, shift, x, y);
}

void TVItemBox::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == wallPaper_)
        wallPaper_ = nullptr;
    TCustomListBox::Notification(component, operation);
}

// ---------------------------------------------------------------------------------------------
// Published properties and the palette

const TPublishedTable& TVItemBox::ClassPublished()
{
    using P = TPublish<TVItemBox>;
    // The names carry no values, so their order has to follow TListBoxStyle.
    static const char* const styleNames[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"};
    // Style's default is the one the constructor sets; change both together.
    static const TPublishedProp props[] = {
        P::Enum<[](TVItemBox& b) { return b.Style; }, [](TVItemBox& b, TListBoxStyle v) { b.Style = v; }>(
            "Style", styleNames)
            .Default(lbOwnerDrawFixed),
        P::Ref<&TVItemBox::GetWallPaper>("WallPaper"),
        P::Int<&TVItemBox::GetFieldInd, &TVItemBox::SetFieldInd>("FieldInd").Default(0),
    };
    static const TPublishedTable table{"TVItemBox", &TCustomListBox::ClassPublished, props};
    return table;
}

void Vitembox::Register()
{
    RegisterComponents("Kelm", {"TVItemBox"});
}
