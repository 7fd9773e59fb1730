#pragma once

// Motions animate model parameters over time (Marot2DClock milliseconds). A
// motion fades in and out with its weight; Marot2DMotionFile plays the tracks of
// a text motion file; Marot2DMotionQueue plays motions on a model: starting one
// fades out those already running, each frame every queued motion blends its
// values into the parameters, and finished motions leave the queue.
//
// A motion file is lines of bytes ending at LF or CR: "# comment",
// "$fps=N", "$fadein=MS", "$fadeout=MS", "$fadein:ID=MS", "$fadeout:ID=MS", and
// track lines "ID=v0,v1,..." (one value per frame). A track without values is
// left out with a log line: it could never play.

#include "Game/Marot2DCore/Marot2DLibrary.h"
#include "Game/Marot2DCore/Model.h"

namespace Marot2D
{
struct Marot2DMotionQueueEntry;

struct Marot2DMotionBase : System::Object
{
    int32_t _fadeInMsec;
    int32_t _fadeOutMsec;
    float _weight;

    void Ctor();
    void SetFadeIn(int32_t milliseconds) { _fadeInMsec = milliseconds; }
    void SetFadeOut(int32_t milliseconds) { _fadeOutMsec = milliseconds; }
    int32_t GetFadeIn() { return _fadeInMsec; }
    int32_t GetFadeOut() { return _fadeOutMsec; }
    void SetWeight(float weight) { _weight = weight; }
    float GetWeight() { return _weight; }
    // One step of a queue entry: times set on its first step, then the motion's
    // parameter step with the faded weight; finished once its end time passed.
    void UpdateParam(Marot2DModelBase* model, Marot2DMotionQueueEntry* entry);

    // Virtual: milliseconds (-1: no end); the motion's own parameter step.
    int32_t GetDurationMSec();
    void UpdateParamExe(Marot2DModelBase* model, int64_t timeMSec, float weight, Marot2DMotionQueueEntry* entry);

    // The fade-in and fade-out factors of an entry at a time, for fade times in ms.
    static float FadeInFactor(int32_t fadeIn, Marot2DMotionQueueEntry* entry, int64_t timeMSec);
    static float FadeOutFactor(int32_t fadeOut, Marot2DMotionQueueEntry* entry, int64_t timeMSec);

    static void Describe(ri2var::ClassBuilder<Marot2DMotionBase>& c);
};

struct Marot2DMotionQueueEntry : System::Object
{
    static inline int32_t s_SerialCounter;

    Marot2DMotionBase* _motion;
    bool _available;
    bool _finished;
    int64_t _startTimeMSec;
    int64_t _fadeInStartTimeMSec;
    int64_t _endTimeMSec;
    int32_t _serial;

    void Ctor(Marot2DMotionBase* motion);
    // Ends the motion fadeOut ms from now, unless it already ends sooner.
    void StartFadeout(int32_t fadeOut);
    bool IsFinished() { return _finished; }

    static void Describe(ri2var::ClassBuilder<Marot2DMotionQueueEntry>& c);
};

struct Marot2DMotionQueue : System::Object
{
    List<Marot2DMotionQueueEntry*>* _entries;
    bool _debug;

    void Ctor();
    // The new entry's serial number, or -1 for a null motion (after the fade-outs).
    int32_t StartMotion(Marot2DMotionBase* motion);
    // Whether any entry was stepped.
    bool UpdateParam(Marot2DModelBase* model);
    bool IsFinished();
    void StopAllMotions() { _entries->Clear(); }
    void SetDebug(bool debug) { _debug = debug; }

    static void Describe(ri2var::ClassBuilder<Marot2DMotionQueue>& c);
};

struct Marot2DMotionTrack : System::Object
{
    static constexpr int32_t kParameter = 0;
    static constexpr int32_t kVisibility = 1;
    static constexpr int32_t kLayoutX = 100;
    static constexpr int32_t kLayoutY = 101;
    static constexpr int32_t kLayoutAnchorX = 102;
    static constexpr int32_t kLayoutAnchorY = 103;
    static constexpr int32_t kLayoutScaleX = 104;
    static constexpr int32_t kLayoutScaleY = 105;

    String* _paramIdStr;
    ParamID* _paramId;
    FloatArray* _values;
    int32_t _kind;
    int32_t _fadeInMsec;  // -1: the motion's
    int32_t _fadeOutMsec; // -1: the motion's

    void Ctor(String* id, int32_t kind, FloatArray* values);
    static void Describe(ri2var::ClassBuilder<Marot2DMotionTrack>& c);
};

struct Marot2DMotionFile : Marot2DMotionBase
{
    static inline int32_t s_SerialCounter;

    List<Marot2DMotionTrack*>* _tracks;
    float _fps;
    int32_t _maxLength;
    int32_t _durationMSec;
    bool _loop;
    int32_t _serial;
    float _lastWeight;

    void Ctor();
    static Marot2DMotionFile* Load(ByteArray* bytes);
    void SetParamFadeIn(String* id, int32_t milliseconds);
    void SetParamFadeOut(String* id, int32_t milliseconds);
    void SetLoop(bool loop) { _loop = loop; }
    bool IsLoop() { return _loop; }
    float GetFps() { return _fps; }
    int32_t GetFrameCount() { return _maxLength; }
    int32_t GetDurationMSec() { return _loop ? -1 : _durationMSec; }
    void UpdateParamExe(Marot2DModelBase* model, int64_t timeMSec, float weight, Marot2DMotionQueueEntry* entry);

    static void Describe(ri2var::ClassBuilder<Marot2DMotionFile>& c);

private:
    Marot2DMotionTrack* FindTrack(String* id);
};
} // namespace Marot2D
