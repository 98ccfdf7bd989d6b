/*
 * Keeps the two pointers of a pairing in step: Attach asks CanList before it writes anything, and
 * a former partner's pointer is cleared only while it still points back.
 */
#include "kelmlib/grid/Vgridlister.h"

#include "kelmlib/grid/Vbook.h"

#include <unordered_set>

namespace vGridLister {

bool CanList(const vBookEngine* listed, const vBookEngine* lister)
{
    if (!listed || !lister || listed == lister)
        return false;
    // Each workbook is looked at once, so a chain that already loops cannot hold the walk.
    std::unordered_set<const vBookEngine*> seen{lister};
    // With A listed by B and B by C, CanList(C, A) walks from A to B to C and refuses.
    for (const vBookEngine* next = lister->sheetLister; next; next = next->sheetLister) {
        if (next == listed)
            return false;
        // A repeat closes a loop that does not contain listed, so the pairing is still allowed.
        if (!seen.insert(next).second)
            break;
    }
    return true;
}

bool Attach(vBookEngine* listed, vBookEngine* lister)
{
    if (!CanList(listed, lister))
        return false;
    // Attaching an existing pair again releases nothing.
    if (vBookEngine* former = listed->sheetLister; former && former != lister && former->listedBook == listed)
        former->listedBook = nullptr;
    if (vBookEngine* former = lister->listedBook; former && former != listed && former->sheetLister == lister)
        former->sheetLister = nullptr;
    listed->sheetLister = lister;
    lister->listedBook = listed;
    return true;
}

void Detach(vBookEngine* listed)
{
    if (!listed)
        return;
    // Read before the link is cleared, as the other side is reached through it.
    vBookEngine* lister = listed->sheetLister;
    listed->sheetLister = nullptr;
    if (lister && lister->listedBook == listed)
        lister->listedBook = nullptr;
}

} // namespace vGridLister
