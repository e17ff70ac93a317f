#include "device/midi/juce/JuceMidiBackend.h"

#include <juce_audio_devices/juce_audio_devices.h>

#if JUCE_LINUX
#include <alsa/asoundlib.h>
#endif

#include <atomic>
#include <mutex>

namespace kx::midi
{
namespace
{
#if JUCE_LINUX
// alsa-lib prints a line on stderr for every listing on a machine without a sequencer.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void silenceAlsa()
{
#if JUCE_LINUX
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ignoreAlsaError); });
#endif
}

class JuceInputPort final : public MidiInputPort, private juce::MidiInputCallback
{
public:
    explicit JuceInputPort(kx::midi::MidiInputCallback* callbackToUse) : callback(callbackToUse) {}

    ~JuceInputPort() override
    {
        delivering = false;
        // JUCE's destructor stops the port and waits out a delivery in progress.
        input.reset();
    }

    bool open(const juce::String& identifier)
    {
        input = juce::MidiInput::openDevice(identifier, this);
        return input != nullptr;
    }

    void start() override
    {
        delivering = true;
        input->start();
    }

    void stop() override
    {
        delivering = false;
        // Stopping the native port from inside its own callback deadlocks on Windows (midiInReset in
        // the driver's callback) and resets JUCE's SysEx concatenator while it is in use, so there
        // the gate alone holds further messages back and the port stops when it is destroyed.
        if (deliveringPort != this)
            input->stop();
    }

private:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        if (!delivering)
            return;
        deliveringPort = this;
        callback->handleIncomingMidiMessage(this, message.getRawData(), message.getRawDataSize());
        deliveringPort = nullptr;
    }

    static thread_local const JuceInputPort* deliveringPort;

    kx::midi::MidiInputCallback* callback;
    std::atomic<bool> delivering{false};
    std::unique_ptr<juce::MidiInput> input;
};

thread_local const JuceInputPort* JuceInputPort::deliveringPort = nullptr;

class JuceOutputPort final : public MidiOutputPort
{
public:
    explicit JuceOutputPort(std::unique_ptr<juce::MidiOutput> port) : output(std::move(port)) {}

    void send(const uint8_t* bytes, int32_t len) override
    {
        if (bytes == nullptr || len <= 0)
            return;
        output->sendMessageNow(juce::MidiMessage(bytes, len, 0.0));
    }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

juce::StringArray namesOf(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& device : devices)
        names.add(device.name);
    return names;
}

class JuceMidiBackend final : public MidiBackend
{
public:
    JuceMidiBackend() { silenceAlsa(); }

    juce::StringArray getInputNames() override { return namesOf(juce::MidiInput::getAvailableDevices()); }
    juce::StringArray getOutputNames() override { return namesOf(juce::MidiOutput::getAvailableDevices()); }

    std::unique_ptr<MidiInputPort> openInput(int32_t index, MidiInputCallback* callback) override
    {
        const auto devices = juce::MidiInput::getAvailableDevices();
        if (callback == nullptr || !juce::isPositiveAndBelow(index, devices.size()))
            return nullptr;
        auto port = std::make_unique<JuceInputPort>(callback);
        if (!port->open(devices[index].identifier))
            return nullptr;
        return port;
    }

    std::unique_ptr<MidiOutputPort> openOutput(int32_t index) override
    {
        const auto devices = juce::MidiOutput::getAvailableDevices();
        if (!juce::isPositiveAndBelow(index, devices.size()))
            return nullptr;
        auto output = juce::MidiOutput::openDevice(devices[index].identifier);
        if (output == nullptr)
            return nullptr;
        return std::make_unique<JuceOutputPort>(std::move(output));
    }
};
} // namespace

std::shared_ptr<MidiBackend> makeJuceMidiBackend()
{
    return std::make_shared<JuceMidiBackend>();
}
} // namespace kx::midi
