#pragma once

// Binary records of the framework: callbacks run over a memory stream's writer or
// reader, byte blocks, the engine's value types and transforms, and the string-keyed tables
// that keep a list (stored) beside a lookup (rebuilt on first keyed use).

#include "External/ManagedRuntime/Collections.h"
#include "External/ManagedRuntime/Delegates.h"
#include "External/ManagedRuntime/IO.h"
#include "External/ManagedRuntime/Text.h"
#include "Game/ADV/AdvText.h"
#include "Managed/Engine/Geometry/Bounds.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Math/Rect.h"
#include "Managed/Engine/Math/Vector2.h"
#include "Managed/Engine/Math/Vector3.h"
#include "Managed/Engine/Math/Vector4.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/Transform/Transform.h"

namespace Zurad
{
using ByteArray = ri2var::Array<uint8_t>;
using System::IO::BinaryReader;
using System::IO::BinaryWriter;

struct BinaryBufferUtil : System::Object
{
    // Runs the callback with a reader over the bytes; the reader and its stream are
    // closed also when the callback throws (the exception goes on).
    template <typename F> static void ReadBuffer(ByteArray* bytes, F&& callback)
    {
        auto* stream = ri2var::New<System::IO::MemoryStream>(bytes);
        auto* reader = ri2var::New<BinaryReader>(stream);
        try
        {
            callback(reader);
        }
        catch (...)
        {
            reader->Dispose();
            stream->Dispose();
            throw;
        }
        reader->Dispose();
        stream->Dispose();
    }

    // The bytes the callback writes.
    template <typename F> static ByteArray* ToBuffer(F&& callback)
    {
        auto* stream = ri2var::New<System::IO::MemoryStream>();
        auto* writer = ri2var::New<BinaryWriter>(stream);
        try
        {
            callback(writer);
        }
        catch (...)
        {
            writer->Dispose();
            stream->Dispose();
            throw;
        }
        writer->Dispose();
        ByteArray* bytes = stream->ToArray();
        stream->Dispose();
        return bytes;
    }

    // CRC-32 (the polynomial 0xEDB88320 of zip and PNG) of the bytes: a file's
    // own check that finds a flipped bit, which the codec alone may decode.
    static uint32_t Crc32(ByteArray* bytes) { return Crc32(bytes->Data(), bytes->Length()); }
    static uint32_t Crc32(const uint8_t* bytes, size_t count);
    // The eight bytes every PNG file begins with.
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    template <typename F> static void ReadBase64(String* text, F&& callback)
    {
        ReadBuffer(System::Convert::FromBase64String(text), callback);
    }
    template <typename F> static String* ToBase64(F&& callback)
    {
        return System::Convert::ToBase64String(ToBuffer(callback));
    }

    static void Describe(ri2var::ClassBuilder<BinaryBufferUtil>& c);
};

struct BinaryUtil : System::Object
{
    // A length (int32) and the bytes; a negative or too long length raises
    // EndOfStreamException on reading.
    static void WriteBuffer(BinaryWriter* writer, ByteArray* bytes);
    static ByteArray* ReadBuffer(BinaryReader* reader);
    // The bytes left in the reader's stream: a count or length read from a record
    // is checked against them before anything is made from it.
    static int32_t RemainingBytes(BinaryReader* reader);
    static void WriteVector2(BinaryWriter* writer, RovedEngine::Vector2 v);
    static RovedEngine::Vector2 ReadVector2(BinaryReader* reader);
    static void WriteVector3(BinaryWriter* writer, RovedEngine::Vector3 v);
    static RovedEngine::Vector3 ReadVector3(BinaryReader* reader);
    static void WriteVector4(BinaryWriter* writer, RovedEngine::Vector4 v);
    static RovedEngine::Vector4 ReadVector4(BinaryReader* reader);
    static void WriteQuaternion(BinaryWriter* writer, RovedEngine::Quaternion q);
    static RovedEngine::Quaternion ReadQuaternion(BinaryReader* reader);
    static void WriteColor(BinaryWriter* writer, RovedEngine::Color color);
    static RovedEngine::Color ReadColor(BinaryReader* reader);
    static void WriteRect(BinaryWriter* writer, RovedEngine::Rect rect);
    static RovedEngine::Rect ReadRect(BinaryReader* reader);
    // Centre and size.
    static void WriteBounds(BinaryWriter* writer, RovedEngine::Bounds bounds);
    static RovedEngine::Bounds ReadBounds(BinaryReader* reader);
    // Local position, local Euler angles (degrees) and local scale; reading sets them in that order.
    static void WriteLocalTransform(BinaryWriter* writer, RovedEngine::Transform* transform);
    static void ReadLocalTransform(BinaryReader* reader, RovedEngine::Transform* transform);
    // The local transform, then the anchored position with the local z, the
    // anchors, the size delta and the pivot.
    static void WriteRectTransform(BinaryWriter* writer, RovedEngine::RectTransform* transform);
    static void ReadRectTransform(BinaryReader* reader, RovedEngine::RectTransform* transform);

    static void Describe(ri2var::ClassBuilder<BinaryUtil>& c);
};

// ---- Serializable dictionaries ----

struct SerializableDictionaryKeyValue : System::Object
{
    String* _key;

