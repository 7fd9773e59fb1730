/*
 * Keeps a procedural material's inputs, outputs and texture list in step with the system that
 * generates its images. Setters change and mark an input, RebuildTextures queues the material, the
 * queue works on a copy of the state, and ApplyGenerationResult brings that copy back. Package and
 * textures are held as instance IDs; ResolveReferences turns them into package data and output
 * records and sets the failed flag when one is missing. Two process-wide tables support this: the
 * packages by ID, under a mutex, and the live materials, kept without a lock for the main thread.
 */
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/StaticInitialization.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>

ROVED_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial, "ProceduralMaterial", false)

// ---- Package registry ----
namespace
{
// Covers the map only: the pointer that FindSubstancePackage returns is used after the lock is
// gone, and the map does not own the package behind it.
std::mutex gPackagesMutex;
std::map<int32_t, SubstancePackageData*>& Packages()
{
    // Built on first use, so a registration made during static initialization finds the map
    // whatever the order of the source files.
    static std::map<int32_t, SubstancePackageData*> packages;
    return packages;
}

// An ID of 0 means no texture. The result is also null when the ID resolves to nothing or to an
// object of another class, so callers need just one test.
ProceduralTexture* FindProceduralTexture(int32_t instanceID)
{
    return instanceID ? dynamic_cast<ProceduralTexture*>(DereferenceInstanceID(instanceID)) : nullptr;
}

// Live materials, for the device reload (main thread).
std::set<ProceduralMaterial*>& LiveMaterials()
{
    static std::set<ProceduralMaterial*> materials;
    return materials;
}
} // namespace

void RegisterSubstancePackage(int32_t packageID, SubstancePackageData* package)
{
    std::lock_guard<std::mutex> lock(gPackagesMutex);
    // A second registration under the same ID replaces the pointer without freeing the old
    // package; erasing an unknown ID does nothing.
    if (package)
        Packages()[packageID] = package;
    else
        Packages().erase(packageID);
}

SubstancePackageData* FindSubstancePackage(int32_t packageID)
{
    std::lock_guard<std::mutex> lock(gPackagesMutex);
    auto found = Packages().find(packageID);
    return found == Packages().end() ? nullptr : found->second;
}

// ---- Creation ----
ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Material(label, mode)
{
    // Done in the constructor, not in Create, so that materials made by other routes, such as
    // loading, are reached by ReloadAll too.
    LiveMaterials().insert(this);
}

ProceduralMaterial::~ProceduralMaterial()
{
    LiveMaterials().erase(this);
}

ProceduralMaterial* ProceduralMaterial::Create(int32_t awakeMode, MemoryLabel label)
{
    auto* material = NewWithLabel<ProceduralMaterial>(label, label, kCreateObjectDefault);
    if (!material)
        return nullptr;
    // The order matters: AwakeAfterLoad copies the instance ID into the state and acts on the
    // loading mode that the defaults set. A material made here has no textures yet, so the awake
    // marks it failed and queues nothing.
    Object::RegisterWithNewInstanceID(material);
    material->ResetToDefaults();
    material->AwakeAfterLoad(awakeMode);
    return material;
}

void ProceduralMaterial::ResetToDefaults()
{
    Material::ResetToDefaults();
    // Sizes are base-2 logarithms: 9 stands for 512 texels a side.
    m_Width = m_Height = 9;
    m_GenerateMipmaps = true;
    // Milliseconds between animation updates; 42 gives about 24 a second.
    m_AnimationUpdateRate = 42;
    m_State.loadingMode = kSubstanceLoadGenerate;
}

void ProceduralMaterial::SetSizeLog2(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
}

