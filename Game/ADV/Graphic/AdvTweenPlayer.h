#pragma once

// One scenario tween request played by the tween library on the object the
// player sits on. The player turns the request's types and arguments into a
// library call (positions given in scenario pixels become scene units; times
// shrink while the page is skipped), counts the library's end messages against
// the loop count, and destroys itself when the tween is over: its destruction is
// the completion signal. Colour tweens of a graphic object tween the object's
// first tint colour instead of its renderers.

#include "External/ManagedRuntime/Collections.h"
#include "Game/ADV/Data/TweenerData.h"
#include "Managed/Engine/Color.h"
#include "Managed/Engine/MonoBehaviour.h"

namespace Zurad
{
struct AdvGraphicObject;
struct AdvTweenPlayer;
using AdvTweenPlayerList = System::Collections::Generic::List<AdvTweenPlayer*>;
using AdvTweenPlayerCallback = System::Action<AdvTweenPlayer*>;
using TweenArgTable = System::Collections::Hashtable;

struct AdvTweenPlayer : RovedEngine::MonoBehaviour
{
    TweenerData* _data;
    TweenArgTable* _arguments;
    AdvTweenPlayerCallback* _callbackComplete;
    bool _isColorValueTween;
    int32_t _loopsDone;
    String* _tweenName;
    bool _isPlaying;
    AdvGraphicObject* _graphicObject;
    AdvTweenPlayerList* _superseded;

    // The messages the library sends back.
    static constexpr const char* kCompleteMessage = "OnTweenComplete";
    static constexpr const char* kColorUpdateMessage = "OnColorUpdate";

    void Init(TweenerData* data, AdvTweenPlayerCallback* callback, float pixelsToUnits, float skipSpeed);
    void Play();
    bool IsEndlessLoop() { return _data != nullptr && _data->IsEndlessLoop(); }
    bool get_IsPlaying() { return _isPlaying; }
    bool get_IsAddType();
    TweenerData* get_Data() { return _data; }
    TweenArgTable* get_Arguments() { return _arguments; }
    AdvTweenPlayerList* get_Superseded() { return _superseded; }
    // Stops this player's library tween and destroys the player.
    void Cancel();
    void Write(BinaryWriter* writer);
    // A tween restored from a save: read, set up without a callback, played.
    void Read(BinaryReader* reader, float pixelsToUnits);

    // ---- Messages ----
    void OnTweenComplete(AdvTweenPlayer* player);
    void OnColorUpdate(RovedEngine::Color color);
    void OnDestroy();

    // The colour a colour tween ends at: the colour argument whole, else the
    // current colour with the channels the arguments give; the alpha argument last.
    static RovedEngine::Color GetTargetColor(TweenArgTable* arguments, RovedEngine::Color current);

    static void Describe(ri2var::ClassBuilder<AdvTweenPlayer>& c);

private:
    void ScaleArguments(float pixelsToUnits, float skipSpeed);
    void SetUpColorValueTween();
};
} // namespace Zurad
