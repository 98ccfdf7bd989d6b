// The class library's open and save dialogs over the system's common file dialogs.
#pragma once

#include "classlib/win/Controls.h"

#include <cstdint>
#include <initializer_list>

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofEnableSizing,
};

// A set of options: Options << ofOverwritePrompt adds one, >> takes one away.
class TOpenOptions {
public:
    TOpenOptions() = default;
    TOpenOptions(std::initializer_list<TOpenOption> options)
    {
        for (TOpenOption o : options)
            *this << o;
    }
    TOpenOptions& operator<<(TOpenOption o)
    {
        bits_ |= 1u << o;
        return *this;
    }
    TOpenOptions& operator>>(TOpenOption o)
    {
        bits_ &= ~(1u << o);
        return *this;
    }
    bool Contains(TOpenOption o) const { return bits_ & (1u << o); }
    friend bool operator==(const TOpenOptions&, const TOpenOptions&) = default;

private:
    uint32_t bits_ = 0;
};

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}

    const char* ClassName() const override { return "TOpenDialog"; }

    // Runs the dialog modally; true when the user confirmed a file, which FileName then holds.
    virtual bool Execute();

    AnsiString Title;
    // Added to a typed name that has no extension.
    AnsiString DefaultExt;
    // Pairs of description and mask, all separated by "|": "Texts (*.txt)|*.txt|All|*.*".
    AnsiString Filter;
    int FilterIndex = 1;
    AnsiString InitialDir;
    AnsiString FileName;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};

protected:
    bool Run(bool save);
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

    const char* ClassName() const override { return "TSaveDialog"; }

    bool Execute() override;
};
