/*
 * Links the packages of a batch of materials into one blob, opens an engine on it, and later runs
 * generation passes on that engine. LinkSubstances pushes packages, reshapes and selects outputs,
 * links, and then shares one reference-counted record among the states that succeeded.
 * RunGenerationPass tries the cache first, then pushes inputs and outputs in two rounds and
 * computes. Package UIDs stay the stable names used for bookkeeping, while linked UIDs are what
 * the linker and engine know. A state that fails is flagged, and both linking and generation skip
 * it from then on.
 */
#include "Runtime/ProceduralTextures/SubstanceLink.h"

#include "External/ProceduralKit/ProceduralKit.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/ProceduralTextures/ProceduralCache.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"

#include <algorithm>
#include <cstring>

using namespace ProceduralKit;

namespace
{
// The state the linker callback works on: one link runs at a time.
ProceduralMaterialState* gLinkingState = nullptr;

void FailState(ProceduralMaterialState& state, const char* message)
{
    ErrorString(message, state.instanceID);
    state.flags |= kSubstanceFailed;
}

// Such an input has its value built into the link by LinkerHandleFixInput. It is therefore not
// pushed to the engine, and MatchInputIndices accepts that the engine does not list it.
bool IsFixedInput(const ProceduralMaterialState& state, const SubstanceInput& input)
{
    return (state.flags & kSubstanceFixedSizeAndSeed) && input.IsSizeOrSeed();
}

// A linker context with its handle, released together on every path.
struct LinkerSession
{
    LinkerContext* context = nullptr;
    LinkerHandle* handle = nullptr;

