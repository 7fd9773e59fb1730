/*
 * Turns a shader asset's text and compiled programs into the runtime form that draws, and looks
 * after that form until the asset goes. Reading unpacks the program block, then waking parses the
 * text, which takes its programs from the block and finds other shaders through the script mapper.
 * A shader that cannot be built borrows the error shader's form, shared as gDefaultRuntimeShader,
 * which a single shader must not delete. Faults noticed while drawing are queued by instance ID
 * under a lock, and ApplyPendingShaderChanges carries them out later.
 */
#include "Runtime/ShaderAssets/Shader.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utility/CoreStringUtility.h"
#include "Runtime/Files/Compression.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/NullGraphicsDeviceCaps.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Runtime/ShaderAssets/MaterialBindings.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/ShaderRuntime/parser/ShaderParse.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

ROVED_IMPLEMENT_OBJECT_CLASS(Shader, "Shader", false)

// ---- Process-wide state ----
namespace ShaderAssetState
{
// Borrowed by each shader without a usable form of its own, and null until GetErrorShader has
// loaded the error shader. Only CleanupAtShutdown deletes it.
Shading::Shader* gDefaultRuntimeShader = nullptr;
Shader* gErrorShader = nullptr;
Shader* gClearShader = nullptr;

// Pass application runs on render jobs too, so the queues (and the owners of the
// runtime shaders, which turn what a pass knows into a queued ID) take a lock;
// the queues are worked off on the main thread only.
std::mutex gPendingLock;
std::vector<int32_t> gPendingSetToDefault;
std::vector<int32_t> gPendingRemoveSubShaders;
std::unordered_map<const Shading::Shader*, int32_t> gRuntimeShaderOwners;

// The same ID may be queued more than once. ApplyPendingShaderChanges copes with that, since a
// shader already on the default form is skipped.
void QueueInstanceID(std::vector<int32_t>& queue, int32_t instanceID)
{
    std::lock_guard<std::mutex> lock(gPendingLock);
    queue.push_back(instanceID);
}

// Stored programs are decoded as method 3 (LZ4, high-compression encoder) is.
constexpr uint32_t kLz4CompressionMethod = kCompressionLz4HC;
// LZ4 cannot expand a byte by more than this, so a stored size beyond it is damage
// (and must not become an allocation of that size).
constexpr uint64_t kLz4MaximumRatio = 255;

// The owner lookup and the queueing each take gPendingLock in turn. The mutex is not recursive, so
// neither may be called with it held. An unknown runtime shader queues ID 0.
void QueueRepair(const Shading::Shader* runtimeShader, bool removeUnsupportedSubShaders)
{
    const int32_t owner = Shader::FindOwnerOfRuntimeShader(runtimeShader);
    QueueInstanceID(removeUnsupportedSubShaders ? gPendingRemoveSubShaders : gPendingSetToDefault, owner);
}

Shader* LoadBuiltinShader(const char* name)
{
    Object* object = GetBuiltinResourceManager().GetResource(ClassID::Shader, name);
    return object != nullptr ? static_cast<Shader*>(object) : nullptr;
}
} // namespace ShaderAssetState

using namespace ShaderAssetState;

// ---- Lifecycle ----
Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : TextAsset(label, mode)
{
    // Only a placeholder until the text is parsed; PrepareAfterRead takes it away again.
    m_RuntimeShader = gDefaultRuntimeShader;
    // Objects made on the loading thread stay away from the shader runtime.
    if (mode != kCreateObjectFromLoadingThread)
        PrepareRuntimeShader();
}

// Only the cached pointers are cleared here. The runtime form has already been released by
// CleanupBeforeDelete.
Shader::~Shader()
{
    if (gErrorShader == this)
        gErrorShader = nullptr;
    if (gClearShader == this)
        gClearShader = nullptr;
}

void Shader::CleanupBeforeDelete()
{
    DropRuntimeShader();
    Super::CleanupBeforeDelete();
}

