// The DSP graph: units with their connections, channel groups (a head unit that
// mixes the group's channels and sub-groups, with units added above it), the
// pull of one block from the output, and the choice of real voices.

#include "External/SoundSystem/KitObjects.h"

#include <algorithm>
#include <cstring>

namespace SoundSystem
{
namespace Kit
{
namespace
{
// Length of each group's ring of mixed output, in frames, not samples: a stereo group holds 4096 *
// 2 floats. It is also the largest count getWaveData accepts.
constexpr uint32_t kWaveHistoryFrames = 4096;

// The public classes are views of the kit's own objects, so these casts are unchecked and a
// pointer must have come from this system. A null pointer stays null through static_cast, which
// lets addGroup and addDSP cast first and test afterwards.
DSPImpl* Impl(DSP* dsp)
{
    return static_cast<DSPImpl*>(dsp);
}
GroupImpl* Impl(ChannelGroup* group)
{
    return static_cast<GroupImpl*>(group);
}
ConnectionImpl* Impl(DSPConnection* connection)
{
    return static_cast<ConnectionImpl*>(connection);
}

// Keeps the group's latest output for getWaveData. historyWrite is the frame where the next write
// goes, and historyFrames counts the valid frames until the ring is full.
void RecordHistory(GroupImpl& group, const float* frames, uint32_t count, int32_t channels)
{
    // A ring without storage has nowhere to write, and the copies below would run on no memory.
    if (group.history.Size() == 0)
        return;
    // Only the newest frames stay; they go in at most two runs round the ring.
    const uint32_t kept = std::min(count, kWaveHistoryFrames);
    frames += size_t(count - kept) * size_t(channels);
    // The first run ends at the ring's end at the latest. With historyWrite at 4000 and 256
    // frames, 96 go to the end, 160 go to the start, and historyWrite becomes 160. Without a wrap
    // the second copy has length zero.
    const uint32_t first = std::min(kept, kWaveHistoryFrames - group.historyWrite);
    const size_t frameBytes = sizeof(float) * size_t(channels);
    std::memcpy(group.history.Data() + size_t(group.historyWrite) * size_t(channels), frames, first * frameBytes);
    std::memcpy(group.history.Data(), frames + size_t(first) * size_t(channels), (kept - first) * frameBytes);
    group.historyWrite = (group.historyWrite + kept) % kWaveHistoryFrames;
    group.historyFrames = std::min(kWaveHistoryFrames, group.historyFrames + kept);
}

// Walks from group up through the parents, so the result is true when candidate is group itself or
// lies above it. addGroup uses this to refuse cycles, and stop uses it to find channels in
// sub-groups. A null group gives false.
bool IsAncestorOrSelf(const GroupImpl* group, const GroupImpl* candidate)
{
    for (const GroupImpl* g = group; g != nullptr; g = g->parent)
    {
        if (g == candidate)
            return true;
    }
    return false;
}
} // namespace

// ---- Units -------------------------------------------------------------------------------

float* DSPImpl::Process(uint32_t frames)
{
    // A unit that feeds several outputs is computed once per block, and later pulls get the same
    // buffer. This relies on MixBlock moving dspClock on after each block; otherwise custom units
    // would run twice and channels would advance twice.
    if (processedAt == system->dspClock)
        return buffer.Data();
    if (processing)
        return nullptr; // a cycle in the graph: this input is left out
    processing = true;
    const int32_t channels = system->outputChannels;
    float* accumulator = buffer.Data();
    // The buffer still holds the previous block and the inputs are added to it, so it has to start
    // at zero. An inactive unit stops here and returns silence without pulling its inputs.
    std::memset(accumulator, 0, sizeof(float) * size_t(frames) * size_t(channels));
    if (active)
    {
        for (ConnectionImpl* connection : inputs)
        {
            const float* input = connection->input->Process(frames);
            if (input == nullptr)
                continue;
            const size_t count = size_t(frames) * size_t(channels);
            // At a mix of exactly 1 the multiplication changes nothing, so the common case is a
            // plain sum.
            if (connection->mix == 1.0f)
            {
                for (size_t i = 0; i < count; ++i)
                    accumulator[i] += input[i];
            }
            else
            {
                for (size_t i = 0; i < count; ++i)
                    accumulator[i] += input[i] * connection->mix;
            }
        }
        if (kind == Kind::Head)
        {
            // The sub-groups are already in the accumulator as inputs, and the group's own
            // channels are added before the volume. Volumes of nested groups therefore multiply:
            // 0.5 inside 0.5 plays at 0.25.
            system->RenderGroupChannels(*group, accumulator, frames);
            const float volume = group->mute ? 0.0f : group->volume;
            if (volume != 1.0f)
            {
                for (size_t i = 0; i < size_t(frames) * size_t(channels); ++i)
                    accumulator[i] *= volume;
            }
            // The history is taken after volume and mute but before the units stacked above the
            // head, so getWaveData does not show their effect.
            RecordHistory(*group, accumulator, frames, channels);
        }
        else if (kind == Kind::Custom && !bypass && description.read != nullptr)
        {
            float* out = scratch.Data();
            // The output starts as a copy of the input, so a callback that writes nothing passes
            // the sound through. The callback gets separate input and output buffers, and the
            // result is copied back because the outputs read the accumulator.
            std::memcpy(out, accumulator, sizeof(float) * size_t(frames) * size_t(channels));
            description.read(&state, accumulator, out, frames, channels, channels);
            std::memcpy(accumulator, out, sizeof(float) * size_t(frames) * size_t(channels));
        }
    }
    // Both marks are set last. Setting processedAt earlier would make a cycle return a half-mixed
    // buffer instead of the null that leaves the input out.
    processedAt = system->dspClock;
    processing = false;
    return accumulator;
}

// Multiplies the pitches from this group up to the topmost parent: 2.0 inside a group at 0.5 gives
// 1.0. A zero anywhere on the path makes the result zero.
float GroupImpl::EffectivePitch() const
{
    float result = 1.0f;
    for (const GroupImpl* g = this; g != nullptr; g = g->parent)
        result *= g->pitch;
    return result;
}

// A pause anywhere above counts, so pausing a parent silences its sub-groups without touching
// their own flags, and these apply again once the parent resumes.
bool GroupImpl::EffectivelyPaused() const
{
    for (const GroupImpl* g = this; g != nullptr; g = g->parent)
    {
        if (g->paused)
            return true;
    }
    return false;
}

// Makes a unit and lists it in units, unconnected. On failure the half-made unit is deleted and
// *unit stays null, a state CreateGroup relies on when it cleans up.
Result SystemImpl::CreateUnit(DSPImpl::Kind kind, const DSPDescription* description, DSPImpl** unit)
{
    *unit = nullptr;
    DSPImpl* made = New<DSPImpl>(kMemoryNormal);
    if (made == nullptr)
        return kErrMemory;
    made->system = this;
    made->kind = kind;
    made->state.instance = made;
    made->inputs.reserve(8);
    made->outputs.reserve(4);
    // Buffers hold a whole block for all output channels, so the mixer needs no allocation for
    // them. A block of 512 frames in stereo takes 1024 floats. The second buffer is needed just
    // for custom units, whose callback writes apart from its input.
    const size_t floats = size_t(blockLength) * size_t(outputChannels);
    if (!made->buffer.Reset(floats) || (kind == DSPImpl::Kind::Custom && !made->scratch.Reset(floats)))
    {
        Delete(made, kMemoryNormal);
        return kErrMemory;
    }
    if (description != nullptr)
    {
        // The description is copied, so the caller's struct need not outlive this call.
        made->description = *description;
        made->userData = description->userData;
        // A negative parameter count is treated as zero. Without paramDesc the parameters keep the
        // value zero.
        made->parameters.assign(size_t(std::max(0, description->numParameters)), 0.0f);
        for (int32_t i = 0; i < description->numParameters && description->paramDesc != nullptr; ++i)
            made->parameters[size_t(i)] = description->paramDesc[i].defaultValue;
    }
    units.push_back(made);
    *unit = made;
    return kOK;
}

// Frees a unit after cutting it from its neighbours, since a connection left behind would point at
// freed memory. The caller holds the system lock and must not use the pointer afterwards.
void SystemImpl::DestroyUnit(DSPImpl* unit)
{
    // Disconnect removes the connection from this very list, so taking the back until the list is
    // empty ends the loop and avoids iterators that the erase would invalidate.
    while (!unit->inputs.empty())
        Disconnect(unit->inputs.back());
    while (!unit->outputs.empty())
        Disconnect(unit->outputs.back());
    // A channel that is playing this unit has to end before the unit is freed.
    if (unit->playingChannel != nullptr && !unit->playingChannel->ended)
        EndChannel(*unit->playingChannel, dspClock);
    auto listed = std::find(units.begin(), units.end(), unit);
    if (listed != units.end())
        units.erase(listed);
    Delete(unit, kMemoryNormal);
}

// Links input so that it feeds output. A unit cannot feed itself, but longer cycles are not looked
// for here; Process leaves out the input that closes one. Connecting the same pair twice gives two
// connections, and the input is then summed twice.
Result SystemImpl::Connect(DSPImpl* output, DSPImpl* input, ConnectionImpl** connection)
{
    if (output == nullptr || input == nullptr || output == input)
        return kErrInvalidParam;
    ConnectionImpl* made = New<ConnectionImpl>(kMemoryNormal);
    if (made == nullptr)
        return kErrMemory;
    made->input = input;
    made->output = output;
    // The connection is listed at both ends, and Disconnect counts on finding it in both.
    output->inputs.push_back(made);
    input->outputs.push_back(made);
    SetIfGiven(connection, made);
    return kOK;
}

// Takes one connection out of both lists and frees it, so a DSPConnection pointer to it is dead
// afterwards. The search is by connection and not by unit, which leaves a second link between the
// same pair in place.
void SystemImpl::Disconnect(ConnectionImpl* connection)
{
    auto& ins = connection->output->inputs;
    ins.erase(std::find(ins.begin(), ins.end(), connection));
    auto& outs = connection->input->outputs;
    outs.erase(std::find(outs.begin(), outs.end(), connection));
    Delete(connection, kMemoryNormal);
}

// ---- Groups ------------------------------------------------------------------------------

Result SystemImpl::CreateGroup(const char* name, GroupImpl** group)
{
    *group = nullptr;
    GroupImpl* made = New<GroupImpl>(kMemoryNormal);
    if (made == nullptr)
        return kErrMemory;
    made->system = this;
    made->name = name != nullptr ? name : "";
    made->channels.reserve(size_t(std::max(maxChannels, 1)));
    made->children.reserve(8);
    const Result result = CreateUnit(DSPImpl::Kind::Head, nullptr, &made->head);
    // The unit may exist although the history could not be allocated, so the head is destroyed if
    // it was made. The answer is CreateUnit's own error if it failed, else the memory error.
    if (result != kOK || !made->history.Reset(size_t(kWaveHistoryFrames) * size_t(outputChannels)))
    {
        if (made->head != nullptr)
            DestroyUnit(made->head);
        Delete(made, kMemoryNormal);
        return result != kOK ? result : kErrMemory;
    }
    made->head->group = made;
    made->top = made->head;
    if (master != nullptr)
    {
        made->parent = master;
        master->children.push_back(made);
        Connect(master->head, made->top, nullptr);
    }
    groups.push_back(made);
    *group = made;
    return kOK;
}

// Takes a group apart in an order that keeps the graph usable: contents first, then the links to
// the parent, then the head. Custom units added above the head are unlinked from it but not freed,
// since they belong to whoever created them.
void SystemImpl::DestroyGroup(GroupImpl* group)
{
    // Its channels and sub-groups go to the master group.
    while (!group->channels.empty())
        AttachChannel(*group->channels.back(), master != group ? master : nullptr);
    // The parent is cleared before addGroup, because addGroup erases a child from its parent's
    // list and would otherwise change the list this loop is walking. The lock is recursive, so
    // addGroup can take it again here.
    for (GroupImpl* child : group->children)
    {
        child->parent = nullptr;
        if (master != nullptr && master != group)
            master->addGroup(child);
    }
    group->children.clear();
    if (group->parent != nullptr)
    {
        auto& siblings = group->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), group));
    }
    while (!group->top->outputs.empty())
        Disconnect(group->top->outputs.back());
    DestroyUnit(group->head);
    auto listed = std::find(groups.begin(), groups.end(), group);
    if (listed != groups.end())
        groups.erase(listed);
    Delete(group, kMemoryNormal);
}

