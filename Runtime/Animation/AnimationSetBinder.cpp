/*
 * Merges the keys of several animation clips into one value set and, separately, keeps two global
 * lists of humanoid names. CreateAnimationSetBinding leaves out clips that are too long, folds the
 * remaining keys into a hashed set of targets while tracking which values stay constant, then
 * sorts that set and numbers its entries per category. Key arrays and counts are written first,
 * because the clip tables, value records and parameter map are sized or filled from them. The
 * arrays come from the caller's allocator, which DestroyAnimationSetBinding needs again. The name
 * lists stay empty until BuildHumanNameLists runs.
 */
#include "Runtime/Animation/AnimationSetBinder.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/vuzezuz/clip/ClipConstant.h"
#include "Runtime/Animation/vuzezuz/human/HumanPose.h"
#include "Runtime/Animation/vuzezuz/values/BuiltinValueNames.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr uint16_t kTransformClass = 4;
constexpr uint16_t kAnimatorClass = 95;
constexpr uint32_t kPositionAttribute = 1;
constexpr uint32_t kRotationAttribute = 2;
constexpr uint32_t kScaleAttribute = 3;
constexpr uint32_t kEulerAttribute = 4;
constexpr uint8_t kMuscleBindingIndex = 8;
constexpr uint8_t kFirstEulerOrderIndex = 10;
constexpr int kRootCurveEntries = 7;

// An entry climbs from kNotSeen through kConstant to kVarying and does not go back. SetOrder sorts
// by the number, so kVarying has to stay the largest for varying entries to come first.
enum Constancy : uint8_t
{
    kNotSeen = 0,
    kConstant = 2,
    kVarying = 3,
};

bool IsTransform(const CurveBindingKey& key)
{
    return key.classID == kTransformClass;
}

bool IsRotation(uint32_t attribute)
{
    return attribute == kRotationAttribute || attribute == kEulerAttribute;
}

// Euler rotations merge with rotations: both count as attribute 2.
uint32_t MergedAttribute(uint32_t attribute)
{
    return attribute == kEulerAttribute ? kRotationAttribute : attribute;
}

// The width of a key in its clip's value stream. Offsets are found by adding these widths in key
// order: a position, a rotation and a float start at 0, 3 and 7 and fill 8 values. The merge and
// the offset tables must both use this function, or their offsets would drift apart.
uint32_t ComponentCount(const CurveBindingKey& key)
{
    if (!IsTransform(key))
        return 1;
    switch (key.attributeID)
    {
    case kPositionAttribute:
    case kScaleAttribute:
    case kEulerAttribute:
        return 3;
    case kRotationAttribute:
        return 4;
    default:
        return 1;
    }
}

// Decides which keys share one entry. Two rotation keys match whatever their customBindingIndex,
// because an Euler key carries its rotation order there: clips with different orders, or with
// quaternions, still drive the same target.
bool SameTarget(const CurveBindingKey& a, const CurveBindingKey& b)
{
    if (a.pathID != b.pathID || a.scriptInstanceID != b.scriptInstanceID || a.classID != b.classID ||
        a.isObjectReference != b.isObjectReference)
        return false;
    const bool rotations = IsRotation(a.attributeID) && IsRotation(b.attributeID);
    if (rotations)
        return true;
    return a.attributeID == b.attributeID && a.customBindingIndex == b.customBindingIndex;
}

// Keys that SameTarget accepts as equal must hash alike, so attributes 2 and 4 both mix in
// 0x20002, which is 2 * 65537. The fields left out of the hash merely cause extra probes, since
// SameTarget tells such keys apart.
uint32_t KeyHash(const CurveBindingKey& key)
{
    const uint32_t mixed = IsRotation(key.attributeID) ? 0x20002u : key.attributeID * 65537u;
    return key.pathID ^ mixed;
}

uint32_t CategoryOf(const CurveBindingKey& key)
{
    if (IsTransform(key))
    {
        switch (MergedAttribute(key.attributeID))
        {
        case kPositionAttribute:
            return kSetPosition;
        case kRotationAttribute:
            return kSetRotation;
        case kScaleAttribute:
            return kSetScale;
        default:
            return kSetUnindexed;
        }
    }
    // These keys get no index and no place in the offset tables. They still merge as varying, so
    // they lengthen the part of a clip that must be evaluated.
    if (key.classID == kAnimatorClass && key.customBindingIndex == kMuscleBindingIndex)
        return kSetUnindexed;
    return key.isObjectReference != 0 ? kSetReference : kSetFloat;
}

