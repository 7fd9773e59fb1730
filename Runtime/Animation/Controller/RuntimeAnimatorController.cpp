#include "Runtime/Animation/Controller/RuntimeAnimatorController.h"

#include <algorithm>
#include <tuple>

ROVED_IMPLEMENT_OBJECT_CLASS(RuntimeAnimatorController, "RuntimeAnimatorController", true)

RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController() = default;

const std::vector<int32_t>& RuntimeAnimatorController::GetBehaviourIDs()
{
    static const std::vector<int32_t> none;
    return none;
}

// ---- Behaviour lookup ----

namespace
{
bool KeyLess(const StateMachineBehaviourLookup::Entry& a, const StateMachineBehaviourLookup::Entry& b)
{
    return std::tie(a.hash, a.layer) < std::tie(b.hash, b.layer);
}
} // namespace

const StateMachineBehaviourLookup::Entry* StateMachineBehaviourLookup::Find(uint32_t hash, int32_t layer) const
{
    const Entry key{hash, layer, 0, 0};
    auto found = std::lower_bound(entries.begin(), entries.end(), key, &KeyLess);
    return found != entries.end() && found->hash == hash && found->layer == layer ? &*found : nullptr;
}

void StateMachineBehaviourLookup::Build(std::vector<Entry> attachments)
{
    // Stable: a state's behaviours keep the order they were attached in.
    std::stable_sort(attachments.begin(), attachments.end(), &KeyLess);
    entries.clear();
    indices.clear();
    for (const Entry& attachment : attachments)
    {
        if (entries.empty() || KeyLess(entries.back(), attachment))
            entries.push_back(Entry{attachment.hash, attachment.layer, uint32_t(indices.size()), 0});
        indices.push_back(attachment.first);
        ++entries.back().count;
    }
}
