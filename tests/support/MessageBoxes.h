// Every message box of the library answered instead of shown, for as long as the fixture lives, and
// what each showed (text and caption, in order). The box function in place before comes back after it.
#pragma once

#include "kelmlib/base/Vmsgbox.h"

#include <string>
#include <utility>
#include <vector>

class CapturedBoxes {
public:
    std::vector<std::pair<std::string, std::string>> shown;
    // What every box answers; it may be changed between boxes.
    int answer;

    explicit CapturedBoxes(int answerGiven = idOk) : answer(answerGiven)
    {
        previous_ = SetMessageBoxFunc([this](const AnsiString& text, const AnsiString& caption, int) {
            shown.emplace_back(text.c_str(), caption.c_str());
            return answer;
        });
    }
    ~CapturedBoxes() { SetMessageBoxFunc(std::move(previous_)); }
    CapturedBoxes(const CapturedBoxes&) = delete;
    CapturedBoxes& operator=(const CapturedBoxes&) = delete;

private:
    MessageBoxFunc previous_;
};
