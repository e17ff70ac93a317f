#pragma once

#include "device/ble/BLEFirmwareUpdater.h"
#include "device/ble/KXBLEDeviceEventListener.h"
#include "device/ble/ProductionEvents.h"
#include "device/ble/VendorSeams.h"
#include "sim/FakeProduction.h"
#include "sim/TestClock.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace bletest
{
class RecordingListener : public KXBLEDeviceEventListener
{
public:
    void onProgress(int value) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        progress.push_back(value);
    }
    void onResult(int result) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        results.push_back(result);
    }
    std::vector<int> progressValues() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return progress;
    }
    std::vector<int> resultValues() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return results;
    }

private:
    mutable std::mutex mutex;
    std::vector<int> progress;
    std::vector<int> results;
};

// Points TMPDIR at a fresh folder for the test's lifetime, so no test touches the real temporary folder.
class ScopedTempDir
{
public:
    ScopedTempDir() : dir(makeUniqueFolder())
    {
        if (const char* old = std::getenv("TMPDIR"))
            previous = std::make_unique<std::string>(old);
        setenv("TMPDIR", dir.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedTempDir()
    {
        if (previous)
            setenv("TMPDIR", previous->c_str(), 1);
        else
            unsetenv("TMPDIR");
        dir.deleteRecursively(false);
    }
    const juce::File dir;

private:
    // mkdtemp creates the folder atomically: test processes run in parallel and must never share one.
    static juce::File makeUniqueFolder()
    {
        std::string pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                  .getChildFile("ble_tests.XXXXXX")
                                  .getFullPathName()
                                  .toStdString();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        return juce::File(pattern);
    }

    std::unique_ptr<std::string> previous;
};

// The next vendor object made is a fake running this script on the test clock. The fake lives as
// long as the Impl that takes it.
inline kxsim::FakeProduction* installFakeProduction(kxsim::FakeProduction::Script script,
                                                    const std::shared_ptr<kxsim::TestClock>& clock)
{
    auto holder = std::make_shared<std::unique_ptr<kxsim::FakeProduction>>(
        std::make_unique<kxsim::FakeProduction>(std::move(script), clock));
    kxsim::FakeProduction* fake = holder->get();
    setProductionFactory([holder] { return std::unique_ptr<CProduction>(std::move(*holder)); });
    return fake;
}

// Every vendor object made runs this script on the test clock (a check's version query makes one, the
// download its own).
inline void installFakeProductions(kxsim::FakeProduction::Script script,
                                   std::shared_ptr<kxsim::TestClock> clock)
{
    setProductionFactory(
        [script, clock]
        { return std::unique_ptr<CProduction>(std::make_unique<kxsim::FakeProduction>(script, clock)); });
}

// Builds updaters around a scripted fake vendor object, on a test clock whose sleeps pass by
// themselves.
class BLEDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override { clock->autoAdvance(kxsim::TestClock::Auto::sleeps); }

    void TearDown() override
    {
        updater.reset();
        setProductionFactory({});
        bleEventListener = nullptr;
    }

    // The next Impl made gets a fake running this script; the updater is built around it.
    void start(kxsim::FakeProduction::Script script)
    {
        updater.reset();
        fake = installFakeProduction(std::move(script), clock.get());
        auto impl = createBLEFirmwareUpdaterImpl();
        this->impl = impl.get();
        updater = std::make_unique<BLEFirmwareUpdater>(std::move(impl));
    }

    int downloadWithListener()
    {
        bleEventListener = &listener;
        const int result = updater->downloadBLEFirmware();
        EXPECT_FALSE(fake->stalled());
        return result;
    }

    // Virtual time of the Download call, or -1 when it never came.
    int downloadCallTime() const
    {
        for (const auto& call : fake->calls())
            if (call.text == "Download")
                return call.atMs;
        return -1;
    }

    kxsim::ScopedTestClock clock;
    ScopedTempDir temp;
    RecordingListener listener;
    std::unique_ptr<BLEFirmwareUpdater> updater;
    BLEFirmwareUpdater::Impl* impl = nullptr;
    kxsim::FakeProduction* fake = nullptr;
};
} // namespace bletest