    // Stops at the first failing call; whatever was created by then stays in the members for the
    // destructor to release.
    bool Open(bool withCallback)
    {
        return LinkerContextCreate(&context, kLinkerVersion, kLinkerMode) == 0 &&
               (!withCallback || LinkerContextSetCallback(context, kCallbackUIDChanged, OnLinkerUIDChanged) == 0) &&
               LinkerHandleCreate(&handle, context) == 0;
    }
    // The handle was created from the context, so it goes first.
    ~LinkerSession()
    {
        if (handle)
            LinkerHandleRelease(handle);
        if (context)
            LinkerContextRelease(context);
    }
};

// Learns the package identifiers of a state's inputs from a throw-away link.
bool LearnInputIdentifiers(SubstanceSystem& system, ProceduralMaterialState& state)
{
    // Opened without the callback: gLinkingState already points at this state, and UID changes
    // from the throw-away link must not be written into it.
    LinkerSession session;
    const void* blob = nullptr;
    uint32_t size = 0;
    const std::vector<uint8_t>& bytes = state.packageData->bytes;
    if (!session.Open(false) || LinkerHandlePushPackage(session.handle, bytes.data(), uint32_t(bytes.size())) != 0)
        return false;
    // Every output of the package is kept so that the link succeeds.
    struct Collect
    {
        LinkerHandle* handle;
        static void Visit(void* user, const char*, const char*, uint32_t uid)
        {
            LinkerHandleSelectOutputs(static_cast<Collect*>(user)->handle, kSelectAdd, uid);
        }
    } collect{session.handle};
    ListPackageOutputs(bytes.data(), bytes.size(), &Collect::Visit, &collect);
    if (LinkerHandleLink(session.handle, &blob, &size) != 0)
        return false;
    EngineHandle* engine = nullptr;
    if (EngineHandleCreate(&engine, system.GetEngineContext(), blob, size, nullptr) == 0)
    {
        // Here internalIndex is still the input's position in the package linked alone.
        // MatchInputIndices later replaces it with the position in the shared link.
        for (SubstanceInput& input : state.inputs)
        {
            InputDescriptor descriptor{};
            if (EngineGetInputDescriptor(engine, input.internalIndex, &descriptor) == 0)
                input.internalIdentifier = descriptor.identifier;
        }
        // The engine was built on the session's blob, so it is released before the session closes.
        EngineHandleRelease(engine);
    }
    return true;
}

// Step 3 of a link for one state; false when the state failed.
bool AddStateToLink(SubstanceSystem& system, LinkerHandle* handle, ProceduralMaterialState& state)
{
    // Set before any linker call for this state, so that a UID change reported during its push
    // lands in its own outputs and inputs.
    gLinkingState = &state;
    // Linked UIDs start out equal to the package UIDs, and the callback overwrites those the
    // linker renames. Doing this after the push would wipe out the renames.
    for (ProceduralOutputInfo& output : state.outputs)
        output.SetLinkedUID(output.PackageUID());
    if (!state.packageData)
    {
        FailState(state, "Failed to initialize substance linker");
        return false;
    }
    // A zero identifier on the first input stands for the whole list not being learned yet; once
    // it is filled in, later links skip the extra link.
    if (!state.inputs.empty() && state.inputs[0].internalIdentifier == 0 && !LearnInputIdentifiers(system, state))
    {
        FailState(state, "Failed to initialize substance linker");
        return false;
    }
    // Has to follow the learning step, which may have just filled in the identifiers, and precede
    // the push, which may rename them.
    for (SubstanceInput& input : state.inputs)
        input.linkedIdentifier = input.internalIdentifier;
    for (ProceduralOutputInfo& output : state.outputs)
        output.SetAlphaLinkedUID(output.AlphaPackageUID());

    SubstancePackageData& package = *state.packageData;
    // Different prototypes of one package share a push, but a repeated prototype needs its own
    // copy of the graph. For materials A, B, A from one package, the first A pushes the bytes, B
    // reuses them, and the second A pushes them again.
    if (!package.pushed || package.pushedPrototypes.count(state.prototypeName))
    {
        if (LinkerHandlePushPackage(handle, package.bytes.data(), uint32_t(package.bytes.size())) != 0)
        {
            FailState(state, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
            return false;
        }
        package.pushed = 1;
    }
    package.pushedPrototypes.insert(state.prototypeName);

    // Runs after the push because it builds on the linked UIDs the callback may have changed.
    int code = ShuffleOutputs(handle, state.outputs, state.inputs);
    if (code != 0)
    {
        ErrorString(Format("Failed to pack substance (ShuffleOutputs, %d)", code));
        state.flags |= kSubstanceFailed;
        return false;
    }
    // Builds size and seed values into the link. The linker is addressed by linkedIdentifier,
    // since the push may have renamed the input, and the stored floats are converted to integers
    // first.
    if (state.flags & kSubstanceFixedSizeAndSeed)
        for (const SubstanceInput& input : state.inputs)
        {
            if (!input.IsSizeOrSeed())
                continue;
            int32_t value[4];
            for (int i = 0; i < 4; ++i)
                value[i] = SubstanceFloatToInt(input.value.scalar[i]);
            if (LinkerHandleFixInput(handle, input.linkedIdentifier, value) != 0)
                break;
        }
    return true;
}

// Step 4: the selection, from the last state to the first.
bool SelectOutputs(LinkerHandle* handle, std::vector<ProceduralMaterialState*>& linked)
{
    if (LinkerHandleSelectOutputs(handle, kSelectClear, 0) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkBatchFailed(linked);
        linked.clear();
        return false;
    }
    // Going backwards keeps the erase harmless to the indices still to come: if the state at 1 of
    // 3 fails, the one at 2 moves to 1, but it was already handled, and the loop goes on with 0.
    // The condition tests before it decrements, so the unsigned index does not wrap inside the
    // body.
    for (size_t i = linked.size(); i-- > 0;)
        for (const ProceduralOutputInfo& output : linked[i]->outputs)
        {
            int code = LinkerHandleSelectOutputs(handle, kSelectAdd, output.selectionUID);
            if (code != 0)
            {
                ErrorString(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", code));
                linked[i]->flags |= kSubstanceFailed;
                linked.erase(linked.begin() + std::ptrdiff_t(i));
                // After the erase linked[i] is another state or past the end, so no further output
                // may be looked at through it.
                break;
            }
        }
    return true;
}

// Step 11: matches every input of a linked state to an engine input index.
bool MatchInputIndices(EngineHandle* engine, ProceduralMaterialState& state)
{
    // The loop carries on after a miss so that each input gets a fresh index or the -1 mark, not
    // one left over from an earlier link.
    bool ok = true;
    for (SubstanceInput& input : state.inputs)
    {
        input.internalIndex = uint32_t(-1);
        InputDescriptor descriptor{};
        // The engine has no lookup by identifier here, so descriptors are read in order until the
        // call fails at the end of the list. An identifier found in the third descriptor gives
        // index 2.
        for (uint32_t index = 0; EngineGetInputDescriptor(engine, index, &descriptor) == 0; ++index)
            if (descriptor.identifier == input.linkedIdentifier)
            {
                input.internalIndex = index;
                break;
            }
        if (input.internalIndex == uint32_t(-1) && !IsFixedInput(state, input))
            ok = false;
    }
    return ok;
}

// Tells whether the link step can be skipped because the package already holds the blob for this
// prototype. The pointer test must come before the dereference.
bool HasKeptBlob(const ProceduralMaterialState& state)
{
    return (state.flags & kSubstancePackageKeepsBlob) && state.packageData &&
           SubstancePackageHasLinkedData(*state.packageData, state.prototypeName);
}
} // namespace

void MarkBatchFailed(const std::vector<ProceduralMaterialState*>& batch)
{
    for (ProceduralMaterialState* state : batch)
        state->flags |= kSubstanceFailed;
}

void OnLinkerUIDChanged(uint32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier)
{
    // The callback receives no user pointer, so the state comes from the global. It is null
    // outside the push loop, and changes reported then are ignored.
    ProceduralMaterialState* state = gLinkingState;
    if (!state)
        return;
    if (kind == kUIDKindOutput)
    {
        // Matching uses package UIDs, which earlier renames do not alter. There is no break,
        // because one UID can be an output's own and also the alpha source of others: a change
        // from 10 to 25 updates both roles.
        for (ProceduralOutputInfo& output : state->outputs)
        {
            if (output.PackageUID() == oldIdentifier)
                output.SetLinkedUID(newIdentifier);
            if (output.AlphaPackageUID() == oldIdentifier)
                output.SetAlphaLinkedUID(newIdentifier);
        }
    }
    else if (kind == kUIDKindInput)
    {
        for (SubstanceInput& input : state->inputs)
            if (input.internalIdentifier == oldIdentifier)
            {
                input.linkedIdentifier = newIdentifier;
                break;
            }
    }
}

// Replaces each output with a newly created one whose four channels are picked from source
// outputs. Returns the first nonzero linker code, or 0; outputs handled before a failure keep
// their new UIDs.
int ShuffleOutputs(LinkerHandle* handle, std::vector<ProceduralOutputInfo>& outputs, std::vector<SubstanceInput>& inputs)
{
    for (ProceduralOutputInfo& output : outputs)
    {
        output.selectionUID = output.LinkedUID();
        const uint32_t u = output.LinkedUID();
        ChannelShuffle shuffle{};
        if (output.lightmapFormat == 3)
        {
            // Channels 0 to 2 all take source channel 1 inverted, and channel 3 takes source
            // channel 0 unchanged. A source starting 0.2, 0.7 gives 0.3, 0.3, 0.3, 0.2.
            shuffle.channels[0] = shuffle.channels[1] = shuffle.channels[2] = {u, 1, 1.0f, 0.0f};
            shuffle.channels[3] = {u, 0, 0.0f, 1.0f};
            shuffle.levelsPresent = 1;
        }
        else if (output.lightmapFormat == 4)
        {
            // Only channel 1 is inverted, so 0.7 becomes 0.3; the other three pass through.
            shuffle.channels[0] = {u, 0, 0.0f, 1.0f};
            shuffle.channels[1] = {u, 1, 1.0f, 0.0f};
            shuffle.channels[2] = {u, 2, 0.0f, 1.0f};
            shuffle.channels[3] = {u, 3, 0.0f, 1.0f};
            shuffle.levelsPresent = 1;
        }
        else
        {
            // Without levels the two level floats are not read; they are given as the identity.
            for (uint32_t c = 0; c < 3; ++c)
                shuffle.channels[c] = {u, c, 0.0f, 1.0f};
            // Falls back to the output's own alpha when no source is chosen or the source has no
            // linked UID.
            const uint32_t alpha = output.alphaSource != 0 && output.AlphaLinkedUID() != 0 ? output.AlphaLinkedUID() : u;
            // A grayscale source is read from channel 0, any other from channel 3.
            shuffle.channels[3] = {alpha, output.alphaSourceIsGrayscale ? 0u : 3u, 0.0f, 1.0f};
            if (output.alphaSourceIsInverted)
            {
                // The flag makes the linker read the levels of all four channels, which is why the
                // first three were given the identity. Channel 3 is swapped end for end, so 0.25
                // becomes 0.75.
                shuffle.levelsPresent = 1;
                shuffle.channels[3].levelAtZero = 1.0f;
                shuffle.channels[3].levelAtOne = 0.0f;
            }
        }
        uint32_t created = 0;
        int code = LinkerHandleCreateOutput(handle, &created, TextureFormatToSubstancePixelFormat(output.requestedFormat),
                                            output.mipmaps, 2, &shuffle);
        if (code != 0)
            return code;
        // From here on selection and generation address the created output; the package UID still
        // names it in the dependency sets.
        output.SetLinkedUID(created);
        output.selectionUID = created;
        // An input that alters the alpha source now alters this output too, or its alpha would go
        // stale. If output 5 takes its alpha from 7, an input listing 7 gains 5.
        if (output.alphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(output.AlphaPackageUID()))
                    input.alteredTexturesUID.insert(output.PackageUID());
    }
    return 0;
}

// ---- Linking ----
void LinkSubstances(SubstanceSystem& system, const std::vector<ProceduralMaterialState*>& batch)
{
    if (batch.empty())
        return;
    LinkerSession session;
    if (!session.Open(true))
    {
        ErrorString("Failed to initialize substance linker");
        MarkBatchFailed(batch);
        return;
    }
    std::vector<ProceduralMaterialState*> linked;
    for (ProceduralMaterialState* state : batch)
    {
        // States that already failed or that only use baked data take no part and keep their
        // flags.
        if ((state->flags & kSubstanceFailed) || state->loadingMode == kSubstanceBakeAndDiscard)
            continue;
        if (AddStateToLink(system, session.handle, *state))
            linked.push_back(state);
    }
    // The remaining linker calls concern the whole batch, so the callback must not write into the
    // last state.
    gLinkingState = nullptr;
    // The pushed marks are valid for this linker handle alone. Each exit after the push loop
    // clears them, or the next link would skip pushing a package it needs. The walk covers the
    // whole batch because a state that failed may have pushed its package first.
    auto clearPushed = [&] {
        for (ProceduralMaterialState* state : batch)
            if (state->packageData)
            {
                state->packageData->pushed = 0;
                state->packageData->pushedPrototypes.clear();
            }
    };
    // The second emptiness test is needed because SelectOutputs returns true even when it has
    // dropped each state in turn.
    if (linked.empty() || !SelectOutputs(session.handle, linked) || linked.empty())
    {
        clearPushed();
        return;
    }

    SubstanceLinkedData* record = NewWithLabel<SubstanceLinkedData>(kMemSubstance);
    if (!record)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkBatchFailed(linked);
        clearPushed();
        return;
    }
    // This function's own reference keeps the record alive while it is filled and handed out; each
    // exit below gives it back.
    record->AddReference();
    // A kept blob is filed under one prototype name, so a link of several states cannot use it.
    const bool keepsBlob = linked.size() == 1 && (linked[0]->flags & kSubstancePackageKeepsBlob);
    const void* blob = nullptr;
    uint32_t size = 0;
    // When the package already has the blob, linking is skipped and blob stays null; the branch
    // below then finds the kept data before it would look at blob.
    if (!(keepsBlob && HasKeptBlob(*linked[0])) && LinkerHandleLink(session.handle, &blob, &size) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleLink)", linked[0]->instanceID);
        MarkBatchFailed(linked);
        record->ReleaseReference();
        clearPushed();
        return;
    }
    bool usesPackageCopy = false;
    if (keepsBlob)
    {
        SubstancePackageData& package = *linked[0]->packageData;
        const std::string& name = linked[0]->prototypeName;
        if (SubstancePackageHasLinkedData(package, name) ||
            SubstancePackageStoreLinkedData(package, name, blob, size))
        {
            const SubstanceKeptBlob& kept = SubstancePackageGetLinkedData(package, name);
            // The record points into the package's storage and makes no copy, so that storage must
            // stay in place while the record uses it.
            record->data = kept.data();
            record->size = uint32_t(kept.size());
            usesPackageCopy = true;
        }
        else
        {
            LogMessage(Format("Failed to save SBSBIN data for material %s", name.c_str()), kLogModeWarning);
        }
    }
    // Also the fallback when the package could not store the blob. In that case the link did run,
    // so there are bytes to copy.
    if (!usesPackageCopy && !CopyLinkedBlob(*record, blob, size, linked))
    {
        record->ReleaseReference();
        clearPushed();
        return;
    }
    clearPushed();

