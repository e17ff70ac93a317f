#pragma once

// Receives the Bluetooth download's progress and result. Both calls arrive on the vendor library's
// thread: anything for the user interface must be handed to the message thread.
class KXBLEDeviceEventListener
{
public:
    // Unregisters the listener if it is the current one, so late vendor events find no dangling pointer.
    virtual ~KXBLEDeviceEventListener();

    virtual void onProgress(int value) = 0;
    // The download has completed with this result (0 = success).
    virtual void onResult(int result) = 0;
};
