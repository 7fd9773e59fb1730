/*
 * Moves procedural material work between the main thread and one processing thread by handing over
 * whole vectors of messages. Requests gather in m_RequestQueue; Update swaps them into
 * m_BatchQueue when the processing thread is idle, and that thread links or generates and answers
 * through m_ResultQueue, which has a small lock of its own. A later Update handles the answers and
 * uploads the finished images. States travel as private copies and materials are named by instance
 * ID, so a material can disappear while its work is under way. Nothing advances unless Update
 * keeps being called on the main thread.
 */
#include "Runtime/ProceduralTextures/SubstanceSystem.h"

#include "External/Platform/SystemInfo.h"
#include "External/ProceduralKit/ProceduralKit.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/ProceduralTextures/SubstanceLink.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageBlitting.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

#include <algorithm>
#include <cstring>

using namespace ProceduralKit;

namespace
{
// Null for ID 0 and for an object of another type. Messages carry IDs and can outlive their
// material, so callers test the result.
ProceduralMaterial* FindMaterial(int32_t instanceID)
{
    return instanceID ? dynamic_cast<ProceduralMaterial*>(GetInstanceIDMap().Find(instanceID)) : nullptr;
}

bool IsPlayLoadingNothing(int32_t mode)
{
    return GetPlayModeFlag() && (mode == kSubstanceLoadNothing || mode == kSubstanceLoadNothingCached);
}

// Queues release their storage once they held many messages.
void EmptyQueue(std::vector<SubstanceMessage>& queue)
{
    // The size has to be read before the clear. A queue that held 32 messages keeps its storage
    // for the next swap, one that held 33 gives it back.
    const bool large = queue.size() > 32;
    queue.clear();
    if (large)
        queue.shrink_to_fit();
}
} // namespace

SubstanceSystem* GetProceduralSubstanceSystem()
{
    return dynamic_cast<SubstanceSystem*>(GetSubstanceSystem());
}

// ---- Creation ----
SubstanceSystem::SubstanceSystem() : m_MainThread(CurrentThreadID())
{
    // The constructing thread is recorded as the main thread, and later thread checks compare
    // against it, so construction has to happen there. The engine hands the user pointer back to
    // the static callbacks, which cast it to reach this object.
    EngineCallbacks callbacks;
    callbacks.user = this;
    callbacks.allocate = &SubstanceSystem::OnEngineAllocate;
    callbacks.deliver = &SubstanceSystem::OnEngineDeliver;
    callbacks.requestImage = &SubstanceSystem::OnEngineRequestImage;
    if (EngineContextCreate(&m_EngineContext, callbacks) != 0)
        m_EngineContext = nullptr;
    m_ProcessorCount = GetCPUCount();
}

// The thread is joined first, so the queues can then be walked without the lock. Messages that
// were never handled still own their state, image or engine handle, and these are released here.
// The context goes last, after the queued handles.
SubstanceSystem::~SubstanceSystem()
{
    StopProcessingThread();
    for (auto& [material, outputs] : m_ReadyOutputs)
        for (ReadyOutput& output : outputs)
            FreeSubstanceOutputImage(output.image);
    for (std::vector<SubstanceMessage>* queue : {&m_RequestQueue, &m_BatchQueue, &m_ResultQueue})
        for (SubstanceMessage& message : *queue)
        {
            DestroyState(message.state);
            FreeSubstanceOutputImage(message.image);
            if (message.kind == kSubstanceMessageReleaseHandle)
                EngineHandleRelease(message.engineHandle);
        }
    for (ProceduralMaterialState* state : m_LinkList)
        DestroyState(state);
    if (m_EngineContext)
        EngineContextRelease(m_EngineContext);
}

void SubstanceSystem::StartProcessingThread()
{
    // The exchange makes a second call do nothing while the thread runs.
    if (m_ProcessingThreadRuns.exchange(true))
        return;
    // Cleared before the thread exists; with a stop flag left over from an earlier run the new
    // thread would return at its first wake-up.
    m_StopRequested = false;
    m_ProcessingThread = std::thread([this] { ProcessingThreadMain(); });
}

void SubstanceSystem::StopProcessingThread()
{
    if (!m_ProcessingThreadRuns.exchange(false))
        return;
    // Set before both signals, so whichever wait ends finds the flag already raised.
    m_StopRequested = true;
    m_WakeSemaphore.Signal();
    m_LockSemaphore.Signal(); // a thread waiting for a texture input gives up
    m_ProcessingThread.join();
}

