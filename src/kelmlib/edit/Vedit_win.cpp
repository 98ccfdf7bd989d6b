#include "kelmlib/edit/Vedit_win.h"

#include "kelmlib/base/Vgdi_win.h"
#include "platform/Codepage.h"

#include <windows.h>

#include <string>
#include <utility>

namespace {

// The text a component shows until its host loads another.
const char* const kSampleText = "int char\r\nint char";

// The keywords of the C++ preset, separated by blanks (44 words).
const char* const kCppKeywords =
    "void for return if int char bool struct virtual enum class __int8 __int16 __int32 __int64 do while "
    "else break continue try catch throw new delete unsigned float double __fastcall template public "
    "__published static register const __inline inline protected friend long sizeof true false operator";

// Word delimiters of the C++ preset (27 characters) and of the other presets (24: no minus, no
// quotes).
const char* const kCppDelimiters = " ;:,.?/|{}()[]!=<>^&*-\\+'\"~";
const char* const kPlainDelimiters = " ;:,.?/|{}()[]!=<>^&*\\+~";

// The symbol characters of the C++ preset.
const char* const kCppSymbols = ";:,.?/|{}()[]!=<>^&*-\\+~";

// Popup-menu items the component gives its data handlers, by Tag.
constexpr intptr_t kFirstDataTag = 100;
constexpr intptr_t kLastDataTag = 104;

// Command of the interactive engines that asks for the host's window.
constexpr int32_t kWindowHandleCommand = 23;

// A copy of font with its own ink, paper and boldness, the record and the handle made again.
void StyleFont(vFont& font, const vFont& from, uint32_t ink, uint32_t paper, bool bold)
{
    font = from;
    font.Ink = ink;
    font.Paper = paper;
    if (bold)
        font.Style.Include(fsBold);
    VFontToVLOGFONT(&font, &font.Log);
    font.CreateHandleFromLog();
}

template <class Rule>
Rule* AppendRule(vEditEngine& engine, uint32_t ink, uint32_t paper, bool bold)
{
    auto* rule = new Rule;
    StyleFont(rule->RuleFont, engine.Font, ink, paper, bold);
    engine.ColoringRules.Add(rule);
    return rule;
}

// The keys held down as the engines see them; Alt is never set.
vShiftState KeyboardShift()
{
    vShiftState shift;
    const std::pair<int, V_Classes__1> keys[] = {
        {VK_SHIFT, vssShift},       {VK_CONTROL, vssCtrl},      {VK_LSHIFT, vssLeftShift},
        {VK_LCONTROL, vssLeftCtrl}, {VK_RSHIFT, vssRightShift}, {VK_RCONTROL, vssRightCtrl},
    };
    for (const auto& [key, member] : keys)
        if (::GetKeyState(key) < 0)
            shift.Include(member);
    return shift;
}

// The keys and buttons of a mouse message's key flags.
vShiftState MouseShift(WPARAM flags)
{
    vShiftState shift;
    const std::pair<WPARAM, V_Classes__1> keys[] = {
        {MK_SHIFT, vssShift},         {MK_CONTROL, vssCtrl},         {MK_LBUTTON, vssLeftButton},
        {MK_RBUTTON, vssRightButton}, {MK_MBUTTON, vssMiddleButton},
    };
    for (const auto& [flag, member] : keys)
        if (flags & flag)
            shift.Include(member);
    return shift;
}

// Between brackets the canvas set keeps naming the component's window: the engine reads it for the
// caret, invalidation and the clipboard. A closing outermost bracket clears it; this puts it back.
class WindowKept {
public:
    WindowKept(CANVASCOMMONSET& set, HWND window) : set_(set), window_(window) {}
    WindowKept(const WindowKept&) = delete;
    WindowKept& operator=(const WindowKept&) = delete;
    ~WindowKept()
    {
        if (set_.PaintCount == 0)
            set_.Window = window_;
    }

private:
    CANVASCOMMONSET& set_;
    HWND window_;
};

// The driver's presets are not in a context the bracket has just taken.
void ForgetSelectedPresets(VCLDisplayDriver& driver)
{
    driver.ActivePen = -1;
    driver.ActiveBrush = -1;
    driver.ActiveFont = -1;
}

// A paint bracket on the component's window for a forwarded message: the engine's immediate
// redraws reach the window's device context.
class MessageBracket {
public:
    explicit MessageBracket(TVEdit& edit)
        : kept_(edit.Engine.CanvasSet, edit.GetHandle()), painter_(&edit.Driver, edit.GetHandle())
    {
        if (edit.Engine.CanvasSet.PaintCount == 1)
            ForgetSelectedPresets(edit.Driver);
    }

private:
    WindowKept kept_;
    vPainter<vCanvasDriver> painter_;
};

// A paint bracket for WM_PAINT: the driver draws on the paint device context, which the window's
// EndPaint releases (the bracket releases nothing). Inside another bracket the open context serves.
class PaintBracket {
public:
    PaintBracket(TVEdit& edit, HDC paintDc)
        : kept_(edit.Engine.CanvasSet, edit.GetHandle()), painter_(&edit.Driver, nullptr)
    {
        CANVASCOMMONSET& set = edit.Engine.CanvasSet;
        if (set.DC)
            return;
        driver_ = &edit.Driver;
        ForgetSelectedPresets(edit.Driver);
        edit.Driver.SetCanvas(paintDc);
        set.Window = edit.GetHandle();
    }
    ~PaintBracket()
    {
        if (driver_)
            driver_->SetCanvas(nullptr);
    }
    PaintBracket(const PaintBracket&) = delete;
    PaintBracket& operator=(const PaintBracket&) = delete;

private:
    WindowKept kept_;
    vPainter<vCanvasDriver> painter_;
    VCLDisplayDriver* driver_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TVEdit::EventInformator

AnsiString TVEdit::EventInformator::GetVarValue(const AnsiString&, bool*, bool)
{
    return AnsiString();
}

bool TVEdit::EventInformator::SendCommandArg(int32_t code, void*)
{
    if (code == kWindowHandleCommand && Owner)
        IntArgs[0] = int32_t(reinterpret_cast<uintptr_t>(Owner->GetHandle()));
    return true;
}

bool TVEdit::EventInformator::GetAnswer(AnsiString&)
{
    return true;
}

// ---------------------------------------------------------------------------------------------
// TVEdit

TVEdit::TVEdit(TComponent* owner) : TPanel(owner)
{
    Informator.Owner = this;
    GetFont()->OnChange = [this] { hNotifyFontChange(this); };
    SetCursor(crIBeam);
    // The painter keeps each line's character widths here instead of asking GDI per character.
    Engine.CharWidths.SetSize(256);
}

TVEdit::~TVEdit()
{
    // The window goes first, so that no message reaches a half-destroyed component; the engine's
    // destructor then gives the caret and the blink time back when it has the focus.
    DestroyHandle();
    GetFont()->OnChange = nullptr;
}

void TVEdit::LoadedE()
{
    Engine.CanvasSet.Window = GetHandle();
    Driver.Common = &Engine.CanvasSet;
    Engine.DeleteCanvas();
    Engine.Driver = &Driver;
    Driver.AttachedEngine = &Engine;
    Engine.OwnsDriver = false;
    Engine.SetVisualSize(GetWidth(), GetHeight());
    const bool sample = !textLoaded_;
    if (sample) {
        Engine.LoadText(kl(kSampleText), false, false, true);
        textLoaded_ = true;
    }
    // Outside a bracket the canvas set holds no device context: the engine keeps its own defaults
    // (the window's bare context would only give the system font).
    Engine.LoadDefaultsFromCanvas();
    SetTuneType(Engine.TuneType);
    // The sample was coloured before the preset gave the rules: it shows in their colours at once.
    if (sample)
        Engine.DoSyntaxHighLightAt(0, Engine.Lines.Count - 1);
}

void TVEdit::SetParent(TWinControl* const& parent)
{
    TPanel::SetParent(parent);
    if (parent)
        LoadedE();
}

void TVEdit::SetTuneType(const VEDITPRESET& preset)
{
    Engine.TopLine = 0;
    Engine.XScroll = 0;
    Engine.PersistentSelection = true;
    Engine.SelectModifier = false;
    Engine.SizesValid = false;
    Engine.TuneType = preset;
    Engine.ColoringRules.Clear();

    vWordsColoringInfoHolder* words = nullptr;
    if (preset == vepCPP) {
        words = AppendRule<vWordsColoringInfoHolder>(Engine, 0xFFFFFF, Engine.Font.Paper, true);
        kl(kCppKeywords).SplitToArray(words->Words, " ", true, true);
        AppendRule<vELCommentColoringInfoHolder>(Engine, 0x808080, Engine.Font.Paper, false);
        auto* symbols = AppendRule<vSymbolColoringInfoHolder>(Engine, 0x00FFFF, Engine.Font.Paper, false);
        symbols->Symbols = kl(kCppSymbols);
        AppendRule<vSBrColoringInfoHolder>(Engine, 0x00FFFF, 0x008000, false);
    }

    Engine.IsMultiLine = preset != vepLINE;
    if (!Engine.IsMultiLine && Engine.Lines.Count > 1) {
        Engine.DeleteRange(1, Engine.Lines.Count - 1, false);
        Engine.Invalidate();
    }

    Engine.SizesValid = false;
    Engine.WordDelimiters = kl(preset == vepCPP ? kCppDelimiters : kPlainDelimiters);
    if (words)
        words->Delimiters = Engine.WordDelimiters;
}

void TVEdit::SetPopupedMenu(TPopupMenu* const& menu)
{
    SetPopupMenu(menu);
    if (!menu)
        return;
    menu->FreeNotification(this);
    void (TVEdit::*const handlers[])(TObject*) = {&TVEdit::hDataCopyClick, &TVEdit::hDataCutClick,
                                                  &TVEdit::hDataPasteClick, &TVEdit::hDataMultiPasteClick,
                                                  &TVEdit::hDataClearClick};
    for (int i = 0; i < menu->Items->GetCount(); ++i) {
        TMenuItem* item = menu->Items->GetItem(i);
        if (item && item->Tag >= kFirstDataTag && item->Tag <= kLastDataTag) {
            auto handler = handlers[item->Tag - kFirstDataTag];
            item->OnClick = [this, handler](TObject* sender) { (this->*handler)(sender); };
        }
    }
}

void TVEdit::SetExternalHorScrollBar(TScrollBar* bar)
{
    if (!bar)
        return;
    ExternalHorScrollBar = bar;
    bar->FreeNotification(this);
}

void TVEdit::SetExternalVertScrollBar(TScrollBar* bar)
{
    if (!bar)
        return;
    ExternalVertScrollBar = bar;
    bar->FreeNotification(this);
}

void TVEdit::SetIsOverwrite(const bool& value)
{
    if (Engine.IsOverwrite == value)
        return;
    Engine.IsOverwrite = value;
    Repaint();
}

void TVEdit::SetCaretBlinkTime(const int16_t& milliseconds)
{
    Engine.SetCaretBlinkTime(milliseconds);
}

void TVEdit::SetIsAllowGrowText(const bool& value)
{
    if (Engine.IsAllowGrowText == value)
        return;
    Engine.IsAllowGrowText = value;
    Repaint();
}

void TVEdit::SetGuiterWidth(const int& width)
{
    if (width == Engine.GuiterWidth)
        return;
    Engine.GuiterWidth = width < 2 ? 2 : width;
    Repaint();
}

void TVEdit::SetFoneColor(const TColor& colour)
{
    // A system colour is kept as its colour now, as the engines keep every colour.
    const uint32_t paper = vInteractiveEngine::ColorToRgb(vEngineColor(colour));
    if (paper == Engine.Font.Paper)
        return;
    Engine.Font.Paper = paper;
    Repaint();
}

void TVEdit::hNotifyFontChange(TObject*)
{
    AssignVFont(Engine.Font, GetFont());
    Engine.SizesValid = false;
    ParentFont = false;
    Repaint();
}

void TVEdit::hDataCopyClick(TObject*) {}
void TVEdit::hDataCutClick(TObject*) {}
void TVEdit::hDataPasteClick(TObject*) {}
void TVEdit::hDataMultiPasteClick(TObject*) {}
void TVEdit::hDataClearClick(TObject*) {}

void TVEdit::Paint()
{
    PaintBracket bracket(*this, Canvas->Handle);
    Engine.PaintEdit();
}

void TVEdit::Notification(TComponent* component, TOperation operation)
{
    // The panel's own handling runs too: it drops the link to the going component and passes the
    // news to the components this one owns.
    TPanel::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == GetPopupMenu())
        SetPopupMenu(nullptr);
    if (component == ExternalHorScrollBar)
        ExternalHorScrollBar = nullptr;
    if (component == ExternalVertScrollBar)
        ExternalVertScrollBar = nullptr;
}

void TVEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_SIZE:
        WMSize(message);
        return;
    case WM_SETFOCUS:
        WMSetFocus(message);
        return;
    case WM_KILLFOCUS:
        WMKillFocus(message);
        return;
    case WM_KEYDOWN:
        WMKeyDown(message);
        return;
    case WM_KEYUP:
        WMKeyUp(message);
        return;
    case WM_CHAR:
        WMChar(message);
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        WMMouseDown(message);
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        WMMouseUp(message);
        return;
    case CM_WANTSPECIALKEY:
        CMWantSpecialKey(message);
        return;
    default:
        // Timers, mouse moves and CM_MOUSELEAVE give the engine nothing; the window base keeps its
        // pointer tracking with them.
        TPanel::Dispatch(message);
        return;
    }
}

