#include "kelmlib/components/Itemlist_win.h"

#include "kelmlib/components/Itemlist.h"

#include <memory>
#include <vector>

#include <windows.h>

namespace {

// A line's object is a TObject of the class library; the list box only keeps the pointer, so a row
// goes in as its address and is taken back only once it is known to be a row of this list.
TObject* AsLineObject(SStrings* row)
{
    return reinterpret_cast<TObject*>(row);
}

RECT AsRect(const vItemRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Writes the text starting at the rectangle's top left corner, clipped to it, on the brush's colour
// over the whole rectangle unless the brush is clear. The clipping the device context had comes back
// after.
void TextInRect(TCanvas* canvas, const vItemRect& rect, const AnsiString& text)
{
    const RECT r = AsRect(rect);
    if (canvas->Brush->Style != bsClear)
        canvas->FillRect(r);
    HDC dc = canvas->Handle;
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const int had = saved ? GetClipRgn(dc, saved) : 0;
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    canvas->TextOutA(rect.left, rect.top, text);
    SelectClipRgn(dc, had == 1 ? saved : nullptr);
    if (saved)
        DeleteObject(saved);
}

// Points the field at the component, moving the watcher's free notification from the old one to it.
template <class T>
void Watch(TComponent* watcher, T*& field, T* component)
{
    if (component == field)
        return;
    if (field)
        watcher->RemoveFreeNotification(field);
    field = component;
    if (field)
        watcher->FreeNotification(field);
}

void DrawLine(TCanvas* canvas, const vItemLine& line)
{
    canvas->MoveTo(line.x1, line.y1);
    canvas->LineTo(line.x2, line.y2);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TNamedImageSource

TNamedImageSource::TNamedImageSource(TComponent* owner) : TComponent(owner) {}

TNamedImageSource::~TNamedImageSource()
{
    SetContainer(nullptr);
}

void TNamedImageSource::SetContainer(TWinControl* const& value)
{
    Watch(this, container_, value);
}

void TNamedImageSource::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == container_)
        container_ = nullptr;
    TComponent::Notification(component, operation);
}

TNamedImageSource::DIMAGE* TNamedImageSource::FindLoaded(const AnsiString& name)
{
    if (loadedChanges_ != Images.Changes) {
        loaded_.clear();
        for (auto* node = Images.Head; node; node = node->Next)
            loaded_.emplace(node->Item->Name.str(), node->Item);
        loadedChanges_ = Images.Changes;
    }
    const auto found = loaded_.find(name.str());
    return found == loaded_.end() ? nullptr : found->second;
}

TImage* TNamedImageSource::GetImageByName(const AnsiString& name)
{
    if (container_) {
        for (int i = 0; i < container_->ControlCount; ++i) {
            TControl* control = container_->GetControl(i);
            if (control && control->ClassNameIs("TImage") && control->GetHint() == name)
                return static_cast<TImage*>(control);
        }
    }
    if (KeepLoaded) {
        if (DIMAGE* entry = FindLoaded(name))
            return entry->Image;
    }
    auto entry = std::make_unique<DIMAGE>();
    entry->Name = name;
    entry->Image = new TImage(nullptr);
    try {
        entry->Image->Picture->LoadFromFile(name);
    } catch (const Exception&) {
        return nullptr;
    }
    entry->Image->Hint = name;
    if (!KeepLoaded) {
        Images.Clear();
        loaded_.clear();
        loadedChanges_ = Images.Changes;
    }
    // The index takes the new entry in without a rebuild, so that loading n pictures costs n steps.
    const bool indexed = loadedChanges_ == Images.Changes;
    DIMAGE* added = entry.release();
    Images.Add(added);
    if (indexed) {
        loaded_.emplace(name.str(), added);
        loadedChanges_ = Images.Changes;
    }
    return added->Image;
}

// ---------------------------------------------------------------------------------------------
// TItemList

TItemList::TItemList(TComponent* owner) : TComponent(owner) {}

TItemList::~TItemList()
{
    // A list box that stays keeps its lines, but none of them may point at a row that goes.
    if (listBox_) {
        IndexRows();
        TListControlItems* lines = listBox_->Items;
        for (int i = 0, count = lines->Count; i < count; ++i)
            if (live_.count(reinterpret_cast<SStrings*>(static_cast<TObject*>(lines->Objects[i]))))
                lines->Objects[i] = nullptr;
    }
    Unbind();
    SetImageSource(nullptr);
}

void TItemList::Unbind()
{
    // The rows go with this list: a list box that stays must not draw them any more.
    if (listBox_)
        listBox_->OnDrawItem = nullptr;
    if (header_)
        header_->OnSectionResize = nullptr;
    Watch<TListBox>(this, listBox_, nullptr);
    Watch<THeaderControl>(this, header_, nullptr);
    linesKnown_ = -1;
}

void TItemList::SetImageSource(TNamedImageSource* const& value)
{
    Watch(this, imageSource_, value);
}

void TItemList::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove) {
        if (component == listBox_) {
            listBox_ = nullptr;
            linesKnown_ = -1;
        }
        if (component == header_)
            header_ = nullptr;
        if (component == imageSource_)
            imageSource_ = nullptr;
    }
    TComponent::Notification(component, operation);
}

