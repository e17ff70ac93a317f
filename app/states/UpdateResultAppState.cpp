#include "app/states/UpdateResultAppState.h"

#include "app/states/StateHost.h"
#include "app/views/UiConstants.h"
#include "device/bootloader/Bootloader.h"
#include "device/midi/DeviceManager.h"
#include "device/midi/KXUsbMidiTz.h"

#include <sstream>

UpdateResultAppState::UpdateResultAppState(int32_t kindToShow, int32_t codeToShow)
    : kind(kindToShow), code(codeToShow)
{
}

UpdateResultAppState::UpdateResultAppState(UpdateResultKind kindToShow, int32_t codeToShow)
    : UpdateResultAppState(static_cast<int32_t>(kindToShow), codeToShow)
{
}

void UpdateResultAppState::enter(StateHost* mainComponent)
{
    // The task reads the state when it runs; a state replaced before then is gone.
    mainComponent->postUiTask(mainComponent->currentStateTicket().whileCurrent(
        [this, mainComponent] { showUpdateResult(this, mainComponent); }));
    mainComponent->triggerAsyncUpdate();
}

UpdateErrorTexts updateErrorTexts(int32_t code)
{
    std::ostringstream title;
    title << "Error Code: " << code;
    UpdateErrorTexts texts{title.str(), textUpdateFailedDescription};
    switch (static_cast<UpdateErrorCode>(code))
    {
    case UpdateErrorCode::BluetoothIncomplete:
        texts.title = "Bluetooth Firmware\nUpdate Incomplete";
        texts.description = textBluetoothIncomplete;
        break;
    case UpdateErrorCode::InstallCancelled:
        texts.description = textInstallCancelled;
        break;
    case UpdateErrorCode::PythonTimeout:
        texts.description = textPythonTimeout;
        break;
    case UpdateErrorCode::PythonNotStarted:
    case UpdateErrorCode::PythonFailed:
        texts.description = textPythonFailed;
        break;
    case UpdateErrorCode::FirmwareTimeout:
        texts.description = textFirmwareTimeout;
        break;
    }
    return texts;
}

void showUpdateResult(UpdateResultAppState* state, StateHost* mainComponent)
{
    StateHost* main = mainComponent;
    InitialDeviceInfoView& view = *main->initialDeviceInfoView;
    main->troubleshootingMode = false;
    main->showOnlyView(view);
    view.mainButton->setEnabled(true);

    auto showTexts = [&view](int32_t badge, StateHost* target, const std::string& title,
                             const std::string& description, const std::string& caption)
    {
        target->statusBadge = badge;
        view.titleLabel->setText(title, juce::dontSendNotification);
        view.descriptionLabel->setText(description, juce::dontSendNotification);
        view.mainButton->setButtonText(caption);
    };

    switch (static_cast<UpdateResultKind>(state->kind))
    {
    case UpdateResultKind::FirmwareUpdated:
        showTexts(2, main, textFirmwareUpdated, textUpdatedDescription, textDone);
        break;
    case UpdateResultKind::UpToDate:
        showTexts(2, main, textUpToDateTitle, textUpToDateDescription, textDone);
        break;
    case UpdateResultKind::Failed:
    {
        const UpdateErrorTexts texts = updateErrorTexts(state->code);
        showTexts(3, main, texts.title, texts.description, textExitAndTryAgain);
        break;
    }
    case UpdateResultKind::NoControllerFirmware:
        // Nothing failed and there is nothing to try again: the updater can only be closed.
        showTexts(3, main, textNoFirmwareTitle, textNoFirmwareDescription, textDone);
        break;
    case UpdateResultKind::WrongDevice:
        if (state->code == static_cast<int32_t>(WrongDeviceCode::DuroModel))
            showTexts(3, main, textWrongDevice, textWrongDeviceDuro, textDownloadDuro);
        else
            showTexts(3, main, textWrongDevice, textWrongDeviceFen, textDownloadFen);
        break;
    default:
        break;
    }

    if (state->kind == static_cast<int32_t>(UpdateResultKind::UpToDate))
    {
        if (KXUsbMidiTz* device = kx::DeviceManager::getInstance()->getCurrentDevice())
        {
            bootloader::MessageBuffer buffer{};
            setFwStatus(device, static_cast<uint8_t>(FwStatus::Normal), buffer);
        }
    }

    main->setDevicePicture(BinaryData::pexilSpeaker_png, BinaryData::pexilSpeaker_pngSize);
    main->resized();
}
