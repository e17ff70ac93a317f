#pragma once

#include <cstdint>

// The one table of session error codes, kept in KXDeviceSession::error and returned by the request
// helpers. Code 9 is not used.
enum class SessionError : int32_t
{
    None = 0,
    NoReply = 1,
    WrongReplyCommand = 2,
    WrongReplyOperation = 3,
    ChunkIdMismatch = 4,
    ChunkOutOfOrder = 5,
    ChunkSumMismatch = 6,
    ReplySizeMismatch = 7,
    NoDevice = 8,
    NoReplySlot = 10,
    FwStatusQueryFailed = 11,
    FwStatusChangeFailed = 12,
    UpdateRefused = 13,
    FwInfoFailed = 14,
    FirmwareFileUnreadable = 15,
    FlashWriteFailed = 16,
    InvalidRequest = 17,
    ReplyUnpackFailed = 18
};
