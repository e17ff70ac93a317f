#include "preset/Lzw.h"

#include "common/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace kxpreset;

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes compressed(const Bytes& input, uint32_t maxBits)
{
    Bytes stream;
    lzwCompressWithMaxBits(input, stream, maxBits);
    return stream;
}

Bytes decompressed(const Bytes& stream)
{
    Bytes output{0xAA}; // replaced, never appended to
    lzwDecompress(stream, output);
    return output;
}

// An input over the first n byte values of a shuffled alphabet, every value present: random symbols
// to grow the dictionary, then runs and repeats, which make the coder write the code it has just added.
Bytes inputWithAlphabet(uint32_t n, size_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> alphabet(256);
    for (uint32_t i = 0; i < 256; ++i)
        alphabet[i] = uint8_t(i);
    std::shuffle(alphabet.begin(), alphabet.end(), random);
    alphabet.resize(n);

    Bytes input(alphabet.begin(), alphabet.end());
    std::uniform_int_distribution<uint32_t> pick(0, n - 1);
    while (input.size() < length / 2)
        input.push_back(alphabet[pick(random)]);
    while (input.size() < length)
    {
        const uint8_t value = alphabet[pick(random)];
        input.insert(input.end(), 1 + pick(random) % 9, value);
        const size_t start = input.size() - std::min<size_t>(input.size(), 1 + pick(random) % 40);
        input.insert(input.end(), input.begin() + std::ptrdiff_t(start), input.end());
    }
    input.resize(length);
    return input;
}

// The coder exactly as first designed: widen or start over only when the entry count equals the
// limit after adding an entry. Its streams are the format's reference for every alphabet size
// whose schedule never needed aligning.
Bytes referenceStream(const Bytes& input, uint32_t maxBits)
{
    const std::set<uint8_t> symbols(input.begin(), input.end());
    std::map<uint8_t, int> symbolOf;
    for (uint8_t value : symbols)
        symbolOf.emplace(value, int(symbolOf.size()));
    const int n = int(symbols.size());
    const uint32_t firstWidth = codeBitLength(uint32_t(n + 1));
    const uint32_t maxWidth = std::max(maxBits, firstWidth);
    Bytes out{uint8_t(maxWidth), uint8_t(n)};
    if (n < 256)
        out.insert(out.end(), symbols.begin(), symbols.end());

    uint64_t pending = 0;
    uint32_t pendingBits = 0;
    const auto write = [&](uint32_t code, uint32_t width)
    {
        pending |= uint64_t(code) << pendingBits;
        for (pendingBits += width; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            out.push_back(uint8_t(pending));
    };
    std::map<std::pair<int, int>, int> entries;
    int next = n + 1;
    uint32_t width = firstWidth;
    int limit = (1 << width) - 1;
    int current = -1;
    for (uint8_t value : input)
    {
        const int s = symbolOf[value];
        if (current < 0)
        {
            current = s;
            continue;
        }
        const auto found = entries.find({current, s});
        if (found != entries.end())
        {
            current = found->second;
            continue;
        }
        entries[{current, s}] = next++;
        write(uint32_t(current), width);
        current = s;
        if (next != limit)
            continue;
        if (width == maxWidth)
        {
            entries.clear();
            next = n + 1;
            width = firstWidth;
        }
        else
            ++width;
        limit = (1 << width) - 1;
    }
    write(uint32_t(current), width);
    write(uint32_t(n), next + 1 == limit ? width + 1 : width);
    if (pendingBits > 0)
        out.push_back(uint8_t(pending));
    return out;
}

// Alphabet sizes for which the first design's coder and decoder disagreed.
bool scheduleNeededAligning(uint32_t n)
{
    const auto isPowerOfTwo = [](uint32_t v) { return (v & (v - 1)) == 0; };
    return isPowerOfTwo(n + 2) || isPowerOfTwo(n + 3);
}

std::vector<uint32_t> widthsFor(uint32_t n)
{
    const uint32_t w0 = codeBitLength(n + 1);
    return {w0, w0 + 1, w0 + 2, 12, 16};
}
} // namespace

