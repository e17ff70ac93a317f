#include "device/bootloader/FirmwareUpdateSession.h"

#include "device/link/Clock.h"
#include "device/link/KXDevice.h"
#include "device/link/SysExFrame.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
constexpr char writeFlashName[] = "WriteFlash";
constexpr int32_t recordOffsetIndex = 11;
constexpr int32_t recordPackedIndex = 15;

} // namespace

FirmwareImageRefusal firmwareImageSizeRefusal(int64_t size)
{
    if (size <= 0)
        return FirmwareImageRefusal::empty;
    if (size > FirmwareUpdateSession::maxImageSize)
        return FirmwareImageRefusal::tooLarge;
    return FirmwareImageRefusal::none;
}

FirmwareImageRefusal readFirmwareImageFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // A folder opens for reading on some systems and reports a size of its own.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return FirmwareImageRefusal::unreadable;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return FirmwareImageRefusal::unreadable;
    return readFirmwareImage(file, bytes);
}

FirmwareImageRefusal readFirmwareImage(std::istream& file, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (!file || size < 0)
        return FirmwareImageRefusal::unreadable;
    // Sized before it is read: a file too large is never loaded.
    const FirmwareImageRefusal refusal = firmwareImageSizeRefusal(size);
    if (refusal != FirmwareImageRefusal::none)
        return refusal;
    std::vector<uint8_t> image(static_cast<size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(image.data()), size);
    if (file.bad())
        return FirmwareImageRefusal::unreadable;
    // Shorter or longer than measured, the file is being written or replaced: the bytes read need not
    // be the image, and a cut image would be flashed as if it were whole.
    if (file.gcount() != size || file.peek() != std::istream::traits_type::eof())
        return FirmwareImageRefusal::changedWhileRead;
    bytes = std::move(image);
    return FirmwareImageRefusal::none;
}

bool FirmwareUpdateSession::execute(KXDevice*, int32_t)
{
    return true;
}

bool FirmwareUpdateSession::run(KXDevice* device)
{
    if (device == nullptr)
        return fail(SessionError::NoDevice);
    const int32_t slot = device->getDefaultSlot();
    if (slot == -1)
        return fail(SessionError::NoReplySlot);

    // The image is settled before the first message: a file read after the switch to update mode could
    // have changed or gone meanwhile, and a refusal then would leave the amplifier in that mode.
    const uint8_t* bytes = image;
    int32_t size = imageSize;
    std::vector<uint8_t> fileImage;
    if (readImageFromFile)
    {
        if (readFirmwareImageFile(path, fileImage) != FirmwareImageRefusal::none)
            return fail(SessionError::FirmwareFileUnreadable);
        bytes = fileImage.data();
        size = static_cast<int32_t>(fileImage.size());
    }
    if (bytes == nullptr || firmwareImageSizeRefusal(size) != FirmwareImageRefusal::none)
        return fail(SessionError::FirmwareFileUnreadable);

    uint8_t status = 0;
    if (!getFwStatus(device, slot, sendBuffer, replyBuffer, status))
        return fail(SessionError::FwStatusQueryFailed);

    if (status == static_cast<uint8_t>(FwStatus::Normal))
    {
        if (!setFwStatus(device, static_cast<uint8_t>(FwStatus::Update), sendBuffer))
            return fail(SessionError::FwStatusChangeFailed);
        if (beforeUpdateCallback != nullptr && !beforeUpdateCallback(device, this, stepUser))
            return fail(SessionError::UpdateRefused);
    }

    kx::sleepFor(stepPauseMs);

    FirmwareInfo deviceInfo;
    if (!getFwInfo(device, slot, sendBuffer, replyBuffer, deviceInfo))
        return fail(SessionError::FwInfoFailed);

    checkImageRegions(bytes, size, deviceInfo);
    kx::sleepFor(stepPauseMs);

    if (!writeFlash(device, slot, bytes, size))
        return fail(SessionError::FlashWriteFailed);
    if (!setFwStatus(device, static_cast<uint8_t>(FwStatus::Normal), sendBuffer))
        return fail(SessionError::FwStatusChangeFailed);

    kx::sleepFor(stepPauseMs);
    fileImage = {};

    if (finishedCallback != nullptr)
        finishedCallback(device, this, stepUser);
    return true;
}

