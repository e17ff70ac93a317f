#include "device/midi/MidiPorts.h"
#include "sim/VirtualMidiBackend.h"
#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using kxsim::MidiBytes;
using kxsim::VirtualMidiBackend;

namespace
{
// Records what an input delivers and on which thread.
class Recorder : public kx::midi::MidiInputCallback
{
public:
    void handleIncomingMidiMessage(kx::midi::MidiInputPort* source, const uint8_t* bytes,
                                   int32_t len) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            messages.emplace_back(bytes, bytes + len);
            threads.push_back(std::this_thread::get_id());
        }
        if (stopOnFirst)
            source->stop();
        if (holdMs > 0)
        {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            inside = false;
        }
    }

    size_t count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }

    bool waitFor(size_t n) const
    {
        return kxtest::pumpUntil([&] { return count() >= n; }, 3000);
    }

    bool stopOnFirst = false;
    int holdMs = 0;
    std::atomic<bool> inside{false};
    mutable std::mutex mutex;
    std::vector<MidiBytes> messages;
    std::vector<std::thread::id> threads;
};

class VirtualMidiBackendTest : public ::testing::Test
{
protected:
    VirtualMidiBackend midi;
};
} // namespace

TEST_F(VirtualMidiBackendTest, anInputDeliversWholeMessagesInOrderOnAThreadOfItsOwn)
{
    const int in = midi.addInput("Vorra Temo");
    Recorder recorder;
    auto port = midi.openInput(0, &recorder);
    ASSERT_NE(port, nullptr);
    port->start();

    midi.deliver(in, {0xF0, 0x01, 0x02, 0xF7});
    midi.deliver(in, {0xC0, 0x05});
    ASSERT_TRUE(recorder.waitFor(2));

    EXPECT_EQ(recorder.messages[0], (MidiBytes{0xF0, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(recorder.messages[1], (MidiBytes{0xC0, 0x05}));
    // This thread is the message thread and the sender.
    ASSERT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    EXPECT_NE(recorder.threads[0], std::this_thread::get_id());
}

TEST_F(VirtualMidiBackendTest, anInputDeliversNothingBeforeStartAndAfterStop)
{
    const int in = midi.addInput("Vorra Temo");
    Recorder recorder;
    auto port = midi.openInput(0, &recorder);
    midi.deliver(in, {0xC0, 0x01});
    port->start();
    midi.deliver(in, {0xC0, 0x02});
    ASSERT_TRUE(recorder.waitFor(1));
    port->stop();
    midi.deliver(in, {0xC0, 0x03});
    kxtest::pumpFor(50);

    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.messages[0], (MidiBytes{0xC0, 0x02}));
}

TEST_F(VirtualMidiBackendTest, stopFromInsideTheCallbackHoldsBackTheNextMessage)
{
    const int in = midi.addInput("Vorra Temo");
    Recorder recorder;
    recorder.stopOnFirst = true;
    auto port = midi.openInput(0, &recorder);
    port->start();
    midi.deliver(in, {0xC0, 0x01});
    midi.deliver(in, {0xC0, 0x02});
    ASSERT_TRUE(recorder.waitFor(1));
    kxtest::pumpFor(50);
    EXPECT_EQ(recorder.count(), 1u);
}

TEST_F(VirtualMidiBackendTest, destroyingAnInputWaitsForTheCallbackInProgressAndEndsDelivery)
{
    const int in = midi.addInput("Vorra Temo");
    Recorder recorder;
    recorder.holdMs = 100;
    auto port = midi.openInput(0, &recorder);
    port->start();
    midi.deliver(in, {0xC0, 0x01});
    midi.deliver(in, {0xC0, 0x02});
    ASSERT_TRUE(kxtest::pumpUntil([&] { return recorder.inside.load(); }, 3000));

    port.reset();
    EXPECT_FALSE(recorder.inside);
    const size_t delivered = recorder.count();
    midi.deliver(in, {0xC0, 0x03});
    kxtest::pumpFor(150);
    EXPECT_EQ(recorder.count(), delivered);
}

TEST_F(VirtualMidiBackendTest, anOutputLogsEachMessageAndHandsItToTheDeviceBeforeSendReturns)
{
    std::vector<MidiBytes> atDevice;
    const int out = midi.addOutput("Vorra Temo", [&](const MidiBytes& m) { atDevice.push_back(m); });
    auto port = midi.openOutput(0);
    ASSERT_NE(port, nullptr);
    const uint8_t message[] = {0xF0, 0x01, 0x00, 0x00, 0x02, 0x12, 0xF7};
    port->send(message, sizeof(message));

    ASSERT_EQ(atDevice.size(), 1u);
    EXPECT_EQ(atDevice[0], MidiBytes(std::begin(message), std::end(message)));
    EXPECT_EQ(midi.sentMessages(out), atDevice);
}

TEST_F(VirtualMidiBackendTest, portsComeAndGoAndPositionsFollowTheList)
{
    const int a = midi.addInput("Decoy");
    const int b = midi.addInput("Vorra Temo");
    EXPECT_EQ(midi.getInputNames(), juce::StringArray({"Decoy", "Vorra Temo"}));
    EXPECT_EQ(midi.indexOf(b), 1);

    midi.removePort(a);
    EXPECT_EQ(midi.getInputNames(), juce::StringArray({"Vorra Temo"}));
    EXPECT_EQ(midi.indexOf(b), 0);
    EXPECT_EQ(midi.indexOf(a), -1);

    Recorder recorder;
    EXPECT_EQ(midi.openInput(1, &recorder), nullptr);
    EXPECT_EQ(midi.openOutput(0), nullptr);
}

TEST_F(VirtualMidiBackendTest, aPortSetToFailDoesNotOpen)
{
    const int in = midi.addInput("Vorra Temo");
    const int out = midi.addOutput("Vorra Temo");
    midi.setOpenFails(in, true);
    midi.setOpenFails(out, true);
    Recorder recorder;
    EXPECT_EQ(midi.openInput(0, &recorder), nullptr);
    EXPECT_EQ(midi.openOutput(0), nullptr);
    midi.setOpenFails(out, false);
    EXPECT_NE(midi.openOutput(0), nullptr);
}

TEST_F(VirtualMidiBackendTest, aSecondOpenOfAPortSucceedsOnlyWhenOpensAreShared)
{
    midi.addInput("Vorra Temo");
    midi.addOutput("Vorra Temo");
    Recorder recorder;
    for (const bool exclusive : {false, true})
    {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        midi.setExclusiveOpens(exclusive);
        auto firstIn = midi.openInput(0, &recorder);
        auto firstOut = midi.openOutput(0);
        ASSERT_NE(firstIn, nullptr);
        ASSERT_NE(firstOut, nullptr);
        EXPECT_EQ(midi.openInput(0, &recorder) != nullptr, !exclusive);
        EXPECT_EQ(midi.openOutput(0) != nullptr, !exclusive);
        firstIn.reset();
        firstOut.reset();
        EXPECT_NE(midi.openInput(0, &recorder), nullptr) << "a closed port opens again";
    }
}

TEST(MidiBackendSelection, juceIsTheDefaultAndAnInstalledBackendReplacesIt)
{
    const auto defaultBackend = kx::midi::getBackend();
    ASSERT_NE(defaultBackend, nullptr);
    EXPECT_EQ(dynamic_cast<VirtualMidiBackend*>(defaultBackend.get()), nullptr);
    {
        kxsim::ScopedVirtualMidi midi;
        EXPECT_EQ(kx::midi::getBackend().get(), &*midi);
    }
    EXPECT_EQ(dynamic_cast<VirtualMidiBackend*>(kx::midi::getBackend().get()), nullptr);
}

TEST(JuceMidiBackend, listingAndFailedOpensStayQuietOnStderr)
{
    const auto juceMidi = kx::midi::getBackend();
    ::testing::internal::CaptureStderr();
    const auto inputs = juceMidi->getInputNames();
    const auto outputs = juceMidi->getOutputNames();
    auto input = juceMidi->openInput(inputs.size(), nullptr);
    auto output = juceMidi->openOutput(outputs.size());
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(printed, "");
}