void TItemList::JoinVisualizators(TListBox* listBox, THeaderControl* header)
{
    Unbind();
    listBox_ = listBox;
    header_ = header;
    if (listBox_) {
        FreeNotification(listBox_);
        listBox_->OnDrawItem = [this](TWinControl* control, int index, const TRect& rect,
                                      TOwnerDrawState state) { DrawItem(control, index, rect, state); };
    }
    if (header_) {
        FreeNotification(header_);
        header_->OnSectionResize = [this](THeaderControl* control, THeaderSection* section) {
            SectionResize(control, section);
        };
    }
}

void TItemList::SetColumns(const AnsiString& columns, bool clearFirst)
{
    if (!header_)
        return;
    // Read whole before the header changes: a list that is refused leaves the sections as they were.
    const std::vector<vItemColumnDef> definitions = ParseItemColumns(columns);
    if (clearFirst)
        header_->Sections->Clear();
    const int fontSize = header_->Font->Size;
    for (const vItemColumnDef& definition : definitions) {
        const vItemSectionWidths widths = ItemSectionWidths(definition, fontSize);
        THeaderSection* section = header_->Sections->Add();
        section->Text = definition.Caption;
        section->Width = widths.Width;
        section->MinWidth = widths.MinWidth;
        section->MaxWidth = widths.MaxWidth;
    }
}

void TItemList::IndexRows()
{
    if (rowsChanges_ == Items.Changes)
        return;
    rows_.clear();
    live_.clear();
    for (auto* node = Items.Head; node; node = node->Next) {
        rows_.emplace(node->Item->Name.str(), node);
        live_.insert(node->Item);
    }
    rowsChanges_ = Items.Changes;
}

FLISTOBJECT<SStrings>* TItemList::FindRow(const AnsiString& name)
{
    IndexRows();
    const auto found = rows_.find(name.str());
    return found == rows_.end() ? nullptr : found->second;
}

void TItemList::IndexLines()
{
    TListControlItems* lines = listBox_->Items;
    lines_.clear();
    const int count = lines->Count;
    for (int i = 0; i < count; ++i)
        lines_.emplace(lines->Get(i).str(), i);
    linesKnown_ = count;
}

int TItemList::LineOf(const AnsiString& name)
{
    TListControlItems* lines = listBox_->Items;
    const int count = lines->Count;
    if (count != linesKnown_)
        IndexLines();
    auto found = lines_.find(name.str());
    if (found == lines_.end())
        return -1;
    if (found->second < count && lines->Get(found->second) == name)
        return found->second;
    // A line was changed in place, or lines moved without changing their number.
    IndexLines();
    found = lines_.find(name.str());
    return found == lines_.end() ? -1 : found->second;
}

void TItemList::AddItem(const AnsiString& name, const AnsiString& text)
{
    std::unique_ptr<SStrings> row = MakeItemRow(name, text);
    row->Id = -1;
    if (listBox_) {
        TListControlItems* lines = listBox_->Items;
        int line = LineOf(name);
        if (line < 0) {
            const int count = lines->Count;
            line = lines->Add(name);
            // A sorted list box puts the line in its place, which moves the lines after it.
            if (line == count && linesKnown_ == count) {
                lines_.emplace(name.str(), line);
                linesKnown_ = count + 1;
            } else {
                linesKnown_ = -1;
            }
        }
        row->Id = line;
        lines->Objects[line] = AsLineObject(row.get());
    }
    IndexRows();
    if (auto* old = FindRow(name)) {
        // The old row's line, when it is another one (its text was changed since), forgets it.
        const int oldLine = old->Item->Id;
        if (listBox_ && oldLine >= 0 && oldLine < listBox_->Items->Count &&
            static_cast<TObject*>(listBox_->Items->Objects[oldLine]) == AsLineObject(old->Item))
            listBox_->Items->Objects[oldLine] = nullptr;
        live_.erase(old->Item);
        rows_.erase(name.str());
        Items.Current = old;
        Items.DeleteCurrent();
    }
    SStrings* added = row.release();
    Items.Add(added);
    rows_.emplace(name.str(), Items.Tail);
    live_.insert(added);
    rowsChanges_ = Items.Changes;
}

