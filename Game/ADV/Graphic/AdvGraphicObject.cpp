#include "Game/ADV/Graphic/AdvGraphicObject.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/File/FilePathUtil.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Game/ADV/File/Language.h"
#include "Game/ADV/Graphic/AdvGraphicManager.h"
#include "Game/ADV/Graphic/AdvTweenPlayer.h"
#include "Game/ADV/Save/AdvConfig.h"
#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Animation/Animator.h"
#include "Managed/Engine/Physics/Collider.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Physics2D/Physics2D.h"
#include "Managed/Engine/Sprites/SpriteRenderer.h"

using namespace ri2var;

namespace Zurad
{
void AdvGraphicKindCallback::Describe(ClassBuilder<AdvGraphicKindCallback>& c)
{
    c.Name("Zurad", "AdvGraphicKindCallback").Parent<System::MulticastDelegate>();
}

// ---- AdvGraphicObject: set-up and accessors ----

void AdvGraphicObject::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _tintColors = New<EffectColor>();
    _clickColliders = New<ComponentList>();
    _clickTriggers = New<ComponentList>();
    _components = New<ComponentList>();
}

void AdvGraphicObject::LogMissingComponent(RovedEngine::GameObject* gameObject)
{
    RovedEngine::Debug::LogError(Concat({Str("A graphic object's component is missing on "), gameObject->get_name()}));
}

AdvEngine* AdvGraphicObject::get_Engine()
{
    if (_layer == nullptr)
        return nullptr;
    return _layer->get_Manager()->get_Engine();
}

float AdvGraphicObject::get_PixelsToUnits()
{
    return _layer->get_Manager()->get_PixelsToUnits();
}

bool AdvGraphicObject::get_IsCurrent()
{
    return _layer != nullptr && _layer->get_CurrentObject() == this;
}

void AdvGraphicObject::Init(AdvGraphicLayer* layer)
{
    _layer = layer;
    _tintColors->_onValueChanged =
        MakeDelegate<EffectColorChangedHandler, &AdvGraphicObject::DispatchColorsChanged>(this);
    _isLoading = true;
    CallVirtual<&AdvGraphicObject::OnInit>(this);
}

System::Type* AdvGraphicObject::GetKind(String* dataType)
{
    if (s_CustomKindCallback != nullptr)
    {
        System::Type* kind = nullptr;
        s_CustomKindCallback->Invoke(dataType, kind);
        if (kind != nullptr)
            return kind;
    }
    if (dataType != nullptr && Utf8(dataType) == k3DModelFileType)
        return RovedEngine::TypeOf<AdvGraphicObject3DModel>();
    return RovedEngine::TypeOf<AdvGraphicObject2DSprite>();
}

// ---- Drawing ----

void AdvGraphicObject::Draw(AdvGraphicDrawArg* arg)
{
    StartCoroutine(LoadGraphic(arg->get_Graphic(), arg));
}

bool AdvGraphicObject::StartLoad(GraphicInfoList* graphic)
{
    _isLoading = true;
    AssetFileReference::DetachAll(get_gameObject());
    for (GraphicInfo* info : *graphic->get_InfoList())
    {
        AssetFile* file = info->get_File();
        if (file == nullptr)
            continue;
        AssetFileManager::Load(file, this);
        file->AddReferenceComponent(get_gameObject());
        file->Unuse(this);
    }
    return true;
}

// The files' state: 1 all in, 0 still loading, -1 one failed (logged).
static int32_t LoadState(AdvGraphicObject* object, GraphicInfoList* graphic)
{
    bool allIn = true;
    for (GraphicInfo* info : *graphic->get_InfoList())
    {
        AssetFile* file = info->get_File();
        if (file == nullptr)
            continue;
        if (file->get_IsLoadEnd())
            continue;
        if (AssetFileManager::IsLoadGivenUp(file))
        {
            RovedEngine::Debug::LogError(Str("Graphic object " + Utf8(object->get_Name()) + ": file " +
                                             Utf8(file->get_FileName()) + " failed to load; nothing is shown"));
            return -1;
        }
        allIn = false;
    }
    return allIn ? 1 : 0;
}

