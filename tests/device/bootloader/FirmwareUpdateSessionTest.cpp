#include "device/bootloader/FirmwareUpdateSession.h"

#include "sim/BootloaderMessages.h"
#include "sim/ScriptedDevice.h"
#include "sim/TestClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <istream>
#include <numeric>
#include <string>

using kxtest::Bytes;
using kxtest::ScriptedDevice;

namespace
{
bool isMessage(const Bytes& message, const std::string& name)
{
    return message.size() > name.size() && std::equal(name.begin(), name.end(), message.begin() + 1);
}

Bytes patternImage(size_t size)
{
    Bytes image(size);
    for (size_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    return image;
}

// Records what the session reports through its callbacks.
struct Observer
{
    std::vector<int> progress;
    int beforeUpdateCalls = 0;
    int finishedCalls = 0;
    size_t sentAtBeforeUpdate = 0;
    bool allowUpdate = true;
    ScriptedDevice* device = nullptr;

    static bool beforeUpdate(KXDevice*, FirmwareUpdateSession*, void* user)
    {
        auto& self = *static_cast<Observer*>(user);
        ++self.beforeUpdateCalls;
        self.sentAtBeforeUpdate = self.device->sentMessages().size();
        return self.allowUpdate;
    }
    static bool finished(KXDevice*, FirmwareUpdateSession*, void* user)
    {
        ++static_cast<Observer*>(user)->finishedCalls;
        return false;
    }
    static void onProgress(KXDevice*, FirmwareUpdateSession*, int percent, void* user)
    {
        static_cast<Observer*>(user)->progress.push_back(percent);
    }
};

constexpr auto answerWait = kxsim::TestClock::Wait::answer;

// A session wired to a scripted amplifier that answers every bootloader message, on the test clock.
class FirmwareUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        observer.device = &device;
        session.setProgressCallback(Observer::onProgress, &observer);
        session.setBeforeUpdateCallback(Observer::beforeUpdate, &observer);
        session.setFinishedCallback(Observer::finished, &observer);
    }

    // Rules added by a test come first; these are the amplifier's normal answers.
    void answerNormally(uint8_t status)
    {
        device.on("GetFwStatus", {kxtest::retFwStatus(status)});
        device.on("GetFwInfo", {kxtest::retFwInfo(FirmwareInfo{})});
        device.on("WriteFlash", {kxtest::retWriteFlash(1)});
    }

    bool flash(const Bytes& image, uint8_t status = 0)
    {
        answerNormally(status);
        session.image = image.data();
        session.imageSize = static_cast<int32_t>(image.size());
        return session.run(&device);
    }

    // Runs the session while the test passes the one wait for an answer, which nothing answers, at its
    // end of 3000 ms (the scripted answers come before their waits begin).
    bool runPassingUnansweredWait()
    {
        auto run = std::async(std::launch::async, [this] { return session.run(&device); });
        EXPECT_TRUE(clock->passWait(answerWait, 3000));
        return run.get();
    }

    std::vector<Bytes> sent(const std::string& name)
    {
        std::vector<Bytes> matching;
        for (const auto& message : device.sentMessages())
            if (isMessage(message, name))
                matching.push_back(message);
        return matching;
    }

    std::vector<std::string> sentNames()
    {
        std::vector<std::string> names;
        for (const auto& message : device.sentMessages())
        {
            std::string name;
            for (size_t i = 1; i < message.size() && message[i] >= 'A' && message[i] <= 'z'; ++i)
                name += static_cast<char>(message[i]);
            if (name == "SetFwStatus")
                name += std::to_string(message[12]);
            if (names.empty() || names.back() != name)
                names.push_back(name);
        }
        return names;
    }

    kxsim::ScopedTestClock clock;
    ScriptedDevice device;
    FirmwareUpdateSession session;
    Observer observer;
};
} // namespace

TEST_F(FirmwareUpdate, StatusZeroGoesStraightToTheInformationRead)
{
    ASSERT_TRUE(flash(patternImage(1000), 0));
    EXPECT_EQ(sentNames(),
              (std::vector<std::string>{"GetFwStatus", "GetFwInfo", "WriteFlash", "SetFwStatus1"}));
    EXPECT_EQ(observer.beforeUpdateCalls, 0);
    EXPECT_EQ(observer.finishedCalls, 1);
    EXPECT_EQ(session.error, 0);
}