// One distinct target of the set. The key is that of the first clip that had it; constants holds
// raw float bits, meaningful while constancy is kConstant; index counts within the category and
// stays -1 for unindexed entries.
struct MergeEntry
{
    CurveBindingKey key;
    uint8_t constancy = kNotSeen;
    uint32_t componentCount = 0;
    uint32_t constants[4] = {};
    uint32_t category = 0;
    int32_t index = -1;
};

// ---- The merge set: open addressing, triangular probing, load below a half ----

class MergeSet
{
public:
    explicit MergeSet(uint32_t keyCount)
    {
        uint32_t capacity = 32;
        // The capacity stays a power of two, which the mask and the triangular probing need to
        // reach every slot. Fifteen keys fit in 32 slots; sixteen give 32 <= 32 and double it to
        // 64. Duplicates make keyCount an upper bound on the entries, so free slots remain and end
        // the probing.
        while (capacity <= keyCount * 2)
            capacity *= 2;
        m_Slots.assign(capacity, -1);
    }

    // Returns the entry of the key's target, adding it if it is new. The reference lasts until the
    // next Insert, which may move the entries as the vector grows.
    MergeEntry& Insert(const CurveBindingKey& key)
    {
        const uint32_t mask = uint32_t(m_Slots.size()) - 1;
        uint32_t slot = KeyHash(key) & mask;
        for (uint32_t step = 1;; ++step)
        {
            const int32_t at = m_Slots[slot];
            if (at < 0)
            {
                m_Slots[slot] = int32_t(m_Entries.size());
                MergeEntry& entry = m_Entries.emplace_back();
                entry.key = key;
                entry.componentCount = ComponentCount(key);
                return entry;
            }
            if (SameTarget(m_Entries[size_t(at)].key, key))
                return m_Entries[size_t(at)];
            slot = (slot + step) & mask;
        }
    }

    // Follows the same probe sequence as Insert and Reindex; the three must change together. An
    // empty slot proves that the key is absent.
    const MergeEntry* Find(const CurveBindingKey& key) const
    {
        const uint32_t mask = uint32_t(m_Slots.size()) - 1;
        uint32_t slot = KeyHash(key) & mask;
        for (uint32_t step = 1; m_Slots[slot] >= 0; ++step)
        {
            if (SameTarget(m_Entries[size_t(m_Slots[slot])].key, key))
                return &m_Entries[size_t(m_Slots[slot])];
            slot = (slot + step) & mask;
        }
        return nullptr;
    }

    std::vector<MergeEntry>& Entries() { return m_Entries; }
    // Sorting moves the entries: the slots are rebuilt to follow them.
    void Reindex()
    {
        std::fill(m_Slots.begin(), m_Slots.end(), -1);
        const uint32_t mask = uint32_t(m_Slots.size()) - 1;
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            // The entries are already distinct, so the first free slot will do and no keys are
            // compared.
            uint32_t slot = KeyHash(m_Entries[i].key) & mask;
            for (uint32_t step = 1; m_Slots[slot] >= 0; ++step)
                slot = (slot + step) & mask;
            m_Slots[slot] = int32_t(i);
        }
    }

private:
    std::vector<int32_t> m_Slots;
    std::vector<MergeEntry> m_Entries;
};

// ---- Merging the clips ----

uint32_t StreamValueCount(const AnimationSetClipSource& clip)
{
    // Summed in 64 bits and clamped, so that a huge clip cannot wrap to a small count and pass the
    // limit in ClipFits.
    uint64_t count = 0;
    for (uint32_t i = 0; i < clip.keyCount; ++i)
        count += ComponentCount(clip.keys[i]);
    return uint32_t(std::min<uint64_t>(count, UINT32_MAX));
}

// Offsets are 16 bits wide: a longer stream cannot be mapped and would wrap.
bool ClipFits(const AnimationSetClipSource& clip)
{
    const uint32_t count = StreamValueCount(clip);
    // At the limit of 65535 values the last offset is 65534, so a real offset cannot be mistaken
    // for kSetNoOffset.
    if (count <= kSetMaxClipValues)
        return true;
    ErrorString(Format("The animation set refuses a clip of %u values: a clip's values are mapped through 16-bit "
                       "offsets, which hold at most %u.",
                       count, kSetMaxClipValues));
    return false;
}