// Moves a channel to another group. It is detached first so that it stands in one list at most;
// two entries would render it twice per block. A null group leaves it detached and therefore
// unheard.
void SystemImpl::AttachChannel(ChannelImpl& channel, GroupImpl* group)
{
    DetachChannel(channel);
    channel.group = group;
    if (group != nullptr)
        group->channels.push_back(&channel);
}

void SystemImpl::DetachChannel(ChannelImpl& channel)
{
    if (channel.group == nullptr)
        return;
    auto& listed = channel.group->channels;
    auto found = std::find(listed.begin(), listed.end(), &channel);
    if (found != listed.end())
        listed.erase(found);
    channel.group = nullptr;
}

// ---- One block -----------------------------------------------------------------------------

void SystemImpl::RenderGroupChannels(GroupImpl& group, float* accumulator, uint32_t frames)
{
    if (group.EffectivelyPaused())
        return;
    const uint64_t clock = dspClock;
    for (ChannelImpl* channel : group.channels)
    {
        if (channel->ended || channel->paused)
            continue;
        uint32_t start = 0;
        uint32_t end = frames;
        if (channel->delaySet[kDelayDSPClockStart])
        {
            const uint64_t at = uint64_t(channel->delayHigh[kDelayDSPClockStart]) << 32 |
                                channel->delayLow[kDelayDSPClockStart];
            // With the clock at 1000 and 512 frames, a start at 1512 or later waits for another
            // block, one at 1100 begins at offset 100, and one in the past begins at 0.
            if (at >= clock + frames)
                continue;
            if (at > clock)
                start = uint32_t(at - clock);
        }
        bool pauseAtEnd = false;
        if (channel->delaySet[kDelayDSPClockPause])
        {
            const uint64_t at = uint64_t(channel->delayHigh[kDelayDSPClockPause]) << 32 |
                                channel->delayLow[kDelayDSPClockPause];
            if (at < clock + frames)
            {
                // A pause time already past is raised to the clock, which gives end 0 and pauses
                // the channel without rendering.
                end = uint32_t(std::max<uint64_t>(at, clock) - clock);
                pauseAtEnd = true;
            }
        }
        bool endAtEnd = false;
        if (channel->delaySet[kDelayDSPClockEnd])
        {
            const uint64_t at = uint64_t(channel->delayHigh[kDelayDSPClockEnd]) << 32 |
                                channel->delayLow[kDelayDSPClockEnd];
            if (at < clock + end)
            {
                // An end before the start is raised to the start: with the clock at 1000, start
                // 100 and an end at 1050, end becomes 100 and nothing is rendered. Ending wins
                // over a later pause in the same block.
                end = uint32_t(std::max<uint64_t>(at, clock + start) - clock);
                endAtEnd = true;
                pauseAtEnd = false;
            }
        }
        // With first preset to end, a channel that renders nothing is not marked as started below.
        uint32_t first = end;
        const uint32_t stopped =
            start < end ? RenderChannel(*channel, accumulator, outputChannels, start, end, !channel->isVirtual, &first)
                        : end;
        if (!channel->started && first < end)
        {
            channel->started = true;
            LogEvent(OutputEvent::kStart, clock + first, channel->sound);
        }
        // Stopping short of end means the channel ran out by itself, and it ends at that exact
        // clock, not at the block's edge.
        if (stopped < end || endAtEnd)
            EndChannel(*channel, clock + stopped);
        else if (pauseAtEnd)
        {
            channel->paused = true;
            // The pause time is used up. If it stayed set, it would lie in the past and pause the
            // channel again as soon as it was resumed.
            channel->delaySet[kDelayDSPClockPause] = false;
        }
    }
}

