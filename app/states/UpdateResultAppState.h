#pragma once

#include "app/states/AppState.h"

#include <cstdint>
#include <string>

// What a road of the updater ended with; the code's meaning depends on the kind.
enum class UpdateResultKind : int32_t
{
    FirmwareUpdated = 0, // code 0
    UpToDate = 1,        // code 0
    Failed = 2,          // code: an UpdateErrorCode
    WrongDevice = 3,     // code: a WrongDeviceCode
    // code 0: the build carries no firmware for the main controller, and nothing else was due
    NoControllerFirmware = 4,
};

// The sibling models, which have updaters of their own.
enum class WrongDeviceCode : int32_t
{
    DuroModel = 1,
    FenModel = 2,
};

// Any nonzero code of a failed road; these have texts of their own, every other one (the session and
// download results among them) shows the general failure text.
enum class UpdateErrorCode : int32_t
{
    BluetoothIncomplete = -4,
    InstallCancelled = -10,
    PythonTimeout = -11,
    PythonNotStarted = -13,
    PythonFailed = -14,
    FirmwareTimeout = -15,
};

// The result screen: its task fills the initial view with the outcome's texts and badge.
class UpdateResultAppState : public AppState
{
public:
    UpdateResultAppState(int32_t kind, int32_t code);
    UpdateResultAppState(UpdateResultKind kind, int32_t code);

    void enter(StateHost* mainComponent) override;

    const int32_t kind;
    const int32_t code;
};

// The result screen's UI task: texts, caption and badge by kind and code, the front picture; for the
// up-to-date kind it also tells the amplifier to return to normal operation.
void showUpdateResult(UpdateResultAppState* state, StateHost* mainComponent);

// The title and description that a failure with this code shows.
struct UpdateErrorTexts
{
    std::string title;
    std::string description;
};
UpdateErrorTexts updateErrorTexts(int32_t code);
