#include "app/views/ConnectedDeviceInfoView.h"
#include "app/views/FirmwareUpdateProgressView.h"
#include "app/views/InitialDeviceInfoView.h"
#include "app/views/MessageToast.h"
#include "app/views/PythonInstallInfoView.h"
#include "app/views/TroubleshootingPageView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// The framework reports a look-and-feel destroyed while a component still uses it as an assertion on
// standard error (debug builds).
std::string stderrOf(const std::function<void()>& action)
{
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}

template <typename View>
void buildLayOutPaintAndDestroy()
{
    auto view = std::make_unique<View>();
    view->setSize(375, 647);
    juce::Image image(juce::Image::ARGB, 375, 647, true);
    juce::Graphics g(image);
    view->paintEntireComponent(g, false);
    view.reset();
}

TEST(ViewLifetime, everyViewOutlivesNoneOfItsLookAndFeelUsers)
{
    const std::pair<const char*, std::function<void()>> views[] = {
        {"InitialDeviceInfoView", buildLayOutPaintAndDestroy<InitialDeviceInfoView>},
        {"ConnectedDeviceInfoView", buildLayOutPaintAndDestroy<ConnectedDeviceInfoView>},
        {"FirmwareUpdateProgressView", buildLayOutPaintAndDestroy<FirmwareUpdateProgressView>},
        {"TroubleshootingPageView", buildLayOutPaintAndDestroy<TroubleshootingPageView>},
        {"PythonInstallInfoView", buildLayOutPaintAndDestroy<PythonInstallInfoView>},
        {"MessageToast", buildLayOutPaintAndDestroy<MessageToast>},
    };
    for (const auto& [name, run] : views)
        EXPECT_EQ(stderrOf(run).find("JUCE Assertion failure"), std::string::npos) << name;
}
} // namespace
