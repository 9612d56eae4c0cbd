// Byte sequences and the characters every reader of text in the game must see
// in them: the decoder in engine/core, the text renderer, the typewriter's
// counting and the save codec all read the same table, so they cannot drift
// apart again. An ill-formed maximal subpart is one U+FFFD.
#pragma once

#include <string>
#include <vector>

namespace jxtest {

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::u32string chars;  // what the bytes decode to
    bool valid;            // well formed as a whole
};

inline const std::vector<Utf8Case>& Utf8Cases() {
    constexpr char32_t R = 0xFFFD;
    static const std::vector<Utf8Case> cases = {
        {"empty", "", U"", true},
        {"ASCII", "abc", U"abc", true},
        {"a NUL byte is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3), true},
        {"CR LF: two characters", "一\r\n二", U"一\r\n二", true},
        {"full-width punctuation", "“好。”", U"“好。”", true},
        {"two bytes: é", "caf\xC3\xA9", U"café", true},
        {"three bytes: 匠", "\xE5\x8C\xA0", U"匠", true},
        {"four bytes: U+20000", "\xF0\xA0\x80\x80", U"\U00020000", true},
        {"four bytes: a lantern U+1F3EE", "\xF0\x9F\x8F\xAE", U"\U0001F3EE", true},
        {"the last code point U+10FFFF", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
        {"just below the surrogates U+D7FF", "\xED\x9F\xBF", U"\uD7FF", true},
        {"just above the surrogates U+E000", "\xEE\x80\x80", U"\uE000", true},
        {"overlong NUL: C0 never leads", "\xC0\x80", {R, R}, false},
        {"overlong '/' in two bytes", "\xC0\xAF", {R, R}, false},
        {"overlong '/' in three bytes", "\xE0\x80\xAF", {R, R, R}, false},
        {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}, false},
        {"a surrogate half U+D800", "\xED\xA0\x80", {R, R, R}, false},
        {"a surrogate pair written as UTF-8", "\xED\xA0\xBD\xED\xB2\xA9", {R, R, R, R, R, R}, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, false},
        {"F5 never leads", "\xF5\x80\x80\x80", {R, R, R, R}, false},
        {"an old five-byte form", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}, false},
        {"FE and FF", "\xFE\xFF", {R, R}, false},
        {"a stray continuation byte", "a\x80z", {U'a', R, U'z'}, false},
        {"three bytes cut off by the end", "a\xE5\x8C", {U'a', R}, false},
        {"four bytes cut off by the end", "\xF0\x9F\x8F", {R}, false},
        {"a lead then ASCII: the ASCII survives",
         "\xE5"
         "A",
         {R, U'A'},
         false},
        {"a cut-off sequence then a character", "\xF0\x9F\x8F\xE5\x8C\xA0", {R, U'匠'}, false},
        {"mixed",
         "细\xE7\xBB竹\xC0\x80条\xF0\x9F\x8F\xAE!",
         {U'细', R, U'竹', R, R, U'条', U'\U0001F3EE', U'!'},
         false},
    };
    return cases;
}

// The characters as UTF-8 (each U+FFFD as EF BF BD): the well-formed text the
// bytes stand for.
inline std::string Utf8Of(const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace jxtest
