#include "hooklib/panel/Infostrip.h"

#include "hooklib/Folddialog.h"
#include "hooklib/Sizetext.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/components/Movingcontrol_win.h"
#include "kelmlib/components/Winregion_win.h"

#include "platform/Codepage.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The strip's height stays between these, however it is sized.
constexpr int minStripHeight = 55;
constexpr int maxStripHeight = 162;
// A bitmap is previewed below this size (2000 KB), and only while the strip is shown.
constexpr int64_t bitmapPreviewLimit = int64_t(2000) * 1024;
// JPEG and icon files are decoded on the dialog's thread: only below this size.
constexpr int64_t picturePreviewLimit = int64_t(8) << 20;

// The path menu tells the strip before it shows, so that its items fit what is shown.
class vPathMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    TNotifyEvent onPopup;

    void Popup(int x, int y) override
    {
        if (onPopup)
            onPopup(this);
        TPopupMenu::Popup(x, y);
    }
};

TImager* AddImager(TWinControl* parent, TComponent* owner, const char* name, int left, int top, int width,
                   int height)
{
    auto* box = new TImager(owner);
    box->Name = name;
    box->SetBounds(left, top, width, height);
    box->Parent = parent;
    return box;
}

TLabel* AddLabel(TWinControl* parent, TComponent* owner, const char* name, TRect bounds, const char* font,
                 int fontHeight)
{
    auto* label = new TLabel(owner);
    label->Name = name;
    label->AutoSize = false;
    label->WordWrap = true;
    label->Font->Name = font;
    label->Font->Height = fontHeight;
    label->SetBoundsRect(bounds);
    label->Parent = parent;
    return label;
}

TMenuItem* AddMenuItem(TPopupMenu* menu, TComponent* owner, const char* name, const char* caption,
                       TNotifyEvent onClick)
{
    auto* item = new TMenuItem(owner);
    item->Name = name;
    item->Caption = caption;
    item->OnClick = std::move(onClick);
    menu->Items->Add(item);
    return item;
}

// The plain left button: held, with neither Shift, Ctrl nor the right button.
bool PlainLeftButton(TShiftState shift)
{
    return shift.Contains(ssLeft) && !shift.Contains(ssShift) && !shift.Contains(ssCtrl) &&
           !shift.Contains(ssRight);
}

// The extension of the path's name in lower case, with its dot; empty when the name has none.
std::u16string LowerExtension(const WideString& path)
{
    const std::u16string& text = path.str();
    const size_t dot = text.find_last_of(u'.');
    const size_t delimiter = text.find_last_of(u"\\:");
    if (dot == std::u16string::npos || (delimiter != std::u16string::npos && dot < delimiter))
        return {};
    return platform::WideLower(text.substr(dot));
}

// The day, the locale's abbreviated month, the year, the hour and the minute of the local time.
AnsiString DateText(const FILETIME& written)
{
    FILETIME local{};
    WORD dosDate = 0, dosTime = 0;
    if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToDosDateTime(&local, &dosDate, &dosTime))
        return AnsiString();
    const unsigned day = dosDate & 0x1F;
    const unsigned month = dosDate >> 5 & 0x0F;
    const unsigned year = (dosDate >> 9) + 1980u;
    const unsigned hour = dosTime >> 11;
    const unsigned minute = dosTime >> 5 & 0x3F;
    char monthName[80] = "";
    if (month >= 1 && month <= 12 &&
        !GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + month - 1, monthName,
                        sizeof monthName))
        monthName[0] = 0;
    // The C library's format: the minute with a leading zero.
    char text[128];
    std::snprintf(text, sizeof text, "%2u %s %4u %2u:%02u", day, monthName, year, hour, minute);
    return AnsiString(text);
}

void ShowNothing(TfrmInfoPanel* strip)
{
    strip->shownFolder = WideString();
    strip->shownPath = WideString();
    strip->lbSz->Caption = AnsiString();
    strip->lbCurPath->Caption = AnsiString();
    ShowPreview(strip, false);
}

// The picture of the file into the preview; a file that is no picture the loader knows hides it.
void LoadPreview(TfrmInfoPanel* strip, const WideString& path)
{
    bool loaded = false;
    try {
        strip->imgPrev->Picture->LoadFromFile(AnsiString(path));
        loaded = true;
    } catch (...) {
        // A damaged or misnamed file is no picture to show.
    }
    if (loaded)
        strip->pnlPrev->Perform(UM_IMAGERELOAD, 0, 0);
    ShowPreview(strip, loaded);
}

// Opens the clipboard; a window of its own owns what is put there (a clipboard emptied without an
// owner takes no data). Closed and the window destroyed with the object.
class vClipboardWriter {
public:
    vClipboardWriter()
        : window_(CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ModuleInstance(), nullptr)),
          open_(window_ && OpenClipboard(window_))
    {
    }
    vClipboardWriter(const vClipboardWriter&) = delete;
    vClipboardWriter& operator=(const vClipboardWriter&) = delete;
    ~vClipboardWriter()
    {
        if (open_)
            CloseClipboard();
        if (window_)
            DestroyWindow(window_);
    }
    bool IsOpen() const { return open_; }