    if (EngineHandleCreate(&record->engineHandle, system.GetEngineContext(), record->data, record->size, nullptr) != 0)
    {
        // Leaves no handle on the record that was not properly created.
        record->engineHandle = nullptr;
        ErrorString("Failed to pack substances (substanceHandleInit)", linked[0]->instanceID);
        MarkBatchFailed(linked);
        record->ReleaseReference();
        return;
    }
    for (ProceduralMaterialState* state : linked)
    {
        // A mismatch fails this state alone; the others go on to share the record.
        if (!MatchInputIndices(record->engineHandle, *state))
        {
            FailState(*state, "Failed to pack substances (SubstanceInputDesc)");
            continue;
        }
        if (state->flags & kSubstancePackageKeepsBlob)
            record->packageOwnsBlob = 1;
        record->AddUser();
        state->SetLinkedData(record);
        state->flags |= kSubstanceLinked;
    }
    record->ReleaseReference();
}

bool CopyLinkedBlob(SubstanceLinkedData& linked, const void* blob, uint32_t size,
                    const std::vector<ProceduralMaterialState*>& batch)
{
    // Asks for at least one byte, so a null result means failure even for an empty blob. The copy
    // is needed because the linker's blob is not kept beyond the session.
    auto* copy = static_cast<uint8_t*>(AllocateWithOptions(size == 0 ? 1 : size, 32, kMemSubstance,
                                                           kAllocateOptionMayFail, __FILE__, __LINE__));
    if (copy == nullptr)
    {
        ErrorString("Could not allocate memory for Substance linked data");
        MarkBatchFailed(batch);
        return false;
    }
    if (size != 0)
        std::memcpy(copy, blob, size);
    // Both pointers name the same bytes: privateBlob marks them as the record's own copy, and it
    // is not set when data points into the package.
    linked.privateBlob = copy;
    linked.data = copy;
    linked.size = size;
    return true;
}

