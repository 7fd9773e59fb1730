/*
 * Lets named UI objects be shown, moved and resized, and saves or undoes those changes. The
 * manager builds its table once, and each record captures its object's default state as it is
 * created. Every change made through a record marks it as changed; Reset reads the default back,
 * and an unchanged record saves little more than a flag. The manager writes each record as a name
 * and a separate buffer, so a record that cannot be used does not disturb the reading of the next.
 */
#include "Game/ADV/Engine/AdvGuiManager.h"

#include "Game/ADV/File/Language.h"
#include "Game/ADV/Save/AdvSaveData.h"
#include "Managed/Engine/ComponentMenuAttribute.h"
#include "Managed/Engine/Debug.h"

using namespace ri2var;
using RovedEngine::RectTransform;
using RovedEngine::Vector3;

namespace Zurad
{
namespace GuiDetail
{
String* UnknownVersionMessage(int32_t version)
{
    return LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)});
}

// False for null and also for an object that has been destroyed.
bool Exists(RovedEngine::Object* object)
{
    return RovedEngine::Object::op_Implicit(object);
}
} // namespace GuiDetail

// ---- AdvGuiBase ----

void AdvGuiBase::Ctor(RovedEngine::GameObject* target)
{
    // Must come first, as capturing the defaults below reads the target's state.
    _target = target;
    // Changed while capturing, so that the buffer holds the whole state.
    _hasChanged = true;
    // With the flag off the buffer would end after a false marker. Read would then answer that
    // marker by calling ReadDefault, which reads the same buffer again, without end. The capture
    // also calls the virtual WriteChangedData, so an override already runs during this
    // constructor.
    _defaultData = ToBuffer();
    _hasChanged = false;
}

RectTransform* AdvGuiBase::get_RectTransform()
{
    // The cast gives null if the target's transform is not a rect transform; the manager refuses
    // such objects before making a record.
    if (!GuiDetail::Exists(_rectTransform))
        _rectTransform = As<RectTransform>(_target->get_transform());
    return _rectTransform;
}

RovedEngine::Canvas* AdvGuiBase::get_Canvas()
{
    if (_canvas == nullptr)
        _canvas = _target->GetComponentInParent<RovedEngine::Canvas>();
    return _canvas;
}

RectTransform* AdvGuiBase::get_CanvasRectTransform()
{
    if (GuiDetail::Exists(_canvasRectTransform))
        return _canvasRectTransform;
    RovedEngine::Canvas* canvas = get_Canvas();
    // Without a canvas the result is null, and SetPosition then works in world coordinates.
    _canvasRectTransform = GuiDetail::Exists(canvas) ? As<RectTransform>(canvas->get_transform()) : nullptr;
    return _canvasRectTransform;
}

void AdvGuiBase::SetActive(bool isActive)
{
    _hasChanged = true;
    _target->SetActive(isActive);
}

// Coordinates are local to the canvas, and an axis without a value keeps its place. At local (10,
// 20, 0), x = 50 with no y gives (50, 20, 0), which is then turned back into a world position.
void AdvGuiBase::SetPosition(System::Nullable<float> x, System::Nullable<float> y)
{
    _hasChanged = true;
    auto transform = _target->get_transform();
    RectTransform* canvas = get_CanvasRectTransform();
    Vector3 local = canvas != nullptr ? canvas->InverseTransformPoint(transform->get_position()) : transform->get_position();
    if (x.hasValue)
        local.x = x.value;
    if (y.hasValue)
        local.y = y.value;
    transform->set_position(canvas != nullptr ? canvas->TransformPoint(local) : local);
}

void AdvGuiBase::SetSize(System::Nullable<float> width, System::Nullable<float> height)
{
    _hasChanged = true;
    // Axis 0 is horizontal and 1 vertical. The size is set for the present anchors, which stay as
    // they are.
    if (width.hasValue)
        get_RectTransform()->SetSizeWithCurrentAnchors(0, width.value);
    if (height.hasValue)
        get_RectTransform()->SetSizeWithCurrentAnchors(1, height.value);
}

void AdvGuiBase::Reset()
{
    // A record that was not changed through this class is skipped, so a move made directly on the
    // object is not undone here.
    if (_hasChanged)
        ReadDefault();
}

