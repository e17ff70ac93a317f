#include "BLEDownloadFixture.h"
#include "support/CaseName.h"

#include <cstdint>

using bletest::RecordingListener;

namespace
{
// Calls onProductionEvent directly, on the test's thread.
class ProductionEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bleEventListener = &listener;
        beginBLEDownload();
    }
    void TearDown() override { bleEventListener = nullptr; }

    RecordingListener listener;
};
} // namespace

struct NarrowingCase : kxtest::NamedCase
{
    std::uintptr_t value;
    int expected;
};

class EventValue : public ProductionEvents, public ::testing::WithParamInterface<NarrowingCase>
{
};

TEST_P(EventValue, isTheIntInTheLowThirtyTwoBits)
{
    EXPECT_EQ(onProductionEvent(productionEventProgress, 0, GetParam().value, 0), 0);
    EXPECT_EQ(onProductionEvent(productionEventStatus, 0, GetParam().value, 0), 0);
    EXPECT_EQ(onProductionEvent(productionEventComplete, 0, GetParam().value, 0), 0);

    EXPECT_EQ(listener.progressValues(), std::vector<int>{GetParam().expected});
    EXPECT_EQ(bleModuleStatus, GetParam().expected);
    EXPECT_EQ(listener.resultValues(), std::vector<int>{GetParam().expected});
    EXPECT_EQ(bleDownloadResult, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(BLE, EventValue,
                         ::testing::Values(NarrowingCase{"zero", 0, 0}, NarrowingCase{"hundred", 100, 100},
                                           NarrowingCase{"minusFourSignExtended",
                                                         static_cast<std::uintptr_t>(std::intptr_t{-4}), -4},
                                           NarrowingCase{"minusFourAs32Bits", std::uintptr_t{0xFFFFFFFCu},
                                                         -4}),
                         kxtest::CaseName{});

TEST_F(ProductionEvents, anErrorEventWithoutTextPrintsAnEmptyErrorAndCompletes)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(onProductionEvent(productionEventError, 0, 0, 0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR: \n");
    EXPECT_EQ(listener.resultValues(), std::vector<int>{bleResultModuleError});
    EXPECT_EQ(bleDownloadBusy, 0);
}

TEST_F(ProductionEvents, otherEventsChangeNothing)
{
    for (int event : {0, 2, 3, 4, 5, 8, 10, -1})
        EXPECT_EQ(onProductionEvent(event, 0, 1, 0), 0);
    EXPECT_TRUE(listener.progressValues().empty());
    EXPECT_TRUE(listener.resultValues().empty());
    EXPECT_EQ(bleDownloadBusy, 1);
}

TEST(BLEEventListener, aDestroyedListenerUnregistersItself)
{
    RecordingListener current;
    {
        RecordingListener other;
        setBLEEventListener(&current);
        // Destroying a listener that is not the current one leaves the current one in place.
    }
    EXPECT_EQ(bleEventListener, &current);
    {
        RecordingListener gone;
        setBLEEventListener(&gone);
    }
    EXPECT_EQ(bleEventListener, nullptr);
    // Late vendor events now find no listener instead of a dangling one.
    EXPECT_EQ(onProductionEvent(productionEventProgress, 0, 10, 0), 0);
    EXPECT_TRUE(current.progressValues().empty());
}
