/*
 * Feeds one fixed chain of members to a class builder, so that types described through it register
 * the same names in the same order. The caller passes its builder in and gets a builder back, so
 * it can go on chaining members of its own. The macro that shortens the chain is undefined again
 * at the end and does not reach files that include this one.
 */
#pragma once

// The members of the AssetFile interface, described once: on the interface and on
// every class that implements it (the runtime binds an implementation by the
// methods its class describes).

#include "External/ManagedRuntime/Declare.h"
#include "Game/ADV/Asset/GraphicInfo.h"
#include "Managed/Engine/Sprites/Sprite.h"

namespace Zurad
{
// The builder's Method is a dependent template here, hence the spelled-out form.
#define ZURAD_ASSET_FILE_MEMBER(member) template Method<&T::member>(#member)
// T must have every member listed here under exactly this name, or the instantiation does not
// compile. A member added to the interface needs a line here as well, or the runtime has no
// description to bind it by.
template <class T> ri2var::ClassBuilder<T>& DescribeAssetFileMembers(ri2var::ClassBuilder<T>& c)
{
    // The macro text starts with the template keyword, so the dot stands before each use: the
    // first line becomes c.template Method<&T::get_FileName>("get_FileName"). The registered name
    // is the member's own spelling.
    return c.ZURAD_ASSET_FILE_MEMBER(get_FileName)
        .ZURAD_ASSET_FILE_MEMBER(get_IsLoadEnd)
        .ZURAD_ASSET_FILE_MEMBER(get_IsLoadEndOwn)
        .ZURAD_ASSET_FILE_MEMBER(get_IsLoadError)
        .ZURAD_ASSET_FILE_MEMBER(get_LoadErrorMsg)
        .ZURAD_ASSET_FILE_MEMBER(get_Text)
        .ZURAD_ASSET_FILE_MEMBER(get_Bytes)
        .ZURAD_ASSET_FILE_MEMBER(get_Texture)
        .ZURAD_ASSET_FILE_MEMBER(GetSprite)
        .ZURAD_ASSET_FILE_MEMBER(get_Sound)
        .ZURAD_ASSET_FILE_MEMBER(get_Csv)
        .ZURAD_ASSET_FILE_MEMBER(get_RovedObject)
        .ZURAD_ASSET_FILE_MEMBER(get_Version)
        .ZURAD_ASSET_FILE_MEMBER(set_Version)
        .ZURAD_ASSET_FILE_MEMBER(get_CacheVersion)
        .ZURAD_ASSET_FILE_MEMBER(get_LoadFlags)
        .ZURAD_ASSET_FILE_MEMBER(AddLoadFlags)
        .ZURAD_ASSET_FILE_MEMBER(Use)
        .ZURAD_ASSET_FILE_MEMBER(Unuse)
        .ZURAD_ASSET_FILE_MEMBER(AddReferenceComponent)
        .ZURAD_ASSET_FILE_MEMBER(get_LoadCallbackFirst)
        .ZURAD_ASSET_FILE_MEMBER(set_LoadCallbackFirst)
        .ZURAD_ASSET_FILE_MEMBER(get_LoadCallbackSecond)
        .ZURAD_ASSET_FILE_MEMBER(set_LoadCallbackSecond)
        .ZURAD_ASSET_FILE_MEMBER(get_Priority)
        .ZURAD_ASSET_FILE_MEMBER(ReadyToLoad)
        .ZURAD_ASSET_FILE_MEMBER(get_MemorySize)
        .ZURAD_ASSET_FILE_MEMBER(get_UnloadOrder)
        .ZURAD_ASSET_FILE_MEMBER(Unload)
        .ZURAD_ASSET_FILE_MEMBER(get_RetryCount)
        .ZURAD_ASSET_FILE_MEMBER(set_RetryCount)
        .ZURAD_ASSET_FILE_MEMBER(get_IsReloadNeeded)
        .ZURAD_ASSET_FILE_MEMBER(LoadAsync)
        .ZURAD_ASSET_FILE_MEMBER(OnLoadEnd)
        .ZURAD_ASSET_FILE_MEMBER(OnLoadFailed)
        .ZURAD_ASSET_FILE_MEMBER(CheckUnused)
        .ZURAD_ASSET_FILE_MEMBER(get_FileType)
        .ZURAD_ASSET_FILE_MEMBER(get_IsNeedDownload)
        .ZURAD_ASSET_FILE_MEMBER(get_SubFiles)
        .ZURAD_ASSET_FILE_MEMBER(AddSubFile);
}
#undef ZURAD_ASSET_FILE_MEMBER
} // namespace Zurad