private:
    HWND window_;
    bool open_;
};

// The zero-ended text of a clipboard block, read no further than the block.
template <class Char>
std::basic_string<Char> BlockText(HANDLE data)
{
    if (!data)
        return {};
    const size_t count = GlobalSize(data) / sizeof(Char);
    const auto* text = static_cast<const Char*>(GlobalLock(data));
    if (!text)
        return {};
    const Char* end = std::find(text, text + count, Char(0));
    std::basic_string<Char> result(text, end);
    GlobalUnlock(data);
    return result;
}

} // namespace

struct TfrmInfoPanel::Mover {
    DurOvedMovingControl<TPanel> control;
};

TfrmInfoPanel::TfrmInfoPanel(TComponent* owner) : TCompanionForm(owner, WS_EX_TOOLWINDOW)
{
    Name = "frmInfoPanel";
    BorderStyle = bsNone;
    Font->Name = "MS Sans Serif";
    Font->Height = -11;
    SetBounds(0, 0, 585, 66);
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };

    pnlPrev = AddImager(this, this, "pnlPrev", 0, 0, 64, 64);
    pnlPrev->Tag = 2;
    pnlPrev->BorderWidth = 8;
    imgPrev = new TImage(this);
    imgPrev->Name = "imgPrev";
    imgPrev->SetBounds(0, 0, 64, 64);
    imgPrev->Parent = pnlPrev;
    // The frame shows the picture: centred at its own size, or stretched over the frame (ShowPreview).
    pnlPrev->ExternalImage = imgPrev;
    pnlPrev->ImagerShowMode = tismManualPos;
    // Nothing to preview yet.
    pnlPrev->Visible = false;

    pnlB = AddImager(this, this, "pnlB", 68, 0, 517, 30);
    pnlB->Tag = 2;
    pnlB->BorderWidth = 8;
    pnlB->Anchors = TAnchors{akLeft, akTop, akRight};
    // A frame in its own colour (the skin's) around the text.
    pnlB->ImagerShowMode = tismManualPos;
    imgB = AddImager(pnlB, this, "imgB", 8, 1, 496, 25);
    imgB->Anchors = TAnchors{akLeft, akTop, akRight};

    lbCurPath = AddLabel(imgB, this, "lbCurPath", TRect(0, 0, 417, 26), "Tahoma", -11);
    lbCurPath->Alignment = taCenter;
    lbCurPath->Layout = tlCenter;
    lbSz = AddLabel(imgB, this, "lbSz", TRect(404, 0, 404 + 89, 26), "Arial", -9);
    lbSz->Alignment = taRightJustify;
    lbSz->Anchors = TAnchors{akTop, akRight};
    TFontStyles bold;
    bold << fsBold;
    lbSz->Font->Style = bold;

    auto* menu = new vPathMenu(this);
    menu->Name = "popmOnPath";
    menu->onPopup = [this](TObject* sender) { popmOnPathPopup(sender); };
    popmOnPath = menu;
    miCopypath1 = AddMenuItem(popmOnPath, this, "miCopypath1", "Path to clipboard",
                              [this](TObject* sender) { miCopypath1Click(sender); });
    miNamePathtoclipboard =
        AddMenuItem(popmOnPath, this, "miNamePathtoclipboard", "Path and name to clipboard",
                    [this](TObject* sender) { miNamePathtoclipboardClick(sender); });
    lbCurPath->PopupMenu = popmOnPath;

    // Dragged by its labels with the plain left button, the dialog and the panel following.
    mover_ = std::make_unique<Mover>();
    auto* record = mover_->control.AddForm(this, "infoForm");
    record->afterMove = [this](TForm*) { FollowInfoStripMove(panel); };
    record->mayMove = PlainLeftButton;
    OnDeactivate = [this](TObject* sender) {
        if (mover_ && !activationWentNowhere_)
            mover_->control.FormDeactivate(sender);
    };
    mover_->control.AddControl(record, lbCurPath);
    mover_->control.AddControl(record, lbSz);

    lbCurPath->Transparent = true;
    lbSz->Transparent = true;
}

TfrmInfoPanel::~TfrmInfoPanel()
{
    DoDestroy();
}

void TfrmInfoPanel::FormDestroy(TObject*)
{
    mover_.reset();
}

void TfrmInfoPanel::HandleCreated()
{
    TCompanionForm::HandleCreated();
    // The window cut down to its visible controls.
    MakeTransparentFormExcludeControls(this, true);
}

