#include "sim/VirtualMidiBackend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace kxsim
{
// The messages that simulated devices and input handles still have to deal with.
struct VirtualMidiBackend::Work
{
    mutable std::mutex mutex;
    mutable std::condition_variable done;
    int inFlight = 0;

    void begin()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++inFlight;
    }

    void end(int count = 1)
    {
        std::lock_guard<std::mutex> lock(mutex);
        inFlight -= count;
        done.notify_all();
    }
};

namespace
{
// The delivery thread of one open input handle.
class InputWorker
{
public:
    InputWorker(kx::midi::MidiInputPort* sourceToReport, kx::midi::MidiInputCallback* callbackToUse,
                std::shared_ptr<VirtualMidiBackend::Work> workToCount)
        : source(sourceToReport), callback(callbackToUse), work(std::move(workToCount)),
          thread([this] { run(); })
    {
    }

    void push(const MidiBytes& message)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Like a real port, an input that is not started drops what arrives.
        if (stopping || !started)
            return;
        pending.push_back(message);
        work->begin();
        wake.notify_one();
    }

    void setStarted(bool on) { started = on; }

    // After this no callback runs or starts.
    void shutdown()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            wake.notify_one();
        }
        // The handle contract forbids this; fail loudly rather than free a running thread's state.
        if (thread.get_id() == std::this_thread::get_id())
        {
            std::fprintf(stderr, "VirtualMidiBackend: an input handle was destroyed from its own callback\n");
            std::abort();
        }
        if (thread.joinable())
            thread.join();
        // What was never delivered is dealt with too.
        work->end(static_cast<int>(pending.size()));
        pending.clear();
    }

private:
    void run()
    {
        for (;;)
        {
            MidiBytes message;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stopping || !pending.empty(); });
                if (stopping)
                    return;
                message = std::move(pending.front());
                pending.pop_front();
            }
            // Checked again: stop may come from inside the previous callback.
            if (started && !message.empty())
                callback->handleIncomingMidiMessage(source, message.data(),
                                                    static_cast<int32_t>(message.size()));
            work->end();
        }
    }

    kx::midi::MidiInputPort* const source;
    kx::midi::MidiInputCallback* const callback;
    const std::shared_ptr<VirtualMidiBackend::Work> work;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<MidiBytes> pending;
    bool stopping = false;
    std::atomic<bool> started{false};
    std::thread thread;
};

struct Port
{
    int id = 0;
    juce::String name;
    VirtualMidiBackend::Receiver receiver;
    bool plugged = true;
    bool openFails = false;
    int openHandles = 0;
    int successfulOpens = 0;
    std::vector<MidiBytes> sent;
    std::vector<std::shared_ptr<InputWorker>> workers;
};
} // namespace

struct VirtualMidiBackend::State
{
    mutable std::mutex mutex;
    const std::shared_ptr<Work> work = std::make_shared<Work>();
    std::vector<std::shared_ptr<Port>> inputs;
    std::vector<std::shared_ptr<Port>> outputs;
    // Every port ever added, so counts and logs stay readable after an unplug.
    std::map<int, std::shared_ptr<Port>> byId;
    int nextId = 1;
    bool exclusive = false;

    std::shared_ptr<Port> find(int portId) const
    {
        const auto found = byId.find(portId);
        return found == byId.end() ? nullptr : found->second;
    }

    // Under mutex. Null when the position is out of range, the port fails or is taken.
    std::shared_ptr<Port> claim(const std::vector<std::shared_ptr<Port>>& list, int32_t index)
    {
        if (index < 0 || static_cast<size_t>(index) >= list.size())
            return nullptr;
        const auto& port = list[static_cast<size_t>(index)];
        if (port->openFails || (exclusive && port->openHandles > 0))
            return nullptr;
        ++port->openHandles;
        ++port->successfulOpens;
        return port;
    }
};

namespace
{
class VirtualInput final : public kx::midi::MidiInputPort
{
public:
    VirtualInput(std::shared_ptr<VirtualMidiBackend::State> stateToUse, std::shared_ptr<Port> portToUse,
                 kx::midi::MidiInputCallback* callback)
        : state(std::move(stateToUse)), port(std::move(portToUse)),
          worker(std::make_shared<InputWorker>(this, callback, state->work))
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        port->workers.push_back(worker);
    }

    ~VirtualInput() override
    {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            auto& workers = port->workers;
            workers.erase(std::remove(workers.begin(), workers.end(), worker), workers.end());
            --port->openHandles;
        }
        worker->shutdown();
    }

    void start() override { worker->setStarted(true); }
    void stop() override { worker->setStarted(false); }

private:
    std::shared_ptr<VirtualMidiBackend::State> state;
    std::shared_ptr<Port> port;
    std::shared_ptr<InputWorker> worker;
};

class VirtualOutput final : public kx::midi::MidiOutputPort
{
public:
    VirtualOutput(std::shared_ptr<VirtualMidiBackend::State> stateToUse, std::shared_ptr<Port> portToUse)
        : state(std::move(stateToUse)), port(std::move(portToUse))
    {
    }

