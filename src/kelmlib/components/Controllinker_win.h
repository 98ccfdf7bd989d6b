// TControlLinker: an owned, named, invisible component that code finds again by its name, and
// InstallQuerryLinkerTo, which finds or makes one.
#pragma once

#include "classlib/win/Controls.h"

class TControlLinker : public TComponent {
public:
    explicit TControlLinker(TComponent* owner);
    ~TControlLinker() override;

    const char* ClassName() const override { return "TControlLinker"; }

    // Free for the code that installed the linker; null to start with.
    void* Data = nullptr;
};

// The component of that name (exact comparison, whatever its class) owned by the owner, or a new
// TControlLinker owned by it and given the name. A name that breaks the component name rule raises
// EComponentError; the new linker then stays with the owner.
TComponent* InstallQuerryLinkerTo(TComponent* owner, const AnsiString& name);
