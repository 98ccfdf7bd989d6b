/*
 * Implements a picture box that can also act as a button, join a group of buttons, tile a
 * wallpaper or take dropped files. Changes of state mostly go through Changed, which marks the
 * image stale and repaints. Paint then draws straight to the canvas or, with the back buffer on,
 * redraws the buffer only when it is stale and copies it out. DrawImage chooses the source
 * picture, draws it by show mode and adds border and button frames. External images are only
 * referenced, so Notification must forget them when they are removed.
 */
#include "kelmlib/components/Imager_win.h"

#include "kelmlib/components/Droppedfiles_win.h"

#include "classlib/win/Published.h"

#include <shellapi.h>

namespace {

TRect RectOf(const vImagerRect& r)
{
    return TRect(r.left, r.top, r.right, r.bottom);
}

// The picture's bitmap; null for a picture without one (nothing is made for it).
TBitmap* BitmapOf(TPicture* picture)
{
    // A graphic of another class gives null as well, so callers must test the result.
    return picture ? dynamic_cast<TBitmap*>(static_cast<TGraphic*>(picture->Graphic)) : nullptr;
}

// The bitmap at (x, y), copied as it is whatever the canvas's copy mode.
void CopyBitmap(TCanvas* target, int x, int y, TBitmap* bitmap)
{
    BitBlt(target->Handle, x, y, bitmap->Width, bitmap->Height, bitmap->Canvas->Handle, 0, 0, SRCCOPY);
}

// Copies of the bitmap at every multiple of its size from (0, 0) over width by height.
void TileBitmap(TCanvas* target, TBitmap* bitmap, int width, int height)
{
    // Both callers have checked that the bitmap's width and height are above 0.
    const int w = bitmap->Width, h = bitmap->Height;
    const int64_t across = ImagerTileCount(width, w), down = ImagerTileCount(height, h);
    for (int64_t i = 0; i < across; ++i)
        for (int64_t j = 0; j < down; ++j)
            CopyBitmap(target, int(i * w), int(j * h), bitmap);
}

void FillWith(TCanvas* target, const TRect& rect, TColor colour)
{
    target->Brush->Style = bsSolid;
    target->Brush->Color = colour;
    target->FillRect(rect);
}

// The pen keeps its settings between drawings, so style and width are set along with the colour. A
// polyline does not close itself, which is why the frames repeat their first point at the end.
void Line(TCanvas* target, TColor colour, const std::vector<TPoint>& points)
{
    target->Pen->Style = psSolid;
    target->Pen->Width = 1;
    target->Pen->Color = colour;
    target->Polyline(points);
}

} // namespace

TImager::TImager(TComponent* owner) : TCustomPanel(owner)
{
    MakeOwnPicture();
}

TImager::~TImager()
{
    // Nothing paints a half-destroyed box.
    DestroyHandle();
}

void TImager::MakeOwnPicture()
{
    picture_ = std::make_unique<TPicture>();
    // DrawImage holds rendering_ set while it works. Without this test, a change that drawing
    // itself makes to the picture, such as setting Transparent on its bitmap, could start another
    // repaint from inside the painting.
    picture_->OnChange = [this] {
        if (!rendering_)
            Changed();
    };
}

void TImager::Changed()
{
    // The flag goes first: a repaint that ran before it would copy the old back buffer.
    dirty_ = true;
    Repaint();
}

// ---------------------------------------------------------------------------------------------
// Properties

void TImager::SetPicture(TPicture* const& value)
{
    // Null drops the box's own picture altogether; a later value makes a new one, with its change
    // handler in place before the contents are assigned.
    if (!value) {
        if (picture_) {
            picture_.reset();
            Changed();
        }
        return;
    }
    if (value == picture_.get())
        return;
    const bool made = !picture_;
    if (made)
        MakeOwnPicture();
    picture_->Assign(value); // a change of the picture repaints the box
    // Going from no picture to one is a change in itself, so the box repaints even if Assign
    // reported nothing.
    if (made)
        Changed();
}

