#pragma once

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Runtime/GfxDeviceThreaded/ThreadableRecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// A translation along x, which the recording device's log shows.
inline Matrix4x4f Translated(float x)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[12] = x;
    return matrix;
}

// The commands of the stream that the client itself never writes: geometry jobs
// and dynamic batching run from their own producers, invalid-state recovery,
// the display switch and async uploads come from other producers, and the
// stream switch and return belong to another producer's ring. A test plays
// each of them from a stream; every other command of the numbering is written
// by some operation of the client's command table.
inline constexpr std::array<uint32_t, 13> kCommandsOfOtherProducers = {
    kGfxCmdEndAllGeometryJobs,      kGfxCmdEndGeometryJob,       kGfxCmdScheduleGeometryJobs,
    kGfxCmdScheduleDynamicVBOGeometryJobs, kGfxCmdBeginDynamicBatching, kGfxCmdDynamicBatchMesh,
    kGfxCmdEndDynamicBatching,      kGfxCmdHandleInvalidState,   kGfxCmdSetActiveDisplay,
    kGfxCmdAsyncResourceUploadTimeSlice, kGfxCmdSyncAsyncResourceUpload, kGfxCmdSwitchStream,
    kGfxCmdReturnStream};

inline bool IsCommandOfOtherProducers(uint32_t id)
{
    return std::find(kCommandsOfOtherProducers.begin(), kCommandsOfOtherProducers.end(), id) !=
           kCommandsOfOtherProducers.end();
}

// The commands workers performed while it observes, by offset from the first id.
class PerformedCommands
{
public:
    PerformedCommands()
    {
        for (std::atomic<bool>& performed : s_Performed)
            performed.store(false);
        GfxDeviceWorker::SetCommandObserver(&Record);
    }
    ~PerformedCommands() { GfxDeviceWorker::SetCommandObserver(nullptr); }
    PerformedCommands(const PerformedCommands&) = delete;
    PerformedCommands& operator=(const PerformedCommands&) = delete;

    bool Contains(uint32_t id) const { return s_Performed[id - kGfxCommandFirst].load(); }

private:
    static void Record(uint32_t command) { s_Performed[command - kGfxCommandFirst].store(true); }
    static inline std::array<std::atomic<bool>, kGfxCommandCount> s_Performed{};
};

// A client in front of a recording device (the Metal renderer's slot), threaded
// or not, and the device's log once the worker has caught up.
class RecordingClientFixture : public testing::Test
{
protected:
    void SetUp() override { SetRealGfxDeviceFactory(&MakeRecordingDevice); }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        m_Client.reset();
        SetRealGfxDeviceFactory(nullptr);
        SetClientGfxDeviceFactory(nullptr);
    }

    // The client is the current device, as display lists find it there.
    GfxDeviceClient& MakeClient(bool threaded)
    {
        SetGfxDevice(nullptr);
        m_Client.reset();
        m_Client.reset(GfxDeviceClient::Create(kGfxRendererMetal, threaded));
        SetGfxDevice(m_Client.get());
        return *m_Client;
    }
    ThreadableRecordingDevice& Real() { return *static_cast<ThreadableRecordingDevice*>(m_Client->GetRealDevice()); }
    // The device's log once the worker has caught up, without the synchronising calls.
    std::vector<std::string> Calls()
    {
        m_Client->FinishRendering();
        std::vector<std::string> calls = Real().calls;
        std::erase(calls, "FinishRendering()");
        return calls;
    }

    // Where two logs part, for a failure message.
    static std::string FirstDifference(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
    {
        const size_t common = std::min(actual.size(), expected.size());
        for (size_t i = 0; i < common; ++i)
            if (actual[i] != expected[i])
                return "call " + std::to_string(i) + ": " + actual[i] + " instead of " + expected[i];
        return actual.size() == expected.size()
                   ? std::string("none")
                   : "lengths " + std::to_string(actual.size()) + " and " + std::to_string(expected.size());
    }

    struct Deleter
    {
        void operator()(GfxDeviceClient* client) const { DeleteWithLabel(client, kMemGfxDevice); }
    };
    std::unique_ptr<GfxDeviceClient, Deleter> m_Client;

private:
    static GfxDevice* MakeRecordingDevice(int32_t renderer, uint32_t)
    {
        return renderer == kGfxRendererMetal ? NewWithLabel<ThreadableRecordingDevice>(kMemGfxDevice) : nullptr;
    }
};
