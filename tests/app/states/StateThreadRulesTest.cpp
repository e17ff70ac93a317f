#include "app/states/InitialAppStates.h"
#include "support/CaseName.h"
#include "support/ThreadRuleRecorder.h"
#include "tests/app/AppFixture.h"

#include <gtest/gtest.h>

namespace
{
using kxtest::runOnOtherThread;

// The state switch of a window that has ended its states: a switch made there is checked and then
// ignored, wherever it comes from.
void switchStateOfClosedWindow(MainComponent& main)
{
    main.setState(std::make_unique<InitialAppState>());
}

// A message-thread-only call of the main component or of a ticket, made from a worker and from the
// message thread itself.
struct StateThreadRuleCase : kxtest::NamedCase
{
    void (*wrongThread)(MainComponent&);
    void (*rightThread)(MainComponent&);
};

const StateThreadRuleCase stateThreadRuleCases[] = {
    {{"ticketTakenOffTheMessageThread"},
     [](MainComponent& main) { runOnOtherThread([&] { main.currentStateTicket(); }); },
     [](MainComponent& main) { main.currentStateTicket(); }},
    {{"ticketCheckedOffTheMessageThread"},
     [](MainComponent& main)
     {
         const StateTicket ticket = main.currentStateTicket();
         runOnOtherThread([&] { ticket.isCurrent(); });
     },
     [](MainComponent& main) { main.currentStateTicket().isCurrent(); }},
    {{"componentOfATicketOffTheMessageThread"},
     [](MainComponent& main)
     {
         const StateTicket ticket = main.currentStateTicket();
         runOnOtherThread([&] { ticket.getMainComponent(); });
     },
     [](MainComponent& main) { main.currentStateTicket().getMainComponent(); }},
    {{"stateSwitchedOffTheMessageThread"},
     [](MainComponent& main)
     {
         main.endStates();
         runOnOtherThread([&] { switchStateOfClosedWindow(main); });
     },
     [](MainComponent& main)
     {
         main.endStates();
         switchStateOfClosedWindow(main);
     }},
};

class StateThreadRules : public kxtest::AppTest, public ::testing::WithParamInterface<StateThreadRuleCase>
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!kxtest::threadRulesChecked())
            GTEST_SKIP() << "Release builds do not check thread rules";
        open();
    }
};
} // namespace

TEST_P(StateThreadRules, aCallOffTheMessageThreadIsReported)
{
    kxtest::ScopedThreadRuleRecorder recorder;
    GetParam().wrongThread(*main);
    EXPECT_EQ(recorder.brokenRules(), std::vector<std::string>{"message thread only"});
}

TEST_P(StateThreadRules, theSameCallOnTheMessageThreadIsNot)
{
    kxtest::ScopedThreadRuleRecorder recorder;
    GetParam().rightThread(*main);
    EXPECT_TRUE(recorder.brokenRules().empty());
}

INSTANTIATE_TEST_SUITE_P(States, StateThreadRules, ::testing::ValuesIn(stateThreadRuleCases),
                         kxtest::CaseName{});
