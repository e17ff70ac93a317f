#pragma once

#include "device/bootloader/FirmwareInfo.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kxsim
{
using MidiBytes = std::vector<uint8_t>;

// The amplifier's bootloader as a test double: answers GetFwStatus, SetFwStatus, GetFwInfo and
// WriteFlash as the real one does, keeps what was flashed, and misbehaves on request.
// Thread-safe: the amplifier's thread handles messages while a test reads the state.
class SimulatedBootloader
{
public:
    struct Faults
    {
        int refuseRecord = -1;                // this WriteFlash record (offset / 256) is answered with 2 ...
        int refusals = 1;                     // ... this many times before it is accepted
        std::string noAnswerTo;               // this message name goes unanswered ("GetFwInfo", ...)
        int noAnswerAtRecord = -1;            // with "WriteFlash": only this record (-1: all of them)
        bool strayFwInfoBeforeStatus = false; // a RetFwInfo comes before every RetFwStatus
        int strayStatusAtRecord = -1;         // a RetFwStatus comes before this record's RetWriteFlash
        bool fwInfoWithoutF7 = false;         // RetFwInfo runs on 600 more bytes before its F7
        int fwInfoPackedBytes = -1;           // RetFwInfo carries only this many packed record bytes
        int unplugAtRecord = -1;              // the amplifier is unplugged when this record arrives
    };

    // What one incoming message leads to.
    struct Reaction
    {
        std::vector<MidiBytes> answers;
        bool restart = false; // SetFwStatus 0: the amplifier restarts into its update mode
        bool unplug = false;
    };

    // Nothing for a message that is not one of the bootloader's own.
    Reaction handle(const MidiBytes& message);

    void setFaults(const Faults& faults);
    // The status that GetFwStatus reports (1, normal operation, by default).
    void setStatus(uint8_t status);
    uint8_t getStatus() const;
    // The record that GetFwInfo reports.
    void setInfo(const FirmwareInfo& info);

    // Every SetFwStatus value received, in order.
    std::vector<uint8_t> statusChanges() const;
    // The flash from byte 0 up to the end of the highest record written.
    MidiBytes flash() const;
    int acceptedRecords() const;
    int refusedRecords() const;

private:
    Reaction writeFlash(const MidiBytes& message);
    Reaction fwInfo() const;

    mutable std::mutex mutex;
    Faults faults;
    uint8_t status = 1;
    FirmwareInfo info;
    std::vector<uint8_t> statusLog;
    MidiBytes flashBytes;
    int accepted = 0;
    int refused = 0;
    int faultRefusalsLeft = 0;
};
} // namespace kxsim
