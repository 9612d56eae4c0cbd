// The one UTF-8 decoder of the game, and counting in UTF-16 units. Used by the
// text renderer (characters and line breaks), the prologue's typewriter (which
// steps through its text one UTF-16 unit at a time), the script's text-length
// check, the save codec (which only stores well-formed UTF-8) and log messages
// quoting bytes from files. Header-only, so the SDL-free save library and its
// tool and fuzzer use the same code as the engine without linking the engine.
//
// Ill-formed input is read the way the Unicode Standard recommends and the
// WHATWG Encoding Standard requires ("U+FFFD substitution of maximal
// subparts"): every maximal subpart of an ill-formed sequence - the longest
// start of a well-formed sequence that is there, or else a single byte -
// becomes one U+FFFD, and decoding goes on with the next byte. So `C0 80` (an
// overlong NUL: C0 can never lead) is two U+FFFD, `E5 8C` cut off by the end is
// one, `E5 41` is U+FFFD then 'A', and `ED A0 80` (a surrogate half) is three.
//
// Sections: Decoding · Encoding · UTF-16 · Log text
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// --- Decoding ---

// One step of decoding: the character and how many bytes it took.
struct Step {
    char32_t cp = kReplacement;  // U+FFFD when !valid
    uint32_t length = 1;         // bytes consumed, at least 1
    bool valid = false;          // false: an ill-formed maximal subpart
};

// Decodes the character that starts at s[i] (i < s.size()).
constexpr Step DecodeAt(std::string_view s, size_t i) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    // The ranges of the second byte that keep a sequence well formed: E0 and F0
    // would be overlong below them, ED would be a surrogate and F4 past U+10FFFF
    // above them. Bytes after the second are always 80..BF.
    uint32_t more = 0;
    char32_t cp = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2, cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3, cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {kReplacement, 1, false};  // 80..C1, F5..FF never lead
    }
    uint32_t length = 1;
    for (uint32_t k = 0; k < more; ++k) {
        if (i + length >= s.size()) return {kReplacement, length, false};  // cut off by the end
        const auto b = static_cast<uint8_t>(s[i + length]);
        if (b < lo || b > hi) return {kReplacement, length, false};  // b starts the next character
        lo = 0x80, hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++length;
    }
    return {cp, length, true};
}

// How many bytes a sequence led by `lead` has when well formed; 0 for a byte
// that never leads (a continuation byte, C0, C1, F5..FF).
constexpr size_t SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// True when all of `s` is well-formed UTF-8.
constexpr bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const Step st = DecodeAt(s, i);
        if (!st.valid) return false;
        i += st.length;
    }
    return true;
}

// The characters of `s`.
inline std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Step st = DecodeAt(s, i);
        out += st.cp;
        i += st.length;
    }
    return out;
}

// --- Encoding ---

// Appends the UTF-8 of `cp`; a surrogate or a value past U+10FFFF appends U+FFFD.
inline void Append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// `s` with every ill-formed maximal subpart replaced by U+FFFD: well-formed
// UTF-8 that decodes to the same characters as `s`.
inline std::string Sanitize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Step st = DecodeAt(s, i);
        if (st.valid)
            out.append(s.substr(i, st.length));
        else
            Append(out, kReplacement);
        i += st.length;
    }
    return out;
}

// --- UTF-16 ---

inline constexpr bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
inline constexpr bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The characters of `s` as UTF-16 (a character past U+FFFF as a surrogate pair).
inline std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Step st = DecodeAt(s, i);
        if (st.cp >= 0x10000) {
            const char32_t v = st.cp - 0x10000;
            out += char16_t(0xD800 + (v >> 10));
            out += char16_t(0xDC00 + (v & 0x3FF));
        } else {
            out += char16_t(st.cp);
        }
        i += st.length;
    }
    return out;
}

// UTF-16 back to UTF-8; an unpaired surrogate becomes U+FFFD.
inline std::string FromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 3);
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (IsHighSurrogate(u) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            Append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else {
            Append(out, u);  // a lone surrogate appends U+FFFD
        }
    }
    return out;
}

// The length of `s` in UTF-16 units, as ToUtf16(s).size() (CR LF counts two).
constexpr size_t Utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        const Step st = DecodeAt(s, i);
        units += st.cp >= 0x10000 ? 2 : 1;
        i += st.length;
    }
    return units;
}

// The first `units` units of `text` (clamped to 0..size) as UTF-8. When the cut
// would fall inside a surrogate pair, the pair's first half is left out too.
inline std::string Utf16Prefix(std::u16string_view text, int units) {
    size_t n = units <= 0 ? 0 : size_t(units) < text.size() ? size_t(units) : text.size();
    if (n > 0 && n < text.size() && IsHighSurrogate(text[n - 1]) && IsLowSurrogate(text[n])) --n;
    return FromUtf16(text.substr(0, n));
}

// --- Log text ---

// `s` safe to put into a log line: well-formed printable text is kept as it is
// (Chinese included); control characters (C0, DEL, C1) and every ill-formed
// byte are written as \xNN, so bytes quoted from a damaged file neither garble
// the log nor break its lines.
inline std::string EscapeForLog(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Step st = DecodeAt(s, i);
        const bool control = st.cp < 0x20 || (st.cp >= 0x7F && st.cp <= 0x9F);
        if (st.valid && !control) {
            out.append(s.substr(i, st.length));
        } else {
            for (uint32_t k = 0; k < st.length; ++k) {
                const auto b = static_cast<uint8_t>(s[i + k]);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
        }
        i += st.length;
    }
    return out;
}

}  // namespace eng::utf8