// Folds one clip's key into the constancy of its entry. A clip without the key does not call this,
// so a target stays constant when the clips that do have it agree.
void MergeConstants(MergeEntry& entry, const CurveBindingKey& key, const AnimationSetClipSource& clip, uint32_t offset)
{
    const uint32_t count = ComponentCount(key);
    // The whole value must lie in the constant part. With constantStart 10 and constantCount 7, a
    // rotation at offset 13 fits, since 3 + 4 <= 7; at offset 14 it does not. Keys of other
    // classes than the transform count as varying even when their value lies there.
    const bool constant = IsTransform(key) && offset >= clip.constantStart &&
                          uint64_t(offset) - clip.constantStart + count <= clip.constantCount &&
                          clip.constants != nullptr;
    if (!constant || entry.constancy == kVarying)
    {
        entry.constancy = kVarying;
        return;
    }
    // Compared as bits, not as floats: 0.0 and -0.0 make the entry varying, while identical NaN
    // patterns keep it constant. A constant Euler rotation and a constant quaternion differ in
    // width and so also make it varying.
    uint32_t raw[4] = {};
    std::memcpy(raw, clip.constants + (offset - clip.constantStart), count * sizeof(float));
    if (entry.constancy == kNotSeen)
    {
        entry.constancy = kConstant;
        entry.componentCount = count;
        std::memcpy(entry.constants, raw, sizeof(raw));
    }
    else if (entry.componentCount != count || std::memcmp(entry.constants, raw, count * sizeof(uint32_t)) != 0)
        entry.constancy = kVarying;
}

// Varying entries come first, and among them transforms before other classes. As other classes are
// varying, the constant entries at the end are all transforms. Transforms are ordered by
// attribute, then path, which keeps positions, rotations and scales together within each
// constancy.
bool SetOrder(const MergeEntry& a, const MergeEntry& b)
{
    if (a.constancy != b.constancy)
        return a.constancy > b.constancy;
    const CurveBindingKey& x = a.key;
    const CurveBindingKey& y = b.key;
    if (IsTransform(x) && IsTransform(y))
    {
        if (MergedAttribute(x.attributeID) != MergedAttribute(y.attributeID))
            return MergedAttribute(x.attributeID) < MergedAttribute(y.attributeID);
        return x.pathID < y.pathID;
    }
    // Minus one puts transforms ahead of every other class, whatever its class number.
    const int32_t classX = IsTransform(x) ? -1 : int32_t(x.classID);
    const int32_t classY = IsTransform(y) ? -1 : int32_t(y.classID);
    if (classX != classY)
        return classX < classY;
    if (x.isObjectReference != y.isObjectReference)
        return x.isObjectReference < y.isObjectReference;
    if (x.customBindingIndex != y.customBindingIndex)
        return x.customBindingIndex < y.customBindingIndex;
    if (x.pathID != y.pathID)
        return x.pathID < y.pathID;
    if (x.scriptInstanceID != y.scriptInstanceID)
        return x.scriptInstanceID < y.scriptInstanceID;
    return MergedAttribute(x.attributeID) < MergedAttribute(y.attributeID);
}

// An empty array is a null pointer, so its count has to be checked before it is read.
template <class T> T* Array(vuzezuz::memory::Allocator& allocator, uint32_t count)
{
    return count == 0 ? nullptr : vuzezuz::memory::NewArray<T>(allocator, count);
}

// ---- Outputs ----