TEST(Lzw, AbcGivesTheKnownStreamAndFraming)
{
    const Bytes stream = {0x10, 0x03, 0x61, 0x62, 0x63, 0x88, 0x06};
    EXPECT_EQ(compressed(bytesOf("abc"), 16), stream);
    EXPECT_EQ(referenceStream(bytesOf("abc"), 16), stream);
    EXPECT_EQ(compressTextLzw("abc"),
              (Bytes{0x07, 0x00, 0x00, 0x00, 0x10, 0x03, 0x61, 0x62, 0x63, 0x88, 0x06, 0x00}));
    EXPECT_EQ(decompressed(stream), bytesOf("abc"));
}

TEST(Lzw, EmptyInputGivesTheKnownStreamAndDecodesToNothing)
{
    EXPECT_EQ(compressTextLzw(""), (Bytes{0x03, 0x00, 0x00, 0x00, 0x10, 0x00, 0xFF, 0x00}));
    // Byte 1 reads as 256 symbols, whose 9-bit first code the single byte FF cannot hold.
    for (const Bytes& stream : {Bytes{0x10, 0x00, 0xFF}, Bytes{0x10, 0x00}, Bytes{0x10}, Bytes{}})
        EXPECT_EQ(decompressed(stream), Bytes{}) << stream.size();
}

