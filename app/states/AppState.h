#pragma once

class StateHost;

// One screen state of the updater. The main component holds exactly one; it makes a new state
// current, deletes the old one and then calls enter once, on the message thread.
class AppState
{
public:
    AppState() = default;
    // A state that runs a worker waits here until the worker has finished.
    virtual ~AppState() = default;

    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Shows the state's screen through UI tasks and starts its work.
    virtual void enter(StateHost* mainComponent) = 0;
};