Coroutine AdvGraphicObject::LoadGraphic(GraphicInfoList* graphic, AdvGraphicDrawArg* arg)
{
    StartLoad(graphic);
    int32_t state = 0;
    while ((state = LoadState(this, graphic)) == 0)
        co_yield nullptr;
    // A failed file ends the load without a picture: a save slot waiting on the
    // loading flag goes on instead of waiting for ever.
    if (state > 0)
        DrawLoaded(arg);
    _isLoading = false;
}

Coroutine AdvGraphicObject::LoadAndRestore(GraphicInfoList* graphic)
{
    StartLoad(graphic);
    int32_t state = 0;
    while ((state = LoadState(this, graphic)) == 0)
        co_yield nullptr;
    if (state > 0)
        CallVirtual<&AdvGraphicObject::RestoreGraphic>(this, graphic);
    _isLoading = false;
}

void AdvGraphicObject::DrawLoaded(AdvGraphicDrawArg* arg)
{
    float time = CallVirtual<&AdvGraphicObject::ScaleTimeForSkip>(this, arg->get_FadeTime());
    if (!arg->get_KeepGraphic() || _lastGraphic == nullptr)
    {
        CallVirtual<&AdvGraphicObject::ShowGraphic>(this, arg->get_Graphic(), time);
        _lastGraphic = arg->get_Graphic();
        NotifyColorsChanged();
    }
    CallVirtual<&AdvGraphicObject::ApplyDrawArguments>(this, arg);
}

void AdvGraphicObject::NotifyColorsChanged()
{
    DispatchColorsChanged(_tintColors);
}

void AdvGraphicObject::DispatchColorsChanged(EffectColor* colors)
{
    CallVirtual<&AdvGraphicObject::OnColorsChanged>(this, colors);
}

void AdvGraphicObject::ApplyDrawArguments(AdvGraphicDrawArg* arg)
{
    if (arg->get_HasPosition())
    {
        RovedEngine::Transform* transform = get_transform();
        RovedEngine::Vector3 position = transform->get_localPosition();
        float x = arg->get_X() ? *arg->get_X() / get_PixelsToUnits() : position.x;
        float y = arg->get_Y() ? *arg->get_Y() / get_PixelsToUnits() : position.y;
        transform->set_localPosition(RovedEngine::Vector3{x, y, position.z});
    }
    CallVirtual<&AdvGraphicObject::ApplyKindArguments>(this, arg);
}

void AdvGraphicObject::OnColorsChanged(EffectColor* colors)
{
    RovedEngine::GameObject* target = CallVirtual<&AdvGraphicObject::get_TargetObject>(this);
    if (!ToolKit::Exists(target))
        return;
    for (RovedEngine::Component* component :
         *target->GetComponentsInChildren(RovedEngine::TypeOf<RovedEngine::Renderer>(), true))
    {
        RovedEngine::Material* material = As<RovedEngine::Renderer>(component)->get_material();
        if (ToolKit::Exists(material))
            material->set_color(colors->get_MulColor());
    }
}

// ---- Leaving ----

void AdvGraphicObject::Clear()
{
    CallVirtual<&AdvGraphicObject::OnClear>(this);
    // Out of the picture at once: the destruction waits for the delayed calls
    // after the frame's late updates, where a character draws itself, so that a
    // clear made before them would still show it in this frame.
    get_gameObject()->SetActive(false);
    RovedEngine::Object::Destroy(get_gameObject());
}

void AdvGraphicObject::FadeOut(float time)
{
    float scaled = CallVirtual<&AdvGraphicObject::ScaleTimeForSkip>(this, time);
    CallVirtual<&AdvGraphicObject::OnFadeOut>(this, scaled);
    RovedEngine::Object::Destroy(get_gameObject(), scaled);
}

float AdvGraphicObject::ScaleTimeForSkip(float time)
{
    AdvEngine* engine = get_Engine();
    if (engine == nullptr || !engine->get_PageController()->CheckSkip())
        return time;
    float speed = engine->get_Config()->get_SkipSpeed();
    return speed > 0 ? time / speed : time;
}

// ---- Clicks ----

void AdvGraphicClickHandler::Ctor(AdvGraphicObject* object, System::Object* data, AdvGraphicClickCallback* callback)
{
    _object = object;
    _data = data;
    _callback = callback;
}