// Must run after the setter has stored the new value, because the test looks at what the two
// properties hold now. Called earlier, it would still find the old image in its property and keep
// the notification.
void TImager::Relink(TImage* old, TImage* value)
{
    // The link to an image goes when neither property holds it any more.
    if (old && old != externalImage_ && old != externalDownImage_)
        RemoveFreeNotification(old);
    if (value)
        FreeNotification(value);
}

void TImager::SetExternalImage(TImage* const& value)
{
    if (value == externalImage_)
        return;
    TImage* old = externalImage_;
    externalImage_ = value;
    Relink(old, value);
    Changed();
}

void TImager::SetExternalDownImage(TImage* const& value)
{
    if (value == externalDownImage_)
        return;
    TImage* old = externalDownImage_;
    externalDownImage_ = value;
    Relink(old, value);
    Changed();
}

void TImager::SetUseBackBuffer(const bool& value)
{
    if (value == useBackBuffer_)
        return;
    useBackBuffer_ = value;
    if (!value) {
        backBuffer_.reset();
        renderCopy_.reset();
        // The next buffer starts without a size, so DrawImage has to be told to set it again.
        backBufferSized_ = false;
    }
    Changed();
}

// In a group (groupIndex_ of 1 or more) that does not allow all up, false cannot release this box;
// its down state ends when another member runs CheckGroupPushing. In all other cases the value is
// taken as given. The box repaints only if its state really changed.
void TImager::SetDown(const bool& value)
{
    const bool was = down_;
    if (!allowAllUp_ && groupIndex_ >= 1) {
        CheckGroupPushing();
        if (value)
            down_ = true;
    } else {
        down_ = value;
    }
    if (down_ != was)
        Changed();
}

void TImager::SetAllowAllUp(const bool& value)
{
    allowAllUp_ = value;
    CheckGroupPushing();
    Changed();
}

// Releases the other down boxes of this box's group. Members share owner, parent and groupIndex_,
// so boxes with index 1 on two different panels do not affect each other. The result is false only
// for a box in no group; true does not mean that another box was released.
bool TImager::CheckGroupPushing()
{
    if (groupIndex_ < 1)
        return false;
    if (auto* owner = dynamic_cast<TWinControl*>(GetOwner())) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            auto* other = dynamic_cast<TImager*>(owner->Components(i));
            if (!other || other == this || other->GetParent() != GetParent() ||
                other->groupIndex_ != groupIndex_ || !other->down_)
                continue;
            // Written directly, because SetDown would ignore false in a group that does not allow
            // all up, and would call CheckGroupPushing again from the other box, releasing this
            // one.
            other->down_ = false;
            other->Changed();
        }
    }
    return true;
}