ProceduralMaterial* ProceduralMaterial::Clone(ProceduralMaterial& source)
{
    ProceduralMaterial* clone = Create(4, kMemBaseObject);
    if (!clone)
        return nullptr;
    // The clone first lists the very textures of the source. It gets its own in
    // CreateTextureClones, which its first RebuildTextures runs because of
    // kSubstanceCloneNeedsTextures.
    clone->m_SubstancePackage = source.m_SubstancePackage;
    clone->m_State.prototypeName = source.m_State.prototypeName;
    clone->m_Width = source.m_Width;
    clone->m_Height = source.m_Height;
    clone->m_GenerateMipmaps = source.m_GenerateMipmaps;
    clone->m_Textures = source.m_Textures;
    for (size_t i = 0; i < clone->m_Textures.size(); ++i)
        if (ProceduralTexture* texture = FindProceduralTexture(clone->m_Textures[i]))
            texture->SetName((std::string(texture->GetName()) + " (Clone)").c_str());
    clone->m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    clone->m_State.inputs = source.m_State.inputs;
    // The flags are replaced as a whole, which also drops the failed flag that Create left on the
    // still empty clone. Apart from the fixed-size-and-seed bit, which is cleared, and the two
    // bits set here, they equal the source's.
    clone->m_State.flags = (source.m_State.flags & ~uint32_t(kSubstanceCloneNeedsTextures | kSubstanceFixedSizeAndSeed |
                                                             kSubstancePackageKeepsBlob)) |
                           kSubstanceCloneNeedsTextures | kSubstancePackageKeepsBlob;
    clone->m_State.SetPackageData(source.m_State.packageData);
    clone->m_State.hash = source.m_State.hash;
    clone->m_State.loadingMode = source.m_State.loadingMode;
    if (!(source.m_State.flags & kSubstanceFrozen))
        clone->ResolveReferences();
    return clone;
}

// Turns the list shared with the source into textures of the clone's own. An entry that cannot be
// resolved or copied becomes 0, and ResolveReferences then marks the material failed.
void ProceduralMaterial::CreateTextureClones()
{
    m_State.flags &= ~uint32_t(kSubstanceCloneNeedsTextures);
    // The flag is already cleared, so in play mode such a clone goes on sharing the source's
    // textures, and later rebuilds return early as well.
    if (GetPlayModeFlag() && m_State.loadingMode == kSubstanceBakeAndDiscard)
        return;
    for (int32_t& entry : m_Textures)
    {
        ProceduralTexture* source = FindProceduralTexture(entry);
        ProceduralTexture* clone = source ? ProceduralTexture::CreateClone(*source, this) : nullptr;
        entry = clone ? clone->GetInstanceID() : 0;
    }
    // The new textures hold nothing generated for this material, so every input is pushed and
    // every output made again. This has to precede the queue call, since the queue works from a
    // copy of the state.
    for (SubstanceInput& input : m_State.inputs)
        input.flags |= kSubstanceInputPushAgain;
    m_State.flags |= kSubstanceRegenerateAll;
    // The output records carry the instance IDs of the textures, so they must be filled again
    // after the list has changed; otherwise results would go to the source's textures.
    ResolveReferences();
    // AwakeAfterLoad queues nothing in these two modes, so the generation wanted here is marked as
    // explicitly requested.
    if (m_State.loadingMode == kSubstanceLoadNothing || m_State.loadingMode == kSubstanceLoadNothingCached)
        m_State.flags |= kSubstanceExplicitRequest;
    if (SubstanceSystem* system = GetProceduralSubstanceSystem())
        if (!system->QueueLink(*this))
            ++m_PendingGenerations;
}

