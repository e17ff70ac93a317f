#include "device/catalogue/SetWavInfoSession.h"

#include "device/catalogue/RecordLists.h"

#include <json/json.h>

#include <algorithm>

SetWavInfoSession::SetWavInfoSession(std::string fileName, uint32_t bitDepth, float sampleRate)
    : RawSetSession(0x29), fileName(std::move(fileName)), bitDepth(bitDepth), sampleRate(sampleRate)
{
}

std::string SetWavInfoSession::wavInfoText(const std::string& fileName, uint32_t bitDepth, float sampleRate)
{
    Json::Value info(Json::objectValue);
    info["wavFileName"] = fileName;
    info["wavBitDepth"] = bitDepth;
    info["wavSampleRate"] = static_cast<double>(sampleRate);
    std::string text = info.toStyledString();
    // The styled text is meant to travel compact; this jsoncpp indents with tabs besides spaces.
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; }),
        text.end());
    return text;
}

bool SetWavInfoSession::buildPayload(std::vector<uint8_t>& payload)
{
    if (fileName.size() > maxFileNameLength)
        return false;
    const std::string text = wavInfoText(fileName, bitDepth, sampleRate);
    payload.assign(4, 0);
    kx::putLittleEndian32(payload.data(), static_cast<uint32_t>(text.size()));
    payload.insert(payload.end(), text.begin(), text.end());
    return true;
}
