#include "hooklib/Shareddata.h"

#include "hooklib/Dkcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A block of this process's memory, zero-filled as the setup leaves the real one.
std::unique_ptr<SharedBlock> FreshBlock()
{
    return std::make_unique<SharedBlock>();
}

const unsigned char* Bytes(const SharedBlock& block)
{
    return reinterpret_cast<const unsigned char*>(&block);
}

uint32_t WordAt(const SharedBlock& block, size_t offset)
{
    const unsigned char* b = Bytes(block) + offset;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int SlotIndex(const SharedBlock& block, const DialogSlot* slot)
{
    return slot ? int(slot - block.slots) : -1;
}

} // namespace

// Other processes find each field by its byte offset: writing through the struct must land there,
// little-endian, whatever the compiler's own layout rules.
TEST(SharedBlockLayout, FieldsWrittenThroughTheStructLandAtTheirOffsets)
{
    auto block = FreshBlock();
    block->attachCount = 0x01020304;
    block->launcherWindow = 0x11223344;
    block->launcherCore = 0x55667788;
    block->allowedCacheWindow = 0x99AABBCC;
    block->lastMouseEvent.extraInfo = 0x0D0E0F10;
    block->setupCallbacks[2].code = 0xBEEF0000;
    for (int i = 0; i < dialogSlotCount; ++i)
        block->slots[i].dialogWindow = 0xA0000000u + uint32_t(i);

    struct Case {
        size_t offset;
        uint32_t word;
    } cases[] = {
        {0, 0x01020304},     {292, 0x11223344},   {3508, 0x55667788},
        {38604, 0x99AABBCC}, {38632, 0x0D0E0F10}, {320, 0xBEEF0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordAt(*block, c.offset), c.word) << "offset " << c.offset;
    for (int i = 0; i < dialogSlotCount; ++i)
        EXPECT_EQ(WordAt(*block, DialogSlotOffset(i) + 4), 0xA0000000u + uint32_t(i)) << "slot " << i;
    EXPECT_EQ(DialogSlotOffset(5) + sizeof(DialogSlot), 3508u);
    EXPECT_TRUE(CreationRecordWanted(*block));
    block->setupCallbacks[2].code = 0x0000FFFF;
    EXPECT_FALSE(CreationRecordWanted(*block));
}

TEST(SharedBlockLayout, NeighboursOfThePaddingLeaveItAlone)
{
    auto block = FreshBlock();
    block->allowedCacheAnswer = 1;
    block->lastMouseEvent = {-1, -1, ~0u, ~0u, ~0u, ~0u};
    EXPECT_EQ(Bytes(*block)[38608], 1);
    for (size_t offset = 38609; offset <= 38611; ++offset)
        EXPECT_EQ(Bytes(*block)[offset], 0) << offset;
    EXPECT_EQ(Bytes(*block)[38612], 0xFF);
}

namespace {
std::set<BlockWindow>& DeadWindows()
{
    static std::set<BlockWindow> dead;
    return dead;
}
bool AliveUnlessDead(BlockWindow window)
{
    return !DeadWindows().count(window);
}
// The slot tests use made-up window numbers: they exist unless a test says they died.
class DialogSlots : public testing::Test {
protected:
    void SetUp() override { SetSlotWindowCheck(AliveUnlessDead); }
    void TearDown() override
    {
        SetSlotWindowCheck(nullptr);
        DeadWindows().clear();
    }
};
} // namespace

TEST_F(DialogSlots, FreshBlockHasNoSlotTaken)
{
    auto block = FreshBlock();
    EXPECT_EQ(FindDialogSlot(0x100, block.get()), nullptr);
    EXPECT_EQ(FindDialogSlot(0x100, nullptr), nullptr);
    EXPECT_EQ(ClaimDialogSlot(0x100, nullptr), nullptr);
    // Window 0 marks a free slot: it is never "found" nor claimed.
    EXPECT_EQ(FindDialogSlot(0, block.get()), nullptr);
    EXPECT_EQ(ClaimDialogSlot(0, block.get()), nullptr);
    EXPECT_EQ(block->slots[0].dialogWindow, 0u);
}

TEST_F(DialogSlots, ClaimTakesTheLowestFreeSlotAndKeepsAWindowsOwnSlot)
{
    auto block = FreshBlock();
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x100, block.get())), 0);
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x200, block.get())), 1);
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x100, block.get())), 0);
    EXPECT_EQ(SlotIndex(*block, FindDialogSlot(0x200, block.get())), 1);
    EXPECT_EQ(block->slots[1].dialogWindow, 0x200u);
}

