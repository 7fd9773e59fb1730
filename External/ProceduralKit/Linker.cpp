/*
 * Merges packages into one linked package and serialises it for the engine. A handle gathers
 * pushed graphs, created outputs, fixed inputs and the selection; LinkerHandleLink writes them out
 * as a blob. Graphs are renumbered on the way in so that UIDs, identifiers and names stay unique
 * within the handle, and the context's callback hears of each changed number. Packages must be
 * pushed before their outputs can be selected or shuffled and their inputs fixed, and at least one
 * output must be selected before linking.
 */
#include "External/ProceduralKit/PackageModel.h"
#include "External/ProceduralKit/ProceduralKit.h"

#include <algorithm>
#include <new>
#include <set>

namespace ProceduralKit
{
// Shared by its handles, which point to it and read the callback at each report, so it must
// outlive them.
struct LinkerContext
{
    UIDChangedCallback callback = nullptr;
};

struct LinkerHandle
{
    LinkerContext* context = nullptr;
    PackageDef linked; // what was pushed, renumbered, plus shuffles and constants
    std::set<uint32_t> selected;
    std::string blob;

    // Graph outputs and created outputs share one range of UIDs, so both are searched.
    bool HasOutput(uint32_t uid) const
    {
        for (const GraphDef& graph : linked.graphs)
            for (const OutputDef& output : graph.outputs)
                if (output.uid == uid)
                    return true;
        for (const ShuffleDef& shuffle : linked.shuffles)
            if (shuffle.uid == uid)
                return true;
        return false;
    }
    bool HasInput(uint32_t identifier) const
    {
        for (const GraphDef& graph : linked.graphs)
            for (const InputDef& input : graph.inputs)
                if (input.identifier == identifier)
                    return true;
        return false;
    }
    // Gives 0 for an empty handle. Created outputs count too, which keeps the next number free of
    // both kinds.
    uint32_t HighestUID() const
    {
        uint32_t highest = 0;
        for (const GraphDef& graph : linked.graphs)
            for (const OutputDef& output : graph.outputs)
                highest = std::max(highest, output.uid);
        for (const ShuffleDef& shuffle : linked.shuffles)
            highest = std::max(highest, shuffle.uid);
        return highest;
    }
    uint32_t HighestIdentifier() const
    {
        uint32_t highest = 0;
        for (const GraphDef& graph : linked.graphs)
            for (const InputDef& input : graph.inputs)
                highest = std::max(highest, input.identifier);
        return highest;
    }
    bool HasGraph(const std::string& name) const
    {
        for (const GraphDef& graph : linked.graphs)
            if (graph.name == name)
                return true;
        return false;
    }
    void Report(uint32_t kind, uint32_t oldIdentifier, uint32_t newIdentifier) const
    {
        // Without a callback the new numbers go unreported, so it should be set before packages
        // are pushed.
        if (context->callback)
            context->callback(kind, oldIdentifier, newIdentifier);
    }
};

namespace
{
// Gives the graph UIDs and identifiers that do not collide with what the handle
// holds, and a name of its own (the same package may be pushed twice).
void Renumber(LinkerHandle& handle, GraphDef& graph, uint32_t& nextUID, uint32_t& nextIdentifier)
{
    std::string name = graph.name;
    // A second "wood" becomes "wood~2", a third "wood~3". The changed name is not reported.
    for (int n = 2; handle.HasGraph(name); ++n)
        name = graph.name + "~" + std::to_string(n);
    graph.name = name;
    // Numbers change only on a collision, and the counters already lie above everything in the
    // handle and the new package. With 1 and 2 held and 2 and 3 pushed, counting starts at 3: 2
    // becomes 4 and 3 stays.
    for (OutputDef& output : graph.outputs)
        if (handle.HasOutput(output.uid))
        {
            uint32_t old = output.uid;
            output.uid = ++nextUID;
            handle.Report(kUIDKindOutput, old, output.uid);
        }
    for (InputDef& input : graph.inputs)
        if (handle.HasInput(input.identifier))
        {
            uint32_t old = input.identifier;
            input.identifier = ++nextIdentifier;
            handle.Report(kUIDKindInput, old, input.identifier);
        }
}
} // namespace

int LinkerContextCreate(LinkerContext** context, uint32_t version, uint32_t mode)
{
    if (!context || version != kLinkerVersion || mode != kLinkerMode)
        return kErrorInvalidArgument;
    *context = new (std::nothrow) LinkerContext();
    return *context ? kOk : kErrorOutOfMemory;
}

int LinkerContextRelease(LinkerContext* context)
{
    if (!context)
        return kErrorInvalidArgument;
    delete context;
    return kOk;
}

int LinkerContextSetCallback(LinkerContext* context, int32_t kind, UIDChangedCallback callback)
{
    if (!context || kind != kCallbackUIDChanged)
        return kErrorInvalidArgument;
    context->callback = callback;
    return kOk;
}

int LinkerHandleCreate(LinkerHandle** handle, LinkerContext* context)
{
    if (!handle || !context)
        return kErrorInvalidArgument;
    *handle = new (std::nothrow) LinkerHandle();
    if (!*handle)
        return kErrorOutOfMemory;
    (*handle)->context = context;
    (*handle)->linked.linked = true;
    return kOk;
}

int LinkerHandleRelease(LinkerHandle* handle)
{
    if (!handle)
        return kErrorInvalidArgument;
    delete handle;
    return kOk;
}

int LinkerHandlePushPackage(LinkerHandle* handle, const void* bytes, uint32_t size)
{
    if (!handle || !bytes)
        return kErrorInvalidArgument;
    PackageDef package;
    std::string error;
    // Parsed into a local package first, so a bad one leaves the handle unchanged.
    if (!ParsePackage(static_cast<const char*>(bytes), size, package, error) || package.linked)
        return kErrorBadPackage;
    uint32_t nextUID = std::max(handle->HighestUID(), 0u);
    uint32_t nextIdentifier = handle->HighestIdentifier();
    // Including the package's own numbers keeps a fresh UID from matching one in a graph that is
    // still to be renumbered.
    for (const GraphDef& graph : package.graphs)
        for (const OutputDef& output : graph.outputs)
            nextUID = std::max(nextUID, output.uid);
    for (const GraphDef& graph : package.graphs)
        for (const InputDef& input : graph.inputs)
            nextIdentifier = std::max(nextIdentifier, input.identifier);
    for (GraphDef& graph : package.graphs)
    {
        // Each graph joins the handle before the next is renumbered, so graphs of one package are
        // also kept apart from each other.
        Renumber(*handle, graph, nextUID, nextIdentifier);
        handle->linked.graphs.push_back(std::move(graph));
    }
    return kOk;
}

int LinkerHandleSelectOutputs(LinkerHandle* handle, int32_t mode, uint32_t uid)
{
    if (!handle)
        return kErrorInvalidArgument;
    // Clearing needs a UID of 0; any other value with this mode is an invalid argument.
    if (mode == kSelectClear && uid == 0)
    {
        handle->selected.clear();
        return kOk;
    }
    if (mode != kSelectAdd)
        return kErrorInvalidArgument;
    // Accepts graph outputs and created ones, by their UID after renumbering. Selecting one twice
    // has no further effect.
    if (!handle->HasOutput(uid))
        return kErrorUnknownOutput;
    handle->selected.insert(uid);
    return kOk;
}

// Adds an output whose four channels are each drawn from a component of some graph output.
// Everything is checked before the handle changes. The new output is not selected, so linking
// drops it unless its UID is passed to LinkerHandleSelectOutputs.
int LinkerHandleCreateOutput(LinkerHandle* handle, uint32_t* newUID, int32_t pixelFormat, int32_t mipCount,
                             int32_t constant, const ChannelShuffle* shuffle)
{
    if (!handle || !newUID || !shuffle || constant != 2 || mipCount < 0 || mipCount > 16)
        return kErrorInvalidArgument;
    ShuffleDef def;
    def.pixelFormat = pixelFormat;
    def.mipCount = mipCount;
    def.levelsPresent = shuffle->levelsPresent ? 1 : 0;
    for (int c = 0; c < 4; ++c)
    {
        const ChannelSource& source = shuffle->channels[c];
        // Channels read the graphs' own outputs, never other created outputs.
        bool found = false;
        for (const GraphDef& graph : handle->linked.graphs)
            for (const OutputDef& output : graph.outputs)
                found = found || output.uid == source.outputUID;
        // The engine indexes a texel's four floats with this component, so 3 is the highest
        // allowed.
        if (!found || source.component > 3)
            return kErrorUnknownOutput;
        def.channels[c] = {source.outputUID, source.component, source.levelAtZero, source.levelAtOne};
    }
    def.uid = handle->HighestUID() + 1;
    handle->linked.shuffles.push_back(def);
    *newUID = def.uid;
    return kOk;
}

// Makes an input a constant: the engine then gives it no slot and uses this value over any
// default. Fixing "$outputsize" to {9, 9, 0, 0}, for instance, holds its graph at 512 x 512.
int LinkerHandleFixInput(LinkerHandle* handle, uint32_t identifier, const int32_t value[4])
{
    if (!handle || !value)
        return kErrorInvalidArgument;
    if (!handle->HasInput(identifier))
        return kErrorUnknownInput;
    // Fixing an input again replaces its value, so there is at most one entry per identifier.
    for (FixedInput& fixed : handle->linked.fixedInputs)
        if (fixed.identifier == identifier)
        {
            std::copy(value, value + 4, fixed.value);
            return kOk;
        }
    FixedInput fixed;
    fixed.identifier = identifier;
    std::copy(value, value + 4, fixed.value);
    handle->linked.fixedInputs.push_back(fixed);
    return kOk;
}

int LinkerHandleLink(LinkerHandle* handle, const void** blob, uint32_t* size)
{
    if (!handle || !blob || !size)
        return kErrorInvalidArgument;
    if (handle->selected.empty())
        return kErrorNothingSelected;
    // Works on a copy, so the handle keeps everything and can be changed and linked again.
    PackageDef result = handle->linked;
    // The set yields the UIDs in ascending order without duplicates, whatever the order of
    // selection.
    result.kept.assign(handle->selected.begin(), handle->selected.end());
    // Created outputs nobody selected are dropped; the graphs stay as their sources.
    result.shuffles.erase(std::remove_if(result.shuffles.begin(), result.shuffles.end(),
                                         [&](const ShuffleDef& s) { return !handle->selected.count(s.uid); }),
                          result.shuffles.end());
    // The blob belongs to the handle. The pointer given out holds only until the next link or the
    // handle's release, so callers needing it longer must copy it.
    handle->blob = WritePackage(result);
    *blob = handle->blob.data();
    *size = uint32_t(handle->blob.size());
    return kOk;
}
} // namespace ProceduralKit
