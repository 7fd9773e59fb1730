/*
 * Turns the engine's state at a page into a record and moves such records between memory and
 * files. UpdateAutoSave fills a live record through SaveGameData; Save copies it into a slot and
 * writes that, while WriteAutoSave writes the live record itself. In the other direction
 * ReadSaveData parses a file into a slot, and LoadGameData hands a slot's buffers to the engine.
 * Components with their own state take part through byte buffers found by key. Init makes the file
 * manager and the slots, so it must run before slots are saved, read or deleted.
 */
#include "Game/ADV/Save/AdvSaveData.h"

#include "External/ManagedRuntime/Utf8Check.h"
#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/File/Language.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"

#include <cstring>
#include <string>
#include <string_view>

using namespace ri2var;

namespace Zurad
{
namespace
{
// EnumMembers returns these tables as spans, so they must outlive the call; namespace scope gives
// them static storage.
constexpr System::EnumMember kSaveDataTypeMembers[] = {{u"Default", 0}, {u"Quick", 1}, {u"Auto", 2}};
constexpr System::EnumMember kSaveTypeMembers[] = {{u"Default", 0}, {u"SavePoint", 1}, {u"Disable", 2}};

ByteArray* CloneBytes(ByteArray* bytes)
{
    // Null stays null, so a copied record still tells a buffer that was never filled from an empty
    // one.
    if (bytes == nullptr)
        return nullptr;
    auto* copy = NewArray<uint8_t>(bytes->Length());
    std::memcpy(copy->Data(), bytes->Data(), bytes->Length());
    return copy;
}

ByteArray* EmptyBytes()
{
    return NewArray<uint8_t>(0);
}

ByteArray* OrEmptyBytes(ByteArray* bytes)
{
    // Returns the given array itself, not a copy; a new array is made only for null.
    return bytes != nullptr ? bytes : EmptyBytes();
}

// What a slot's record can tell of damage without a checksum of its own: a text
// whose bytes are no UTF-8 (the writer writes only UTF-8), a value out of its
// range, a thumbnail whose PNG chunks fail their own checksums, bytes after the
// record's end. A flipped byte that leaves valid UTF-8, or a number in its range,
// reads as written.
[[noreturn]] void ThrowDamaged(const std::string& what)
{
    Throw<System::IO::IOException>(("The save record is damaged: " + what + ".").c_str());
}

String* ReadRecordText(BinaryReader* reader, const char* field)
{
    // The layout is that of BinaryWriter's strings: a byte count in 7-bit groups, then UTF-8.
    // Reading it by hand lets the count be checked before any bytes are taken. A count of 3 with 2
    // bytes left throws here.
    const int32_t count = reader->Read7BitEncodedInt();
    if (count < 0 || count > BinaryUtil::RemainingBytes(reader))
        ThrowDamaged(std::string("its ") + field + " runs past the end of the record");
    ByteArray* bytes = reader->ReadBytes(count);
    // The bytes are tested before decoding because GetString puts replacement characters in place
    // of bad bytes, which would hide the damage.
    if (System::Text::FindInvalidUtf8(std::string_view(reinterpret_cast<const char*>(bytes->Data()), bytes->Length())) !=
        std::string_view::npos)
        ThrowDamaged(std::string("its ") + field + " is not UTF-8 text");
    return System::Text::Encoding::get_UTF8()->GetString(bytes);
}

uint32_t BigEndianWord(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, so a high first byte never lands in a
    // sign bit. The bytes 00 00 01 02 give 258.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The PNG signature, then chunks (length, type, data, CRC-32 of type and data)
// up to IEND, which ends the bytes.
bool PngChunksHold(ByteArray* png)
{
    const uint8_t* bytes = png->Data();
    const size_t size = png->Length();
    if (size < 8 || std::memcmp(bytes, BinaryBufferUtil::kPngSignature, 8) != 0)
        return false;
    // 12 is the size of a chunk without data: length, type and checksum at 4 bytes each. A first
    // chunk with 13 data bytes moves the position from 8 to 8 + 12 + 13 = 33. The position never
    // passes the size, so the unsigned subtraction can't wrap.
    for (size_t at = 8; size - at >= 12;)
    {
        const uint64_t length = BigEndianWord(bytes + at);
        // Comparing against what is left, instead of adding the length to the position, keeps a
        // huge length from the file out of the address arithmetic below.
        if (length > size - at - 12)
            return false;
        // The checksum covers type and data, so it starts 4 bytes into the chunk and runs for
        // length + 4 bytes. The stored value follows the data, at offset 8 + length.
        if (BinaryBufferUtil::Crc32(bytes + at + 4, size_t(length) + 4) != BigEndianWord(bytes + at + 8 + length))
            return false;
        const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
        at += 12 + length;
        // The end chunk must finish exactly at the last byte; anything behind it makes the picture
        // fail.
        if (end)
            return at == size;
    }
    // Reached when fewer than 12 bytes remain and no end chunk was met, as in a picture that was
    // cut off.
    return false;
}
} // namespace

std::span<const System::EnumMember> EnumMembers(AdvSaveDataType)
{
    // The parameter only selects the overload by its type; its value is not used.
    return kSaveDataTypeMembers;
}
void Describe(ClassBuilder<AdvSaveDataType>& c)
{
    c.Name("Zurad", "AdvSaveDataType");
}
void Describe(ClassBuilder<AdvSaveBuffer>& c)
{
    c.Name("Zurad", "AdvSaveBuffer");
}
std::span<const System::EnumMember> EnumMembers(AdvSaveManagerSaveType)
{
    return kSaveTypeMembers;
}
void Describe(ClassBuilder<AdvSaveManagerSaveType>& c)
{
    c.Name("Zurad", "AdvSaveManagerSaveType");
}

// ---- Interfaces ----

String* IAdvSaveData::get_SaveKey()
{
    // The interface's own methods hold no logic: each forwards to the implementing object's
    // method, so callers can use a plain interface pointer.
    return CallVirtual<&IAdvSaveData::get_SaveKey>(this);
}
void IAdvSaveData::OnClear()
{
    CallVirtual<&IAdvSaveData::OnClear>(this);
}
void IAdvSaveData::OnWrite(BinaryWriter* writer)
{
    CallVirtual<&IAdvSaveData::OnWrite>(this, writer);
}
void IAdvSaveData::OnRead(BinaryReader* reader)
{
    CallVirtual<&IAdvSaveData::OnRead>(this, reader);
}
void IAdvSaveData::Describe(ClassBuilder<IAdvSaveData>& c)
{
    using Self = IAdvSaveData;
    c.Name("Zurad", "IAdvSaveData")
        .Interface()
        .RI2VAR_METHOD(get_SaveKey)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnWrite)
        .RI2VAR_METHOD(OnRead);
}

String* IAdvSaveEngine::get_ScenarioLabel()
{
    return CallVirtual<&IAdvSaveEngine::get_ScenarioLabel>(this);
}
int32_t IAdvSaveEngine::get_PageNo()
{
    return CallVirtual<&IAdvSaveEngine::get_PageNo>(this);
}
String* IAdvSaveEngine::get_SceneGalleryLabel()
{
    return CallVirtual<&IAdvSaveEngine::get_SceneGalleryLabel>(this);
}
String* IAdvSaveEngine::get_PageText()
{
    return CallVirtual<&IAdvSaveEngine::get_PageText>(this);
}
bool IAdvSaveEngine::get_IsSavePoint()
{
    return CallVirtual<&IAdvSaveEngine::get_IsSavePoint>(this);
}
ByteArray* IAdvSaveEngine::ToSaveBuffer(AdvSaveBuffer buffer)
{
    // An implementation may return null for a kind it has nothing for: SaveGameData stores an
    // empty array instead.
    return CallVirtual<&IAdvSaveEngine::ToSaveBuffer>(this, buffer);
}
void IAdvSaveEngine::ReadSaveBuffer(AdvSaveBuffer buffer, ByteArray* bytes)
{
    CallVirtual<&IAdvSaveEngine::ReadSaveBuffer>(this, buffer, bytes);
}
void IAdvSaveEngine::Describe(ClassBuilder<IAdvSaveEngine>& c)
{
    using Self = IAdvSaveEngine;
    c.Name("Zurad", "IAdvSaveEngine")
        .Interface()
        .RI2VAR_METHOD(get_ScenarioLabel)
        .RI2VAR_METHOD(get_PageNo)
        .RI2VAR_METHOD(get_SceneGalleryLabel)
        .RI2VAR_METHOD(get_PageText)
        .RI2VAR_METHOD(get_IsSavePoint)
        .RI2VAR_METHOD(ToSaveBuffer)
        .RI2VAR_METHOD(ReadSaveBuffer);
}

// ---- AdvCustomSaveData ----

void AdvCustomSaveData::Ctor()
{
    // The list and the dictionary hold the same keys. The list fixes the order in which entries
    // are written, which a dictionary doesn't promise. Changes go through Set, or clear both
    // together.
    _keys = New<StringList>();
    _buffers = New<System::Collections::Generic::Dictionary<String*, ByteArray*>>();
}

bool AdvCustomSaveData::TryGetBuffer(String* key, ByteArray*& bytes)
{
    // The result is cleared first, so a caller sees null whenever this returns false. The null
    // test comes before the lookup because a dictionary throws on a null key.
    bytes = nullptr;
    return key != nullptr && _buffers->TryGetValue(key, bytes);
}

void AdvCustomSaveData::Set(String* key, ByteArray* bytes)
{
    // A known key keeps its place in the list and only its buffer is replaced, so Write never puts
    // out a key twice.
    if (!_buffers->ContainsKey(key))
        _keys->Add(key);
    _buffers->set_Item(key, bytes);
}

void AdvCustomSaveData::WriteCustomData(AdvSaveDataComponentList* components)
{
    if (components == nullptr)
        return;
    for (IAdvSaveData* component : *components)
    {
        String* key = OrEmpty(component->get_SaveKey());
        // The first component with a key wins. If two use the same key, the second is logged and
        // its OnWrite isn't called; the components after it are still written.
        if (_buffers->ContainsKey(key))
        {
            RovedEngine::Debug::LogError(Concat({Str("The save key "), key, Str(" is used twice")}));
            continue;
        }
        // Every component writes into a buffer of its own, so one that later reads more or less
        // than it wrote can't shift the data of the others.
        Set(key, BinaryBufferUtil::ToBuffer([component](BinaryWriter* writer) { component->OnWrite(writer); }));
    }
}

void AdvCustomSaveData::ReadCustomData(AdvSaveDataComponentList* components)
{
    if (components == nullptr)
        return;
    for (IAdvSaveData* component : *components)
    {
        ByteArray* bytes = nullptr;
        // A component whose key has no entry, for example one added to the game after the save was
        // made, gets no OnRead call and keeps its present state.
        if (TryGetBuffer(component->get_SaveKey(), bytes))
            BinaryBufferUtil::ReadBuffer(bytes, [component](BinaryReader* reader) { component->OnRead(reader); });
    }
}

AdvCustomSaveData* AdvCustomSaveData::Clone()
{
    auto* copy = New<AdvCustomSaveData>();
    // The copy has its own list and dictionary but shares the byte arrays with the original. Code
    // that changes an array in place would therefore change both records; Set replaces whole
    // arrays instead.
    for (String* key : *_keys)
        copy->Set(key, _buffers->get_Item(key));
    return copy;
}

void AdvCustomSaveData::Write(BinaryWriter* writer)
{
    // The count goes first because Read has no other way to tell where the entries end.
    writer->Write(_keys->get_Count());
    for (String* key : *_keys)
    {
        writer->Write(key);
        BinaryUtil::WriteBuffer(writer, _buffers->get_Item(key));
    }
}

void AdvCustomSaveData::Read(BinaryReader* reader)
{
    _keys->Clear();
    _buffers->Clear();
    int32_t count = reader->ReadInt32();
    // Without this test a negative count would skip the loop and pass for an empty record, and the
    // fields behind it would be read as if nothing were wrong.
    if (count < 0)
        Throw<System::IO::IOException>("A custom save record has a negative count.");
    for (int32_t i = 0; i < count; ++i)
    {
        String* key = ReadRecordText(reader, "custom data key");
        // If a file repeats a key, the last buffer stays and the key is still listed once.
        Set(key, BinaryUtil::ReadBuffer(reader));
    }
}

void AdvCustomSaveData::Describe(ClassBuilder<AdvCustomSaveData>& c)
{
    using Self = AdvCustomSaveData;
    c.Name("Zurad", "AdvCustomSaveData").RI2VAR_FIELD(_keys, kFieldPrivate).RI2VAR_FIELD(_buffers, kFieldPrivate);
}

// ---- AdvSaveData ----

void AdvSaveData::Ctor(AdvSaveDataType type, String* path)
{
    _type = type;
    _path = path;
    _scenarioLabel = StringEmpty();
    _sceneGalleryLabel = StringEmpty();
    _pageText = StringEmpty();
    // Both custom records exist from the start, so Write and CopyFrom can use them without a null
    // test even on a slot that was never filled.
    _customSaveDataA = New<AdvCustomSaveData>();
    _customSaveDataB = New<AdvCustomSaveData>();
}

ByteArray* AdvSaveData::get_Buffer(AdvSaveBuffer buffer)
{
    // A buffer that hasn't been filled comes back as null, just as a value outside the enum does.
    // LoadGameData guards against that with OrEmptyBytes.
    switch (buffer)
    {
    case AdvSaveBuffer::Param:
        return _paramBuffer;
    case AdvSaveBuffer::Graphic:
        return _graphicBuffer;
    case AdvSaveBuffer::Sound:
        return _soundBuffer;
    case AdvSaveBuffer::Selection:
        return _selectionBuffer;
    case AdvSaveBuffer::IfState:
        return _ifStateBuffer;
    }
    return nullptr;
}

RovedEngine::Texture2D* AdvSaveData::get_Texture()
{
    // The cache is checked by the identity of the byte array, not its content. Every change of
    // thumbnail must therefore assign another array; editing the bytes in place would keep showing
    // the old picture.
    if (_texturePng == _thumbnailPng)
        return _texture;
    // The bytes were replaced (written, read or cleared): the old picture goes.
    if (_texture != nullptr)
        RovedEngine::Object::Destroy(_texture);
    _texture = nullptr;
    // Noted before decoding, so bytes that are empty or fail to decode are tried once, and later
    // calls return null at the top.
    _texturePng = _thumbnailPng;
    if (_thumbnailPng == nullptr || _thumbnailPng->Length() == 0)
        return nullptr;
    // The 2 by 2 size is only a start: LoadImage resizes the texture to the picture. The slot owns
    // the result and destroys it on the first call after the bytes change, so callers should ask
    // again instead of keeping it.
    auto* texture = New<RovedEngine::Texture2D>(2, 2, RovedEngine::TextureFormat::RGB24, false);
    if (!texture->LoadImage(_thumbnailPng))
    {
        RovedEngine::Object::Destroy(texture);
        return nullptr;
    }
    // Save screens stretch the thumbnail over their slot's picture; repeating
    // wrap would bleed the opposite edge into the border pixels.
    texture->set_wrapMode(RovedEngine::TextureWrapMode::Clamp);
    _texture = texture;
    return _texture;
}

void AdvSaveData::Clear()
{
    // Only these five fields are dropped. SaveGameData and CopyFrom assign the others right after
    // calling this. The decoded picture isn't destroyed here either; get_Texture does that once it
    // sees the bytes are gone.
    _scenarioLabel = StringEmpty();
    _thumbnailPng = nullptr;
    _paramBuffer = nullptr;
    _graphicBuffer = nullptr;
    _soundBuffer = nullptr;
}

void AdvSaveData::SaveGameData(IAdvSaveEngine* engine, ByteArray* thumbnailPng, AdvSaveDataComponentList* componentsA,
                               AdvSaveDataComponentList* componentsB)
{
    Clear();
    // Made now, so of the current layout: a load resumes it as such, not as an old file's page.
    _fileVersion = kVersion;
    _scenarioLabel = OrEmpty(engine->get_ScenarioLabel());
    _pageNo = engine->get_PageNo();
    _sceneGalleryLabel = OrEmpty(engine->get_SceneGalleryLabel());
    // Null answers become empty arrays, so after this call none of the five buffers is null.
    _paramBuffer = OrEmptyBytes(engine->ToSaveBuffer(AdvSaveBuffer::Param));
    _graphicBuffer = OrEmptyBytes(engine->ToSaveBuffer(AdvSaveBuffer::Graphic));
    _soundBuffer = OrEmptyBytes(engine->ToSaveBuffer(AdvSaveBuffer::Sound));
    _selectionBuffer = OrEmptyBytes(engine->ToSaveBuffer(AdvSaveBuffer::Selection));
    _ifStateBuffer = OrEmptyBytes(engine->ToSaveBuffer(AdvSaveBuffer::IfState));
    // New objects are needed for each save: WriteCustomData skips keys that are already present,
    // so a reused record would keep the old data and log every key.
    _customSaveDataA = New<AdvCustomSaveData>();
    _customSaveDataA->WriteCustomData(componentsA);
    _customSaveDataB = New<AdvCustomSaveData>();
    _customSaveDataB->WriteCustomData(componentsB);
    _pageText = OrEmpty(engine->get_PageText());
    _thumbnailPng = thumbnailPng;
    _date = System::DateTime::get_Now();
}

void AdvSaveData::CopyFrom(AdvSaveData* source, ByteArray* thumbnailPng)
{
    // The source must be another record than this one, since clearing would drop the label and
    // buffers about to be copied. Type and path aren't copied: the slot keeps its own file.
    Clear();
    _fileVersion = source->_fileVersion;
    _scenarioLabel = source->_scenarioLabel;
    _pageNo = source->_pageNo;
    _sceneGalleryLabel = source->_sceneGalleryLabel;
    _pageText = source->_pageText;
    // The buffers are duplicated so that the slot and the live record don't share them.
    _paramBuffer = CloneBytes(source->_paramBuffer);
    _graphicBuffer = CloneBytes(source->_graphicBuffer);
    _soundBuffer = CloneBytes(source->_soundBuffer);
    _selectionBuffer = CloneBytes(source->_selectionBuffer);
    _ifStateBuffer = CloneBytes(source->_ifStateBuffer);
    _customSaveDataA = source->_customSaveDataA->Clone();
    _customSaveDataB = source->_customSaveDataB->Clone();
    // The thumbnail comes from the caller, not the source, because the live record is made without
    // one. The array is shared: all slots saved from one capture point to the same bytes.
    _thumbnailPng = thumbnailPng;
    _date = System::DateTime::get_Now();
}

void AdvSaveData::LoadGameData(IAdvSaveEngine* engine)
{
    // The engine gets a call for each of these four kinds, with an empty array where the slot
    // holds null. The if-state buffer and the custom data aren't handed over here; get_Buffer
    // gives access to the former.
    engine->ReadSaveBuffer(AdvSaveBuffer::Param, OrEmptyBytes(_paramBuffer));
    engine->ReadSaveBuffer(AdvSaveBuffer::Graphic, OrEmptyBytes(_graphicBuffer));
    engine->ReadSaveBuffer(AdvSaveBuffer::Selection, OrEmptyBytes(_selectionBuffer));
    engine->ReadSaveBuffer(AdvSaveBuffer::Sound, OrEmptyBytes(_soundBuffer));
}

void AdvSaveData::Write(BinaryWriter* writer)
{
    // The date is taken again at the moment of writing, so the slot in memory shows the same time
    // as its file.
    _date = System::DateTime::get_Now();
    writer->Write(MagicID);
    // The current version is written whatever version the slot was read from, because all fields
    // below are put out in the current layout. Any change to their order or number must be matched
    // in Read.
    writer->Write(kVersion);
    writer->Write(OrEmpty(_pageText));
    writer->Write(_date.get_Ticks());
    writer->Write(OrEmpty(_scenarioLabel));
    writer->Write(_pageNo);
    writer->Write(OrEmpty(_sceneGalleryLabel));
    ByteArray* thumbnail = OrEmptyBytes(_thumbnailPng);
    // Writing a byte array puts out its bare bytes, so the length has to go before it. A slot
    // without a thumbnail writes 0 and no bytes.
    writer->Write(int32_t(thumbnail->Length()));
    writer->Write(thumbnail);
    BinaryUtil::WriteBuffer(writer, OrEmptyBytes(_paramBuffer));
    BinaryUtil::WriteBuffer(writer, OrEmptyBytes(_graphicBuffer));
    BinaryUtil::WriteBuffer(writer, OrEmptyBytes(_soundBuffer));
    BinaryUtil::WriteBuffer(writer, OrEmptyBytes(_selectionBuffer));
    BinaryUtil::WriteBuffer(writer, OrEmptyBytes(_ifStateBuffer));
    _customSaveDataA->Write(writer);
    _customSaveDataB->Write(writer);
}

void AdvSaveData::Read(BinaryReader* reader)
{
    // From here on everything is read into locals. A throw further down leaves the slot cleared by
    // this call, never half filled with the new record; only the file version is set early,
    // because the steps below depend on it.
    Clear();
    if (reader->ReadInt32() != MagicID)
        Throw<System::IO::IOException>("Not a save slot: the file does not start with its magic id.");
    _fileVersion = reader->ReadInt32();
    if (_fileVersion <= 0)
    {
        String* message = LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(_fileVersion)});
        RovedEngine::Debug::LogError(message);
        Throw<System::IO::IOException>(Utf8(message).c_str());
    }
    String* pageText = ReadRecordText(reader, "page text");
    int64_t ticks = reader->ReadInt64();
    // Checked here because a tick count outside this range can't be turned into a date when the
    // slot takes the values at the end.
    if (ticks < 0 || ticks > System::DateTime::kMaxTicks)
        ThrowDamaged("its date is no date (" + std::to_string(ticks) + " ticks)");
    String* label = ReadRecordText(reader, "scenario label");
    int32_t pageNo = reader->ReadInt32();
    if (pageNo < 0)
        ThrowDamaged("its page number is " + std::to_string(pageNo));
    // Fields that older layouts lack are chosen by version: the gallery label from 2 on, the
    // if-state from 4, the first custom record from 5 and the second from 6. A version 4 file thus
    // yields a label and an if-state but two empty custom records.
    String* sceneGalleryLabel = _fileVersion > 1 ? ReadRecordText(reader, "scene gallery label") : StringEmpty();
    int32_t thumbnailLength = reader->ReadInt32();
    // The length comes from the file: it must fit what is left of the record.
    if (thumbnailLength < 0 || thumbnailLength > BinaryUtil::RemainingBytes(reader))
        Throw<System::IO::IOException>("The thumbnail length does not fit the save record.");
    // Length 0 becomes null, which skips the picture check and lets get_Texture answer that there
    // is no picture.
    ByteArray* thumbnail = thumbnailLength > 0 ? reader->ReadBytes(thumbnailLength) : nullptr;
    if (thumbnail != nullptr && !PngChunksHold(thumbnail))
        ThrowDamaged("its thumbnail is no PNG whose chunks match their checksums");
    ByteArray* param = BinaryUtil::ReadBuffer(reader);
    ByteArray* graphic = BinaryUtil::ReadBuffer(reader);
    ByteArray* sound = BinaryUtil::ReadBuffer(reader);
    ByteArray* selection = BinaryUtil::ReadBuffer(reader);
    ByteArray* ifState = _fileVersion > 3 ? BinaryUtil::ReadBuffer(reader) : EmptyBytes();
    auto* customA = New<AdvCustomSaveData>();
    if (_fileVersion > 4)
        customA->Read(reader);
    auto* customB = New<AdvCustomSaveData>();
    if (_fileVersion > 5)
        customB->Read(reader);
    // A later version is read as this one and may add fields after it.
    if (_fileVersion <= kVersion && BinaryUtil::RemainingBytes(reader) != 0)
        ThrowDamaged(std::to_string(BinaryUtil::RemainingBytes(reader)) + " bytes follow its end");

    // The whole record was read: only now does the slot take it.
    _pageText = pageText;
    _date = System::DateTime::FromTicks(ticks);
    _scenarioLabel = label;
    _pageNo = pageNo;
    _sceneGalleryLabel = sceneGalleryLabel;
    _thumbnailPng = thumbnail;
    _paramBuffer = param;
    _graphicBuffer = graphic;
    _soundBuffer = sound;
    _selectionBuffer = selection;
    _ifStateBuffer = ifState;
    _customSaveDataA = customA;
    _customSaveDataB = customB;
}