TEST_F(DialogSlots, WindowInALaterSlotIsFoundWhileAnEarlierOneIsFree)
{
    auto block = FreshBlock();
    block->slots[0].dialogWindow = 0x100;
    block->slots[3].dialogWindow = 0x300;
    EXPECT_EQ(SlotIndex(*block, FindDialogSlot(0x300, block.get())), 3);
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x300, block.get())), 3);
    EXPECT_EQ(block->slots[1].dialogWindow, 0u);
    EXPECT_EQ(block->slots[2].dialogWindow, 0u);
    // A new window then takes slot 1, the lowest free one.
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x500, block.get())), 1);
}

TEST_F(DialogSlots, SeventhClaimGetsNothingAndWritesNothing)
{
    auto block = FreshBlock();
    for (int i = 0; i < dialogSlotCount; ++i)
        ASSERT_EQ(SlotIndex(*block, ClaimDialogSlot(0x100 + BlockWindow(i), block.get())), i);
    std::vector<unsigned char> before(Bytes(*block), Bytes(*block) + sizeof(SharedBlock));
    EXPECT_EQ(ClaimDialogSlot(0x999, block.get()), nullptr);
    EXPECT_EQ(FindDialogSlot(0x999, block.get()), nullptr);
    EXPECT_EQ(std::memcmp(before.data(), Bytes(*block), sizeof(SharedBlock)), 0);
    // The six keep their slots.
    EXPECT_EQ(SlotIndex(*block, FindDialogSlot(0x105, block.get())), 5);
}

TEST_F(DialogSlots, FreeingEmptiesTheWindowWordAndKeepsTheStaleRest)
{
    auto block = FreshBlock();
    DialogSlot* slot = ClaimDialogSlot(0x100, block.get());
    ASSERT_NE(slot, nullptr);
    SetBlockText(slot->templateName, "Open dialog");
    slot->dialogKind = dkFileDialog;
    FreeDialogSlot(slot);
    EXPECT_EQ(slot->dialogWindow, 0u);
    EXPECT_EQ(slot->slotSettings, 0u);
    EXPECT_EQ(FindDialogSlot(0x100, block.get()), nullptr);
    EXPECT_EQ(GetBlockText(slot->templateName), AnsiString("Open dialog"));
    EXPECT_EQ(slot->dialogKind, dkFileDialog);
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x200, block.get())), 0);
    FreeDialogSlot(nullptr);
}

// Windows of a program that died stay in their slots; a claim and the launcher's sweep take those
// slots back, each only from the dead value it saw.
TEST_F(DialogSlots, ClaimTakesADeadWindowsSlotOnlyWhenNoneIsFree)
{
    auto block = FreshBlock();
    for (int i = 0; i < dialogSlotCount; ++i)
        ASSERT_EQ(SlotIndex(*block, ClaimDialogSlot(0x100 + BlockWindow(i), block.get())), i);
    DeadWindows() = {0x102, 0x104};
    // Six hosts died with an attached dialog: then a seventh dialog still gets a slot.
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x900, block.get())), 2);
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x901, block.get())), 4);
    EXPECT_EQ(ClaimDialogSlot(0x902, block.get()), nullptr) << "no dead slot is left";
    // A free slot is preferred to a dead one.
    DeadWindows() = {0x100};
    block->slots[5].dialogWindow = 0;
    EXPECT_EQ(SlotIndex(*block, ClaimDialogSlot(0x903, block.get())), 5);
}

