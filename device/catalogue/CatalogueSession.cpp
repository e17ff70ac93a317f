#include "device/catalogue/CatalogueSession.h"

#include "device/link/KXDevice.h"

bool RawRequestSession::execute(KXDevice* device, int32_t slot)
{
    std::vector<uint8_t> payload;
    if (!buildPayload(payload))
        return fail(SessionError::InvalidRequest);
    std::vector<uint8_t> answer;
    int32_t result = kx::exchangeRaw(*device, slot, replyTimeoutMs, command, subCommand, payload,
                                     answerCommand, readsAnswer() ? &answer : nullptr);
    if (result == kx::code(SessionError::None) && readsAnswer())
        result = storeAnswer(answer);
    return finish(result);
}

std::vector<uint8_t> RawGetSession::zeroPadded(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> padded(payload);
    padded.resize(kx::requestPayloadCapacity, 0);
    return padded;
}