TEST_F(FirmwareUpdate, StatusOneSwitchesToUpdateModeThenCallsBackBeforeReadingTheInformation)
{
    ASSERT_TRUE(flash(patternImage(1000), 1));
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"GetFwStatus", "SetFwStatus0", "GetFwInfo", "WriteFlash",
                                                     "SetFwStatus1"}));
    EXPECT_EQ(observer.beforeUpdateCalls, 1);
    EXPECT_EQ(observer.sentAtBeforeUpdate, 2u);
    EXPECT_EQ(observer.finishedCalls, 1);
}

TEST_F(FirmwareUpdate, A300ByteImageGoesAsTwoZeroPaddedRecordsWithTheirSums)
{
    const Bytes image = patternImage(300);
    ASSERT_TRUE(flash(image));

    const auto records = sent("WriteFlash");
    ASSERT_EQ(records.size(), 2u);
    const Bytes offsets[] = {{0x00, 0x00, 0x00, 0x00}, {0x00, 0x02, 0x00, 0x00}};
    for (size_t r = 0; r < 2; ++r)
    {
        const Bytes& record = records[r];
        ASSERT_EQ(record.size(), 310u);
        EXPECT_EQ(record.front(), 0xF0);
        EXPECT_EQ(record.back(), 0xF7);
        EXPECT_EQ(Bytes(record.begin() + 11, record.begin() + 15), offsets[r]);

        const size_t first = 256 * r;
        const size_t count = std::min<size_t>(256, image.size() - first);
        Bytes expected(257, 0);
        std::copy_n(image.begin() + static_cast<long>(first), count, expected.begin());
        expected[256] = static_cast<uint8_t>(std::accumulate(expected.begin(), expected.begin() + 256, 0u));
        EXPECT_EQ(kxtest::writeFlashPayload(record), expected) << "record " << r;
    }
    EXPECT_EQ(observer.progress, (std::vector<int>{85, 100}));
}

TEST_F(FirmwareUpdate, RecordOffsetsTravelInFourSevenBitGroups)
{
    ASSERT_TRUE(flash(patternImage(292 * 256)));
    const auto records = sent("WriteFlash");
    ASSERT_EQ(records.size(), 292u);
    EXPECT_EQ(Bytes(records[291].begin() + 11, records[291].begin() + 15), (Bytes{0x00, 0x46, 0x04, 0x00}));
    for (size_t r = 0; r < records.size(); ++r)
        ASSERT_EQ(kxtest::writeFlashOffset(records[r]), 256 * r);
}

TEST_F(FirmwareUpdate, OneRefusalLeadsToOneIdenticalResend)
{
    device.on("WriteFlash", {kxtest::retWriteFlash(2)}, 1);
    ASSERT_TRUE(flash(patternImage(300)));
    const auto records = sent("WriteFlash");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], records[1]);
    EXPECT_EQ(observer.progress, (std::vector<int>{85, 100}));
}

TEST_F(FirmwareUpdate, TwoRefusalsOfOneRecordFailWithoutReportingItsProgress)
{
    device.on("WriteFlash", {kxtest::retWriteFlash(1)}, 1);
    device.on("WriteFlash", {kxtest::retWriteFlash(2)}, 2);
    EXPECT_FALSE(flash(patternImage(600)));
    EXPECT_EQ(session.error, 16);
    EXPECT_EQ(sent("WriteFlash").size(), 3u);
    EXPECT_EQ(observer.progress, std::vector<int>{42});
    EXPECT_TRUE(sent("SetFwStatus").empty());
    EXPECT_EQ(observer.finishedCalls, 0);
}

// Bootloader answers carry nothing that names their request: an answer left queued from an earlier request
// must not be taken for the answer to the next one.
TEST_F(FirmwareUpdate, ARepeatedAcknowledgementIsNotTakenForTheNextRecordsAnswer)
{
    device.on("WriteFlash", {kxtest::retWriteFlash(1), kxtest::retWriteFlash(1)}, 1);
    device.on("WriteFlash", {kxtest::retWriteFlash(2)}, 1);
    ASSERT_TRUE(flash(patternImage(700)));
    EXPECT_EQ(session.error, 0);
    const auto records = sent("WriteFlash");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(kxtest::writeFlashOffset(records[1]), 256u);
    EXPECT_EQ(records[2], records[1]) << "the refused record is resent";
    EXPECT_EQ(kxtest::writeFlashOffset(records[3]), 512u);
    EXPECT_EQ(observer.progress, (std::vector<int>{36, 73, 100}));
}