void WriteKeys(const std::vector<MergeEntry>& entries, AnimationSetBinding& set, vuzezuz::memory::Allocator& allocator)
{
    // Indexed directly by category, hence a size of the highest category plus one.
    uint32_t counts[kSetUnindexed + 1] = {};
    for (const MergeEntry& entry : entries)
    {
        set.transformCount += IsTransform(entry.key) ? 1 : 0;
        set.varyingTransformCount += IsTransform(entry.key) && entry.constancy == kVarying ? 1 : 0;
        set.constantValueCount += IsTransform(entry.key) && entry.constancy == kConstant ? entry.componentCount : 0;
        ++counts[entry.category];
    }
    set.floatCount = counts[kSetFloat];
    set.referenceCount = counts[kSetReference];
    set.positionCount = counts[kSetPosition];
    set.rotationCount = counts[kSetRotation];
    set.scaleCount = counts[kSetScale];
    set.transformKeys = Array<AnimationSetTransformKey>(allocator, set.transformCount);
    set.floatKeys = Array<CurveBindingKey>(allocator, set.floatCount);
    set.referenceKeys = Array<CurveBindingKey>(allocator, set.referenceCount);
    set.constantValues = Array<float>(allocator, set.constantValueCount);
    uint32_t transforms = 0, constants = 0;
    for (const MergeEntry& entry : entries)
    {
        if (IsTransform(entry.key))
        {
            // Transforms without a category index are listed here too, though WriteValues skips
            // them. The attribute is that of the first key merged: a rotation may show 2 or 4, and
            // for a constant entry this matches the 4 or 3 values stored for it.
            set.transformKeys[transforms++] = {entry.key.pathID, entry.key.attributeID};
            if (entry.constancy == kConstant)
            {
                std::memcpy(set.constantValues + constants, entry.constants, entry.componentCount * sizeof(float));
                constants += entry.componentCount;
            }
        }
        else if (entry.category == kSetFloat)
            set.floatKeys[entry.index] = entry.key;
        else if (entry.category == kSetReference)
            set.referenceKeys[entry.index] = entry.key;
    }
}

uint32_t TableSize(const AnimationSetBinding& set, int32_t table)
{
    // The three rotation tables share one size because quaternion and Euler keys share one index
    // range.
    switch (table)
    {
    case kSetPositions:
        return set.positionCount;
    case kSetRotations:
    case kSetEulerRotations:
    case kSetEulerOrders:
        return set.rotationCount;
    case kSetScales:
        return set.scaleCount;
    case kSetFloats:
        return set.floatCount;
    default:
        return set.referenceCount;
    }
}

void WriteClipTable(const AnimationSetClipSource& clip, bool fits, const MergeSet& merged, AnimationSetBinding& set,
                    AnimationSetClipTable& table, vuzezuz::memory::Allocator& allocator)
{
    table.clip = clip.clip;
    // Tables are created even for a refused clip. It keeps its place in the clip array, with every
    // offset at kSetNoOffset and an evaluated count of 0.
    for (int32_t i = 0; i < kSetOffsetTableCount; ++i)
    {
        table.offsets[i] = Array<uint16_t>(allocator, TableSize(set, i));
        std::fill_n(table.offsets[i], TableSize(set, i), kSetNoOffset);
    }
    if (!fits)
        return;
    uint32_t offset = 0;
    uint32_t evaluated = 0;
    for (uint32_t k = 0; k < clip.keyCount; ++k)
    {
        const CurveBindingKey& key = clip.keys[k];
        const MergeEntry* entry = merged.Find(key);
        const uint32_t count = ComponentCount(key);
        if (entry != nullptr && entry->index >= 0)
        {
            const auto at = size_t(entry->index);
            const auto value = uint16_t(offset);
            switch (entry->category)
            {
            case kSetFloat:
                table.offsets[kSetFloats][at] = value;
                break;
            case kSetReference:
                table.offsets[kSetReferences][at] = value;
                break;
            case kSetPosition:
                table.offsets[kSetPositions][at] = value;
                break;
            case kSetScale:
                table.offsets[kSetScales][at] = value;
                break;
            case kSetRotation:
                // A clip fills either the quaternion slot or the Euler slot for a key, and the
                // other keeps kSetNoOffset. The order is stored relative to 10, so a
                // customBindingIndex of 12 becomes 2.
                if (key.attributeID == kEulerAttribute)
                {
                    table.offsets[kSetEulerRotations][at] = value;
                    table.offsets[kSetEulerOrders][at] = uint16_t(key.customBindingIndex - kFirstEulerOrderIndex);
                }
                else
                    table.offsets[kSetRotations][at] = value;
                break;
            default:
                break;
            }
        }
        // Values constant across the set need no evaluation. With a varying position at 0 and a
        // constant rotation at 3 the count is 3; if another clip makes that rotation vary, it
        // becomes 7, even though this clip holds it constant.
        if (entry != nullptr && entry->constancy == kVarying)
            evaluated = std::max(evaluated, offset + count);
        // Advances for unindexed keys as well, since they occupy room in the stream.
        offset += count;
    }
    // Humanoid curves are read by their position in the stream, so the evaluated part must reach
    // past the highest one: index 20 needs at least 21 values.
    for (int i = 0; clip.humanoidCurveIndex != nullptr && i < vuzezuz::kMotionCurveCount; ++i)
    {
        if (clip.humanoidCurveIndex[i] >= 0)
            evaluated = std::max(evaluated, uint32_t(clip.humanoidCurveIndex[i]) + 1);
    }
    table.evaluatedCount = evaluated;
}