void AdvSaveData::Describe(ClassBuilder<AdvSaveData>& c)
{
    using Self = AdvSaveData;
    // The decoded picture and the bytes it came from are marked as not serialized: get_Texture
    // rebuilds them from the thumbnail.
    c.Name("Zurad", "AdvSaveData")
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_scenarioLabel, kFieldPrivate)
        .RI2VAR_FIELD(_pageNo, kFieldPrivate)
        .RI2VAR_FIELD(_sceneGalleryLabel, kFieldPrivate)
        .RI2VAR_FIELD(_thumbnailPng, kFieldPrivate)
        .RI2VAR_FIELD(_paramBuffer, kFieldPrivate)
        .RI2VAR_FIELD(_graphicBuffer, kFieldPrivate)
        .RI2VAR_FIELD(_soundBuffer, kFieldPrivate)
        .RI2VAR_FIELD(_selectionBuffer, kFieldPrivate)
        .RI2VAR_FIELD(_date, kFieldPrivate)
        .RI2VAR_FIELD(_pageText, kFieldPrivate)
        .RI2VAR_FIELD(_path, kFieldPrivate)
        .RI2VAR_FIELD(_fileVersion, kFieldPrivate)
        .RI2VAR_FIELD(_ifStateBuffer, kFieldPrivate)
        .RI2VAR_FIELD(_customSaveDataA, kFieldPrivate)
        .RI2VAR_FIELD(_customSaveDataB, kFieldPrivate)
        .RI2VAR_FIELD(_texture, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_texturePng, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(get_IsSaved)
        .RI2VAR_METHOD(get_Texture);
}

