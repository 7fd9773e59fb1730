#pragma once

#include <cstddef>
#include <cstdint>

// The bytes of a download as a clip's kit file reads them while they arrive.
class IWWWStream
{
public:
    virtual ~IWWWStream() = default;
    virtual bool IsDone() = 0;
    // The partial data stays put between the lock and the unlock.
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // The whole download's size as far as it can be told; 0 when it cannot.
    virtual uint64_t GetEstimatedSize() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetPartialSize() = 0;
};
