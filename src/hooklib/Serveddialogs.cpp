/*
 * Keeps one entry per window and decides from it which commands the window may have served.
 * KindAnswered creates the entry, Pushed adds a text only to an existing one, and Forget or
 * ForgetGone removes the entry with its text. ServedAllows reads these states: an entry permits a
 * push, a stored text permits a pull or detach.
 */
#include "hooklib/Serveddialogs.h"

#include "hooklib/Shareddata.h"

#include <algorithm>
#include <utility>

void vServedDialogs::KindAnswered(uintptr_t window, const AnsiString& templateName)
{
    if (!window)
        return;
    auto found = entries.find(window);
    if (found == entries.end()) {
        found = entries.emplace(window, Entry{}).first;
        // Given once per entry: a window answered again keeps its place and any text. In a new
        // record, windows A and B get 0 and 1; if A is forgotten and answered again, it gets 2.
        found->second.order = nextOrder++;
    }
    found->second.templateName = templateName;
}

AnsiString vServedDialogs::TemplateName(uintptr_t window) const
{
    auto found = entries.find(window);
    return found != entries.end() ? found->second.templateName : AnsiString();
}

bool vServedDialogs::WasAnsweredAKind(uintptr_t window) const
{
    return entries.find(window) != entries.end();
}

bool vServedDialogs::Pushed(uintptr_t window, const AnsiString& text)
{
    auto found = entries.find(window);
    if (found == entries.end())
        return false;
    // Kept apart from the text, so an empty pushed text still counts as one.
    found->second.hasText = true;
    found->second.text = text;
    return true;
}

const AnsiString* vServedDialogs::PushedText(uintptr_t window) const
{
    auto found = entries.find(window);
    // The pointer leads into the entry, so it is valid only until that entry is erased.
    return found != entries.end() && found->second.hasText ? &found->second.text : nullptr;
}

std::vector<uintptr_t> vServedDialogs::WindowsWithText() const
{
    std::vector<std::pair<uint64_t, uintptr_t>> ordered;
    for (const auto& [window, entry] : entries)
        if (entry.hasText)
            ordered.emplace_back(entry.order, window);
    std::sort(ordered.begin(), ordered.end());
    std::vector<uintptr_t> windows;
    for (const auto& item : ordered)
        windows.push_back(item.second);
    return windows;
}

void vServedDialogs::Forget(uintptr_t window)
{
    entries.erase(window);
}

size_t vServedDialogs::ForgetGone(const std::function<bool(uintptr_t window)>& exists)
{
    size_t gone = 0;
    for (auto it = entries.begin(); it != entries.end();)
        if (!exists(it->first)) {
            // Erasing invalidates the iterator, so the loop continues from the one erase returns.
            it = entries.erase(it);
            ++gone;
        } else {
            ++it;
        }
    return gone;
}

size_t vServedDialogs::TextCount() const
{
    size_t count = 0;
    for (const auto& item : entries)
        count += item.second.hasText ? 1 : 0;
    return count;
}

bool ServedAllows(const vServedDialogs& served, uint32_t command, uintptr_t window)
{
    switch (command) {
    case CmdPushSettings:
        return served.WasAnsweredAKind(window);
    case CmdPullSettings:
    case CmdDetachRequest:
        return served.PushedText(window) != nullptr;
    default:
        return true;
    }
}