// ---- AdvSaveManager ----

void AdvSaveManager::Ctor()
{
    // Only settings and an empty object list are set up here. The file manager and all slots wait
    // for Init, which needs the directory name, file name and slot count.
    MonoBehaviour::Ctor();
    _isAutoSave = true;
    _directoryName = Str("Save");
    _fileName = Str("save");
    _setting = New<AdvSaveManagerSetting>();
    _saveDataObjects = New<System::Collections::Generic::List<RovedEngine::GameObject*>>();
}

AdvSaveDataComponentList* AdvSaveManager::GetCustomSaveDataObjects()
{
    auto* parts = New<AdvSaveDataComponentList>();
    // The list is built anew on every call, so objects destroyed since the last save are passed
    // over. An object that exists but lacks a suitable component is logged and doesn't stop the
    // rest.
    for (RovedEngine::GameObject* object : *_saveDataObjects)
    {
        if (!ToolKit::Exists(object))
            continue;
        RovedEngine::Component* part = object->GetComponent(RovedEngine::TypeOf<IAdvSaveData>());
        if (ToolKit::Exists(part))
            parts->Add(As<IAdvSaveData>(part));
        else
            RovedEngine::Debug::LogErrorWithContext(
                Concat({Str("The object "), object->get_name(), Str(" has no component that keeps save data.")}),
                object);
    }
    return parts;
}

