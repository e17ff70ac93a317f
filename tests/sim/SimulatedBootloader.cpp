#include "sim/SimulatedBootloader.h"

#include "device/link/SysExFrame.h"
#include "sim/BootloaderMessages.h"

#include <algorithm>

namespace kxsim
{
namespace
{
constexpr size_t recordLength = 310;
constexpr size_t recordBytes = 256;

bool named(const MidiBytes& message, const std::string& name)
{
    return message.size() > name.size() + 1 && message.front() == 0xF0 &&
           std::equal(name.begin(), name.end(), message.begin() + 1,
                      [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
}
} // namespace

SimulatedBootloader::Reaction SimulatedBootloader::handle(const MidiBytes& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    Reaction reaction;
    for (const char* name : {"GetFwStatus", "SetFwStatus", "GetFwInfo"})
        if (named(message, name) && faults.noAnswerTo == name)
            return reaction;

    if (named(message, "GetFwStatus"))
    {
        if (faults.strayFwInfoBeforeStatus)
            reaction.answers.push_back(fwInfo().answers.front());
        reaction.answers.push_back(kxtest::retFwStatus(status));
    }
    else if (named(message, "SetFwStatus") && message.size() == 14)
    {
        status = message[12];
        statusLog.push_back(status);
        reaction.restart = status == 0;
    }
    else if (named(message, "GetFwInfo"))
        return fwInfo();
    else if (named(message, "WriteFlash"))
        return writeFlash(message);
    return reaction;
}

SimulatedBootloader::Reaction SimulatedBootloader::fwInfo() const
{
    MidiBytes answer = kxtest::retFwInfo(info);
    answer.pop_back();
    if (faults.fwInfoPackedBytes >= 0)
        answer.resize(std::min(answer.size(), size_t{10} + static_cast<size_t>(faults.fwInfoPackedBytes)));
    if (faults.fwInfoWithoutF7)
        answer.resize(answer.size() + 600, 0x11);
    answer.push_back(0xF7);
    return {{answer}, false, false};
}

SimulatedBootloader::Reaction SimulatedBootloader::writeFlash(const MidiBytes& message)
{
    Reaction reaction;
    const uint32_t offset = message.size() == recordLength ? kxtest::writeFlashOffset(message) : 0;
    const int record = static_cast<int>(offset / recordBytes);
    if (record == faults.unplugAtRecord)
    {
        reaction.unplug = true;
        return reaction;
    }
    if (faults.noAnswerTo == "WriteFlash" &&
        (faults.noAnswerAtRecord < 0 || faults.noAnswerAtRecord == record))
        return reaction;

    // The offset must travel as four 7-bit groups of a 256-byte boundary, and the data must match
    // the sum that follows it.
    bool valid = message.size() == recordLength && message.back() == 0xF7 && offset % recordBytes == 0 &&
                 std::all_of(message.begin() + 11, message.begin() + 15, [](uint8_t b) { return b < 0x80; });
    MidiBytes payload;
    if (valid)
    {
        payload = kxtest::writeFlashPayload(message);
        uint8_t sum = 0;
        for (size_t i = 0; i < recordBytes; ++i)
            sum = static_cast<uint8_t>(sum + payload[i]);
        valid = sum == payload[recordBytes];
    }

    const bool refusedByFault = valid && record == faults.refuseRecord && faultRefusalsLeft > 0;
    if (refusedByFault)
        --faultRefusalsLeft;
    const bool accept = valid && !refusedByFault;
    if (accept)
    {
        if (flashBytes.size() < offset + recordBytes)
            flashBytes.resize(offset + recordBytes, 0xFF);
        std::copy_n(payload.begin(), recordBytes, flashBytes.begin() + offset);
        ++accepted;
    }
    else
        ++refused;

    if (record == faults.strayStatusAtRecord)
        reaction.answers.push_back(kxtest::retFwStatus(status));
    const MidiBytes offsetBytes =
        message.size() >= 15 ? MidiBytes(message.begin() + 11, message.begin() + 15) : MidiBytes{0, 0, 0, 0};
    reaction.answers.push_back(kxtest::retWriteFlash(accept ? 1 : 2, offsetBytes));
    return reaction;
}

void SimulatedBootloader::setFaults(const Faults& newFaults)
{
    std::lock_guard<std::mutex> lock(mutex);
    faults = newFaults;
    faultRefusalsLeft = newFaults.refusals;
}

void SimulatedBootloader::setStatus(uint8_t newStatus)
{
    std::lock_guard<std::mutex> lock(mutex);
    status = newStatus;
}

uint8_t SimulatedBootloader::getStatus() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return status;
}

void SimulatedBootloader::setInfo(const FirmwareInfo& newInfo)
{
    std::lock_guard<std::mutex> lock(mutex);
    info = newInfo;
}

std::vector<uint8_t> SimulatedBootloader::statusChanges() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return statusLog;
}

MidiBytes SimulatedBootloader::flash() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return flashBytes;
}

int SimulatedBootloader::acceptedRecords() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return accepted;
}

int SimulatedBootloader::refusedRecords() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return refused;
}
} // namespace kxsim
