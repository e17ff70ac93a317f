#pragma once

#include "device/bootloader/FirmwareInfo.h"
#include "device/link/AmplifierTimings.h"

#include <array>
#include <cstdint>

class KXDevice;

// The bootloader's raw ASCII messages: F0, the command name, its arguments, F7. No slot, no
// checksum; their answers arrive on the device's default reply slot.

// The firmware status byte of RetFwStatus and SetFwStatus.
enum class FwStatus : uint8_t
{
    Update = 0,
    Normal = 1,
    BluetoothUpdate = 2,
};

namespace bootloader
{
// Every bootloader message is built in and received into a buffer of this size.
constexpr int32_t messageBufferSize = 512;
using MessageBuffer = std::array<uint8_t, messageBufferSize>;

constexpr int32_t getFwStatusLength = 13;
constexpr int32_t setFwStatusLength = 14;
constexpr int32_t getFwInfoLength = 11;
// The shortest answers that carry what is read from them.
constexpr int32_t retFwStatusMinLength = 14;
constexpr int32_t retWriteFlashMinLength = 20;
constexpr int32_t retFwStatusValueIndex = 12;
constexpr int32_t retWriteFlashResultIndex = 18;
constexpr int32_t retFwInfoPayloadIndex = 10;
// A RetFwInfo's packed record is read from byte 10 up to its F7, but no further than this byte.
constexpr int32_t retFwInfoLastPackedIndex = 511;
// 502 packed bytes unpack to at most 439 bytes: the scratch size for a long RetFwInfo.
constexpr int32_t fwInfoUnpackCapacity = 439;

// Each writes its message into out and returns its length.
int32_t buildGetFwStatus(uint8_t* out);
int32_t buildSetFwStatus(uint8_t* out, uint8_t value);
int32_t buildGetFwInfo(uint8_t* out);

// True when bytes[1..] begin with name and the message is at least minLength bytes long.
bool isAnswer(const uint8_t* bytes, int32_t len, const char* name, int32_t minLength);

// Drops the answers still queued on slot (late or repeated answers to earlier requests), then sends the
// request: the wait that follows sees only what arrived after it. False when the send fails.
bool sendRequest(KXDevice& device, int32_t slot, const uint8_t* bytes, int32_t len);

// Receives on slot into reply until a message named name of at least minLength bytes arrives;
// others are skipped, each starting a new wait of timeoutMs, until bootloaderAnswerWaitLimit x timeoutMs
// have passed in all. Returns the answer's length, or 0 or less when a wait passes with nothing, the
// overall bound is reached, or the device delivered an empty packet on closing.
int32_t receiveAnswer(KXDevice& device, int32_t slot, MessageBuffer& reply, const char* name,
                      int32_t minLength, int32_t timeoutMs = kx::timing::bootloaderAnswerWaitMs);
} // namespace bootloader

// Sends GetFwStatus and waits for RetFwStatus; true with its status byte.
bool getFwStatus(KXDevice* device, int32_t slot, bootloader::MessageBuffer& sendBuffer,
                 bootloader::MessageBuffer& replyBuffer, uint8_t& status);

// Sends SetFwStatus with value; true when the send did not fail. No answer is awaited.
bool setFwStatus(KXDevice* device, uint8_t value, bootloader::MessageBuffer& sendBuffer);

// Sends GetFwInfo and waits for RetFwInfo; true with the amplifier's record. Bytes that a short
// answer does not supply are zero.
bool getFwInfo(KXDevice* device, int32_t slot, bootloader::MessageBuffer& sendBuffer,
               bootloader::MessageBuffer& replyBuffer, FirmwareInfo& info);
