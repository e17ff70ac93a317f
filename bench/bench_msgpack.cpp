// The MessagePack coder against msgpack-c on the same items, both ways.

#include "device/payload/MsgPack.h"

#include <benchmark/benchmark.h>
#include <msgpack.hpp>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A body like those of the request catalogue: numbers of every width, floats, names, a value list.
struct Body
{
    std::array<uint32_t, 4> numbers = {3, 200, 300, 70000};
    std::array<float, 4> levels = {0.5f, -1.25f, 3.5f, 0.001f};
    std::array<std::string, 3> names = {std::string("abc\0", 4), std::string("Amp Model Clean\0", 16),
                                        std::string(39, 'x') + '\0'};
    std::vector<uint32_t> values;
    bool on = true;

    Body()
    {
        for (uint32_t i = 0; i < 16; ++i)
            values.push_back(i * i * 331);
    }
};

const Body body;

size_t packOwn(uint8_t* buffer, uint32_t capacity)
{
    MsgPackWriter writer;
    initWriter(&writer, buffer, capacity);
    for (const uint32_t number : body.numbers)
        packUnsigned(&writer, number);
    for (const float level : body.levels)
        packFloat(&writer, level);
    for (const std::string& name : body.names)
    {
        packUnsigned(&writer, name.size());
        packString(&writer, reinterpret_cast<const uint8_t*>(name.data()),
                   static_cast<uint32_t>(name.size()));
    }
    packArraySize(&writer, static_cast<uint32_t>(body.values.size()));
    for (const uint32_t value : body.values)
        packUnsigned(&writer, value);
    packBoolean(&writer, body.on);
    return writer.returnCode == 0 ? static_cast<size_t>(writer.current - writer.start) : 0;
}

void packReference(msgpack::packer<msgpack::sbuffer>& packer)
{
    for (const uint32_t number : body.numbers)
        packer.pack_uint32(number);
    for (const float level : body.levels)
        packer.pack_float(level);
    for (const std::string& name : body.names)
    {
        packer.pack_uint32(static_cast<uint32_t>(name.size()));
        packer.pack_str(static_cast<uint32_t>(name.size()));
        packer.pack_str_body(name.data(), static_cast<uint32_t>(name.size()));
    }
    packer.pack_array(static_cast<uint32_t>(body.values.size()));
    for (const uint32_t value : body.values)
        packer.pack_uint32(value);
    if (body.on)
        packer.pack_true();
    else
        packer.pack_false();
}

std::vector<uint8_t> encodedBody()
{
    std::vector<uint8_t> own(1024);
    own.resize(packOwn(own.data(), static_cast<uint32_t>(own.size())));
    msgpack::sbuffer reference;
    msgpack::packer<msgpack::sbuffer> packer(reference);
    packReference(packer);
    // The comparison is only fair on identical bytes. (msgpack-c writes integral floats as integers,
    // so every level here has a fraction.)
    if (std::vector<uint8_t>(reference.data(), reference.data() + reference.size()) != own)
        throw std::logic_error("the two coders disagree on the body");
    return own;
}

const std::vector<uint8_t> encoded = encodedBody();

void ownPack(benchmark::State& state)
{
    std::array<uint8_t, 1024> buffer{};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(packOwn(buffer.data(), static_cast<uint32_t>(buffer.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(ownPack);

void msgpackCPack(benchmark::State& state)
{
    msgpack::sbuffer buffer(1024);
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    for (auto _ : state)
    {
        buffer.clear();
        packReference(packer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(msgpackCPack);

void ownUnpack(benchmark::State& state)
{
    for (auto _ : state)
    {
        MsgPackReader reader;
        initReader(&reader, encoded.data(), static_cast<uint32_t>(encoded.size()));
        uint64_t sum = 0;
        for (unpackNext(&reader); reader.returnCode == 0; unpackNext(&reader))
            sum += reader.item.word + reader.item.length;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(ownUnpack);

// msgpack-c's allocation-free parser: the closest counterpart of reading item by item.
struct SumVisitor : msgpack::null_visitor
{
    uint64_t sum = 0;
    bool visit_boolean(bool v)
    {
        sum += v;
        return true;
    }
    bool visit_positive_integer(uint64_t v)
    {
        sum += v;
        return true;
    }
    bool visit_float32(float v)
    {
        sum += static_cast<uint64_t>(v);
        return true;
    }
    bool visit_str(const char*, uint32_t size)
    {
        sum += size;
        return true;
    }
    bool start_array(uint32_t count)
    {
        sum += count;
        return true;
    }
    void parse_error(size_t, size_t) { throw std::runtime_error("parse error"); }
    void insufficient_bytes(size_t, size_t) { throw std::runtime_error("insufficient bytes"); }
};

void msgpackCParse(benchmark::State& state)
{
    const auto* data = reinterpret_cast<const char*>(encoded.data());
    for (auto _ : state)
    {
        SumVisitor visitor;
        for (size_t offset = 0; offset < encoded.size();)
            msgpack::parse(data, encoded.size(), offset, visitor);
        benchmark::DoNotOptimize(visitor.sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(msgpackCParse);

// msgpack-c's usual API: an object tree in a zone, reused across iterations.
void msgpackCUnpackObjects(benchmark::State& state)
{
    const auto* data = reinterpret_cast<const char*>(encoded.data());
    msgpack::zone zone;
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (size_t offset = 0; offset < encoded.size();)
        {
            const msgpack::object object = msgpack::unpack(zone, data, encoded.size(), offset);
            sum += static_cast<uint64_t>(object.type);
        }
        benchmark::DoNotOptimize(sum);
        zone.clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(msgpackCUnpackObjects);
} // namespace

BENCHMARK_MAIN();
