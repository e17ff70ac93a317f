#include "device/link/ThreadRules.h"
#include "support/ThreadRuleRecorder.h"

#include <gtest/gtest.h>

#include <string>

TEST(ThreadRules, withoutAHandlerABreachIsLoggedWithItsRuleAndPlaceAndTheCallGoesOn)
{
    if (!kxtest::threadRulesChecked())
        GTEST_SKIP() << "Release builds do not check thread rules";
    const kx::ThreadRuleHandler testHandler = kx::setThreadRuleHandler({});
    bool wentOn = false;
    ::testing::internal::CaptureStderr();
    const int line = __LINE__ + 1;
    KX_ASSERT_THREAD_RULE(false, "some rule");
    wentOn = true;
    const std::string log = ::testing::internal::GetCapturedStderr();
    kx::setThreadRuleHandler(testHandler);

    EXPECT_NE(
        log.find(std::string("Thread rule broken (some rule) at ") + __FILE__ + ":" + std::to_string(line)),
        std::string::npos)
        << log;
    EXPECT_TRUE(wentOn);
}

TEST(ThreadRules, aRuleThatHoldsReportsNothing)
{
    kxtest::ScopedThreadRuleRecorder recorder;
    KX_ASSERT_THREAD_RULE(true, "some rule");
    KX_ASSERT_MESSAGE_THREAD;
    EXPECT_TRUE(recorder.brokenRules().empty());
}
