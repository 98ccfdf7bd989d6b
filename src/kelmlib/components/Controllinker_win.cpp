/*
 * Looks a component up by name among those its owner holds and makes a TControlLinker only when
 * none matches, so repeated calls with one owner and name share a component.
 */
#include "kelmlib/components/Controllinker_win.h"

#include "classlib/win/Componentname.h"

TControlLinker::TControlLinker(TComponent* owner) : TComponent(owner) {}

TControlLinker::~TControlLinker() {}

TComponent* InstallQuerryLinkerTo(TComponent* owner, const AnsiString& name)
{
    // Whatever its class: the first owned component of that name.
    if (owner)
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (TComponent* component = owner->Components(i); component && component->Name == name)
                return component;
    // With a null owner there is no search: each call makes a new linker that no owner frees.
    auto* linker = new TControlLinker(owner);
    SetComponentName(linker, name);
    return linker;
}