// Decides which active channels are real when there are more than softwareChannels. With 40 active
// and 32 allowed, the channels ranked 0 to 31 are real and the last 8 become virtual.
void SystemImpl::ChooseRealVoices()
{
    const bool everyoneFits = int32_t(active.size()) <= softwareChannels;
    if (!everyoneFits)
    {
        // The ranking sorts a copy, so the order of active stays as it was.
        voiceOrder.assign(active.begin(), active.end());
        std::sort(voiceOrder.begin(), voiceOrder.end(),
                  [](const ChannelImpl* a, const ChannelImpl* b)
                  {
                      // Playing channels come before paused ones, then the lower priority number,
                      // then the louder channel. The order number breaks the remaining ties, so
                      // equal channels do not swap between real and virtual from block to block.
                      if (a->paused != b->paused)
                          return !a->paused;
                      if (a->priority != b->priority)
                          return a->priority < b->priority;
                      if (a->audibility != b->audibility)
                          return a->audibility > b->audibility;
                      return a->order < b->order;
                  });
    }
    const size_t count = everyoneFits ? active.size() : voiceOrder.size();
    for (size_t i = 0; i < count; ++i)
    {
        ChannelImpl* channel = everyoneFits ? active[i] : voiceOrder[i];
        const bool isVirtual = !everyoneFits && int32_t(i) >= softwareChannels;
        if (channel->isVirtual != isVirtual && !channel->ended)
        {
            channel->isVirtual = isVirtual;
            // The callback is queued, not called from within the mix. A full queue drops the
            // notice rather than allocating, but the channel's state has changed all the same.
            if (pendingCallbacks.size() < pendingCallbacks.capacity())
                pendingCallbacks.push_back(PendingCallback{channel, kChannelCallbackVirtualVoice});
        }
    }
}