void WriteValues(const std::vector<MergeEntry>& entries, AnimationSetBinding& set,
                 vuzezuz::memory::Allocator& allocator)
{
    // Unindexed entries are in none of these counts, and the loops below skip them too; both sides
    // must agree or the array would be over- or underfilled.
    set.valueCount = set.floatCount + set.referenceCount + set.positionCount + set.rotationCount + set.scaleCount;
    set.values = Array<vuzezuz::ParameterEntry>(allocator, set.valueCount);
    uint32_t written = 0;
    // Floats and references are identified by attribute, the transforms below by path. The index
    // points into the arrays of the record's own category.
    for (uint32_t category : {uint32_t(kSetFloat), uint32_t(kSetReference)})
        for (const MergeEntry& entry : entries)
            if (entry.category == category)
                set.values[written++] = {entry.key.attributeID, 0, category, uint32_t(entry.index)};
    // These follow the sorted order, so the categories are not one block each: varying positions,
    // rotations and scales come first, then the constant ones.
    for (const MergeEntry& entry : entries)
        if (IsTransform(entry.key) && entry.category != kSetUnindexed)
            set.values[written++] = {entry.key.pathID, 0, entry.category, uint32_t(entry.index)};
}

void WriteParameterMap(const uint32_t* parameterIDs, uint32_t parameterCount, AnimationSetBinding& set,
                       vuzezuz::memory::Allocator& allocator)
{
    set.parameterCount = parameterCount;
    set.parameterMap = Array<int32_t>(allocator, parameterCount);
    std::fill_n(set.parameterMap, parameterCount, -1);
    // Relies on floatKeys being written already. Parameters match floats of the animator class by
    // attribute; if several match, the last one wins.
    for (uint32_t p = 0; p < parameterCount; ++p)
        for (uint32_t f = 0; f < set.floatCount; ++f)
            if (set.floatKeys[f].classID == kAnimatorClass && set.floatKeys[f].attributeID == parameterIDs[p])
                set.parameterMap[p] = int32_t(f);
    const uint32_t gravity = vuzezuz::GetBuiltinValueNameId(vuzezuz::kBuiltinValueGravityWeight);
    // Unlike the parameters above, this match ignores the class. The index stays -1 when no float
    // has the name.
    for (uint32_t f = 0; f < set.floatCount; ++f)
        if (set.floatKeys[f].attributeID == gravity)
            set.gravityWeightIndex = int32_t(f);
}
} // namespace

// Fills in the constants and the humanoid table; the clip pointer and the keys are left to the
// caller. Without curve data the source stays as it was. The pointers lead into the compiled clip,
// which must outlive the use of the source.
void ReadCompiledClip(const vuzezuz::ClipConstant* compiled, AnimationSetClipSource& source)
{
    const vuzezuz::ClipCurveData* data = compiled != nullptr ? compiled->curveData.Get() : nullptr;
    if (data == nullptr)
        return;
    // Streamed curves come first in the value stream, then sampled ones, then constants: 6
    // streamed and 4 sampled curves put the first constant at offset 10.
    source.constantStart = data->keyStream.curveCount + data->sampled.curveCount;
    source.constants = data->constants.values.begin();
    source.constantCount = data->constants.values.size();
    source.humanoidCurveIndex = compiled->motionCurveIndex;
}