// ---- References ----
void ProceduralMaterial::ResolveReferences()
{
    // Without textures there is nothing to generate into; the package, image and output records
    // stay as they were.
    if (m_Textures.empty())
    {
        m_State.flags |= kSubstanceFailed;
        return;
    }
    SubstancePackageData* package = FindSubstancePackage(m_SubstancePackage);
    if (!package)
    {
        // The stored ID is dropped, so a package registered later is found only after
        // SetPackageID. A bake-and-discard material goes on with null package data, so that its
        // output records are still filled.
        m_SubstancePackage = 0;
        if (m_State.loadingMode != kSubstanceBakeAndDiscard)
        {
            m_State.flags |= kSubstanceFailed;
            return;
        }
    }
    m_State.SetPackageData(package);
    // Counts the image inputs alone, so images[k] belongs to the k-th of them. With the inputs
    // float, image, float, image, slots 0 and 1 serve inputs 1 and 3.
    size_t k = 0;
    for (SubstanceInput& input : m_State.inputs)
    {
        if (input.internalType != kSubstanceInternalImage)
            continue;
        // The map of existing objects is asked first; DereferenceInstanceID runs only when that
        // finds nothing. An ID that neither resolves is zeroed, so the image slot below never
        // names a missing texture.
        if (input.value.texture && !GetInstanceIDMap().Find(input.value.texture) &&
            !DereferenceInstanceID(input.value.texture))
            input.value.texture = 0;
        // The list only grows here; slots past the last image input keep their content.
        if (m_State.images.size() < k + 1)
            m_State.images.resize(k + 1);
        m_State.images[k].textureID = input.value.texture;
        ++k;
    }
    m_State.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = FindProceduralTexture(m_Textures[i]);
        if (!texture)
        {
            // The first missing texture ends the pass: the outputs after it keep the records they
            // had, and the failed flag keeps AwakeAfterLoad from queueing the material.
            m_Textures[i] = 0;
            m_State.outputs[i] = ProceduralOutputInfo();
            m_State.flags |= kSubstanceFailed;
            return;
        }
        ProceduralOutputInfo& output = m_State.outputs[i];
        // The whole record is copied first and the two fields below are then overwritten, because
        // they must reflect the texture as it is now.
        output = texture->GetOutputInfo();
        output.ready = texture->HoldsUploadedContent() ? 1 : 0;
        output.lightmapFormat = texture->GetLightmapFormat();
        // A texture that has an owner keeps it, so a clone still listing the source's textures
        // does not take them over.
        if (!texture->GetOwner())
            texture->SetOwner(this);
    }
}

void ProceduralMaterial::ResolveAlphaSources()
{
    for (ProceduralOutputInfo& output : m_State.outputs)
    {
        // Skips outputs without an alpha source and those whose source is already resolved, so a
        // second call changes nothing for them.
        if (output.alphaSource == 0 || output.AlphaPackageUID() != 0)
            continue;
        for (const ProceduralOutputInfo& other : m_State.outputs)
            if (other.type == output.alphaSource)
            {
                // The upper 32 bits take the package UID of the first output of the wanted type
                // and the lower 32 keep the linked UID: 0x12 and 0x34 give 0x0000001200000034.
                output.alphaSourceUID = (uint64_t(other.PackageUID()) << 32) | output.AlphaLinkedUID();
                break;
            }
    }
}

// ---- Object life ----
void ProceduralMaterial::AwakeAfterLoad(int32_t awakeMode)
{
    Material::AwakeAfterLoad(awakeMode);
    // ID and name go into the state before anything is queued, since the queue sees only the
    // state.
    m_State.instanceID = GetInstanceID();
    m_State.materialName = GetName();
    ResolveReferences();
    // Searches the output records, so it must follow ResolveReferences, which fills them.
    ResolveAlphaSources();
    SubstanceSystem* system = GetProceduralSubstanceSystem();
    // Only these two modes generate on load; in the others generation waits for a later request.
    if ((m_State.loadingMode == kSubstanceLoadGenerate || m_State.loadingMode == kSubstanceLoadCached) &&
        !(m_State.flags & kSubstanceFailed))
    {
        m_PendingGenerations = 1;
        if (system)
            system->QueueSubstance(*this, false);
    }
    // CleanupBeforeDelete tests the same flag, so code that clears it in between must also take
    // the material off the system's list.
    if (system && (m_State.flags & kSubstanceAnimated))
        system->AddAnimatedMaterial(*this);
}

