#include "preset/Lzw.h"

#include "common/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kxpreset
{
namespace
{
constexpr uint32_t alphabetSize = 256;

// A stream never holds more entries than it has codes, so a long maximum width on a short input
// needs no 2^W table; this also bounds what a forged width byte can make the decoder allocate.
size_t dictionarySize(uint32_t maxWidth, size_t reachableEntries)
{
    if (maxWidth >= 40)
        return reachableEntries;
    return size_t(std::min<uint64_t>(uint64_t(1) << maxWidth, reachableEntries));
}

void makeRoots(LzwDictionary& dictionary, uint32_t n)
{
    for (uint32_t i = 0; i <= n; ++i)
        dictionary.entries[i] = {-1, -1, -1, -1, uint8_t(i)};
}

// One schedule for coder and decoder, counted in the coder's entries: after each code, once the
// entry count reaches 2^width - 1 the width grows, or at the maximum width a new dictionary starts.
// Testing ">=" after every code (also the first of a generation) keeps the alphabets for which
// n + 2 or n + 3 is a power of two in step; for all others it fires exactly where "==" did.
struct CodeSchedule
{
    uint32_t firstWidth;
    uint32_t maxWidth;
    uint32_t n;
    uint32_t width = 0;
    uint64_t next = 0; // the coder's next free entry
    uint64_t limit = 0;

    void startGeneration()
    {
        width = firstWidth;
        next = n + 1;
        limit = (uint64_t(1) << width) - 1;
    }

    // Returns true when a new generation started.
    bool afterCode()
    {
        if (next < limit)
            return false;
        if (width == maxWidth)
        {
            startGeneration();
            return true;
        }
        ++width;
        limit = (uint64_t(1) << width) - 1;
        return false;
    }
};

// Codes packed least significant bit first, taken from a 64-bit buffer refilled a word at a time.
class CodeReader
{
public:
    CodeReader(const std::vector<uint8_t>& bytes, size_t start)
        : data(bytes.data()), size(bytes.size()), pos(start)
    {
    }

    bool read(uint32_t bits, uint32_t& value)
    {
        if (bits > 32)
            return false;
        if (count < bits)
        {
            refill();
            if (count < bits)
                return false;
        }
        value = uint32_t(buffer & ((uint64_t(1) << bits) - 1));
        buffer >>= bits;
        count -= bits;
        return true;
    }

private:
    void refill()
    {
        if (size - pos >= 8)
        {
            buffer |= kx::getLittleEndian64(data + pos) << count;
            const uint32_t taken = (63 - count) / 8;
            pos += taken;
            count += 8 * taken;
            return;
        }
        for (; pos < size && count <= 56; ++pos, count += 8)
            buffer |= uint64_t(data[pos]) << count;
    }

    const uint8_t* data;
    size_t size;
    size_t pos;
    uint64_t buffer = 0;
    uint32_t count = 0; // bits held in buffer
};

// The fields before a stream's codes.
struct StreamLayout
{
    uint32_t maxWidth;
    uint32_t n;
    uint32_t firstWidth;
    size_t codesStart;
    std::array<uint8_t, 256> byteOf; // symbol -> byte value
};

// Where a code's string stands in the output. Every entry is the previous code's string plus the
// first byte of the next, and those bytes stand together in the output, so expanding a code is a copy
// from earlier output, with no walk down the prefix chain.
struct OutputSpan
{
    size_t start = 0;
    size_t length = 0;
};

// Reads the codes as the coder wrote them, to the stop code or to where the stream is cut short or
// holds a code that cannot occur, and hands each to step: step.first(code) for the first code of a
// generation, step.next(code, added) for the others, where added is the entry that code makes. False
// when a step refused to go on.
template <typename Step>
bool walkCodes(const std::vector<uint8_t>& stream, const StreamLayout& layout, size_t entryCount, Step& step)
{
    CodeReader reader(stream, layout.codesStart);
    CodeSchedule schedule{layout.firstWidth, layout.maxWidth, layout.n};
    for (;;)
    {
        // First code of a generation: a single symbol, and no entry yet.
        schedule.startGeneration();
        uint32_t code;
        if (!reader.read(schedule.width, code) || code >= layout.n)
            return true;
        if (!step.first(code))
            return false;
        // The decoder's entries lag one code behind the coder's: count in the coder's terms.
        schedule.next = layout.n + 2;
        if (schedule.afterCode())
            continue;
        for (;;)
        {
            if (!reader.read(schedule.width, code) || code == layout.n)
                return true;
            const uint64_t added = schedule.next - 1;
            if (code > added || added >= entryCount)
                return true;
            if (!step.next(code, size_t(added)))
                return false;
            ++schedule.next;
            if (schedule.afterCode())
                break;
        }
    }
}

// First pass: the length of the text, refused as soon as it passes the limit, before anything is
// written.
struct MeasureStep
{
    std::vector<OutputSpan>& entries; // lengths only
    uint32_t n;
    size_t limit;
    size_t total = 0;
    size_t prevLength = 0;

    bool first(uint32_t)
    {
        prevLength = 1;
        return add(1);
    }

    bool next(uint32_t code, size_t added)
    {
        // code == added: the string the coder made just before writing it, prev + its first byte.
        const size_t length = code < n ? 1 : code < added ? entries[code].length : prevLength + 1;
        entries[added].length = prevLength + 1;
        prevLength = length;
        return add(length);
    }

    bool add(size_t length)
    {
        if (length > limit - total)
            return false;
        total += length;
        return true;
    }
};

// Second pass: writes the text into an output of the measured size plus copySlack bytes, so that
// strings are copied in whole 16-byte pieces.
struct ExpandStep
{
    static constexpr size_t copySlack = 16;

    std::vector<OutputSpan>& entries;
    const StreamLayout& layout;
    uint8_t* out;
    size_t written = 0;
    OutputSpan prev;

    bool first(uint32_t code)
    {
        prev = {written, 1};
        out[written++] = layout.byteOf[code];
        return true;
    }

    bool next(uint32_t code, size_t added)
    {
        const size_t start = written;
        if (code < layout.n)
            out[written++] = layout.byteOf[code];
        else if (code < added)
            copy(entries[code]);
        else
        {
            copy(prev);
            out[written++] = out[prev.start];
        }
        entries[added] = {prev.start, prev.length + 1};
        prev = {start, written - start};
        return true;
    }

    // The bytes copied all stand before the end. Pieces may overlap the bytes appended; they never
    // overlap the bytes copied.
    void copy(const OutputSpan& from)
    {
        for (size_t done = 0; done < from.length; done += 16)
        {
            uint64_t piece[2];
            std::memcpy(piece, out + from.start + done, 16);
            std::memcpy(out + written + done, piece, 16);
        }
        written += from.length;
    }
};
} // namespace

uint32_t codeBitLength(uint32_t value)
{
    uint32_t bits = 1;
    while (bits < 32 && (value >> bits) != 0)
        ++bits;
    return bits;
}

uint32_t buildSymbolIndex(const std::vector<uint8_t>& input, std::array<uint8_t, 256>& symbolOf)
{
    std::array<bool, alphabetSize> present{};
    for (uint8_t b : input)
        present[b] = true;
    uint32_t n = 0;
    for (uint32_t b = 0; b < alphabetSize; ++b)
        symbolOf[b] = present[b] ? uint8_t(n++) : uint8_t(255);
    return n;
}

void appendCodeBits(LzwBitWriter& writer, uint32_t code, uint32_t bits)
{
    while (bits > 0)
    {
        if (writer.bitOffset == 0)
        {
            writer.out.push_back(uint8_t(code));
            if (bits < 8)
            {
                writer.bitOffset = bits;
                return;
            }
            code >>= 8;
            bits -= 8;
            continue;
        }
        writer.out.back() |= uint8_t(code << writer.bitOffset);
        const uint32_t free = 8 - writer.bitOffset;
        if (bits < free)
        {
            writer.bitOffset += bits;
            return;
        }
        code >>= free;
        bits -= free;
        writer.bitOffset = 0;
    }
}

void emitDictionaryString(LzwDictionary& dictionary, int32_t code)
{
    dictionary.scratch.clear();
    for (int32_t c = code; c != -1; c = dictionary.entries[size_t(c)].prefix)
        dictionary.scratch.push_back(dictionary.entries[size_t(c)].symbol);
}

void lzwCompressWithMaxBits(const std::vector<uint8_t>& input, std::vector<uint8_t>& output, uint32_t maxBits)
{
    output.clear();
    output.reserve(input.size() + input.size() / 8);

    std::array<uint8_t, 256> symbolOf;
    const uint32_t n = buildSymbolIndex(input, symbolOf);
    const uint32_t firstWidth = codeBitLength(n + 1);
    const uint32_t maxWidth = std::max(maxBits, firstWidth);
    output.push_back(uint8_t(maxWidth));
    output.push_back(uint8_t(n));
    if (n < alphabetSize)
        for (uint32_t b = 0; b < alphabetSize; ++b)
            if (symbolOf[b] != 255)
                output.push_back(uint8_t(b));

    LzwDictionary dictionary(dictionarySize(maxWidth, n + 2 + input.size()));
    auto& entries = dictionary.entries;
    makeRoots(dictionary, n);
    CodeSchedule schedule{firstWidth, maxWidth, n};
    schedule.startGeneration();
    LzwBitWriter writer{output};

    int32_t current = -1;
    for (uint8_t byte : input)
    {
        const uint8_t s = symbolOf[byte];
        if (current < 0)
        {
            current = s;
            continue;
        }
        // Walk the tree of current's extensions; remember the link where a new one would hang.
        int32_t* link = &entries[size_t(current)].firstChild;
        while (*link != -1 && entries[size_t(*link)].symbol != s)
        {
            auto& node = entries[size_t(*link)];
            link = s < node.symbol ? &node.smaller : &node.larger;
        }
        if (*link != -1)
        {
            current = *link;
            continue;
        }
        const auto added = int32_t(schedule.next);
        if (size_t(added) >= entries.size())
            throw std::logic_error("LZW dictionary overrun");
        entries[size_t(added)] = {current, -1, -1, -1, s};
        *link = added;
        ++schedule.next;
        appendCodeBits(writer, uint32_t(current), schedule.width);
        current = s;
        if (schedule.afterCode())
            makeRoots(dictionary, n);
    }
    // An empty input writes an all-ones first code here: its stream is W, 00, FF.
    appendCodeBits(writer, uint32_t(current), schedule.width);
    // The decoder counts this last code too and may widen (or start over) before the stop code; a
    // stop code one bit wider than a fresh generation's width still reads as n there.
    const bool widens = schedule.next + 1 >= schedule.limit;
    appendCodeBits(writer, n, schedule.width + (widens ? 1 : 0));
}

bool lzwDecompress(const std::vector<uint8_t>& stream, std::vector<uint8_t>& output, size_t outputLimit)
{
    output.clear();
    if (stream.size() < 2)
        return true;
    StreamLayout layout;
    layout.maxWidth = stream[0];
    layout.n = stream[1] != 0 ? stream[1] : alphabetSize;
    layout.firstWidth = codeBitLength(layout.n + 1);
    const size_t tableLength = stream[1] != 0 ? layout.n : 0;
    layout.codesStart = 2 + tableLength;
    if (layout.maxWidth < layout.firstWidth || stream.size() < layout.codesStart)
        return true;
    for (uint32_t i = 0; i < alphabetSize; ++i)
        layout.byteOf[i] = tableLength != 0 && i < layout.n ? stream[2 + i] : uint8_t(i);

    const uint64_t codeBits = uint64_t(stream.size() - layout.codesStart) * 8;
    std::vector<OutputSpan> entries(
        dictionarySize(layout.maxWidth, layout.n + 2 + size_t(codeBits / layout.firstWidth)));
    MeasureStep measure{entries, layout.n, outputLimit, 0, 0};
    if (!walkCodes(stream, layout, entries.size(), measure))
    {
        std::vector<uint8_t>().swap(output);
        return false;
    }
    output.resize(measure.total + ExpandStep::copySlack);
    ExpandStep expand{entries, layout, output.data(), 0, {}};
    walkCodes(stream, layout, entries.size(), expand);
    output.resize(expand.written);
    return true;
}

std::string formatLzwTraceLine(uint32_t bits, size_t size, bool timing, std::clock_t elapsed)
{
    char line[96];
    int length = std::snprintf(line, sizeof line, "LZW: maxBits=%2u, size=%10zu", bits, size);
    if (timing)
    {
        const double hundredths = std::floor(double(elapsed) * 100.0 / CLOCKS_PER_SEC + 0.5);
        std::snprintf(line + length, sizeof line - size_t(length), "  (%.2f seconds)", hundredths / 100.0);
    }
    return line;
}

void lzwCompress(LzwOptions& options, const std::vector<uint8_t>& input, std::vector<uint8_t>& output)
{
    if (options.maxBits < options.minBits)
        options.maxBits = options.minBits;
    size_t bestSize = 0;
    uint32_t bestBits = 0;
    for (uint32_t bits = options.minBits; bits <= options.maxBits; ++bits)
    {
        const std::clock_t start = options.timing ? std::clock() : 0;
        lzwCompressWithMaxBits(input, output, bits);
        if (bits == options.minBits || output.size() <= bestSize)
        {
            bestSize = output.size();
            bestBits = bits;
        }
        if (options.verbose)
        {
            const std::clock_t elapsed = options.timing ? std::clock() - start : 0;
            std::printf("%s\n", formatLzwTraceLine(bits, output.size(), options.timing, elapsed).c_str());
            std::fflush(stdout);
        }
        if (bits < 64 && output.size() < (uint64_t(1) << bits))
            break;
    }
    if (bestBits != options.maxBits)
        lzwCompressWithMaxBits(input, output, bestBits);
}

std::vector<uint8_t> compressTextLzw(const std::string& text)
{
    try
    {
        const std::vector<uint8_t> input(text.begin(), text.end());
        std::vector<uint8_t> stream;
        LzwOptions options;
        lzwCompress(options, input, stream);
        std::vector<uint8_t> framed;
        framed.reserve(4 + stream.size() + 3);
        kx::appendLittleEndian32(framed, uint32_t(stream.size()));
        framed.insert(framed.end(), stream.begin(), stream.end());
        framed.resize((framed.size() + 3) & ~size_t(3), 0);
        return framed;
    }
    catch (const std::exception&)
    {
        return {};
    }
}
} // namespace kxpreset
