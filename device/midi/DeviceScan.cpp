#include "device/midi/DeviceScan.h"

#include "device/link/AmplifierTimings.h"
#include "device/link/Clock.h"
#include "device/link/SysExFrame.h"
#include "device/midi/KXUsbMidiTz.h"
#include "device/midi/MessageThread.h"

#include <memory>
#include <vector>

DeviceManagerCallback deviceManagerCallback;
std::map<kx::midi::MidiInputPort*, int32_t> probeInputs;
std::mutex probeInputsMutex;
std::mutex scanMutex;
std::atomic<int32_t> currentProbeOutputIndex{0};

namespace
{
constexpr uint8_t probeCommand = 0x02;
constexpr uint8_t answerCommand = 0x03;
constexpr uint8_t discoverySubCommand = 0x12;

juce::StringArray listOnMessageThread(juce::StringArray (kx::midi::MidiBackend::*list)())
{
    juce::StringArray names;
    kx::runOnMessageThread([&] { names = (*kx::midi::getBackend().*list)(); });
    return names;
}

juce::StringArray listMidiInputsOnMessageThread()
{
    return listOnMessageThread(&kx::midi::MidiBackend::getInputNames);
}

juce::StringArray listMidiOutputsOnMessageThread()
{
    return listOnMessageThread(&kx::midi::MidiBackend::getOutputNames);
}

std::unique_ptr<kx::midi::MidiInputPort> openMidiInputOnMessageThread(int32_t index)
{
    std::unique_ptr<kx::midi::MidiInputPort> port;
    kx::runOnMessageThread(
        [&]
        {
            port = kx::midi::getBackend()->openInput(index, &deviceManagerCallback);
            if (port)
                port->start();
        });
    return port;
}

std::unique_ptr<kx::midi::MidiOutputPort> openMidiOutputOnMessageThread(int32_t index)
{
    std::unique_ptr<kx::midi::MidiOutputPort> port;
    kx::runOnMessageThread([&] { port = kx::midi::getBackend()->openOutput(index); });
    return port;
}

void dropEntriesThatDoNotOpen()
{
    std::lock_guard<std::recursive_mutex> lock(registryMutex);
    std::vector<DeviceEntry> kept;
    for (const DeviceEntry& entry : foundDevices)
    {
        if (KXUsbMidiTz(entry.key).open())
            kept.push_back(entry);
    }
    foundDevices = std::move(kept);
}
} // namespace

bool isAmplifierPortName(const juce::String& name)
{
    return name.contains("Vorra") || name.contains("Tz");
}

void DeviceManagerCallback::handleIncomingMidiMessage(kx::midi::MidiInputPort* source, const uint8_t* bytes,
                                                      int32_t len)
{
    if (bytes == nullptr || !isValidSysExFrame(bytes, static_cast<uint32_t>(len)) ||
        getSysExCommand(bytes) != answerCommand || getSysExSubCommand(bytes) != discoverySubCommand)
        return;

    // Unpacking never yields more bytes than it reads, so the packed length bounds the buffer
    // however long the answer is.
    std::vector<uint8_t> payload(static_cast<size_t>(len - 7));
    const int32_t payloadLen = unpackSysExPayload(bytes, len, payload.data());
    if (payloadLen < static_cast<int32_t>(DeviceKey::size))
        return;

    DeviceEntry entry;
    {
        std::lock_guard<std::mutex> lock(probeInputsMutex);
        const auto found = probeInputs.find(source);
        if (found == probeInputs.end())
            return;
        entry.midiInputIndex = found->second;
    }
    entry.key = DeviceKey::fromBytes(payload.data());
    entry.midiOutputIndex = currentProbeOutputIndex.load();

    if (deviceFoundHook != nullptr)
        deviceFoundHook(&entry);
    {
        std::lock_guard<std::recursive_mutex> lock(registryMutex);
        foundDevices.push_back(entry);
    }
    // One answer per input port and scan.
    source->stop();
}

void scanForDevices(const std::string&)
{
    std::lock_guard<std::mutex> scanLock(scanMutex);
    {
        std::lock_guard<std::mutex> lock(probeInputsMutex);
        probeInputs.clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(registryMutex);
        foundDevices.clear();
    }

    std::vector<std::unique_ptr<kx::midi::MidiInputPort>> openInputs;
    const juce::StringArray inputNames = listMidiInputsOnMessageThread();
    for (int32_t index = 0; index < inputNames.size(); ++index)
    {
        if (!isAmplifierPortName(inputNames[index]))
            continue;
        auto port = openMidiInputOnMessageThread(index);
        if (!port)
            continue;
        std::lock_guard<std::mutex> lock(probeInputsMutex);
        probeInputs[port.get()] = index;
        openInputs.push_back(std::move(port));
    }

    const juce::StringArray outputNames = listMidiOutputsOnMessageThread();
    for (int32_t index = 0; index < outputNames.size(); ++index)
    {
        if (!isAmplifierPortName(outputNames[index]))
            continue;
        auto port = openMidiOutputOnMessageThread(index);
        if (!port)
            continue;
        uint8_t probe[8];
        const int32_t probeLen = buildSysExFrame(0, probeCommand, discoverySubCommand, nullptr, 0, probe);
        currentProbeOutputIndex = index;
        port->send(probe, probeLen);
        kx::sleepFor(kx::timing::probeWaitMs);
    }

    // Deleting a port stops it: no answer arrives after this.
    openInputs.clear();

    dropEntriesThatDoNotOpen();
}
