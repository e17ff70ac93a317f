#pragma once

#include "device/ble/CProduction.h"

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
// A scriptable stand-in for the vendor's CProduction. It runs on a virtual clock that only advance()
// moves (the test installs advance() as the download's sleep), and reports its events from a thread
// of its own, each at its scripted virtual time after the call that triggers it.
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

    explicit FakeProduction(Script script);
    ~FakeProduction() override;

    int Initialize(int mode, ProductionEventCallback callback) override;
    int SetConfiguration(const char16_t* key, const char16_t* value, int flags) override;
    int RefreshDevice(unsigned int devices, int flags) override;
    int SetFirmwareFile(const char16_t* path, DS_FIRMWARE_INFO* info) override;
    int Download() override;

    // Moves the virtual clock on and returns once every event due by then has been delivered
    // (or after 5 s of real time, which marks the fake as stalled).
    void advance(int milliseconds);

    // Each call as text ("Download", "RefreshDevice 0x101 0", ...) with its virtual time.
    struct Call
    {
        std::string text;
        int atMs;
    };
    std::vector<Call> calls() const;
    std::u16string lastFirmwarePath() const;
    int nowMs() const;
    bool stalled() const;

    // Runs on the caller's thread inside each call, after it is recorded.
    std::function<void(const std::string& call)> onCall;

private:
    struct Pending
    {
        int dueMs;
        int code;
        std::uintptr_t value;
    };

    void record(std::string text);
    void schedule(Trigger trigger);
    bool hasDueEvent() const;
    void deliverEvents();

    const Script script;
    mutable std::mutex mutex;
    std::condition_variable changed;
    ProductionEventCallback callback = nullptr;
    std::vector<Call> callLog;
    std::u16string firmwarePath;
    std::list<std::u16string> errorTexts; // stable addresses for event 6
    std::deque<Pending> pending;          // ordered by due time
    int now = 0;
    bool delivering = false;
    bool stopping = false;
    bool hasStalled = false;
    std::thread eventThread;
};
} // namespace kxsim
