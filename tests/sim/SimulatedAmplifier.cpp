#include "sim/SimulatedAmplifier.h"

#include "device/link/Clock.h"
#include "device/link/KXDevice.h"
#include "device/link/SysExFrame.h"
#include "device/payload/PayloadMessages.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <numeric>

namespace kxsim
{
struct SimulatedAmplifier::Mailbox
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<MidiBytes> inbox;
    std::vector<MidiBytes> received;
    size_t handled = 0;
    bool stopping = false;
};

namespace
{
constexpr uint8_t getCommand = 0x02;
constexpr uint8_t answerToGet = 0x03;
constexpr uint8_t discoverySubCommand = 0x12;
constexpr uint8_t deviceNameSubCommand = 0x11;
constexpr uint8_t serialNumberSubCommand = 0x23;
constexpr uint8_t factoryResetCommand = 0x09;
constexpr uint8_t factoryResetAck = 0x10;
constexpr uint8_t setCommand = 0x01;
constexpr uint8_t answerToSet = 0x04;
constexpr uint8_t presetSubCommand = 0x01;

uint8_t sumOf(const MidiBytes& bytes)
{
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

SimulatedAmplifier::Request parseRequest(const MidiBytes& bytes)
{
    SimulatedAmplifier::Request request;
    request.bytes = bytes;
    const auto len = static_cast<int32_t>(bytes.size());
    if (!isValidSysExFrame(bytes.data(), static_cast<uint32_t>(len)))
        return request;
    request.framed = true;
    request.slot = getSysExSlot(bytes.data());
    request.command = getSysExCommand(bytes.data());
    request.subCommand = getSysExSubCommand(bytes.data());
    request.payload.resize(bytes.size() - 7);
    request.payload.resize(
        static_cast<size_t>(unpackSysExPayload(bytes.data(), len, request.payload.data())));
    return request;
}
} // namespace

SimulatedAmplifier::SimulatedAmplifier(VirtualMidiBackend& midiToUse, const DeviceKey& keyToUse,
                                       const juce::String& name)
    : midi(midiToUse), key(keyToUse), portName(name), mailbox(std::make_shared<Mailbox>())
{
    registerHandlers();
    thread = std::thread([this] { run(); });
    plug();
}

SimulatedAmplifier::~SimulatedAmplifier()
{
    std::vector<std::pair<std::shared_ptr<TestClock>, int>> late;
    {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        late.swap(lateAnswers);
    }
    for (const auto& [clock, id] : late)
        clock->cancel(id);
    unplug();
    {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        mailbox->stopping = true;
        mailbox->changed.notify_all();
    }
    thread.join();
    // Messages never handled are not awaited any more.
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    for (; !mailbox->inbox.empty(); mailbox->inbox.pop_front())
        midi.endWork();
}

void SimulatedAmplifier::registerHandlers()
{
    frameHandlers[{getCommand, discoverySubCommand}] = &SimulatedAmplifier::answerDiscovery;
    frameHandlers[{getCommand, deviceNameSubCommand}] = &SimulatedAmplifier::answerDeviceName;
    frameHandlers[{getCommand, serialNumberSubCommand}] = &SimulatedAmplifier::answerSerialNumber;
    for (const uint8_t target : {0, 1})
        frameHandlers[{factoryResetCommand, target}] = &SimulatedAmplifier::answerFactoryReset;
    frameHandlers[{setCommand, deviceNameSubCommand}] = &SimulatedAmplifier::answerSetDeviceName;
    frameHandlers[{setCommand, presetSubCommand}] = &SimulatedAmplifier::answerStorePreset;
    frameHandlers[{getCommand, presetSubCommand}] = &SimulatedAmplifier::answerReadPreset;
    for (const char* name : {"GetFwStatus", "SetFwStatus", "GetFwInfo", "WriteFlash"})
        rawHandlers[name] = &SimulatedAmplifier::answerBootloader;
}

void SimulatedAmplifier::answerBootloader(const MidiBytes& message)
{
    // Counted before the message takes effect: a computer that sees the restart may reopen at once.
    const int opens = midi.successfulOpenCount(outputPortId());
    const SimulatedBootloader::Reaction reaction = bootloaderState.handle(message);
    for (const auto& answer : reaction.answers)
        answerRaw(answer);
    if (reaction.restart)
    {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        opensAtRestart = opens;
    }
    if (reaction.unplug)
        unplug();
}

bool SimulatedAmplifier::restarting()
{
    const int port = outputPortId();
    const int opens = midi.successfulOpenCount(port);
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    if (opensAtRestart >= 0 && opens > opensAtRestart)
        opensAtRestart = -1;
    return opensAtRestart >= 0;
}

void SimulatedAmplifier::setIdentity(const std::string& name, const std::string& serial)
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    deviceName = name;
    serialNumber = serial;
}

std::vector<uint8_t> SimulatedAmplifier::factoryResets() const
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    return resets;
}

void SimulatedAmplifier::answerDeviceName(const Request& request)
{
    std::unique_lock<std::mutex> lock(mailbox->mutex);
    const MidiBytes payload(deviceName.begin(), deviceName.end());
    lock.unlock();
    answerFrame(request, answerToGet, deviceNameSubCommand, payload);
}