AdvSaveDataComponentList* AdvSaveManager::get_CustomSaveDataList()
{
    // Gathered once and then kept, inactive children included. Components added under the manager
    // after the first call are not picked up.
    if (_customSaveDataObjects == nullptr)
    {
        _customSaveDataObjects = New<AdvSaveDataComponentList>();
        // A manager made outside a scene has no children to gather from.
        if (ToolKit::Exists(this))
            for (RovedEngine::Component* part : *GetComponentsInChildren(RovedEngine::TypeOf<IAdvSaveData>(), true))
                _customSaveDataObjects->Add(As<IAdvSaveData>(part));
    }
    return _customSaveDataObjects;
}

String* AdvSaveManager::get_DirectoryPath()
{
    return FilePathUtil::Combine({FileIOManagerBase::get_SdkPersistentDataPath(), Concat({_directoryName, Str("/")})});
}

String* AdvSaveManager::ToFilePath(String* suffix)
{
    // Suffixes keep the files of one folder apart: with the default names, slot 3 is the file
    // save3 in the folder Save.
    return FilePathUtil::Combine({get_DirectoryPath(), Concat({_fileName, suffix})});
}

void AdvSaveManager::Init()
{
    // A file manager that is already set is kept, while the slots below are made new and empty on
    // every call.
    if (_fileIOManager == nullptr)
        _fileIOManager = New<FileIOManager>();
    _fileIOManager->CreateDirectory(get_DirectoryPath()); // ends with a separator: the folder itself
    _fileIOManager->RemoveLeftoverTemporaryFiles(get_DirectoryPath());
    String* autoPath = ToFilePath(Str(kAutoSaveSuffix));
    // Two records share the auto save path. The first holds what was read from the file, the
    // second the page being played, so reading the file doesn't overwrite the live page.
    _autoSaveData = New<AdvSaveData>(AdvSaveDataType::Auto, autoPath);
    _currentAutoSaveData = New<AdvSaveData>(AdvSaveDataType::Auto, autoPath);
    _quickSaveData = New<AdvSaveData>(AdvSaveDataType::Quick, ToFilePath(Str(kQuickSaveSuffix)));
    _saveDataList = New<AdvSaveDataList>();
    // File numbers start at 1 but list positions at 0: with a maximum of 3 the list holds save1,
    // save2 and save3 at positions 0 to 2.
    for (int32_t i = 1; i <= _setting->get_SaveMax(); ++i)
        _saveDataList->Add(New<AdvSaveData>(AdvSaveDataType::Default, ToFilePath(ToText(i))));
}