// A status read that gave up earlier may be answered after all, with the status of that time.
TEST_F(FirmwareUpdate, ALateStatusAnswerFromAnEarlierReadIsNotTakenForTheCurrentStatus)
{
    device.feed(kxtest::retFwStatus(0));
    ASSERT_TRUE(flash(patternImage(300), 1));
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"GetFwStatus", "SetFwStatus0", "GetFwInfo", "WriteFlash",
                                                     "SetFwStatus1"}));
    EXPECT_EQ(observer.beforeUpdateCalls, 1);
}

TEST_F(FirmwareUpdate, AStatusAnswerDuringARecordWaitIsSkipped)
{
    device.on("WriteFlash",
              {kxtest::retFwStatus(1), kxtest::retFwInfo(FirmwareInfo{}), kxtest::retWriteFlash(1)});
    ASSERT_TRUE(flash(patternImage(600)));
    EXPECT_EQ(sent("WriteFlash").size(), 3u);
    EXPECT_EQ(observer.progress.back(), 100);
}

// The result byte sits at 18; an answer that ends before it carries no result and is not taken for one.
TEST_F(FirmwareUpdate, ARecordAnswerTooShortForItsResultIsSkipped)
{
    device.on("WriteFlash", {kxtest::rawMessage("RetWriteFlash", {0, 0, 0, 0}), kxtest::retWriteFlash(1)});
    ASSERT_TRUE(flash(patternImage(600)));
    EXPECT_EQ(sent("WriteFlash").size(), 3u);
    EXPECT_EQ(observer.progress, (std::vector<int>{42, 85, 100}));
}

TEST_F(FirmwareUpdate, ThePausesAreSleptAtTheirSteps)
{
    // Before the information read, before the records, before each record and at the end.
    clock->autoAdvance(kxsim::TestClock::Auto::sleeps);
    session.stepPauseMs = 40;
    session.recordPauseMs = 20;
    ASSERT_TRUE(flash(patternImage(300)));
    EXPECT_EQ(clock->waits(kxsim::TestClock::Wait::sleep), (std::vector<int>{40, 40, 20, 20, 40}));
}

