#pragma once

#include <future>

// Waits until a state's worker has finished. On the message thread the wait keeps running the calls
// that workers hand to the message thread (listing and opening MIDI ports): a worker in the middle of
// a rescan or a connect needs them, and would otherwise wait for the waiting message thread for ever.
// An empty (never started) future returns at once.
void waitForStateWorker(std::future<void>& worker);
