/*
 * Drives a raw image in two ways: from one asset file held through a reference component, or from
 * a list of timed pictures and movies. Each load in LoadRawImage ends in SetFile, which drops the
 * old file, references the new one and starts CoWaitLoad; that coroutine polls until the load
 * ends, then ShowTexture sets texture and size before onLoaded fires. The file field also marks
 * which load is current, so a coroutine started for a replaced file stops by itself. In
 * FadeTextureStream, CoPlay walks the items and reads isInput, which the pointer handler sets and
 * LateUpdate clears.
 */
#include "Game/ADV/UILib/ImageLoaders.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Data/WrapperMoviePlayer.h"
#include "Game/ADV/Asset/AssetFileManager.h"
#include "Game/ADV/Asset/AssetFileReference.h"
#include "Game/ADV/Asset/LoadableAssetFile.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Core/Debug.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/Engine/BaseClasses/Time.h"

using namespace ri2var;
using RovedEngine::SerializeField;
using RovedEngine::UI::RawImage;

namespace Zurad
{
namespace
{
// The values must match LoadRawImageSizeSetting in the header. A new mode needs an entry here too,
// and ShowTexture gives a scale of 1 to a mode it does not test for.
constexpr System::EnumMember kSizeSettingMembers[] = {{u"None", 0}, {u"TextureSize", 1}, {u"GraphicScale", 2}};
} // namespace

std::span<const System::EnumMember> EnumMembers(LoadRawImageSizeSetting)
{
    return kSizeSettingMembers;
}
void Describe(ClassBuilder<LoadRawImageSizeSetting>& c)
{
    c.Name("Zurad", "LoadRawImageSizeSetting");
}

// ---- LoadRawImage ----

void LoadRawImage::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // Created here so that CoWaitLoad can invoke it without a null check.
    onLoaded = New<RovedEngine::PersistentEvent>();
}

RawImage* LoadRawImage::get_CachedRawImage()
{
    if (cachedRawImage == nullptr)
        cachedRawImage = GetComponent<RawImage>();
    return cachedRawImage;
}

void LoadRawImage::LoadFile(String* path)
{
    // Compares with the name SetFile took from the file. LoadTextureFile has no such check and
    // starts over even for the current path.
    if (TextEquals(path, this->path))
        return;
    LoadTextureFile(path);
}

void LoadRawImage::LoadTextureFile(String* path)
{
    // Loaded with this component as a user, so that the file stays in use while
    // the previous reference goes; from then on only the reference keeps it.
    AssetFile* file = AssetFileManager::LoadByPath(path, this);
    SetFile(file);
    file->Unuse(this);
}

void LoadRawImage::LoadGraphic(GraphicInfo* graphic)
{
    // Stored before the load because ShowTexture reads the scale from it when the file is ready,
    // perhaps many frames later.
    graphicInfo = graphic;
    AssetFile* file = Ref<GraphicInfo>(graphic)->get_File();
    // The same hand-over as in LoadTextureFile. It matters when the new file is the one already
    // shown, since ClearFile detaches the old reference before the new one is added.
    AssetFileManager::Load(file, this);
    SetFile(file);
    file->Unuse(this);
}

void LoadRawImage::ClearFile()
{
    // The texture leaves the image before the reference goes, so the image does not keep drawing
    // from a file that may be unloaded.
    Ref<RawImage>(get_CachedRawImage())->set_texture(nullptr);
    AssetFileReference::DetachAll(get_gameObject());
    // A null here also ends a CoWaitLoad still in progress, as its loop runs only while this field
    // equals the file it was started with.
    this->file = nullptr;
}

void LoadRawImage::SetFile(AssetFile* file)
{
    // The order matters: ClearFile resets the field and the references, so the new file is stored
    // and referenced after it, and the coroutine starts last because it compares the field on
    // entry.
    ClearFile();
    this->file = file;
    this->path = file->get_FileName();
    file->AddReferenceComponent(get_gameObject());
    StartCoroutine(CoWaitLoad(file));
}

Coroutine LoadRawImage::CoWaitLoad(AssetFile* file)
{
    // Tested again after each frame's wait. If file B replaces A during the load, the coroutine
    // for A finds B in the field and ends without a texture or an event.
    while (this->file == file)
    {
        if (file->get_IsLoadEnd())
        {
            // Comes before the event so that listeners find the texture and size in place.
            ShowTexture();
            onLoaded->Invoke();
            co_return;
        }
        co_yield nullptr;
    }
}

