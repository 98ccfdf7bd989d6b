// The edit component: a panel that hosts the text-edit engine with its GDI driver, forwards its
// window messages to the engine and publishes the engine's settings as properties, among them four
// presets (VEDITPRESET) of colouring, word delimiters and the one-line mode. Windows only.
//
// The component binds the engine when it first gets a parent (LoadedE): the engine's canvas set
// gets the component's window, the driver is lent to the engine, and the sample text is loaded. It
// paints in WM_PAINT on the paint device context and opens a paint bracket around every key,
// character and mouse message it forwards, so the engine's immediate redraws reach the window.
#pragma once

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Menus.h"
#include "classlib/win/StdCtrls.h"
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/display/Vcldriver_win.h"
#include "kelmlib/edit/Veditengine.h"

#include <cstdint>

class TVEdit : public TPanel {
public:
    // The component's informed object. It is never handed to the engine.
    class EventInformator : public vVariableValueSourcer {
    public:
        TVEdit* Owner = nullptr;

        // An empty text for every name.
        AnsiString GetVarValue(const AnsiString& name, bool* found, bool flag) override;
        // Command 23 puts the component's window handle (made when needed) into IntArgs[0]; every
        // command answers true.
        bool SendCommandArg(int32_t code, void* argument) override;
        bool GetAnswer(AnsiString& answer) override;
    };

    // Linked by the form designer; kept, never consulted.
    TScrollBar* ExternalHorScrollBar = nullptr;
    TScrollBar* ExternalVertScrollBar = nullptr;
    EventInformator Informator;
    VCLDisplayDriver Driver;
    vEditEngine Engine;

    explicit TVEdit(TComponent* owner);
    // The engine goes first (it gives the caret and the blink time back when it has the focus).
    ~TVEdit() override;

    const char* ClassName() const override { return "TVEdit"; }

    // Binds the engine to the component's window and driver, sizes it, loads the sample text
    // "int char\r\nint char" the first time only, takes the defaults from the window's device
    // context and applies the preset of the engine's TuneType.
    void LoadedE();
    // The inherited placing; then, with a parent, LoadedE.
    void SetParent(TWinControl* const& parent) override;
    // Applies a preset: scroll and selection state, colouring rules, the one-line mode (a text of
    // several lines is cut to its first) and the word delimiters. Neither recolours nor repaints.
    void SetTuneType(const VEDITPRESET& preset);

    // Published properties.
    TPopupMenu* GetPopupedMenu() const { return GetPopupMenu(); }
    // Sets PopupMenu and gives the items of the first level tagged 100 to 104 the five data
    // handlers; none clears PopupMenu.
    void SetPopupedMenu(TPopupMenu* const& menu);
    TProperty<TVEdit, TPopupMenu*, &TVEdit::GetPopupedMenu, &TVEdit::SetPopupedMenu> PopupedMenu{this};

    // A bar is linked and asked for a free notification; none is ignored (the linked bar stays).
    void SetExternalHorScrollBar(TScrollBar* bar);
    void SetExternalVertScrollBar(TScrollBar* bar);

