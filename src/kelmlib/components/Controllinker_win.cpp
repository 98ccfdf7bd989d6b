#include "kelmlib/components/Controllinker_win.h"

#include "classlib/win/Componentname.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The linkers alive in this process, on every thread.
struct LinkerList {
    std::mutex lock;
    std::vector<TControlLinker*> linkers;
};

LinkerList& Linkers()
{
    static LinkerList list;
    return list;
}

} // namespace

TControlLinker::TControlLinker(TComponent* owner) : TComponent(owner)
{
    LinkerList& list = Linkers();
    std::lock_guard<std::mutex> hold(list.lock);
    list.linkers.push_back(this);
}

TControlLinker::~TControlLinker()
{
    LinkerList& list = Linkers();
    std::lock_guard<std::mutex> hold(list.lock);
    list.linkers.erase(std::remove(list.linkers.begin(), list.linkers.end(), this), list.linkers.end());
}

TComponent* InstallQuerryLinkerTo(TComponent* owner, const AnsiString& name)
{
    {
        LinkerList& list = Linkers();
        std::lock_guard<std::mutex> hold(list.lock);
        for (TControlLinker* linker : list.linkers) {
            if (linker->GetOwner() == owner && linker->Name == name)
                return linker;
        }
    }
    auto* linker = new TControlLinker(owner);
    SetComponentName(linker, name);
    return linker;
}
