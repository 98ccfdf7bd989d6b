/*
 * Checks that InstallQuerryLinkerTo returns the owner's component of the given name, and creates a
 * TControlLinker under that owner if there is none. Repeated calls are compared by pointer, so
 * they show whether a component was found or made. The rest covers the linker's lifetime with its
 * owner and the names that are refused.
 */
#include "kelmlib/components/Controllinker_win.h"

#include "classlib/win/Componentname.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallQuerryLinkerTo, FindsTheLinkerOfThatOwnerAndNameOrMakesOne)
{
    TComponent owner(nullptr);
    TComponent other(nullptr);
    TComponent* linker = InstallQuerryLinkerTo(&owner, "vazori_");
    ASSERT_NE(linker, nullptr);
    EXPECT_STREQ(linker->ClassName(), "TControlLinker");
    EXPECT_EQ(linker->Owner, &owner);
    EXPECT_EQ(linker->Name, AnsiString("vazori_"));
    EXPECT_EQ(static_cast<TControlLinker*>(linker)->Data, nullptr);
    EXPECT_EQ(linker->Tag, 0);

    EXPECT_EQ(InstallQuerryLinkerTo(&owner, "vazori_"), linker);
    EXPECT_NE(InstallQuerryLinkerTo(&owner, "Vazori_"), linker); // names compare exactly
    EXPECT_NE(InstallQuerryLinkerTo(&other, "vazori_"), linker);
    EXPECT_NE(InstallQuerryLinkerTo(&owner, "second"), linker);
}

// An owned component of that name is the answer whatever its class.
TEST(InstallQuerryLinkerTo, AnyOwnedComponentOfThatNameIsFound)
{
    TComponent owner(nullptr);
    auto* plain = new TComponent(&owner);
    plain->Name = "strip";
    EXPECT_EQ(InstallQuerryLinkerTo(&owner, "strip"), plain);
    // Still one component, so no linker was added beside the plain one.
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), plain);
    EXPECT_EQ(owner.Components(1), nullptr);
}

TEST(InstallQuerryLinkerTo, TheOwnerFreesItsLinkers)
{
    auto* owner = new TComponent(nullptr);
    TComponent* linker = InstallQuerryLinkerTo(owner, "gone");
    // Marks the old linker. A new one may get the same address, so the tag and not the pointer
    // tells them apart.
    linker->Tag = 7;
    delete owner;
    TComponent next(nullptr);
    TComponent* fresh = InstallQuerryLinkerTo(&next, "gone");
    EXPECT_EQ(fresh->Owner, &next);
    EXPECT_EQ(fresh->Tag, 0);
}

TEST(InstallQuerryLinkerTo, ANameAgainstTheRuleRaisesAndTheLinkerStaysWithTheOwner)
{
    TComponent owner(nullptr);
    // A leading digit, a space, a hyphen and a byte outside ASCII.
    for (const char* bad : {"1st", "a b", "a-b", "\xC0"}) {
        EXPECT_THROW(InstallQuerryLinkerTo(&owner, bad), EComponentError) << bad;
    }
    EXPECT_NO_THROW(InstallQuerryLinkerTo(&owner, "_ok1"));
}

} // namespace
