#pragma once

// The first screen: plays the logo sequence, waits for the engine's boot when
// asked to, then opens the title, or the download wait for a first boot.

#include "Game/ADV/UILib/UiView.h"

namespace Zurad
{
struct AdvEngine;
struct FadeTextureStream;
struct UiLoadWait;

struct UiBoot : UiView
{
    AdvEngine* _engine;
    FadeTextureStream* _logoSequence;
    UiView* _title;
    UiLoadWait* _downloadWait;
    bool _isWaitBoot;
    bool _useDownloadWait;

    AdvEngine* get_Engine();
    void set_LogoSequence(FadeTextureStream* sequence) { _logoSequence = sequence; }
    void set_Title(UiView* title) { _title = title; }
    void set_DownloadWait(UiLoadWait* wait) { _downloadWait = wait; }
    void set_IsWaitBoot(bool value) { _isWaitBoot = value; }
    void set_UseDownloadWait(bool value) { _useDownloadWait = value; }

    void Start();
    ri2var::Coroutine CoBoot();

    static void Describe(ri2var::ClassBuilder<UiBoot>& c);
};
} // namespace Zurad