// ---- The generation pass ----
namespace
{
// Image inputs require a non-null image, which PushInput ensures. Integer inputs are stored as
// floats and converted here. The engine's code is returned unchanged.
int PushValue(EngineHandle* engine, const SubstanceInput& input, const ProceduralInputImage* image)
{
    if (input.internalType == kSubstanceInternalImage)
        return EnginePushInput(engine, 0, input.internalIndex, input.internalType, image->description, nullptr);
    if (IsSubstanceIntegerType(input.internalType))
    {
        int32_t values[4];
        for (int i = 0; i < 4; ++i)
            values[i] = SubstanceFloatToInt(input.value.scalar[i]);
        return EnginePushInput(engine, 0, input.internalIndex, input.internalType, values, nullptr);
    }
    return EnginePushInput(engine, 0, input.internalIndex, input.internalType, input.value.scalar, nullptr);
}

void PushInput(SubstanceSystem& system, ProceduralMaterialState& state, const SubstanceInput& input, size_t imageIndex)
{
    EngineHandle* engine = state.linkedData->engineHandle;
    const int32_t type = input.internalType;
    if (type == kSubstanceInternalImage)
    {
        if (imageIndex >= state.images.size())
        {
            system.ReportError("Failed to apply substance input image", state.instanceID, 0);
            return;
        }
        ProceduralInputImage& image = state.images[imageIndex];
        // The engine asks the queue for the pixels through the texture id.
        ImageDescription description{};
        description.textureID = image.textureID;
        // The engine is given the copy held by the state's image, not the local variable, which
        // ends with this call.
        std::memcpy(image.description, &description, sizeof(description));
    }
    else if (GetSubstanceComponentCount(type) == 0)
    {
        system.ReportError("Unsupported substance input type", state.instanceID, 0);
        return;
    }
    int code = PushValue(engine, input, type == kSubstanceInternalImage ? &state.images[imageIndex] : nullptr);
    if (code != 0)
        system.ReportError("Failed to apply substance input", state.instanceID, uint32_t(code));
}
} // namespace

