#include "hooklib/Panelcaptions.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

// The entry whose slot starts at the offset; -1 when no slot starts there.
int EntryAt(int32_t offset)
{
    for (int entry = 0; entry < interfaceTextCount; ++entry)
        if (InterfaceTextSlot(entry).offset == offset)
            return entry;
    return -1;
}

TEST(PanelCaptions, EveryOffsetIsTheStartOfItsOwnTextSlot)
{
    const int32_t first = int32_t(offsetof(SharedBlock, interfaceTexts));
    const int32_t end = first + int32_t(sizeof(SharedBlock::interfaceTexts));
    std::set<int32_t> offsets;
    for (const PanelCaption& c : PanelCaptions()) {
        EXPECT_TRUE(offsets.insert(c.offset).second) << c.offset << " twice";
        EXPECT_GE(c.offset, first) << c.control;
        EXPECT_LT(c.offset, end) << c.control;
        // Inside a text, a caption would show the tail of another entry.
        const int entry = EntryAt(c.offset);
        EXPECT_GE(entry, 0) << c.control << " at " << c.offset;
        // The launcher's own texts are not the panel's.
        EXPECT_LT(entry, launcherTextFirst) << c.control;
    }
}

TEST(PanelCaptions, EachControlPropertyIsGivenOneText)
{
    std::set<std::pair<std::string, CaptionProperty>> targets;
    for (const PanelCaption& c : PanelCaptions()) {
        ASSERT_NE(c.control, nullptr);
        EXPECT_GT(std::strlen(c.control), 0u);
        EXPECT_TRUE(targets.insert({c.control, c.property}).second) << c.control;
    }
    // The texts the information strip keeps, after the controls'.
    const auto all = PanelCaptions();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[all.size() - 3].offset, 42422);
    for (size_t i = all.size() - 3; i < all.size(); ++i)
        EXPECT_EQ(all[i].property, CaptionProperty::stripText) << all[i].control;
}

// The product's Cyrillic defaults read the same in UTF-16 whatever code page the user has, and what
// the user types comes back as the bytes the title masks are matched in.
TEST(PanelTexts, TheProductsOwnTextsGoToTheScreenAndBackAsUtf16)
{
    const vDKCore defaults;
    EXPECT_EQ(ProductTextToWide(defaults.openTextMask).str(),
              u"open;\u043e\u0442\u043a\u0440\u044b\u0442\u044c");
    EXPECT_EQ(ProductTextToWide(defaults.saveTextMask).str(), u"save;\u0441\u043e\u0445\u0440\u0430\u043d");
    EXPECT_EQ(WideToProductText(WideString(u"save;\u0441\u043e\u0445\u0440\u0430\u043d")).str(),
              defaults.saveTextMask.str());
    // Every byte there is and back; a character the code page lacks becomes '?'.
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes.push_back(char(b));
    EXPECT_EQ(WideToProductText(ProductTextToWide(AnsiString(bytes))).str(), bytes);
    EXPECT_EQ(WideToProductText(WideString(u"a\u65e5b")).str(), "a?b");
    EXPECT_EQ(ProductTextToWide(AnsiString()).str(), u"");
}

} // namespace