bool FirmwareUpdateSession::sendRecordUntilAccepted(KXDevice& device, int32_t slot)
{
    using namespace bootloader;
    // One resend of the identical record when the amplifier refuses it.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        kx::sleepFor(recordPauseMs);
        if (!sendRequest(device, slot, sendBuffer.data(), recordLength))
            return false;
        if (receiveAnswer(device, slot, replyBuffer, "RetWriteFlash", retWriteFlashMinLength) <= 0)
            return false;
        if (replyBuffer[retWriteFlashResultIndex] == 1)
            return true;
    }
    return false;
}

bool FirmwareUpdateSession::writeFlash(KXDevice* device, int32_t slot, const uint8_t* imageBytes,
                                       int32_t size)
{
    if (size > 0 && (device == nullptr || imageBytes == nullptr))
        return false;

    int32_t done = 0;
    while (done < size)
    {
        sendBuffer.fill(0);
        sendBuffer[0] = 0xF0;
        std::memcpy(sendBuffer.data() + 1, writeFlashName, sizeof writeFlashName - 1);
        for (int32_t group = 0; group < 4; ++group)
            sendBuffer[static_cast<size_t>(recordOffsetIndex + group)] =
                static_cast<uint8_t>((static_cast<uint32_t>(done) >> (7 * group)) & 0x7F);

        uint8_t record[recordDataSize + 1] = {};
        const int32_t count = std::min(recordDataSize, size - done);
        std::memcpy(record, imageBytes + done, static_cast<size_t>(count));
        uint8_t sum = 0;
        for (int32_t i = 0; i < count; ++i)
            sum = static_cast<uint8_t>(sum + record[i]);
        record[recordDataSize] = sum;
        done += count;

        const int32_t packed = pack7Bit(sendBuffer.data() + recordPackedIndex, record, recordDataSize + 1);
        sendBuffer[static_cast<size_t>(recordPackedIndex + packed)] = 0xF7;

        if (!sendRecordUntilAccepted(*device, slot))
            return false;

        // 64-bit: done x 100 overflows 32 bits for images above 21 MB.
        const auto percent = static_cast<int>(std::min<int64_t>(100, int64_t{done} * 100 / size));
        if (progressCallback != nullptr)
            progressCallback(device, this, percent, progressUser);
    }
    return true;
}

void FirmwareUpdateSession::checkImageRegions(const uint8_t* imageBytes, int32_t size,
                                              const FirmwareInfo& info)
{
    uint32_t start = 0;
    for (size_t k = 0; k < FirmwareInfo::regionCount; ++k)
    {
        regionChecks[k].firstByte = start;
        regionChecks[k].lastByte = start + 4 * info.regions[k].regionWords - 1;
        regionChecks[k].mismatch = 0;
        start = regionChecks[k].lastByte + 1;
    }

    const uint32_t recordFirst = regionChecks[0].firstByte + FirmwareInfo::imageOffset;
    const uint32_t recordEnd = recordFirst + FirmwareInfo::size;
    bool closed[FirmwareInfo::regionCount] = {};
    uint32_t regionSum = 0;
    uint32_t total = 0;
    const auto imageLength = static_cast<size_t>(std::max(size, 0));
    for (size_t i = 0; i < imageLength; i += 4)
    {
        const auto offset = static_cast<uint32_t>(i);
        if (offset < recordFirst || offset >= recordEnd)
        {
            const uint32_t word = readImageWord(imageBytes, imageLength, i);
            regionSum += word;
            total += word;
        }
        // The image's last word closes the open region even when it is partial.
        const bool lastWord = i + 4 >= imageLength;
        for (size_t k = 0; k < FirmwareInfo::regionCount; ++k)
        {
            if (closed[k])
                continue;
            if (regionChecks[k].lastByte - 3 == offset || lastWord)
            {
                closed[k] = true;
                regionChecks[k].mismatch = regionSum != info.regions[k].regionSum ? 1 : 0;
                regionSum = 0;
                break;
            }
        }
    }
    regionChecks[0].mismatch = total != info.totalSum ? 1 : 0;
}

void FirmwareUpdateSession::setProgressCallback(FirmwareProgressCallback callback, void* user)
{
    progressCallback = callback;
    progressUser = user;
}

void FirmwareUpdateSession::setBeforeUpdateCallback(FirmwareStepCallback callback, void* user)
{
    beforeUpdateCallback = callback;
    stepUser = user;
}

void FirmwareUpdateSession::setFinishedCallback(FirmwareStepCallback callback, void* user)
{
    finishedCallback = callback;
    stepUser = user;
}
