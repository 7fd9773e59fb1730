/*
 * Stores shader property values as parallel name and descriptor arrays, grouped into runs by kind,
 * plus a byte buffer that the descriptors' offsets point into. Setters find a name in its kind's
 * run or append it there, then write through the descriptor; getters undo the conversion that
 * colour values receive in linear colour space. Additions can also be queued, with their bytes
 * already reserved, and merged into the runs in one pass. The whole sheet can be written to one
 * flat buffer and viewed from it again, with hashes that are computed by a separate call.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/Hash/MurmurHash.h"

#include <algorithm>
#include <cstring>

namespace
{
// Flat forms carry their hashes and ReadFlat takes them over without recomputing, so a changed
// seed would make stored hashes disagree with newly computed ones.
constexpr uint32_t kSheetHashSeed = 0x9747b28cu;
constexpr size_t kFlatBoundsSize = ShaderPropertySheet::kBoundaryCount * sizeof(int32_t);
constexpr size_t kFlatHashesSize = 2 * sizeof(uint32_t);

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

Vector4f LoadVector(const float* values)
{
    return Vector4f{values[0], values[1], values[2], values[3]};
}

void StoreVector(float* values, const Vector4f& value)
{
    values[0] = value.x;
    values[1] = value.y;
    values[2] = value.z;
    values[3] = value.w;
}

// Only x, y and z are converted; w is alpha and stays as it is. GetVector reverses the same three
// components.
void ConvertColorToLinear(Vector4f& value)
{
    value.x = GammaToLinearSpace(value.x);
    value.y = GammaToLinearSpace(value.y);
    value.z = GammaToLinearSpace(value.z);
}

// Empties an array; owned storage is kept when asked, a viewed buffer never is.
template <typename T> void ResetArray(dynamic_array<T>& array, bool keepMemory, MemoryLabel label)
{
    // Clearing a viewed buffer would leave the array tied to memory it does not own, so such an
    // array is swapped for an empty one that allocates under the given label.
    if (keepMemory && array.owns_data())
        array.clear();
    else
        dynamic_array<T>(label).swap(array);
}
} // namespace

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label)
    : m_Names(label), m_Descriptors(label), m_Values(label), m_Label(label)
{
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& source)
    : ShaderPropertySheet(label)
{
    CopyFrom(source);
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    // Copies the hashes along with the contents, so they are exactly as current as the source's
    // were. The label is not copied: this sheet keeps the one it was made with.
    if (this == &source)
        return;
    std::copy(std::begin(source.m_KindBoundaries), std::end(source.m_KindBoundaries), m_KindBoundaries);
    m_Names = source.m_Names;
    m_Descriptors = source.m_Descriptors;
    m_Values = source.m_Values;
    m_Hash = source.m_Hash;
    m_LayoutHash = source.m_LayoutHash;
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::fill(std::begin(m_KindBoundaries), std::end(m_KindBoundaries), 0);
    ResetArray(m_Names, keepMemory, m_Label);
    ResetArray(m_Descriptors, keepMemory, m_Label);
    ResetArray(m_Values, keepMemory, m_Label);
    m_Hash = 0;
    m_LayoutHash = 0;
}

void ShaderPropertySheet::ReservePropertyCount(size_t count)
{
    // Reserves the per-property arrays only; the value buffer still grows as properties are added,
    // since its size depends on their kinds.
    m_Names.reserve(count);
    m_Descriptors.reserve(count);
}

// ---- Lookup --------------------------------------------------------------------------

int32_t ShaderPropertySheet::FindPropertyIndex(FastPropertyName name, ShaderPropertyKind kind) const
{
    // The run of a kind is the half-open range from its boundary to the next one, so the same name
    // can exist once per kind without clashing. The result is a position in the arrays, which a
    // later insertion can shift; FindOffset gives the byte offset instead, which insertions leave
    // alone.
    for (int32_t i = m_KindBoundaries[kind]; i < m_KindBoundaries[kind + 1]; ++i)
    {
        if (m_Names[i] == name)
            return i;
    }
    return -1;
}

int32_t ShaderPropertySheet::FindOffset(FastPropertyName name, ShaderPropertyKind kind) const
{
    const int32_t index = FindPropertyIndex(name, kind);
    return index >= 0 ? GetShaderPropertyOffset(m_Descriptors[index]) : -1;
}

int32_t ShaderPropertySheet::FindFloatOffset(FastPropertyName name) const
{
    return FindOffset(name, kShaderPropertyFloat);
}

int32_t ShaderPropertySheet::FindVectorOffset(FastPropertyName name) const
{
    return FindOffset(name, kShaderPropertyVector);
}

int32_t ShaderPropertySheet::FindMatrixOffset(FastPropertyName name) const
{
    return FindOffset(name, kShaderPropertyMatrix);
}

int32_t ShaderPropertySheet::FindTextureOffset(FastPropertyName name) const
{
    return FindOffset(name, kShaderPropertyTexture);
}

bool ShaderPropertySheet::HasProperty(FastPropertyName name) const
{
    return std::find(m_Names.begin(), m_Names.begin() + GetPropertyCount(), name) !=
           m_Names.begin() + GetPropertyCount();
}

float ShaderPropertySheet::GetFloat(int32_t index) const
{
    const uint32_t descriptor = m_Descriptors[index];
    float value = *ValueAt<float>(descriptor);
    // The stored value is linear for a colour property in linear colour space, so it is converted
    // back and the caller gets the gamma value that SetFloat was given, apart from rounding.
    if ((descriptor & kShaderPropertyColorBit) != 0 && IsLinearColorSpace())
        value = LinearToGammaSpace(value);
    return value;
}

Vector4f ShaderPropertySheet::GetVector(int32_t index) const
{
    const uint32_t descriptor = m_Descriptors[index];
    Vector4f value = LoadVector(ValueAt<float>(descriptor));
    if ((descriptor & kShaderPropertyColorBit) != 0 && IsLinearColorSpace())
    {
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

// ---- Setting -------------------------------------------------------------------------

int32_t ShaderPropertySheet::ReserveValueBytes(FastPropertyName name, uint32_t valueSize)
{
    const size_t offset = m_Values.size();
    // Beyond this the offset would spill into the array-count bits.
    ROVED_CHECK(offset <= kShaderPropertyOffsetMask, -1,
                "Shader property '%s' was not added: the property sheet already holds %zu bytes of values, the most "
                "its properties can address",
                name.GetName(), offset);
    // The new bytes are uninitialized, so whoever reserves them must write the value. Growing the
    // buffer can also move it, so pointers from ValueAt must be fetched after this call.
    m_Values.resize_uninitialized(offset + valueSize);
    return int32_t(offset);
}

ShaderPropertySheet::AddedProperty ShaderPropertySheet::AddProperty(ShaderPropertyKind kind, FastPropertyName name,
                                                                    uint32_t valueSize, uint32_t arrayCount,
                                                                    uint32_t descriptorFlags)
{
    // Reserving comes first so that a full sheet returns before the boundaries or arrays have
    // changed.
    const int32_t offset = ReserveValueBytes(name, valueSize);
    if (offset < 0)
        return {-1, -1};
    // The new entry goes to the end of its kind's run, and the boundary after it and all later
    // ones move up by one. With boundaries starting 0, 2, 3, a new float takes index 2 and they
    // become 0, 3, 4. Entries of later kinds shift by one index, but their values stay where they
    // are in the buffer.
    const int32_t index = m_KindBoundaries[kind + 1];
    for (int boundary = kind + 1; boundary < kBoundaryCount; ++boundary)
        ++m_KindBoundaries[boundary];
    const uint32_t descriptor = (arrayCount << kShaderPropertyArrayCountShift) | uint32_t(offset) | descriptorFlags;
    m_Names.insert(m_Names.begin() + index, name);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    return {index, offset};
}

int32_t ShaderPropertySheet::FindOrAddForSet(FastPropertyName name, ShaderPropertyKind kind, uint32_t valueSize,
                                             uint32_t flags)
{
    const bool color = (flags & kShaderPropertyFlagColor) != 0;
    int32_t index = -1;
    // Skipping the search is only right when the caller knows the name is absent. Otherwise a
    // second entry is appended, and lookups, which stop at the first match, keep finding the older
    // one.
    if ((flags & kShaderPropertyFlagAddWithoutSearch) == 0)
    {
        index = FindPropertyIndex(name, kind);
        // A colour set marks the property; a plain set never unmarks it.
        if (index >= 0 && color)
            m_Descriptors[index] |= kShaderPropertyColorBit;
    }
    if (index < 0)
        index = AddProperty(kind, name, valueSize, 0, color ? kShaderPropertyColorBit : 0).index;
    return index;
}

void ShaderPropertySheet::SetFloat(FastPropertyName name, uint32_t flags, float value)
{
    const int32_t index = FindOrAddForSet(name, kShaderPropertyFloat, sizeof(float), flags);
    if (index < 0)
        return;
    const uint32_t descriptor = m_Descriptors[index];
    // The descriptor decides, not the flags: a plain set on a property already marked as a colour
    // is converted too. This lets saved gamma values be assigned without knowing which properties
    // are colours.
    if ((descriptor & kShaderPropertyColorBit) != 0 && IsLinearColorSpace())
        value = GammaToLinearSpace(value);
    *ValueAt<float>(descriptor) = value;
}

void ShaderPropertySheet::SetVector(FastPropertyName name, const Vector4f& value, uint32_t flags)
{
    const int32_t index = FindOrAddForSet(name, kShaderPropertyVector, sizeof(Vector4f), flags);
    if (index < 0)
        return;
    const uint32_t descriptor = m_Descriptors[index];
    Vector4f stored = value;
    if ((descriptor & kShaderPropertyColorBit) != 0 && IsLinearColorSpace())
        ConvertColorToLinear(stored);
    StoreVector(ValueAt<float>(descriptor), stored);
}

void ShaderPropertySheet::SetVectorComponent(FastPropertyName name, int component, const Vector4f& defaultValue,
                                             uint32_t flags, float value)
{
    // Tested before the lookup, so a bad component neither adds the property nor marks it as a
    // colour.
    if (component < 0 || component > 3)
        return;
    const bool color = (flags & kShaderPropertyFlagColor) != 0;
    const bool linear = IsLinearColorSpace();
    int32_t index = -1;
    if ((flags & kShaderPropertyFlagAddWithoutSearch) == 0)
    {
        index = FindPropertyIndex(name, kShaderPropertyVector);
        if (index >= 0 && color)
            m_Descriptors[index] |= kShaderPropertyColorBit;
    }
    if (index < 0)
    {
        index =
            AddProperty(kShaderPropertyVector, name, sizeof(Vector4f), 0, color ? kShaderPropertyColorBit : 0).index;
        if (index < 0)
            return;
        // A new vector has uninitialized bytes, so all four components are filled from the default
        // before the one requested is replaced. Testing the flag is enough here, since the new
        // descriptor has the colour bit exactly when the flag is set.
        Vector4f initial = defaultValue;
        if (color && linear)
            ConvertColorToLinear(initial);
        StoreVector(ValueAt<float>(m_Descriptors[index]), initial);
    }
    const uint32_t descriptor = m_Descriptors[index];
    // Unlike a whole-vector set, a single component is converted whichever it is.
    if ((descriptor & kShaderPropertyColorBit) != 0 && linear)
        value = GammaToLinearSpace(value);
    ValueAt<float>(descriptor)[component] = value;
}

void ShaderPropertySheet::SetMatrix(FastPropertyName name, const Matrix4x4f& value, uint32_t flags)
{
    // Only the search flag is passed on, so a colour flag from the caller cannot mark a matrix as
    // a colour.
    const int32_t index =
        FindOrAddForSet(name, kShaderPropertyMatrix, sizeof(Matrix4x4f), flags & kShaderPropertyFlagAddWithoutSearch);
    if (index < 0)
        return;
    std::memcpy(ValueAt<float>(m_Descriptors[index]), value.m_Data, sizeof(value.m_Data));
}

// Returns the property's index, or -1 when the count is not positive or the value buffer is full.
// The first set fixes the array's size. After a first set of 8 elements, a set of 12 is cut to 8
// with a warning, while a set of 5 writes the first five and leaves the last three as they were.
// Elements are copied as raw bytes, with no colour conversion.
int32_t ShaderPropertySheet::SetArray(FastPropertyName name, ShaderPropertyKind kind, const void* source,
                                      uint32_t elementSize, int32_t count)
{
    if (count <= 0)
        return -1;
    int32_t index = FindPropertyIndex(name, kind);
    if (index < 0)
    {
        if (count > kMaxShaderPropertyArraySize)
        {
            WarningString(Format("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", name.GetName(),
                                 count, kMaxShaderPropertyArraySize));
            count = kMaxShaderPropertyArraySize;
        }
        index = AddProperty(kind, name, elementSize * uint32_t(count), uint32_t(count), 0).index;
        if (index < 0)
            return -1;
    }
    else
    {
        const int32_t previous = GetShaderPropertyArrayCount(m_Descriptors[index]);
        if (previous < count)
        {
            WarningString(Format("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                                 name.GetName(), count, previous));
            count = previous;
        }
    }
    uint8_t* target = ValueAt<uint8_t>(m_Descriptors[index]);
    const size_t byteCount = size_t(elementSize) * size_t(count);
    // A null source zeroes the elements, which also gives a newly added array defined contents.
    if (source != nullptr)
        std::memcpy(target, source, byteCount);
    else
        std::memset(target, 0, byteCount);
    return index;
}

void ShaderPropertySheet::CopyVectorProperty(const ShaderPropertySheet& source, int32_t sourceIndex)
{
    const FastPropertyName name = source.m_Names[sourceIndex];
    const uint32_t sourceDescriptor = source.m_Descriptors[sourceIndex];
    int32_t index = FindPropertyIndex(name, kShaderPropertyVector);
    if (index < 0)
        index = AddProperty(kShaderPropertyVector, name, sizeof(Vector4f), 0, 0).index;
    if (index < 0)
        return;
    // The reference is taken after AddProperty, because the insertion may move the descriptor
    // array. Merging the bits before the test below means a colour source always makes a colour
    // destination, which leaves plain-into-colour as the only mixed case.
    uint32_t& descriptor = m_Descriptors[index];
    descriptor |= sourceDescriptor & (kShaderPropertyColorBit | kShaderPropertyCompanionBit);

    // Both stored forms agree when both are colours or neither is (or in gamma space):
    // the bytes are copied as they are. Only a colour destination fed from a plain
    // source needs the value converted, as a colour set would.
    const bool sourceColor = (sourceDescriptor & kShaderPropertyColorBit) != 0;
    const bool destinationColor = (descriptor & kShaderPropertyColorBit) != 0;
    Vector4f value = LoadVector(source.ValueAt<float>(sourceDescriptor));
    if (destinationColor && !sourceColor && IsLinearColorSpace())
        ConvertColorToLinear(value);
    StoreVector(ValueAt<float>(descriptor), value);
}

bool ShaderPropertySheet::HoldsPerDrawData(const void*) const
{
    return false;
}

// ---- Pending additions ---------------------------------------------------------------

int32_t ShaderPropertySheet::AddPendingProperty(dynamic_array<PendingShaderProperty>& pending, ShaderPropertyKind kind,
                                                FastPropertyName name, uint32_t valueSize, uint32_t arrayCount,
                                                uint32_t descriptorFlags)
{
    // CommitPendingProperties uses the kind as an index into arrays of three entries, so other
    // kinds have to be turned away here.
    ROVED_CHECK(kind == kShaderPropertyFloat || kind == kShaderPropertyVector || kind == kShaderPropertyMatrix, -1,
                "Shader property '%s' cannot wait as a pending addition: only floats, vectors and matrices can",
                name.GetName());
    // The value's place is final from now on, so the caller can write through the returned offset
    // at once. Lookups do not see the name until the commit, and queueing the same name twice
    // produces two entries.
    const int32_t offset = ReserveValueBytes(name, valueSize);
    if (offset < 0)
        return -1;
    pending.push_back(
        {kind, name, (arrayCount << kShaderPropertyArrayCountShift) | uint32_t(offset) | descriptorFlags});
    return offset;
}

// Merges the queue in one pass instead of shifting the arrays for each addition. Take 2 floats, 1
// vector, no matrix and 1 texture, with a float and a matrix pending: the total is 6, the texture
// moves from index 3 to 5 and the vector from 2 to 3, and the additions fill slots 2 and 4. Only
// names and descriptors move; value offsets stay valid.
void ShaderPropertySheet::CommitPendingProperties(dynamic_array<PendingShaderProperty>& pending)
{
    // Without additions every step below leaves the sheet as it is.
    if (pending.empty())
        return;

    constexpr int kPendingKinds = 3; // float, vector, matrix
    int32_t* bounds = m_KindBoundaries;

    // Count the additions per kind.
    int32_t added[kPendingKinds] = {};
    for (const PendingShaderProperty& property : pending)
        ++added[property.kind];
    // Taken before the arrays grow, from the old property count and the queue length.
    const int32_t total = GetPropertyCount() + int32_t(pending.size());

    // One growth of each array.
    m_Names.resize_uninitialized(size_t(total));
    m_Descriptors.resize_uninitialized(size_t(total));

    // Where each old run starts now and where each kind's additions go.
    int32_t newStart[kShaderPropertyKindCount] = {};
    int32_t insertAt[kPendingKinds] = {};
    int32_t position = 0;
    int lastKind = 0;
    for (int kind = 0; kind < kShaderPropertyKindCount; ++kind)
    {
        newStart[kind] = position;
        position += bounds[kind + 1] - bounds[kind];
        if (kind < kPendingKinds)
        {
            insertAt[kind] = position;
            position += added[kind];
        }
        lastKind = kind;
        // Once all entries are placed, the remaining kinds are empty. Their newStart stays 0, but
        // the move below begins at lastKind and does not read it.
        if (position == total)
            break;
    }

    // Runs only move towards the end: moving the last run first, each from its last
    // entry down, never overwrites an entry that has not moved yet.
    FastPropertyName* names = m_Names.data();
    uint32_t* descriptors = m_Descriptors.data();
    for (int kind = lastKind; kind >= 0; --kind)
    {
        const int32_t start = bounds[kind];
        const int32_t end = bounds[kind + 1];
        if (end > start && newStart[kind] != start)
        {
            const int32_t newEnd = newStart[kind] + (end - start);
            std::copy_backward(names + start, names + end, names + newEnd);
            std::copy_backward(descriptors + start, descriptors + end, descriptors + newEnd);
        }
    }

    // A run's end moves by the additions of its own kind and of those before it. The old
    // boundaries are needed for the moves above, so they are updated only now.
    int32_t shift = 0;
    for (int kind = 0; kind < kShaderPropertyKindCount; ++kind)
    {
        if (kind < kPendingKinds)
            shift += added[kind];
        bounds[kind + 1] += shift;
    }

    for (const PendingShaderProperty& property : pending)
    {
        // Taking the slot and advancing it keeps additions of one kind in the order they were
        // queued.
        const int32_t slot = insertAt[property.kind]++;
        names[slot] = property.name;
        descriptors[slot] = property.descriptor;
    }
    pending.clear();
}

// ---- Hash and flat form --------------------------------------------------------------

uint32_t ShaderPropertySheet::ComputeHash()
{
    // Each step seeds the next: names, then descriptors, then values. Descriptors hold offsets, so
    // the order of adding counts: a float followed by a vector gets offsets 0 and 4, the reverse
    // gives 16 and 0, and the layout hashes are computed from different bytes. The setters do not
    // refresh either hash, so this must run again after a change.
    if (m_Names.empty())
    {
        m_Hash = 0;
        m_LayoutHash = 0;
        return 0;
    }
    const int32_t nameBytes = int32_t(m_Names.size() * sizeof(FastPropertyName));
    uint32_t layout = MurmurHash2A(m_Names.data(), nameBytes, kSheetHashSeed);
    layout = MurmurHash2A(m_Descriptors.data(), int32_t(m_Descriptors.size() * sizeof(uint32_t)), layout);
    m_LayoutHash = layout;
    m_Hash = MurmurHash2A(m_Values.data(), int32_t(m_Values.size()), layout);
    return m_Hash;
}

size_t ShaderPropertySheet::GetFlatSize() const
{
    // Must agree with what WriteFlat puts out. Names are counted at the size of a uint32_t, so
    // FastPropertyName has to stay that large.
    return m_Values.size() + sizeof(uint32_t) * (m_Names.size() + m_Descriptors.size()) + kFlatBoundsSize +
           kFlatHashesSize;
}

// Writes boundaries, names, descriptors, values and the two hashes without gaps; the destination
// needs GetFlatSize bytes. The hashes go out as last computed, so ComputeHash belongs before this
// call.
void ShaderPropertySheet::WriteFlat(uint8_t* destination) const
{
    auto put = [&destination](const void* data, size_t size)
    {
        // An empty array may have no data pointer, and memcpy does not accept null even for zero
        // bytes.
        if (size > 0)
            std::memcpy(destination, data, size);
        destination += size;
    };
    put(m_KindBoundaries, kFlatBoundsSize);
    put(m_Names.data(), m_Names.size() * sizeof(FastPropertyName));
    put(m_Descriptors.data(), m_Descriptors.size() * sizeof(uint32_t));
    put(m_Values.data(), m_Values.size());
    put(&m_Hash, sizeof(m_Hash));
    put(&m_LayoutHash, sizeof(m_LayoutHash));
}

// The sheet views the names, descriptors and values inside the buffer instead of copying them, so
// the buffer must outlive that use. The flat form has no value size: whatever lies between the
// descriptors and the last two hashes is taken as values, so size must be the exact length
// written.
void ShaderPropertySheet::ReadFlat(uint8_t* buffer, size_t size)
{
    int32_t bounds[kBoundaryCount] = {};
    bool fits = size >= kFlatBoundsSize + kFlatHashesSize;
    if (fits)
    {
        std::memcpy(bounds, buffer, kFlatBoundsSize);
        // The last boundary is the property count; it is tested for being negative before the cast
        // to size_t, which would turn it into a huge number. The loop then requires ascending
        // boundaries, which keeps each run within the count.
        fits = bounds[0] == 0 && bounds[kBoundaryCount - 1] >= 0 &&
               kFlatBoundsSize + 2 * sizeof(uint32_t) * size_t(bounds[kBoundaryCount - 1]) + kFlatHashesSize <= size;
        for (int i = 1; fits && i < kBoundaryCount; ++i)
            fits = bounds[i - 1] <= bounds[i];
    }
    if (!fits)
    {
        ErrorString(
            Format("A shader property sheet's flat form of %zu bytes does not hold the layout it declares", size));
        // Leaves an empty sheet with zero hashes, not the contents from before the call.
        Clear(false);
        return;
    }

    const size_t count = size_t(bounds[kBoundaryCount - 1]);
    uint8_t* cursor = buffer + kFlatBoundsSize;
    auto* names = reinterpret_cast<FastPropertyName*>(cursor);
    cursor += count * sizeof(FastPropertyName);
    auto* descriptors = reinterpret_cast<uint32_t*>(cursor);
    cursor += count * sizeof(uint32_t);
    uint8_t* valuesEnd = buffer + size - kFlatHashesSize;

    std::copy(std::begin(bounds), std::end(bounds), m_KindBoundaries);
    m_Names.assign_external(names, names + count);
    m_Descriptors.assign_external(descriptors, descriptors + count);
    m_Values.assign_external(cursor, valuesEnd);
    // The hashes are copied into the members, so a later ComputeHash does not write to the buffer.
    std::memcpy(&m_Hash, valuesEnd, sizeof(m_Hash));
    std::memcpy(&m_LayoutHash, valuesEnd + sizeof(m_Hash), sizeof(m_LayoutHash));
}
