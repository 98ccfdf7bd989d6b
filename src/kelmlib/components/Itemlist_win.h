// The multi-column item list: a list box and a header control made into a table of named rows. Each
// row is an item with a unique name whose column texts come from one line of text; the header's
// sections are the columns, and the list box (owner-drawn, which its maker sets) draws each row
// column by column, with optional font colours and pictures. Rows are added or refreshed by name, and
// only what changed is painted again. TNamedImageSource finds the pictures by name.
//
// Neither class owns the controls it is given; each forgets a control that goes (FreeNotification).
#pragma once

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Vformat.h"

#include "classlib/win/ComCtrls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/StdCtrls.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

// Finds a picture by name: among the TImage controls of a container by their Hint, or else in the
// file of that name.
class TNamedImageSource : public TComponent {
    TWinControl* GetContainer() const { return container_; }
    void SetContainer(TWinControl* const& value);

public:
    // A picture loaded from a file: the file's name and an image made without owner, which the entry
    // owns.
    struct DIMAGE {
        AnsiString Name;
        TImage* Image = nullptr;

        DIMAGE() = default;
        DIMAGE(const DIMAGE&) = delete;
        DIMAGE& operator=(const DIMAGE&) = delete;
        ~DIMAGE() { delete Image; }
    };

    explicit TNamedImageSource(TComponent* owner);
    ~TNamedImageSource() override;

    // The control whose child images can be named by their Hint; null to start with.
    TProperty<TNamedImageSource, TWinControl*, &TNamedImageSource::GetContainer,
              &TNamedImageSource::SetContainer>
        Container{this};
    // Keeps every picture loaded from a file; without it only the one loaded last is held, and a file
    // is loaded again at every lookup. 0 to start with.
    uint8_t KeepLoaded = 0;
    // The pictures loaded from files, in the order they were loaded.
    FOBJLIST<DIMAGE> Images;

    // The first child control of the container whose class is exactly TImage and whose Hint is the
    // name; else, with KeepLoaded, the picture loaded from that file before; else the picture loaded
    // from the file now (a file that does not load gives null, and nothing is reported).
    TImage* GetImageByName(const AnsiString& name);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TWinControl* container_ = nullptr;
    // The loaded pictures by name, for the first of each name in Images.
    std::unordered_map<std::string, DIMAGE*> loaded_;
    uint64_t loadedChanges_ = 0;

    DIMAGE* FindLoaded(const AnsiString& name);
};

class TItemList : public TComponent {
    TListBox* GetListBox() const { return listBox_; }
    THeaderControl* GetHeader() const { return header_; }
    TNamedImageSource* GetImageSource() const { return imageSource_; }
    void SetImageSource(TNamedImageSource* const& value);

public:
    explicit TItemList(TComponent* owner);
    ~TItemList() override;

    // The list box that shows the rows and the header whose sections are the columns, both bound by
    // JoinVisualizators.
    TProperty<TItemList, TListBox*, &TItemList::GetListBox> ListBox{this};
    TProperty<TItemList, THeaderControl*, &TItemList::GetHeader> Header{this};
    // Where picture columns find their pictures; without one (null to start with) a column text
    // beginning with "{" is a plain text.
    TProperty<TItemList, TNamedImageSource*, &TItemList::GetImageSource, &TItemList::SetImageSource>
        ImageSource{this};
    // The rows: each named after its row, Id its line in the list box, the pieces its column texts.
    // The list box's line of a row holds the row's name as its text and the row as its object.
    FOBJLIST<SStrings> Items;

    // Binds the two controls: the list box's OnDrawItem becomes DrawItem and the header's
    // OnSectionResize SectionResize.
    void JoinVisualizators(TListBox* listBox, THeaderControl* header);
    // Adds the sections of the column list (ParseItemColumns) to the header, after removing the ones
    // it has when clearFirst is set; nothing without a header. A list with too many definitions
    // changes nothing and raises the capacity error.
    void SetColumns(const AnsiString& columns, bool clearFirst);
    // The row of that name gets the column texts of the text: a new row goes to a new line at the end
    // of the list box (or to the line that already shows its name), a row of a name already there
    // replaces the old one in its line. A text with too many columns changes nothing and raises the
    // capacity error.
    void AddItem(const AnsiString& name, const AnsiString& text);
    // Gives the row of that name the column texts of the text and invalidates its line, without
    // erasing, when they differ from the ones it has; nothing for a name that no row has.
    void RefreshItem(const AnsiString& name, const AnsiString& text);
    // Draws one line of the list box (the OnDrawItem handler).
    void DrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    // Invalidates the whole list box (the OnSectionResize handler).
    void SectionResize(THeaderControl* HeaderControl, THeaderSection* Section);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TListBox* listBox_ = nullptr;
    THeaderControl* header_ = nullptr;
    TNamedImageSource* imageSource_ = nullptr;

    // The rows by name (the first of each name in Items) and the rows themselves, which tell a
    // line's object that is a row of this list from any other; rebuilt when Items changed otherwise
    // than through this class.
    std::unordered_map<std::string, FLISTOBJECT<SStrings>*> rows_;
    std::unordered_set<const SStrings*> live_;
    uint64_t rowsChanges_ = 0;
    // The list box's lines by text (the first line of each text) while it has linesKnown_ lines;
    // rebuilt when the count differs or a line is no longer what the index says.
    std::unordered_map<std::string, int> lines_;
    int linesKnown_ = -1;

    void Unbind();
    FLISTOBJECT<SStrings>* FindRow(const AnsiString& name);
    void IndexRows();
    // The first line of the list box whose text is the name, exactly; -1 when there is none.
    int LineOf(const AnsiString& name);
    void IndexLines();
    // The row shown by the line, when its object is a row of this list.
    SStrings* RowOfLine(int index);
};
