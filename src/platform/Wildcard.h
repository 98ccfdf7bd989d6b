// Wildcard masks over UTF-16 text: '*' takes any run of characters (the empty run too), '?' any one
// character, every other character only itself. Linear in practice: a mismatch after a '*' only lets
// the latest '*' take one more character. Case is the caller's business.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// True when the mask takes the whole text; also when what is left of the mask once the text is used
// up (its '*'s skipped) is exactly acceptedTail.
inline bool MatchWildcard(std::u16string_view mask, std::u16string_view text,
                          std::u16string_view acceptedTail = {})
{
    constexpr size_t none = std::u16string_view::npos;
    size_t m = 0;
    size_t t = 0;
    size_t afterStar = none;
    size_t starTaken = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            afterStar = ++m;
            starTaken = t;
        } else if (m < mask.size() && (mask[m] == text[t] || mask[m] == u'?')) {
            ++m;
            ++t;
        } else if (afterStar != none) {
            m = afterStar;
            t = ++starTaken;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size() || (!acceptedTail.empty() && mask.substr(m) == acceptedTail);
}

} // namespace platform