AnimationSetBinding* CreateAnimationSetBinding(const AnimationSetClipSource* clips, uint32_t clipCount,
                                               const uint32_t* parameterIDs, uint32_t parameterCount,
                                               vuzezuz::memory::Allocator& allocator)
{
    std::vector<bool> fits(clipCount);
    uint32_t keyCount = 0;
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        // Checked once per clip and remembered, so a refusal is logged once and the later passes
        // agree on which clips take part.
        fits[c] = ClipFits(clips[c]);
        keyCount += fits[c] ? clips[c].keyCount : 0;
    }
    MergeSet merged(keyCount);
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        uint32_t offset = 0;
        for (uint32_t k = 0; fits[c] && k < clips[c].keyCount; ++k)
        {
            const CurveBindingKey& key = clips[c].keys[k];
            MergeConstants(merged.Insert(key), key, clips[c], offset);
            offset += ComponentCount(key);
        }
    }
    std::vector<MergeEntry>& entries = merged.Entries();
    // Sorting leaves the slots pointing at the wrong entries, so no lookup may happen before
    // Reindex. The indices are handed out afterwards because they follow the sorted order.
    std::sort(entries.begin(), entries.end(), &SetOrder);
    merged.Reindex();
    uint32_t counters[kSetUnindexed + 1] = {};
    for (MergeEntry& entry : entries)
    {
        entry.category = CategoryOf(entry.key);
        // Each category counts from 0 in sorted order, so within positions, rotations or scales
        // the varying ones have the lower indices.
        entry.index = entry.category == kSetUnindexed ? -1 : int32_t(counters[entry.category]++);
    }

    AnimationSetBinding* set = vuzezuz::memory::NewRecord<AnimationSetBinding>(allocator);
    // Has to come first: the clip tables take their sizes from the counts set here, and the
    // parameter map searches the float keys.
    WriteKeys(entries, *set, allocator);
    set->clipCount = clipCount;
    set->clips = Array<AnimationSetClipTable>(allocator, clipCount);
    for (uint32_t c = 0; c < clipCount; ++c)
    {
        WriteClipTable(clips[c], fits[c], merged, *set, set->clips[c], allocator);
        // One used entry among the first seven, in any accepted clip, sets the flag for the whole
        // set.
        for (int i = 0; fits[c] && clips[c].humanoidCurveIndex != nullptr && i < kRootCurveEntries; ++i)
            set->hasRootMotionCurves |= clips[c].humanoidCurveIndex[i] != -1;
    }
    WriteValues(entries, *set, allocator);
    WriteParameterMap(parameterIDs, parameterCount, *set, allocator);
    return set;
}

// Takes null as nothing to do. The allocator must be the one the binding was created with.
void DestroyAnimationSetBinding(AnimationSetBinding* binding, vuzezuz::memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    // The offset tables hang off the clip array, so they are released before it.
    for (uint32_t c = 0; c < binding->clipCount; ++c)
        for (uint16_t* table : binding->clips[c].offsets)
            allocator.Deallocate(table);
    for (void* array : {static_cast<void*>(binding->transformKeys), static_cast<void*>(binding->floatKeys),
                        static_cast<void*>(binding->referenceKeys), static_cast<void*>(binding->constantValues),
                        static_cast<void*>(binding->clips), static_cast<void*>(binding->values),
                        static_cast<void*>(binding->parameterMap)})
        allocator.Deallocate(array);
    allocator.Deallocate(binding);
}

// ---- Humanoid names ----

namespace
{
std::vector<std::string> gMuscleNames;
std::vector<std::string> gBoneNames;

// "Left " or "Right ", the finger, " ", then the part that entry % parts names.
void AddHandNames(std::vector<std::string>& names, int parts, const char* (*partName)(int))
{
    // The quotient picks the finger and the remainder the part: with 4 parts, entry 6 is finger 1,
    // part 2. The position in the list is thus side, finger, part, with the left hand first.
    for (const char* side : {"Left ", "Right "})
        for (int entry = 0; entry < vuzezuz::kHumanFingerCount * parts; ++entry)
            names.push_back(std::string(side) + vuzezuz::HumanFingerName(entry / parts) + " " +
                            partName(entry % parts));
}
} // namespace

void BuildHumanNameLists()
{
    // Clearing first makes a repeated build replace the lists instead of appending to them.
    FreeHumanNameLists();
    for (int i = 0; i < vuzezuz::kHumanMuscleCount; ++i)
        gMuscleNames.emplace_back(vuzezuz::HumanMuscleName(i));
    AddHandNames(gMuscleNames, vuzezuz::kHumanFingerDoFCount, &vuzezuz::HumanFingerDoFName);
    for (int i = 0; i < vuzezuz::kHumanBoneCount; ++i)
        gBoneNames.emplace_back(vuzezuz::HumanBoneName(i));
    AddHandNames(gBoneNames, vuzezuz::kHumanPhalanxCount, &vuzezuz::HumanPhalanxName);
}

void FreeHumanNameLists()
{
    gMuscleNames = {};
    gBoneNames = {};
}

// The reference stays usable, but building or freeing the lists replaces the strings behind it, so
// pointers to single names should not be kept across those calls.
const std::vector<std::string>& GetMuscleNames()
{
    return gMuscleNames;
}

const std::vector<std::string>& GetBoneNames()
{
    return gBoneNames;
}