void Shader::DropRuntimeShader()
{
    // A script's last SetPass drew with channels of the runtime form that goes.
    ClearSetPassStateOfShader(GetInstanceID());
    if (m_RuntimeShader != nullptr && m_RuntimeShader != gDefaultRuntimeShader)
    {
        {
            // The owner entry is erased before the memory is freed. Otherwise a new runtime shader
            // at the same address could be traced to this asset, and its faults would be queued
            // for the wrong one.
            std::lock_guard<std::mutex> lock(gPendingLock);
            gRuntimeShaderOwners.erase(m_RuntimeShader);
        }
        delete m_RuntimeShader;
    }
    // The shadow caster pass points into the runtime form, so it has to go with it. Callers that
    // keep the shader must set a new form afterwards, as Parse and ApplyPendingShaderChanges do.
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::PrepareAfterRead()
{
    Super::PrepareAfterRead();
    // Swaps the constructor's placeholder for null without deleting it, as it is shared. While no
    // default exists yet, as when the error shader itself loads, the pointer is already null, and
    // ParseIfNeeded parses for that reason alone.
    if (m_RuntimeShader != nullptr && m_RuntimeShader == gDefaultRuntimeShader)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParse = true;
    }
}

void Shader::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    ParseIfNeeded();
}

void Shader::ParseIfNeeded()
{
    if (!m_NeedsParse && m_RuntimeShader != nullptr)
        return;
    Parse();
    PrepareRuntimeShader();
}

bool Shader::SetScriptTextDefault(const EngineString& text)
{
    SetScriptText(text);
    m_NeedsParse = true;
    m_ShadowCasterPass = nullptr;
    ParseIfNeeded();
    return IsSupported();
}

void Shader::PrepareRuntimeShader()
{
    if (m_RuntimeShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    m_RuntimeShader->PostLoad();
    FindShadowCasterPass();
}

// Takes the first match in subshader order, ignoring case, so a "ShadowCaster" tag counts. The
// index stored is the pass's place within its own subshader, not within the whole shader.
void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    for (Shading::SubShader* subShader : m_RuntimeShader->subShaders)
    {
        for (int32_t index = 0; index < subShader->GetValidPassCount(); ++index)
        {
            Shading::Pass* pass = subShader->GetPass(index);
            const auto lightMode = pass->tags.find(kTagLightMode);
            if (lightMode != pass->tags.end() && StrICmp(ShaderTagName(lightMode->second), "SHADOWCASTER") == 0)
            {
                m_ShadowCasterPass = pass;
                m_ShadowCasterPassIndex = index;
                return;
            }
        }
    }
}

// ---- Parsing ----
void Shader::Parse()
{
    // Cleared before the text is parsed, because the lookup below may parse other shaders whose
    // text refers back to this one.
    m_NeedsParse = false;
    // An own form is freed before the new one is built. The shared default just stays in place
    // until the end of this method replaces it.
    if (m_RuntimeShader != gDefaultRuntimeShader)
        DropRuntimeShader();

    Shading::ShaderBuildEnvironment environment;
    // A baked shader looks only in m_Dependencies; otherwise the project table is searched and
    // finds are added to that list. A shader can exist without a runtime form, so the two facts
    // are reported separately.
    environment.lookup = [this](const std::string& name)
    {
        Shading::FoundShader found;
        if (Shader* shader = FindShaderReference(name.c_str(), m_Dependencies, m_ShaderIsBaked))
        {
            found.exists = true;
            found.shader = shader->GetRuntimeShader();
        }
        return found;
    };
    // Hands out a copy, since the block itself is released as soon as parsing is over.
    environment.programData = [this](int32_t index, std::vector<uint8_t>& blob)
    {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (!GetSubProgramData(index, &data, &size))
            return false;
        blob.assign(data, data + size);
        return true;
    };
    environment.persistent = IsPersistent();
    environment.hasShaderObject = true;
    environment.objectName = GetName();
    environment.instanceID = GetInstanceID();

    // Before a device exists the null device stands in; it filters no platform.
    GfxDevice* device = FindGfxDevice();
    const int32_t renderer = device != nullptr ? device->GetRenderer() : kNullGraphicsDeviceRendererCode;
    ShaderErrors errors;
    std::unique_ptr<Shading::ParserShader> parsed;
    std::unique_ptr<Shading::Shader> runtimeShader =
        Shading::ParseAndCreateShader(m_Script.c_str(), m_Script.size(), &parsed, errors, renderer, environment);
    parsed.reset();

    // The compiled programs are loaded: the block is not kept.
    std::vector<uint8_t>().swap(m_SubProgramBlock);
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    // Read after the build. It is still this shader's name because the nested lookups put the
    // current name back.
    m_ParsedName = Shading::GetCurrentShaderName().c_str();

    if (runtimeShader == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
        m_RuntimeShader = gDefaultRuntimeShader;
        return;
    }
    // Ownership passes from the unique_ptr to this object; DropRuntimeShader deletes the form
    // later.
    SetOwnRuntimeShader(runtimeShader.release());
}

