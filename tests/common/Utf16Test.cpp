#include "common/Utf16.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

struct WideCase : kxtest::NamedCase
{
    std::string utf8;
    std::u16string expected;
};

class Utf8ToUtf16 : public ::testing::TestWithParam<WideCase>
{
};

TEST_P(Utf8ToUtf16, decodesUtf8AndReplacesEachBrokenSequenceOnce)
{
    EXPECT_EQ(kx::utf8ToUtf16(GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Common, Utf8ToUtf16,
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
                      WideCase{"twoBytesAroundAscii", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
                      WideCase{"lastOfThePlane", "\xEF\xBF\xBF", u"\uFFFF"},
                      WideCase{"cutAtTheEnd", "\xC3", u"\uFFFD"},
                      WideCase{"cutFourBytes", "\xF0\x9F\x8E", u"\uFFFD"},
                      WideCase{"cutThenAscii", "\xE2\x82x", u"\uFFFDx"},
                      WideCase{"overlongNul", "\xC0\x80", u"\uFFFD\uFFFD"},
                      WideCase{"invalidLeadThenAscii", "\xFF" "a", u"\uFFFDa"},
                      WideCase{"embeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    kxtest::CaseName{});