void TImager::Notification(TComponent* component, TOperation operation)
{
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    // The two properties are tested separately since one image may serve as both.
    bool forgotten = false;
    if (component == externalImage_) {
        externalImage_ = nullptr;
        forgotten = true;
    }
    if (component == externalDownImage_) {
        externalDownImage_ = nullptr;
        forgotten = true;
    }
    // Painted at the next chance, not now: the components around may be going too.
    if (forgotten) {
        dirty_ = true;
        Invalidate();
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

void TImager::Paint()
{
    if (!Canvas->Handle)
        return;
    // Wallpaper mode goes around the back buffer, the show mode, the border and the button frames.
    if (wallPaperMode_) {
        PaintWallPaper();
        return;
    }
    if (!useBackBuffer_) {
        DrawImage(Canvas);
        return;
    }
    // A null canvas means drawing into the back buffer. DrawImage clears dirty_ when it is done,
    // so a window that is merely uncovered gets the finished buffer copied again.
    if (dirty_ || !backBuffer_)
        DrawImage(nullptr);
    ShowImage(Canvas);
}

void TImager::PaintWallPaper()
{
    TPicture* picture = externalImage_ ? static_cast<TPicture*>(externalImage_->Picture) : picture_.get();
    TBitmap* bitmap = BitmapOf(picture);
    if (!bitmap || bitmap->Width <= 0 || bitmap->Height <= 0) {
        // WndProc answers WM_ERASEBKGND without erasing, so old pixels would stay here if nothing
        // were filled.
        FillWith(Canvas, ClientRect, bkColor_ == clNone ? clWhite : bkColor_);
        return;
    }
    TileBitmap(Canvas, bitmap, Width, Height);
}

void TImager::DrawImage(TCanvas* canvas)
{
    rendering_ = true;
    // The destructor clears the flag on every way out, the early return included. Left set, it
    // would silence the picture's change handler from then on.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{rendering_};

    const int width = Width, height = Height;
    TCanvas* target = canvas;
    if (!target) {
        if (!backBuffer_)
            backBuffer_ = std::make_unique<TPicture>();
        TBitmap* buffer = backBuffer_->Bitmap;
        // The size is set only after Resize or a new start of the buffer has cleared the flag, not
        // at each drawing.
        if (!backBufferSized_) {
            buffer->SetSize(width, height);
            backBufferSized_ = true;
        }
        target = buffer->Canvas;
    }
    // Leaving here keeps dirty_ as it was, so an image still stale is tried again at the next
    // painting.
    if (!target->Handle)
        return;

    // The down image comes before the external image, and that before the box's own picture. An
    // external image that is set but empty still hides the own picture.
    TPicture* source = externalImage_ ? static_cast<TPicture*>(externalImage_->Picture) : picture_.get();
    if (down_ && externalDownImage_)
        source = externalDownImage_->Picture;
    // Without a source nothing is drawn but the border and the frames, so the branches below can
    // use source without a test.
    TImagerShowMode mode = source ? showMode_ : tismNone;
    TBitmap* bitmap = BitmapOf(source);
    if (mode == tismTile && (!bitmap || bitmap->Width <= 0 || bitmap->Height <= 0))
        mode = tismNone;
    switch (mode) {
    case tismTile:
        TileBitmap(target, bitmap, width, height);
        break;
    case tismStretch:
        target->StretchDraw(ClientRect, source->Graphic);
        break;
    case tismManualPos:
        DrawManualPos(target, source);
        break;
    case tismNone:
        break;
    }

    if (borderColor_ != clNone)
        Line(target, borderColor_,
             {TPoint(0, 0), TPoint(width - 1, 0), TPoint(width - 1, height - 1), TPoint(0, height - 1),
              TPoint(0, 0)});
    if (isButton_)
        DrawFrames(target);
    // Taken only when the back buffer was the target, since the copy is read from it, and after
    // the frames, so that it includes them.
    if (createRenderSaveImage_ && !canvas)
        CreateRenderSave();
    dirty_ = false;
}

// Draws in layers: first what lies behind a transparent box, then the picture, then the bands at
// its edges. The source must not be null.
void TImager::DrawManualPos(TCanvas* target, TPicture* source)
{
    const int width = Width, height = Height;
    const int w = source->Width, h = source->Height;
    TBitmap* bitmap = BitmapOf(source);
    const vImagerPoint at =
        ImagerManualPos(width, height, xImagePos_, yImagePos_, w, h,
                        ImagerButtonShift(isButton_, buttonPressed_, down_, externalImage_));

    if (transparent_) {
        if (auto* parent = dynamic_cast<TImager*>(GetParent())) {
            // The parent's buffer serves as the backdrop, so it is brought up to date first. Left
            // and Top are this box's place in the parent and therefore the offset into that
            // buffer: a box at (30, 10) copies from (30, 10) on.
            if (!parent->backBuffer_ || parent->dirty_)
                parent->DrawImage(nullptr);
            TBitmap* behind = parent->backBuffer_->Bitmap;
            BitBlt(target->Handle, 0, 0, width, height, behind->Canvas->Handle, Left, Top, SRCCOPY);
        } else if (bkColor_ != clNone) {
            FillWith(target, ClientRect, bkColor_);
        }
    }

    const vImagerRect picture = ImagerPictureRect(vertStretch_, horzStretch_, at, w, h, width, height);
    // Tested first, so with both stretches set this branch does the drawing.
    if (vertStretch_) {
        // Merged with a white brush: the picture as it is.
        target->CopyMode = cmMergeCopy;
        target->Brush->Style = bsSolid;
        target->Brush->Color = clWhite;
        target->StretchDraw(RectOf(picture), source->Graphic);
    } else if (horzStretch_) {
        target->StretchDraw(RectOf(picture), source->Graphic);
    } else if (bitmap && !bitmap->Empty) {
        if (transparent_) {
            bitmap->Transparent = true;
            target->Draw(at.x, at.y, bitmap);
        } else {
            // A plain copy of the pixels, which a Transparent setting left on the bitmap by an
            // earlier drawing does not affect.
            CopyBitmap(target, at.x, at.y, bitmap);
        }
    }

    for (const vImagerBand& band :
         ImagerEdgeBands(breakLineType_, bkColor_ != clNone, picture, at.y, width, height, w, h)) {
        // A band that asks for a colour from the source falls back to bkColor_ when the picture is
        // not a bitmap.
        const TColor colour =
            band.fromSource && bitmap ? TColor(bitmap->Canvas->Pixels[band.sourceX][band.sourceY]) : bkColor_;
        FillWith(target, RectOf(band.rect), colour);
    }
}

// The hover frame lies one pixel inside the edge, so a border stays visible around it. The down
// frame runs along the edge itself, over the border: grey at top and left and white at bottom and
// right make the box look sunken.
void TImager::DrawFrames(TCanvas* target)
{
    const int width = Width, height = Height;
    if (hovered_ && hoverColor_ != clNone)
        Line(target, hoverColor_,
             {TPoint(1, 1), TPoint(width - 2, 1), TPoint(width - 2, height - 2), TPoint(1, height - 2),
              TPoint(1, 1)});
    if (down_) {
        Line(target, TColor(RGB(128, 128, 128)), {TPoint(width - 1, 0), TPoint(0, 0), TPoint(0, height - 1)});
        Line(target, clWhite, {TPoint(0, height - 1), TPoint(width - 1, height - 1), TPoint(width - 1, 0)});
    }
}

void TImager::ShowImage(TCanvas* canvas)
{
    if (!backBuffer_ || !canvas->Handle)
        return;
    TBitmap* buffer = backBuffer_->Bitmap;
    // The handler receives the buffer itself, so what it draws there appears in the copy below and
    // stays until the buffer is redrawn. The second bitmap still holds the image as rendered.
    if (OnUpdraw && renderCopy_)
        OnUpdraw(this, buffer, renderCopy_->Bitmap);
    BitBlt(canvas->Handle, 0, 0, buffer->Width, buffer->Height, buffer->Canvas->Handle, 0, 0, SRCCOPY);
}

void TImager::CreateRenderSave()
{
    if (!backBuffer_)
        return;
    if (!renderCopy_)
        renderCopy_ = std::make_unique<TPicture>();
    TBitmap* copy = renderCopy_->Bitmap;
    copy->SetSize(Width, Height);
    TBitmap* buffer = backBuffer_->Bitmap;
    BitBlt(copy->Canvas->Handle, 0, 0, copy->Width, copy->Height, buffer->Canvas->Handle, 0, 0, SRCCOPY);
}

void TImager::Resize()
{
    // Only marks the buffer; the next DrawImage resizes it, so several size changes before a
    // painting cost one. The flags go before the inherited call so that a painting started from
    // there already finds them.
    backBufferSized_ = false;
    dirty_ = true;
    TCustomPanel::Resize();
}

// ---------------------------------------------------------------------------------------------
// The mouse and the messages

void TImager::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomPanel::MouseDown(button, shift, x, y);
    // The test is on the buttons held, not on the one that went down, so pressing another button
    // while the left is held counts too.
    if (isButton_ && shift.Contains(ssLeft)) {
        buttonPressed_ = true;
        Changed();
    }
}

void TImager::MouseMove(TShiftState shift, int x, int y)
{
    TCustomPanel::MouseMove(shift, x, y);
    if (!isButton_)
        return;
    const TRect client = ClientRect;
    // Points outside arrive while the mouse is captured during a drag. The button is then shown
    // released, and coming back with the left button still held presses it again below.
    if (!PtInRect(&client, TPoint(x, y))) {
        MouseLeave();
        return;
    }
    if (!hovered_) {
        hovered_ = true;
        Changed();
    }
    if (shift.Contains(ssLeft) && !buttonPressed_) {
        buttonPressed_ = true;
        Changed();
    }
}

// Reached from CM_MOUSELEAVE and from MouseMove. The hover part runs once per visit, since it
// clears hovered_ first; a button is released and repainted on each call.
void TImager::MouseLeave()
{
    if (hovered_) {
        hovered_ = false;
        dirty_ = true;
        // What a hover frame covered of the parent is painted again, without erasing.
        if (TWinControl* parent = GetParent(); parent && parent->HandleAllocated()) {
            // The bounds are in the parent's client coordinates, which is what InvalidateRect
            // expects with the parent's handle.
            const TRect bounds = GetBoundsRect();
            InvalidateRect(parent->Handle, &bounds, FALSE);
        }
        Repaint();
    }
    if (isButton_) {
        buttonPressed_ = false;
        Changed();
    }
}

void TImager::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomPanel::MouseUp(button, shift, x, y);
    if (!isButton_)
        return;
    // Cleared before the position is tested, so letting go outside the box also ends the pressed
    // look, but neither changes the down state nor fires the event.
    buttonPressed_ = false;
    Changed();
    const TRect client = ClientRect;
    if (!PtInRect(&client, TPoint(x, y)))
        return;
    if (downAcceptPress_) {
        // Outside a group, or with all up allowed, each click toggles. Otherwise a click can only
        // press: a second one on a down box leaves it down.
        if (allowAllUp_ || groupIndex_ < 1) {
            SetDown(!down_);
        } else {
            CheckGroupPushing();
            SetDown(true);
        }
    }
    // Fired after SetDown, so the handler sees the new state.
    if (OnButtonPress)
        OnButtonPress(this);
}

