// The class library's list view over the system's SysListView32 window (report view). Each item
// keeps its caption and sub-items and writes every change into the window at once.
#pragma once

#include "classlib/win/Controls.h"

#include <memory>
#include <vector>

class TListItems;
class TListView;

class TListItem {
public:
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;
    ~TListItem();

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    TProperty<TListItem, AnsiString, &TListItem::GetCaption, &TListItem::SetCaption> Caption{this};

    // The texts of the columns after the first.
    TStrings* const SubItems;

    int GetIndex() const;
    TProperty<TListItem, int, &TListItem::GetIndex> Index{this};

private:
    explicit TListItem(TListItems* owner);
    void WriteText(int column, const AnsiString& text);

    TListItems* owner_;
    AnsiString caption_;
    std::unique_ptr<TStrings> subItems_;
    friend class TListItems;
    friend class TListSubItems;
};

class TListItems {
public:
    explicit TListItems(TListView* owner) : owner_(owner) {}
    TListItems(const TListItems&) = delete;
    TListItems& operator=(const TListItems&) = delete;

    // A new item at the end, with an empty caption and no sub-items.
    TListItem* Add();
    void Clear();

    int GetCount() const { return int(items_.size()); }
    TProperty<TListItems, int, &TListItems::GetCount> Count{this};
    // An index outside 0..Count-1 raises EListError.
    TListItem* operator[](int index) const;

private:
    TListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    friend class TListItem;
};

// An index outside a list of the windowed controls.
class EListError : public Exception {
public:
    using Exception::Exception;
};

class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    const char* ClassName() const override { return "TListView"; }

    TListItems* const Items;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    std::unique_ptr<TListItems> items_;
};