// Mixes one block and moves the clock on. The channels are prepared and ranked before the pull,
// because rendering reads isVirtual. The returned pointer is the root's buffer, which the next
// block overwrites.
const float* SystemImpl::MixBlock()
{
    mixing = true;
    endedThisBlock.clear();
    for (ChannelImpl* channel : active)
        PrepareChannel(*this, *channel);
    ChooseRealVoices();
    const float* mixed = root->Process(blockLength);
    mixing = false;
    // Ended channels are taken out after the pull, since RenderGroupChannels walks the group lists
    // during it and an erase there would invalidate its loop.
    for (ChannelImpl* channel : endedThisBlock)
    {
        auto listed = std::find(active.begin(), active.end(), channel);
        if (listed != active.end())
            active.erase(listed);
        DetachChannel(*channel);
    }
    endedThisBlock.clear();
    // Moving the clock also marks each unit's buffer as old, so this has to come after the pull.
    dspClock += blockLength;
    return mixed;
}
} // namespace Kit

using namespace Kit;

// ---- DSP calls ---------------------------------------------------------------------------------

Result DSP::release()
{
    DSPImpl* unit = Impl(this);
    if (unit->kind != DSPImpl::Kind::Custom)
        return kErrInvalidHandle;
    SystemImpl* system = unit->system;
    DSPReleaseCallback release = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(system->lock);
        // The unit leaves the graph before its release callback runs, so the mixer no longer
        // reaches it through the graph while it tears down its state.
        remove();
        release = unit->description.release;
    }
    if (release != nullptr)
        release(&unit->state);
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    system->DestroyUnit(unit);
    return kOK;
}

