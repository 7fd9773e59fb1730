#pragma once

#include "Runtime/Animation/vuzezuz/blob/RelativePointer.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

// The blob form of a record graph: a field walk writes each scalar at its natural
// alignment and each relative pointer (8 bytes, aligned to 8) as the distance to
// where its pointee starts; the pointee follows the referencing record, aligned to
// its element or record alignment, and is walked in turn. The total is aligned to
// 8. A blob copied to a 16-aligned address is the same graph, usable and freeable
// as one block.
//
// Every walk is a template over the walker, so one walk drives both the blob
// writer (native byte order, 8-byte offsets) and BlobSizeCounter, and the two
// agree on the length by construction.
namespace vuzezuz
{
constexpr int32_t kBlobTargetNative = -2;

inline int64_t RoundUpToAlignment(int64_t value, int64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Counts the bytes the blob writer produces for the same walk.
class BlobSizeCounter
{
public:
    void Push(int64_t size, const void*, int64_t alignment) { m_Size = RoundUpToAlignment(m_Size, alignment) + size; }
    void Pop() {}
    void AlignCursor(int64_t) {}
    template <class T> void WriteValue(T) {}
    void WriteRelativePointer(bool, int64_t) {}
    int64_t GetSize() const { return RoundUpToAlignment(m_Size, 8); }

private:
    int64_t m_Size = 0;
};

// Each field of a walk carries its serialized name; walkers that show fields
// (BlobFieldPrinter) take it, the writer and the size counter have no use for it.
template <class Walker> void NameNextField(Walker& walker, const char* name)
{
    if constexpr (requires { walker.NameField(name); })
        walker.NameField(name);
}

template <class Walker, class T> void WalkScalar(Walker& walker, T value, const char* name = nullptr)
{
    NameNextField(walker, name);
    walker.AlignCursor(int64_t(alignof(T)));
    walker.WriteValue(value);
}

// A pointer slot and, when it is set, its record walked by walkRecord(walker, record).
template <class Walker, class T, class RecordWalk>
void WalkRecordPointer(Walker& walker, const RelativePointer<T>& pointer, RecordWalk walkRecord,
                       const char* name = nullptr)
{
    constexpr int64_t alignment = alignof(T) > 8 ? int64_t(alignof(T)) : 8;
    NameNextField(walker, name);
    walker.AlignCursor(8);
    walker.WriteRelativePointer(!pointer.IsNull(), alignment);
    if (pointer.IsNull())
        return;
    walker.Push(int64_t(sizeof(T)), pointer.Get(), alignment);
    walkRecord(walker, *pointer.Get());
    walker.Pop();
}

// An array of plain values: the count, the pointer, then the elements.
template <class Walker, class T>
void WalkValueArray(Walker& walker, const BlobArray<T>& array, const char* countName = nullptr,
                    const char* valuesName = nullptr)
{
    constexpr int64_t alignment = int64_t(alignof(T));
    WalkScalar(walker, array.count, countName);
    NameNextField(walker, valuesName);
    walker.AlignCursor(8);
    walker.WriteRelativePointer(array.count != 0, alignment);
    if (array.count == 0)
        return;
    walker.Push(int64_t(sizeof(T)) * array.count, array.begin(), alignment);
    for (const T& element : array)
        walker.WriteValue(element);
    walker.Pop();
}

// An int array: its count, then each element aligned to 4 (swapped when the
// writer swaps).
template <class Walker>
void WriteInt32BlobArray(Walker& walker, const BlobArray<int32_t>& array, const char* countName = nullptr,
                         const char* valuesName = nullptr)
{
    WalkValueArray(walker, array, countName, valuesName);
}

// An array of pointer slots: the count, the pointer to the slots, then each slot
// followed by its record.
template <class Walker, class T, class RecordWalk>
void WalkPointerArray(Walker& walker, const RelativePointerArray<T>& array, RecordWalk walkRecord,
                      const char* countName = nullptr, const char* slotsName = nullptr)
{
    WalkScalar(walker, array.count, countName);
    NameNextField(walker, slotsName);
    walker.AlignCursor(8);
    walker.WriteRelativePointer(array.count != 0, 8);
    if (array.count == 0)
        return;
    walker.Push(8 * int64_t(array.count), array.begin(), 8);
    for (const RelativePointer<T>& slot : array)
        WalkRecordPointer(walker, slot, walkRecord);
    walker.Pop();
}

// Shows a walk as text: one line per named field, "name value", indented by the
// depth of the record it belongs to; an array's elements follow its name on its
// line, and a record's fields follow on the lines below.
class BlobFieldPrinter
{
public:
    void NameField(const char* name) { m_Name = name; }
    void Push(int64_t, const void*, int64_t) { ++m_Depth; }
    void Pop() { --m_Depth; }
    void AlignCursor(int64_t) {}
    void WriteRelativePointer(bool, int64_t)
    {
        if (m_Name != nullptr)
            StartLine();
    }
    template <class T> void WriteValue(const T& value)
    {
        if (m_Name != nullptr)
            StartLine();
        m_Text += ' ';
        AppendValue(value);
    }
    const std::string& GetText() const { return m_Text; }

private:
    void StartLine()
    {
        if (!m_Text.empty())
            m_Text += '\n';
        m_Text.append(size_t(2 * (m_Depth > 1 ? m_Depth - 1 : 0)), ' ');
        m_Text += m_Name;
        m_Name = nullptr;
    }
    template <class T> void AppendValue(const T& value)
    {
        char number[96];
        if constexpr (requires { value.x; value.w; })
            std::snprintf(number, sizeof(number), "(%g, %g, %g, %g)", double(value.x), double(value.y),
                          double(value.z), double(value.w));
        else if constexpr (std::is_floating_point_v<T>)
            std::snprintf(number, sizeof(number), "%g", double(value));
        else if constexpr (std::is_signed_v<T>)
            std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value));
        else
            std::snprintf(number, sizeof(number), "%llu", static_cast<unsigned long long>(value));
        m_Text += number;
    }

    const char* m_Name = nullptr;
    int32_t m_Depth = 0;
    std::string m_Text;
};

// Writes a record's blob with its walk into output (replacing what it held).
template <class T, class RecordWalk> void WriteBlob(const T& record, dynamic_array<uint8_t>& output, RecordWalk walkRecord)
{
    output.clear();
    BlobWriter writer(output, 0, kBlobTargetNative);
    writer.Push(int64_t(sizeof(T)), &record, 16);
    walkRecord(writer, record);
    writer.Pop();
    output.resize(size_t(RoundUpToAlignment(int64_t(output.size()), 8)), 0);
}

template <class T, class RecordWalk> std::string PrintBlobFields(const T& record, RecordWalk walkRecord)
{
    BlobFieldPrinter printer;
    printer.Push(int64_t(sizeof(T)), &record, 16);
    walkRecord(printer, record);
    printer.Pop();
    return printer.GetText();
}

template <class T, class RecordWalk> int64_t SizeOfBlob(const T& record, RecordWalk walkRecord)
{
    BlobSizeCounter counter;
    counter.Push(int64_t(sizeof(T)), &record, 16);
    walkRecord(counter, record);
    return counter.GetSize();
}
} // namespace vuzezuz
