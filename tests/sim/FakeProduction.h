#pragma once

#include "device/ble/CProduction.h"
#include "sim/TestClock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kxsim
{
// A scriptable stand-in for the vendor's CProduction. It runs on a test clock, and reports its events
// from a thread of its own, each at its scripted time after the call that triggers it: a move of the
// clock returns once the events due by then have been delivered.
class FakeProduction : public CProduction
{
public:
    enum class Trigger
    {
        refreshDevice,
        download,
    };

    struct Event
    {
        Trigger trigger;
        int delayMs;              // virtual time after the triggering call
        int code;                 // the event number (1, 6, 7, 9, ...)
        int value;                // the int carried by every event but 6
        std::u16string errorText; // event 6: its address becomes the value
    };

    struct Script
    {
        int setFileResult = 0;             // negative refuses the file
        std::u16string version = u"1.0.0"; // written at byte 448, cut at the block's end
        std::vector<Event> events;
    };

    // Script building blocks.
    static Event status(int value, int delayMs = 0);
    static Event progress(int value, int delayMs = 0);
    static Event completion(int value, int delayMs = 0);
    static Event error(std::u16string text, int delayMs = 0);

    FakeProduction(Script script, std::shared_ptr<TestClock> clock);
    ~FakeProduction() override;

    int Initialize(int mode, ProductionEventCallback callback) override;
    int SetConfiguration(const char16_t* key, const char16_t* value, int flags) override;
    int RefreshDevice(unsigned int devices, int flags) override;
    int SetFirmwareFile(const char16_t* path, DS_FIRMWARE_INFO* info) override;
    int Download() override;

    // Each call as text ("Download", "RefreshDevice 0x101 0", ...) with its time since the fake was made.
    struct Call
    {
        std::string text;
        int atMs;
    };
    std::vector<Call> calls() const;
    std::u16string lastFirmwarePath() const;
    // The clock's time since the fake was made.
    int nowMs() const;
    // True when delivering the events due took more than 5 s of real time.
    bool stalled() const;

    // Runs on the caller's thread inside each call, after it is recorded.
    std::function<void(const std::string& call)> onCall;

private:
    struct Pending
    {
        int code;
        std::uintptr_t value;
    };

    void record(std::string text);
    // Schedules the script's events for trigger on the clock.
    void schedule(Trigger trigger);
    // On the clock's move: hands the event to the event thread and returns once it has been delivered.
    void deliver(const Pending& event);
    void deliverEvents();

    const Script script;
    const std::shared_ptr<TestClock> clock;
    const int64_t startMs;
    mutable std::mutex mutex;
    std::condition_variable changed;
    ProductionEventCallback callback = nullptr;
    std::vector<Call> callLog;
    std::u16string firmwarePath;
    std::list<std::u16string> errorTexts; // stable addresses for event 6
    std::vector<int> scheduled;           // on the clock
    std::deque<Pending> due;              // handed to the event thread
    bool delivering = false;
    bool stopping = false;
    bool hasStalled = false;
    std::thread eventThread;
};
} // namespace kxsim
