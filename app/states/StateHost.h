#pragma once

#include "app/states/StateTicket.h"
#include "app/views/ConnectedDeviceInfoView.h"
#include "app/views/FirmwareUpdateProgressView.h"
#include "app/views/InitialDeviceInfoView.h"
#include "app/views/MessageToast.h"
#include "app/views/PythonInstallInfoView.h"
#include "app/views/TroubleshootingPageView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class AppState;

// The main component as the screen states and their flows reach it: the queue of UI tasks, the state
// switch with the current state's ticket, and the screens and fields that their UI tasks write. The
// main component implements it, creates the screens and lays them out.
class StateHost
{
public:
    StateHost() = default;
    virtual ~StateHost() = default;

    StateHost(const StateHost&) = delete;
    StateHost& operator=(const StateHost&) = delete;

    // Appends a copy of task to the queue; the caller then calls triggerAsyncUpdate(). Any thread.
    virtual void postUiTask(const std::function<void()>& task) = 0;
    // Has the queued tasks run soon, in posting order, on the message thread. Any thread.
    virtual void triggerAsyncUpdate() = 0;

    // Makes newState current, deletes the old state (waiting for its worker) and enters the new one.
    // Message thread only. Ignored once the window has begun to close.
    virtual void setState(std::unique_ptr<AppState> newState) = 0;
    // Names the current state for a worker's results. Message thread only.
    virtual StateTicket currentStateTicket() = 0;
    // Whether serial names the current state still (the ticket's check). Message thread only.
    virtual bool isCurrentStateSerial(uint64_t serial) const = 0;
    // True once the window has begun to close: long workers may stop early. Any thread.
    virtual bool isClosing() const = 0;

    // For the UI tasks, on the message thread. Lays the window out again after a task changed the
    // views or the fields below.
    virtual void resized() = 0;
    // Hides the other four views, then shows view: one of the five.
    virtual void showOnlyView(juce::Component& view) = 0;
    // Sets one embedded picture on the device picture at its own size.
    virtual void setDevicePicture(const char* data, int size) = 0;

    // The screens and the fields that the UI tasks write, on the message thread.
    std::unique_ptr<InitialDeviceInfoView> initialDeviceInfoView;
    std::unique_ptr<ConnectedDeviceInfoView> connectedDeviceInfoView;
    std::unique_ptr<TroubleshootingPageView> troubleshootingPageView;
    std::unique_ptr<FirmwareUpdateProgressView> progressView;
    std::unique_ptr<PythonInstallInfoView> pythonInstallInfoView;
    std::unique_ptr<MessageToast> messageToast;
    // The connected amplifier's hardware kind, from its firmware information: chooses the image.
    int32_t deviceKind = 0;
    // Shows the troubleshooting banner.
    bool troubleshootingMode = false;
    // Start of the Python flow's wait for the amplifier, on the millisecond counter.
    uint32_t waitStartTime = 0;
    // The badge on the picture: 0 none, 1 updating, 2 success, 3 error.
    int32_t statusBadge = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(StateHost)
};
