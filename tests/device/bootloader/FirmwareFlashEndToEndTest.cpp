#include "device/bootloader/DownloadFirmwareVersionSession.h"
#include "device/bootloader/FirmwareImages.h"
#include "device/bootloader/FirmwareUpdateSession.h"
#include "device/link/SysExFrame.h"
#include "device/midi/KXUsbMidiTz.h"
#include "sim/BootloaderMessages.h"
#include "sim/TestClock.h"
#include "support/CaseName.h"
#include "tests/device/VirtualMidiFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using kxsim::MidiBytes;
using kxsim::SimulatedBootloader;

namespace
{
// A USB MIDI device whose n-th send fails, as a transport that lost its port.
class FailingSendDevice : public KXUsbMidiTz
{
public:
    using KXUsbMidiTz::KXUsbMidiTz;

    int failingSend = -1;

    int32_t sendRaw(const uint8_t* bytes, int32_t len) override
    {
        if (++sends == failingSend)
            return -1;
        return KXUsbMidiTz::sendRaw(bytes, len);
    }

    void handleIncomingMidiMessage(kx::midi::MidiInputPort* source, const uint8_t* bytes,
                                   int32_t len) override
    {
        KXUsbMidiTz::handleIncomingMidiMessage(source, bytes, len);
        if (len > 13 && std::memcmp(bytes + 1, "RetWriteFlash", 13) == 0)
            ++recordAnswers;
    }

    // Record answers handed to the device so far (on the input thread).
    std::atomic<int> recordAnswers{0};

private:
    int sends = 0;
};

MidiBytes bytesOf(const FirmwareImage& image)
{
    return MidiBytes(image.data, image.data + image.size);
}

// What the amplifier's flash must hold after the image: the image and the zeros of its last record.
MidiBytes flashedForm(MidiBytes image)
{
    image.resize((image.size() + 255) / 256 * 256, 0);
    return image;
}

MidiBytes recordBytes(const FirmwareInfo& info)
{
    MidiBytes bytes(FirmwareInfo::size);
    info.toBytes(bytes.data());
    return bytes;
}

// Flashing through the simulated amplifier over the virtual MIDI ports, with zero answer latency. The
// waits for answers run on the test clock; a wait that nothing answers is passed by the test.
class FirmwareFlashEndToEnd : public kxtest::VirtualMidiTest
{
protected:
    void SetUp() override
    {
        VirtualMidiTest::SetUp();
        amp = std::make_unique<kxsim::SimulatedAmplifier>(*midi, kxtest::makeKey(0x50));
        kxtest::setRegistry({entryFor(*amp)});
        device = std::make_unique<FailingSendDevice>(amp->getKey());
        ASSERT_TRUE(device->open());

        session.stepUser = this;
        session.beforeUpdateCallback = reopenAfterRestart;
        session.progressUser = &progress;
        session.progressCallback = [](KXDevice*, FirmwareUpdateSession*, int percent, void* user)
        { static_cast<std::vector<int>*>(user)->push_back(percent); };
    }

    void TearDown() override
    {
        device->close();
        device.reset();
        amp.reset();
        VirtualMidiTest::TearDown();
    }