// Pass 0 pushes values and collects the outputs they affect; pass 1 sends hints and clears the
// flags. Clearing in pass 0 would hide the changes from pass 1.
void ApplySubstanceInputs(SubstanceSystem& system, ProceduralMaterialState& state, bool& changed, int pass,
                          std::set<uint32_t>& toCompute)
{
    size_t imageIndex = 0;
    for (SubstanceInput& input : state.inputs)
    {
        const bool isImage = input.internalType == kSubstanceInternalImage;
        // Images are numbered among themselves: for float, image, float, image they get 0 and 1.
        // The count advances before any skip, or later images would shift.
        const size_t k = imageIndex;
        if (isImage)
            ++imageIndex;
        const bool fixed = IsFixedInput(state, input);
        if (input.flags & kSubstanceInputPushAgain)
            changed = true;
        // A fixed input marked for another push goes on: its value is not pushed, but its outputs
        // are still queued.
        if (fixed && !(input.flags & kSubstanceInputPushAgain))
            continue;
        if (pass == 0)
        {
            if ((input.flags & (kSubstanceInputPushAgain | kSubstanceInputChanged)) || isImage)
            {
                if (!fixed)
                    PushInput(system, state, input, k);
                toCompute.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
            }
            continue;
        }
        if (input.flags & (kSubstanceInputChanged | kSubstanceInputHint))
        {
            // A hint carries no value, hence the null pointer. Inputs that refuse hints still get
            // their change flag cleared below.
            if (!(input.flags & kSubstanceInputNeverHint) && !fixed &&
                EnginePushInput(state.linkedData->engineHandle, kPushHint, input.internalIndex, input.internalType,
                                nullptr, nullptr) != 0)
                system.ReportError("Failed to apply substance input as hint", state.instanceID, 0);
            changed = true;
            input.flags &= ~uint32_t(kSubstanceInputChanged);
        }
        if (input.flags & kSubstanceInputPushAgain)
        {
            changed = true;
            input.flags &= ~uint32_t(kSubstanceInputPushAgain);
        }
    }
}

