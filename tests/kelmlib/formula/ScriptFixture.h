// What the formula engine's tests share: one evaluation with its outcome, and an engine with readers
// of its variables and error lines.
#pragma once

#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What an evaluation gave: the value, or the message of the error it raised.
struct Outcome {
    bool raised = false;
    std::string message;
    VARCONTAINER value;
};

inline Outcome Evaluate(SFastMathParser& parser, const std::string& source)
{
    Outcome o;
    try {
        o.value = parser.Exec(AnsiString(source));
    } catch (const Exception& e) {
        o.raised = true;
        o.message = e.Message.c_str();
    }
    return o;
}

// The texts of a list of lines.
inline std::vector<std::string> Lines(FOBJLIST<AnsiString>& list)
{
    std::vector<std::string> lines;
    for (auto* node = list.Head; node; node = node->Next)
        lines.push_back(node->Item->str());
    return lines;
}

// The variable's text form as the engine gives it, or "<none>" when it has no such variable.
inline std::string TextOf(MATHENGINE& engine, const char* name)
{
    AnsiString text("<none>");
    engine.GetTextValueByName(name, text);
    return text.str();
}

class vScriptFixture : public ::testing::Test {
protected:
    MATHENGINE engine;

    std::string Text(const char* name) { return TextOf(engine, name); }
    std::vector<std::string> Errors() { return Lines(engine.errors); }
    void Run(const std::string& script) { engine.ParseSource(AnsiString(script), false); }
};