    // The updater closes the device, waits for the amplifier to restart and opens it again.
    static bool reopenAfterRestart(KXDevice* device, FirmwareUpdateSession*, void* user)
    {
        auto& self = *static_cast<FirmwareFlashEndToEnd*>(user);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (self.amp->bootloader().getStatus() != 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        device->close();
        return device->open();
    }

    void setBootloaderFaults(void (*change)(SimulatedBootloader::Faults&))
    {
        SimulatedBootloader::Faults faults;
        change(faults);
        amp->bootloader().setFaults(faults);
    }

    // Runs the session, then lets the amplifier handle the last message (SetFwStatus goes unanswered).
    bool flash(const MidiBytes& image)
    {
        session.image = image.data();
        session.imageSize = static_cast<int32_t>(image.size());
        const bool flashed = session.run(device.get());
        EXPECT_TRUE(amp->waitForHandled(midi->sentCount(amp->outputPortId())));
        return flashed;
    }

    // Flashes while the test passes the 3000-ms wait for the answer to the amplifier's message-th
    // message (from 1), which it leaves unanswered.
    bool flashPassingUnansweredWait(const MidiBytes& image, size_t message)
    {
        std::thread passer = kxsim::passUnansweredWait(*clock, *amp, message);
        const bool flashed = flash(image);
        passer.join();
        return flashed;
    }

    static MidiBytes smallImage()
    {
        MidiBytes image(10 * 256 + 17);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(i * 13 + 5);
        return image;
    }

    kxsim::ScopedTestClock clock;
    std::unique_ptr<kxsim::SimulatedAmplifier> amp;
    std::unique_ptr<FailingSendDevice> device;
    FirmwareUpdateSession session;
    std::vector<int> progress;
};

struct EmbeddedImage : kxtest::NamedCase
{
    FirmwareImage (*image)();
};

class EmbeddedImageFlash : public FirmwareFlashEndToEnd, public ::testing::WithParamInterface<EmbeddedImage>
{
};
} // namespace

// The end-to-end comparison is only as good as the simulated amplifier's own checks of each record.
TEST(SimulatedBootloaderRecords, OnlyWellFormedRecordsAreStored)
{
    auto record = [](uint32_t offset, uint8_t sumDelta)
    {
        MidiBytes data(257);
        for (size_t i = 0; i < 256; ++i)
            data[i] = static_cast<uint8_t>(i * 31 + 7);
        for (size_t i = 0; i < 256; ++i)
            data[256] = static_cast<uint8_t>(data[256] + data[i]);
        data[256] = static_cast<uint8_t>(data[256] + sumDelta);
        MidiBytes args{static_cast<uint8_t>(offset & 0x7F), static_cast<uint8_t>((offset >> 7) & 0x7F),
                       static_cast<uint8_t>((offset >> 14) & 0x7F),
                       static_cast<uint8_t>((offset >> 21) & 0x7F)};
        MidiBytes packed(294);
        pack7Bit(packed.data(), data.data(), 257);
        args.insert(args.end(), packed.begin(), packed.end());
        return kxtest::rawMessage("WriteFlash", args);
    };
    struct Case
    {
        const char* what;
        MidiBytes message;
        uint8_t result;
    };
    MidiBytes highOffsetGroup = record(512, 0);
    highOffsetGroup[12] |= 0x80;
    MidiBytes cutShort = record(512, 0);
    cutShort.erase(cutShort.end() - 2);
    const Case cases[] = {
        {"good record", record(512, 0), 1},
        {"wrong sum", record(512, 1), 2},
        {"offset not on a record boundary", record(513, 0), 2},
        {"offset group with its high bit set", highOffsetGroup, 2},
        {"one byte short", cutShort, 2},
    };
    for (const auto& c : cases)
    {
        SimulatedBootloader bootloader;
        const auto reaction = bootloader.handle(c.message);
        ASSERT_EQ(reaction.answers.size(), 1u) << c.what;
        ASSERT_EQ(reaction.answers[0].size(), 20u) << c.what;
        EXPECT_EQ(reaction.answers[0][18], c.result) << c.what;
        EXPECT_EQ(bootloader.flash().size(), c.result == 1 ? 768u : 0u) << c.what;
    }
}

TEST_P(EmbeddedImageFlash, LeavesTheImageInTheAmplifiersFlash)
{
    const MidiBytes image = bytesOf(GetParam().image());
    ASSERT_TRUE(flash(image)) << "error " << session.error;
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 2904);
    EXPECT_EQ(progress.size(), 2904u);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(amp->bootloader().flash() == flashedForm(image));
    EXPECT_EQ(amp->bootloader().statusChanges(), (std::vector<uint8_t>{0, 1}));
}