void ProceduralMaterial::CleanupBeforeDelete()
{
    Material::CleanupBeforeDelete();
    ReleaseLink();
    SubstanceSystem* system = GetProceduralSubstanceSystem();
    if (system && (m_State.flags & kSubstanceAnimated))
        system->RemoveAnimatedMaterial(GetInstanceID());
}

void ProceduralMaterial::ReleaseLink()
{
    // The system is told first, because the engine handle it needs is reached through the link
    // that ReleaseLinkAndPackage gives up.
    if (m_State.linkedData)
    {
        if (SubstanceSystem* system = GetProceduralSubstanceSystem())
            system->NotifyMaterialDestroyed(m_State.linkedData->engineHandle, GetInstanceID());
    }
    m_State.ReleaseLinkAndPackage();
    // The values pushed so far went to the released link; the next one starts without them, so all
    // inputs are pushed and all outputs generated again.
    for (SubstanceInput& input : m_State.inputs)
        input.flags |= kSubstanceInputPushAgain;
    m_State.flags |= kSubstanceRegenerateAll;
}

ProceduralKit::EngineHandle* ProceduralMaterial::GetEngineHandle() const
{
    // Null as long as the material is not linked.
    return m_State.linkedData ? m_State.linkedData->engineHandle : nullptr;
}

// ---- Generation requests ----
void ProceduralMaterial::RebuildTextures()
{
    // The first rebuild of a clone goes through CreateTextureClones, which queues the material
    // itself; going on from here would queue it twice.
    if (m_State.flags & kSubstanceCloneNeedsTextures)
    {
        CreateTextureClones();
        return;
    }
    if (GetPlayModeFlag() && m_State.loadingMode == kSubstanceBakeAndDiscard)
        return;
    ++m_PendingGenerations;
    if (SubstanceSystem* system = GetProceduralSubstanceSystem())
        system->QueueSubstance(*this, false);
}

namespace
{
// The textures' reloads (the quality level's texture size, device resets) reach
// procedural materials through the engine's callback block.
void RegisterTextureReloads(void*)
{
    GetGlobalCallbacks().texturesReloaded.Register(&ProceduralMaterial::ReloadAll);
}
void UnregisterTextureReloads(void*)
{
    GetGlobalCallbacks().texturesReloaded.Unregister(&ProceduralMaterial::ReloadAll);
}
// The comma expression runs the registration during static initialization and yields 0; the
// variable exists only to hold that call.
[[maybe_unused]] const int gTextureReloadRegistration =
    (RegisterStaticInitAndCleanup(&RegisterTextureReloads, &UnregisterTextureReloads, 0), 0);
} // namespace