void AdvGraphicClickHandler::OnPointerClick(RovedEngine::UI::BaseEventData* eventData)
{
    if (ToolKit::Exists(_object))
        CallVirtual<&AdvGraphicObject::HandleClick>(_object, eventData, _data, _callback);
}

void AdvGraphicClickHandler::Describe(ClassBuilder<AdvGraphicClickHandler>& c)
{
    using Self = AdvGraphicClickHandler;
    c.Name("Zurad", "AdvGraphicClickHandler")
        .RI2VAR_FIELD(_object, kFieldPrivate)
        .RI2VAR_FIELD(_data, kFieldPrivate)
        .RI2VAR_FIELD(_callback, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(OnPointerClick);
}

void AdvGraphicObject::EnableClick(bool flag, System::Object* data, AdvGraphicClickCallback* callback)
{
    RovedEngine::GameObject* target = CallVirtual<&AdvGraphicObject::get_TargetObject>(this);
    ComponentList* targets = CallVirtual<&AdvGraphicObject::FindClickTargets>(this, target, flag);
    auto* handler = New<AdvGraphicClickHandler>(this, data, callback);
    for (RovedEngine::Component* component : *targets)
    {
        auto* trigger = component->get_gameObject()->AddComponent<RovedEngine::UI::EventTrigger>();
        ToolKit::AddEventTriggerEntry(
            trigger,
            MakeDelegate<RovedEngine::EventCallbackN<RovedEngine::UI::BaseEventData*>,
                         &AdvGraphicClickHandler::OnPointerClick>(handler),
            RovedEngine::UI::EventTriggerType::PointerClick);
        _clickTriggers->Add(trigger);
    }
}

void AdvGraphicObject::HandleClick(System::Object* eventData, System::Object*, AdvGraphicClickCallback* callback)
{
    if (callback != nullptr)
        callback->Invoke(As<RovedEngine::UI::BaseEventData>(eventData));
}

void AdvGraphicObject::DisableClick()
{
    for (RovedEngine::Component* component : *_clickColliders)
        ToolKit::Destroy(component);
    for (RovedEngine::Component* component : *_clickTriggers)
        ToolKit::Destroy(component);
    _clickColliders->Clear();
    _clickTriggers->Clear();
}

ComponentList* AdvGraphicObject::FindClickTargets(RovedEngine::GameObject* target, bool flag)
{
    auto* targets = New<ComponentList>();
    // Nothing shown yet: nothing to click.
    if (!ToolKit::Exists(target))
        return targets;
    auto* colliders2D = target->GetComponentsInChildren(RovedEngine::TypeOf<RovedEngine::Collider2D>(), true);
    auto* colliders3D = target->GetComponentsInChildren(RovedEngine::TypeOf<RovedEngine::Collider>(), true);
    if (colliders2D->get_Length() == 0 && colliders3D->get_Length() == 0)
        return CallVirtual<&AdvGraphicObject::AddClickColliders>(this, target, flag);
    for (RovedEngine::Component* component : *colliders2D)
        targets->Add(component);
    for (RovedEngine::Component* component : *colliders3D)
        targets->Add(component);
    return targets;
}

// A renderer that draws: present and enabled.
static bool IsLiveRenderer(RovedEngine::Component* component)
{
    auto* renderer = As<RovedEngine::Renderer>(component);
    return ToolKit::Exists(renderer) && renderer->get_enabled();
}

ComponentList* AdvGraphicObject::AddClickColliders(RovedEngine::GameObject* target, bool flag)
{
    auto* renderers = target->GetComponentsInChildren(RovedEngine::TypeOf<RovedEngine::Renderer>(), true);
    bool anyLive = false;
    for (RovedEngine::Component* renderer : *renderers)
        anyLive = anyLive || IsLiveRenderer(renderer);
    for (RovedEngine::Component* renderer : *renderers)
    {
        if (flag && anyLive)
        {
            if (IsLiveRenderer(renderer))
                AddClickCollider<RovedEngine::PolygonCollider2D>(renderer->get_gameObject());
        }
        else
        {
            AddClickCollider<RovedEngine::BoxCollider2D>(renderer->get_gameObject());
        }
    }
    return _clickColliders;
}

template <typename Collider> void AdvGraphicObject::AddClickCollider(RovedEngine::GameObject* gameObject)
{
    Collider* collider = gameObject->AddComponent<Collider>();
    if (!ToolKit::Exists(collider))
    {
        RovedEngine::Debug::LogError(Str(kClickColliderError + Utf8(gameObject->get_name())));
        return;
    }
    _clickColliders->Add(collider);
}

bool AdvGraphicObject::Click(RovedEngine::UI::BaseEventData* eventData)
{
    if (_clickTriggers->get_Count() == 0)
        return false;
    auto* trigger = As<RovedEngine::UI::EventTrigger>(_clickTriggers->get_Item(0));
    trigger->OnPointerClick(As<RovedEngine::UI::PointerEventData>(eventData));
    return true;
}

// ---- Save records ----

int32_t AdvGraphicObject::CountEndlessTweens()
{
    int32_t count = 0;
    for (AdvTweenPlayer* player : *get_gameObject()->GetComponents<AdvTweenPlayer>())
        if (player->IsEndlessLoop())
            ++count;
    return count;
}

void AdvGraphicObject::Write(BinaryWriter* writer)
{
    writer->Write(int32_t(0));
    ToolKit::WriteLocalTransform(get_transform(), writer);
    _tintColors->Write(writer);
    writer->Write(CountEndlessTweens());
    for (AdvTweenPlayer* player : *get_gameObject()->GetComponents<AdvTweenPlayer>())
        if (player->IsEndlessLoop())
            player->Write(writer);
    CallVirtual<&AdvGraphicObject::WriteKindState>(this, writer);
}

void AdvGraphicObject::Read(GraphicInfoList* graphic, BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version != 0)
        return;
    ToolKit::ReadLocalTransform(get_transform(), reader);
    _tintColors->Read(reader);
    int32_t tweens = reader->ReadInt32();
    for (int32_t i = 0; i < tweens; ++i)
        get_gameObject()->AddComponent<AdvTweenPlayer>()->Read(reader, get_PixelsToUnits());
    CallVirtual<&AdvGraphicObject::ReadKindState>(this, graphic, reader);
}