INSTANTIATE_TEST_SUITE_P(Images, EmbeddedImageFlash,
                         ::testing::Values(EmbeddedImage{"A", firmwareImageA},
                                           EmbeddedImage{"B", firmwareImageB}),
                         [](const ::testing::TestParamInfo<EmbeddedImage>& info)
                         { return std::string("image") + info.param.name; });

TEST_F(FirmwareFlashEndToEnd, AnAmplifierAlreadyInUpdateModeIsFlashedWithoutARestart)
{
    amp->bootloader().setStatus(0);
    session.beforeUpdateCallback = nullptr;
    ASSERT_TRUE(flash(smallImage()));
    EXPECT_EQ(amp->bootloader().statusChanges(), std::vector<uint8_t>{1});
    EXPECT_TRUE(amp->bootloader().flash() == flashedForm(smallImage()));
}

// Answer faults the session rides out: the flash still ends equal to the image.
struct RecoverableFault : kxtest::NamedCase
{
    void (*change)(SimulatedBootloader::Faults&);
    int refusedRecords;
};

class RecoverableFlashFault : public FirmwareFlashEndToEnd,
                              public ::testing::WithParamInterface<RecoverableFault>
{
};

TEST_P(RecoverableFlashFault, StillFlashesTheWholeImage)
{
    setBootloaderFaults(GetParam().change);
    ASSERT_TRUE(flash(smallImage())) << "error " << session.error;
    EXPECT_TRUE(amp->bootloader().flash() == flashedForm(smallImage()));
    EXPECT_EQ(amp->bootloader().refusedRecords(), GetParam().refusedRecords);
    EXPECT_EQ(progress.back(), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecoverableFlashFault,
    ::testing::Values(
        RecoverableFault{"oneRefusal", [](SimulatedBootloader::Faults& f) { f.refuseRecord = 4; }, 1},
        RecoverableFault{"strayInformationBeforeStatus",
                         [](SimulatedBootloader::Faults& f) { f.strayFwInfoBeforeStatus = true; }, 0},
        RecoverableFault{"strayStatusDuringARecord",
                         [](SimulatedBootloader::Faults& f) { f.strayStatusAtRecord = 3; }, 0},
        RecoverableFault{"informationWithoutF7",
                         [](SimulatedBootloader::Faults& f) { f.fwInfoWithoutF7 = true; }, 0}),
    kxtest::CaseName{});

// The amplifier acknowledges the first record twice, and the repeat is in the device's queue before the next
// record goes out; that record is refused once and must be resent, not taken as acknowledged by the repeat.
TEST_F(FirmwareFlashEndToEnd, ARepeatedAcknowledgementDoesNotHideTheNextRecordsRefusal)
{
    kxsim::SimulatedAmplifier::Faults twice;
    twice.answerCopies = 2;
    amp->setFaults(twice);
    setBootloaderFaults([](SimulatedBootloader::Faults& f) { f.refuseRecord = 1; });
    // After the first record: wait until both acknowledgements are in the device, then answer once again.
    struct Watch
    {
        std::vector<int>& progress;
        FailingSendDevice& device;
        kxsim::SimulatedAmplifier& amp;
    } watch{progress, *device, *amp};
    session.progressUser = &watch;
    session.progressCallback = [](KXDevice*, FirmwareUpdateSession*, int percent, void* user)
    {
        auto& w = *static_cast<Watch*>(user);
        w.progress.push_back(percent);
        if (w.progress.size() != 1)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (w.device.recordAnswers < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w.amp.setFaults({});
    };

    ASSERT_TRUE(flash(smallImage())) << "error " << session.error;
    EXPECT_EQ(amp->bootloader().refusedRecords(), 1);
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 11);
    EXPECT_TRUE(amp->bootloader().flash() == flashedForm(smallImage()));
    EXPECT_EQ(progress.size(), 11u);
}

TEST_F(FirmwareFlashEndToEnd, TwoRefusalsOfARecordStopTheUpdateThere)
{
    setBootloaderFaults(
        [](SimulatedBootloader::Faults& f)
        {
            f.refuseRecord = 4;
            f.refusals = 2;
        });
    EXPECT_FALSE(flash(smallImage()));
    EXPECT_EQ(session.error, 16);
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 4);
    EXPECT_EQ(progress.size(), 4u);
    EXPECT_EQ(amp->bootloader().statusChanges(), std::vector<uint8_t>{0});
}