void SimulatedAmplifier::answerSerialNumber(const Request& request)
{
    std::unique_lock<std::mutex> lock(mailbox->mutex);
    const MidiBytes payload(serialNumber.begin(), serialNumber.end());
    lock.unlock();
    answerFrame(request, answerToGet, serialNumberSubCommand, payload);
}

void SimulatedAmplifier::answerFactoryReset(const Request& request)
{
    {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        resets.push_back(request.subCommand);
    }
    answerFrame(request, factoryResetAck, request.subCommand, {});
}

void SimulatedAmplifier::answerSetDeviceName(const Request& request)
{
    kxmsgpack::CString text;
    if (!text.unpack(request.payload.data(), static_cast<uint32_t>(request.payload.size())))
        return;
    {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        deviceName.assign(text.value.text, strnlen(text.value.text, kxmsgpack::textCapacity));
    }
    answerFrame(request, answerToSet, deviceNameSubCommand, {});
}

void SimulatedAmplifier::answerStorePreset(const Request& request)
{
    // Chunk: total, index, [id0 id1 on chunk 0], length, data, [sum on the last chunk].
    const MidiBytes& c = request.payload;
    if (c.size() < 3)
        return;
    const uint8_t total = c[0];
    const uint8_t index = c[1];
    size_t p = 2;
    if (index == 0)
    {
        if (c.size() < 5)
            return;
        incomingPresetId = {c[2], c[3]};
        incomingPreset.clear();
        p = 4;
    }
    const size_t length = c[p];
    const bool last = index + 1 == total;
    if (c.size() < p + 1 + length + (last ? 1 : 0))
        return;
    incomingPreset.insert(incomingPreset.end(), c.begin() + static_cast<std::ptrdiff_t>(p + 1),
                          c.begin() + static_cast<std::ptrdiff_t>(p + 1 + length));
    if (!last || c[p + 1 + length] != sumOf(incomingPreset))
        return;
    {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        presets[incomingPresetId] = incomingPreset;
    }
    answerFrame(request, answerToSet, presetSubCommand, {});
}

void SimulatedAmplifier::answerReadPreset(const Request& request)
{
    if (request.payload.size() < 2)
        return;
    MidiBytes preset;
    {
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        const auto found = presets.find({request.payload[0], request.payload[1]});
        if (found == presets.end())
            return;
        preset = found->second;
    }
    const size_t total = std::max<size_t>(1, (preset.size() + 254) / 255);
    for (size_t index = 0; index < total; ++index)
    {
        MidiBytes chunk = {static_cast<uint8_t>(total), static_cast<uint8_t>(index)};
        if (index == 0)
            chunk.insert(chunk.end(), request.payload.begin(), request.payload.begin() + 2);
        const auto first = preset.begin() + static_cast<std::ptrdiff_t>(index * 255);
        const auto last =
            preset.begin() + static_cast<std::ptrdiff_t>(std::min(preset.size(), (index + 1) * 255));
        chunk.push_back(static_cast<uint8_t>(last - first));
        chunk.insert(chunk.end(), first, last);
        if (index + 1 == total)
            chunk.push_back(sumOf(preset));
        answerFrame(request, answerToGet, presetSubCommand, chunk);
    }
}

void SimulatedAmplifier::answerDiscovery(const Request& request)
{
    MidiBytes payload(key.bytes.begin(), key.bytes.end());
    answerFrame(request, answerToGet, discoverySubCommand, payload);
}

void SimulatedAmplifier::plug()
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    if (inputPort >= 0)
        return;
    inputPort = midi.addInput(portName);
    outputPort = midi.addOutput(portName,
                                [box = mailbox, backend = &midi](const MidiBytes& message)
                                {
                                    std::lock_guard<std::mutex> boxLock(box->mutex);
                                    if (box->stopping)
                                        return;
                                    backend->beginWork();
                                    box->inbox.push_back(message);
                                    box->changed.notify_all();
                                });
}

void SimulatedAmplifier::unplug()
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    if (inputPort < 0)
        return;
    midi.removePort(inputPort);
    midi.removePort(outputPort);
    inputPort = outputPort = -1;
}

int SimulatedAmplifier::inputPortId() const
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    return inputPort;
}

int SimulatedAmplifier::outputPortId() const
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    return outputPort;
}

void SimulatedAmplifier::setFaults(const Faults& newFaults)
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    faults = newFaults;
}

SimulatedAmplifier::Faults SimulatedAmplifier::getFaults() const
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    return faults;
}

std::vector<MidiBytes> SimulatedAmplifier::receivedMessages() const
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    return mailbox->received;
}

std::vector<MidiBytes> SimulatedAmplifier::sentAnswers() const
{
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    return answers;
}

bool SimulatedAmplifier::waitForHandled(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mailbox->mutex);
    return mailbox->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return mailbox->handled >= count; });
}