void TVEdit::WMSize(TMessage& message)
{
    Engine.SetVisualSize(LOWORD(message.LParam), HIWORD(message.LParam));
    TPanel::Dispatch(message);
}

void TVEdit::WMSetFocus(TMessage& message)
{
    Engine.SetFocus(true);
    TPanel::Dispatch(message);
}

void TVEdit::WMKillFocus(TMessage& message)
{
    Engine.SetFocus(false);
    TPanel::Dispatch(message);
}

void TVEdit::WMKeyDown(TMessage& message)
{
    ForwardKey(message, true);
}

void TVEdit::WMKeyUp(TMessage& message)
{
    ForwardKey(message, false);
}

void TVEdit::ForwardKey(TMessage& message, bool down)
{
    WORD key = WORD(message.WParam);
    // OnKeyDown and OnKeyUp see the key first and may take it.
    const TShiftState keyShift = KeyDataToShiftState(message.LParam);
    if (down)
        KeyDown(key, keyShift);
    else
        KeyUp(key, keyShift);
    if (key) {
        uint16_t code = key;
        vShiftState shift = KeyboardShift();
        MessageBracket bracket(*this);
        if (down)
            Engine.KeyDown(code, shift, nullptr);
        else
            Engine.KeyUp(code, shift, nullptr);
    }
    message.WParam = 0;
    message.Result = 0;
}