// The launcher's sweep runs while a dialog claims: a dead slot freed between the claim's look for a
// free slot and its look for a dead one is still taken.
TEST_F(DialogSlots, ASlotTheSweepFreesDuringAClaimIsTaken)
{
    static SharedBlock* sweptBlock;
    auto block = FreshBlock();
    sweptBlock = block.get();
    for (int i = 0; i < dialogSlotCount; ++i)
        ClaimDialogSlot(0x100 + BlockWindow(i), block.get());
    // Every window is dead, and asking about one lets the sweep free all six first.
    SetSlotWindowCheck([](BlockWindow) {
        for (DialogSlot& slot : sweptBlock->slots)
            slot.dialogWindow = 0;
        return false;
    });
    DialogSlot* slot = ClaimDialogSlot(0x900, block.get());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->dialogWindow, 0x900u);
}

TEST_F(DialogSlots, SweepFreesExactlyTheDeadSlots)
{
    auto block = FreshBlock();
    for (int i = 0; i < dialogSlotCount; ++i)
        ClaimDialogSlot(0x100 + BlockWindow(i), block.get());
    SetBlockText(block->slots[1].templateName, "stale");
    DeadWindows() = {0x101, 0x103, 0x105};
    EXPECT_EQ(ReclaimDeadSlots(block.get()), (std::vector<BlockWindow>{0x101, 0x103, 0x105}));
    for (int i = 0; i < dialogSlotCount; ++i)
        EXPECT_EQ(block->slots[i].dialogWindow, i % 2 ? 0u : 0x100u + i) << i;
    EXPECT_EQ(GetBlockText(block->slots[1].templateName), AnsiString("stale"));
    EXPECT_TRUE(ReclaimDeadSlots(block.get()).empty());
    EXPECT_TRUE(ReclaimDeadSlots(nullptr).empty());
}

// Several processes take dead slots at once: each dead slot goes to one of them.
TEST_F(DialogSlots, ConcurrentClaimsOfDeadSlotsNeverShareOne)
{
    auto block = FreshBlock();
    for (int i = 0; i < dialogSlotCount; ++i)
        ClaimDialogSlot(0x100 + BlockWindow(i), block.get());
    for (int i = 0; i < dialogSlotCount; ++i)
        DeadWindows().insert(0x100 + BlockWindow(i));
    constexpr int claimers = 16;
    std::vector<DialogSlot*> got(claimers, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < claimers; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            got[t] = ClaimDialogSlot(0x1000 + BlockWindow(t), block.get());
        });
    go = true;
    for (auto& thread : threads)
        thread.join();
    std::set<DialogSlot*> distinct;
    int winners = 0;
    for (int t = 0; t < claimers; ++t)
        if (got[t]) {
            ++winners;
            distinct.insert(got[t]);
            EXPECT_EQ(got[t]->dialogWindow, 0x1000u + t);
        }
    EXPECT_EQ(winners, dialogSlotCount);
    EXPECT_EQ(distinct.size(), size_t(dialogSlotCount));
}

// Dialogs of several processes claim at once; no two may end in one slot.
TEST_F(DialogSlots, ConcurrentClaimsNeverShareASlot)
{
    auto block = FreshBlock();
    constexpr int claimers = 12;
    std::vector<DialogSlot*> got(claimers, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < claimers; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < claimers) {
            }
            got[t] = ClaimDialogSlot(0x1000 + BlockWindow(t), block.get());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<DialogSlot*> distinct;
    for (int t = 0; t < claimers; ++t)
        if (got[t]) {
            EXPECT_TRUE(distinct.insert(got[t]).second);
            EXPECT_EQ(got[t]->dialogWindow, 0x1000 + BlockWindow(t));
        }
    EXPECT_EQ(distinct.size(), size_t(dialogSlotCount));
}