void SimulatedAmplifier::run()
{
    for (;;)
    {
        MidiBytes message;
        {
            std::unique_lock<std::mutex> lock(mailbox->mutex);
            mailbox->changed.wait(lock, [&] { return mailbox->stopping || !mailbox->inbox.empty(); });
            if (mailbox->stopping)
                return;
            message = std::move(mailbox->inbox.front());
            mailbox->inbox.pop_front();
            mailbox->received.push_back(message);
        }
        dispatch(message);
        {
            std::lock_guard<std::mutex> lock(mailbox->mutex);
            ++mailbox->handled;
            mailbox->changed.notify_all();
        }
        midi.endWork();
    }
}

void SimulatedAmplifier::dispatch(const MidiBytes& message)
{
    if (restarting() || message.empty() || message.front() != 0xF0)
        return;

    // Raw names first: a raw message's bytes can pass the frame check by chance (byte 3 happens to
    // equal the XOR of the rest), as about one WriteFlash record in 128 does.
    const RawHandler* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [name, handler] : rawHandlers)
    {
        const bool matches = message.size() > name.size() &&
                             std::equal(name.begin(), name.end(), message.begin() + 1,
                                        [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
        if (matches && name.size() > bestLength)
        {
            best = &handler;
            bestLength = name.size();
        }
    }
    if (best != nullptr)
    {
        (this->*(*best))(message);
        return;
    }

    const Request request = parseRequest(message);
    if (!request.framed)
        return;
    const auto found = frameHandlers.find({request.command, request.subCommand});
    if (found != frameHandlers.end())
        (this->*found->second)(request);
}

void SimulatedAmplifier::answerFrame(const Request& request, uint8_t command, uint8_t subCommand,
                                     const MidiBytes& payload)
{
    const Faults f = getFaults();
    MidiBytes body = payload;
    body.resize(body.size() + static_cast<size_t>(std::max(0, f.answerPadding)), 0x55);
    if (f.answerPayloadLimit >= 0 && body.size() > static_cast<size_t>(f.answerPayloadLimit))
        body.resize(static_cast<size_t>(f.answerPayloadLimit));

    const auto slot = static_cast<uint8_t>((request.slot + f.slotOffset) % KXDevice::slotCount);
    MidiBytes frame(static_cast<size_t>(8 + body.size() + (body.size() + 6) / 7));
    const int32_t len =
        buildSysExFrame(slot, f.answerCommand.value_or(command), f.answerSubCommand.value_or(subCommand),
                        body.data(), static_cast<int32_t>(body.size()), frame.data());
    frame.resize(static_cast<size_t>(len));
    if (f.badChecksum)
        frame[3] ^= 0x01;
    sendAnswer(frame);
}

void SimulatedAmplifier::answerRaw(const MidiBytes& message)
{
    sendAnswer(message);
}

bool SimulatedAmplifier::pause(int milliseconds)
{
    std::unique_lock<std::mutex> lock(mailbox->mutex);
    return !mailbox->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                      [&] { return mailbox->stopping; });
}

void SimulatedAmplifier::sendAnswer(const MidiBytes& message)
{
    const Faults f = getFaults();
    if (f.silent)
        return;
    if (f.answerDelayMs > 0)
    {
        // On a test clock the answer goes out when its time comes there, and the amplifier goes on
        // meanwhile; on the real clock it waits.
        if (const auto clock = std::dynamic_pointer_cast<TestClock>(kx::Clock::get()))
        {
            const int id = clock->schedule(clock->nowMs() + f.answerDelayMs,
                                           [this, message, f] { deliverAnswer(message, f); });
            std::lock_guard<std::mutex> lock(mailbox->mutex);
            lateAnswers.emplace_back(clock, id);
            return;
        }
        if (!pause(f.answerDelayMs))
            return;
    }
    deliverAnswer(message, f);
}

void SimulatedAmplifier::deliverAnswer(const MidiBytes& message, const Faults& f)
{
    const int port = inputPortId();
    if (f.noiseBefore)
        midi.deliver(port, {0x12, 0x34, 0x56});
    if (f.loneStartBefore)
        midi.deliver(port, {0xF0, 0x01, 0x02});

    const size_t pieces =
        static_cast<size_t>(std::clamp(f.answerPieces, 1, static_cast<int>(message.size())));
    for (int copy = 0; copy < f.answerCopies; ++copy)
    {
        // Piece i covers [i * size / pieces, (i + 1) * size / pieces).
        for (size_t piece = 0; piece < pieces; ++piece)
        {
            const auto first = message.begin() + static_cast<std::ptrdiff_t>(piece * message.size() / pieces);
            const auto last =
                message.begin() + static_cast<std::ptrdiff_t>((piece + 1) * message.size() / pieces);
            midi.deliver(port, MidiBytes(first, last));
        }
        std::lock_guard<std::mutex> lock(mailbox->mutex);
        answers.push_back(message);
    }
}

std::thread passUnansweredWait(TestClock& clock, const SimulatedAmplifier& amp, size_t message,
                               int milliseconds)
{
    return std::thread(
        [&clock, &amp, message, milliseconds]
        {
            EXPECT_TRUE(amp.waitForHandled(message));
            EXPECT_TRUE(clock.passWait(TestClock::Wait::answer, milliseconds));
        });
}
} // namespace kxsim
