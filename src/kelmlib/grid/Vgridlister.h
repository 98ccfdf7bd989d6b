// The pairing of a workbook with the workbook that lists its sheets (its sheet lister): the two
// links (listed -> sheetLister, lister -> listedBook) are made and undone together, so that neither
// side ever names a workbook that no longer names it back. A workbook has at most one lister, and a
// lister lists at most one workbook: a new pairing lets the former partners of both sides go. No
// pairing may close a chain of listers back onto the listed workbook.
#pragma once

class vBookEngine;

namespace vGridLister {

// lister may list listed: both exist, they differ, and listed is not found by following lister's own
// chain of sheet listers (listed would end up listing itself through it).
bool CanList(const vBookEngine* listed, const vBookEngine* lister);
// Pairs the two; the former lister of listed and the former listed workbook of lister are let go
// first. False, with nothing changed, when CanList refuses.
bool Attach(vBookEngine* listed, vBookEngine* lister);
// Undoes the pairing of listed with its lister, on both sides; nothing when it has none.
void Detach(vBookEngine* listed);

} // namespace vGridLister