Result DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = Impl(this)->system;
    return kOK;
}

// Takes a unit out and closes the gap: in head, A, B, removing A makes the head feed B directly.
// The unit itself survives and can be added again.
Result DSP::remove()
{
    DSPImpl* unit = Impl(this);
    SystemImpl* system = unit->system;
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    if (unit->kind != DSPImpl::Kind::Custom)
        return kErrInvalidHandle;
    // A group whose top this is: the unit below becomes the top.
    for (GroupImpl* group : system->groups)
    {
        // This must happen while the inputs are still linked, as the unit below is found through
        // them.
        if (group->top == unit)
            group->top = unit->inputs.empty() ? group->head : unit->inputs.front()->input;
    }
    // Inputs join the outputs directly.
    for (ConnectionImpl* out : unit->outputs)
    {
        for (ConnectionImpl* in : unit->inputs)
            system->Connect(out->output, in->input, nullptr);
    }
    while (!unit->inputs.empty())
        system->Disconnect(unit->inputs.back());
    while (!unit->outputs.empty())
        system->Disconnect(unit->outputs.back());
    return kOK;
}

Result DSP::addInput(DSP* input, DSPConnection** connection)
{
    DSPImpl* unit = Impl(this);
    if (input == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(unit->system->lock);
    ConnectionImpl* made = nullptr;
    const Result result = unit->system->Connect(unit, Impl(input), &made);
    SetIfGiven(connection, made);
    return result;
}

// Cuts the links to target in both directions, duplicates included. Finding none is not an error.
Result DSP::disconnectFrom(DSP* target)
{
    DSPImpl* unit = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(unit->system->lock);
    // Counting down keeps the index right, since an erase shifts just the entries already visited.
    for (size_t i = unit->inputs.size(); i-- > 0;)
    {
        if (unit->inputs[i]->input == target)
            unit->system->Disconnect(unit->inputs[i]);
    }
    for (size_t i = unit->outputs.size(); i-- > 0;)
    {
        if (unit->outputs[i]->output == target)
            unit->system->Disconnect(unit->outputs[i]);
    }
    return kOK;
}

// Cuts the chosen sides without joining the neighbours, so whatever fed the unit no longer reaches
// its old outputs through it.
Result DSP::disconnectAll(bool inputs, bool outputs)
{
    DSPImpl* unit = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(unit->system->lock);
    while (inputs && !unit->inputs.empty())
        unit->system->Disconnect(unit->inputs.back());
    while (outputs && !unit->outputs.empty())
        unit->system->Disconnect(unit->outputs.back());
    return kOK;
}

Result DSP::getNumInputs(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *count = int32_t(Impl(this)->inputs.size());
    return kOK;
}

Result DSP::getNumOutputs(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *count = int32_t(Impl(this)->outputs.size());
    return kOK;
}

Result DSP::getInput(int32_t index, DSP** input, DSPConnection** connection)
{
    DSPImpl* unit = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(unit->system->lock);
    if (index < 0 || size_t(index) >= unit->inputs.size())
        return kErrInvalidParam;
    SetIfGiven(input, unit->inputs[size_t(index)]->input);
    SetIfGiven(connection, unit->inputs[size_t(index)]);
    return kOK;
}

Result DSP::getOutput(int32_t index, DSP** output, DSPConnection** connection)
{
    DSPImpl* unit = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(unit->system->lock);
    if (index < 0 || size_t(index) >= unit->outputs.size())
        return kErrInvalidParam;
    SetIfGiven(output, unit->outputs[size_t(index)]->output);
    SetIfGiven(connection, unit->outputs[size_t(index)]);
    return kOK;
}

// An inactive unit gives silence and does not pull its inputs, so everything heard through it
// alone goes quiet. Bypass, in contrast, still sums the inputs and skips just the read callback of
// a custom unit.
Result DSP::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->active = active;
    return kOK;
}