// Does not free a previous form, so the caller must have dropped it. The registration is what lets
// a fault seen on the runtime form be traced back to this asset.
void Shader::SetOwnRuntimeShader(Shading::Shader* runtimeShader)
{
    m_RuntimeShader = runtimeShader;
    std::lock_guard<std::mutex> lock(gPendingLock);
    gRuntimeShaderOwners[runtimeShader] = GetInstanceID();
}

// ---- Queries ----
bool Shader::IsSupported() const
{
    // The error shader answers false too once its own form has become the default.
    return m_RuntimeShader != gDefaultRuntimeShader;
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->activeSubShader : 0;
}

Shading::Pass* Shader::GetShadowCasterPassForSubShader(int32_t subShaderIndex, int32_t* passIndex) const
{
    *passIndex = 0;
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 ||
        size_t(subShaderIndex) >= m_RuntimeShader->subShaders.size())
        return nullptr;
    const Shading::SubShader& subShader = *m_RuntimeShader->subShaders[size_t(subShaderIndex)];
    if (!subShader.castsShadows)
        return nullptr;
    // The subshader's own caster pass is used if its index is valid; an index of 5 with 3 valid
    // passes is not. Then the pass found by FindShadowCasterPass stands in, which may belong to
    // another subshader, so the index returned goes with the returned pass and not with
    // subShaderIndex.
    if (subShader.shadowCasterPass >= 0 && subShader.shadowCasterPass < subShader.GetValidPassCount())
    {
        *passIndex = subShader.shadowCasterPass;
        return subShader.GetPass(subShader.shadowCasterPass);
    }
    *passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int32_t Shader::FindSubShaderWithTag(int32_t tagID, int32_t valueID) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (size_t index = 0; index < m_RuntimeShader->subShaders.size(); ++index)
    {
        const ShaderTagMap& tags = m_RuntimeShader->subShaders[index]->tags;
        const auto found = tags.find(tagID);
        if (found != tags.end() && found->second == valueID)
            return int32_t(index);
    }
    return -1;
}

bool Shader::IsBatchingDisabled(float lodFade) const
{
    if (m_RuntimeShader == nullptr)
        return false;
    // Mode 1 turns batching off altogether, mode 2 only during a LOD fade: a fade of 0.5 or -0.5
    // disables it, 0 does not.
    switch (m_RuntimeShader->batchingMode)
    {
    case 1:
        return true;
    case 2:
        return lodFade != 0.0f;
    default:
        return false;
    }
}