bool AdvGraphicObject::ReadKindVersion(BinaryReader* reader)
{
    int32_t version = reader->ReadInt32();
    if (version >= 0)
        return true;
    RovedEngine::Debug::LogError(LanguageErrorMessages::Format(LanguageErrorMessage::UnknownVersion, {ToText(version)}));
    _isLoading = false;
    return false;
}

void AdvGraphicObject::ReadKindState(GraphicInfoList* graphic, BinaryReader* reader)
{
    if (ReadKindVersion(reader))
        StartCoroutine(LoadAndRestore(graphic));
}

void AdvGraphicObject::RestoreGraphic(GraphicInfoList* graphic)
{
    CallVirtual<&AdvGraphicObject::ShowGraphic>(this, graphic, 0.0f);
    _lastGraphic = graphic;
    NotifyColorsChanged();
}

void AdvGraphicObject::Describe(ClassBuilder<AdvGraphicObject>& c)
{
    using Self = AdvGraphicObject;
    c.Name("Zurad", "AdvGraphicObject")
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(_layer, kFieldPrivate)
        .RI2VAR_FIELD(_tintColors, kFieldPrivate)
        .RI2VAR_FIELD(_clickColliders, kFieldPrivate)
        .RI2VAR_FIELD(_clickTriggers, kFieldPrivate)
        .RI2VAR_FIELD(_components, kFieldPrivate)
        .RI2VAR_FIELD(_lastGraphic, kFieldPrivate)
        .RI2VAR_FIELD(_isLoading, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Layer)
        .RI2VAR_METHOD(get_TintColors)
        .RI2VAR_METHOD(get_Components)
        .RI2VAR_METHOD(get_LastGraphic)
        .RI2VAR_METHOD(get_IsLoading)
        .RI2VAR_METHOD(get_IsCurrent)
        .RI2VAR_METHOD(get_ClickColliders)
        .RI2VAR_METHOD(get_ClickTriggers)
        .RI2VAR_VIRTUAL(Init)
        .RI2VAR_VIRTUAL(get_TargetObject)
        .RI2VAR_VIRTUAL(OnInit)
        .RI2VAR_VIRTUAL(ShowGraphic)
        .RI2VAR_VIRTUAL(ApplyDrawArguments)
        .RI2VAR_VIRTUAL(ApplyKindArguments)
        .RI2VAR_VIRTUAL(OnClear)
        .RI2VAR_VIRTUAL(OnFadeOut)
        .RI2VAR_VIRTUAL(OnColorsChanged)
        .RI2VAR_VIRTUAL(Draw)
        .RI2VAR_VIRTUAL(Clear)
        .RI2VAR_VIRTUAL(FadeOut)
        .RI2VAR_VIRTUAL(ScaleTimeForSkip)
        .RI2VAR_VIRTUAL(EnableClick)
        .RI2VAR_VIRTUAL(HandleClick)
        .RI2VAR_VIRTUAL(DisableClick)
        .RI2VAR_VIRTUAL(FindClickTargets)
        .RI2VAR_VIRTUAL(AddClickColliders)
        .RI2VAR_VIRTUAL(Write)
        .RI2VAR_VIRTUAL(Read)
        .RI2VAR_VIRTUAL(WriteKindState)
        .RI2VAR_VIRTUAL(ReadKindState)
        .RI2VAR_VIRTUAL(RestoreGraphic)
        .RI2VAR_METHOD(DrawLoaded)
        .RI2VAR_METHOD(DispatchColorsChanged, kMethodPrivate);
}

