// The one UTF-8 decoder and the UTF-16 counting in engine/core: the table of
// well-formed and ill-formed sequences every text reader shares, the UTF-16
// round trip and prefixes the typewriter shows, and text made safe for the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "tests/common/Utf8Cases.h"

namespace {

using namespace eng::utf8;
using jxtest::Utf8Of;

size_t UnitsOf(const std::u32string& chars) {
    size_t n = 0;
    for (char32_t c : chars) n += c >= 0x10000 ? 2 : 1;
    return n;
}

TEST(Utf8, EveryReadingOfTheTableAgrees) {
    for (const jxtest::Utf8Case& c : jxtest::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes), c.chars);
        EXPECT_EQ(IsValid(c.bytes), c.valid);
        EXPECT_EQ(Sanitize(c.bytes), Utf8Of(c.chars));
        EXPECT_EQ(Utf16Length(c.bytes), UnitsOf(c.chars));
        EXPECT_EQ(ToUtf16(c.bytes).size(), UnitsOf(c.chars));
        EXPECT_EQ(FromUtf16(ToUtf16(c.bytes)), Utf8Of(c.chars));
        // Each step takes at least one byte and the steps cover the text exactly.
        size_t steps = 0, i = 0;
        while (i < c.bytes.size()) {
            const Step st = DecodeAt(c.bytes, i);
            ASSERT_GE(st.length, 1u);
            EXPECT_EQ(st.valid, st.cp != kReplacement);
            i += st.length;
            ++steps;
        }
        EXPECT_EQ(i, c.bytes.size());
        EXPECT_EQ(steps, c.chars.size());
    }
}

TEST(Utf8, EveryCodePointRoundTripsAndNothingElseEncodes) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        std::string s;
        Append(s, cp);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        ASSERT_EQ(Decode(s), std::u32string(1, surrogate ? kReplacement : cp)) << std::hex << uint32_t(cp);
        ASSERT_EQ(s.size(), surrogate ? 3u : SequenceLength(uint8_t(s[0]))) << std::hex << uint32_t(cp);
    }
    std::string past;
    Append(past, 0x110000);
    EXPECT_EQ(past, "\xEF\xBF\xBD");
}

// Any two bytes at all: sanitizing gives well-formed text that reads the same.
TEST(Utf8, SanitizedTextIsWellFormedAndReadsTheSame) {
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned b = 0; b < 256; ++b) {
            const std::string s{char(a), char(b)};
            const std::string clean = Sanitize(s);
            ASSERT_TRUE(IsValid(clean)) << a << " " << b;
            ASSERT_EQ(Decode(clean), Decode(s)) << a << " " << b;
            ASSERT_EQ(IsValid(s), clean == s) << a << " " << b;
        }
    }
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(FromUtf16(std::u16string{u'x', char16_t(0xD800)}), "x\xEF\xBF\xBD");
    EXPECT_EQ(FromUtf16(std::u16string{char16_t(0xDC00), u'y'}), "\xEF\xBF\xBDy");
    EXPECT_EQ(FromUtf16(std::u16string{char16_t(0xDC00), char16_t(0xD800)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(FromUtf16(u"匠心"), "匠心");
}

TEST(Utf16, APrefixNeverSplitsASurrogatePair) {
    const std::u16string text = ToUtf16(
        "a\xF0\x9F\x8F\xAE"
        "b");  // a, pair, b: four units
    ASSERT_EQ(text.size(), 4u);
    struct Case {
        int units;
        std::string shown;
    } cases[] = {
        {-3, ""},
        {0, ""},
        {1, "a"},
        {2, "a"},  // the cut falls inside the pair: its first half stays out
        {3, "a\xF0\x9F\x8F\xAE"},
        {4,
         "a\xF0\x9F\x8F\xAE"
         "b"},
        {99,
         "a\xF0\x9F\x8F\xAE"
         "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16Prefix(text, c.units), c.shown) << c.units << " units";
    // Between CR and LF is a place the typewriter does show.
    EXPECT_EQ(Utf16Prefix(u"一\r\n二", 2), "一\r");
}

TEST(Utf8, TextForTheLogKeepsWhatPrintsAndEscapesTheRest) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"plain text", "syntax error at line 1", "syntax error at line 1"},
        {"Chinese is text", "宣纸 “好”", "宣纸 “好”"},
        {"binary bytes", std::string("\x00\xff\xfe\x13garbage\x00", 12), "\\x00\\xFF\\xFE\\x13garbage\\x00"},
        {"line breaks and tabs", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
        {"DEL and a C1 control", "\x7F\xC2\x85", "\\x7F\\xC2\\x85"},
        {"a cut-off sequence: its bytes", "x\xE5\x8C", "x\\xE5\\x8C"},
        {"an overlong form", "\xC0\xAF!", "\\xC0\\xAF!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeForLog(c.in), c.out) << c.what;
        EXPECT_TRUE(IsValid(EscapeForLog(c.in))) << c.what;
    }
}

}  // namespace