bool AdvSaveManager::IsEnableSave(IAdvSaveEngine* engine)
{
    // By default any page may be saved; in save point mode the engine decides for the current
    // page. Disable, and any other value, refuses.
    switch (_saveType)
    {
    case AdvSaveManagerSaveType::Default:
        return true;
    case AdvSaveManagerSaveType::SavePoint:
        return engine->get_IsSavePoint();
    default:
        return false;
    }
}

void AdvSaveManager::UpdateAutoSave(IAdvSaveEngine* engine)
{
    // When saving isn't allowed the previous record stays. If page 3 was a save point and page 4
    // isn't, a save made on page 4 stores page 3. No thumbnail is passed, since Save adds it
    // later.
    if (IsEnableSave(engine))
        _currentAutoSaveData->SaveGameData(engine, nullptr, GetCustomSaveDataObjects(), get_CustomSaveDataList());
}

bool AdvSaveManager::Save(AdvSaveData* slot)
{
    if (!_currentAutoSaveData->get_IsSaved())
    {
        RovedEngine::Debug::LogError(Str("Nothing to save yet: no page was taken as a save point"));
        return false;
    }
    // The slot is filled from the live record, not from the engine, so the player can save while
    // the engine is already past that page.
    slot->CopyFrom(_currentAutoSaveData, _captureTexturePng);
    return _fileIOManager->WriteEncode(slot->get_Path(), [slot](BinaryWriter* writer) { slot->Write(writer); });
}