// An empty image would pass for an upgrade; one beyond 2^28 bytes would wrap the record offsets and
// overwrite the flash from byte 0. Either is refused before the amplifier hears anything.
TEST_F(FirmwareUpdate, AnImageThatIsEmptyMissingOrBeyondTheOffsetsIsRefusedBeforeAnyMessage)
{
    const Bytes small = patternImage(300);
    const struct
    {
        const char* name;
        const uint8_t* image;
        int32_t size;
    } cases[] = {
        {"empty", small.data(), 0},
        {"no bytes", nullptr, 300},
        {"one byte beyond 2^28", small.data(), (1 << 28) + 1},
        {"negative size", small.data(), -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        answerNormally(1);
        session.image = c.image;
        session.imageSize = c.size;
        session.error = 0;
        EXPECT_FALSE(session.run(&device));
        EXPECT_EQ(session.error, 15);
        EXPECT_TRUE(device.sentMessages().empty());
        EXPECT_EQ(observer.beforeUpdateCalls + observer.finishedCalls, 0);
    }
}

TEST(FirmwareImageSize, AnythingFromOneByteTo2To28BytesCanBeAddressed)
{
    const std::pair<int64_t, FirmwareImageRefusal> cases[] = {
        {-1, FirmwareImageRefusal::empty},
        {0, FirmwareImageRefusal::empty},
        {1, FirmwareImageRefusal::none},
        {int64_t{1} << 28, FirmwareImageRefusal::none},
        {(int64_t{1} << 28) + 1, FirmwareImageRefusal::tooLarge},
        {int64_t{1} << 31, FirmwareImageRefusal::tooLarge},
    };
    for (const auto& [size, refusal] : cases)
        EXPECT_EQ(firmwareImageSizeRefusal(size), refusal) << size;
}

TEST_F(FirmwareUpdate, ProgressStaysInRangeForImagesAbove21Megabytes)
{
    const Bytes image(22'000'000, 0x5A);
    ASSERT_TRUE(flash(image));
    ASSERT_EQ(observer.progress.size(), (image.size() + 255) / 256);
    for (size_t i = 1; i < observer.progress.size(); ++i)
        ASSERT_LE(observer.progress[i - 1], observer.progress[i]) << "record " << i;
    EXPECT_GE(observer.progress.front(), 0);
    EXPECT_EQ(observer.progress.back(), 100);
}

TEST_F(FirmwareUpdate, TheSettersKeepTheirUserPointers)
{
    int progressUser = 0, stepUser = 0;
    session.setProgressCallback(Observer::onProgress, &progressUser);
    EXPECT_EQ(session.progressUser, &progressUser);
    session.setBeforeUpdateCallback(Observer::beforeUpdate, &stepUser);
    EXPECT_EQ(session.stepUser, &stepUser);
    session.setFinishedCallback(Observer::finished, &progressUser);
    EXPECT_EQ(session.stepUser, &progressUser);
    EXPECT_EQ(session.finishedCallback, &Observer::finished);
}

// Each failure code from its own cause, and which status messages went out before it.
namespace
{
struct FlashFailure
{
    const char* cause;
    uint8_t status;
    void (*arrange)(ScriptedDevice&, Observer&);
    int expectedError;
    std::vector<std::string> expectedNames;
};

void PrintTo(const FlashFailure& c, std::ostream* os)
{
    *os << c.cause;
}

class FirmwareUpdateFailure : public FirmwareUpdate, public ::testing::WithParamInterface<FlashFailure>
{
};

} // namespace

TEST_P(FirmwareUpdateFailure, EndsWithItsCode)
{
    const FlashFailure& c = GetParam();
    c.arrange(device, observer);
    EXPECT_FALSE(flash(patternImage(600), c.status));
    EXPECT_EQ(session.error, c.expectedError);
    EXPECT_EQ(sentNames(), c.expectedNames);
    EXPECT_EQ(observer.finishedCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FirmwareUpdateFailure,
    ::testing::Values(
        FlashFailure{"status query not sent", 1, [](ScriptedDevice& d, Observer&) { d.failSend(1); }, 11, {}},
        FlashFailure{"update mode not sent",
                     1,
                     [](ScriptedDevice& d, Observer&) { d.failSend(2); },
                     12,
                     {"GetFwStatus"}},
        FlashFailure{"before-update callback refuses",
                     1,
                     [](ScriptedDevice&, Observer& o) { o.allowUpdate = false; },
                     13,
                     {"GetFwStatus", "SetFwStatus0"}},
        FlashFailure{"information read not sent",
                     1,
                     [](ScriptedDevice& d, Observer&) { d.failSend(3); },
                     14,
                     {"GetFwStatus", "SetFwStatus0"}},
        FlashFailure{"record not sent",
                     0,
                     [](ScriptedDevice& d, Observer&) { d.failSend(4); },
                     16,
                     {"GetFwStatus", "GetFwInfo", "WriteFlash"}},
        FlashFailure{"normal mode not sent",
                     0,
                     [](ScriptedDevice& d, Observer&) { d.failSend(6); },
                     12,
                     {"GetFwStatus", "GetFwInfo", "WriteFlash"}}),
    [](const ::testing::TestParamInfo<FlashFailure>& info)
    {
        std::string name = info.param.cause;
        std::replace(name.begin(), name.end(), ' ', '_');
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

// Unanswered messages: their waits last the whole 3000 ms.
TEST_F(FirmwareUpdate, NoStatusAnswerGivesCode11)
{
    const Bytes image = patternImage(300);
    session.image = image.data();
    session.imageSize = static_cast<int32_t>(image.size());
    EXPECT_FALSE(runPassingUnansweredWait());
    EXPECT_EQ(session.error, 11);
}

TEST_F(FirmwareUpdate, NoInformationAnswerGivesCode14)
{
    const Bytes image = patternImage(300);
    session.image = image.data();
    session.imageSize = static_cast<int32_t>(image.size());
    device.on("GetFwStatus", {kxtest::retFwStatus(0)});
    EXPECT_FALSE(runPassingUnansweredWait());
    EXPECT_EQ(session.error, 14);
}

TEST_F(FirmwareUpdate, NoRecordAnswerGivesCode16)
{
    // The second record is answered by a status only: skipped, then a whole new wait.
    device.on("WriteFlash", {kxtest::retWriteFlash(1)}, 1);
    device.on("WriteFlash", {kxtest::retFwStatus(0)}, 1);
    answerNormally(0);
    const Bytes image = patternImage(600);
    session.image = image.data();
    session.imageSize = static_cast<int32_t>(image.size());
    EXPECT_FALSE(runPassingUnansweredWait());
    EXPECT_EQ(session.error, 16);
    EXPECT_EQ(observer.progress, std::vector<int>{42});
}

TEST(FirmwareUpdateSessionRun, WithoutADeviceGivesCode8)
{
    FirmwareUpdateSession session;
    EXPECT_FALSE(session.run(nullptr));
    EXPECT_EQ(session.error, 8);
}

// The "--path" console mode: the session reads the file itself.
class FirmwareUpdateFromFile : public FirmwareUpdate
{
protected:
    void TearDown() override { std::remove(filePath.c_str()); }

    std::string filePath = ::testing::TempDir() + "kx_firmware_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
};

TEST_F(FirmwareUpdateFromFile, FlashesTheFileContents)
{
    const Bytes image = patternImage(700);
    std::ofstream(filePath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 700);
    session.readImageFromFile = true;
    session.path = filePath;
    ASSERT_TRUE(flash({}));

    Bytes flashed;
    for (const auto& record : sent("WriteFlash"))
    {
        const Bytes payload = kxtest::writeFlashPayload(record);
        flashed.insert(flashed.end(), payload.begin(), payload.begin() + 256);
    }
    flashed.resize(image.size());
    EXPECT_EQ(flashed, image);
    EXPECT_EQ(observer.progress.back(), 100);
}

// The file is read once, before the first message: what the amplifier gets is what was there then,
// whatever happens to the file during the restart pauses.
TEST_F(FirmwareUpdateFromFile, FlashesTheFileAsItWasBeforeTheFirstMessage)
{
    const Bytes image = patternImage(300);
    std::ofstream(filePath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 300);
    session.readImageFromFile = true;
    session.path = filePath;
    struct Replace
    {
        std::string path;
        static bool beforeUpdate(KXDevice*, FirmwareUpdateSession*, void* user)
        {
            std::ofstream(static_cast<Replace*>(user)->path, std::ios::binary).write("changed", 7);
            return true;
        }
    } replace{filePath};
    session.setBeforeUpdateCallback(Replace::beforeUpdate, &replace);
    ASSERT_TRUE(flash({}, 1));

    const auto records = sent("WriteFlash");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(
        std::equal(image.begin(), image.begin() + 256, kxtest::writeFlashPayload(records[0]).begin()));
}

namespace
{
// Makes a file of this size without writing its bytes (sparse), so sizes beyond 2 GiB cost nothing.
void makeSparseFile(const std::string& path, int64_t size)
{
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
}
} // namespace

TEST_F(FirmwareUpdateFromFile, AFileThatIsMissingEmptyAFolderOrBeyondTheOffsetsIsRefusedBeforeAnyMessage)
{
    const struct
    {
        const char* name;
        int64_t size; // -1: no file; -2: a folder
        FirmwareImageRefusal refusal;
    } cases[] = {
        {"missing", -1, FirmwareImageRefusal::unreadable},
        {"folder", -2, FirmwareImageRefusal::unreadable},
        {"empty", 0, FirmwareImageRefusal::empty},
        {"one byte beyond 2^28", (int64_t{1} << 28) + 1, FirmwareImageRefusal::tooLarge},
        // Its size passed for a negative 32-bit one.
        {"2 GiB and more", (int64_t{1} << 31) + 256, FirmwareImageRefusal::tooLarge},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(filePath);
        if (c.size >= 0)
            makeSparseFile(filePath, c.size);
        session.readImageFromFile = true;
        session.path = c.size == -2 ? ::testing::TempDir() : filePath;
        session.error = 0;
        answerNormally(1);
        EXPECT_FALSE(session.run(&device));
        EXPECT_EQ(session.error, 15);
        EXPECT_TRUE(device.sentMessages().empty());

        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(readFirmwareImageFile(session.path, bytes), c.refusal);
        EXPECT_TRUE(bytes.empty()) << "nothing of a refused file is kept, and a large one is never read";
    }
}

namespace
{
// A file whose length changes once it has been measured (still being copied, or replaced): the
// measure sees measuredSize bytes, the read finds the bytes it holds by then.
class ChangingFile : public std::streambuf
{
public:
    ChangingFile(std::streamoff measuredSize, Bytes held) : measuredSize(measuredSize), held(std::move(held))
    {
        seekpos(0, std::ios_base::in);
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if (dir == std::ios_base::end && offset == 0)
        {
            atMeasuredEnd = true;
            return pos_type(measuredSize);
        }
        if (dir == std::ios_base::cur && offset == 0)
            return atMeasuredEnd ? pos_type(measuredSize) : pos_type(gptr() - eback());
        return seekpos(pos_type(offset), which);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode) override
    {
        const auto offset = static_cast<std::streamoff>(position);
        if (offset < 0 || offset > static_cast<std::streamoff>(held.size()))
            return pos_type(off_type(-1));
        char* const begin = reinterpret_cast<char*>(held.data());
        setg(begin, begin + offset, begin + held.size());
        atMeasuredEnd = false;
        return position;
    }

private:
    const std::streamoff measuredSize;
    Bytes held;
    bool atMeasuredEnd = false;
};
} // namespace

TEST(FirmwareImageRead, AFileWhoseLengthChangesWhileItIsReadIsRefused)
{
    const struct
    {
        const char* name;
        std::streamoff measured;
        size_t held;
        FirmwareImageRefusal refusal;
    } cases[] = {
        {"unchanged", 1000, 1000, FirmwareImageRefusal::none},
        // Read to the length measured, its first 1000 bytes would pass for the whole image.
        {"grown by 100", 1000, 1100, FirmwareImageRefusal::changedWhileRead},
        {"grown by 1", 1000, 1001, FirmwareImageRefusal::changedWhileRead},
        {"shrunk by 100", 1000, 900, FirmwareImageRefusal::changedWhileRead},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes held = patternImage(c.held);
        ChangingFile file(c.measured, held);
        std::istream stream(&file);
        Bytes bytes{1, 2, 3};
        EXPECT_EQ(readFirmwareImage(stream, bytes), c.refusal);
        EXPECT_EQ(bytes, c.refusal == FirmwareImageRefusal::none ? held : Bytes{});
    }
}

// Region checks over images whose length is not a multiple of 4: the last word is zero-padded and nothing
// beyond the image is read (the vector's exact size lets the sanitizer see an over-read).
TEST(CheckImageRegions, ThePartialLastWordCountsZeroPadded)
{
    for (size_t size : {4096u + 1200u, 4096u + 1201u, 4096u + 1202u, 4096u + 1203u})
    {
        Bytes image(size);
        for (size_t i = 0; i < size; ++i)
            image[i] = static_cast<uint8_t>(i % 251 + 1);

        auto wordAt = [&](size_t offset)
        {
            uint32_t word = 0;
            for (size_t b = 0; b < 4 && offset + b < size; ++b)
                word |= static_cast<uint32_t>(image[offset + b]) << (8 * b);
            return word;
        };
        FirmwareInfo info;
        info.regions[0].regionWords = 1024;
        info.regions[1].regionWords = 1024;
        uint32_t sums[2] = {};
        for (size_t offset = 0; offset < size; offset += 4)
            if (offset < 1024 || offset >= 1116)
                sums[offset < 4096 ? 0 : 1] += wordAt(offset);
        info.regions[0].regionSum = sums[0];
        info.regions[1].regionSum = sums[1];
        info.totalSum = sums[0] + sums[1];

        FirmwareUpdateSession session;
        session.checkImageRegions(image.data(), static_cast<int32_t>(size), info);
        EXPECT_EQ(session.regionChecks[0].mismatch, 0u) << size;
        EXPECT_EQ(session.regionChecks[1].mismatch, 0u) << size;
        EXPECT_EQ(session.regionChecks[1].firstByte, 4096u);
        EXPECT_EQ(session.regionChecks[1].lastByte, 8191u);

        info.regions[1].regionSum ^= 1;
        session.checkImageRegions(image.data(), static_cast<int32_t>(size), info);
        EXPECT_EQ(session.regionChecks[1].mismatch, 1u) << size;
    }
}