// ---- AdvGraphicObject2DSprite ----

RovedEngine::GameObject* AdvGraphicObject2DSprite::get_TargetObject()
{
    return ToolKit::Exists(_current) ? _current->get_gameObject() : nullptr;
}

void AdvGraphicObject2DSprite::RemoveAtOnce(Sprite2D* sprite)
{
    if (ToolKit::Exists(sprite))
        sprite->FadeOut(true, 0.0f);
}

void AdvGraphicObject2DSprite::ShowGraphic(GraphicInfoList* graphic, float fadeTime)
{
    GraphicInfo* main = graphic->get_Main();
    if (ToolKit::Exists(_current) && _current->get_GraphicInfo() == main)
        return;
    if (ToolKit::Exists(_fading))
    {
        RemoveAtOnce(_fading);
        _fading = nullptr;
    }
    if (ToolKit::Exists(_current))
    {
        // The old picture stays above the new one while it fades: a cross-fade.
        _fading = _current;
        _fading->set_LocalSortingOrder(_fading->get_LocalSortingOrder() + 1);
        _fading->FadeOut(true, fadeTime);
        _current = CreateSprite(graphic);
    }
    else
    {
        _current = CreateSprite(graphic);
        _current->FadeIn(fadeTime);
    }
}

Sprite2D* AdvGraphicObject2DSprite::CreateSprite(GraphicInfoList* graphic)
{
    GraphicInfo* main = graphic->get_Main();
    String* name = main != nullptr ? FilePathUtil::GetFileNameWithoutExtension(main->get_FileName()) : StringEmpty();
    RovedEngine::GameObject* child = ToolKit::AddChildGameObject(get_transform(), name);
    child->AddComponent<RovedEngine::SpriteRenderer>();
    auto* sprite = child->AddComponent<Sprite2D>();
    sprite->SetTextureFile(main, get_PixelsToUnits());
    sprite->set_LocalSortingOrder(_layer->get_Setting()->get_Order());
    return sprite;
}

void AdvGraphicObject2DSprite::OnFadeOut(float time)
{
    if (ToolKit::Exists(_current))
        _current->FadeOut(true, time);
    RemoveAtOnce(_fading);
    _fading = nullptr;
}

void AdvGraphicObject2DSprite::OnColorsChanged(EffectColor* colors)
{
    for (Sprite2D* sprite : {_current, _fading})
        if (ToolKit::Exists(sprite))
            sprite->set_Color(colors->get_MulColor());
}

String* AdvGraphicObject2DSprite::get_CurrentFileName()
{
    if (!ToolKit::Exists(_current) || _current->get_File() == nullptr)
        return StringEmpty();
    return _current->get_File()->get_FileName();
}

void AdvGraphicObject2DSprite::ReadOldFormat(BinaryReader* reader)
{
    ToolKit::ReadLocalTransform(get_transform(), reader);
    _tintColors->SetColor(0, ToolKit::ReadColor(reader));
    int32_t tweens = reader->ReadInt32();
    for (int32_t i = 0; i < tweens; ++i)
        get_gameObject()->AddComponent<AdvTweenPlayer>()->Read(reader, get_PixelsToUnits());
    GraphicInfoList* graphic = AdvGraphicResolver::ResolveFileName(get_Engine(), reader->ReadString());
    CallVirtual<&AdvGraphicObject::ShowGraphic>(this, graphic, 0.0f);
    _lastGraphic = graphic;
    _isLoading = false;
}