void TItemList::RefreshItem(const AnsiString& name, const AnsiString& text)
{
    auto* node = FindRow(name);
    if (!node)
        return;
    const std::unique_ptr<SStrings> fresh = MakeItemRow(name, text);
    SStrings* row = node->Item;
    if (row->IsEqualTo(fresh.get()))
        return;
    row->Assign(fresh.get());
    if (!listBox_ || !listBox_->HandleAllocated())
        return;
    TListControlItems* lines = listBox_->Items;
    if (row->Id < 0 || row->Id >= lines->Count || lines->Get(row->Id) != name)
        row->Id = LineOf(name);
    if (row->Id < 0)
        return;
    const RECT rect = listBox_->ItemRect(row->Id);
    InvalidateRect(listBox_->Handle, &rect, FALSE);
}

SStrings* TItemList::RowOfLine(int index)
{
    if (index < 0 || index >= listBox_->Items->Count)
        return nullptr;
    auto* row = reinterpret_cast<SStrings*>(static_cast<TObject*>(listBox_->Items->Objects[index]));
    IndexRows();
    return live_.count(row) ? row : nullptr;
}

void TItemList::DrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState)
{
    if (!listBox_)
        return;
    TCanvas* canvas = listBox_->Canvas;
    canvas->FillRect(Rect);
    SStrings* row = RowOfLine(Index);

    // The sections' edges add up their widths from the first section's left, as Left and Right do,
    // once for the row instead of once per section.
    std::vector<vItemSection> sections;
    if (header_) {
        const int count = header_->Sections->Count;
        sections.reserve(size_t(count));
        int left = count > 0 ? header_->Sections->GetItem(0)->GetLeft() : 0;
        for (int j = 0; j < count; ++j) {
            const int width = header_->Sections->GetItem(j)->GetWidth();
            sections.push_back({left, left + width});
            left += width;
        }
    }
    const vItemRect rect{Rect.left, Rect.top, Rect.right, Rect.bottom};
    const vItemRowGeometry geometry = ItemRowGeometry(rect, sections, row ? row->Count : 0);

    const bool pictures = imageSource_ != nullptr;
    for (size_t j = 0; j < geometry.Separators.size(); ++j) {
        if (j < geometry.Cells.size()) {
            const vItemRect& cell = geometry.Cells[j];
            // A picture column of more parts than a picture column has is refused, as every reader
            // of these texts refuses too many parts; in a paint that means an empty cell, not an
            // exception out of the list box's window procedure at every repaint.
            vItemColumnText column;
            try {
                column = ParseItemColumnText(row->Pieces[j], pictures);
            } catch (const char*) {
                column.HasText = false;
            }
            TImage* image = nullptr;
            if (column.Picture && !column.PictureName.IsEmpty())
                image = imageSource_->GetImageByName(column.PictureName);
            if (image)
                canvas->Draw(cell.left, rect.top, image->Picture->Graphic);
            // The colour stays for the columns after this one, until one sets its own.
            if (column.HasText && column.HasColor)
                canvas->Font->Color = TColor(column.Color);
            if (column.HasText && (!column.Picture || image))
                TextInRect(canvas, ItemTextRect(cell, image ? int32_t(image->Picture->Width) : 0),
                           column.Text);
        }
        canvas->Pen->Color = TColor(0xC0C0C0);
        DrawLine(canvas, geometry.Separators[j]);
    }
    canvas->Pen->Color = TColor(0xC0C0C0);
    DrawLine(canvas, geometry.BottomLine);
}

void TItemList::SectionResize(THeaderControl*, THeaderSection*)
{
    if (listBox_)
        listBox_->Invalidate();
}