void TImager::ComponentMessage(TMessage& message)
{
    if (message.Msg == CM_MOUSELEAVE)
        MouseLeave();
    TCustomPanel::ComponentMessage(message);
}

void TImager::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case UM_IMAGERELOAD:
        Changed();
        message.Result = 0;
        return;
    case WM_ERASEBKGND:
        // A result of 1 tells Windows that the background is done, which avoids a blank fill
        // flashing up before the image is painted.
        message.Result = 1;
        return;
    case WM_DROPFILES:
        // A box that does not accept files leaves the message to the inherited handler.
        if (AcceptsDroppedFiles()) {
            SubClassWndProcDragAccept(message);
            return;
        }
        break;
    default:
        break;
    }
    TCustomPanel::WndProc(message);
}

void TImager::SubClassWndProcDragAccept(TMessage& message)
{
    DeliverDroppedFiles(
        reinterpret_cast<HDROP>(message.WParam),
        [this](POINT point, void* names) {
            if (OnNotifyAcceptFiles)
                OnNotifyAcceptFiles(this, point, names);
        },
        [this](WideString& name) {
            if (OnNotifyAcceptFile)
                OnNotifyAcceptFile(this, name);
        });
    message.Result = 0;
}

void TImager::SignalizeCanFileDragAccept(bool accept)
{
    SetAcceptsDroppedFiles(accept);
}