void TfrmInfoPanel::WndProc(TMessage& message)
{
    if (message.Msg == WM_ACTIVATE) {
        if (vFoldDialog* record = panel ? panel->GetDialogRecord() : nullptr)
            ArrangeZOrderOnPanelActivate(*record, LOWORD(message.WParam) != WA_INACTIVE,
                                         uintptr_t(message.LParam));
        // Wine deactivates a borderless window that it moves under the pointer, the activation going
        // to no window at all while the strip stays its thread's active window: that ends no drag.
        activationWentNowhere_ = !message.LParam && !GetForegroundWindow() && GetActiveWindow() == Handle;
    } else if (message.Msg == WM_WINDOWPOSCHANGING) {
        auto* place = reinterpret_cast<WINDOWPOS*>(message.LParam);
        if (place && !(place->flags & SWP_NOSIZE))
            place->cy = std::clamp(place->cy, minStripHeight, maxStripHeight);
    } else if (message.Msg == WM_WINDOWPOSCHANGED) {
        if (const auto* place = reinterpret_cast<const WINDOWPOS*>(message.LParam)) {
            NoteCompanionMoved(panel, place->flags);
            KeepPopupsOverPanelForms(panel ? panel->GetDialogRecord() : nullptr, place->flags);
        }
    }
    TForm::WndProc(message);
}

void TfrmInfoPanel::popmOnPathPopup(TObject*)
{
    miNamePathtoclipboard->Visible = !(shownFolder == shownPath);
    if (panel) {
        if (!panel->copyPathCaption.IsEmpty())
            miCopypath1->Caption = panel->copyPathCaption;
        if (!panel->copyNameAndPathCaption.IsEmpty())
            miNamePathtoclipboard->Caption = panel->copyNameAndPathCaption;
    }
}

void TfrmInfoPanel::miCopypath1Click(TObject*)
{
    CopyWideTextToClipboard(shownFolder);
}

void TfrmInfoPanel::miNamePathtoclipboardClick(TObject*)
{
    CopyWideTextToClipboard(shownPath);
}

void ShowPathInfo(TfrmInfoPanel* strip, const WideString& path)
{
    if (!strip)
        return;
    strip->lbCurPath->Caption = AnsiString(path);
    const std::u16string& text = path.str();
    if (text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\') {
        // A network path: its server is never asked.
        strip->lbSz->Caption = "Network";
        strip->shownFolder = path;
        strip->shownPath = path;
        ShowPreview(strip, false);
        return;
    }
    WIN32_FIND_DATAW entry{};
    HANDLE search = FileExistsW(path) ? FindFirstFileW(path.c_bstr(), &entry) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE) {
        if (!DirExistsW(path)) {
            ShowNothing(strip);
            return;
        }
        strip->lbSz->Caption = strip->panel ? strip->panel->folderLabelText : AnsiString();
        strip->shownFolder = path;
        strip->shownPath = path;
        ShowPreview(strip, false);
        return;
    }
    FindClose(search);

    strip->shownPath = path;
    strip->shownFolder = ExtractFilePathW(path);
    const int64_t size = int64_t(uint64_t(entry.nFileSizeHigh) << 32 | entry.nFileSizeLow);
    strip->lbSz->Caption = FormatSizeText(size) + AnsiString("\n") + DateText(entry.ftLastWriteTime);

    const std::u16string extension = LowerExtension(strip->shownPath);
    bool preview = false;
    if (extension == u".bmp")
        preview = strip->Visible && size < bitmapPreviewLimit;
    else if (extension == u".jpg" || extension == u".ico")
        preview = size < picturePreviewLimit;
    if (preview)
        LoadPreview(strip, strip->shownPath);
    else
        ShowPreview(strip, false);
}

void ShowPlainText(TfrmInfoPanel* strip, const WideString& text)
{
    if (!strip)
        return;
    strip->lbCurPath->Caption = AnsiString(text);
    strip->shownFolder = text;
    strip->shownPath = text;
    strip->lbSz->Caption = AnsiString();
}

void ShowPreview(TfrmInfoPanel* strip, bool show)
{
    if (!strip)
        return;
    const bool stretch = strip->imgPrev->Picture->Width > strip->imgPrev->Width;
    strip->pnlPrev->ImagerShowMode = stretch ? tismStretch : tismManualPos;
    strip->pnlPrev->Visible = show;
    // A strip not shown yet gets its region when its window is made.
    if (strip->HandleAllocated())
        MakeTransparentFormExcludeControls(strip, true);
}

void CopyWideTextToClipboard(const WideString& text)
{
    if (text.IsEmpty())
        return;
    vClipboardWriter clipboard;
    if (!clipboard.IsOpen())
        return;
    EmptyClipboard();
    const size_t bytes = (size_t(text.Length()) + 1) * sizeof(char16_t);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
    if (!data)
        return;
    if (void* block = GlobalLock(data)) {
        std::memcpy(block, text.str().c_str(), bytes);
        GlobalUnlock(data);
        if (SetClipboardData(CF_UNICODETEXT, data))
            return; // the clipboard's now
    }
    GlobalFree(data);
}

WideString GetClipboardWideText()
{
    if (!OpenClipboard(nullptr))
        return WideString();
    std::u16string text;
    if (IsClipboardFormatAvailable(CF_UNICODETEXT))
        text = BlockText<char16_t>(GetClipboardData(CF_UNICODETEXT));
    else if (IsClipboardFormatAvailable(CF_TEXT))
        text = platform::AnsiToWide(BlockText<char>(GetClipboardData(CF_TEXT)));
    CloseClipboard();
    return WideString(text);
}
