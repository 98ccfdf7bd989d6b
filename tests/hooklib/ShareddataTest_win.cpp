#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

// In the 32-bit product the block's mouse record and window words have the system's own layout. (The
// 64-bit test build copies the record field by field and keeps windows in 32 bits, as Windows does.)
#ifndef _WIN64
static_assert(sizeof(MSLLHOOKSTRUCT) == sizeof(MouseEventRecord));
static_assert(offsetof(MSLLHOOKSTRUCT, pt) == offsetof(MouseEventRecord, x));
static_assert(offsetof(MSLLHOOKSTRUCT, mouseData) == offsetof(MouseEventRecord, mouseData));
static_assert(offsetof(MSLLHOOKSTRUCT, flags) == offsetof(MouseEventRecord, flags));
static_assert(offsetof(MSLLHOOKSTRUCT, time) == offsetof(MouseEventRecord, time));
static_assert(offsetof(MSLLHOOKSTRUCT, dwExtraInfo) == offsetof(MouseEventRecord, extraInfo));
static_assert(sizeof(HWND) == sizeof(BlockWindow));
#endif

// The real named block "QLVN" through the system's mappings: a second mapping is a view of its own
// at another address, over the same bytes.
TEST(MappedMemoryWin, RealNamedBlockIsSeenFromASecondMapping)
{
    TMappedMemory setup(TMappedMemory::mmCreate);
    ASSERT_NE(setup.view, nullptr);
    ASSERT_NE(setup.mapping, nullptr);
    setup.view->launcherProcessId = GetCurrentProcessId();
    SetBlockText(setup.view->programFolder, "C:\\Program Files\\Quillvane");

    HANDLE raw = OpenFileMappingA(FILE_MAP_READ, FALSE, "QLVN");
    ASSERT_NE(raw, nullptr);
    auto* rawView =
        static_cast<const unsigned char*>(MapViewOfFile(raw, FILE_MAP_READ, 0, 0, sharedBlockSize));
    ASSERT_NE(rawView, nullptr);
    DWORD pid = 0;
    std::memcpy(&pid, rawView + 300, 4);
    EXPECT_EQ(pid, GetCurrentProcessId());
    EXPECT_STREQ(reinterpret_cast<const char*>(rawView + 36280), "C:\\Program Files\\Quillvane");
    UnmapViewOfFile(rawView);
    CloseHandle(raw);

    TMappedMemory second;
    ASSERT_NE(second.view, nullptr);
    EXPECT_NE(second.view, setup.view);
    second.view->slots[2].dialogWindow = 0x10203;
    EXPECT_EQ(FindDialogSlot(0x10203, setup.view), &setup.view->slots[2]);
}

TEST(MappedMemoryWin, BlockIsGoneWhenTheLastMappingCloses)
{
    {
        TMappedMemory setup(TMappedMemory::mmCreate);
        ASSERT_NE(setup.view, nullptr);
    }
    TMappedMemory later;
    EXPECT_EQ(later.view, nullptr);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "QLVN"), nullptr);
}

// A slot names a window of another process that nobody vouches for: only a live window of a class a
// panel serves keeps it. A live window of any other class (a launcher's, a tool window another
// program wrote there) is freed like a dead one, by the sweep and by a dialog that finds no free slot.
TEST(DialogSlotsWin, OnlyALiveDialogOrExplorerWindowKeepsItsSlot)
{
    WNDCLASSW explorerClass = {};
    explorerClass.lpfnWndProc = DefWindowProcW;
    explorerClass.hInstance = GetModuleHandleW(nullptr);
    explorerClass.lpszClassName = L"CabinetWClass";
    RegisterClassW(&explorerClass);
    auto make = [](const wchar_t* className) {
        return CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    };
    HWND dialog = make(L"#32770");
    HWND explorer = make(L"CabinetWClass");
    HWND other = make(L"Static");
    HWND gone = make(L"#32770");
    ASSERT_TRUE(dialog && explorer && other && gone);
    DestroyWindow(gone);
    const BlockWindow held[] = {BlockWindow(uintptr_t(dialog)), BlockWindow(uintptr_t(other)),
                                BlockWindow(uintptr_t(explorer)), BlockWindow(uintptr_t(gone))};

    auto block = std::make_unique<SharedBlock>();
    for (int i = 0; i < 4; ++i)
        block->slots[i].dialogWindow = held[i];
    const std::vector<BlockWindow> freed = ReclaimDeadSlots(block.get());
    EXPECT_EQ(freed, (std::vector<BlockWindow>{held[1], held[3]}));
    EXPECT_EQ(block->slots[0].dialogWindow, held[0]);
    EXPECT_EQ(block->slots[2].dialogWindow, held[2]);

    // Every slot taken, the stray window's is the one a new dialog gets.
    for (int i = 0; i < dialogSlotCount; ++i)
        block->slots[i].dialogWindow = i == 4 ? held[1] : held[0];
    EXPECT_EQ(ClaimDialogSlot(0x7777, block.get()), &block->slots[4]);

    DestroyWindow(dialog);
    DestroyWindow(explorer);
    DestroyWindow(other);
}
