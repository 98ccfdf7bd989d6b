/*
 * Routes the tree view's window and component messages: the three double-click messages end in
 * WMMouseDblClick, and other mouse messages go on to the base class. A leaving pointer fires
 * OnMouseLeave first and then still reaches the base class.
 */
#include "kelmlib/components/Vtreeview_win.h"

#include "classlib/win/Published.h"
#include "kelmlib/components/Vcldesktop_win.h"

#include <cstdint>

TVTreeView::TVTreeView(TComponent* owner) : TTreeView(owner)
{
    // A null or windowless owner fails the cast and leaves Parent unset.
    if (auto* windowed = dynamic_cast<TWinControl*>(owner))
        Parent = windowed;
}

TVTreeView::~TVTreeView() = default;

void TVTreeView::MouseMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        WMMouseDblClick(message);
        return;
    default:
        TTreeView::MouseMessage(message);
    }
}

void TVTreeView::WMMouseDblClick(TMessage& message)
{
    // The answer is written before the handler runs, and nothing here touches the tree after it.
    message.Result = expandOnDblClick_ ? 1 : 0;
    if (OnDblClick)
        OnDblClick(this);
}

void TVTreeView::ComponentMessage(TMessage& message)
{
    if (message.Msg == CM_MOUSELEAVE)
        WMMouseLeave(message);
    TTreeView::ComponentMessage(message);
}

void TVTreeView::WMMouseLeave(const TMessage& message)
{
    // The casts keep the sign of each 16-bit half: 0xFFFB is -5, left of the client area, not
    // 65531.
    if (OnMouseLeave)
        OnMouseLeave(this, vMouseKeysToVCL(message.WParam), int16_t(LOWORD(message.LParam)),
                     int16_t(HIWORD(message.LParam)));
}

const TPublishedTable& TVTreeView::ClassPublished()
{
    using P = TPublish<TVTreeView>;
    static const TPublishedProp props[] = {
        P::Bool<&TVTreeView::GetExpandOnDblClick, &TVTreeView::SetExpandOnDblClick>("ExpandOnDblClick")
            .Default(true),
    };
    static const TPublishedTable table{"TVTreeView", &TTreeView::ClassPublished, props};
    return table;
}

void Vtreeview::Register()
{
    RegisterComponents("Kelm", {"TVTreeView"});
}
