#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Byte-oriented LZW with an alphabet reduced to the byte values that occur. Stream: the maximum
// code width W, the symbol count n (256 as 0), the symbols in ascending order (when n < 256), then
// codes packed least significant bit first. Code n stops the stream; codes above it are dictionary
// strings. The width grows from the smallest that holds n + 1 up to W; a full dictionary of width W
// starts a fresh one.
namespace kxpreset
{
struct LzwOptions
{
    bool verbose = false; // one trace line per width tried
    bool timing = false;  // with the time each try took
    uint32_t minBits = 16;
    uint32_t maxBits = 0; // below minBits means minBits
};

struct LzwDictionaryEntry
{
    int32_t prefix = -1;     // code of the string without its last symbol
    int32_t firstChild = -1; // root of the tree of this string's extensions, ordered by symbol
    int32_t smaller = -1;
    int32_t larger = -1;
    uint8_t symbol = 0;
};

struct LzwDictionary
{
    explicit LzwDictionary(size_t entryCount) : entries(entryCount) {}

    std::vector<LzwDictionaryEntry> entries;
    std::vector<uint8_t> scratch; // a string's symbols, last first
};

struct LzwBitWriter
{
    std::vector<uint8_t>& out;
    uint32_t bitOffset = 0; // bits used in the last byte; 0 when a new byte is due
};

// The stream's length (4 bytes, little-endian), the stream with maximum width 16, zero bytes up to a
// multiple of 4. Empty when anything failed.
std::vector<uint8_t> compressTextLzw(const std::string& text);

// Tries each maximum width from minBits to maxBits and leaves the smallest stream in output (the
// larger width on equal sizes). Raises options.maxBits to minBits when below it.
void lzwCompress(LzwOptions& options, const std::vector<uint8_t>& input, std::vector<uint8_t>& output);

void lzwCompressWithMaxBits(const std::vector<uint8_t>& input, std::vector<uint8_t>& output,
                            uint32_t maxBits);

// Most bytes lzwDecompress gives by default: real presets stay far below, while a stream of 23 KB
// can claim 100 MB.
constexpr size_t defaultLzwOutputLimit = size_t(64) << 20;

// Decodes one stream. Decoding ends at the stop code, or quietly where the stream is cut short or
// holds a code that cannot occur; output then holds what was decoded before. False, with output
// empty, when the decoded bytes would pass outputLimit.
bool lzwDecompress(const std::vector<uint8_t>& stream, std::vector<uint8_t>& output,
                   size_t outputLimit = defaultLzwOutputLimit);

// Bits needed for value: 1 for 0 and 1.
uint32_t codeBitLength(uint32_t value);

// Fills symbolOf with each byte value's symbol (255 for values that do not occur); returns n.
uint32_t buildSymbolIndex(const std::vector<uint8_t>& input, std::array<uint8_t, 256>& symbolOf);

void appendCodeBits(LzwBitWriter& writer, uint32_t code, uint32_t bits);

// Collects the string of code into dictionary.scratch, last symbol first.
void emitDictionaryString(LzwDictionary& dictionary, int32_t code);

// The verbose trace line of one try, without its line end; elapsed is in clock ticks.
std::string formatLzwTraceLine(uint32_t bits, size_t size, bool timing, std::clock_t elapsed);
} // namespace kxpreset
