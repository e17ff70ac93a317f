#pragma once

#include "device/catalogue/RequestOperation.h"
#include "device/sessions/KXDeviceSession.h"

#include <cstdint>
#include <vector>

// The common ground of the operation catalogue's sessions. The rows live by subject:
//   DspSessions.h           01/04, 02/04, 01/06, 01/15, 02/15
//   PresetSessions.h        program change, 01/38, 02/10, 01/3D, 01/3F
//   TextSessions.h          01/11, 01/17, 01/23, 02/23
//   SetWavInfoSession.h     01/29
//   ValueSessions.h         01/19, 01/22, 01/2C, 01/31-01/33, 01/39, 01/50-01/52, 01/60-01/62,
//                           02/16, 02/19-02/21, 02/24, 02/28, 02/32, 02/3C, 02/3E
//   RecordListSessions.h    01|02|06 with 02, 03, 05, 18
//   PresetTransferSessions.h 01/01, 02/01, 01/2D
//   GetFwStatusSession.h    the bootloader status on the default slot
//   CatalogueFrames.h       request frames without a device
class CatalogueSession : public KXDeviceSession
{
protected:
    kx::RequestOperation operation(uint8_t subCommand) const { return {subCommand, replyTimeoutMs}; }

    // Keeps a helper's code in error when it is a failure; true on success.
    bool finish(int32_t code)
    {
        if (code != kx::code(SessionError::None))
            error = code;
        return code == kx::code(SessionError::None);
    }
};

// A catalogue row that builds its own payload: one frame out, one answer back, whose command must be
// answerCommand and whose sub-command must be the request's (codes 1, 2, 3).
class RawRequestSession : public CatalogueSession
{
protected:
    RawRequestSession(uint8_t command, uint8_t subCommand, uint8_t answerCommand)
        : command(command), subCommand(subCommand), answerCommand(answerCommand)
    {
    }

    // The request payload; false refuses the request (17) before anything is sent.
    virtual bool buildPayload(std::vector<uint8_t>& payload)
    {
        payload.clear();
        return true;
    }

    // Rows with results take them from the answer's payload here and return 0, or a failure code.
    virtual bool readsAnswer() const { return false; }
    virtual int32_t storeAnswer(const std::vector<uint8_t>&) { return kx::code(SessionError::None); }

    bool execute(KXDevice* device, int32_t slot) override;

    const uint8_t command;
    const uint8_t subCommand;
    const uint8_t answerCommand;
};

// A 01 row, acknowledged by 04 with its sub-command.
class RawSetSession : public RawRequestSession
{
protected:
    explicit RawSetSession(uint8_t subCommand)
        : RawRequestSession(kx::setCommand, subCommand, kx::setAnswerCommand)
    {
    }
};

// A 02 row whose results are numbers read from the answer's payload; missing bytes read as 0.
class RawGetSession : public RawRequestSession
{
protected:
    explicit RawGetSession(uint8_t subCommand)
        : RawRequestSession(kx::getCommand, subCommand, kx::getAnswerCommand)
    {
    }

    bool readsAnswer() const override { return true; }

    // The answer's payload in a zeroed buffer of the payload buffer's size.
    static std::vector<uint8_t> zeroPadded(const std::vector<uint8_t>& payload);
};