Result DSP::getActive(bool* active)
{
    if (active == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *active = Impl(this)->active;
    return kOK;
}

Result DSP::setBypass(bool bypass)
{
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->bypass = bypass;
    return kOK;
}

Result DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *bypass = Impl(this)->bypass;
    return kOK;
}

Result DSP::getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* configWidth, int32_t* configHeight)
{
    DSPImpl* unit = Impl(this);
    if (name != nullptr)
    {
        const char* own = unit->kind == DSPImpl::Kind::Head ? "ChannelGroup"
                          : unit->kind == DSPImpl::Kind::Root ? "Output"
                                                              : unit->description.name;
        // The caller's buffer needs room for 32 characters. strncpy writes no terminator when the
        // name fills all 31 places, so it is set by hand.
        std::strncpy(name, own, 31);
        name[31] = '\0';
    }
    SetIfGiven(version, unit->description.version);
    SetIfGiven(channels, unit->description.channels);
    SetIfGiven(configWidth, unit->description.configWidth);
    SetIfGiven(configHeight, unit->description.configHeight);
    return kOK;
}

// The value is stored here as well as handed to the callback, so getParameter has an answer for
// units without a callback of their own. An index outside the described parameters is refused
// before the callback sees it.
Result DSP::setParameter(int32_t index, float value)
{
    DSPImpl* unit = Impl(this);
    if (index < 0 || size_t(index) >= unit->parameters.size())
        return kErrInvalidParam;
    unit->parameters[size_t(index)] = value;
    if (unit->description.setParameter != nullptr)
        return unit->description.setParameter(&unit->state, index, value);
    return kOK;
}

