#include "device/link/ThreadRules.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// One JUCE initialiser per test process: the message manager, timers and callAsync need it. A call
// against a thread rule fails the running test, wherever it happens.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        kx::setThreadRuleHandler(
            [](const kx::ThreadRuleBreach& breach)
            { ADD_FAILURE_AT(breach.file, breach.line) << "called against the rule: " << breach.rule; });
    }

    void TearDown() override
    {
        kx::setThreadRuleHandler({});
        juce.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);
    return RUN_ALL_TESTS();
}
