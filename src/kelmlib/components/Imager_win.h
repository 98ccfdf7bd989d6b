// TImager: the library's picture panel. It paints a picture (its own or another image control's) in
// one of four show modes over a background colour, with optional edge filling, a one-pixel border,
// transparency against a parent TImager, an off-screen back buffer and a push-button behaviour with
// hover frame, sunken state and groups; it also takes files dropped from the shell.
//
// Every visible change marks the box dirty and repaints it; with the back buffer on, a rendering
// happens once per change and a repaint of a clean box only copies the buffer.
#pragma once

#include "classlib/core/WideString.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Graphics.h"
#include "kelmlib/components/Imagerlayout.h"

#include <windows.h>

#include <functional>
#include <memory>

// The library's message that makes an image box render its picture again (the shared images changed).
constexpr UINT UM_IMAGERELOAD = WM_USER + 100;

class TImager;

// targBmp is the back buffer about to be shown, originalBk the render copy: the clean rendering.
using TImagerUpdrawEvent = std::function<void(TObject* Sender, TBitmap* targBmp, TBitmap* originalBk)>;
using TImagerAcceptFileEvent = std::function<void(TImager* Sender, WideString& fname)>;
// fnames: the FOBJLIST<WideString> of the dropped names; pt: the drop point in client coordinates.
using TImagerAcceptFilesEvent = std::function<void(TImager* Sender, POINT pt, void* fnames)>;

class TImager : public TCustomPanel {
public:
    explicit TImager(TComponent* owner);
    ~TImager() override;

    const char* ClassName() const override { return "TImager"; }
    // The published properties the component stream writes and reads. XImagePos and YImagePos are
    // not among them: the stream has no kind for a fraction.
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    TPicture* GetPicture() const { return picture_.get(); }
    void SetPicture(TPicture* const& value);
    TImage* GetExternalImage() const { return externalImage_; }
    void SetExternalImage(TImage* const& value);
    TImage* GetExternalDownImage() const { return externalDownImage_; }
    void SetExternalDownImage(TImage* const& value);
    TImagerShowMode GetImagerShowMode() const { return showMode_; }
    void SetImagerShowMode(const TImagerShowMode& value) { Store(showMode_, value); }
    float GetXImagePos() const { return xImagePos_; }
    void SetXImagePos(const float& value) { Store(xImagePos_, value); }
    float GetYImagePos() const { return yImagePos_; }
    void SetYImagePos(const float& value) { Store(yImagePos_, value); }
    bool GetHorzStretch() const { return horzStretch_; }
    void SetHorzStretch(const bool& value) { Store(horzStretch_, value); }
    bool GetVertStretch() const { return vertStretch_; }
    void SetVertStretch(const bool& value) { Store(vertStretch_, value); }
    TImagerBreakLineType GetBreakLineType() const { return breakLineType_; }
    void SetBreakLineType(const TImagerBreakLineType& value) { Store(breakLineType_, value); }
    TColor GetBkColor() const { return bkColor_; }
    void SetBkColor(const TColor& value) { Store(bkColor_, value); }
    TColor GetBorderColor() const { return borderColor_; }
    void SetBorderColor(const TColor& value) { Store(borderColor_, value); }
    TColor GetHoverColor() const { return hoverColor_; }
    void SetHoverColor(const TColor& value) { Store(hoverColor_, value); }
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(const bool& value) { Store(transparent_, value); }
    bool GetWallPaperMode() const { return wallPaperMode_; }
    void SetWallPaperMode(const bool& value) { Store(wallPaperMode_, value); }
    bool GetUseBackBuffer() const { return useBackBuffer_; }
    void SetUseBackBuffer(const bool& value);
    bool GetCreateRenderSaveImage() const { return createRenderSaveImage_; }
    void SetCreateRenderSaveImage(const bool& value) { Store(createRenderSaveImage_, value); }
    bool GetIsButton() const { return isButton_; }
    void SetIsButton(const bool& value) { Store(isButton_, value); }
    bool GetDown() const { return down_; }
    void SetDown(const bool& value);
    bool GetAllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(const bool& value);
    bool GetDownAcceptPress() const { return downAcceptPress_; }
    void SetDownAcceptPress(const bool& value) { Store(downAcceptPress_, value); }
    int GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(const int& value) { Store(groupIndex_, value); }