void SubstanceSystem::ProcessingThreadMain()
{
    for (;;)
    {
        m_WakeSemaphore.Wait();
        // Tested before the batch is touched: messages handed over but not started stay in
        // m_BatchQueue, where the destructor releases what they own.
        if (m_StopRequested.load())
            return;
        ProcessMessages(m_BatchQueue);
        // Gives m_BatchQueue back to the main thread. The release store pairs with the exchange in
        // Update, so the emptied vector is visible there before it is swapped again.
        m_ProcessingBusy.store(0, std::memory_order_release);
    }
}

// ---- Posting ----
void SubstanceSystem::PostToRequestQueue(SubstanceMessage message)
{
    // The request queue has no lock, so it may be filled from the main thread only. The count
    // rises before the push and falls after the handler has run, which keeps IsProcessing true for
    // a message that is being handled.
    m_QueuedMessages.fetch_add(1);
    m_RequestQueue.push_back(std::move(message));
}

void SubstanceSystem::PostRequest(SubstanceMessage message)
{
    PostToRequestQueue(std::move(message));
}

// Takes the lock by moving m_ResultLock from 0 to 1, sleeping between attempts. It is not
// recursive: a thread that already holds it would wait for itself, so PostToResultQueue must not
// be called with the lock held.
void SubstanceSystem::AcquireResultLock()
{
    for (;;)
    {
        int32_t expected = 0;
        if (m_ResultLock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            return;
        m_LockWaiter.store(1);
        // Checked again after announcing the wait: a release in between saw no waiter.
        expected = 0;
        if (m_ResultLock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
            return;
        // The semaphore also serves texture-input requests: a wake-up only means "look again".
        m_LockSemaphore.Wait();
    }
}

void SubstanceSystem::ReleaseResultLock()
{
    // The lock is freed before the waiter flag is read. In the other order a thread could announce
    // its wait after the read, still find the lock taken and sleep without a signal.
    m_ResultLock.store(0, std::memory_order_release);
    if (m_LockWaiter.exchange(0))
        m_LockSemaphore.Signal();
}

void SubstanceSystem::PostToResultQueue(SubstanceMessage message)
{
    AcquireResultLock();
    m_QueuedMessages.fetch_add(1);
    m_ResultQueue.push_back(std::move(message));
    ReleaseResultLock();
}

void SubstanceSystem::ReportError(const std::string& text, int32_t materialID, uint32_t code)
{
    // Errors travel as messages, so the material's name is looked up when the main thread handles
    // them.
    SubstanceMessage message;
    message.kind = kSubstanceMessageError;
    message.materialID = materialID;
    message.code = code;
    message.text = text;
    PostToResultQueue(std::move(message));
}

void SubstanceSystem::PostOutputReady(int32_t materialID, int32_t textureID, const SubstanceOutputImage& image)
{
    SubstanceMessage message;
    message.kind = kSubstanceMessageOutputReady;
    message.materialID = materialID;
    message.textureID = textureID;
    message.image = image;
    PostToResultQueue(std::move(message));
}

// ---- States ----
ProceduralMaterialState* SubstanceSystem::CopyMaterialState(ProceduralMaterial& material)
{
    // The copy lets the processing thread work while the main thread goes on changing the
    // material. It belongs to the message that carries it and must end in DestroyState, which
    // frees under the same memory label.
    ProceduralMaterialState* state = NewWithLabel<ProceduralMaterialState>(kMemSubstance);
    state->CopyFromMaterial(material);
    return state;
}

void SubstanceSystem::DestroyState(ProceduralMaterialState* state)
{
    DeleteWithLabel(state, kMemSubstance);
}

// ---- Requests from materials (main thread) ----
void SubstanceSystem::QueueSubstance(ProceduralMaterial& material, bool release)
{
    if (material.GetFlags() & kSubstanceFailed)
        return;
    material.CheckNotFrozen("QueueSubstance");
    EngineHandle* handle = material.GetEngineHandle();
    if (!handle)
    {
        // The explicit mark travels with the copied state. LinkPendingMaterials reads it to
        // generate a material that its loading mode would otherwise leave linked but not
        // generated.
        if (IsPlayLoadingNothing(material.GetLoadingMode()))
            material.Flags() |= kSubstanceExplicitRequest;
        // Failed materials and existing handles are ruled out by now, so true means that a link
        // request is already queued. This call adds no work of its own and gives back its share of
        // the pending count, except for bake-and-discard materials in play mode.
        if (QueueLink(material) &&
            !(GetPlayModeFlag() && material.GetLoadingMode() == kSubstanceBakeAndDiscard))
            material.ChangePendingGenerations(-1);
        return;
    }
    if (release)
    {
        std::set<int32_t> users;
        {
            // The set is copied so that the lock is not held while the input images of every
            // material sharing the handle are freed.
            std::lock_guard<std::mutex> lock(m_HandleMaterialsMutex);
            users = m_HandleMaterials[handle];
        }
        for (int32_t id : users)
            if (ProceduralMaterial* user = FindMaterial(id))
                FreeInputImages(user->GetState());
        // The budget belongs to the linked data, not to one material, so a single queued release
        // is enough for all materials that share it.
        for (const SubstanceMessage& message : m_RequestQueue)
            if (message.kind == kSubstanceMessageReleaseState && message.state->linkedData == material.GetState().linkedData)
                return;
        SubstanceMessage message;
        message.kind = kSubstanceMessageReleaseState;
        message.state = CopyMaterialState(material);
        PostToRequestQueue(std::move(message));
        return;
    }
    // Only requests not yet handed over are searched. A generation already in m_BatchQueue keeps
    // its old values, and a new one is queued behind it.
    for (SubstanceMessage& message : m_RequestQueue)
        if (message.kind == kSubstanceMessageGenerate && message.state->instanceID == material.GetInstanceID())
        {
            // One queued generation takes the newer values.
            message.state->CopyFromMaterial(material);
            material.ChangePendingGenerations(-1);
            return;
        }
    SubstanceMessage message;
    message.kind = kSubstanceMessageGenerate;
    message.state = CopyMaterialState(material);
    PostToRequestQueue(std::move(message));
}

bool SubstanceSystem::QueueLink(ProceduralMaterial& material)
{
    // False covers two cases: nothing to link, or a request newly queued. True is kept for a
    // request that was already waiting, which is what QueueSubstance needs to know.
    if ((material.GetFlags() & kSubstanceFailed) || material.GetEngineHandle())
        return false;
    for (const SubstanceMessage& message : m_RequestQueue)
        if (message.kind == kSubstanceMessageAddToLinkList && message.state->instanceID == material.GetInstanceID())
            return true;
    SubstanceMessage message;
    message.kind = kSubstanceMessageAddToLinkList;
    message.state = CopyMaterialState(material);
    PostToRequestQueue(std::move(message));
    // Update turns any number of these into one link message, so materials requested together are
    // linked as one batch.
    m_LinkRequests.fetch_add(1);
    return false;
}

void SubstanceSystem::SetInputValue(ProceduralMaterial& material, SubstanceInput& input, const SubstanceValue& value)
{
    if (material.GetFlags() & kSubstanceFailed)
        return;
    material.SetInputValue(input, value);
}

void SubstanceSystem::AddAnimatedMaterial(ProceduralMaterial& material)
{
    if (!(material.GetFlags() & kSubstanceAnimated))
        return;
    const int32_t id = material.GetInstanceID();
    if (std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), id) == m_AnimatedMaterials.end())
        m_AnimatedMaterials.push_back(id);
}