bool AdvSaveManager::ReadSaveData(AdvSaveData* slot)
{
    // With no file the slot is left as it is; only a failed read clears it.
    if (!_fileIOManager->Exists(slot->get_Path()))
        return false;
    if (_fileIOManager->ReadDecode(slot->get_Path(), [slot](BinaryReader* reader) { slot->Read(reader); }))
        return true;
    slot->Clear();
    return false;
}

bool AdvSaveManager::ReadAutoSaveData()
{
    // With auto save switched off the file isn't even looked for, and the auto save slot keeps its
    // content.
    return _isAutoSave && ReadSaveData(_autoSaveData);
}

void AdvSaveManager::ReadAllSaveData()
{
    // The results are ignored on purpose of order: a slot that is missing or fails to read returns
    // false and the next one is still tried.
    ReadAutoSaveData();
    ReadQuickSaveData();
    for (AdvSaveData* slot : *_saveDataList)
        ReadSaveData(slot);
}

void AdvSaveManager::SetCaptureTexture(RovedEngine::Texture2D* texture)
{
    // The manager takes over the given texture and destroys it at the next capture or clear, so
    // the caller must not destroy it.
    ClearCaptureTexture();
    _captureTexture = texture;
    // Made and encoded once here: every slot written until the next capture takes
    // these bytes, the capture at the thumbnail's size.
    _captureTexturePng = nullptr;
    // If no resized copy can be made, the bytes stay null and later saves have no thumbnail. The
    // copy is needed only for encoding and is destroyed at once.
    if (RovedEngine::Texture2D* thumbnail = ToolKit::CreateResizedTexture(texture, _setting->get_CaptureWidth(),
                                                                                 _setting->get_CaptureHeight()))
    {
        _captureTexturePng = thumbnail->EncodeToPNG();
        RovedEngine::Object::Destroy(thumbnail);
    }
}

