// A seam: one place where portable code reaches something of the system (a window tree, a dialog's
// state, a window's title) that tests replace by a fake of their own. The system's implementation is
// made on first use by the function the seam is given; an override, set by a test with SeamOverride,
// stands in for it until the override goes.
#pragma once

#include <atomic>

namespace platform {

template <class Interface>
class Seam {
public:
    using SystemFunction = Interface& (*)();

    explicit constexpr Seam(SystemFunction system) : system_(system) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    // The system's implementation, whatever stands in for it.
    Interface& System() const { return system_(); }
    // The implementation in use: the override when there is one, else the system's.
    Interface& Current() const
    {
        Interface* chosen = override_.load(std::memory_order_acquire);
        return chosen ? *chosen : system_();
    }
    // Null puts the system's back. Set it before calls through the seam start: a call already under
    // way keeps the implementation it started with.
    void Set(Interface* implementation) { override_.store(implementation, std::memory_order_release); }
    Interface* Override() const { return override_.load(std::memory_order_acquire); }

private:
    SystemFunction system_;
    std::atomic<Interface*> override_{nullptr};
};

// Puts an implementation in the seam for as long as it lives, then puts back what was there before.
template <class Interface>
class SeamOverride {
public:
    SeamOverride(Seam<Interface>& seam, Interface& implementation) : seam_(seam), previous_(seam.Override())
    {
        seam_.Set(&implementation);
    }
    ~SeamOverride() { seam_.Set(previous_); }
    SeamOverride(const SeamOverride&) = delete;
    SeamOverride& operator=(const SeamOverride&) = delete;

private:
    Seam<Interface>& seam_;
    Interface* previous_;
};

} // namespace platform