TEST(Lzw, FramingIsTheStreamLengthThenTheStreamPaddedToFourBytes)
{
    for (const std::string text : {"a", "ab", "abcd", "abracadabra", "mississippi river"})
    {
        const Bytes framed = compressTextLzw(text);
        const Bytes stream = compressed(bytesOf(text), 16);
        ASSERT_EQ(framed.size(), (4 + stream.size() + 3) / 4 * 4) << text;
        EXPECT_EQ(kx::getLittleEndian32(framed.data()), stream.size());
        EXPECT_TRUE(std::equal(stream.begin(), stream.end(), framed.begin() + 4));
        EXPECT_TRUE(std::all_of(framed.begin() + 4 + std::ptrdiff_t(stream.size()), framed.end(),
                                [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(decompressed(Bytes(framed.begin() + 4, framed.begin() + 4 + std::ptrdiff_t(stream.size()))),
                  bytesOf(text));
    }
}

TEST(Lzw, EveryAlphabetSizeRoundTripsAtEveryWidth)
{
    for (uint32_t n = 1; n <= 256; ++n)
        for (uint32_t width : widthsFor(n))
        {
            // Long enough to fill the smallest dictionaries many times over.
            const Bytes input = inputWithAlphabet(n, 6000, n * 31 + width);
            Bytes stream;
            ASSERT_NO_THROW(lzwCompressWithMaxBits(input, stream, width)) << n << " symbols, width " << width;
            ASSERT_EQ(decompressed(stream), input) << n << " symbols, width " << width;
        }
}

TEST(Lzw, ShortInputsOfEveryAlphabetSizeRoundTrip)
{
    // The first code of a generation, the last code and the stop code meet the width changes here.
    for (uint32_t n = 1; n <= 256; ++n)
        for (size_t extra : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(7)})
        {
            const Bytes input = inputWithAlphabet(n, n + extra, n + uint32_t(extra));
            ASSERT_EQ(decompressed(compressed(input, 16)), input) << n << " symbols + " << extra;
            ASSERT_EQ(decompressed(compressed(input, 0)), input) << n << " symbols + " << extra;
        }
    for (uint8_t value : {uint8_t(0), uint8_t(0x61), uint8_t(0xFF)})
        for (uint32_t width : {0u, 2u, 16u})
            ASSERT_EQ(decompressed(compressed(Bytes{value}, width)), Bytes{value});
}

TEST(Lzw, StreamsOfAlphabetsThatNeededNoAligningAreUnchanged)
{
    for (uint32_t n = 1; n <= 256; ++n)
    {
        if (scheduleNeededAligning(n))
            continue;
        for (uint32_t width : widthsFor(n))
        {
            for (size_t length : {size_t(n), size_t(n + 1), size_t(3000)})
            {
                const Bytes input = inputWithAlphabet(n, length, n + width);
                ASSERT_EQ(compressed(input, width), referenceStream(input, width))
                    << n << " symbols, width " << width << ", length " << length;
            }
        }
    }
}

TEST(Lzw, SmallWidthStartsOverManyTimesAndTheDecoderFollows)
{
    Bytes input;
    for (int i = 0; i < 4000; ++i)
        input.push_back(uint8_t("abc"[(i * 7 + i / 5) % 3]));
    const Bytes stream = compressed(input, 4);
    EXPECT_EQ(stream[0], 4);
    EXPECT_EQ(decompressed(stream), input);
}

TEST(Lzw, CodeAddedJustBeforeItIsWrittenIsRebuiltByTheDecoder)
{
    const Bytes input = bytesOf("aaaaaaabc");
    EXPECT_EQ(decompressed(compressed(input, 16)), input);
    EXPECT_EQ(compressed(input, 16), referenceStream(input, 16));
}

TEST(Lzw, AllByteValuesNeedNoSymbolTableAndStartAtNineBits)
{
    const Bytes input = inputWithAlphabet(256, 5000, 7);
    const Bytes stream = compressed(input, 12);
    EXPECT_EQ(stream[0], 12);
    EXPECT_EQ(stream[1], 0);
    // The first code is the first byte itself, in 9 bits right after the two header bytes.
    EXPECT_EQ(stream[2] | (stream[3] & 1) << 8, input[0]);
    EXPECT_EQ(decompressed(stream), input);
}

TEST(Lzw, CutStreamDecodesToAPrefixOfTheInputWithoutReadingPastIt)
{
    const Bytes input = inputWithAlphabet(5, 400, 11);
    const Bytes stream = compressed(input, 5);
    for (size_t length = 0; length < stream.size(); ++length)
    {
        const Bytes output = decompressed(Bytes(stream.begin(), stream.begin() + std::ptrdiff_t(length)));
        ASSERT_LE(output.size(), input.size()) << length;
        EXPECT_TRUE(std::equal(output.begin(), output.end(), input.begin())) << length;
    }
}

TEST(Lzw, ForgedStreamsEndDecodingQuietly)
{
    const Bytes forged[] = {
        {0xFF, 0x03, 'a', 'b', 'c', 0x88, 0x06},       // huge width: no 2^255 table
        {0x02, 0x03, 'a', 'b', 'c', 0x88, 0x06},       // width below the alphabet's first width
        {0x10, 0x03, 'a', 'b'},                        // symbol table cut short
        {0x10, 0x03, 'a', 'b', 'c', 0x07, 0xFF, 0xFF}, // first code beyond the symbols
        {0x10, 0x02, 'a', 'b', 0xFC, 0xFF, 0xFF},      // codes beyond the entries made so far
    };
    for (const Bytes& stream : forged)
    {
        const Bytes output = decompressed(stream);
        EXPECT_LE(output.size(), 8u);
    }
}

TEST(Lzw, ExpansionPastTheOutputLimitFailsAndKeepsNothing)
{
    // A symbol at a time, strings from the dictionary, and the code added just before it is written.
    for (const Bytes& input : {bytesOf("abc"), bytesOf("aaaaaaabc"), inputWithAlphabet(5, 400, 11)})
    {
        const Bytes stream = compressed(input, 5);
        for (size_t limit = 0; limit <= input.size() + 1; ++limit)
        {
            Bytes output{0xAA};
            const bool withinLimit = lzwDecompress(stream, output, limit);
            ASSERT_EQ(withinLimit, limit >= input.size()) << input.size() << " bytes, limit " << limit;
            EXPECT_EQ(output, withinLimit ? input : Bytes{}) << input.size() << " bytes, limit " << limit;
            if (!withinLimit)
            {
                EXPECT_EQ(output.capacity(), 0u) << input.size() << " bytes, limit " << limit;
            }
        }
    }
}

TEST(Lzw, WidthSearchStopsAtTheFirstStreamSmallerThanItsDictionary)
{
    const Bytes input = inputWithAlphabet(40, 300, 3);
    LzwOptions options{true, false, 9, 12};
    Bytes stream;
    ::testing::internal::CaptureStdout();
    lzwCompress(options, input, stream);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_LT(compressed(input, 9).size(), 512u);
    EXPECT_EQ(trace, formatLzwTraceLine(9, compressed(input, 9).size(), false, 0) + "\n");
    EXPECT_EQ(stream, compressed(input, 9));

    LzwOptions timed{true, true, 9, 9};
    ::testing::internal::CaptureStdout();
    lzwCompress(timed, input, stream);
    const std::string timedTrace = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(timedTrace.rfind(formatLzwTraceLine(9, stream.size(), false, 0) + "  (", 0), 0u) << timedTrace;
    EXPECT_EQ(timedTrace.substr(timedTrace.size() - 10), " seconds)\n") << timedTrace;

    LzwOptions defaults;
    lzwCompress(defaults, input, stream);
    EXPECT_EQ(defaults.maxBits, 16u);
    EXPECT_EQ(stream, compressed(input, 16));
}

TEST(Lzw, WidthSearchPrefersTheLargerWidthOnEqualSizes)
{
    // 256 symbols, few enough codes that widths 12 and 13 never fill: their streams differ only in
    // byte 0, and neither is below 2^12 bytes.
    std::mt19937 random(5);
    Bytes input(3500);
    for (auto& b : input)
        b = uint8_t(random());
    const size_t at12 = compressed(input, 12).size();
    ASSERT_EQ(at12, compressed(input, 13).size());
    ASSERT_GE(at12, 4096u);
    ASSERT_LT(at12, 8192u);

    LzwOptions options{true, false, 12, 14};
    Bytes stream;
    ::testing::internal::CaptureStdout();
    lzwCompress(options, input, stream);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(trace,
              formatLzwTraceLine(12, at12, false, 0) + "\n" + formatLzwTraceLine(13, at12, false, 0) + "\n");
    EXPECT_EQ(stream, compressed(input, 13));
}

TEST(Lzw, TraceLineGivesSecondsFromClockTicks)
{
    EXPECT_EQ(formatLzwTraceLine(9, 123, false, 0), "LZW: maxBits= 9, size=       123");
    EXPECT_EQ(formatLzwTraceLine(16, 4567890, true, CLOCKS_PER_SEC * 3 / 2),
              "LZW: maxBits=16, size=   4567890  (1.50 seconds)");
    EXPECT_EQ(formatLzwTraceLine(12, 1, true, CLOCKS_PER_SEC / 1000 * 4),
              "LZW: maxBits=12, size=         1  (0.00 seconds)");
    EXPECT_EQ(formatLzwTraceLine(12, 1, true, CLOCKS_PER_SEC / 1000 * 5),
              "LZW: maxBits=12, size=         1  (0.01 seconds)");
}

TEST(Lzw, CodeWidthsAndSymbolsFollowTheInput)
{
    const std::pair<uint32_t, uint32_t> widths[] = {{0, 1}, {1, 1},   {2, 2},   {3, 2},
                                                    {4, 3}, {255, 8}, {256, 9}, {257, 9}};
    for (const auto& [value, bits] : widths)
        EXPECT_EQ(codeBitLength(value), bits) << value;

    std::array<uint8_t, 256> symbolOf;
    EXPECT_EQ(buildSymbolIndex(bytesOf("cabbac"), symbolOf), 3u);
    EXPECT_EQ(symbolOf['a'], 0);
    EXPECT_EQ(symbolOf['b'], 1);
    EXPECT_EQ(symbolOf['c'], 2);
    EXPECT_EQ(symbolOf['d'], 255);
    EXPECT_EQ(buildSymbolIndex({}, symbolOf), 0u);
}
