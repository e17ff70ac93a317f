#pragma once

#include "device/catalogue/CatalogueSession.h"

#include <cstdint>
#include <string>

// 01/29: a WAV file's name, bit depth and sample rate, as compact JSON text behind its 32-bit
// length. Names of more than 20 characters are refused (17) before anything is sent.
class SetWavInfoSession : public RawSetSession
{
public:
    static constexpr size_t maxFileNameLength = 20;

    SetWavInfoSession(std::string fileName, uint32_t bitDepth, float sampleRate);

    const std::string fileName;
    const uint32_t bitDepth;
    const float sampleRate;

    // {"wavBitDepth":..,"wavFileName":"..","wavSampleRate":..} with no spaces, tabs or newlines,
    // not even inside the name.
    static std::string wavInfoText(const std::string& fileName, uint32_t bitDepth, float sampleRate);

protected:
    bool buildPayload(std::vector<uint8_t>& payload) override;
};