void AdvGraphicObject2DSprite::Describe(ClassBuilder<AdvGraphicObject2DSprite>& c)
{
    using Self = AdvGraphicObject2DSprite;
    c.Name("Zurad", "AdvGraphicObject2DSprite")
        .Parent<AdvGraphicObject>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/GraphicObject/2DSprite")
        .RI2VAR_FIELD(_current, kFieldPrivate)
        .RI2VAR_FIELD(_fading, kFieldPrivate)
        .RI2VAR_OVERRIDE(get_TargetObject)
        .RI2VAR_OVERRIDE(ShowGraphic)
        .RI2VAR_OVERRIDE(OnFadeOut)
        .RI2VAR_OVERRIDE(OnColorsChanged)
        .RI2VAR_METHOD(get_Current)
        .RI2VAR_METHOD(get_CurrentFileName);
}

// ---- AdvGraphicObject3DModel ----

void AdvGraphicObject3DModel::OnInit()
{
    _root = ToolKit::AddChildGameObject(get_transform(), Str(kRootName));
    _root->get_transform()->set_localEulerAngles(RovedEngine::Vector3{0, 180, 0});
}

void AdvGraphicObject3DModel::ShowGraphic(GraphicInfoList* graphic, float)
{
    if (graphic == _lastGraphic)
        return;
    GraphicInfo* main = graphic->get_Main();
    AssetFile* file = main != nullptr ? main->get_File() : nullptr;
    auto* prefab = file != nullptr ? As<RovedEngine::GameObject>(file->get_RovedObject()) : nullptr;
    ToolKit::Destroy(_model);
    _model = nullptr;
    if (prefab == nullptr)
        return;
    // The whole instance takes the root's layer, which is the graphic layer's.
    _model = ToolKit::AddChildPrefab(_root->get_transform(), prefab);
    _root->get_transform()->set_localScale(RovedEngine::Vector3{main->get_Scale().x, main->get_Scale().y, 1});
}

void AdvGraphicObject3DModel::ApplyKindArguments(AdvGraphicDrawArg* arg)
{
    String* state = arg->get_Arg2();
    if (String::IsNullOrEmpty(state) || !ToolKit::Exists(_model))
        return;
    // The animator first (any layer, from the start of the state); a model that
    // has none plays its legacy animation, stopping the other states of its layer.
    // The fade time is the draw's as given: skipping does not shorten it.
    ri2var::Ref<RovedEngine::Animator> animator = _model->GetComponentInChildren<RovedEngine::Animator>();
    if (animator != nullptr)
    {
        animator->CrossFade(state, arg->get_FadeTime());
        return;
    }
    ri2var::Ref<RovedEngine::Animation> animation = _model->GetComponentInChildren<RovedEngine::Animation>();
    if (animation != nullptr)
        animation->CrossFade(state, arg->get_FadeTime(), RovedEngine::PlayMode::StopSameLayer);
}

void AdvGraphicObject3DModel::OnFadeOut(float)
{
    // Models do not fade: the object goes at once.
    RovedEngine::Object::Destroy(get_gameObject());
}

void AdvGraphicObject3DModel::Describe(ClassBuilder<AdvGraphicObject3DModel>& c)
{
    using Self = AdvGraphicObject3DModel;
    c.Name("Zurad", "AdvGraphicObject3DModel")
        .Parent<AdvGraphicObject>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/ADV/Internal/GraphicObject/3DModel")
        .RI2VAR_FIELD(_root, kFieldPrivate)
        .RI2VAR_FIELD(_model, kFieldPrivate)
        .RI2VAR_OVERRIDE(OnInit)
        .RI2VAR_OVERRIDE(get_TargetObject)
        .RI2VAR_OVERRIDE(ShowGraphic)
        .RI2VAR_OVERRIDE(ApplyKindArguments)
        .RI2VAR_OVERRIDE(OnFadeOut);
}
} // namespace Zurad