    bool GetIsContinuousLine() const { return Engine.IsContinuousLine; }
    void SetIsContinuousLine(const bool& value) { Engine.IsContinuousLine = value; }
    TProperty<TVEdit, bool, &TVEdit::GetIsContinuousLine, &TVEdit::SetIsContinuousLine> IsContinuousLine{
        this};
    bool GetIsOverwrite() const { return Engine.IsOverwrite; }
    void SetIsOverwrite(const bool& value);
    TProperty<TVEdit, bool, &TVEdit::GetIsOverwrite, &TVEdit::SetIsOverwrite> IsOverwrite{this};
    int16_t GetCaretBlinkTime() const { return int16_t(Engine.CaretBlinkTime); }
    // The engine's SetCaretBlinkTime: the desktop's blink time changes at once.
    void SetCaretBlinkTime(const int16_t& milliseconds);
    TProperty<TVEdit, int16_t, &TVEdit::GetCaretBlinkTime, &TVEdit::SetCaretBlinkTime> CaretBlinkTime{this};
    bool GetIsAllowGrowText() const { return Engine.IsAllowGrowText; }
    void SetIsAllowGrowText(const bool& value);
    TProperty<TVEdit, bool, &TVEdit::GetIsAllowGrowText, &TVEdit::SetIsAllowGrowText> allowGrowText{this};
    bool GetAllowDeleteChars() const { return Engine.AllowDeleteChars; }
    void SetAllowDeleteChars(const bool& value) { Engine.AllowDeleteChars = value; }
    TProperty<TVEdit, bool, &TVEdit::GetAllowDeleteChars, &TVEdit::SetAllowDeleteChars> AllowDeleteChars{
        this};
    bool GetNoMoveCursorThenInput() const { return Engine.NoMoveCursorThenInput; }
    void SetNoMoveCursorThenInput(const bool& value) { Engine.NoMoveCursorThenInput = value; }
    TProperty<TVEdit, bool, &TVEdit::GetNoMoveCursorThenInput, &TVEdit::SetNoMoveCursorThenInput>
        noMoveCursorThenInput{this};
    bool GetEnableSyntaxRelight() const { return Engine.EnableSyntaxRelight; }
    void SetEnableSyntaxRelight(const bool& value) { Engine.EnableSyntaxRelight = value; }
    TProperty<TVEdit, bool, &TVEdit::GetEnableSyntaxRelight, &TVEdit::SetEnableSyntaxRelight>
        enableSyntaxRelight{this};
    int GetGuiterWidth() const { return Engine.GuiterWidth; }
    // Widths below 2 become 2.
    void SetGuiterWidth(const int& width);
    TProperty<TVEdit, int, &TVEdit::GetGuiterWidth, &TVEdit::SetGuiterWidth> GuiterWidth{this};
    VEDITPRESET GetTuneType() const { return Engine.TuneType; }
    TProperty<TVEdit, VEDITPRESET, &TVEdit::GetTuneType, &TVEdit::SetTuneType> Type{this};
    // The paper colour of the engine's font; a system colour is stored as its RGB value.
    TColor GetFoneColor() const { return TColor(Engine.Font.Paper); }
    void SetFoneColor(const TColor& colour);
    TProperty<TVEdit, TColor, &TVEdit::GetFoneColor, &TVEdit::SetFoneColor> PaperColor{this};

    // The component's Font into the engine's, the lines measured again; then a repaint.
    void hNotifyFontChange(TObject* sender);

    // Handlers of the popup menu's data items; they do nothing.
    void hDataCopyClick(TObject* sender);
    void hDataCutClick(TObject* sender);
    void hDataPasteClick(TObject* sender);
    void hDataMultiPasteClick(TObject* sender);
    void hDataClearClick(TObject* sender);

protected:
    // The engine's PaintEdit on the paint device context.
    void Paint() override;
    // A removed popup menu or linked scroll bar is forgotten.
    void Notification(TComponent* component, TOperation operation) override;
    // The message map: size, focus, keys, characters, mouse buttons and CM_WANTSPECIALKEY go to the
    // engine; the rest to the inherited dispatcher.
    void Dispatch(TMessage& message) override;

private:
    // The sample text was loaded (the first time the component got a parent).
    bool textLoaded_ = false;

    void WMSize(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMKeyUp(TMessage& message);
    // A key event to OnKeyDown or OnKeyUp, then, unless taken there, to the engine in a bracket.
    void ForwardKey(TMessage& message, bool down);
    void WMChar(TMessage& message);
    void WMMouseDown(TMessage& message);
    void WMMouseUp(TMessage& message);
    void CMWantSpecialKey(TMessage& message);
};

namespace Vedit {
// Puts TVEdit on the palette page "Kelm".
void Register();
} // namespace Vedit
