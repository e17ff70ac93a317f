#pragma once

#include "device/link/KXDevice.h"

#include <functional>
#include <mutex>
#include <vector>

namespace kxtest
{
// A KXDevice whose transport is a log: every send is recorded, and an optional responder may answer
// by feeding bytes back through handleIncomingData, as a transport's input thread would.
class RecordingDevice : public KXDevice
{
public:
    using Bytes = std::vector<uint8_t>;
    using Responder = std::function<void(RecordingDevice&, const Bytes& sent)>;

    bool open() override { return true; }
    void close() override {}

    int32_t sendRaw(const uint8_t* bytes, int32_t len) override
    {
        Bytes message(bytes, bytes + len);
        Responder responderCopy;
        {
            std::lock_guard<std::mutex> lock(mutex);
            sent.push_back(message);
            responderCopy = responder;
        }
        if (responderCopy)
            responderCopy(*this, message);
        return len;
    }

    void setResponder(Responder r)
    {
        std::lock_guard<std::mutex> lock(mutex);
        responder = std::move(r);
    }

    std::vector<Bytes> sentMessages()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sent;
    }

    void feed(const Bytes& bytes) { handleIncomingData(bytes.data(), static_cast<int32_t>(bytes.size())); }

    using KXDevice::maxPacketSize;

private:
    std::mutex mutex;
    std::vector<Bytes> sent;
    Responder responder;
};
} // namespace kxtest