void LoadRawImage::ShowTexture()
{
    Ref<RawImage> image = get_CachedRawImage();
    // A texture of another type comes out as null here; the image is then emptied and keeps its
    // size.
    auto* texture = As<AdvEngineTexture>(this->file->get_Texture());
    RovedEngine::Texture2D* engineTexture = texture != nullptr ? texture->get_Texture2D() : nullptr;
    image->set_texture(engineTexture);
    if (sizeSetting == LoadRawImageSizeSetting::None || !ToolKit::Exists(engineTexture))
        return;
    auto* rect = As<RovedEngine::RectTransform>(image->get_transform());
    if (rect == nullptr)
        return;
    // Stays 1 by 1 in TextureSize mode: a 640 by 360 texture gives a 640 by 360 rect. A graphic
    // scale of 0.5 by 0.5 would make it 320 by 180.
    RovedEngine::Vector2 scale{1, 1};
    if (sizeSetting == LoadRawImageSizeSetting::GraphicScale)
    {
        // The texture is already on the image at this point, so only the resizing is given up.
        if (graphicInfo == nullptr)
        {
            RovedEngine::Debug::LogError(Str("LoadRawImage: sizing by the graphic scale needs a file loaded "
                                             "from a graphic setting entry (LoadGraphic)"));
            return;
        }
        scale = graphicInfo->get_Scale();
    }
    // Axis 0 is horizontal, 1 vertical. The call allows for the current anchors, so a stretched
    // rect comes out at this size too.
    rect->SetSizeWithCurrentAnchors(0, float(engineTexture->get_width()) * scale.x);
    rect->SetSizeWithCurrentAnchors(1, float(engineTexture->get_height()) * scale.y);
}

