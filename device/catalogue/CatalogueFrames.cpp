#include "device/catalogue/CatalogueFrames.h"

#include "device/catalogue/RecordListSessions.h"
#include "device/catalogue/RequestOperation.h"
#include "device/catalogue/ValueSessions.h"
#include "device/link/SysExFrame.h"

namespace kx
{
namespace
{
int32_t frameOf(uint8_t slot, uint8_t command, uint8_t subCommand, const std::vector<uint8_t>& payload,
                uint8_t* out)
{
    if (payload.size() > requestPayloadCapacity)
        return 0;
    return buildSysExFrame(slot, command, subCommand, payload.empty() ? nullptr : payload.data(),
                           static_cast<int32_t>(payload.size()), out);
}

template <typename Record>
int32_t listFrame(uint8_t slot, uint8_t command, uint8_t subCommand, RecordListWriter<Record> write,
                  const std::vector<Record>& records, uint8_t* out)
{
    std::vector<uint8_t> payload;
    if (!recordListPayload(write, records, payload))
        return 0;
    return frameOf(slot, command, subCommand, payload, out);
}
} // namespace

int32_t buildFactoryResetFrame(uint8_t slot, uint8_t target, uint8_t* out)
{
    return frameOf(slot, 0x09, target, {}, out);
}

int32_t buildSetKeyedValuesFrame(uint8_t slot, const std::vector<KeyedValueRecord>& records, uint8_t* out)
{
    return listFrame(slot, setCommand, 0x02, writeKeyedValueFull, records, out);
}

int32_t buildReadKeyedValuesFrame(uint8_t slot, const std::vector<KeyedValueRecord>& records, uint8_t* out)
{
    return listFrame(slot, getCommand, 0x02, writeKeyedValueKeys, records, out);
}

int32_t buildSetKeyedValues06Frame(uint8_t slot, const std::vector<KeyedValueRecord>& records, uint8_t* out)
{
    return listFrame(slot, 0x06, 0x02, writeKeyedValueShort, records, out);
}

int32_t buildSetKeyedPairsFrame(uint8_t slot, const std::vector<KeyedPairRecord>& records, uint8_t* out)
{
    return listFrame(slot, setCommand, 0x03, writeKeyedPairFull, records, out);
}

int32_t buildReadKeyedPairsFrame(uint8_t slot, const std::vector<KeyedPairRecord>& records, uint8_t* out)
{
    return listFrame(slot, getCommand, 0x03, writeKeyedPairKeys, records, out);
}

int32_t buildSetKeyedPairs06Frame(uint8_t slot, const std::vector<KeyedPairRecord>& records, uint8_t* out)
{
    return listFrame(slot, 0x06, 0x03, writeKeyedPairShort, records, out);
}

int32_t buildSetFiveByteRecordsFrame(uint8_t slot, const std::vector<FiveByteRecord>& records, uint8_t* out)
{
    return listFrame(slot, setCommand, 0x05, writeFiveByteKeys, records, out);
}

int32_t buildSend19Frame(uint8_t slot, uint8_t* out)
{
    return frameOf(slot, setCommand, 0x19, {}, out);
}

int32_t buildReadPresetFrame(uint8_t slot, const uint8_t* presetId0, const uint8_t* presetId1, uint8_t* out)
{
    if (presetId0 == nullptr || presetId1 == nullptr)
        return 0;
    return frameOf(slot, getCommand, 0x01, {*presetId0, *presetId1}, out);
}

int32_t buildSetBlock22Frame(uint8_t slot, const uint8_t* block, size_t length, uint32_t value, uint8_t* out)
{
    std::vector<uint8_t> payload;
    if (!SetBlock22Session::block22Payload(block, length, value, payload))
        return 0;
    return frameOf(slot, setCommand, 0x22, payload, out);
}

std::map<uint32_t, std::map<uint32_t, uint32_t>>& catalogueTable()
{
    static std::map<uint32_t, std::map<uint32_t, uint32_t>> table;
    return table;
}
} // namespace kx
