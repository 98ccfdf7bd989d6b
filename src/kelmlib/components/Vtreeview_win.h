// The library's tree view: the class library's tree view whose double clicks (of any button) are
// the program's alone, turned into OnDblClick and kept from the system's control, so that a double
// click never opens or closes a node, and whose pointer's leaving is told by OnMouseLeave.
#pragma once

#include "classlib/win/ComCtrls.h"

class TVTreeView : public TTreeView {
public:
    // A windowed owner is also the tree's parent.
    explicit TVTreeView(TComponent* owner);
    ~TVTreeView() override;

    const char* ClassName() const override { return "TVTreeView"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // On CM_MOUSELEAVE: the shift state of its key flags and its client point.
    TMouseMoveEvent OnMouseLeave;
    // The answer to a double click's message: 1 while set, 0 otherwise. True to start with. The
    // double click never reaches the system's control either way.
    bool GetExpandOnDblClick() const { return expandOnDblClick_; }
    void SetExpandOnDblClick(const bool& value) { expandOnDblClick_ = value; }
    TProperty<TVTreeView, bool, &TVTreeView::GetExpandOnDblClick, &TVTreeView::SetExpandOnDblClick>
        ExpandOnDblClick{this};

protected:
    // WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK: OnDblClick, nothing else.
    void MouseMessage(TMessage& message) override;
    // CM_MOUSELEAVE: OnMouseLeave.
    void ComponentMessage(TMessage& message) override;

private:
    bool expandOnDblClick_ = true;

    void WMMouseDblClick(TMessage& message);
    void WMMouseLeave(const TMessage& message);
};

namespace Vtreeview {
// Puts TVTreeView on the palette page "Kelm".
void Register();
} // namespace Vtreeview
