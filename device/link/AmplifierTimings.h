#pragma once

#include <cstdint>

// The amplifier's timings, for the device link and the flows alike: every wait for it, pause it needs
// and bound on how long it may take. All go through the clock (Clock.h).
namespace kx::timing
{
// A framed request's wait for its answer; longer means the amplifier did not hear it.
inline constexpr int32_t replyWaitMs = 3000;

// One wait for a bootloader answer; an unrelated message on the slot starts a new one.
inline constexpr int32_t bootloaderAnswerWaitMs = 3000;
// However many unrelated messages keep restarting it, one exchange waits at most this many waits' worth
// of time for its answer (30 s with the 3000-ms wait). An amplifier answers within one wait of the
// request, so only a device that never stops sending other messages reaches this bound.
inline constexpr int32_t bootloaderAnswerWaitLimit = 10;

// How long the discovery scan listens after probing one port: the amplifier answers well within it.
inline constexpr int probeWaitMs = 1000;
// How often the device manager looks for amplifiers plugged in or out.
inline constexpr int pollIntervalMs = 2000;

// After the status change into firmware-update mode or back the amplifier restarts: its ports are
// closed and it is given this long before they are opened again.
inline constexpr int restartPauseMs = 5000;
// The amplifier's time to enter its Bluetooth-update mode before its ports are released for the
// vendor library's download.
inline constexpr int bluetoothModePauseMs = 3000;
// The amplifier's time between the Bluetooth module's factory reset and the main controller's.
inline constexpr int factoryResetPauseMs = 1000;

// After its Bluetooth update the amplifier leaves USB and comes back: it is looked for after each
// check of this length while less than the limit has been waited (17 checks, 68 s).
inline constexpr int returnCheckMs = 4000;
inline constexpr int returnLimitMs = 65000;

// The vendor library's Bluetooth-module download: the module is given this long to report it is
// ready after its restart, then the download's end is polled this often, for at most the limit.
inline constexpr int moduleReadyWaitMs = 3000;
inline constexpr int downloadPollMs = 500;
inline constexpr int downloadLimitMs = 30000;
} // namespace kx::timing
