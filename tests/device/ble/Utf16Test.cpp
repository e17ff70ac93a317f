#include "device/ble/Utf16.h"

#include "common/Utf16.h"

#include <gtest/gtest.h>

// The conversion itself is kx::utf8ToUtf16 (tests/common); this is the vendor library's way to it.
TEST(ToWideString, isTheSharedDecoder)
{
    for (const char* text : {"ble_firmware.fw", "a\x80z\xF0\x9F\x98\x80"})
        EXPECT_EQ(toWideString(text), kx::utf8ToUtf16(text)) << text;
}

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
