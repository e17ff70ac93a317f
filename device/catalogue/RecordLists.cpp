#include "device/catalogue/RecordLists.h"

#include <algorithm>

namespace
{
constexpr size_t countSize = 4;

// Every form writes the count, then one fixed-size piece per record.
template <typename Record, typename Encode>
size_t writeList(const std::vector<Record>& list, uint8_t* out, size_t capacity, size_t bytesPerRecord,
                 Encode encode)
{
    // Compared by division: a huge list must not wrap the size.
    if (out == nullptr || capacity < countSize || list.size() > (capacity - countSize) / bytesPerRecord)
        return 0;
    kx::putLittleEndian32(out, static_cast<uint32_t>(list.size()));
    uint8_t* p = out + countSize;
    for (const Record& record : list)
    {
        std::fill_n(p, bytesPerRecord, uint8_t{0});
        encode(record, p);
        p += bytesPerRecord;
    }
    return static_cast<size_t>(p - out);
}

template <typename Record, typename Decode>
bool readList(size_t length, const uint8_t* payload, std::vector<Record>& list, Decode decode)
{
    list.clear();
    if (payload == nullptr || length < countSize)
        return false;
    const uint64_t count = kx::getLittleEndian32(payload);
    // In 64 bits, so that a huge count cannot wrap round to the length.
    if (countSize + count * Record::size != length)
        return false;
    list.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < list.size(); ++i)
        decode(payload + countSize + i * Record::size, list[i]);
    return true;
}

void encodeFull(const KeyedValueRecord& r, uint8_t* p)
{
    p[0] = r.key0;
    p[1] = r.key1;
    kx::putLittleEndian32(p + 2, r.value);
}

void encodeFull(const KeyedPairRecord& r, uint8_t* p)
{
    p[0] = r.key0;
    p[1] = r.key1;
    kx::putLittleEndian32(p + 2, r.value0);
    kx::putLittleEndian32(p + 6, r.value1);
}

void encodeFull(const KeyedBlockRecord& r, uint8_t* p)
{
    kx::putLittleEndian32(p, r.key);
    std::copy(r.rest.begin(), r.rest.end(), p + 4);
}

void decodeFull(const uint8_t* p, KeyedValueRecord& r)
{
    r.key0 = p[0];
    r.key1 = p[1];
    r.value = kx::getLittleEndian32(p + 2);
}

void decodeFull(const uint8_t* p, KeyedPairRecord& r)
{
    r.key0 = p[0];
    r.key1 = p[1];
    r.value0 = kx::getLittleEndian32(p + 2);
    r.value1 = kx::getLittleEndian32(p + 6);
}

void decodeFull(const uint8_t* p, KeyedBlockRecord& r)
{
    r.key = kx::getLittleEndian32(p);
    std::copy_n(p + 4, r.rest.size(), r.rest.begin());
}

template <typename Record>
size_t writeFull(const std::vector<Record>& list, uint8_t* out, size_t capacity)
{
    return writeList(list, out, capacity, Record::size,
                     [](const Record& r, uint8_t* p) { encodeFull(r, p); });
}

template <typename Record>
bool readFull(size_t length, const uint8_t* payload, std::vector<Record>& list)
{
    return readList(length, payload, list, [](const uint8_t* p, Record& r) { decodeFull(p, r); });
}

// Keeps bytes 0, 1 and 2 of a record (and 6 of a KeyedPairRecord) at their offsets.
template <typename Record>
size_t writeShort(const std::vector<Record>& list, uint8_t* out, size_t capacity)
{
    return writeList(list, out, capacity, Record::size,
                     [](const Record& r, uint8_t* p)
                     {
                         std::array<uint8_t, Record::size> full{};
                         encodeFull(r, full.data());
                         std::copy_n(full.begin(), 3, p);
                         if (Record::size > 6)
                             p[6] = full[6];
                     });
}

template <typename Record>
size_t writeKeyBytes(const std::vector<Record>& list, uint8_t* out, size_t capacity)
{
    return writeList(list, out, capacity, 2,
                     [](const Record& r, uint8_t* p)
                     {
                         p[0] = r.key0;
                         p[1] = r.key1;
                     });
}
} // namespace

size_t writeKeyedValueKeys(const std::vector<KeyedValueRecord>& list, uint8_t* out, size_t capacity)
{
    return writeKeyBytes(list, out, capacity);
}

size_t writeKeyedValueShort(const std::vector<KeyedValueRecord>& list, uint8_t* out, size_t capacity)
{
    return writeShort(list, out, capacity);
}

size_t writeKeyedValueFull(const std::vector<KeyedValueRecord>& list, uint8_t* out, size_t capacity)
{
    return writeFull(list, out, capacity);
}

size_t writeKeyedPairKeys(const std::vector<KeyedPairRecord>& list, uint8_t* out, size_t capacity)
{
    return writeKeyBytes(list, out, capacity);
}

size_t writeKeyedPairShort(const std::vector<KeyedPairRecord>& list, uint8_t* out, size_t capacity)
{
    return writeShort(list, out, capacity);
}

size_t writeKeyedPairFull(const std::vector<KeyedPairRecord>& list, uint8_t* out, size_t capacity)
{
    return writeFull(list, out, capacity);
}

size_t writeFiveByteKeys(const std::vector<FiveByteRecord>& list, uint8_t* out, size_t capacity)
{
    return writeList(list, out, capacity, 2,
                     [](const FiveByteRecord& r, uint8_t* p)
                     {
                         p[0] = r.bytes[0];
                         p[1] = r.bytes[4];
                     });
}

size_t writeKeyedBlockKeys(const std::vector<KeyedBlockRecord>& list, uint8_t* out, size_t capacity)
{
    return writeList(list, out, capacity, 4,
                     [](const KeyedBlockRecord& r, uint8_t* p) { kx::putLittleEndian32(p, r.key); });
}

size_t writeKeyedBlockFull(const std::vector<KeyedBlockRecord>& list, uint8_t* out, size_t capacity)
{
    return writeFull(list, out, capacity);
}

bool readKeyedValueRecords(size_t length, const uint8_t* payload, std::vector<KeyedValueRecord>& list)
{
    return readFull(length, payload, list);
}

bool readKeyedPairRecords(size_t length, const uint8_t* payload, std::vector<KeyedPairRecord>& list)
{
    return readFull(length, payload, list);
}

bool readKeyedBlockRecords(size_t length, const uint8_t* payload, std::vector<KeyedBlockRecord>& list)
{
    return readFull(length, payload, list);
}
