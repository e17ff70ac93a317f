#pragma once

#include "device/bootloader/Bootloader.h"
#include "device/bootloader/FirmwareUpdateSession.h"
#include "device/link/KXDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The check the bootloader-answer fuzz target runs on each input, shared with the test that replays the
// kept inputs: the amplifier's side of the stream is the input, whatever it holds.
namespace kxfuzz
{
// An amplifier that answers every bootloader message with the input's bytes, then with the proper answer to
// that message. The proper answer always follows, so each wait ends at once instead of after 3000 ms.
class FuzzedAnswerDevice : public KXDevice
{
public:
    FuzzedAnswerDevice(const uint8_t* data, size_t size) : input(data, data + size) {}

    bool open() override { return true; }
    void close() override {}

    int32_t sendRaw(const uint8_t* bytes, int32_t len) override
    {
        feed(input);
        // Ends a SysEx or MIDI message the input left open, so the proper answer is read as its own message.
        feed({0xF7, 0x00, 0x00});
        if (named(bytes, len, "GetFwStatus"))
            feed(answer("RetFwStatus", {0x00}));
        else if (named(bytes, len, "GetFwInfo"))
            feed(answer("RetFwInfo", std::vector<uint8_t>(106, 0x00)));
        else if (named(bytes, len, "WriteFlash"))
            feed(answer("RetWriteFlash", {0x00, 0x00, 0x00, 0x00, 0x01}));
        return len;
    }

private:
    static bool named(const uint8_t* bytes, int32_t len, const char* name)
    {
        const auto nameLength = static_cast<int32_t>(std::strlen(name));
        return len > nameLength && std::memcmp(bytes + 1, name, static_cast<size_t>(nameLength)) == 0;
    }

    static std::vector<uint8_t> answer(const char* name, const std::vector<uint8_t>& args)
    {
        const size_t nameLength = std::strlen(name);
        std::vector<uint8_t> message(nameLength + args.size() + 2);
        message.front() = 0xF0;
        std::memcpy(message.data() + 1, name, nameLength);
        std::copy(args.begin(), args.end(), message.begin() + static_cast<std::ptrdiff_t>(1 + nameLength));
        message.back() = 0xF7;
        return message;
    }

    void feed(const std::vector<uint8_t>& bytes)
    {
        if (!bytes.empty())
            handleIncomingData(bytes.data(), static_cast<int32_t>(bytes.size()));
    }

    const std::vector<uint8_t> input;
};

// Status query, information read and a two-record flash against the fuzzed answers. The status query and
// the information read must succeed (a proper answer always comes); the flash may fail on a refusal.
// Memory faults are the sanitizers' part.
inline bool readBootloaderAnswers(const uint8_t* data, size_t size)
{
    FuzzedAnswerDevice device(data, size);
    const int32_t slot = device.getDefaultSlot();
    bootloader::MessageBuffer sendBuffer{};
    bootloader::MessageBuffer replyBuffer{};

    uint8_t status = 0;
    if (!getFwStatus(&device, slot, sendBuffer, replyBuffer, status))
        return false;
    FirmwareInfo info;
    if (!getFwInfo(&device, slot, sendBuffer, replyBuffer, info))
        return false;

    const std::vector<uint8_t> image(300, 0x5A);
    FirmwareUpdateSession session;
    session.writeFlash(&device, slot, image.data(), static_cast<int32_t>(image.size()));
    return true;
}
} // namespace kxfuzz
