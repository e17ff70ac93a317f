#include "app/states/InitialAppStates.h"

#include "app/shell/MainComponent.h"
#include "app/states/ConnectingAppState.h"
#include "app/views/UiConstants.h"
#include "device/midi/DeviceManager.h"

namespace
{
void post(MainComponent* mainComponent, std::function<void()> task)
{
    mainComponent->postUiTask(task);
    mainComponent->triggerAsyncUpdate();
}

// The initial view with its texts, caption and picture, as the initial and button-prompt screens show it.
void showInitialView(MainComponent* main, const std::string& title, const std::string& description,
                     const char* picture, int pictureSize, const std::string& caption)
{
    main->troubleshootingMode = false;
    main->initialDeviceInfoView->setVisible(true);
    main->connectedDeviceInfoView->setVisible(false);
    main->progressView->setVisible(false);
    main->pythonInstallInfoView->setVisible(false);
    main->initialDeviceInfoView->titleLabel->setText(title, juce::dontSendNotification);
    main->initialDeviceInfoView->descriptionLabel->setText(description, juce::dontSendNotification);
    main->setDevicePicture(picture, pictureSize);
    main->initialDeviceInfoView->mainButton->setButtonText(caption);
    main->initialDeviceInfoView->mainButton->setEnabled(true);
}
} // namespace

void InitialAppState::enter(MainComponent* mainComponent)
{
    auto* manager = kx::DeviceManager::getInstance();
    manager->disconnect();
    manager->startPolling();
    juce::Component::SafePointer<MainComponent> main(mainComponent);
    manager->setDevicesChangedCallback(
        [main](kx::DeviceManager* changed)
        {
            // The callback outlives the window when nothing replaces it.
            if (main != nullptr)
                onInitialDevicesChanged(main.getComponent(), changed);
        });
    post(mainComponent, [mainComponent] { showInitialScreen(mainComponent); });
}

void VorraTemoButtonPromptAppState::enter(MainComponent* mainComponent)
{
    post(mainComponent, [mainComponent] { showButtonPromptScreen(mainComponent); });
}

void TroubleshootingAppState::enter(MainComponent* mainComponent)
{
    post(mainComponent, [mainComponent] { showTroubleshootingScreen(mainComponent); });
}

void onInitialDevicesChanged(MainComponent* mainComponent, kx::DeviceManager*)
{
    mainComponent->setState(std::make_unique<ConnectingAppState>(false));
}

void showInitialScreen(MainComponent* mainComponent)
{
    mainComponent->troubleshootingPageView->setVisible(false);
    mainComponent->statusBadge = 0;
    showInitialView(mainComponent, textConnectTitle, textTurnOffNotice, BinaryData::pexilStep1_png,
                    BinaryData::pexilStep1_pngSize, textOkGoNext);
    mainComponent->resized();
}

void showButtonPromptScreen(MainComponent* mainComponent)
{
    showInitialView(mainComponent, textLongPressTitle, textPressAndHoldNotice, BinaryData::pexilStep2_png,
                    BinaryData::pexilStep2_pngSize, textGoBack);
    mainComponent->resized();
}

void showTroubleshootingScreen(MainComponent* mainComponent)
{
    mainComponent->showOnlyView(*mainComponent->troubleshootingPageView);
    mainComponent->resized();
}
