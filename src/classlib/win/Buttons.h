// The class library's speed button: a button without a window, with a picture and a caption, that
// stays down in a group of buttons.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/Graphics.h"

// A button its parent paints. A flat one shows no frame until the pointer is on it (a thin raised
// one then); pressed or down it is sunk. Buttons of one parent with the same GroupIndex (not 0) are
// a group: one going down releases the one that was down; a click on a button of a group puts it
// down, and takes it up again only when AllowAllUp is set. A click (OnClick) is a release of the left
// button on the button after a press on it; a double click gives two.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    const char* ClassName() const override { return "TSpeedButton"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    bool GetFlat() const { return flat_; }
    void SetFlat(const bool& value);
    int GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(const int& value);
    bool GetAllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(const bool& value) { allowAllUp_ = value; }
    bool GetDown() const { return down_; }
    void SetDown(const bool& value);
    TBitmap* GetGlyph() const { return glyph_; }
    void SetGlyph(TBitmap* const& value);
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(const bool& value);

    // False to start with.
    TProperty<TSpeedButton, bool, &TSpeedButton::GetFlat, &TSpeedButton::SetFlat> Flat{this};
    // 0 (no group) to start with; a button that leaves its group comes up.
    TProperty<TSpeedButton, int, &TSpeedButton::GetGroupIndex, &TSpeedButton::SetGroupIndex> GroupIndex{this};
    // Whether a click takes the button up again when it is down; false to start with.
    TProperty<TSpeedButton, bool, &TSpeedButton::GetAllowAllUp, &TSpeedButton::SetAllowAllUp> AllowAllUp{
        this};
    // Only a button of a group goes down; one that is the group's only one down comes up only with
    // AllowAllUp. Changing it fires no event.
    TProperty<TSpeedButton, bool, &TSpeedButton::GetDown, &TSpeedButton::SetDown> Down{this};
    // The button's own picture, drawn in the middle (left of the caption) with the colour of its
    // bottom left pixel left out; setting one copies it.
    TObjectProperty<TSpeedButton, TBitmap, &TSpeedButton::GetGlyph, &TSpeedButton::SetGlyph> Glyph{this};
    TProperty<TSpeedButton, AnsiString, &TSpeedButton::GetCaption, &TSpeedButton::SetCaption> Caption{this};
    // Without a face of its own the parent shows through; true to start with.
    TProperty<TSpeedButton, bool, &TSpeedButton::GetTransparent, &TSpeedButton::SetTransparent> Transparent{
        this};

protected:
    void Paint() override;
    void MouseMessage(TMessage& message) override;
    // CM_MOUSEENTER and CM_MOUSELEAVE: the frame of a flat button comes and goes.
    void ComponentMessage(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

private:
    bool flat_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    TBitmap* const glyph_;
    AnsiString caption_;
    bool transparent_ = true;
    bool hot_ = false;          // the pointer is on the button
    bool dragging_ = false;     // the left button went down on it and is not up yet
    bool shownPressed_ = false; // dragging, with the pointer on the button

    void SetPressed(bool value);
    // The other buttons of the group on the same parent come up.
    void ReleaseOthers();
};