void AdvGuiBase::ReadDefault()
{
    ReadBuffer(_defaultData);
    // Reading the default buffer turns the flag on, because its changed marker is true, so it has
    // to be cleared afterwards.
    _hasChanged = false;
}

ByteArray* AdvGuiBase::ToBuffer()
{
    return BinaryBufferUtil::ToBuffer([this](BinaryWriter* writer) { Write(writer); });
}

void AdvGuiBase::ReadBuffer(ByteArray* bytes)
{
    // Read is called virtually, so a derived record can replace the whole format and not just the
    // changed part.
    BinaryBufferUtil::ReadBuffer(bytes, [this](BinaryReader* reader) { CallVirtual<&AdvGuiBase::Read>(this, reader); });
}

// Layout: version, changed flag, then the data only if the flag is set.
void AdvGuiBase::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    writer->Write(_hasChanged);
    if (_hasChanged)
        CallVirtual<&AdvGuiBase::WriteChangedData>(this, writer);
}

void AdvGuiBase::WriteChangedData(BinaryWriter* writer)
{
    // ReadChangedData relies on this order: the active state first, then the rect transform.
    writer->Write(_target->get_activeSelf());
    BinaryUtil::WriteRectTransform(writer, get_RectTransform());
}

void AdvGuiBase::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    // Only negative versions are refused here. The exception ends this record's reading and is
    // caught in the manager's ReadRecordOf.
    if (version < 0)
        Throw<System::Exception>(Utf8(GuiDetail::UnknownVersionMessage(version)).c_str());
    // Three cases: saved data marked as changed is applied; an unchanged save over a changed
    // object restores the default; if neither changed, nothing happens.
    if (reader->ReadBoolean())
    {
        _hasChanged = true;
        CallVirtual<&AdvGuiBase::ReadChangedData>(this, reader);
    }
    else if (_hasChanged)
    {
        ReadDefault();
    }
}

void AdvGuiBase::ReadChangedData(BinaryReader* reader)
{
    _target->SetActive(reader->ReadBoolean());
    BinaryUtil::ReadRectTransform(reader, get_RectTransform());
}

void AdvGuiBase::Describe(ClassBuilder<AdvGuiBase>& c)
{
    using Self = AdvGuiBase;
    c.Name("Zurad", "AdvGuiBase")
        .RI2VAR_FIELD(_rectTransform, kFieldPrivate)
        .RI2VAR_FIELD(_canvas, kFieldPrivate)
        .RI2VAR_FIELD(_canvasRectTransform, kFieldPrivate)
        .RI2VAR_FIELD(_defaultData, kFieldPrivate)
        .RI2VAR_FIELD(_target, kFieldPrivate)
        .RI2VAR_FIELD(_hasChanged, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_VIRTUAL(WriteChangedData)
        .RI2VAR_VIRTUAL(Read)
        .RI2VAR_VIRTUAL(ReadChangedData)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_Target)
        .RI2VAR_METHOD(set_Target)
        .RI2VAR_METHOD(get_HasChanged)
        .RI2VAR_METHOD(set_HasChanged)
        .RI2VAR_METHOD(get_RectTransform)
        .RI2VAR_METHOD(get_Canvas)
        .RI2VAR_METHOD(get_CanvasRectTransform)
        .RI2VAR_METHOD(SetActive)
        .RI2VAR_METHOD(SetPosition)
        .RI2VAR_METHOD(SetSize)
        .RI2VAR_METHOD(Reset)
        .RI2VAR_METHOD(ToBuffer)
        .RI2VAR_METHOD(ReadBuffer)
        .RI2VAR_METHOD(Write);
}

// ---- AdvGuiManager ----

void AdvGuiManager::Ctor()
{
    MonoBehaviour::Ctor();
    _objects = New<GameObjectList>();
    _guiObjects = New<AdvGuiObjectTable>();
}

