#include "sim/FakeProduction.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace kxsim
{
namespace
{
std::string narrow(const char16_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(static_cast<char>(*text & 0x7F));
    return out;
}
} // namespace

FakeProduction::Event FakeProduction::status(int value, int delayMs)
{
    return {Trigger::refreshDevice, delayMs, productionEventStatus, value, {}};
}

FakeProduction::Event FakeProduction::progress(int value, int delayMs)
{
    return {Trigger::download, delayMs, productionEventProgress, value, {}};
}

FakeProduction::Event FakeProduction::completion(int value, int delayMs)
{
    return {Trigger::download, delayMs, productionEventComplete, value, {}};
}

FakeProduction::Event FakeProduction::error(std::u16string text, int delayMs)
{
    return {Trigger::download, delayMs, productionEventError, 0, std::move(text)};
}

FakeProduction::FakeProduction(Script scriptToRun, std::shared_ptr<TestClock> clockToUse)
    : script(std::move(scriptToRun)), clock(std::move(clockToUse)), startMs(clock->nowMs()),
      eventThread([this] { deliverEvents(); })
{
}

FakeProduction::~FakeProduction()
{
    std::vector<int> events;
    {
        std::lock_guard<std::mutex> lock(mutex);
        events = scheduled;
    }
    for (const int id : events)
        clock->cancel(id);
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    eventThread.join();
}

int FakeProduction::Initialize(int mode, ProductionEventCallback eventCallback)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        callback = eventCallback;
    }
    record("Initialize " + std::to_string(mode));
    return 0;
}

int FakeProduction::SetConfiguration(const char16_t* key, const char16_t* value, int flags)
{
    record("SetConfiguration " + narrow(key) + "=" + narrow(value) + " " + std::to_string(flags));
    return 0;
}

int FakeProduction::RefreshDevice(unsigned int devices, int flags)
{
    char text[64];
    std::snprintf(text, sizeof text, "RefreshDevice 0x%x %d", devices, flags);
    record(text);
    schedule(Trigger::refreshDevice);
    return 0;
}

int FakeProduction::SetFirmwareFile(const char16_t* path, DS_FIRMWARE_INFO* info)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        firmwarePath = path;
    }
    record("SetFirmwareFile");
    if (script.setFileResult < 0)
        return script.setFileResult;
    // An overlong version fills the block to its end without a terminator, as a careless library might.
    const std::size_t room = (DS_FIRMWARE_INFO::size - DS_FIRMWARE_INFO::versionOffset) / sizeof(char16_t);
    std::u16string text = script.version.substr(0, room);
    if (text.size() < room)
        text.push_back(0);
    std::memcpy(info->bytes + DS_FIRMWARE_INFO::versionOffset, text.data(), text.size() * sizeof(char16_t));
    return script.setFileResult;
}

int FakeProduction::Download()
{
    record("Download");
    schedule(Trigger::download);
    return 0;
}

std::vector<FakeProduction::Call> FakeProduction::calls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return callLog;
}

std::u16string FakeProduction::lastFirmwarePath() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return firmwarePath;
}

int FakeProduction::nowMs() const
{
    return static_cast<int>(clock->nowMs() - startMs);
}

bool FakeProduction::stalled() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return hasStalled;
}

void FakeProduction::record(std::string text)
{
    const int at = nowMs();
    {
        std::lock_guard<std::mutex> lock(mutex);
        callLog.push_back({text, at});
    }
    if (onCall)
        onCall(text);
}

void FakeProduction::schedule(Trigger trigger)
{
    const int64_t at = clock->nowMs();
    for (const auto& event : script.events)
    {
        if (event.trigger != trigger)
            continue;
        Pending entry{event.code, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(event.value))};
        if (event.code == productionEventError)
        {
            std::lock_guard<std::mutex> lock(mutex);
            entry.value = reinterpret_cast<std::uintptr_t>(errorTexts.emplace_back(event.errorText).c_str());
        }
        const int id = clock->schedule(at + event.delayMs, [this, entry] { deliver(entry); });
        std::lock_guard<std::mutex> lock(mutex);
        scheduled.push_back(id);
    }
}

void FakeProduction::deliver(const Pending& event)
{
    std::unique_lock<std::mutex> lock(mutex);
    due.push_back(event);
    changed.notify_all();
    if (!changed.wait_for(lock, std::chrono::seconds(5), [this] { return !delivering && due.empty(); }))
        hasStalled = true;
}

void FakeProduction::deliverEvents()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        changed.wait(lock, [this] { return stopping || !due.empty(); });
        if (stopping)
            return;
        const Pending event = due.front();
        due.pop_front();
        const auto eventCallback = callback;
        delivering = true;
        lock.unlock();
        if (eventCallback != nullptr)
            eventCallback(event.code, 0, event.value, 0);
        lock.lock();
        delivering = false;
        changed.notify_all();
    }
}
} // namespace kxsim
