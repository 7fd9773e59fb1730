/*
 * Turns calls on the asset file and texture interfaces into virtual calls on whatever object
 * implements them. Each AssetFile and IAdvTexture method hands its own member pointer, this and
 * its arguments unchanged to CallVirtual, and returns the result as it comes. No state is kept and
 * no argument is checked here, so load order, use counting and null handling are up to the
 * implementing class. The Describe functions register the interfaces, the two delegate types and
 * the priority enum with the managed runtime under their Zurad names.
 */
#include "Game/ADV/Asset/AssetFile.h"

#include "Game/ADV/Asset/AssetFileMembers.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Managed/Engine/Sprites/Sprite.h"

using namespace ri2var;

namespace Zurad
{
namespace
{
// Repeats the enumerators of AssetFileLoadPriority by hand. Nothing ties the two lists together at
// compile time, so a new or renumbered priority has to be changed in both.
constexpr System::EnumMember kAssetFileLoadPriorityMembers[] = {
    {u"Default", 0}, {u"Lookahead", 1}, {u"Background", 2}, {u"Preload", 3}};
} // namespace

// The unnamed argument only selects the overload for this enum; its value is ignored. The span
// points at an array of static lifetime, so it may be kept.
std::span<const System::EnumMember> EnumMembers(AssetFileLoadPriority)
{
    return kAssetFileLoadPriorityMembers;
}
void Describe(ClassBuilder<AssetFileLoadPriority>& c)
{
    c.Name("Zurad", "AssetFileLoadPriority");
}

// The member pointer names this very method, but as the key of the virtual slot: the implementing
// object's method answers, so the call does not come back here.
int32_t IAdvTexture::get_width()
{
    return CallVirtual<&IAdvTexture::get_width>(this);
}
int32_t IAdvTexture::get_height()
{
    return CallVirtual<&IAdvTexture::get_height>(this);
}
void IAdvTexture::Describe(ClassBuilder<IAdvTexture>& c)
{
    using Self = IAdvTexture;
    // RI2VAR_METHOD needs the Self alias above. Both getters are registered because they are
    // called through CallVirtual.
    c.Name("Zurad", "IAdvTexture").Interface().RI2VAR_METHOD(get_width).RI2VAR_METHOD(get_height);
}

void AssetFileEvent2::Describe(ClassBuilder<AssetFileEvent2>& c)
{
    // Registered apart from AssetFileEvent although Invoke has the same form: to the runtime they
    // are two distinct delegate types.
    c.Name("Zurad", "AssetFileEvent2").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&AssetFileEvent2::Invoke>("Invoke");
}

void AssetFileEvent::Describe(ClassBuilder<AssetFileEvent>& c)
{
    c.Name("Zurad", "AssetFileEvent").Parent<System::MulticastDelegate>().Sealed();
    c.Method<&AssetFileEvent::Invoke>("Invoke");
}

String* AssetFile::get_FileName()
{
    return CallVirtual<&AssetFile::get_FileName>(this);
}

bool AssetFile::get_IsLoadEnd()
{
    return CallVirtual<&AssetFile::get_IsLoadEnd>(this);
}

bool AssetFile::get_IsLoadEndOwn()
{
    return CallVirtual<&AssetFile::get_IsLoadEndOwn>(this);
}

bool AssetFile::get_IsLoadError()
{
    return CallVirtual<&AssetFile::get_IsLoadError>(this);
}

String* AssetFile::get_LoadErrorMsg()
{
    return CallVirtual<&AssetFile::get_LoadErrorMsg>(this);
}

String* AssetFile::get_Text()
{
    return CallVirtual<&AssetFile::get_Text>(this);
}

ByteArray* AssetFile::get_Bytes()
{
    return CallVirtual<&AssetFile::get_Bytes>(this);
}

IAdvTexture* AssetFile::get_Texture()
{
    return CallVirtual<&AssetFile::get_Texture>(this);
}

IAdvAudioClip* AssetFile::get_Sound()
{
    return CallVirtual<&AssetFile::get_Sound>(this);
}

StringGrid* AssetFile::get_Csv()
{
    return CallVirtual<&AssetFile::get_Csv>(this);
}

// A null info is passed on as it is; it stands for a sprite without a graphic, which the
// implementation has to handle.
RovedEngine::Sprite* AssetFile::GetSprite(GraphicInfo* info, float pixelsPerUnit)
{
    return CallVirtual<&AssetFile::GetSprite>(this, info, pixelsPerUnit);
}

RovedEngine::Object* AssetFile::get_RovedObject()
{
    return CallVirtual<&AssetFile::get_RovedObject>(this);
}

int32_t AssetFile::get_Version()
{
    return CallVirtual<&AssetFile::get_Version>(this);
}

void AssetFile::set_Version(int32_t version)
{
    CallVirtual<&AssetFile::set_Version>(this, version);
}

int32_t AssetFile::get_CacheVersion()
{
    return CallVirtual<&AssetFile::get_CacheVersion>(this);
}

AssetFileLoadFlags AssetFile::get_LoadFlags()
{
    return CallVirtual<&AssetFile::get_LoadFlags>(this);
}

void AssetFile::AddLoadFlags(AssetFileLoadFlags flags)
{
    CallVirtual<&AssetFile::AddLoadFlags>(this, flags);
}

// The user object is what ties this call to a later Unuse, so both should be given the same one.
void AssetFile::Use(System::Object* user)
{
    CallVirtual<&AssetFile::Use>(this, user);
}

void AssetFile::Unuse(System::Object* user)
{
    CallVirtual<&AssetFile::Unuse>(this, user);
}

void AssetFile::AddReferenceComponent(RovedEngine::GameObject* gameObject)
{
    CallVirtual<&AssetFile::AddReferenceComponent>(this, gameObject);
}

AssetFileEvent* AssetFile::get_LoadCallbackFirst()
{
    return CallVirtual<&AssetFile::get_LoadCallbackFirst>(this);
}

// The delegate is handed on as given; nothing is combined with callbacks set earlier at this
// level.
void AssetFile::set_LoadCallbackFirst(AssetFileEvent* callback)
{
    CallVirtual<&AssetFile::set_LoadCallbackFirst>(this, callback);
}

AssetFileEvent* AssetFile::get_LoadCallbackSecond()
{
    return CallVirtual<&AssetFile::get_LoadCallbackSecond>(this);
}

void AssetFile::set_LoadCallbackSecond(AssetFileEvent* callback)
{
    CallVirtual<&AssetFile::set_LoadCallbackSecond>(this, callback);
}

int32_t AssetFile::get_Priority()
{
    return CallVirtual<&AssetFile::get_Priority>(this);
}

void AssetFile::ReadyToLoad(int32_t priority, System::Object* user)
{
    CallVirtual<&AssetFile::ReadyToLoad>(this, priority, user);
}

int32_t AssetFile::get_MemorySize()
{
    return CallVirtual<&AssetFile::get_MemorySize>(this);
}

int32_t AssetFile::get_UnloadOrder()
{
    return CallVirtual<&AssetFile::get_UnloadOrder>(this);
}

void AssetFile::Unload()
{
    CallVirtual<&AssetFile::Unload>(this);
}

int32_t AssetFile::get_RetryCount()
{
    return CallVirtual<&AssetFile::get_RetryCount>(this);
}

void AssetFile::set_RetryCount(int32_t count)
{
    CallVirtual<&AssetFile::set_RetryCount>(this, count);
}

bool AssetFile::get_IsReloadNeeded()
{
    return CallVirtual<&AssetFile::get_IsReloadNeeded>(this);
}

// Returns the enumerator without advancing it, so the caller has to step it for the load to
// proceed.
System::Collections::IEnumerator* AssetFile::LoadAsync(float timeOutSeconds)
{
    return CallVirtual<&AssetFile::LoadAsync>(this, timeOutSeconds);
}

void AssetFile::OnLoadEnd()
{
    CallVirtual<&AssetFile::OnLoadEnd>(this);
}

// Neither callback is invoked here; which of the two runs is decided by the implementing file.
void AssetFile::OnLoadFailed(AssetFileAction* onError, AssetFileAction* onRetry)
{
    CallVirtual<&AssetFile::OnLoadFailed>(this, onError, onRetry);
}

bool AssetFile::CheckUnused()
{
    return CallVirtual<&AssetFile::CheckUnused>(this);
}

AssetFileType AssetFile::get_FileType()
{
    return CallVirtual<&AssetFile::get_FileType>(this);
}

bool AssetFile::get_IsNeedDownload()
{
    return CallVirtual<&AssetFile::get_IsNeedDownload>(this);
}

AssetFileTableByPath* AssetFile::get_SubFiles()
{
    return CallVirtual<&AssetFile::get_SubFiles>(this);
}

void AssetFile::AddSubFile(String* path)
{
    CallVirtual<&AssetFile::AddSubFile>(this, path);
}

void AssetFile::Describe(ClassBuilder<AssetFile>& c)
{
    // The name and the interface mark are set first, then the same builder goes to
    // DescribeAssetFileMembers, which keeps the long member list out of this file.
    DescribeAssetFileMembers(c.Name("Zurad", "AssetFile").Interface());
}
} // namespace Zurad