void ApplySubstanceOutputs(SubstanceSystem& system, ProceduralMaterialState& state, bool& changed, int pass,
                           std::set<uint32_t>& toCompute, const std::set<uint32_t>& restored)
{
    // An output that has a texture but is not ready is computed even if no input changed.
    if (pass == 0)
        for (const ProceduralOutputInfo& output : state.outputs)
            if (output.instanceID != 0 && output.ready == 0)
            {
                toCompute.insert(output.PackageUID());
                changed = true;
            }
    std::map<uint32_t, ProceduralOutputInfo>& pending = system.GetPendingOutputs();
    // Rebuilt on each call. The key is the linked UID, as passed to the engine, whereas toCompute
    // and restored hold package UIDs.
    pending.clear();
    std::vector<uint32_t> list;
    for (const ProceduralOutputInfo& output : state.outputs)
        if (output.instanceID != 0 && toCompute.count(output.PackageUID()) && !restored.count(output.PackageUID()))
        {
            pending[output.LinkedUID()] = output;
            list.push_back(output.LinkedUID());
        }
    if (list.empty())
    {
        // Emptying the set as well makes the list of pass 1 empty too, so changed ends up false
        // even if the inputs set it again in between.
        toCompute.clear();
        changed = false;
        return;
    }
    if (EnginePushOutputs(state.linkedData->engineHandle, pass == 0 ? 2 : 2050, list.data(), uint32_t(list.size()),
                          0) != 0)
        system.ReportError("Failed to apply substance texture outputs", state.instanceID, 0);
}