// A failed send at each step gives that step's code: the n-th message of the update is not sent.
struct FailedSend
{
    int failingSend;
    int error;
};

void PrintTo(const FailedSend& c, std::ostream* os)
{
    *os << "send " << c.failingSend << " fails";
}

class FailedSendDuringFlash : public FirmwareFlashEndToEnd, public ::testing::WithParamInterface<FailedSend>
{
};

TEST_P(FailedSendDuringFlash, EndsWithTheCodeOfItsStep)
{
    device->failingSend = GetParam().failingSend;
    EXPECT_FALSE(flash(smallImage()));
    EXPECT_EQ(session.error, GetParam().error);
}

// Sends: GetFwStatus, SetFwStatus 0, GetFwInfo, eleven records, SetFwStatus 1.
INSTANTIATE_TEST_SUITE_P(Steps, FailedSendDuringFlash,
                         ::testing::Values(FailedSend{1, 11}, FailedSend{2, 12}, FailedSend{3, 14},
                                           FailedSend{5, 16}, FailedSend{15, 12}),
                         [](const ::testing::TestParamInfo<FailedSend>& info)
                         { return "send" + std::to_string(info.param.failingSend); });

TEST_F(FirmwareFlashEndToEnd, TheInformationRecordSurvivesAMissingF7AndAShortAnswerIsZeroFilled)
{
    FirmwareInfo info = FirmwareInfo::fromBytes(firmwareImageB().data + FirmwareInfo::imageOffset);
    std::memcpy(info.bluetoothVersion, "2.1b", 4);
    amp->bootloader().setInfo(info);

    setBootloaderFaults([](SimulatedBootloader::Faults& f) { f.fwInfoWithoutF7 = true; });
    bootloader::DownloadFirmwareVersionSession longRead;
    ASSERT_TRUE(longRead.run(device.get()));
    EXPECT_EQ(recordBytes(longRead.info), recordBytes(info));

    // 16 packed bytes carry the first 14 bytes of the record: tag, version, half of imageWords.
    setBootloaderFaults([](SimulatedBootloader::Faults& f) { f.fwInfoPackedBytes = 16; });
    bootloader::DownloadFirmwareVersionSession shortRead;
    ASSERT_TRUE(shortRead.run(device.get()));
    MidiBytes expected = recordBytes(info);
    std::fill(expected.begin() + 14, expected.end(), 0);
    EXPECT_EQ(recordBytes(shortRead.info), expected);
}

// Below, a bootloader message goes unanswered: its wait lasts its whole 3000 ms. The messages, from
// 1: the status query, the update mode, the information read, then the records.
TEST_F(FirmwareFlashEndToEnd, ARestartedAmplifierThatIsNotReopenedAnswersNothing)
{
    session.beforeUpdateCallback = nullptr;
    EXPECT_FALSE(flashPassingUnansweredWait(smallImage(), 3));
    EXPECT_EQ(session.error, 14);
}

// An amplifier that stops answering one message.
struct Unanswered : kxtest::NamedCase
{
    void (*change)(SimulatedBootloader::Faults&);
    size_t unansweredMessage;
    int error;
    int acceptedRecords;
    std::vector<uint8_t> statusChanges;
};

class UnansweredDuringFlash : public FirmwareFlashEndToEnd, public ::testing::WithParamInterface<Unanswered>
{
};