Result DSP::getParameter(int32_t index, float* value, char* valueText, int32_t valueTextLength)
{
    DSPImpl* unit = Impl(this);
    if (index < 0 || size_t(index) >= unit->parameters.size())
        return kErrInvalidParam;
    if (unit->description.getParameter != nullptr)
    {
        // The callback writes into a local text of 32 characters, so a shorter caller buffer
        // cannot be overrun by it. With a length of 4, the text 0.50 is cut to 0.5 and a
        // terminator.
        char text[32] = {};
        float read = 0.0f;
        const Result result = unit->description.getParameter(&unit->state, index, &read, text);
        SetIfGiven(value, read);
        if (valueText != nullptr && valueTextLength > 0)
        {
            std::strncpy(valueText, text, size_t(valueTextLength - 1));
            valueText[valueTextLength - 1] = '\0';
        }
        return result;
    }
    SetIfGiven(value, unit->parameters[size_t(index)]);
    if (valueText != nullptr && valueTextLength > 0)
        valueText[0] = '\0';
    return kOK;
}

Result DSP::getNumParameters(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = int32_t(Impl(this)->parameters.size());
    return kOK;
}

Result DSP::reset()
{
    DSPImpl* unit = Impl(this);
    return unit->description.reset != nullptr ? unit->description.reset(&unit->state) : kOK;
}

// The pointer goes through store and load instead of the system lock, so reading it does not wait
// for the mixer.
Result DSP::setUserData(void* userData)
{
    Impl(this)->userData.store(userData);
    return kOK;
}

Result DSP::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = Impl(this)->userData.load();
    return kOK;
}

Result DSPConnection::getInput(DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = Impl(this)->input;
    return kOK;
}

Result DSPConnection::getOutput(DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = Impl(this)->output;
    return kOK;
}

// The factor applies to this one link, so a unit with two outputs can feed them at different
// levels. No range is enforced: 0 silences the link and a negative value inverts the signal.
Result DSPConnection::setMix(float volume)
{
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->input->system->lock);
    Impl(this)->mix = volume;
    return kOK;
}

Result DSPConnection::getMix(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = Impl(this)->mix;
    return kOK;
}

// ---- Channel group calls -----------------------------------------------------------------

Result ChannelGroup::release()
{
    GroupImpl* group = Impl(this);
    SystemImpl* system = group->system;
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    if (group == system->master)
        return kErrInvalidHandle;
    system->DestroyGroup(group);
    return kOK;
}

// Moves child under this group, in the group tree and in the unit graph alike. The child's top is
// what gets connected, so the units added to it move along.
Result ChannelGroup::addGroup(ChannelGroup* child)
{
    GroupImpl* group = Impl(this);
    GroupImpl* added = Impl(child);
    if (added == nullptr)
        return kErrInvalidParam;
    SystemImpl* system = group->system;
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    // Adding a group to itself or to one of its descendants would close a loop, and the walks up
    // the parents would then not end.
    if (IsAncestorOrSelf(group, added))
        return kErrInvalidParam;
    if (added->parent != nullptr)
    {
        auto& siblings = added->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), added));
    }
    while (!added->top->outputs.empty())
        system->Disconnect(added->top->outputs.back());
    added->parent = group;
    group->children.push_back(added);
    return system->Connect(group->head, added->top, nullptr);
}

Result ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    if (parent == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *parent = Impl(this)->parent;
    return kOK;
}

Result ChannelGroup::getNumGroups(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *count = int32_t(Impl(this)->children.size());
    return kOK;
}

Result ChannelGroup::getGroup(int32_t index, ChannelGroup** child)
{
    GroupImpl* group = Impl(this);
    std::lock_guard<std::recursive_mutex> guard(group->system->lock);
    if (child == nullptr || index < 0 || size_t(index) >= group->children.size())
        return kErrInvalidParam;
    *child = group->children[size_t(index)];
    return kOK;
}

