#include "BLEDownloadFixture.h"
#include "support/CaseName.h"

#include <string>

using bletest::BLEDownloadTest;
using kxsim::FakeProduction;

namespace
{
FakeProduction::Script readyModule(std::vector<FakeProduction::Event> downloadEvents)
{
    FakeProduction::Script script;
    script.events = std::move(downloadEvents);
    script.events.push_back(FakeProduction::status(1));
    return script;
}
} // namespace

TEST_F(BLEDownloadTest, configuresRefreshesAndDownloadsThreeSecondsLater)
{
    start(readyModule({FakeProduction::completion(0)}));
    updater->getBLEFirmwareVersion("/fw/ble_firmware.fw");
    ASSERT_EQ(downloadWithListener(), 0);

    std::vector<std::string> texts;
    for (const auto& call : fake->calls())
        texts.push_back(call.text);
    const std::vector<std::string> expected{"Initialize 1",
                                            "SetFirmwareFile",
                                            "SetConfiguration PRODUCTION=1 0",
                                            "SetConfiguration FLASH_ERASE=1 0",
                                            "SetConfiguration RESTART=1 0",
                                            "RefreshDevice 0x101 0",
                                            "Download"};
    ASSERT_EQ(texts, expected);
    EXPECT_EQ(fake->calls().back().atMs - fake->calls()[5].atMs, 3000);
}

struct ReadinessCase : kxtest::NamedCase
{
    std::vector<FakeProduction::Event> events;
    int expected;
};

class ModuleReadiness : public BLEDownloadTest, public ::testing::WithParamInterface<ReadinessCase>
{
};

TEST_P(ModuleReadiness, downloadsOnlyWhenTheModuleReportsStatusOneWithinThreeSeconds)
{
    auto events = GetParam().events;
    events.push_back(FakeProduction::completion(0));
    FakeProduction::Script script;
    script.events = events;
    start(script);

    EXPECT_EQ(downloadWithListener(), GetParam().expected);
    EXPECT_EQ(downloadCallTime() >= 0, GetParam().expected == 0);
}

INSTANTIATE_TEST_SUITE_P(
    BLE, ModuleReadiness,
    ::testing::Values(ReadinessCase{"noStatus", {}, bleResultModuleNotReady},
                      ReadinessCase{"statusTwo", {FakeProduction::status(2)}, bleResultModuleNotReady},
                      ReadinessCase{
                          "statusOneTooLate", {FakeProduction::status(1, 3001)}, bleResultModuleNotReady},
                      ReadinessCase{"readyThenBusy",
                                    {FakeProduction::status(1), FakeProduction::status(3, 100)},
                                    bleResultModuleNotReady},
                      ReadinessCase{"statusOneJustInTime", {FakeProduction::status(1, 3000)}, 0}),
    kxtest::CaseName{});

TEST_F(BLEDownloadTest, progressReachesTheListenerInOrder)
{
    start(readyModule({FakeProduction::progress(10, 100), FakeProduction::progress(50, 600),
                       FakeProduction::progress(100, 1100), FakeProduction::completion(0, 1200)}));
    ASSERT_EQ(downloadWithListener(), 0);
    EXPECT_EQ(listener.progressValues(), (std::vector<int>{10, 50, 100}));
}

struct CompletionCase : kxtest::NamedCase
{
    std::vector<FakeProduction::Event> events;
    int expected;
    std::vector<int> listenerResults;
    int maxWaitAfterDownloadMs;
    std::string output;
};

class DownloadCompletion : public BLEDownloadTest, public ::testing::WithParamInterface<CompletionCase>
{
};

TEST_P(DownloadCompletion, theFirstCompletionDecidesTheResult)
{
    const auto& param = GetParam();
    start(readyModule(param.events));

    ::testing::internal::CaptureStdout();
    const int result = downloadWithListener();
    const std::string output = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, param.expected);
    EXPECT_EQ(listener.resultValues(), param.listenerResults);
    EXPECT_LE(fake->nowMs() - downloadCallTime(), param.maxWaitAfterDownloadMs);
    EXPECT_EQ(output, param.output);
    EXPECT_EQ(bleDownloadBusy, 0);
}