void LoadRawImage::Describe(ClassBuilder<LoadRawImage>& c)
{
    using Self = LoadRawImage;
    // An attribute belongs to the field registered just before it. The underscore names let data
    // saved under them load into the present fields.
    c.Name("Zurad", "LoadRawImage")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/LoadRawImage")
        .RI2VAR_FIELD(path, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(cachedRawImage, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(file, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(graphicInfo, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(sizeSetting, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_sizeSetting")
        .RI2VAR_FIELD(onLoaded, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_onLoaded")
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Path)
        .RI2VAR_METHOD(get_File)
        .RI2VAR_METHOD(get_GraphicInfo)
        .RI2VAR_METHOD(get_SizeSetting)
        .RI2VAR_METHOD(set_SizeSetting)
        .RI2VAR_METHOD(get_OnLoaded)
        .RI2VAR_METHOD(get_CachedRawImage)
        .RI2VAR_METHOD(LoadFile)
        .RI2VAR_METHOD(LoadTextureFile)
        .RI2VAR_METHOD(LoadGraphic)
        .RI2VAR_METHOD(ClearFile)
        .RI2VAR_METHOD(SetFile, kMethodPrivate)
        .RI2VAR_METHOD(CoWaitLoad, kMethodPrivate);
}

// ---- FadeTextureStreamItem ----

void FadeTextureStreamItem::Ctor()
{
    // In seconds: by default a picture takes 0.5 + 3 + 0.5 = 4 seconds.
    fadeInTime = 0.5f;
    duration = 3.0f;
    fadeOutTime = 0.5f;
}

void FadeTextureStreamItem::Describe(ClassBuilder<FadeTextureStreamItem>& c)
{
    using Self = FadeTextureStreamItem;
    c.Name("Zurad", "FadeTextureStreamItem")
        .Serializable()
        .RI2VAR_FIELD(texture)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_texture")
        .RI2VAR_FIELD(moviePath)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_moviePath")
        .RI2VAR_FIELD(fadeInTime)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_fadeInTime")
        .RI2VAR_FIELD(duration)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_duration")
        .RI2VAR_FIELD(fadeOutTime)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_fadeOutTime")
        .RI2VAR_FIELD(allowSkip)
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_allowSkip")
        .Constructor<&Self::Ctor>();
}

// ---- FadeTextureStream ----

void FadeTextureStream::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    // With allowAllSkip left false, a tap by default ends the current item but not the whole
    // sequence.
    allowSkip = true;
    this->items = NewArray<FadeTextureStreamItem*>(1);
    this->items->Data()[0] = New<FadeTextureStreamItem>();
}

void FadeTextureStream::Play()
{
    StartCoroutine(CoPlay());
}

void FadeTextureStream::OnPointerClick(RovedEngine::UI::PointerEventData*)
{
    // Only records the tap. CoPlay sees it because a coroutine waiting on null resumes after
    // Update and before LateUpdate, where the flag is cleared.
    isInput = true;
}

Coroutine FadeTextureStream::CoPlay()
{
    isPlaying = true;
    Ref<RawImage> image = GetComponent<RawImage>();
    // A fade of zero length hides the image at once, so the first picture fades in from nothing.
    image->CrossFadeAlpha(0, 0, true);
    // A null list plays as an empty one: the loop is passed over and isPlaying drops back to
    // false.
    ri2var::Array<FadeTextureStreamItem*>* items = this->items != nullptr ? this->items : NewArray<FadeTextureStreamItem*>(0);
    for (FadeTextureStreamItem* item : *items)
    {
        if (item == nullptr)
            item = New<FadeTextureStreamItem>();
        // Set even when null, so that a movie item does not leave the previous picture on the
        // image.
        image->set_texture(item->get_Texture());
        bool allSkip = false;
        if (ToolKit::Exists(item->get_Texture()))
        {
            image->CrossFadeAlpha(1, item->get_FadeInTime(), true);
            float elapsed = 0;
            // Ends on a skip or once the fade time has passed. After a skip the next loop ends at
            // once too, since no frame passes in between and isInput still holds: one tap skips
            // both fade-in and hold.
            while (!IsSkip(item))
            {
                co_yield nullptr;
                elapsed += RovedEngine::Time::get_deltaTime();
                if (elapsed > item->get_FadeInTime())
                    break;
            }
            elapsed = 0;
            while (!IsSkip(item))
            {
                co_yield nullptr;
                elapsed += RovedEngine::Time::get_deltaTime();
                if (elapsed > item->get_Duration())
                    break;
            }
            // Read before the wait below, because LateUpdate will have cleared isInput by the time
            // the fade-out is over.
            allSkip = IsAllSkip();
            image->CrossFadeAlpha(0, item->get_FadeOutTime(), true);
            // The fade-out runs in full even after a skip, and taps during it have no effect.
            co_yield New<RovedEngine::WaitForSeconds>(item->get_FadeOutTime());
        }
        else if (!String::IsNullOrEmpty(item->get_MoviePath()))
        {
            WrapperMoviePlayer::Play(item->get_MoviePath());
            // A skip only asks the player to cancel; the loop is left when the player reports that
            // it has stopped.
            while (WrapperMoviePlayer::get_IsPlaying())
            {
                co_yield nullptr;
                if (IsSkip(item))
                    WrapperMoviePlayer::Cancel();
                allSkip = IsAllSkip();
            }
        }
        if (allSkip)
            break;
        // This wait lets LateUpdate clear isInput, so one tap does not skip the next item as well.
        co_yield nullptr;
    }
    isPlaying = false;
}

void FadeTextureStream::Describe(ClassBuilder<FadeTextureStream>& c)
{
    using Self = FadeTextureStream;
    // LateUpdate must stay registered: the engine calls it by name, and without it isInput would
    // stay set after the first tap.
    c.Name("Zurad", "FadeTextureStream")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/UI/FadeTextureStream")
        .Implements<RovedEngine::UI::IPointerClickHandler>()
        .RI2VAR_FIELD(allowSkip, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_allowSkip")
        .RI2VAR_FIELD(allowAllSkip, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_allowAllSkip")
        .RI2VAR_FIELD(items, kFieldPrivate)
        .Attribute<SerializeField>()
        .Attribute<RovedEngine::Serialization::FormerlySerializedAsAttribute>("_items")
        .RI2VAR_FIELD(isInput, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(isPlaying, kFieldPrivate | kFieldNotSerialized)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_AllowSkip)
        .RI2VAR_METHOD(set_AllowSkip)
        .RI2VAR_METHOD(get_AllowAllSkip)
        .RI2VAR_METHOD(set_AllowAllSkip)
        .RI2VAR_METHOD(get_Items)
        .RI2VAR_METHOD(set_Items)
        .RI2VAR_METHOD(get_IsPlaying)
        .RI2VAR_METHOD(Play)
        .RI2VAR_VIRTUAL(OnPointerClick)
        .RI2VAR_METHOD(LateUpdate, kMethodPrivate)
        .RI2VAR_METHOD(CoPlay, kMethodPrivate);
}
} // namespace Zurad
