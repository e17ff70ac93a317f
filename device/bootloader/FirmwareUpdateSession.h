#pragma once

#include "device/bootloader/Bootloader.h"
#include "device/sessions/KXDeviceSession.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class FirmwareUpdateSession;

// One flash region as checkImageRegions saw it in the image.
struct FirmwareRegionCheck
{
    uint32_t firstByte = 0;
    uint32_t lastByte = 0;
    // 1 when the region's word sum differs from the amplifier's record (region 0: the total sum).
    uint32_t mismatch = 0;
};

// Called on the session's thread. As before-update callback, false aborts the update.
using FirmwareStepCallback = bool (*)(KXDevice* device, FirmwareUpdateSession* session, void* user);
using FirmwareProgressCallback = void (*)(KXDevice* device, FirmwareUpdateSession* session, int percent,
                                          void* user);

// Why a firmware image or file cannot be flashed; none when it can.
enum class FirmwareImageRefusal
{
    none,
    unreadable,
    empty,
    // Beyond what a record's offset addresses: later records would overwrite the flash from byte 0.
    tooLarge,
    // Its length changed between the measure and the end of the read (a file still being copied):
    // what was read need not be the whole image.
    changedWhileRead,
};

// Reads the whole firmware file at path into bytes, refusing it without reading when it is too large.
FirmwareImageRefusal readFirmwareImageFile(const std::string& path, std::vector<uint8_t>& bytes);
// The same from a stream opened on the file. Nothing is kept of a refused image.
FirmwareImageRefusal readFirmwareImage(std::istream& file, std::vector<uint8_t>& bytes);
// The refusal of an image of this many bytes (or none).
FirmwareImageRefusal firmwareImageSizeRefusal(int64_t size);

// Flashes one firmware image into the main controller through the bootloader: status query, switch to update
// mode (with the caller's chance to reopen the restarted device), firmware information, 256-byte WriteFlash
// records each acknowledged (one resend of a refused record), back to normal operation. Callers fill the
// public members, then call run once. An image that is empty, unreadable or too large for the record
// offsets is refused with FirmwareFileUnreadable before the first message.
class FirmwareUpdateSession : public KXDeviceSession
{
public:
    static constexpr int32_t recordDataSize = 256;
    static constexpr int32_t recordLength = 310;
    // A record's offset travels as four 7-bit groups: 2^28 bytes is the most an image can address.
    static constexpr int64_t maxImageSize = int64_t{1} << 28;

    bool run(KXDevice* device) override;

    // Sends the image as WriteFlash records on slot, each acknowledged; false at the first failure.
    bool writeFlash(KXDevice* device, int32_t slot, const uint8_t* imageBytes, int32_t size);

    // Compares the image's region sums and total with the amplifier's record into regionChecks.
    void checkImageRegions(const uint8_t* imageBytes, int32_t size, const FirmwareInfo& info);

    void setProgressCallback(FirmwareProgressCallback callback, void* user);
    void setBeforeUpdateCallback(FirmwareStepCallback callback, void* user);
    void setFinishedCallback(FirmwareStepCallback callback, void* user);

    std::string path;
    bootloader::MessageBuffer sendBuffer{};
    bootloader::MessageBuffer replyBuffer{};
    FirmwareRegionCheck regionChecks[FirmwareInfo::regionCount] = {};
    FirmwareProgressCallback progressCallback = nullptr;
    void* progressUser = nullptr;
    const uint8_t* image = nullptr;
    int32_t imageSize = 0;
    bool readImageFromFile = false;
    int32_t stepPauseMs = 0;
    int32_t recordPauseMs = 0;
    FirmwareStepCallback beforeUpdateCallback = nullptr;
    void* stepUser = nullptr;
    FirmwareStepCallback finishedCallback = nullptr;

protected:
    // run does the whole update on the default slot itself and never calls this.
    bool execute(KXDevice* device, int32_t slot) override;

private:
    bool sendRecordUntilAccepted(KXDevice& device, int32_t slot);
};