// For each material, unload drops the device textures with real content, and upload brings them
// back from baked data or by generating again. The queue is waited for before the first texture is
// touched and again at the end, so that the requests made here are dealt with on return.
void ProceduralMaterial::ReloadAll(bool unload, bool upload)
{
    SubstanceSystem* system = GetProceduralSubstanceSystem();
    // Works on a copy of the set, so a material constructed while textures are being resolved is
    // not visited in this pass.
    const std::vector<ProceduralMaterial*> materials(LiveMaterials().begin(), LiveMaterials().end());
    if (materials.empty())
        return;
    if (system)
        system->WaitForQueue(nullptr);
    for (ProceduralMaterial* material : materials)
    {
        bool fullyUnloaded = true;
        if (unload)
            for (int32_t id : material->m_Textures)
                if (ProceduralTexture* texture = FindProceduralTexture(id))
                {
                    // State 3 is baked content and 4 generated content. A texture with nothing or
                    // just the placeholder on the device stays as it is.
                    const int32_t state = texture->GetOutputInfo().contentState;
                    if (state == 3 || state == 4)
                    {
                        // Unload keeps the recorded size and format. Left in place, they would
                        // make the next UploadGenerated treat an image of equal shape as an update
                        // of a device texture that was deleted.
                        texture->ForgetUploadedDescription();
                        texture->UnloadFromGfxDevice(false);
                    }
                    else
                    {
                        fullyUnloaded = false;
                    }
                }
        material->m_State.flags |= kSubstanceTexturesReloaded;
        // After an unload, one texture in another state is enough to keep the whole material out
        // of the upload step.
        if (!upload || (unload && !fullyUnloaded))
            continue;
        // This mode uploads its baked pixels again instead of generating.
        if (material->m_State.loadingMode == kSubstanceBakeAndDiscard)
        {
            for (int32_t id : material->m_Textures)
                if (ProceduralTexture* texture = FindProceduralTexture(id))
                    texture->UploadToGfxDevice();
            continue;
        }
        for (SubstanceInput& input : material->m_State.inputs)
            input.flags |= kSubstanceInputPushAgain;
        material->m_State.flags |= kSubstanceTexturesReloaded | kSubstanceRegenerateAll;
        material->RebuildTextures();
    }
    if (system)
        system->WaitForQueue(nullptr);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // A time before the last update also passes, so a clock that was set back does not stall the
    // animation. With a rate of 42 and a last update at 1.000, 1.040 is skipped and 1.043 updates.
    if (!(time < m_LastTimeUpdate || time > m_LastTimeUpdate + float(m_AnimationUpdateRate) / 1000.0f))
        return;
    m_LastTimeUpdate = time;
    const float value[4] = {time, 0, 0, 0};
    // If the material has no such input this changes nothing, and the rebuild is queued all the
    // same.
    SetInputByName("$time", value);
    RebuildTextures();
}

// ---- Inputs ----
SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    // Names are searched completely before labels, so a label that equals another input's name
    // cannot hide that input.
    for (SubstanceInput& input : m_State.inputs)
        if (input.name == name)
            return &input;
    for (SubstanceInput& input : m_State.inputs)
        if (input.label == name)
            return &input;
    return nullptr;
}

void ProceduralMaterial::SetInputByName(const char* name, const float value[4])
{
    ROVED_CHECK_WARNING_OBJECT_VOID(
        !GetPlayModeFlag() || m_State.loadingMode != kSubstanceBakeAndDiscard, GetInstanceID(),
        "ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.", GetName());
    SubstanceInput* input = FindInput(name);
    if (!input)
        return;
    SubstanceValue v;
    std::memcpy(v.scalar, value, sizeof(v.scalar));
    if (SubstanceSystem* system = GetProceduralSubstanceSystem())
        system->SetInputValue(*this, *input, v);
    else if (!(m_State.flags & kSubstanceFailed))
        SetInputValue(*input, v);
}