void SubstanceSystem::RemoveAnimatedMaterial(int32_t materialID)
{
    auto found = std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), materialID);
    if (found != m_AnimatedMaterials.end())
        m_AnimatedMaterials.erase(found);
}

void SubstanceSystem::NotifyMaterialDestroyed(EngineHandle* handle, int32_t materialID)
{
    // Uses find, so an unknown handle does not gain an entry. An emptied set stays in the map
    // until ForgetLinkedData removes it.
    std::lock_guard<std::mutex> lock(m_HandleMaterialsMutex);
    auto found = m_HandleMaterials.find(handle);
    if (found != m_HandleMaterials.end())
        found->second.erase(materialID);
}

// ---- The per-frame step (main thread) ----
bool SubstanceSystem::IsProcessing() const
{
    // The three counters overlap: an output is counted in m_OutputsPending before its message
    // leaves m_QueuedMessages, and a fence is counted before its message is posted. Work passing
    // from one stage to the next therefore does not look finished in between.
    return m_QueuedMessages.load() > 0 || m_OutputsPending.load() > 0 || m_FencesPending.load() > 0;
}

void SubstanceSystem::Update(bool skipAnimation)
{
    // Posted before the swap below, so it follows the add-to-list messages it stands for. Three
    // materials queued since the last Update give three adds and then one link message. Requests
    // made while results are handled below are linked after the next Update.
    if (m_LinkRequests.exchange(0) > 0)
    {
        SubstanceMessage message;
        message.kind = kSubstanceMessageLinkPending;
        PostToRequestQueue(std::move(message));
    }
    int32_t expected = 0;
    // One attempt without waiting: if the processing thread holds the lock, the results are left
    // for the next Update and the frame is not held up.
    if (m_ResultLock.compare_exchange_strong(expected, 1, std::memory_order_acquire))
    {
        // Swapping into a local vector keeps the lock short and lets the processing thread post
        // new results while these are being handled.
        std::vector<SubstanceMessage> results;
        results.swap(m_ResultQueue);
        ReleaseResultLock();
        ProcessMessages(results);
    }
    expected = 0;
    // The busy flag decides who owns m_BatchQueue. Only the change from 0 to 1 permits the swap,
    // and the flag returns to 0 once the batch has been emptied. Results were handled first, so
    // requests they caused can leave in this same batch.
    if (!m_RequestQueue.empty() && m_ProcessingBusy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        m_RequestQueue.swap(m_BatchQueue);
        m_WakeSemaphore.Signal();
    }
    ServeTextureInputRequest();
    // Animation is held back while WaitForQueue runs, since new animated values could keep adding
    // requests to the queue being drained.
    if (!m_Waiting.load() && !skipAnimation)
        UpdateAnimatedMaterials();
    IntegrateReadyOutputs();
}

