// An informed object for tests of the engines that notify their hosts: it records every coded and
// text notification with the values the sender wrote, answers each code as the test says, and
// answers the window question (code 23) with a window the test chose.
#pragma once

#include "kelmlib/base/Vsourcer.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class RecordingInformer : public vVariableValueSourcer {
public:
    struct Event {
        int32_t code = 0;
        void* sender = nullptr;
        // The four integer values and the text when the call was made.
        int32_t args[4] = {0, 0, 0, 0};
        std::string text;
    };
    struct TextEvent {
        std::string command, path, rowName;
    };

    std::vector<Event> events;
    std::vector<TextEvent> textEvents;
    // The answer per code; codes not listed answer true.
    std::map<int32_t, bool> answers;
    // What the host writes into IntArgs[0] for code 23; 0 leaves it as the sender set it.
    int32_t window = 0;
    // Replaces the text of code 15 when set.
    bool replaceText = false;
    std::string replacement;
    // Written into IntArgs[0] for the mouse-wheel code (22).
    int32_t wheelHandled = 0;

    bool SendCommandArg(int32_t code, void* sender) override
    {
        Event e;
        e.code = code;
        e.sender = sender;
        for (int i = 0; i < 4; ++i)
            e.args[i] = IntArgs[i];
        e.text = ArgText.c_str();
        events.push_back(e);
        if (code == 23 && window != 0)
            IntArgs[0] = window;
        if (code == 22)
            IntArgs[0] = wheelHandled;
        if (code == 15 && replaceText)
            ArgText = AnsiString(replacement.c_str());
        auto found = answers.find(code);
        return found == answers.end() ? true : found->second;
    }

    bool SendCommand(const AnsiString& command, const AnsiString& path, const AnsiString& rowName,
                     TMEM*) override
    {
        textEvents.push_back({command.c_str(), path.c_str(), rowName.c_str()});
        return true;
    }

    // The codes received, in order; code 23 left out unless asked for.
    std::vector<int32_t> Codes(bool withWindowQuestions = false) const
    {
        std::vector<int32_t> codes;
        for (const Event& e : events)
            if (withWindowQuestions || e.code != 23)
                codes.push_back(e.code);
        return codes;
    }
};

} // namespace testsupport
