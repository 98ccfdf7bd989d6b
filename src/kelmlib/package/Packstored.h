// A component whose state is a whole package of its own (a grid's workbook): the component
// configuration store saves and loads such a component through this interface, so that the store
// needs to know nothing of the component's kind.
#pragma once

class FPACK;

class vPackageStored {
public:
    virtual ~vPackageStored() = default;
    // Writes the state into the (empty) package; false when a write failed.
    virtual bool SaveStateTo(FPACK& pack) = 0;
    // Reads the state back; false when the package holds no sound state (the component then keeps
    // what it had).
    virtual bool LoadStateFrom(FPACK& pack) = 0;
};
