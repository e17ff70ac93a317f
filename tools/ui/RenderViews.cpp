// Renders each view of the updater to a PNG file over the window's background, headless.
// Usage: kx_render_views <output folder>

#include "app/shell/MainComponent.h"
#include "app/states/InitialAppStates.h"
#include "app/states/UpdateResultAppState.h"
#include "app/views/ConnectedDeviceInfoView.h"
#include "app/views/DeviceInfoEditView.h"
#include "app/views/FirmwareUpdateProgressView.h"
#include "app/views/InitialDeviceInfoView.h"
#include "app/views/MessageToast.h"
#include "app/views/PythonInstallInfoView.h"
#include "app/views/TroubleshootingPageView.h"
#include "app/views/UiConstants.h"
#include "device/midi/DeviceManager.h"

#include <iostream>

namespace
{
// The main window's background behind the views.
void paintWindowBackground(juce::Graphics& g, int width, int height)
{
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3c3c3c), 0.0f, 0.0f, juce::Colour(0xff171717),
                                           static_cast<float>(width), 0.3f * static_cast<float>(height),
                                           true));
    g.fillAll();
}

bool render(juce::Component& view, int width, int height, const juce::File& file)
{
    view.setBounds(0, 0, width, height);
    juce::Image image(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(image);
        paintWindowBackground(g, width, height);
        view.paintEntireComponent(g, false);
    }
    file.deleteFile();
    juce::FileOutputStream out(file);
    const bool written = out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
    std::cout << (written ? "wrote " : "cannot write ") << file.getFullPathName() << "\n";
    return written;
}

void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// The bar's stripes drift with the millisecond counter (one pixel per 15 ms, period twice the bar's
// height): paint once so that the glyphs are cached, then wait for the start of a period, so that
// every run writes the same picture.
void waitForStripePhaseZero(juce::Component& view, int barHeight)
{
    juce::Image scratch(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g(scratch);
    view.paintEntireComponent(g, false);
    const auto cycle = static_cast<juce::uint32>(15 * 2 * barHeight);
    while (juce::Time::getMillisecondCounter() % cycle > 1)
        juce::Thread::yield();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kx_render_views <output folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    folder.createDirectory();
    bool ok = true;

    {
        InitialDeviceInfoView view;
        ok &= render(view, 375, 445, folder.getChildFile("initial-device-info.png"));
    }
    {
        DeviceInfoEditView row("Serial Number");
        row.setValue("TM1-2403-00172");
        ok &= render(row, 375, 70, folder.getChildFile("device-info-row.png"));
    }
    {
        ConnectedDeviceInfoView view;
        const char* values[] = {"TM1-2403-00172", "1.10.2.60 -> 1.11.2.75", "2.1.4 -> 2.2.0"};
        for (int i = 0; i < 3; ++i)
            view.infoRows[static_cast<size_t>(i)]->setValue(values[i]);
        ok &= render(view, 375, 445, folder.getChildFile("connected-device-info.png"));
    }
    {
        FirmwareUpdateProgressView view;
        view.setBounds(0, 0, 375, 445);
        view.setProgress(0.42);
        // The bar follows the value on its own timer.
        pumpMessages(1500);
        waitForStripePhaseZero(view, view.progressBar->getHeight());
        ok &= render(view, 375, 445, folder.getChildFile("firmware-update-progress.png"));
    }
    {
        TroubleshootingPageView view;
        ok &= render(view, 275, 647, folder.getChildFile("troubleshooting-page.png"));
    }
    {
        PythonInstallInfoView view;
        ok &= render(view, 375, 445, folder.getChildFile("python-install-info.png"));
    }
    {
        // The whole window on four screens; its states start and stop the device manager's polling.
        MainComponent window;
        pumpMessages(50);
        ok &= render(window, 375, 667, folder.getChildFile("window-initial.png"));
        window.setState(std::make_unique<VorraTemoButtonPromptAppState>());
        pumpMessages(50);
        ok &= render(window, 375, 667, folder.getChildFile("window-button-prompt.png"));
        window.setState(std::make_unique<UpdateResultAppState>(UpdateResultKind::FirmwareUpdated, 0));
        pumpMessages(50);
        ok &= render(window, 375, 667, folder.getChildFile("window-firmware-updated.png"));
        window.setState(std::make_unique<UpdateResultAppState>(UpdateResultKind::NoControllerFirmware, 0));
        pumpMessages(50);
        ok &= render(window, 375, 667, folder.getChildFile("window-no-firmware.png"));
    }
    kx::DeviceManager::getInstance()->stopPolling();
    {
        MessageToast toast;
        toast.setText(textNoDeviceFound);
        toast.setVisible(true);
        ok &= render(toast, 311, 60, folder.getChildFile("message-toast.png"));
    }
    return ok ? 0 : 1;
}