bool Shader::GetSubProgramData(int32_t index, const uint8_t** data, uint32_t* size) const
{
    *data = nullptr;
    *size = 0;
    if (m_SubProgramBlock.size() < 4 || index < 0)
        return false;
    uint32_t count = 0;
    std::memcpy(&count, m_SubProgramBlock.data(), 4);
    if (uint32_t(index) >= count)
        return false;
    // The table was checked against the block when it was read.
    uint32_t entry[2];
    // The block starts with a 4-byte count, followed by 8 bytes per program: its offset from the
    // start of the block and its size. Program 2 has its entry at 4 + 2 * 8 = 20. The pointer
    // returned leads into the block and is valid only until Parse releases it.
    std::memcpy(entry, m_SubProgramBlock.data() + 4 + size_t(index) * 8, 8);
    *data = m_SubProgramBlock.data() + entry[0];
    *size = entry[1];
    return true;
}

// The caller gets a sheet of its own, empty when there are no default properties. It is allocated
// under kMemShader whatever label is passed.
ShaderPropertySheet* Shader::CreatePropertySheetCopy(MemoryLabel label) const
{
    (void)label;
    ShaderPropertySheet* sheet = NewWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    if (m_RuntimeShader != nullptr && m_RuntimeShader->defaultProperties != nullptr)
        sheet->CopyFrom(*m_RuntimeShader->defaultProperties);
    return sheet;
}

int32_t Shader::GetGlobalMaximumLOD()
{
    return Shading::GetGlobalMaximumLOD();
}

// ---- The sub-program block ----
namespace ShaderAssetState
{
// The block's table must lie inside it and every entry must point inside it: the
// program loader reads the entries without further checks.
bool IsSubProgramTableSound(const std::vector<uint8_t>& block)
{
    if (block.size() < 4)
        return false;
    uint32_t count = 0;
    std::memcpy(&count, block.data(), 4);
    // Computed in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits, making the
    // table seem to end at byte 4 and pass.
    const uint64_t tableEnd = 4 + uint64_t(count) * 8;
    if (tableEnd > block.size())
        return false;
    for (uint32_t index = 0; index < count; ++index)
    {
        uint32_t entry[2];
        std::memcpy(entry, block.data() + 4 + size_t(index) * 8, 8);
        // Widened for the same reason: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and
        // look as if it lay inside.
        if (uint64_t(entry[0]) + entry[1] > block.size())
            return false;
    }
    return true;
}
} // namespace ShaderAssetState

void Shader::ReadSubProgramBlob(uint32_t decompressedSize, const std::vector<uint8_t>& blob)
{
    if (blob.empty() || decompressedSize == 0)
        return;
    const char* reason = nullptr;
    // For 10 compressed bytes the largest size accepted is 10 * 255 + 16 = 2566. The test comes
    // before the resize, so a damaged size is turned down without allocating it.
    if (uint64_t(decompressedSize) > uint64_t(blob.size()) * kLz4MaximumRatio + 16)
    {
        reason = "its size is impossible for the compressed data";
    }
    else
    {
        IDecompressor* decompressor = CreateDecompressor(kLz4CompressionMethod, kMemTempAlloc);
        m_SubProgramBlock.resize(decompressedSize);
        size_t sourceSize = blob.size();
        size_t destinationSize = decompressedSize;
        const bool decoded = decompressor != nullptr &&
                             decompressor->Decompress(blob.data(), &sourceSize, m_SubProgramBlock.data(),
                                                      &destinationSize);
        DeleteDecompressor(decompressor, kMemTempAlloc);
        // The output must fill the block exactly, as a shorter one would leave zero bytes at the
        // end that pass for program data. The table is examined only after that.
        if (!decoded || destinationSize != decompressedSize)
            reason = "it does not decompress to its stored size";
        else if (!IsSubProgramTableSound(m_SubProgramBlock))
            reason = "its table points outside it";
    }
    if (reason != nullptr)
    {
        ErrorString(Format("Shader '%s': the compiled program data is damaged (%s); no compiled programs are loaded.",
                           m_Name.c_str(), reason),
                    GetInstanceID());
        // With the block empty, GetSubProgramData fails for every index, so none of the damaged
        // data reaches the program loader.
        std::vector<uint8_t>().swap(m_SubProgramBlock);
    }
}

