/*
 * Drives the texture upload manager through whole time slices, with file reads replaced by a list
 * the tests complete by hand. A request is acquired, filled in and submitted for a ticket; one
 * slice issues its read, the test marks that read done or failed, and a later slice uploads it and
 * completes the ticket. TimeSlice takes a time budget and a ring buffer size in megabytes. A
 * recording device keeps the graphics calls as text for comparison.
 */
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Reads that complete only when a test says so.
std::vector<AsyncReadCommand*> gReads;

// Stands in for the real read function. It keeps a pointer to the command so that the test can
// finish it between slices.
void RecordRead(AsyncReadCommand& command)
{
    command.status.store(AsyncReadCommand::kQueued);
    gReads.push_back(&command);
}

void CompleteRead(AsyncReadCommand& command, uint8_t fill)
{
    // The data goes in before the status changes, because the status is what tells the manager
    // that the buffer may be used.
    std::memset(command.buffer, fill, command.size);
    command.status.store(AsyncReadCommand::kDone);
}

class AsyncUploadTests : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list is global and outlives each test's manager, so pointers left by an earlier test
        // have to be dropped.
        gReads.clear();
        manager.SetReadFunction(&RecordRead);
    }

    AsyncUploadManager::Request* NewRequest(uint32_t bytes, int32_t dimension = 2, const char* name = "")
    {
        AsyncUploadManager::Request* request = AcquireAsyncUploadRequest(manager);
        // The id follows the number of reads issued so far. Requests made before the first slice
        // therefore have texture 100, the id the expected call strings contain.
        request->texture = TextureID{100 + uint32_t(gReads.size())};
        request->width = 16;
        request->height = 16;
        request->dataSize = bytes;
        // The texture dimension shares the flags word with the low bit and selects the upload
        // call: 2 leads to UploadTexture2D and 4 to UploadTextureCube.
        request->flags = 1 | (uint32_t(dimension) << AsyncUploadManager::kDimensionShift);
        request->path = "/data/sharedassets0.resource";
        request->offset = 4096;
        request->textureName = name;
        return request;
    }

    RecordingGfxDevice device;
    AsyncUploadManager manager;
};

TEST_F(AsyncUploadTests, AZeroSliceReadsButUploadsNothing)
{
    AsyncUploadManager::Request* request = NewRequest(1024, 2, "Logo");
    const uint32_t ticket = SubmitAsyncUploadRequest(manager, request);
    manager.TimeSlice(device, 0, 4);
    ASSERT_EQ(gReads.size(), 1u) << "the read is issued even in a zero slice";
    EXPECT_EQ(gReads[0]->size, 1024u);
    EXPECT_EQ(gReads[0]->offset, 4096u);
    EXPECT_EQ(manager.GetRingCapacity(), 4u * 1048576u);
    CompleteRead(*gReads[0], 0x5A);

    // The read is finished, but a zero budget leaves no time to upload, so the request stays
    // pending.
    manager.TimeSlice(device, 0, 4);
    EXPECT_TRUE(device.CallsStartingWith("UploadTexture2D").empty());
    EXPECT_FALSE(IsAsyncUploadDone(request, ticket));

    manager.TimeSlice(device, 50, 4);
    EXPECT_EQ(device.CallsStartingWith("UploadTexture2D"),
              (std::vector<std::string>{"UploadTexture2D(100, 2, 1024, 16, 16, 0, 1, 0, 0, 0, 90)"}));
    EXPECT_EQ(device.CallsStartingWith("SetTextureName"), (std::vector<std::string>{"SetTextureName(100, Logo)"}));
    EXPECT_TRUE(IsAsyncUploadDone(request, ticket));

    // Nothing left: the ring buffer goes.
    manager.TimeSlice(device, 2, 4);
    EXPECT_EQ(manager.GetRingCapacity(), 0u);
}

TEST_F(AsyncUploadTests, WithNothingSubmittedNoRingBufferExists)
{
    manager.TimeSlice(device, 2, 4);
    EXPECT_EQ(manager.GetRingCapacity(), 0u);
    EXPECT_TRUE(gReads.empty());
}

// The first slice creates the ring at the configured 2 MB and issues no read. The next one
// replaces it with 4 MB and issues the read at once, which is why reads are checked after both
// slices.
TEST_F(AsyncUploadTests, ARequestLargerThanTheSettingGrowsTheRingOneSliceLater)
{
    constexpr uint32_t kMB = 1048576;
    AsyncUploadManager::Request* request = NewRequest(3 * kMB);
    const uint32_t ticket = SubmitAsyncUploadRequest(manager, request);
    manager.TimeSlice(device, 2, 2);
    EXPECT_EQ(manager.GetRingCapacity(), 2 * kMB);
    EXPECT_TRUE(gReads.empty()) << "3 MB cannot be read into 2 MB";

    manager.TimeSlice(device, 2, 2);
    EXPECT_EQ(manager.GetRingCapacity(), 4 * kMB);
    ASSERT_EQ(gReads.size(), 1u);
    EXPECT_EQ(gReads[0]->size, 3 * kMB);
    CompleteRead(*gReads[0], 1);
    manager.TimeSlice(device, 50, 2);
    EXPECT_TRUE(IsAsyncUploadDone(request, ticket));
    // The peak records the grown size, not the 2 MB setting that was passed in.
    EXPECT_EQ(manager.GetPeakRingSize(), 4 * kMB);
}

