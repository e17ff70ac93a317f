#pragma once

#include "device/catalogue/CatalogueSession.h"
#include "device/catalogue/RecordLists.h"

#include <cstdint>
#include <vector>

// The record-list rows of the catalogue: one list per frame, in the form each row uses. A list too
// long for the payload buffer is refused (17) before anything is sent.

template <typename Record>
using RecordListWriter = size_t (*)(const std::vector<Record>&, uint8_t*, size_t);
template <typename Record>
using RecordListReader = bool (*)(size_t, const uint8_t*, std::vector<Record>&);

// The list as the request payload, or false when it does not fit.
template <typename Record>
bool recordListPayload(RecordListWriter<Record> write, const std::vector<Record>& records,
                       std::vector<uint8_t>& payload)
{
    payload.assign(kx::requestPayloadCapacity, 0);
    payload.resize(write(records, payload.data(), payload.size()));
    return !payload.empty();
}

// Sends a list; the answer is only acknowledged.
template <typename Record, uint8_t Command, uint8_t SubCommand, uint8_t AnswerCommand,
          RecordListWriter<Record> Write>
class SendRecordsSession : public RawRequestSession
{
public:
    explicit SendRecordsSession(std::vector<Record> records)
        : RawRequestSession(Command, SubCommand, AnswerCommand), records(std::move(records))
    {
    }

    const std::vector<Record> records;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override
    {
        return recordListPayload(Write, records, payload);
    }
};

// Sends the keys of a list (02/SubCommand) and takes the full-form list of the answer (03/SubCommand),
// which must be exactly as long as its count says (else 7).
template <typename Record, uint8_t SubCommand, RecordListWriter<Record> WriteKeys,
          RecordListReader<Record> Read>
class ReadRecordsSession : public RawGetSession
{
public:
    explicit ReadRecordsSession(std::vector<Record> records)
        : RawGetSession(SubCommand), records(std::move(records))
    {
    }

    const std::vector<Record> records;
    std::vector<Record> results;

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override
    {
        results.clear();
        return recordListPayload(WriteKeys, records, payload);
    }

    int32_t storeAnswer(const std::vector<uint8_t>& payload) override
    {
        if (!Read(payload.size(), payload.data(), results))
            return kx::code(SessionError::ReplySizeMismatch);
        return kx::code(SessionError::None);
    }
};

using SetKeyedValuesSession = SendRecordsSession<KeyedValueRecord, 0x01, 0x02, 0x04, writeKeyedValueFull>;
using SetKeyedValues06Session = SendRecordsSession<KeyedValueRecord, 0x06, 0x02, 0x07, writeKeyedValueShort>;
using ReadKeyedValuesSession =
    ReadRecordsSession<KeyedValueRecord, 0x02, writeKeyedValueKeys, readKeyedValueRecords>;

using SetKeyedPairsSession = SendRecordsSession<KeyedPairRecord, 0x01, 0x03, 0x04, writeKeyedPairFull>;
using SetKeyedPairs06Session = SendRecordsSession<KeyedPairRecord, 0x06, 0x03, 0x07, writeKeyedPairShort>;
using ReadKeyedPairsSession =
    ReadRecordsSession<KeyedPairRecord, 0x03, writeKeyedPairKeys, readKeyedPairRecords>;

using SetFiveByteRecordsSession = SendRecordsSession<FiveByteRecord, 0x01, 0x05, 0x04, writeFiveByteKeys>;

// 06/18 is acknowledged with 06/18 itself.
using SetKeyedBlocksSession = SendRecordsSession<KeyedBlockRecord, 0x01, 0x18, 0x04, writeKeyedBlockFull>;
using SetKeyedBlocks06Session = SendRecordsSession<KeyedBlockRecord, 0x06, 0x18, 0x06, writeKeyedBlockFull>;
using ReadKeyedBlocksSession =
    ReadRecordsSession<KeyedBlockRecord, 0x18, writeKeyedBlockKeys, readKeyedBlockRecords>;
