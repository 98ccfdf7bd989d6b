// The whole screen as a .bmp file when a step fails, so that what the user would have seen (the
// dialog, a message box in the way) is there to look at after the run.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace e2e {

// The screen into a 24-bit .bmp file; false when it could not be captured or written.
bool SaveScreenshot(const std::wstring& path);

// Captures the screen at a test's first failed assertion, while the dialog is still up, and at the
// end of a failed test that had none (a crash turned into a failure). Failures outside a test (the
// run's set-up and tear-down) are captured too. Files are named after the test.
class ScreenshotOnFailure : public testing::EmptyTestEventListener {
public:
    explicit ScreenshotOnFailure(std::wstring folder) : folder_(std::move(folder)) {}

    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestPartResult(const testing::TestPartResult& result) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    void Capture(const std::string& name);

    std::wstring folder_;
    std::atomic<bool> taken_{false};
    std::atomic<int> outsideTests_{0};
};

} // namespace e2e