// Builds the table on the first call only, so objects added to the list later are not picked up.
// The defaults are captured here, so this must run before anything moves the objects.
void AdvGuiManager::Init()
{
    if (_isInit)
        return;
    _isInit = true;
    for (RovedEngine::GameObject* target : *_objects)
    {
        // Empty or destroyed entries are skipped, and the first object with a given name wins: of
        // two named "Menu", the second is ignored without a message.
        if (!GuiDetail::Exists(target) || _guiObjects->ContainsKey(target->get_name()))
            continue;
        // Its state is saved as a rect transform's: another object cannot be managed.
        if (As<RectTransform>(target->get_transform()) == nullptr)
        {
            RovedEngine::Debug::LogError(
                Concat({target->get_name(), Str(": not a UI object (no rect transform); it is not managed.")}));
            continue;
        }
        _guiObjects->Add(target->get_name(), New<AdvGuiBase>(target));
    }
}

AdvGuiObjectTable* AdvGuiManager::get_GuiObjects()
{
    // Building on demand makes lookups work even before Start has run.
    Init();
    return _guiObjects;
}

bool AdvGuiManager::TryGetGuiObject(String* name, AdvGuiBase*& record)
{
    record = nullptr;
    // A null name is refused before it can reach the table as a key; on failure the record stays
    // null.
    return name != nullptr && get_GuiObjects()->TryGetValue(name, record);
}

void AdvGuiManager::ResetAll()
{
    get_GuiObjects()->ForEach([](String*, AdvGuiBase* record) { record->Reset(); });
}

void AdvGuiManager::Write(BinaryWriter* writer)
{
    writer->Write(kVersion);
    // This getter builds the table if needed, which is why the loop below may use the field
    // directly. Two objects give: version, 2, name, buffer, name, buffer.
    writer->Write(get_GuiObjects()->get_Count());
    _guiObjects->ForEach(
        [writer](String* name, AdvGuiBase* record)
        {
            writer->Write(name);
            // Unchanged records are written too, so that loading the save can return an object
            // changed since then to its default.
            BinaryUtil::WriteBuffer(writer, record->ToBuffer());
        });
}

void AdvGuiManager::Read(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    // A version that differs from the current one leaves all the objects as they are.
    if (version != kVersion)
    {
        RovedEngine::Debug::LogError(GuiDetail::UnknownVersionMessage(version));
        return;
    }
    int32_t count = reader->ReadInt32();
    for (int32_t i = 0; i < count; ++i)
    {
        String* name = reader->ReadString();
        // Taken from the stream before the name is looked up, so the reader stands at the next
        // record even if this one is skipped.
        ByteArray* bytes = BinaryUtil::ReadBuffer(reader);
        AdvGuiBase* record = nullptr;
        if (TryGetGuiObject(name, record))
            ReadRecordOf(record, bytes);
        else
            RovedEngine::Debug::LogError(
                Concat({name, Str(": no GUI object of this name; its saved state is skipped.")}));
    }
}

void AdvGuiManager::ReadRecordOf(AdvGuiBase* record, ByteArray* bytes)
{
    // One unreadable record must not stop the others, nor the load that reads them.
    try
    {
        // The bytes were already taken from the outer reader, so a failure here cannot shift the
        // records that follow.
        record->ReadBuffer(bytes);
    }
    catch (const Ri2VarExceptionWrapper& error)
    {
        RovedEngine::Debug::LogError(
            Concat({record->get_Name(), Str(": its saved state was not read: "), error.GetException()->get_Message()}));
    }
}

void AdvGuiManager::Describe(ClassBuilder<AdvGuiManager>& c)
{
    using Self = AdvGuiManager;
    // The object list is registered without the private flag, unlike the table and the init flag,
    // which are built while running.
    c.Name("Zurad", "AdvGuiManager")
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/GuiManager")
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<IAdvSaveData>()
        .RI2VAR_FIELD(_objects)
        .RI2VAR_FIELD(_guiObjects, kFieldPrivate)
        .RI2VAR_FIELD(_isInit, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(get_Objects)
        .RI2VAR_METHOD(get_GuiObjects)
        .RI2VAR_METHOD(TryGetGuiObject)
        .RI2VAR_METHOD(ResetAll)
        .RI2VAR_METHOD(get_SaveKey)
        .RI2VAR_METHOD(OnClear)
        .RI2VAR_METHOD(OnWrite)
        .RI2VAR_METHOD(OnRead)
        .RI2VAR_METHOD(Write)
        .RI2VAR_METHOD(Read)
        .RI2VAR_METHOD(ReadRecordOf, kMethodPrivate);
}
} // namespace Zurad