void AdvSaveManager::ClearCaptureTexture()
{
    if (_captureTexture != nullptr)
        RovedEngine::Object::Destroy(_captureTexture);
    _captureTexture = nullptr;
    _captureTexturePng = nullptr;
}

void AdvSaveManager::DeleteSaveData(AdvSaveData* slot)
{
    // The slot is cleared even when it has no file, so memory and disk agree afterwards.
    if (_fileIOManager->Exists(slot->get_Path()))
        _fileIOManager->Delete(slot->get_Path());
    slot->Clear();
}

void AdvSaveManager::DeleteAllSaveData()
{
    // The live record isn't touched, so the current page can still be saved after everything was
    // deleted.
    DeleteSaveData(_autoSaveData);
    DeleteSaveData(_quickSaveData);
    for (AdvSaveData* slot : *_saveDataList)
        DeleteSaveData(slot);
}

void AdvSaveManager::WriteAutoSave()
{
    // The null test lets this run before Init, when no slots exist; it must come before the live
    // record is used.
    if (!_isAutoSave || _autoSaveData == nullptr || !_currentAutoSaveData->get_IsSaved())
        return;
    // The live record goes to the file directly, without passing through the auto save slot, which
    // keeps its content until it is read again. As the record has no thumbnail, the file stores a
    // thumbnail length of 0.
    AdvSaveData* snapshot = _currentAutoSaveData;
    _fileIOManager->WriteEncode(_autoSaveData->get_Path(), [snapshot](BinaryWriter* writer) { snapshot->Write(writer); });
}