// Builds the layout GetSubProgramData reads. Programs of 10 and 6 bytes give a table of 4 + 2 * 8
// = 20 bytes, the entries {20, 10} and {30, 6}, and a block of 36 bytes. Each offset is the
// block's size just before its program is appended.
std::vector<uint8_t> Shader::BuildSubProgramBlock(const std::vector<std::vector<uint8_t>>& programs)
{
    std::vector<uint8_t> block(4 + programs.size() * 8);
    const uint32_t count = uint32_t(programs.size());
    std::memcpy(block.data(), &count, 4);
    for (size_t index = 0; index < programs.size(); ++index)
    {
        const uint32_t entry[2] = {uint32_t(block.size()), uint32_t(programs[index].size())};
        std::memcpy(block.data() + 4 + index * 8, entry, 8);
        block.insert(block.end(), programs[index].begin(), programs[index].end());
    }
    return block;
}

void Shader::SetCompiledForm(const std::vector<uint8_t>& subProgramBlock)
{
    m_CompressedForm.clear();
    m_CompressedFormSize = 0;
    if (subProgramBlock.empty())
        return;
    // Any LZ4 encoder's output decodes the same.
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    ROVED_CHECK_VOID(compressor != nullptr, "No LZ4 compressor for the compiled program data");
    // Sized for the worst case first, then cut to what the compressor used.
    m_CompressedForm.resize(compressor->GetMaxCompressedSize(subProgramBlock.size()));
    size_t compressedSize = m_CompressedForm.size();
    const bool compressed =
        compressor->Compress(subProgramBlock.data(), subProgramBlock.size(), m_CompressedForm.data(), &compressedSize);
    DeleteCompressor(compressor, kMemTempAlloc);
    ROVED_CHECK_VOID(compressed, "The compiled program data could not be compressed");
    m_CompressedForm.resize(compressedSize);
    // Set last, so after a failure the size is still 0, which ReadSubProgramBlob takes as no
    // programs.
    m_CompressedFormSize = uint32_t(subProgramBlock.size());
}

// ---- Serialized form ----
template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Neither the size nor the compressed bytes are kept: reading decompresses
    // into the block, writing stores an empty blob (or a tool's compiled form).
    uint32_t decompressedSize = 0;
    std::vector<uint8_t> blob;
    if constexpr (TransferFunction::kIsWriting)
    {
        decompressedSize = m_CompressedFormSize;
        blob = m_CompressedForm;
    }
    transfer.Transfer(decompressedSize, "decompressedSize");
    transfer.Transfer(blob, "m_SubProgramBlob");
    transfer.Align();
    // Unpacked while reading, because the parse on waking takes its programs from the block.
    if constexpr (TransferFunction::kIsReading)
        ReadSubProgramBlob(decompressedSize, blob);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    bool baked = m_ShaderIsBaked;
    // The stored flag is always true, so a shader read back resolves names through m_Dependencies
    // alone. The list written just before must therefore hold every shader its text refers to.
    if constexpr (TransferFunction::kIsWriting)
        baked = true;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    if constexpr (!TransferFunction::kIsWriting)
        m_ShaderIsBaked = baked;
    transfer.Align();
}

ROVED_IMPLEMENT_TRANSFER(Shader)

// ---- Process-wide operations ----
Shading::Shader* Shader::GetDefaultRuntimeShader()
{
    return gDefaultRuntimeShader;
}

Shader* Shader::GetErrorShader()
{
    if (gErrorShader != nullptr)
        return gErrorShader;
    gErrorShader = LoadBuiltinShader("Internal-ErrorShader.shader");
    if (gErrorShader != nullptr)
    {
        gErrorShader->ParseIfNeeded();
        // From here on the form is shared, and DropRuntimeShader leaves it alone even when the
        // error shader itself is deleted. If loading fails nothing is cached, and the next call
        // tries again.
        gDefaultRuntimeShader = gErrorShader->GetRuntimeShader();
        Shading::SetErrorShader(gDefaultRuntimeShader);
    }
    return gErrorShader;
}

