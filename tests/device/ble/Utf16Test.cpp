#include "device/ble/Utf16.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

struct WideCase : kxtest::NamedCase
{
    std::string utf8;
    std::u16string expected;
};

class ToWideString : public ::testing::TestWithParam<WideCase>
{
};

TEST_P(ToWideString, decodesUtf8AndReplacesEachBrokenSequenceOnce)
{
    EXPECT_EQ(toWideString(GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    BLE, ToWideString,
    ::testing::Values(WideCase{"empty", "", u""}, WideCase{"ascii", "ble_firmware.fw", u"ble_firmware.fw"},
                      WideCase{"twoBytes", "\xC3\xA9", u"\u00E9"},
                      WideCase{"threeBytes", "\xE2\x82\xAC", u"\u20AC"},
                      WideCase{"fourBytesBecomeASurrogatePair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
                      WideCase{"highestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                      WideCase{"strayContinuation", "a\x80z", u"a\uFFFDz"},
                      WideCase{"invalidLead", "\xFF\xFE", u"\uFFFD\uFFFD"},
                      WideCase{"truncatedAtEnd", "a\xE2\x82", u"a\uFFFD"},
                      WideCase{"brokenInTheMiddle", "\xE2\x28\xA1", u"\uFFFD(\uFFFD"},
                      WideCase{"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      WideCase{"overlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                      WideCase{"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      WideCase{"pastUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      WideCase{"embeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    kxtest::CaseName{});

TEST(NarrowUtf16, keepsTheLowByteAndAlwaysTerminatesWithinTheBuffer)
{
    char out[4] = {'?', '?', '?', '?'};
    narrowUtf16(u"abcdef", out, sizeof out);
    EXPECT_STREQ(out, "abc");

    narrowUtf16(u"\u0141\u0100x", out, sizeof out);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(out[1], '\0'); // a unit whose low byte is 0 ends the narrowed text

    narrowUtf16(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");

    out[0] = '?';
    narrowUtf16(u"abc", out, 0);
    EXPECT_EQ(out[0], '?');
}
