// The class library's component and control base: ownership (TComponent), the control with its
// class name and parent (TControl), and the windowed control (TWinControl) with its window procedure.
//
// Windows are made on demand, the first time Handle is read; a window made for a control makes those
// of the controls placed on it, and a control placed on one that has its window gets its own at
// once, so the window tree is always whole. Standard controls (list and combo
// boxes, list views) are the system's own window classes, subclassed so that their messages pass
// through WndProc; controls of our own use a class that each module registers once and unregisters
// when it unloads.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Classes.h"
#include "classlib/core/WideString.h"

#include <windows.h>

#include <string>
#include <vector>

// An object that other components may be given to: it frees them when it goes.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    virtual ~TComponent();

    virtual const char* ClassName() const { return "TComponent"; }
    // Exact comparison with the most derived class's name.
    bool ClassNameIs(const AnsiString& name) const;

    TComponent* GetOwner() const { return owner_; }
    TProperty<TComponent, TComponent*, &TComponent::GetOwner> Owner{this};
    AnsiString Name;
    int Tag = 0;

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

class TWinControl;

// One message as WndProc gets it; Result is the answer to the sender.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner) : TComponent(owner) {}
    ~TControl() override;

    const char* ClassName() const override { return "TControl"; }

    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* const& parent);
    TProperty<TControl, TWinControl*, &TControl::GetParent, &TControl::SetParent> Parent{this};

private:
    TWinControl* parent_ = nullptr;
};

// What CreateWindowEx is given for a control; CreateParams fills it.
struct TCreateParams {
    const wchar_t* WinClassName = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    WideString Caption;
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool SystemClass = false; // a class of the system, subclassed after creation
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
    ~TWinControl() override;

    const char* ClassName() const override { return "TWinControl"; }

    // Creates the window (and the parent's first) when there is none yet.
    HWND GetHandle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    TProperty<TWinControl, HWND, &TWinControl::GetHandle> Handle{this};

    // A control with a window moves its window to the new parent (or makes it top-level).
    void SetParent(TWinControl* const& parent) override;

    // The window's text (the edit text of a combo box, the caption of a form).
    AnsiString GetText();
    void SetText(const AnsiString& text);

    // The object behind one of our windows, or null.
    static TWinControl* FindControl(HWND window);

protected:
    virtual void CreateParams(TCreateParams& params);
    // Every message of the window; the default passes it to DefaultHandler.
    virtual void WndProc(TMessage& message);
    void DefaultHandler(TMessage& message);
    void DestroyHandle();

private:
    friend class TControl;
    std::vector<TControl*> controls_; // the controls whose parent this is
    HWND handle_ = nullptr;
    WNDPROC previousProc_ = nullptr; // the system class's own procedure of a subclassed window

    void CreateHandle();
    void Attach(HWND window);
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
};

// A text of the system code page as the W functions take it.
std::wstring WideText(const AnsiString& text);

// The instance handle of the module this code is linked into (the DLL inside a foreign process).
HINSTANCE ModuleInstance();
