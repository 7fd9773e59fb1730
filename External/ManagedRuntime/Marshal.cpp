// The per-type conversion of records that cross to native code by value.

#include "External/ManagedRuntime/ClassLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ri2var
{
namespace
{
// Chosen once per field by NativeFieldOf; writing, reading and releasing all switch on it, so a
// new kind needs a case in each of them.
enum class NativeFieldKind
{
    kCopy,   // primitives, enums and pointers: the same bytes
    kBool,   // a managed bool as a 32-bit integer
    kString, // a managed string as a newly allocated UTF-8 text
    kRecord, // a nested value type, inline
};

// The offset counts from the start of the record that directly contains the field, so a nested
// record's own fields start again at 0.
struct NativeField
{
    const Field* field;
    NativeFieldKind kind;
    size_t nativeOffset;
    size_t nativeSize;
};

// While fields are being appended, size is the end of the last one; LayoutOf finally rounds it up
// to the alignment.
struct NativeLayout
{
    std::vector<NativeField> fields;
    size_t size = 0;
    size_t alignment = 1;
};

NativeLayout LayoutOf(Class* klass);

[[noreturn]] void RefuseField(const Field* field, const Class* record)
{
    // An object reference has no by-value form at all; an array field merely has
    // none declared, so only the former says why.
    const bool isReference = !field->type->klass->isArray && (field->type->kind == kTypeKindClass ||
                                                              field->type->kind == kTypeKindObject ||
                                                              field->type->kind == kTypeKindGenericInstance);
    std::string message = "Cannot marshal field '" + field->name + "' of type '" + record->name + "'";
    message += isReference ? ": Reference type field marshaling is not supported." : ".";
    Throw<System::Runtime::InteropServices::MarshalDirectiveException>(message.c_str());
}

// Kind, size and alignment of one field on the native side; refuses what has no
// native form.
NativeField NativeFieldOf(const Field* field, const Class* record, size_t& alignment)
{
    // The order of the tests matters: strings and bools have their own native forms and must be
    // caught before the general cases. The offset is left at 0 for AppendFieldsOf to fill in.
    Class* type = field->type->klass;
    InitializeClass(type);
    if (field->type->kind == kTypeKindString)
    {
        alignment = sizeof(char*);
        return {field, NativeFieldKind::kString, 0, sizeof(char*)};
    }
    // Stands before the primitive test, because a plain copy would give the field its managed size
    // instead of four bytes.
    if (field->type->kind == kTypeKindBoolean)
    {
        alignment = sizeof(int32_t);
        return {field, NativeFieldKind::kBool, 0, sizeof(int32_t)};
    }
    if (type->isPrimitive || type->isEnum || field->type->kind == kTypeKindPointer)
    {
        alignment = size_t(field->size);
        return {field, NativeFieldKind::kCopy, 0, size_t(field->size)};
    }
    // Nested records are laid out recursively and bring their own alignment along, so a field
    // without a native form is refused at any depth.
    if (type->isValueType && !type->isArray)
    {
        const NativeLayout nested = LayoutOf(type);
        alignment = nested.alignment;
        return {field, NativeFieldKind::kRecord, 0, nested.size};
    }
    RefuseField(field, record);
}

// Base class fields come first, and the walk stops short of the root class. The record argument
// stays the outermost class of this layout, so a refusal names it even for an inherited field.
void AppendFieldsOf(Class* klass, Class* record, NativeLayout& layout)
{
    if (klass->parent != nullptr && !klass->parent->isValueType && klass->parent->parent != nullptr)
        AppendFieldsOf(klass->parent, record, layout);
    for (const Field* field : klass->fields)
    {
        if ((field->flags & kFieldStatic) != 0)
            continue;
        size_t alignment = 1;
        NativeField native = NativeFieldOf(field, record, alignment);
        // A field of size 0 would otherwise make the rounding below divide by zero.
        alignment = std::max<size_t>(alignment, 1);
        // Rounds up to the next multiple of the alignment: an end of 5 with alignment 4 gives (5 +
        // 3) / 4 * 4 = 8.
        native.nativeOffset = (layout.size + alignment - 1) / alignment * alignment;
        layout.size = native.nativeOffset + native.nativeSize;
        layout.alignment = std::max(layout.alignment, alignment);
        layout.fields.push_back(native);
    }
}

NativeLayout LayoutOf(Class* klass)
{
    InitializeClass(klass);
    NativeLayout layout;
    AppendFieldsOf(klass, klass, layout);
    // Tail padding keeps consecutive records aligned. A bool, a string and a bool land at 0, 8 and
    // 16 and end at 20, which becomes 24 with the string's alignment of 8.
    layout.size = (layout.size + layout.alignment - 1) / layout.alignment * layout.alignment;
    return layout;
}

// Field offsets count the object header, also for value types: a nested value
// inside a record is addressed as if it had one.
char* FieldAddress(char* instance, const Field* field)
{
    return instance + field->offset;
}

// With a 16-byte header, a nested value at offset 24 gets the base address instance + 8; its first
// field, at offset 16, then lands on instance + 24 again.
char* NestedInstance(char* fieldAddress)
{
    return fieldAddress - kObjectHeaderSize;
}

// A null string stays a null pointer, distinct from a string without characters, which gets a
// block holding just the terminator. The block comes from malloc because ReleaseNative hands it to
// free.
char* NewNativeText(const System::String* text)
{
    if (text == nullptr)
        return nullptr;
    const std::string utf8 = StringToUTF8(text);
    char* copy = static_cast<char*>(std::malloc(utf8.size() + 1));
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

void WriteNative(Class* klass, char* instance, char* native)
{
    // The loop's range refers to a member of the returned layout, which keeps that whole temporary
    // alive until the loop ends.
    for (const NativeField& entry : LayoutOf(klass).fields)
    {
        char* from = FieldAddress(instance, entry.field);
        // Values go through memcpy on the native side, so the native block itself need not be
        // aligned.
        char* to = native + entry.nativeOffset;
        switch (entry.kind)
        {
        case NativeFieldKind::kCopy:
            std::memcpy(to, from, entry.nativeSize);
            break;
        case NativeFieldKind::kBool:
        {
            const int32_t value = *reinterpret_cast<const bool*>(from) ? 1 : 0;
            std::memcpy(to, &value, sizeof(value));
            break;
        }
        case NativeFieldKind::kString:
        {
            // The new text belongs to the native block until MarshalReleaseNative frees it.
            char* text = NewNativeText(*reinterpret_cast<System::String**>(from));
            std::memcpy(to, &text, sizeof(text));
            break;
        }
        case NativeFieldKind::kRecord:
            WriteNative(entry.field->type->klass, NestedInstance(from), to);
            break;
        }
    }
}

// Mirrors WriteNative over the same layout. Native texts are copied into new managed strings and
// stay allocated, so releasing the block remains a separate step.
void ReadNative(Class* klass, const char* native, char* instance)
{
    for (const NativeField& entry : LayoutOf(klass).fields)
    {
        const char* from = native + entry.nativeOffset;
        char* to = FieldAddress(instance, entry.field);
        switch (entry.kind)
        {
        case NativeFieldKind::kCopy:
            std::memcpy(to, from, entry.nativeSize);
            break;
        case NativeFieldKind::kBool:
        {
            int32_t value = 0;
            std::memcpy(&value, from, sizeof(value));
            *reinterpret_cast<bool*>(to) = value != 0;
            break;
        }
        case NativeFieldKind::kString:
        {
            const char* text = nullptr;
            std::memcpy(&text, from, sizeof(text));
            *reinterpret_cast<System::String**>(to) = text != nullptr ? StringNew(text) : nullptr;
            break;
        }
        case NativeFieldKind::kRecord:
            ReadNative(entry.field->type->klass, from, NestedInstance(to));
            break;
        }
    }
}

// Frees the texts and leaves other fields alone. Each string pointer found in the block goes to
// free, so it must be null or come from malloc.
void ReleaseNative(Class* klass, char* native)
{
    for (const NativeField& entry : LayoutOf(klass).fields)
    {
        char* at = native + entry.nativeOffset;
        if (entry.kind == NativeFieldKind::kString)
        {
            char* text = nullptr;
            std::memcpy(&text, at, sizeof(text));
            std::free(text);
            // Clearing the pointer makes a second release of the same block harmless, as free
            // ignores null.
            text = nullptr;
            std::memcpy(at, &text, sizeof(text));
        }
        else if (entry.kind == NativeFieldKind::kRecord)
            ReleaseNative(entry.field->type->klass, at);
    }
}

Class* RecordClass(System::Object* record)
{
    if (record == nullptr)
        RaiseNullReference();
    return ObjectGetClass(record);
}
} // namespace

// Includes tail padding, and throws for a class that has a field without a native form.
size_t MarshalNativeSize(Class* klass)
{
    return LayoutOf(klass).size;
}

void MarshalToNative(System::Object* record, void* native)
{
    Class* klass = RecordClass(record);
    LayoutOf(klass); // refuses an unconvertible record before anything is written
    // The object pointer is passed with its header, since field offsets count from there.
    WriteNative(klass, reinterpret_cast<char*>(record), static_cast<char*>(native));
}

void MarshalFromNative(const void* native, System::Object* record)
{
    Class* klass = RecordClass(record);
    LayoutOf(klass);
    ReadNative(klass, static_cast<const char*>(native), reinterpret_cast<char*>(record));
}

// Takes the class instead of an object, so a block can be released after its managed record is
// gone.
void MarshalReleaseNative(Class* klass, void* native)
{
    ReleaseNative(klass, static_cast<char*>(native));
}
} // namespace ri2var