    ~VirtualOutput() override
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        --port->openHandles;
    }

    void send(const uint8_t* bytes, int32_t len) override
    {
        if (bytes == nullptr || len <= 0)
            return;
        const MidiBytes message(bytes, bytes + len);
        VirtualMidiBackend::Receiver receiver;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            // An unplugged port swallows what is sent, as a vanished driver port does.
            if (!port->plugged)
                return;
            port->sent.push_back(message);
            receiver = port->receiver;
        }
        if (receiver)
            receiver(message);
    }

private:
    std::shared_ptr<VirtualMidiBackend::State> state;
    std::shared_ptr<Port> port;
};

juce::StringArray namesOf(const std::vector<std::shared_ptr<Port>>& ports)
{
    juce::StringArray names;
    for (const auto& port : ports)
        names.add(port->name);
    return names;
}
} // namespace

VirtualMidiBackend::VirtualMidiBackend() : state(std::make_shared<State>()) {}

VirtualMidiBackend::~VirtualMidiBackend() = default;

void VirtualMidiBackend::beginWork()
{
    state->work->begin();
}

void VirtualMidiBackend::endWork()
{
    state->work->end();
}

bool VirtualMidiBackend::waitUntilQuiet(int timeoutMs) const
{
    const Work& work = *state->work;
    std::unique_lock<std::mutex> lock(work.mutex);
    return work.done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return work.inFlight == 0; });
}

int VirtualMidiBackend::addInput(const juce::String& name)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    auto port = std::make_shared<Port>();
    port->id = state->nextId++;
    port->name = name;
    state->inputs.push_back(port);
    state->byId[port->id] = port;
    return port->id;
}

int VirtualMidiBackend::addOutput(const juce::String& name, Receiver receiver)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    auto port = std::make_shared<Port>();
    port->id = state->nextId++;
    port->name = name;
    port->receiver = std::move(receiver);
    state->outputs.push_back(port);
    state->byId[port->id] = port;
    return port->id;
}

void VirtualMidiBackend::removePort(int portId)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    const auto port = state->find(portId);
    if (!port)
        return;
    port->plugged = false;
    port->receiver = nullptr;
    for (auto* list : {&state->inputs, &state->outputs})
        list->erase(std::remove(list->begin(), list->end(), port), list->end());
}

void VirtualMidiBackend::setOpenFails(int portId, bool fails)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    if (const auto port = state->find(portId))
        port->openFails = fails;
}

void VirtualMidiBackend::setExclusiveOpens(bool exclusive)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->exclusive = exclusive;
}

void VirtualMidiBackend::deliver(int portId, const MidiBytes& message)
{
    std::vector<std::shared_ptr<InputWorker>> workers;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        const auto port = state->find(portId);
        if (!port || !port->plugged)
            return;
        workers = port->workers;
    }
    for (const auto& worker : workers)
        worker->push(message);
}

MidiBytes::size_type VirtualMidiBackend::sentCount(int portId) const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    const auto port = state->find(portId);
    return port ? port->sent.size() : 0;
}

std::vector<MidiBytes> VirtualMidiBackend::sentMessages(int portId) const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    const auto port = state->find(portId);
    return port ? port->sent : std::vector<MidiBytes>{};
}

int VirtualMidiBackend::openHandleCount(int portId) const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    const auto port = state->find(portId);
    return port ? port->openHandles : 0;
}

int VirtualMidiBackend::successfulOpenCount(int portId) const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    const auto port = state->find(portId);
    return port ? port->successfulOpens : 0;
}

int32_t VirtualMidiBackend::indexOf(int portId) const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    for (const auto* list : {&state->inputs, &state->outputs})
    {
        for (size_t i = 0; i < list->size(); ++i)
        {
            if ((*list)[i]->id == portId)
                return static_cast<int32_t>(i);
        }
    }
    return -1;
}

juce::StringArray VirtualMidiBackend::getInputNames()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return namesOf(state->inputs);
}

juce::StringArray VirtualMidiBackend::getOutputNames()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return namesOf(state->outputs);
}

std::unique_ptr<kx::midi::MidiInputPort> VirtualMidiBackend::openInput(int32_t index,
                                                                       kx::midi::MidiInputCallback* callback)
{
    if (callback == nullptr)
        return nullptr;
    std::shared_ptr<Port> port;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        port = state->claim(state->inputs, index);
    }
    if (!port)
        return nullptr;
    return std::make_unique<VirtualInput>(state, port, callback);
}

std::unique_ptr<kx::midi::MidiOutputPort> VirtualMidiBackend::openOutput(int32_t index)
{
    std::lock_guard<std::mutex> lock(state->mutex);
    const auto port = state->claim(state->outputs, index);
    if (!port)
        return nullptr;
    return std::make_unique<VirtualOutput>(state, port);
}

ScopedVirtualMidi::ScopedVirtualMidi() : backend(std::make_shared<VirtualMidiBackend>())
{
    kx::midi::setBackend(backend);
}

ScopedVirtualMidi::~ScopedVirtualMidi()
{
    kx::midi::setBackend(nullptr);
}
} // namespace kxsim