void TVEdit::WMChar(TMessage& message)
{
    // The window is a Unicode one; the engine takes characters of the code page.
    const std::u16string wide(1, char16_t(message.WParam));
    const std::string ansi = platform::WideToAnsi(wide);
    if (ansi.size() == 1 && platform::AnsiToWide(ansi) == wide) {
        char key = ansi[0];
        KeyPress(key);
        if (key) {
            uint16_t code = uint8_t(key);
            vShiftState shift = KeyboardShift();
            MessageBracket bracket(*this);
            Engine.DoChar(code, shift);
        }
    }
    message.WParam = 0;
    message.Result = 0;
}

void TVEdit::WMMouseDown(TMessage& message)
{
    vShiftState shift = MouseShift(message.WParam);
    if (!Focused() && CanFocus())
        SetFocus();
    {
        MessageBracket bracket(*this);
        Engine.MouseDown(int16_t(LOWORD(message.LParam)), int16_t(HIWORD(message.LParam)), shift);
    }
    message.Result = 0;
    if (!shift.Contains(vssRightButton))
        return;
    // The right press is the component's context-menu request: OnContextPopup may take it before
    // the menu pops.
    if (DoContextPopup(TPoint(int16_t(LOWORD(message.LParam)), int16_t(HIWORD(message.LParam)))))
        return;
    if (TPopupMenu* menu = GetPopupMenu()) {
        POINT at{};
        ::GetCursorPos(&at);
        menu->PopupComponent = this;
        menu->Popup(at.x, at.y);
    }
}

void TVEdit::WMMouseUp(TMessage& message)
{
    ::KillTimer(GetHandle(), 1);
    vShiftState shift = MouseShift(message.WParam);
    if (Engine.MouseButtonDown)
        SetMouseCapture(false);
    MessageBracket bracket(*this);
    Engine.MouseUp(int16_t(LOWORD(message.LParam)), int16_t(HIWORD(message.LParam)), shift);
    message.Result = 0;
}

void TVEdit::CMWantSpecialKey(TMessage& message)
{
    switch (message.WParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_DELETE:
        message.Result = 1;
        break;
    default:
        break;
    }
}

void Vedit::Register()
{
    RegisterComponents("Kelm", {"TVEdit"});
}