// Returns true when the state has failed, was fully restored or was computed, and false when there
// is no engine or nothing to do.
bool RunGenerationPass(SubstanceSystem& system, ProceduralMaterialState& state, SubstanceOutputMap& generated)
{
    if (state.flags & kSubstanceFailed)
        return true;
    std::set<uint32_t> restored;
    SubstanceOutputMap restoredOutputs;
    const bool allRestored = LoadOutputsFromSubstanceCache(state, restored, restoredOutputs);
    if (!restoredOutputs.empty())
        system.TakeRestoredOutputs(restoredOutputs);
    if (allRestored)
    {
        // The change flag is left set, so a later pass still pushes the new value to the engine.
        for (SubstanceInput& input : state.inputs)
            input.flags &= ~uint32_t(kSubstanceInputPushAgain);
        state.flags &= ~uint32_t(kSubstanceRegenerateAll);
        return true;
    }
    // Leaves before the regenerate flag is cleared, so the request still stands once the state is
    // linked.
    if (!state.linkedData || !state.linkedData->engineHandle)
        return false;
    system.MakeLinkedDataCurrent(state.linkedData);
    // Read before it is cleared: the request covers one pass.
    const bool forceAll = (state.flags & kSubstanceRegenerateAll) != 0;
    state.flags &= ~uint32_t(kSubstanceRegenerateAll);
    std::set<uint32_t> toCompute;
    bool changed = false;
    ApplySubstanceInputs(system, state, changed, 0, toCompute);
    const bool everything = forceAll || (state.flags & kSubstanceReadable);
    if (everything)
        for (const ProceduralOutputInfo& output : state.outputs)
            toCompute.insert(output.PackageUID());
    ApplySubstanceOutputs(system, state, changed, 0, toCompute, restored);
    ApplySubstanceInputs(system, state, changed, 1, toCompute);
    ApplySubstanceOutputs(system, state, changed, 1, toCompute, restored);
    EngineHandle* engine = state.linkedData->engineHandle;
    // Set again because ApplySubstanceOutputs may have reset it.
    if (everything)
        changed = true;
    if (!changed && !(state.flags & kSubstanceReadable))
    {
        EngineEndPass(engine);
        return false;
    }
    int code = EngineCompute(engine, 0);
    if (code != 0)
        system.ReportError("Failed to start substance computation", state.instanceID, uint32_t(code));
    // Both exits that follow a push end the engine's pass. The restored set goes along to the save
    // so that it can tell cached outputs from new ones.
    EngineEndPass(engine);
    SaveOutputsToSubstanceCache(state, generated, restored);
    return true;
}