void Shader::LoadErrorShader()
{
    GetErrorShader();
}

Shader* Shader::GetClearShader()
{
    if (gClearShader == nullptr)
        gClearShader = LoadBuiltinShader("Internal-Clear.shader");
    return gClearShader;
}

void Shader::CleanupAtShutdown()
{
    // The runtime is detached from the default form and the repair queue before either is torn
    // down.
    Shading::SetErrorShader(nullptr);
    Shading::SetShaderRepairQueue(nullptr);
    if (gErrorShader != nullptr && gErrorShader->m_RuntimeShader == gDefaultRuntimeShader)
    {
        // Without this the error shader would later compare its pointer with a default that is
        // null by then, take the form for its own and delete it a second time.
        gErrorShader->m_RuntimeShader = nullptr;
        gErrorShader->m_ShadowCasterPass = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(gPendingLock);
        gRuntimeShaderOwners.erase(gDefaultRuntimeShader);
        std::vector<int32_t>().swap(gPendingSetToDefault);
        std::vector<int32_t>().swap(gPendingRemoveSubShaders);
    }
    delete gDefaultRuntimeShader;
    gDefaultRuntimeShader = nullptr;
    Shading::CleanupShaderRuntime();
}

void Shader::InstallRepairQueue()
{
    Shading::SetShaderRepairQueue(&QueueRepair);
}

// Returns 0 for a form nobody registered. The default form leads to the error shader, which
// ApplyPendingShaderChanges then skips.
int32_t Shader::FindOwnerOfRuntimeShader(const Shading::Shader* runtimeShader)
{
    std::lock_guard<std::mutex> lock(gPendingLock);
    const auto found = gRuntimeShaderOwners.find(runtimeShader);
    return found != gRuntimeShaderOwners.end() ? found->second : 0;
}

void Shader::QueueSetToDefaultShader(const Shader* shader)
{
    QueueInstanceID(gPendingSetToDefault, shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::QueueRemoveUnsupportedSubShaders(const Shader* shader)
{
    QueueInstanceID(gPendingRemoveSubShaders, shader != nullptr ? shader->GetInstanceID() : 0);
}

// Each queue is swapped out under the lock and worked off without it, since
// QueueSetToDefaultShader takes the same lock. Removals come first: a shader left with no
// subshader is queued for the default form and still gets it in this call. The queues hold IDs, so
// a shader deleted in the meantime resolves to null and is skipped.
void Shader::ApplyPendingShaderChanges()
{
    std::vector<int32_t> removals;
    {
        std::lock_guard<std::mutex> lock(gPendingLock);
        removals.swap(gPendingRemoveSubShaders);
    }
    for (int32_t instanceID : removals)
    {
        Shader* shader = PPtr<Shader>(instanceID).Get();
        if (shader == nullptr || shader->m_RuntimeShader == nullptr || shader->m_RuntimeShader == gDefaultRuntimeShader)
            continue;
        shader->m_RuntimeShader->RemoveUnsupportedSubShaders();
        // The remembered pass may have belonged to a subshader just removed, so it is searched for
        // again.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->FindShadowCasterPass();
        if (shader->m_RuntimeShader->subShaders.empty())
            QueueSetToDefaultShader(shader);
    }

    std::vector<int32_t> toDefault;
    {
        std::lock_guard<std::mutex> lock(gPendingLock);
        toDefault.swap(gPendingSetToDefault);
    }
    for (int32_t instanceID : toDefault)
    {
        Shader* shader = PPtr<Shader>(instanceID).Get();
        if (shader == nullptr || shader->m_RuntimeShader == gDefaultRuntimeShader)
            continue;
        // The drop also clears the shadow caster pass, and it is not looked up again for the
        // default form.
        shader->DropRuntimeShader();
        shader->m_RuntimeShader = gDefaultRuntimeShader;
    }
}