void ProceduralMaterial::SetInputValue(SubstanceInput& input, const SubstanceValue& value)
{
    SubstanceValue v = value;
    const int32_t n = GetSubstanceComponentCount(input.internalType);
    const bool integer = IsSubstanceIntegerType(input.internalType);
    // A value that is not among the listed items falls back to the first one. The comparison is
    // made on integers, since the value arrives as a float.
    if (input.type == kSubstanceInputTypeEnum && !input.enumValues.empty())
    {
        bool known = false;
        for (const SubstanceEnumItem& item : input.enumValues)
            known = known || item.value == SubstanceFloatToInt(v.scalar[0]);
        if (!known)
            v.scalar[0] = float(input.enumValues[0].value);
    }
    else
    {
        const bool clamp = (input.flags & kSubstanceInputClamp) != 0;
        for (int32_t i = 0; i < n; ++i)
        {
            float& f = v.scalar[i];
            if (integer)
            {
                // Adding a half before the conversion rounds to the nearest integer: 2.6 becomes
                // 3.1 and then 3. The limits are converted as well, so with a maximum of 4 an
                // input of 7 ends as 4.
                f = float(SubstanceFloatToInt(f + 0.5f));
                const int32_t low = SubstanceFloatToInt(input.minimum), high = SubstanceFloatToInt(input.maximum);
                // std::clamp is undefined when the lower bound exceeds the upper, so reversed
                // limits leave the value unclamped.
                if (clamp && low <= high)
                    f = float(std::clamp(SubstanceFloatToInt(f), low, high));
            }
            else if (clamp)
            {
                f = f < input.minimum ? input.minimum : (f > input.maximum ? input.maximum : f);
            }
        }
    }
    if (input.type == kSubstanceInputTypeTexture)
    {
        // Not compared with the old ID: setting a texture counts as a change even when the ID is
        // the same.
        input.value.texture = v.texture;
        MarkInputChanged(input);
    }
    else if (n > 0)
    {
        // Only the components the type uses are compared and stored. An equal value returns before
        // the input is marked, so it causes no new generation.
        if (std::memcmp(input.value.scalar, v.scalar, sizeof(float) * size_t(n)) == 0)
            return;
        std::memcpy(input.value.scalar, v.scalar, sizeof(float) * size_t(n));
        MarkInputChanged(input);
    }
    else
    {
        return;
    }
    // A link made with fixed size and seed cannot take a new value for them, so it is released and
    // the next one is made without the restriction. ReleaseLink gives up the package data too,
    // hence the lookup that follows.
    if ((m_State.flags & kSubstanceFixedSizeAndSeed) && input.IsSizeOrSeed())
    {
        m_State.flags &= ~uint32_t(kSubstanceFixedSizeAndSeed);
        ReleaseLink();
        m_State.SetPackageData(FindSubstancePackage(m_SubstancePackage));
    }
}

void ProceduralMaterial::MarkInputChanged(SubstanceInput& input)
{
    input.flags |= kSubstanceInputChanged;
    // Outside the caching modes only this input is marked. In them, one change makes every output
    // and every input count as outdated.
    if (!IsSubstanceCachingMode(m_State.loadingMode))
        return;
    m_State.flags |= kSubstanceInputChangedSinceCache | kSubstanceRegenerateAll;
    for (SubstanceInput& each : m_State.inputs)
        each.flags |= kSubstanceInputPushAgain;
}

void ProceduralMaterial::CheckNotFrozen(const char* operation) const
{
    if (m_State.flags & kSubstanceFrozen)
        RaiseInvalidOperationException(
            "ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be used anymore.",
            GetName(), operation);
}

// ---- Results from the queue ----
void ProceduralMaterial::ApplyGenerationResult(ProceduralMaterialState& state)
{
    // Inputs may be set while the queue works on its copy. Their values exist only in m_State, so
    // they are saved before the assignment and put back, paired by index up to the shorter list.
    const std::vector<SubstanceInput> current = m_State.inputs;
    m_State = state;
    for (size_t i = 0; i < current.size() && i < m_State.inputs.size(); ++i)
        m_State.inputs[i].value = current[i].value;
    // Has to come last, as it hands the records that have just arrived to the textures.
    m_State.SyncOutputsFromTextures();
}

// ---- State operations ----
// The copy the queue takes: the material's state, each output ready when its
// texture object can be resolved.
void ProceduralMaterialState::CopyFromMaterial(const ProceduralMaterial& material)
{
    *this = material.GetState();
    // The name in the state dates from the last awake; reading it here picks up a rename since
    // then.
    materialName = material.GetName();
    for (ProceduralOutputInfo& output : outputs)
        output.ready = FindProceduralTexture(output.instanceID) ? 1 : 0;
}

// Each output record goes into its texture; the record is ready when that
// texture holds uploaded content.
void ProceduralMaterialState::SyncOutputsFromTextures()
{
    for (ProceduralOutputInfo& output : outputs)
        if (ProceduralTexture* texture = FindProceduralTexture(output.instanceID))
        {
            // The texture keeps its own device flags and content state, so the ready byte is asked
            // from it afterwards.
            texture->CopyOutputInfo(output);
            output.ready = texture->HoldsUploadedContent() ? 1 : 0;
        }
}