// Stacks a custom unit on the group: adding A and then B gives head, A, B, parent, so the unit
// added last works last.
Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    GroupImpl* group = Impl(this);
    DSPImpl* unit = Impl(dsp);
    if (unit == nullptr || unit->kind != DSPImpl::Kind::Custom)
        return kErrInvalidParam;
    SystemImpl* system = group->system;
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    dsp->disconnectAll(true, true);
    // The unit goes above the group's top: it takes the top's outputs, and the top feeds it.
    DSPImpl* top = group->top;
    while (!top->outputs.empty())
    {
        DSPImpl* parent = top->outputs.back()->output;
        // The mix is read before Disconnect frees the connection that holds it, and is then given
        // to the new link so that the level into the parent stays the same.
        const float mix = top->outputs.back()->mix;
        system->Disconnect(top->outputs.back());
        ConnectionImpl* moved = nullptr;
        system->Connect(parent, unit, &moved);
        moved->mix = mix;
    }
    ConnectionImpl* made = nullptr;
    const Result result = system->Connect(unit, top, &made);
    group->top = unit;
    // An inactive unit gives silence, and placed on top it would mute the whole group.
    unit->active = true;
    SetIfGiven(connection, made);
    return result;
}

Result ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = Impl(this)->head;
    return kOK;
}

// Copies the latest numValues samples of one output channel. The limit on numValues keeps the age
// within the ring.
Result ChannelGroup::getWaveData(float* data, int32_t numValues, int32_t channelOffset)
{
    GroupImpl* group = Impl(this);
    SystemImpl* system = group->system;
    if (data == nullptr || numValues <= 0 || numValues > int32_t(kWaveHistoryFrames) || channelOffset < 0 ||
        channelOffset >= system->outputChannels)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    const int32_t channels = system->outputChannels;
    for (int32_t i = 0; i < numValues; ++i)
    {
        // Oldest first; frames before anything was mixed are silent.
        const int64_t age = int64_t(numValues) - i;
        if (age > int64_t(group->historyFrames))
        {
            data[i] = 0.0f;
            continue;
        }
        // The ring length is added so that the remainder is taken of a number that is not
        // negative: a write position of 10 and an age of 20 give frame 4086.
        const uint32_t at = uint32_t((int64_t(group->historyWrite) - age + kWaveHistoryFrames) % kWaveHistoryFrames);
        data[i] = group->history.Data()[size_t(at) * size_t(channels) + size_t(channelOffset)];
    }
    return kOK;
}

Result ChannelGroup::setVolume(float volume)
{
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->volume = volume;
    return kOK;
}

Result ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = Impl(this)->volume;
    return kOK;
}

Result ChannelGroup::setPitch(float pitch)
{
    // Written as a negated comparison so that NaN is refused along with negative values. Zero is
    // accepted.
    if (!(pitch >= 0.0f))
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->pitch = pitch;
    return kOK;
}

Result ChannelGroup::getPitch(float* pitch)
{
    if (pitch == nullptr)
        return kErrInvalidParam;
    *pitch = Impl(this)->pitch;
    return kOK;
}

// Muting leaves the volume as it is, and the channels are still rendered, so they move on in
// silence. A pause skips rendering them instead.
Result ChannelGroup::setMute(bool mute)
{
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->mute = mute;
    return kOK;
}

Result ChannelGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return kErrInvalidParam;
    *mute = Impl(this)->mute;
    return kOK;
}

Result ChannelGroup::setPaused(bool paused)
{
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    Impl(this)->paused = paused;
    return kOK;
}

Result ChannelGroup::stop()
{
    GroupImpl* group = Impl(this);
    SystemImpl* system = group->system;
    std::lock_guard<std::recursive_mutex> guard(system->lock);
    // Going through the system's channel table finds the channels of sub-groups too, and does not
    // depend on the group lists staying unchanged while channels end.
    for (int32_t i = 0; i < system->maxChannels; ++i)
    {
        ChannelImpl& channel = system->channels[i];
        if (channel.inUse && !channel.ended && channel.group != nullptr && IsAncestorOrSelf(channel.group, group))
            system->EndChannel(channel, system->dspClock);
    }
    return kOK;
}

Result ChannelGroup::getName(char* name, int32_t length)
{
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    const String& own = Impl(this)->name;
    // One place is kept for the terminator: with a length of 5, a name of eight characters gives
    // its first four.
    const size_t copied = std::min<size_t>(own.size(), size_t(length - 1));
    std::memcpy(name, own.data(), copied);
    name[copied] = '\0';
    return kOK;
}

// Counts the channels attached to this group directly; those of its sub-groups are not included.
Result ChannelGroup::getNumChannels(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    std::lock_guard<std::recursive_mutex> guard(Impl(this)->system->lock);
    *count = int32_t(Impl(this)->channels.size());
    return kOK;
}
} // namespace SoundSystem