void SubstanceSystem::UpdateAnimatedMaterials()
{
    if (!GetPlayModeFlag())
        return;
    TimeManager* time = GetTimeManager();
    const float now = time ? float(time->GetCurTime()) : 0.0f;
    for (size_t i = 0; i < m_AnimatedMaterials.size();)
    {
        ProceduralMaterial* material = FindMaterial(m_AnimatedMaterials[i]);
        if (!material)
        {
            // The index stays put after the erase because the next ID has moved into this slot.
            m_AnimatedMaterials.erase(m_AnimatedMaterials.begin() + std::ptrdiff_t(i));
            continue;
        }
        material->UpdateAnimation(now);
        ++i;
    }
}

void SubstanceSystem::IntegrateReadyOutputs()
{
    // Limits materials, not textures: a material's collected outputs are all uploaded in the same
    // step.
    const size_t count = std::min(m_ReadyOutputs.size(), kMaxMaterialsPerUpdate);
    for (size_t n = 0; n < count; ++n)
    {
        auto entry = m_ReadyOutputs.begin();
        std::vector<ReadyOutput>& outputs = entry->second;
        if (ProceduralMaterial* material = FindMaterial(entry->first))
        {
            for (ReadyOutput& output : outputs)
            {
                // The texture may be gone even though its material still exists. The pending count
                // drops in both cases, otherwise IsProcessing would stay true.
                auto* texture = dynamic_cast<ProceduralTexture*>(GetInstanceIDMap().Find(output.textureID));
                if (texture)
                    texture->UploadGenerated(output.image);
                else
                    FreeSubstanceOutputImage(output.image);
                m_OutputsPending.fetch_sub(1);
            }
            // Clearing the flag together with the release gives up the user of the linked data
            // once, however many outputs arrive later.
            if (material->GetFlags() & kSubstanceLinked)
            {
                material->Flags() &= ~uint32_t(kSubstanceLinked);
                if (SubstanceLinkedData* linked = material->GetState().linkedData)
                    linked->ReleaseUser();
            }
            material->ChangePendingGenerations(-1);
        }
        else
        {
            // Without a material nothing is uploaded, but its outputs still leave the count: three
            // waiting outputs lower it by three at once.
            m_OutputsPending.fetch_sub(int32_t(outputs.size()));
        }
        for (ReadyOutput& output : outputs)
            FreeSubstanceOutputImage(output.image);
        m_ReadyOutputs.erase(entry);
    }
    // Posted when the last pending output has been dealt with. The processing thread waits on the
    // fence, so the main thread does not block, and m_FencesPending keeps IsProcessing true until
    // then. Without a device the fence is 0 and only the count is lowered.
    if (count > 0 && m_OutputsPending.load() == 0)
    {
        m_FencesPending.fetch_add(1);
        SubstanceMessage message;
        message.kind = kSubstanceMessageWaitFence;
        GfxDevice* device = FindGfxDevice();
        message.fence = device ? device->InsertCPUFence() : 0;
        PostToRequestQueue(std::move(message));
    }
}

