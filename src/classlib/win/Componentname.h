// The rule for component names: empty, or a letter or "_" followed by letters, digits and "_".
#pragma once

#include "classlib/core/Exception.h"
#include "classlib/win/Controls.h"

// A component name that breaks the rule.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

bool IsValidComponentName(const AnsiString& name);
// Sets the component's Name; a name that breaks the rule raises EComponentError and leaves the name.
void SetComponentName(TComponent* component, const AnsiString& name);