// A request exactly as large as the ring could never be reserved in it: the ring
// grows past it instead of stalling the request for good.
TEST_F(AsyncUploadTests, ARequestAsLargeAsTheRingStillGetsRead)
{
    constexpr uint32_t kMB = 1048576;
    AsyncUploadManager::Request* request = NewRequest(2 * kMB);
    const uint32_t ticket = SubmitAsyncUploadRequest(manager, request);
    manager.TimeSlice(device, 2, 2);
    EXPECT_TRUE(gReads.empty());
    // The size is equal to the setting here, yet the ring still goes to 4 MB before the read is
    // issued.
    manager.TimeSlice(device, 2, 2);
    EXPECT_EQ(manager.GetRingCapacity(), 4 * kMB);
    ASSERT_EQ(gReads.size(), 1u);
    CompleteRead(*gReads[0], 1);
    manager.TimeSlice(device, 50, 2);
    EXPECT_TRUE(IsAsyncUploadDone(request, ticket));
}

// A failure has to complete the ticket as well, or a caller waiting on it would never finish. The
// message names both the texture and its file.
TEST_F(AsyncUploadTests, AFailedReadCompletesTheRequestWithoutAnUpload)
{
    AsyncUploadManager::Request* request = NewRequest(64, 2, "Portrait");
    const uint32_t ticket = SubmitAsyncUploadRequest(manager, request);
    manager.TimeSlice(device, 2, 1);
    ASSERT_EQ(gReads.size(), 1u);
    gReads[0]->status.store(AsyncReadCommand::kFailed);

    ConsoleCapture console;
    manager.TimeSlice(device, 2, 1);
    EXPECT_EQ(console.Text(), "async texture load: failed to load Portrait from /data/sharedassets0.resource\n");
    EXPECT_TRUE(IsAsyncUploadDone(request, ticket));
    EXPECT_TRUE(device.CallsStartingWith("UploadTexture2D").empty());
}

TEST_F(AsyncUploadTests, UploadsKeepTheOrderOfTheirReadsAndOtherDimensionsFail)
{
    AsyncUploadManager::Request* cube = NewRequest(600, 4);
    AsyncUploadManager::Request* volume = NewRequest(32, 3);
    SubmitAsyncUploadRequest(manager, cube);
    const uint32_t volumeTicket = SubmitAsyncUploadRequest(manager, volume);
    manager.TimeSlice(device, 2, 1);
    ASSERT_EQ(gReads.size(), 2u);
    // Reads are recorded in submission order, so index 1 is the volume and index 0 the cube.
    CompleteRead(*gReads[1], 2); // the later read finishes first: it waits for the earlier
    manager.TimeSlice(device, 50, 1);
    EXPECT_TRUE(device.CallsStartingWith("Upload").empty());
    CompleteRead(*gReads[0], 3);

    LogCapture log;
    // One slice now handles both: the cube is uploaded, and the volume behind it logs an error
    // because dimension 3 is not supported. The volume's ticket still completes.
    manager.TimeSlice(device, 50, 1);
    EXPECT_EQ(device.CallsStartingWith("UploadTextureCube"),
              (std::vector<std::string>{"UploadTextureCube(100, 600, 600, 16, 0, 1, 0, 0)"}));
    EXPECT_EQ(log.CountContaining("AsyncResourceUpload failed."), 1u);
    EXPECT_TRUE(IsAsyncUploadDone(volume, volumeTicket));
}

TEST_F(AsyncUploadTests, SyncOnACompletedRequestRunsNoSlice)
{
    AsyncUploadManager::Request* request = NewRequest(16);
    const uint32_t ticket = SubmitAsyncUploadRequest(manager, request);
    // This is not the ticket the submission returned, and Sync treats it as already finished. Had
    // it run a slice, the pending request would have issued its read.
    manager.Sync(device, request, ticket + 7, 1);
    EXPECT_TRUE(gReads.empty());
}

TEST_F(AsyncUploadTests, RingReservationsWrapAndRelease)
{
    AsyncUploadRingBuffer ring;
    ring.Allocate(64);
    uint32_t offset = 0;
    ASSERT_TRUE(ring.Reserve(40, &offset));
    EXPECT_EQ(offset, 0u);
    ASSERT_TRUE(ring.Reserve(16, &offset));
    EXPECT_EQ(offset, 40u);
    EXPECT_FALSE(ring.Reserve(16, &offset)) << "8 bytes to the end and the start still in use";
    // Releases give a size and no offset, and free the oldest reservation first. This one frees
    // bytes 0 to 39.
    ring.Release(40);
    ASSERT_TRUE(ring.Reserve(16, &offset));
    EXPECT_EQ(offset, 0u) << "the writer wraps to the start";
    // The writer stands at 16 and the oldest data still in use starts at 40, which leaves 24
    // bytes.
    EXPECT_FALSE(ring.Reserve(32, &offset));
    ring.Release(16);
    // Reservations and releases now both total 72 bytes. The 8 bytes skipped at the end when the
    // writer wrapped are not released by the caller; the ring accounts for them itself.
    ring.Release(16);
    ASSERT_TRUE(ring.Reserve(64, &offset)) << "an empty ring restarts at the beginning";
    EXPECT_EQ(offset, 0u);
}
} // namespace