void SubstanceSystem::WaitForQueue(SubstanceProgress* progress)
{
    // Returns when no message, output or fence is left. On the main thread it has to run Update
    // itself, because nothing else would hand over requests or take results; on another thread it
    // only sleeps and relies on the main thread.
    m_Waiting = true;
    int32_t c = m_LinkListLength.load();
    if (progress)
        progress->total += float(c);
    while (IsProcessing())
    {
        if (pthread_equal(CurrentThreadID(), m_MainThread))
            Update(false);
        if (progress)
        {
            const int32_t now = m_LinkListLength.load();
            // Progress follows the shrinking link list. With four states listed at the start and a
            // scale of 1, total grows by 4; when the list drops to 0, done grows by 4 and the
            // output reaches 1. A list that grows meanwhile moves done backwards, and a total of 0
            // reports 1.
            progress->done = std::min(progress->done + float(c - now), progress->total);
            c = now;
            if (progress->output)
                *progress->output = progress->total == 0 ? 1.0f : progress->done * progress->scale / progress->total;
        }
        ThreadSleep(0.001);
    }
    m_Waiting = false;
}

// ---- Texture inputs ----
void SubstanceSystem::ServeTextureInputRequest()
{
    int32_t expected = 1;
    if (!m_RequestFlag.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
        return;
    Image& image = *m_RequestImage;
    auto* texture = dynamic_cast<Texture2D*>(DereferenceInstanceID(m_RequestTextureID));
    if (texture && texture->ExtractImage(image, 2, true, 0))
    {
        if (texture->GetLightmapFormat() == 3)
            image.DecodeNormalMap();
        image.FlipY();
        m_LockSemaphore.Signal();
        return;
    }
    if (texture)
    {
        ProceduralMaterial* material = FindMaterial(m_RequestMaterialID);
        const char* name = material ? material->GetName() : "";
        const char* format = texture->GetTextureData() == nullptr
                                 ? "ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a reimport"
                                 : "ProceduralMaterial(%s): Texture input is compressed in undecompressable format, you "
                                   "should switch it to RAW, then reimport the material";
        ErrorString(Format(format, name), texture->GetInstanceID());
    }
    // With no readable texture the image is filled with opaque red, so the generation goes on with
    // a visible substitute. The signal is sent on this path as well, or the processing thread
    // would keep waiting.
    const ColorRGBA8 red = ConvertColorToRGBA8(ColorRGBAf{1, 0, 0, 1});
    uint32_t word = 0;
    std::memcpy(&word, &red, sizeof(word));
    ClearImage(image, word, kClearImageColor | kClearImageAlpha);
    m_LockSemaphore.Signal();
}

bool SubstanceSystem::RequestTextureInput(int32_t materialID, int32_t textureID, Image& destination)
{
    // The three fields are written before the release store of the flag, so the main thread reads
    // complete values once it sees 1. There is room for one request at a time. False means the
    // thread is being stopped.
    m_RequestMaterialID = materialID;
    m_RequestTextureID = textureID;
    m_RequestImage = &destination;
    m_RequestFlag.store(1, std::memory_order_release);
    // The semaphore also serves the result lock: only the flag says the request was served.
    while (m_RequestFlag.load(std::memory_order_acquire) != 0)
    {
        m_LockSemaphore.Wait();
        if (m_StopRequested.load())
            return false;
    }
    return true;
}

// ---- Kit callbacks (processing thread) ----
void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    // The allocation may fail: the error is logged and null goes back to the engine.
    void* memory = AllocateWithOptions(size, int(alignment), kMemSubstance, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (!memory)
        ErrorString(Format("Could not allocate %d bytes in OnMalloc (SubstanceSystem)", int32_t(size)));
    return memory;
}

void* SubstanceSystem::OnEngineAllocate(void*, size_t size, size_t alignment)
{
    return OnMalloc(size, alignment);
}

void SubstanceSystem::OnEngineDeliver(void* user, EngineHandle*, uint32_t uid, const OutputImage& delivered)
{
    auto* system = static_cast<SubstanceSystem*>(user);
    SubstanceOutputImage image;
    image.data = delivered.data;
    image.width = delivered.width;
    image.height = delivered.height;
    image.pixelFormat = delivered.pixelFormat;
    image.auxiliary = delivered.auxiliary;
    image.mipCount = delivered.mipCount;
    // Outputs are matched by the engine's uid but stored by texture instance ID. An image nobody
    // waits for is freed at once, and a second delivery for the same texture replaces the first,
    // whose image is freed before the slot is overwritten.
    auto pending = system->m_PendingOutputs.find(uid);
    if (pending == system->m_PendingOutputs.end())
    {
        FreeSubstanceOutputImage(image);
        return;
    }
    SubstanceOutputImage& slot = system->m_GeneratedOutputs[pending->second.instanceID];
    FreeSubstanceOutputImage(slot);
    slot = image;
}

bool SubstanceSystem::OnEngineRequestImage(void* user, EngineHandle*, ImageDescription& description)
{
    auto* system = static_cast<SubstanceSystem*>(user);
    ProceduralMaterialState* state = system->m_CurrentState;
    if (!state)
        return false;
    for (ProceduralInputImage& input : state->images)
    {
        if (input.textureID != description.textureID)
            continue;
        // An image already held by the state is reused, so the main thread is asked only the first
        // time an input is needed. The size falls back to 1 by 1 when the texture cannot be found.
        if (!input.image)
        {
            input.image = NewWithLabel<Image>(kMemSubstance);
            auto* texture = dynamic_cast<Texture*>(GetInstanceIDMap().Find(input.textureID));
            const int32_t width = texture ? std::max(texture->GetDataWidth(), 1) : 1;
            const int32_t height = texture ? std::max(texture->GetDataHeight(), 1) : 1;
            input.image->Reformat(width, height, kTexFormatRGBA32, true);
            if (!system->RequestTextureInput(state->instanceID, input.textureID, *input.image))
                return false;
        }
        description.width = uint32_t(input.image->width);
        description.height = uint32_t(input.image->height);
        description.pixels = input.image->pixels;
        return true;
    }
    return false;
}

void SubstanceSystem::TakeRestoredOutputs(SubstanceOutputMap& restored)
{
    // Handing in the generated map itself must change nothing; without this test its images would
    // be freed and the map cleared.
    if (&restored == &m_GeneratedOutputs)
        return;
    for (auto& [texture, image] : m_GeneratedOutputs)
        FreeSubstanceOutputImage(image);
    m_GeneratedOutputs = restored;
    // The remembered IDs let GenerateState mark the messages of these textures as restored.
    for (const auto& [texture, image] : restored)
        m_RestoredTextures.insert(texture);
    restored.clear(); // the images now belong to the generated map
}

// ---- Budgets ----
void SubstanceSystem::BuildResourceRecord(uint64_t budget, uint8_t record[120]) const
{
    std::memset(record, 0, 120);
    // Entries from byte 12 to 43 get 9 for the first "used" ones and 1 for the rest. With usage 2
    // and 8 processors, used is 4: bytes 12 to 15 hold 9 and 16 to 43 hold 1. One processor gives
    // 1 / 2 = 0, raised to 1. Any usage other than 1 or 2 leaves all 32 at 9.
    int32_t used = 32;
    if (m_ProcessorUsage == 2)
        used = std::max(1, m_ProcessorCount / 2);
    else if (m_ProcessorUsage == 1)
        used = 1;
    for (int32_t i = 0; i < 32; ++i)
        record[12 + i] = i < used ? 9 : 1;
    std::memcpy(record + 80, &budget, sizeof(budget));
}

void SubstanceSystem::ApplyMemoryBudget(SubstanceLinkedData* linked, bool large)
{
    if (!linked || !linked->engineHandle)
        return;
    // Each linked data has two levels, one for while it is current and one for when it is not.
    // Only for the first is a budget of 1 replaced, by 0x4000000 bytes, which is 64 MiB.
    uint64_t budget = GetSubstanceBudgetBytes(large ? linked->budgetLevel : linked->secondBudgetLevel);
    if (large && budget == 1)
        budget = 0x4000000;
    uint8_t record[kResourceRecordSize];
    BuildResourceRecord(budget, record);
    if (EngineSetMemoryBudget(linked->engineHandle, 0, record, nullptr, 0) != 0)
        ErrorString("Failed to set substance memory budget");
    // The new budget is followed by a compute call to put it into effect. A failure of either call
    // is logged and does not stop the caller.
    if (EngineCompute(linked->engineHandle, 0) != 0)
        ErrorString("Failed to update substance memory budget");
}

void SubstanceSystem::MakeLinkedDataCurrent(SubstanceLinkedData* linked)
{
    // The previous owner is cut back before the new one grows, so the two do not hold the large
    // budget together. When both share one engine handle the cut is skipped, as the next call sets
    // that handle anyway.
    SubstanceLinkedData* owner = m_BudgetOwner.exchange(nullptr);
    if (owner && owner->engineHandle != linked->engineHandle)
        ApplyMemoryBudget(owner, false);
    ApplyMemoryBudget(linked, true);
    m_BudgetOwner.store(linked);
}

void SubstanceSystem::ForgetLinkedData(SubstanceLinkedData* linked)
{
    {
        std::lock_guard<std::mutex> lock(m_HandleMaterialsMutex);
        m_HandleMaterials.erase(linked->engineHandle);
    }
    // The owner is cleared only if it is this record; another current owner is left alone. This
    // has to happen before the record is freed, or MakeLinkedDataCurrent would read it later as
    // the previous owner.
    SubstanceLinkedData* expected = linked;
    m_BudgetOwner.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::ReleaseEngineHandle(EngineHandle* handle)
{
    // The processing thread may be using the handle: it is released there, in order.
    if (pthread_equal(CurrentThreadID(), m_MainThread) && m_ProcessingBusy.load() != 0)
    {
        SubstanceMessage message;
        message.kind = kSubstanceMessageReleaseHandle;
        message.engineHandle = handle;
        PostToRequestQueue(std::move(message));
        return;
    }
    EngineHandleRelease(handle);
}

// ---- Message handling ----
void SubstanceSystem::ProcessMessages(std::vector<SubstanceMessage>& queue)
{
    // Runs on both threads: the processing thread passes m_BatchQueue, Update a local vector of
    // results. Handlers shown here post to the opposite queue, so the vector being walked does not
    // grow under the loop.
    for (SubstanceMessage& message : queue)
    {
        if (m_Listener && pthread_equal(CurrentThreadID(), m_MainThread))
            m_Listener(m_ListenerUser, message);
        switch (message.kind)
        {
        case kSubstanceMessageHandleMaterial:
        {
            std::lock_guard<std::mutex> lock(m_HandleMaterialsMutex);
            m_HandleMaterials[message.engineHandle].insert(message.materialID);
            break;
        }
        case kSubstanceMessageReleaseState: ReleaseState(message.state); break;
        case kSubstanceMessageError:
        {
            ProceduralMaterial* material = FindMaterial(message.materialID);
            ErrorString(Format("%s Material(%s) Error Code (%u)", message.text.c_str(),
                               material ? material->GetName() : "INVALID", message.code),
                        material ? message.materialID : 0);
            break;
        }
        case kSubstanceMessageLinkPending: LinkPendingMaterials(); break;
        case kSubstanceMessageEnableGeneration: m_GenerationEnabled.store(1); break;
        case kSubstanceMessageGenerate: GenerateState(message.state); break;
        case kSubstanceMessageQueueMaterial:
            if (ProceduralMaterial* material = FindMaterial(message.materialID))
                QueueSubstance(*material, true);
            break;
        case kSubstanceMessageAddToLinkList:
            m_LinkList.push_back(message.state);
            m_LinkListLength.store(int32_t(m_LinkList.size()));
            break;
        case kSubstanceMessageApplyAndQueue:
            // Null means the material is gone; the state has been destroyed by then and nothing
            // more is queued.
            if (ProceduralMaterial* material = ApplyStateToMaterial(message.state))
                QueueSubstance(*material, false);
            break;
        case kSubstanceMessageReleaseHandle: EngineHandleRelease(message.engineHandle); break;
        case kSubstanceMessageApplyState: ApplyStateToMaterial(message.state); break;
        case kSubstanceMessageOutputReady:
            m_ReadyOutputs[message.materialID].push_back({message.textureID, message.image});
            m_OutputsPending.fetch_add(1);
            break;
        case kSubstanceMessageWaitFence:
            if (GfxDevice* device = FindGfxDevice(); device && message.fence)
                device->WaitOnCPUFence(message.fence);
            m_FencesPending.fetch_sub(1);
            break;
        case kSubstanceMessageGenerationSkipped:
            if (ProceduralMaterial* material = FindMaterial(message.materialID))
                material->ChangePendingGenerations(-1);
            break;
        default: break;
        }
        message.state = nullptr; // consumed by its handler
        m_QueuedMessages.fetch_sub(1);
    }
    EmptyQueue(queue);
}

void SubstanceSystem::LinkPendingMaterials()
{
    if (m_LinkList.empty())
        return;
    LinkSubstances(*this, m_LinkList);
    bool requeue = false;
    for (ProceduralMaterialState* state : m_LinkList)
    {
        // Posted ahead of the state's own message, so the main thread knows which materials share
        // the handle before a release request looks them up.
        if (state->linkedData && state->linkedData->engineHandle)
        {
            SubstanceMessage owner;
            owner.kind = kSubstanceMessageHandleMaterial;
            owner.engineHandle = state->linkedData->engineHandle;
            owner.materialID = state->instanceID;
            PostToResultQueue(std::move(owner));
        }
        SubstanceMessage message;
        message.state = state;
        // Failed states, and load-nothing states in play mode without an explicit request, are
        // only written back. The others are also queued for generation.
        if ((state->flags & kSubstanceFailed) ||
            (!(state->flags & kSubstanceExplicitRequest) && IsPlayLoadingNothing(state->loadingMode)))
        {
            message.kind = kSubstanceMessageApplyState;
        }
        else
        {
            message.kind = kSubstanceMessageApplyAndQueue;
            requeue = requeue || (state->loadingMode != kSubstanceLoadNothing &&
                                  state->loadingMode != kSubstanceLoadNothingCached);
        }
        PostToResultQueue(std::move(message));
    }
    // Comes after the apply-and-queue messages, so the generations enter the request queue before
    // the release that lowers the budget. Batches holding only failed or load-nothing states skip
    // it.
    if (requeue)
    {
        SubstanceMessage message;
        message.kind = kSubstanceMessageQueueMaterial;
        message.materialID = m_LinkList.back()->instanceID;
        PostToResultQueue(std::move(message));
    }
    m_LinkList.clear();
    m_LinkListLength.store(0);
}

void SubstanceSystem::GenerateState(ProceduralMaterialState* state)
{
    // The skipped message still lowers the material's pending count on the main thread; without it
    // the material would go on waiting for this generation.
    if (!m_GenerationEnabled.load())
    {
        SubstanceMessage skipped;
        skipped.kind = kSubstanceMessageGenerationSkipped;
        skipped.materialID = state->instanceID;
        PostToResultQueue(std::move(skipped));
        DestroyState(state);
        return;
    }
    m_CurrentState = state;
    // Images left from an earlier pass are still owned by the map and must be freed before it is
    // cleared.
    for (auto& [texture, image] : m_GeneratedOutputs)
        FreeSubstanceOutputImage(image);
    m_GeneratedOutputs.clear();
    m_RestoredTextures.clear();
    const bool ran = RunGenerationPass(*this, *state, m_GeneratedOutputs);
    // Read now because the state belongs to the main thread once the lock is released.
    const int32_t materialID = state->instanceID;
    // All messages of one generation are pushed under a single lock, so one Update takes them
    // together, with the state ahead of its images. They are pushed directly because
    // PostToResultQueue would try to take the same lock again.
    AcquireResultLock();
    SubstanceMessage applied;
    applied.kind = kSubstanceMessageApplyState;
    applied.state = state;
    m_QueuedMessages.fetch_add(1);
    m_ResultQueue.push_back(std::move(applied));
    if (ran)
    {
        for (auto& [texture, image] : m_GeneratedOutputs)
        {
            SubstanceMessage ready;
            ready.kind = kSubstanceMessageOutputReady;
            ready.materialID = materialID;
            ready.textureID = texture;
            ready.image = image;
            ready.restored = m_RestoredTextures.count(texture) != 0;
            m_QueuedMessages.fetch_add(1);
            m_ResultQueue.push_back(std::move(ready));
        }
        m_GeneratedOutputs.clear(); // the images travel with the messages
    }
    else
    {
        SubstanceMessage skipped;
        skipped.kind = kSubstanceMessageGenerationSkipped;
        skipped.materialID = materialID;
        m_QueuedMessages.fetch_add(1);
        m_ResultQueue.push_back(std::move(skipped));
    }
    ReleaseResultLock();
    m_CurrentState = nullptr;
}

void SubstanceSystem::ReleaseState(ProceduralMaterialState* state)
{
    // Switches the linked data to its second budget level; a state without linked data or handle
    // is passed over. The state was copied only to carry that pointer here.
    ApplyMemoryBudget(state->linkedData, false);
    DestroyState(state);
}

ProceduralMaterial* SubstanceSystem::ApplyStateToMaterial(ProceduralMaterialState* state)
{
    ProceduralMaterial* material = FindMaterial(state->instanceID);
    if (material)
        material->ApplyGenerationResult(*state);
    // The state is consumed whether or not the material still exists, so callers must not use it
    // afterwards.
    DestroyState(state);
    return material;
}

// ---- Package store ----
