// Pairing a workbook with the workbook that lists its sheets: cycles of listers are refused, a new
// pairing lets the former partners go, and whichever side goes first, the other names nothing gone.
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vgridlister.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Four workbooks; a chain is built by listing one with the next.
struct Books {
    vBookEngine a, b, c, d;
};

// Both links of every book agree: a lister names the book that names it as lister, and back.
void ExpectConsistent(std::initializer_list<vBookEngine*> books)
{
    for (vBookEngine* book : books) {
        if (book->sheetLister) {
            EXPECT_EQ(book->sheetLister->listedBook, book);
        }
        if (book->listedBook) {
            EXPECT_EQ(book->listedBook->sheetLister, book);
        }
    }
}

} // namespace

TEST(GridListerTest, PairingIsRefusedForNoBookItselfAndEveryChainBack)
{
    struct Case {
        const char* what;
        // Pairings made first, as (listed, lister) by index into a, b, c, d.
        std::vector<std::pair<int, int>> before;
        int listed, lister; // -1: null
        bool accepted;
    } const cases[] = {
        {"a plain pairing", {}, 0, 1, true},
        {"no listed book", {}, -1, 1, false},
        {"no lister", {}, 0, -1, false},
        {"the book itself", {}, 0, 0, false},
        {"the book's own listed book", {{1, 0}}, 0, 1, false},
        {"a chain of two back to the book", {{1, 2}, {2, 0}}, 0, 1, false},
        {"a chain of three back to the book", {{1, 2}, {2, 3}, {3, 0}}, 0, 1, false},
        {"a chain that does not come back", {{1, 2}, {2, 3}}, 0, 1, true},
        {"the lister listed by another book", {{1, 2}}, 0, 1, true},
        {"the same pairing again", {{0, 1}}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Books books;
        vBookEngine* all[] = {&books.a, &books.b, &books.c, &books.d};
        for (auto [listed, lister] : c.before)
            ASSERT_TRUE(vGridLister::Attach(all[listed], all[lister]));
        vBookEngine* listed = c.listed < 0 ? nullptr : all[c.listed];
        vBookEngine* lister = c.lister < 0 ? nullptr : all[c.lister];
        vBookEngine* listerBefore = listed ? listed->sheetLister : nullptr;
        vBookEngine* listedBefore = lister ? lister->listedBook : nullptr;

        EXPECT_EQ(vGridLister::CanList(listed, lister), c.accepted);
        EXPECT_EQ(vGridLister::Attach(listed, lister), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(listed->sheetLister, lister);
            EXPECT_EQ(lister->listedBook, listed);
        } else {
            if (listed) {
                EXPECT_EQ(listed->sheetLister, listerBefore);
            }
            if (lister) {
                EXPECT_EQ(lister->listedBook, listedBefore);
            }
        }
        ExpectConsistent({&books.a, &books.b, &books.c, &books.d});
    }
}

TEST(GridListerTest, ANewPairingLetsTheFormerPartnersOfBothSidesGo)
{
    Books books;
    ASSERT_TRUE(vGridLister::Attach(&books.a, &books.b)); // b lists a
    ASSERT_TRUE(vGridLister::Attach(&books.c, &books.d)); // d lists c

    // a takes d as its lister: b lists nothing any more, c has no lister any more.
    ASSERT_TRUE(vGridLister::Attach(&books.a, &books.d));
    EXPECT_EQ(books.a.sheetLister, &books.d);
    EXPECT_EQ(books.d.listedBook, &books.a);
    EXPECT_EQ(books.b.listedBook, nullptr);
    EXPECT_EQ(books.c.sheetLister, nullptr);
    ExpectConsistent({&books.a, &books.b, &books.c, &books.d});

    vGridLister::Detach(&books.a);
    EXPECT_EQ(books.a.sheetLister, nullptr);
    EXPECT_EQ(books.d.listedBook, nullptr);
    // A book without a lister, and none at all, detach to nothing.
    vGridLister::Detach(&books.a);
    vGridLister::Detach(nullptr);
    ExpectConsistent({&books.a, &books.b, &books.c, &books.d});
}

// Under AddressSanitizer a link left to the destroyed side shows as a use after free as soon as the
// survivor follows it (detaching, listing again, destroying).
TEST(GridListerTest, DestroyingEitherSideFirstLeavesTheOtherNamingNothing)
{
    for (const bool listerFirst : {true, false}) {
        SCOPED_TRACE(listerFirst ? "the lister goes first" : "the listed book goes first");
        auto listed = std::make_unique<vBookEngine>();
        auto lister = std::make_unique<vBookEngine>();
        ASSERT_TRUE(vGridLister::Attach(listed.get(), lister.get()));
        if (listerFirst) {
            lister.reset();
            EXPECT_EQ(listed->sheetLister, nullptr);
            vGridLister::Detach(listed.get());
            vBookEngine another;
            EXPECT_TRUE(vGridLister::Attach(listed.get(), &another));
            vGridLister::Detach(listed.get());
        } else {
            listed.reset();
            EXPECT_EQ(lister->listedBook, nullptr);
            vBookEngine another;
            EXPECT_TRUE(vGridLister::Attach(&another, lister.get()));
            vGridLister::Detach(&another);
        }
    }
}