TEST(SlotSettings, MadeOnFirstUseKeptPerWindowDestroyedWithTheSlot)
{
    auto block = FreshBlock();
    DialogSlot* first = ClaimDialogSlot(0x100, block.get());
    DialogSlot* second = ClaimDialogSlot(0x200, block.get());
    EXPECT_EQ(FindSlotSettings(first), nullptr);
    vDKCore* settings = GetSlotSettings(first);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->doNotCloseModeForSaveD); // the defaults of a new settings object
    EXPECT_NE(first->slotSettings, 0u);
    EXPECT_EQ(GetSlotSettings(first), settings);
    EXPECT_EQ(FindSlotSettings(first), settings);
    EXPECT_NE(GetSlotSettings(second), settings);

    FreeDialogSlot(first);
    EXPECT_EQ(FindSlotSettings(first), nullptr);
    EXPECT_EQ(GetSlotSettings(first), nullptr); // a free slot has none
    // The same window attached again starts with a new object (ASan sees any use of the old one).
    first = ClaimDialogSlot(0x100, block.get());
    EXPECT_EQ(FindSlotSettings(first), nullptr);
    EXPECT_NE(GetSlotSettings(first), nullptr);
    FreeDialogSlot(first);
    FreeDialogSlot(second);
}

// The pointer words of the block may hold anything another process wrote: they are never followed,
// called or deleted, only this process's own table answers.
TEST(SlotSettings, PointerWordsInTheBlockAreNeverTrusted)
{
    auto block = FreshBlock();
    DialogSlot* slot = ClaimDialogSlot(0x100, block.get());
    slot->slotSettings = 0xDEADBEEF;
    slot->previousProc = 0xCAFEBABE;
    EXPECT_EQ(FindSlotSettings(slot), nullptr);
    EXPECT_EQ(GetSlotPreviousProc(slot), 0u);
    vDKCore* settings = GetSlotSettings(slot);
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(reinterpret_cast<uintptr_t>(settings), uintptr_t(0xDEADBEEF));

    SetSlotPreviousProc(slot, 0x4010);
    EXPECT_EQ(slot->previousProc, 0x4010u);
    slot->previousProc = 0x666; // overwritten by someone else
    EXPECT_EQ(GetSlotPreviousProc(slot), 0x4010u);

    slot->slotSettings = 0xDEADBEEF;
    FreeDialogSlot(slot); // deletes this process's object, not the forged word
    EXPECT_EQ(slot->slotSettings, 0u);
    EXPECT_EQ(GetSlotPreviousProc(slot), 0u);
}

TEST(BlockTexts, ReadsStopAtTheFieldEndWithoutATerminator)
{
    // Exactly the field's bytes on the heap, so a read past them is an ASan error.
    auto field = std::make_unique<char[]>(7);
    std::memcpy(field.get(), "ABCDEFG", 7);
    EXPECT_EQ(GetBlockText(field.get(), 7), AnsiString("ABCDEFG"));
    auto wide = std::make_unique<char16_t[]>(3);
    std::copy_n(u"xyz", 3, wide.get());
    EXPECT_EQ(GetBlockTextW(wide.get(), 3), WideString(u"xyz"));

    auto block = FreshBlock();
    std::memset(block->textAnswer, 'A', sizeof(block->textAnswer));
    std::fill_n(block->chosenFilePath, 4, u'B');
    EXPECT_EQ(GetBlockText(block->textAnswer), AnsiString(std::string(256, 'A')));
    std::memcpy(block->exchangeName, "Open\0junk", 9);
    EXPECT_EQ(GetBlockText(block->exchangeName), AnsiString("Open"));
    EXPECT_EQ(GetBlockText(nullptr, 5), AnsiString());
}

