#pragma once

#include "RecordingDevice.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kxtest
{
// A device that answers each sent message from a table: the first rule whose prefix the message
// starts with, and that has uses left, feeds its answers back in order. A send can be made to fail.
class ScriptedDevice : public RecordingDevice
{
public:
    struct Rule
    {
        Bytes prefix;
        std::vector<Bytes> answers;
        int usesLeft; // -1: unlimited
    };

    ScriptedDevice()
    {
        setResponder([this](RecordingDevice&, const Bytes& sent) { respond(sent); });
    }

    // Rules are tried in the order they were added.
    void on(const std::string& prefix, std::vector<Bytes> answers, int uses = -1)
    {
        rules.push_back({Bytes(prefix.begin(), prefix.end()), std::move(answers), uses});
    }

    // The n-th send (from 1) reports -1, as a transport that failed to write.
    void failSend(int n) { failingSend = n; }

    int32_t sendRaw(const uint8_t* bytes, int32_t len) override
    {
        if (++sendCount == failingSend)
            return -1;
        return RecordingDevice::sendRaw(bytes, len);
    }

private:
    void respond(const Bytes& sent)
    {
        for (auto& rule : rules)
        {
            const bool matches = sent.size() > rule.prefix.size() &&
                                 std::equal(rule.prefix.begin(), rule.prefix.end(), sent.begin() + 1);
            if (!matches || rule.usesLeft == 0)
                continue;
            if (rule.usesLeft > 0)
                --rule.usesLeft;
            for (const auto& answer : rule.answers)
                feed(answer);
            return;
        }
    }

    std::vector<Rule> rules;
    int sendCount = 0;
    int failingSend = -1;
};
} // namespace kxtest