TEST_P(UnansweredDuringFlash, EndsWithTheCodeOfItsStep)
{
    setBootloaderFaults(GetParam().change);
    EXPECT_FALSE(flashPassingUnansweredWait(smallImage(), GetParam().unansweredMessage));
    EXPECT_EQ(session.error, GetParam().error);
    EXPECT_EQ(amp->bootloader().acceptedRecords(), GetParam().acceptedRecords);
    EXPECT_EQ(progress.size(), static_cast<size_t>(GetParam().acceptedRecords));
    EXPECT_EQ(amp->bootloader().statusChanges(), GetParam().statusChanges);
}

INSTANTIATE_TEST_SUITE_P(Messages, UnansweredDuringFlash,
                         ::testing::Values(Unanswered{"statusQuery",
                                                      [](SimulatedBootloader::Faults& f)
                                                      { f.noAnswerTo = "GetFwStatus"; },
                                                      1,
                                                      11,
                                                      0,
                                                      {}},
                                           Unanswered{"sixthRecord",
                                                      [](SimulatedBootloader::Faults& f)
                                                      {
                                                          f.noAnswerTo = "WriteFlash";
                                                          f.noAnswerAtRecord = 5;
                                                      },
                                                      9,
                                                      16,
                                                      5,
                                                      {0}}),
                         kxtest::CaseName{});

TEST_F(FirmwareFlashEndToEnd, NoAnswerToTheInformationReadGivesCode14)
{
    setBootloaderFaults([](SimulatedBootloader::Faults& f) { f.noAnswerTo = "GetFwInfo"; });
    EXPECT_FALSE(flashPassingUnansweredWait(smallImage(), 3));
    EXPECT_EQ(session.error, 14);
}

TEST_F(FirmwareFlashEndToEnd, UnpluggingInTheMiddleOfFlashingGivesCode16)
{
    setBootloaderFaults([](SimulatedBootloader::Faults& f) { f.unplugAtRecord = 6; });
    EXPECT_FALSE(flashPassingUnansweredWait(smallImage(), 10));
    EXPECT_EQ(session.error, 16);
    EXPECT_EQ(amp->bootloader().acceptedRecords(), 6);
    EXPECT_EQ(progress.size(), 6u);
}

// A USB read may carry a part of a message only: every bootloader answer must still be taken whole.
TEST_F(FirmwareFlashEndToEnd, BootloaderAnswersArrivingInPiecesStillFlashTheWholeImage)
{
    kxsim::SimulatedAmplifier::Faults pieces;
    pieces.answerPieces = 3;
    amp->setFaults(pieces);
    ASSERT_TRUE(flash(smallImage())) << "error " << session.error;
    EXPECT_TRUE(amp->bootloader().flash() == flashedForm(smallImage()));
    EXPECT_EQ(amp->bootloader().statusChanges(), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(progress.back(), 100);
}

// A status answer that comes after its wait gave up lands in the default slot; the next update must
// not take it for the answer to its own status query.
TEST_F(FirmwareFlashEndToEnd, AStatusAnswerThatComesAfterItsWaitIsNotTakenByTheNextUpdate)
{
    kxsim::SimulatedAmplifier::Faults late;
    late.answerDelayMs = 3500;
    amp->setFaults(late);
    // The answer is on its way from the moment the amplifier has the query.
    std::thread passer = kxsim::passUnansweredWait(*clock, *amp, 1);
    EXPECT_FALSE(flash(smallImage()));
    passer.join();
    EXPECT_EQ(session.error, 11);

    // The late status 1 arrives now; meanwhile the amplifier went into its update mode.
    clock->advance(500);
    ASSERT_TRUE(midi->waitUntilQuiet());
    ASSERT_EQ(amp->sentAnswers(), std::vector<MidiBytes>{kxtest::retFwStatus(1)});
    amp->setFaults({});
    amp->bootloader().setStatus(0);
    ASSERT_TRUE(flash(smallImage())) << "error " << session.error;
    // Taken for the answer, the late status would have restarted the amplifier (SetFwStatus 0) first.
    EXPECT_EQ(amp->bootloader().statusChanges(), std::vector<uint8_t>{1});
    EXPECT_TRUE(amp->bootloader().flash() == flashedForm(smallImage()));
}