TEST(BlockTexts, WritesAreCutToTheFieldLessOneAndTerminated)
{
    auto block = FreshBlock();
    std::fill_n(block->chosenFilePath, 512, u'#');
    EXPECT_FALSE(SetBlockText(block->textAnswer, AnsiString(std::string(300, 'x'))));
    EXPECT_EQ(GetBlockText(block->textAnswer), AnsiString(std::string(255, 'x')));
    EXPECT_EQ(block->textAnswer[255], 0);
    EXPECT_EQ(block->chosenFilePath[0], u'#'); // the next field is untouched

    EXPECT_TRUE(SetBlockText(block->textAnswer, "short"));
    EXPECT_EQ(GetBlockText(block->textAnswer), AnsiString("short"));

    std::u16string path(600, u'\u0416');
    EXPECT_FALSE(SetBlockTextW(block->chosenFilePath, WideString(path)));
    EXPECT_EQ(GetBlockTextW(block->chosenFilePath).Length(), 511);
    EXPECT_EQ(block->chosenFilePath[511], 0);
    EXPECT_EQ(block->reserved38584[0], 0);
    EXPECT_TRUE(SetBlockTextW(block->chosenFilePath, WideString(u"C:\\\u65E5\u672C.txt")));
    EXPECT_EQ(GetBlockTextW(block->chosenFilePath), WideString(u"C:\\\u65E5\u672C.txt"));
}

namespace {
const char testBlockName[] = "QLVN-test-mapping";
}

TEST(MappedMemory, CreatedBlockIsZeroAndSharedWithLaterViews)
{
    TMappedMemory setup(TMappedMemory::mmCreate, testBlockName);
    ASSERT_NE(setup.view, nullptr);
    EXPECT_TRUE(setup.owner);
    EXPECT_TRUE(std::all_of(Bytes(*setup.view), Bytes(*setup.view) + sizeof(SharedBlock),
                            [](unsigned char b) { return b == 0; }));
    setup.view->kindAnswer = dkBrowseFolder;
    SetBlockText(setup.view->dataFolder, "C:\\data");

    TMappedMemory other(TMappedMemory::mmOpen, testBlockName);
    ASSERT_NE(other.view, nullptr);
    EXPECT_FALSE(other.owner);
    EXPECT_EQ(other.view->kindAnswer, dkBrowseFolder);
    EXPECT_EQ(GetBlockText(other.view->dataFolder), AnsiString("C:\\data"));

    // A repeated setup starts from a zero-filled block again, seen by the views already open.
    {
        TMappedMemory again(TMappedMemory::mmCreate, testBlockName);
        ASSERT_NE(again.view, nullptr);
    }
    EXPECT_EQ(other.view->kindAnswer, 0);
    EXPECT_EQ(other.view->dataFolder[0], 0);
}

TEST(MappedMemory, NoBlockGivesANullViewAndTheBlockGoesWithItsLastHolder)
{
    {
        TMappedMemory missing(TMappedMemory::mmOpen, testBlockName);
        EXPECT_EQ(missing.view, nullptr);
    }
    {
        TMappedMemory setup(TMappedMemory::mmCreate, testBlockName);
        ASSERT_NE(setup.view, nullptr);
    }
    TMappedMemory after(TMappedMemory::mmOpen, testBlockName);
    EXPECT_EQ(after.view, nullptr);
}

TEST(MappedMemory, ProcessViewIsOpenedOnceAndKeptUntilReleased)
{
    ReleaseProcessView();
    // Opened before the launcher made the block: the holder stays, its view null.
    EXPECT_EQ(GetProcessView(), nullptr);
    {
        TMappedMemory setup(TMappedMemory::mmCreate);
        ASSERT_NE(setup.view, nullptr);
        EXPECT_EQ(GetProcessView(), nullptr);
        ReleaseProcessView();
        SharedBlock* view = GetProcessView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(GetProcessView(), view);
        setup.view->launcherWindow = 0x1234;
        EXPECT_EQ(view->launcherWindow, 0x1234u);
        ReleaseProcessView();
    }
}