    // The own picture (an empty one to start with); setting one copies it in, null lets the own
    // picture go until one is set again.
    TObjectProperty<TImager, TPicture, &TImager::GetPicture, &TImager::SetPicture> Picture{this};
    // When set, its picture is shown instead of Picture; forgotten when it goes.
    TProperty<TImager, TImage*, &TImager::GetExternalImage, &TImager::SetExternalImage> ExternalImage{this};
    // When set, its picture is shown while the box is down; forgotten when it goes.
    TProperty<TImager, TImage*, &TImager::GetExternalDownImage, &TImager::SetExternalDownImage>
        ExternalDownImage{this};
    // tismStretch to start with.
    TProperty<TImager, TImagerShowMode, &TImager::GetImagerShowMode, &TImager::SetImagerShowMode>
        ImagerShowMode{this};
    // In tismManualPos, the picture's centre as fractions of the width and the height; 0.5 to start.
    TProperty<TImager, float, &TImager::GetXImagePos, &TImager::SetXImagePos> XImagePos{this};
    TProperty<TImager, float, &TImager::GetYImagePos, &TImager::SetYImagePos> YImagePos{this};
    // In tismManualPos, the picture stretched over the whole width, or the whole height.
    TProperty<TImager, bool, &TImager::GetHorzStretch, &TImager::SetHorzStretch> HorzStretch{this};
    TProperty<TImager, bool, &TImager::GetVertStretch, &TImager::SetVertStretch> VertStretch{this};
    // How the room around a positioned picture is filled; ibltNone to start with.
    TProperty<TImager, TImagerBreakLineType, &TImager::GetBreakLineType, &TImager::SetBreakLineType>
        BreakLineType{this};
    // The background (clNone, to start with, fills nothing), the one-pixel frame at the edge (clNone:
    // none) and a hovered button's inner frame (clNone: none).
    TProperty<TImager, TColor, &TImager::GetBkColor, &TImager::SetBkColor> BkColor{this};
    TProperty<TImager, TColor, &TImager::GetBorderColor, &TImager::SetBorderColor> BorderColor{this};
    TProperty<TImager, TColor, &TImager::GetHoverColor, &TImager::SetHoverColor> HoverColor{this};
    // The background taken from a parent TImager's rendering, the picture drawn transparently.
    TProperty<TImager, bool, &TImager::GetTransparent, &TImager::SetTransparent> Transparent{this};
    // Only the tiled picture, painted directly: every other setting is ignored.
    TProperty<TImager, bool, &TImager::GetWallPaperMode, &TImager::SetWallPaperMode> WallPaperMode{this};
    // Render into an off-screen bitmap and copy it to the screen; on to start with. Switching it off
    // frees the buffer and the render copy.
    TProperty<TImager, bool, &TImager::GetUseBackBuffer, &TImager::SetUseBackBuffer> UseBackBuffer{this};
    // Keep a copy of each fresh rendering for OnUpdraw.
    TProperty<TImager, bool, &TImager::GetCreateRenderSaveImage, &TImager::SetCreateRenderSaveImage>
        CreateRenderSaveImage{this};
    // The push-button behaviour: hover and pressed frames, OnButtonPress on a release inside.
    TProperty<TImager, bool, &TImager::GetIsButton, &TImager::SetIsButton> IsButton{this};
    // The latched (sunken) state. With AllowAllUp off and a group, setting it releases the rest of
    // the group, and false leaves the box as it is.
    TProperty<TImager, bool, &TImager::GetDown, &TImager::SetDown> Down{this};
    // A latched button of a group may be released; setting it releases the rest of the group.
    TProperty<TImager, bool, &TImager::GetAllowAllUp, &TImager::SetAllowAllUp> AllowAllUp{this};
    // A press latches the button: it toggles, or in a group (without AllowAllUp) goes down alone.
    TProperty<TImager, bool, &TImager::GetDownAcceptPress, &TImager::SetDownAcceptPress> DownAcceptPress{
        this};
    // Buttons of one owner and parent with the same positive index form a group.
    TProperty<TImager, int, &TImager::GetGroupIndex, &TImager::SetGroupIndex> GroupIndex{this};

    TImagerUpdrawEvent OnUpdraw;
    TNotifyEvent OnButtonPress;
    TImagerAcceptFileEvent OnNotifyAcceptFile;
    TImagerAcceptFilesEvent OnNotifyAcceptFiles;

    // Renders the box onto the canvas, or into the back buffer (made and sized when needed) for null;
    // the box is clean afterwards.
    virtual void DrawImage(TCanvas* canvas);
    // OnUpdraw (when there is a render copy), then the back buffer onto the canvas.
    void ShowImage(TCanvas* canvas);
    // The back buffer into the render copy, made when missing and sized as the box.
    void CreateRenderSave();
    // Releases the other down buttons of the box's group among its owner's components (when the
    // owner is a windowed control); false for a box of no group.
    bool CheckGroupPushing();
    // Files dropped from the shell reach OnNotifyAcceptFiles and OnNotifyAcceptFile, or no more.
    void SignalizeCanFileDragAccept(bool accept);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // UM_IMAGERELOAD, WM_ERASEBKGND (answered 1, never erased) and the drops.
    void WndProc(TMessage& message) override;
    // CM_MOUSELEAVE.
    void ComponentMessage(TMessage& message) override;
    // WM_DROPFILES while the box accepts files.
    void SubClassWndProcDragAccept(TMessage& message);

private:
    std::unique_ptr<TPicture> picture_;
    TImage* externalImage_ = nullptr;
    TImage* externalDownImage_ = nullptr;
    TImagerShowMode showMode_ = tismStretch;
    float xImagePos_ = 0.5f;
    float yImagePos_ = 0.5f;
    bool horzStretch_ = false;
    bool vertStretch_ = false;
    TImagerBreakLineType breakLineType_ = ibltNone;
    TColor bkColor_ = clNone;
    TColor borderColor_ = clNone;
    TColor hoverColor_ = clNone;
    bool transparent_ = false;
    bool wallPaperMode_ = false;
    bool useBackBuffer_ = true;
    bool createRenderSaveImage_ = false;
    bool isButton_ = false;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool downAcceptPress_ = false;
    int groupIndex_ = 0;

    bool buttonPressed_ = false; // the left button is held on the box
    bool hovered_ = false;
    std::unique_ptr<TPicture> backBuffer_;
    bool backBufferSized_ = false; // since the last resize
    std::unique_ptr<TPicture> renderCopy_;
    bool dirty_ = true;
    bool rendering_ = false; // what the rendering itself does to a picture is no change

    template <class T>
    void Store(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }
    // Marks the box dirty and repaints it.
    void Changed();
    void MakeOwnPicture();
    void Relink(TImage* old, TImage* value);
    void MouseLeave();
    void PaintWallPaper();
    void DrawManualPos(TCanvas* target, TPicture* source);
    void DrawFrames(TCanvas* target);
};

namespace Imager {
// Puts TImager on the palette page "Kelm" (design time only).
void Register();
} // namespace Imager