void AdvSaveManagerSetting::Describe(ClassBuilder<AdvSaveManagerSetting>& c)
{
    using Self = AdvSaveManagerSetting;
    c.Name("Zurad", "AdvSaveManager/AdvSaveManagerSetting")
        .Serializable()
        .RI2VAR_FIELD(_captureWidth, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_captureHeight, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_saveMax, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .Constructor<&Self::Ctor>();
}

void AdvSaveManager::Describe(ClassBuilder<AdvSaveManager>& c)
{
    using Self = AdvSaveManager;
    // The gathered components and the capture texture are marked as not serialized: the first are
    // collected again on demand, and the second lasts only until the next capture.
    c.Name("Zurad", "AdvSaveManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/SaveManager")
        .RI2VAR_FIELD(_fileIOManager, kFieldPrivate)
        .RI2VAR_FIELD(_saveType, kFieldPrivate)
        .RI2VAR_FIELD(_isAutoSave, kFieldPrivate)
        .RI2VAR_FIELD(_directoryName, kFieldPrivate)
        .RI2VAR_FIELD(_fileName, kFieldPrivate)
        // The project's setting: the thumbnails' size and the number of slots.
        .RI2VAR_FIELD(_setting, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_saveDataObjects, kFieldPrivate)
        .RI2VAR_FIELD(_customSaveDataObjects, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_autoSaveData, kFieldPrivate)
        .RI2VAR_FIELD(_currentAutoSaveData, kFieldPrivate)
        .RI2VAR_FIELD(_quickSaveData, kFieldPrivate)
        .RI2VAR_FIELD(_saveDataList, kFieldPrivate)
        .RI2VAR_FIELD(_captureTexture, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(_captureTexturePng, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(ReadAllSaveData)
        .RI2VAR_METHOD(SetCaptureTexture)
        .RI2VAR_METHOD(ClearCaptureTexture)
        .RI2VAR_METHOD(WriteAutoSave)
        .RI2VAR_METHOD(OnApplicationQuit, kMethodPrivate);
}
} // namespace Zurad
