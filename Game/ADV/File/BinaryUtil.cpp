/*
 * Reads and writes engine values as plain binary fields, and builds keyed tables and a four-colour
 * blend on top. Each Read must take its fields in the order and width its Write used, since apart
 * from length prefixes and a version number the stream carries nothing to tell fields apart. The
 * keyed tables hold their entries twice, in an ordered list and in a lookup by key that is rebuilt
 * from the list when it is empty. A checksum and a small component that keeps its game object
 * across scene loads complete the set.
 */
#include "Game/ADV/File/BinaryUtil.h"

#include "Game/ADV/File/Language.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/GameObject.h"

#include <array>
#include <cstring>

using namespace ri2var;
using RovedEngine::Vector2;
using RovedEngine::Vector3;

namespace Zurad
{
// ---- BinaryBufferUtil ----

uint32_t BinaryBufferUtil::Crc32(const uint8_t* bytes, size_t count)
{
    // Built on the first call and then shared by all later ones.
    static const auto kTable = []
    {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            // Runs one byte value through the eight bit steps of the reflected CRC-32. For n =
            // 128, seven shifts bring it to 1, and the eighth step yields 0xEDB88320, which
            // becomes table[128].
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    // Starting from all ones makes leading zero bytes count, and the final inversion completes the
    // standard form. Empty input gives 0; the ASCII digits "123456789" give 0xCBF43926.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
        crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// ---- BinaryUtil ----

void BinaryUtil::WriteBuffer(BinaryWriter* writer, ByteArray* bytes)
{
    // The length goes first so that ReadBuffer knows where the block ends: three bytes of data
    // take 4 + 3 = 7 bytes in the stream.
    writer->Write(int32_t(bytes->Length()));
    writer->Write(bytes);
}

ByteArray* BinaryUtil::ReadBuffer(BinaryReader* reader)
{
    int32_t length = reader->ReadInt32();
    // A negative length can only come from damaged or misaligned data, and is refused before it is
    // used as a size.
    if (length < 0)
        Throw<System::IO::EndOfStreamException>("A byte block has a negative length.");
    ByteArray* bytes = reader->ReadBytes(length);
    // ReadBytes may return fewer bytes than asked for at the end of the stream; a short block is
    // reported as an error instead of being passed on.
    if (int32_t(bytes->Length()) != length)
        Throw<System::IO::EndOfStreamException>("A byte block runs past the end of the record.");
    return bytes;
}

int32_t BinaryUtil::RemainingBytes(BinaryReader* reader)
{
    // Only compares length and position, so the reader does not move.
    System::IO::MemoryStream* stream = reader->get_BaseStream();
    return stream->get_Length() - stream->get_Position();
}

void BinaryUtil::WriteVector2(BinaryWriter* writer, RovedEngine::Vector2 v)
{
    writer->Write(v.x);
    writer->Write(v.y);
}
RovedEngine::Vector2 BinaryUtil::ReadVector2(BinaryReader* reader)
{
    // x is read into a local first, so that the two reads follow the order in which WriteVector2
    // stored them.
    float x = reader->ReadSingle();
    return RovedEngine::Vector2{x, reader->ReadSingle()};
}

void BinaryUtil::WriteVector3(BinaryWriter* writer, RovedEngine::Vector3 v)
{
    writer->Write(v.x);
    writer->Write(v.y);
    writer->Write(v.z);
}
RovedEngine::Vector3 BinaryUtil::ReadVector3(BinaryReader* reader)
{
    float x = reader->ReadSingle();
    float y = reader->ReadSingle();
    return RovedEngine::Vector3{x, y, reader->ReadSingle()};
}

void BinaryUtil::WriteVector4(BinaryWriter* writer, RovedEngine::Vector4 v)
{
    writer->Write(v.x);
    writer->Write(v.y);
    writer->Write(v.z);
    writer->Write(v.w);
}
RovedEngine::Vector4 BinaryUtil::ReadVector4(BinaryReader* reader)
{
    float x = reader->ReadSingle();
    float y = reader->ReadSingle();
    float z = reader->ReadSingle();
    return RovedEngine::Vector4{x, y, z, reader->ReadSingle()};
}

void BinaryUtil::WriteQuaternion(BinaryWriter* writer, RovedEngine::Quaternion q)
{
    writer->Write(q.x);
    writer->Write(q.y);
    writer->Write(q.z);
    writer->Write(q.w);
}
RovedEngine::Quaternion BinaryUtil::ReadQuaternion(BinaryReader* reader)
{
    // The fields are filled one by one in the written order x, y, z, w; a swapped pair would still
    // read without an error but give another rotation.
    RovedEngine::Quaternion q{};
    q.x = reader->ReadSingle();
    q.y = reader->ReadSingle();
    q.z = reader->ReadSingle();
    q.w = reader->ReadSingle();
    return q;
}

void BinaryUtil::WriteColor(BinaryWriter* writer, RovedEngine::Color color)
{
    writer->Write(color.r);
    writer->Write(color.g);
    writer->Write(color.b);
    writer->Write(color.a);
}
RovedEngine::Color BinaryUtil::ReadColor(BinaryReader* reader)
{
    RovedEngine::Color color{};
    color.r = reader->ReadSingle();
    color.g = reader->ReadSingle();
    color.b = reader->ReadSingle();
    color.a = reader->ReadSingle();
    return color;
}

void BinaryUtil::WriteRect(BinaryWriter* writer, RovedEngine::Rect rect)
{
    writer->Write(rect.x);
    writer->Write(rect.y);
    writer->Write(rect.width);
    writer->Write(rect.height);
}
RovedEngine::Rect BinaryUtil::ReadRect(BinaryReader* reader)
{
    RovedEngine::Rect rect{};
    rect.x = reader->ReadSingle();
    rect.y = reader->ReadSingle();
    rect.width = reader->ReadSingle();
    rect.height = reader->ReadSingle();
    return rect;
}

void BinaryUtil::WriteBounds(BinaryWriter* writer, RovedEngine::Bounds bounds)
{
    WriteVector3(writer, bounds.center);
    // The full size is stored, not the half size held in extents, because ReadBounds hands the
    // second vector to Ctor as the size. Extents of 1, 2, 3 are stored as 2, 4, 6.
    WriteVector3(writer, RovedEngine::Vector3{bounds.extents.x * 2, bounds.extents.y * 2, bounds.extents.z * 2});
}
RovedEngine::Bounds BinaryUtil::ReadBounds(BinaryReader* reader)
{
    RovedEngine::Vector3 center = ReadVector3(reader);
    RovedEngine::Vector3 size = ReadVector3(reader);
    RovedEngine::Bounds bounds{};
    bounds.Ctor(center, size);
    return bounds;
}

void BinaryUtil::WriteLocalTransform(BinaryWriter* writer, RovedEngine::Transform* transform)
{
    // Three vectors of three floats, 36 bytes in all. The rotation is stored as Euler angles, not
    // as a quaternion.
    BinaryUtil::WriteVector3(writer, transform->get_localPosition());
    BinaryUtil::WriteVector3(writer, transform->get_localEulerAngles());
    BinaryUtil::WriteVector3(writer, transform->get_localScale());
}

void BinaryUtil::ReadLocalTransform(BinaryReader* reader, RovedEngine::Transform* transform)
{
    // Each value is applied as soon as it is read, so a stream that ends early can leave the
    // transform partly changed.
    transform->set_localPosition(BinaryUtil::ReadVector3(reader));
    transform->set_localEulerAngles(BinaryUtil::ReadVector3(reader));
    transform->set_localScale(BinaryUtil::ReadVector3(reader));
}

void BinaryUtil::WriteRectTransform(BinaryWriter* writer, RovedEngine::RectTransform* transform)
{
    // The plain local transform leads the record, and the rectangle's own values add 11 floats: 36
    // + 44 = 80 bytes. ReadRectTransform has to follow the same sequence.
    WriteLocalTransform(writer, transform);
    BinaryUtil::WriteVector3(writer, transform->get_anchoredPositionWithDepth());
    BinaryUtil::WriteVector2(writer, transform->get_anchorMin());
    BinaryUtil::WriteVector2(writer, transform->get_anchorMax());
    BinaryUtil::WriteVector2(writer, transform->get_sizeDelta());
    BinaryUtil::WriteVector2(writer, transform->get_pivot());
}

void BinaryUtil::ReadRectTransform(BinaryReader* reader, RovedEngine::RectTransform* transform)
{
    ReadLocalTransform(reader, transform);
    transform->set_anchoredPositionWithDepth(BinaryUtil::ReadVector3(reader));
    transform->set_anchorMin(BinaryUtil::ReadVector2(reader));
    transform->set_anchorMax(BinaryUtil::ReadVector2(reader));
    transform->set_sizeDelta(BinaryUtil::ReadVector2(reader));
    transform->set_pivot(BinaryUtil::ReadVector2(reader));
}

void BinaryUtil::Describe(ClassBuilder<BinaryUtil>& c)
{
    c.Name("Zurad", "BinaryUtil");
}
void BinaryBufferUtil::Describe(ClassBuilder<BinaryBufferUtil>& c)
{
    c.Name("Zurad", "BinaryBufferUtil");
}

// ---- SerializableDictionaryBase ----

KeyValueList* SerializableDictionaryBase::get_List()
{
    // Created on first use, so an object that arrives without a list behaves as an empty table.
    if (_list == nullptr)
        _list = New<KeyValueList>();
    return _list;
}

int32_t SerializableDictionaryBase::get_Count()
{
    // Counts the lookup, not the list, so entries skipped for a repeated key are left out.
    CheckInit();
    return _lookup->get_Count();
}

void SerializableDictionaryBase::Add(SerializableDictionaryKeyValue* entry)
{
    if (entry == nullptr)
        Throw<System::NullReferenceException>("Object reference not set to an instance of an object");
    CheckInit();
    // The lookup is tried first and the list is touched only on success. A repeated key is
    // therefore logged and ignored, the earlier entry stays, and list and lookup remain in step.
    if (!_lookup->TryAdd(entry->get_Key(), entry))
    {
        RovedEngine::Debug::LogError(Concat({Str("The key \""), entry->get_Key(), Str("\" is already in the table")}));
        return;
    }
    get_List()->Add(entry);
}

bool SerializableDictionaryBase::TryGetEntry(String* key, SerializableDictionaryKeyValue*& entry)
{
    CheckInit();
    // Cleared up front, so the caller gets null and not an old pointer when the key is null or
    // unknown.
    entry = nullptr;
    return key != nullptr && _lookup->TryGetValue(key, entry);
}

SerializableDictionaryKeyValue* SerializableDictionaryBase::GetEntry(String* key)
{
    SerializableDictionaryKeyValue* entry = nullptr;
    // For callers that require the key to exist; TryGetEntry is the form that reports a miss
    // without throwing.
    if (!TryGetEntry(key, entry))
        Throw<System::Collections::Generic::KeyNotFoundException>("The given key was not present in the dictionary.");
    return entry;
}

bool SerializableDictionaryBase::Remove(String* key)
{
    CheckInit();
    if (key == nullptr || !_lookup->Remove(key))
        return false;
    KeyValueList* list = get_List();
    // Takes out every list entry with this key, including repeats that Refresh had skipped, as one
    // left behind would return at the next Refresh. Going backwards keeps RemoveAt from shifting
    // entries that are still to be visited.
    for (int32_t i = list->get_Count() - 1; i >= 0; --i)
        if (TextEquals(list->get_Item(i)->get_Key(), key))
            list->RemoveAt(i);
    return true;
}

void SerializableDictionaryBase::Clear()
{
    _lookup->Clear();
    // The list has to be emptied as well; with only the lookup cleared, the next CheckInit would
    // fill it again from the list.
    get_List()->Clear();
}

bool SerializableDictionaryBase::ContainsKey(String* key)
{
    CheckInit();
    return key != nullptr && _lookup->ContainsKey(key);
}

bool SerializableDictionaryBase::ContainsValue(SerializableDictionaryKeyValue* entry)
{
    CheckInit();
    SerializableDictionaryKeyValue* found = nullptr;
    // Compares object identity: another entry with the same key and an equal value is not a match.
    return entry != nullptr && _lookup->TryGetValue(entry->get_Key(), found) && found == entry;
}

void SerializableDictionaryBase::CheckInit()
{
    if (_lookup == nullptr)
        _lookup = New<KeyValueLookup>();
    // An empty lookup is taken as a sign that the list may have been filled on its own, for
    // instance when its field was restored. Once the lookup holds anything, direct changes to the
    // list go unnoticed until Refresh runs.
    if (_lookup->get_Count() == 0)
        Refresh();
}

void SerializableDictionaryBase::Refresh()
{
    _lookup->Clear();
    for (SerializableDictionaryKeyValue* entry : *get_List())
    {
        // The first entry with a key wins. Later ones are logged and left out of the lookup, but
        // they stay in the list.
        if (_lookup->ContainsKey(entry->get_Key()))
        {
            RovedEngine::Debug::LogError(
                Concat({Str("The key \""), entry->get_Key(), Str("\" is already in the table")}));
            continue;
        }
        _lookup->Add(entry->get_Key(), entry);
    }
}

void SerializableDictionaryBase::Swap(int32_t a, int32_t b)
{
    KeyValueList* list = get_List();
    int32_t count = list->get_Count();
    // An index out of range leaves the table as it is, without an error.
    if (a < 0 || b < 0 || a >= count || b >= count)
        return;
    SerializableDictionaryKeyValue* first = list->get_Item(a);
    list->set_Item(a, list->get_Item(b));
    list->set_Item(b, first);
    // Order matters to the lookup when a key is repeated, since the swap can change which of the
    // entries comes first.
    Refresh();
}

void SerializableDictionaryBase::Describe(ClassBuilder<SerializableDictionaryBase>& c)
{
    using Self = SerializableDictionaryBase;
    // The typed tables below name this type as their parent, so they share its list and lookup.
    c.Name("Zurad", "SerializableDictionary").Serializable().RI2VAR_FIELD(_list, kFieldPrivate).RI2VAR_FIELD(
        _lookup, kFieldPrivate);
}

void SerializableDictionaryKeyValue::Describe(ClassBuilder<SerializableDictionaryKeyValue>& c)
{
    using Self = SerializableDictionaryKeyValue;
    c.Name("Zurad", "SerializableDictionaryKeyValue").Serializable().RI2VAR_FIELD(_key, kFieldPrivate);
}

// ---- Typed tables ----

#define ZURAD_DEFINE_TYPED_DICTIONARY(Suffix, ReadValue)                                                                \
    void SerializableDictionaryKeyValue##Suffix::Read(BinaryReader* reader)                                             \
    {                                                                                                                   \
        InitKey(reader->ReadString());                                                                                  \
        _value = reader->ReadValue();                                                                                   \
    }                                                                                                                   \
    void SerializableDictionaryKeyValue##Suffix::Write(BinaryWriter* writer)                                            \
    {                                                                                                                   \
        writer->Write(OrEmpty(_key));                                                                                   \
        writer->Write(_value);                                                                                          \
    }                                                                                                                   \
    void SerializableDictionaryKeyValue##Suffix::Describe(ClassBuilder<SerializableDictionaryKeyValue##Suffix>& c)      \
    {                                                                                                                   \
        using Self = SerializableDictionaryKeyValue##Suffix;                                                            \
        c.Name("Zurad", "SerializableDictionaryKeyValue" #Suffix)                                                       \
            .Parent<SerializableDictionaryKeyValue>()                                                                   \
            .Serializable()                                                                                             \
            .RI2VAR_FIELD(_value, kFieldPrivate);                                                                       \
    }                                                                                                                   \
    void SerializableDictionary##Suffix::Describe(ClassBuilder<SerializableDictionary##Suffix>& c)                      \
    {                                                                                                                   \
        c.Name("Zurad", "SerializableDictionary" #Suffix).Parent<SerializableDictionaryBase>().Serializable();          \
    }

// Each use defines reading, writing and registration for one value type. The reader method named
// here must match the type of _value, because writing picks its overload by that type: Int stores
// the key and then four bytes, which ReadInt32 takes back. A null key is written as an empty
// string.
ZURAD_DEFINE_TYPED_DICTIONARY(Bool, ReadBoolean)
ZURAD_DEFINE_TYPED_DICTIONARY(Double, ReadDouble)
ZURAD_DEFINE_TYPED_DICTIONARY(Float, ReadSingle)
ZURAD_DEFINE_TYPED_DICTIONARY(Int, ReadInt32)
ZURAD_DEFINE_TYPED_DICTIONARY(String, ReadString)
#undef ZURAD_DEFINE_TYPED_DICTIONARY

// ---- EffectColor ----

void EffectColor::Ctor()
{
    // White with full alpha is the neutral factor, so places that are never set do not alter the
    // product.
    _mulColor = RovedEngine::Color{1, 1, 1, 1};
    _colors = NewArray<RovedEngine::Color>(4);
    for (RovedEngine::Color& color : *_colors)
        color = RovedEngine::Color{1, 1, 1, 1};
}

void EffectColor::SetColor(int32_t index, RovedEngine::Color color)
{
    (*_colors)[index] = color;
    // The product is formed anew from all four places, since an old factor of 0 could not be
    // divided out again. Red values of 0.5, 0.5, 1 and 1 give 0.25.
    RovedEngine::Color product{1, 1, 1, 1};
    for (const RovedEngine::Color& c : *_colors)
        product = RovedEngine::Color{product.r * c.r, product.g * c.g, product.b * c.b, product.a * c.a};
    _mulColor = product;
    // Called after _mulColor is stored, so a handler already sees the new product.
    if (_onValueChanged != nullptr)
        _onValueChanged->Invoke(this);
}

void EffectColor::Write(BinaryWriter* writer)
{
    // A version number and the colour count come first, then the four colours and their product: 4
    // + 4 + 64 + 16 = 88 bytes.
    writer->Write(int32_t(0));
    writer->Write(int32_t(4));
    for (const RovedEngine::Color& color : *_colors)
        BinaryUtil::WriteColor(writer, color);
    BinaryUtil::WriteColor(writer, _mulColor);
}

void EffectColor::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version != 0)
    {
        RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
        // Leaves the colours unchanged and the rest of the record unread, so the reader still
        // stands just behind the version number.
        return;
    }
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        // Read even when there is no place for it, because the product that follows is only found
        // once every stored colour has been passed. With fewer than four stored, the remaining
        // places keep their present values.
        RovedEngine::Color color = BinaryUtil::ReadColor(reader);
        if (i < 4) // the array has four places; further stored colours are skipped
            (*_colors)[i] = color;
    }
    // The product is taken from the record, not recalculated, and _onValueChanged is not invoked.
    _mulColor = BinaryUtil::ReadColor(reader);
}

void EffectColorChangedHandler::Describe(ClassBuilder<EffectColorChangedHandler>& c)
{
    c.Name("Zurad", "EffectColorChangedHandler").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&EffectColorChangedHandler::Invoke>("Invoke");
}

void EffectColor::Describe(ClassBuilder<EffectColor>& c)
{
    using Self = EffectColor;
    c.Name("Zurad", "EffectColor")
        .Serializable()
        .RI2VAR_FIELD(_onValueChanged, kFieldPrivate)
        .RI2VAR_FIELD(_mulColor, kFieldPrivate)
        .RI2VAR_FIELD(_colors, kFieldPrivate);
}

void DontDestroyOnLoadComponent::Awake()
{
    // The whole game object is handed over, so the components beside this one are kept as well.
    // The flag is looked at only in Awake, so setting it later has no effect.
    if (_dontDestoryOnLoad)
        RovedEngine::Object::DontDestroyOnLoad(get_gameObject());
}

void DontDestroyOnLoadComponent::Describe(ClassBuilder<DontDestroyOnLoadComponent>& c)
{
    using Self = DontDestroyOnLoadComponent;
    c.Name("Zurad", "DontDestroyOnLoadComponent")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/Other/DontDestoryOnLoad")
        .RI2VAR_FIELD(_dontDestoryOnLoad, kFieldPrivate)
        .RI2VAR_METHOD(Awake, kMethodPrivate);
}
} // namespace Zurad