    void InitKey(String* key) { _key = key; }
    String* get_Key() { return _key; }
    static void Describe(ri2var::ClassBuilder<SerializableDictionaryKeyValue>& c);
};

using KeyValueList = System::Collections::Generic::List<SerializableDictionaryKeyValue*>;
using KeyValueLookup = System::Collections::Generic::Dictionary<String*, SerializableDictionaryKeyValue*>;

struct SerializableDictionaryBase : System::Object
{
    KeyValueList* _list;      // the stored part
    KeyValueLookup* _lookup;  // never stored: rebuilt from the list when empty

    void Ctor() { _lookup = ri2var::New<KeyValueLookup>(); }
    KeyValueList* get_List();
    int32_t get_Count();
    // A key already present is logged and the entry is not added.
    void Add(SerializableDictionaryKeyValue* entry);
    bool TryGetEntry(String* key, SerializableDictionaryKeyValue*& entry);
    // The key must be present: a missing one raises KeyNotFoundException.
    SerializableDictionaryKeyValue* GetEntry(String* key);
    bool Remove(String* key);
    void Clear();
    bool ContainsKey(String* key);
    bool ContainsValue(SerializableDictionaryKeyValue* entry);
    void CheckInit();
    void Refresh();
    void Swap(int32_t a, int32_t b);

    static void Describe(ri2var::ClassBuilder<SerializableDictionaryBase>& c);
};

// A table of entries of one type with its binary form: count, then each entry.
template <typename TEntry> struct SerializableDictionaryBinaryIO : SerializableDictionaryBase
{
    using Entry = TEntry;
    using Value = decltype(TEntry::_value);

    void Read(BinaryReader* reader)
    {
        Clear();
        int32_t count = reader->ReadInt32();
        for (int32_t i = 0; i < count; ++i)
        {
            auto* entry = ri2var::New<TEntry>();
            entry->Read(reader);
            SerializableDictionaryBase::Add(entry);
        }
    }

    void Write(BinaryWriter* writer)
    {
        writer->Write(get_Count());
        for (SerializableDictionaryKeyValue* entry : *get_List())
            static_cast<TEntry*>(entry)->Write(writer);
    }

    void Add(String* key, Value value) { SerializableDictionaryBase::Add(ri2var::New<TEntry>(key, value)); }
    Value Get(String* key) { return static_cast<TEntry*>(GetEntry(key))->_value; }
    bool TryGetValue(String* key, Value& value)
    {
        value = Value{};
        SerializableDictionaryKeyValue* entry = nullptr;
        if (!TryGetEntry(key, entry))
            return false;
        value = static_cast<TEntry*>(entry)->_value;
        return true;
    }
};

#define ZURAD_DECLARE_TYPED_DICTIONARY(Suffix, ValueType)                                                               \
    struct SerializableDictionaryKeyValue##Suffix : SerializableDictionaryKeyValue                                      \
    {                                                                                                                   \
        ValueType _value;                                                                                               \
        void Ctor() {}                                                                                                  \
        void Ctor(String* key, ValueType value) { Init(key, value); }                                                   \
        void Init(String* key, ValueType value)                                                                         \
        {                                                                                                               \
            InitKey(key);                                                                                               \
            _value = value;                                                                                             \
        }                                                                                                               \
        void Read(BinaryReader* reader);                                                                                \
        void Write(BinaryWriter* writer);                                                                               \
        static void Describe(ri2var::ClassBuilder<SerializableDictionaryKeyValue##Suffix>& c);                          \
    };                                                                                                                  \
    struct SerializableDictionary##Suffix : SerializableDictionaryBinaryIO<SerializableDictionaryKeyValue##Suffix>      \
    {                                                                                                                   \
        static void Describe(ri2var::ClassBuilder<SerializableDictionary##Suffix>& c);                                  \
    }

ZURAD_DECLARE_TYPED_DICTIONARY(Bool, bool);
ZURAD_DECLARE_TYPED_DICTIONARY(Double, double);
ZURAD_DECLARE_TYPED_DICTIONARY(Float, float);
ZURAD_DECLARE_TYPED_DICTIONARY(Int, int32_t);
ZURAD_DECLARE_TYPED_DICTIONARY(String, String*);
#undef ZURAD_DECLARE_TYPED_DICTIONARY

// ---- Small types ----

struct EffectColor;

// Told synchronously when a colour of the effect changed.
struct EffectColorChangedHandler : System::MulticastDelegate
{
    void Invoke(EffectColor* color) { ri2var::InvokeDelegate<void, EffectColor*>(this, color); }
    static void Describe(ri2var::ClassBuilder<EffectColorChangedHandler>& c);
};

// Four colours multiplied into one final colour; its record is version 0, the
// count 4, the four colours and the final colour.
struct EffectColor : System::Object
{
    EffectColorChangedHandler* _onValueChanged;
    RovedEngine::Color _mulColor;
    ri2var::Array<RovedEngine::Color>* _colors;

    void Ctor();
    RovedEngine::Color get_MulColor() { return _mulColor; }
    RovedEngine::Color GetColor(int32_t index) { return (*_colors)[index]; }
    void SetColor(int32_t index, RovedEngine::Color color);
    void Write(BinaryWriter* writer);
    void Read(BinaryReader* reader);
    static void Describe(ri2var::ClassBuilder<EffectColor>& c);
};

// Keeps its game object across scene loads when its flag is set.
struct DontDestroyOnLoadComponent : RovedEngine::MonoBehaviour
{
    bool _dontDestoryOnLoad;

    void Awake();
    static void Describe(ri2var::ClassBuilder<DontDestroyOnLoadComponent>& c);
};
} // namespace Zurad