const std::u16string longError(300, u'x');

INSTANTIATE_TEST_SUITE_P(
    BLE, DownloadCompletion,
    ::testing::Values(
        CompletionCase{"success", {FakeProduction::completion(0)}, 0, {0}, 500, ""},
        CompletionCase{"incomplete", {FakeProduction::completion(-4)}, -4, {-4}, 500, ""},
        CompletionCase{"otherCode", {FakeProduction::completion(7)}, 7, {7}, 500, ""},
        CompletionCase{"successLate", {FakeProduction::completion(0, 29900)}, 0, {0}, 30000, ""},
        CompletionCase{"errorText",
                       {FakeProduction::error(u"Flash \u0141ost", 200)},
                       bleResultModuleError,
                       {bleResultModuleError},
                       500,
                       "ERROR: Flash Aost\n"},
        CompletionCase{"errorTextBounded",
                       {FakeProduction::error(longError)},
                       bleResultModuleError,
                       {bleResultModuleError},
                       500,
                       "ERROR: " + std::string(255, 'x') + "\n"},
        CompletionCase{"completionAfterError",
                       {FakeProduction::error(u"bad"), FakeProduction::completion(0, 10)},
                       bleResultModuleError,
                       {bleResultModuleError},
                       500,
                       "ERROR: bad\n"},
        CompletionCase{"repeatedAfterSuccess",
                       {FakeProduction::completion(0), FakeProduction::completion(3, 0)},
                       0,
                       {0},
                       500,
                       ""},
        CompletionCase{"repeatedAfterFailure",
                       {FakeProduction::completion(-4), FakeProduction::completion(0, 0)},
                       -4,
                       {-4},
                       500,
                       ""},
        CompletionCase{"never", {FakeProduction::progress(10)}, bleResultTimedOut, {}, 30000, ""}),
    kxtest::CaseName{});

TEST_F(BLEDownloadTest, withoutCompletionTheDownloadTimesOutAfterSixtyPolls)
{
    start(readyModule({}));
    EXPECT_EQ(downloadWithListener(), bleResultTimedOut);
    EXPECT_EQ(fake->nowMs(), 3000 + 30000);
    std::vector<int> sleeps{3000};
    sleeps.resize(1 + 60, 500);
    EXPECT_EQ(clock->waits(kxsim::TestClock::Wait::sleep), sleeps);
    EXPECT_TRUE(listener.resultValues().empty());
}

TEST_F(BLEDownloadTest, aCompletionAfterTheTimeOutChangesNothing)
{
    start(readyModule({FakeProduction::completion(0, 31000)}));
    ASSERT_EQ(downloadWithListener(), bleResultTimedOut);

    clock->advance(2000);
    EXPECT_EQ(bleDownloadResult, bleResultTimedOut);
    EXPECT_TRUE(listener.resultValues().empty());
}

TEST_F(BLEDownloadTest, eachDownloadStartsFromFreshWords)
{
    start(readyModule({FakeProduction::completion(-4)}));
    ASSERT_EQ(downloadWithListener(), -4);

    // A second download in the same process gets its own completion.
    start(readyModule({FakeProduction::completion(0)}));
    EXPECT_EQ(downloadWithListener(), 0);

    // And an earlier readiness does not count for a module that stays silent now.
    start({});
    EXPECT_EQ(downloadWithListener(), bleResultModuleNotReady);
}

TEST_F(BLEDownloadTest, eventsWithoutAListenerAreHarmless)
{
    start(readyModule({FakeProduction::progress(50), FakeProduction::completion(0, 100)}));
    bleEventListener = nullptr;
    EXPECT_EQ(updater->downloadBLEFirmware(), 0);
    EXPECT_FALSE(fake->stalled());
}
