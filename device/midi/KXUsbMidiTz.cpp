#include "device/midi/KXUsbMidiTz.h"

#include "device/link/ThreadRules.h"
#include "device/midi/MessageThread.h"

KXUsbMidiTz::KXUsbMidiTz(const DeviceKey& key) : deviceKey(key) {}

KXUsbMidiTz::~KXUsbMidiTz()
{
    closeQueue.push(nullptr, 0);
    // The input goes first: its callback feeds this object.
    closePorts();
}

bool KXUsbMidiTz::open()
{
    DeviceEntry entry;
    if (findDeviceEntry(deviceKey, &entry))
        deviceEntry = std::make_unique<DeviceEntry>(entry);
    else if (!deviceEntry)
        return false;

    const int32_t inputIndex = deviceEntry->midiInputIndex;
    const int32_t outputIndex = deviceEntry->midiOutputIndex;
    bool opened = false;
    kx::runOnMessageThread([&] { opened = openPorts(inputIndex, outputIndex); });
    return opened;
}

bool KXUsbMidiTz::openPorts(int32_t inputIndex, int32_t outputIndex)
{
    KX_ASSERT_MESSAGE_THREAD;
    if (midiInput && midiOutput)
        return true;
    closePorts();

    const auto backend = kx::midi::getBackend();
    midiInput = backend->openInput(inputIndex, this);
    if (!midiInput)
        return false;
    midiOutput = backend->openOutput(outputIndex);
    if (!midiOutput)
    {
        midiInput.reset();
        return false;
    }
    midiInput->start();
    return true;
}

void KXUsbMidiTz::close()
{
    closeQueue.push(nullptr, 0);
    closePorts();
}

void KXUsbMidiTz::closePorts()
{
    midiInput.reset();
    midiOutput.reset();
}

int32_t KXUsbMidiTz::sendRaw(const uint8_t* bytes, int32_t len)
{
    // A device whose reopen failed is still used by close and cancel paths.
    if (!midiOutput)
        return -1;
    if (bytes == nullptr || len <= 0)
        return 0;
    onMidiMessageSending(bytes, len);
    midiOutput->send(bytes, len);
    return len;
}

void KXUsbMidiTz::handleIncomingMidiMessage(kx::midi::MidiInputPort*, const uint8_t* bytes, int32_t len)
{
    KX_ASSERT_THREAD_RULE(!kx::isMessageThread(), "input thread, never the message thread");
    onMidiMessageReceived(bytes, len);
    handleIncomingData(bytes, len);
}

void KXUsbMidiTz::onMidiMessageReceived(const uint8_t*, int32_t) {}

void KXUsbMidiTz::onMidiMessageSending(const uint8_t*, int32_t) {}
