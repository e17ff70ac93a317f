#pragma once

#include "app/states/AppState.h"
#include "app/states/StateTicket.h"
#include "app/views/ConnectedDeviceInfoView.h"
#include "app/views/FirmwareUpdateProgressView.h"
#include "app/views/InitialDeviceInfoView.h"
#include "app/views/MessageToast.h"
#include "app/views/PythonInstallInfoView.h"
#include "app/views/TroubleshootingPageView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kx
{
class DeviceManager;
}

// The main window's content: every screen as a child that is shown or hidden, the device picture
// with its status badge, the troubleshooting banner and the toast. It holds the current screen
// state, turns clicks into state changes and runs the UI tasks that the states post, in order, on
// the message thread.
class MainComponent : public juce::Component, public juce::AsyncUpdater, public juce::Button::Listener
{
public:
    MainComponent();
    ~MainComponent() override;

    // Appends a copy of task to the queue; the caller then calls triggerAsyncUpdate(). Any thread.
    void postUiTask(const std::function<void()>& task);
    // Runs every queued task, in posting order, under uiTaskMutex. A task must not post a task nor
    // switch the state; if one does, its task is queued behind the others instead of deadlocking.
    void handleAsyncUpdate() override;

    // Makes newState current, deletes the old state (waiting for its worker) and enters the new one.
    // Message thread only. Ignored once the window has ended its states (endStates).
    void setState(std::unique_ptr<AppState> newState);
    // The current state, or null after endStates.
    AppState* getCurrentState() const { return currentState.get(); }
    // Names the current state for a worker's results (see StateTicket). Message thread only.
    StateTicket currentStateTicket();
    bool isCurrentStateSerial(uint64_t serial) const { return currentStateSerial == serial; }

    // Deletes the current state, waiting for its worker, and accepts no new one. Called when the
    // window closes, before the device goes away, so no worker outlives the device it uses.
    void endStates();
    // True once endStates has begun: long workers may stop early. Any thread.
    bool isClosing() const { return closing.load(); }

    void buttonClicked(juce::Button* button) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Hides the other four views, then shows view: one of the five.
    void showOnlyView(juce::Component& view);
    // Sets one embedded picture on the device picture at its own size (the screen tasks' way).
    void setDevicePicture(const char* data, int size);
    // Decodes embedded PNG bytes (not copied); data that does not decode gives an empty image.
    static juce::Image loadEmbeddedImage(const char* data, int size);
    // setImages with the settings every picture of the window uses.
    static void setButtonImage(juce::ImageButton& button, const juce::Image& image);

    // The pages the buttons open in the default browser.
    static const char* const duroFirmwareUpdateUrl;
    static const char* const fenFirmwareUpdateUrl;
    static const char* const learnMoreUrl;
    static const char* const helpCenterUrl;
    // Where opening a page goes; tests replace it. An empty function restores the default browser.
    static void setUrlOpener(std::function<void(const juce::String&)> opener);
    // Where a quit request goes; tests replace it. An empty function restores the application's quit.
    static void setQuitRequester(std::function<void()> requester);

    std::unique_ptr<juce::ImageButton> devicePicture;
    std::unique_ptr<juce::ImageButton> badgeButton;
    juce::Image devicePictureImage;
    juce::Image badgeImage;
    std::unique_ptr<InitialDeviceInfoView> initialDeviceInfoView;
    std::unique_ptr<ConnectedDeviceInfoView> connectedDeviceInfoView;
    std::unique_ptr<TroubleshootingPageView> troubleshootingPageView;
    std::unique_ptr<FirmwareUpdateProgressView> progressView;
    std::unique_ptr<PythonInstallInfoView> pythonInstallInfoView;
    std::unique_ptr<juce::Label> troubleshootingBanner;
    std::unique_ptr<MessageToast> messageToast;
    juce::StretchableLayoutManager verticalLayout;
    juce::StretchableLayoutManager horizontalLayout;
    std::unique_ptr<AppState> currentState;
    std::deque<std::function<void()>> uiTasks;
    std::mutex uiTaskMutex;
    int32_t deviceKind = 0;
    bool troubleshootingMode = false;
    uint32_t waitStartTime = 0;
    int32_t statusBadge = 0;

private:
    void createChildViews();
    // The five screens, in the order in which the layout looks for the visible one.
    std::array<juce::Component*, 5> screenViews() const;
    void initialDevicesChangedHandler(kx::DeviceManager* manager);
    void handleMainButton(const std::string& caption);

    uint64_t currentStateSerial = 0;
    uint64_t lastStateSerial = 0;
    std::atomic<bool> closing{false};
    // The thread running the queued tasks (holding uiTaskMutex), none otherwise.
    std::atomic<std::thread::id> taskRunner{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainComponent)
};