// The table is built on the first call and returned again on later ones. Its entries name the
// class's own setters, so a value written through them follows the same rules as one set in code.
// SetDown reads groupIndex_ and allowAllUp_, which would still hold their old values if Down came
// before them.
const TPublishedTable& TImager::ClassPublished()
{
    using P = TPublish<TImager>;
    static const char* const bevelNames[] = {"bvNone", "bvLowered", "bvRaised"};
    static const char* const showModeNames[] = {"tismTile", "tismManualPos", "tismStretch", "tismNone"};
    static const char* const breakLineNames[] = {"ibltVert", "ibltHorz", "ibltNone"};
    static const TPublishedProp props[] = {
        P::Enum<&TCustomPanel::GetBevelInner, &TCustomPanel::SetBevelInner>("BevelInner", bevelNames)
            .Default(bvNone),
        P::Enum<&TCustomPanel::GetBevelOuter, &TCustomPanel::SetBevelOuter>("BevelOuter", bevelNames)
            .Default(bvRaised),
        P::Int<&TCustomPanel::GetBorderWidth, &TCustomPanel::SetBorderWidth>("BorderWidth").Default(0),
        P::Ref<&TImager::GetExternalImage>("ExternalImage"),
        P::Ref<&TImager::GetExternalDownImage>("ExternalDownImage"),
        P::Enum<&TImager::GetImagerShowMode, &TImager::SetImagerShowMode>("ImagerShowMode", showModeNames)
            .Default(tismStretch),
        P::Bool<&TImager::GetHorzStretch, &TImager::SetHorzStretch>("HorzStretch").Default(false),
        P::Bool<&TImager::GetVertStretch, &TImager::SetVertStretch>("VertStretch").Default(false),
        P::Enum<&TImager::GetBreakLineType, &TImager::SetBreakLineType>("BreakLineType", breakLineNames)
            .Default(ibltNone),
        P::Int<&TImager::GetBkColor, &TImager::SetBkColor>("BkColor").Idents(ColorIdents()).Default(clNone),
        P::Int<&TImager::GetBorderColor, &TImager::SetBorderColor>("BorderColor")
            .Idents(ColorIdents())
            .Default(clNone),
        P::Int<&TImager::GetHoverColor, &TImager::SetHoverColor>("HoverColor")
            .Idents(ColorIdents())
            .Default(clNone),
        P::Bool<&TImager::GetTransparent, &TImager::SetTransparent>("Transparent").Default(false),
        P::Bool<&TImager::GetWallPaperMode, &TImager::SetWallPaperMode>("WallPaperMode").Default(false),
        P::Bool<&TImager::GetUseBackBuffer, &TImager::SetUseBackBuffer>("UseBackBuffer").Default(true),
        P::Bool<&TImager::GetCreateRenderSaveImage, &TImager::SetCreateRenderSaveImage>(
            "CreateRenderSaveImage")
            .Default(false),
        P::Bool<&TImager::GetIsButton, &TImager::SetIsButton>("IsButton").Default(false),
        // Down goes last: what it does depends on the group and on AllowAllUp.
        P::Int<&TImager::GetGroupIndex, &TImager::SetGroupIndex>("GroupIndex").Default(0),
        P::Bool<&TImager::GetAllowAllUp, &TImager::SetAllowAllUp>("AllowAllUp").Default(false),
        P::Bool<&TImager::GetDownAcceptPress, &TImager::SetDownAcceptPress>("DownAcceptPress").Default(false),
        P::Bool<&TImager::GetDown, &TImager::SetDown>("Down").Default(false),
    };
    static const TPublishedTable table{"TImager", &TCustomPanel::ClassPublished, props};
    return table;
}

void Imager::Register()
{
    RegisterComponents("Kelm", {"TImager"});
}
