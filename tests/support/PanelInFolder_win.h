// A panel attached to a stand-in dialog that stands in a temporary folder of its own: the panel's
// searches start there.
#pragma once

#include "hooklib/Dialogstate.h"
#include "hooklib/panel/Panelform.h"

#include "support/AttachedPanel_win.h"
#include "support/DialogInFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

inline WideString Wide(const std::filesystem::path& path)
{
    return WideString(path.wstring().c_str());
}

class PanelInFolder : public ::testing::Test {
protected:
    TempFolder tree;
    AttachedPanel attached;
    DialogInFolder source;
    platform::SeamOverride<DialogStateSource> scope{DialogStateSeam, source};
    TfrmA* panel = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(attached.Ready());
        panel = attached.panel;
        source.folder = Wide(tree.Path());
    }
};
