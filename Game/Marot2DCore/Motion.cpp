/*
 * Parses motion files and plays motions on a model through a queue. Load turns the text into
 * tracks holding one value per frame. StartMotion fades out what is queued and appends an entry,
 * which carries the times of that one playback, while the motion carries the settings. Each frame
 * the queue's UpdateParam steps its entries in list order: the motion base stamps the times, works
 * out the weight and calls UpdateParamExe, which blends the tracks into the model's current
 * parameter values. A newer motion therefore blends over the result of older ones, which gives the
 * cross-fade.
 */
#include "Game/Marot2DCore/Motion.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace ri2var;

namespace Marot2D
{
// ---- Motion base ----

void Marot2DMotionBase::Ctor()
{
    _fadeInMsec = 1000;
    _fadeOutMsec = 1000;
    _weight = 1.0f;
}

float Marot2DMotionBase::FadeInFactor(int32_t fadeIn, Marot2DMotionQueueEntry* entry, int64_t timeMSec)
{
    // No fade means full strength at once, and it keeps the division below from a zero divisor.
    // With a fade of 1000 ms begun 250 ms ago, the curve is taken at 0.25.
    if (fadeIn == 0)
        return 1.0f;
    return Marot2DMath::FadeCurve(float(timeMSec - entry->_fadeInStartTimeMSec) / float(fadeIn));
}

float Marot2DMotionBase::FadeOutFactor(int32_t fadeOut, Marot2DMotionQueueEntry* entry, int64_t timeMSec)
{
    // A negative end time means that no end is known yet, so there is nothing to fade towards.
    // Otherwise the time left is measured: 300 ms before the end, a fade of 1000 ms takes the
    // curve at 0.3, and at the end itself at 0.
    if (fadeOut == 0 || entry->_endTimeMSec < 0)
        return 1.0f;
    return Marot2DMath::FadeCurve(float(entry->_endTimeMSec - timeMSec) / float(fadeOut));
}

void Marot2DMotionBase::UpdateParam(Marot2DModelBase* model, Marot2DMotionQueueEntry* entry)
{
    if (!entry->_available || entry->_finished)
        return;
    const int64_t now = Marot2DClock::GetTimeMSec();
    // The clock starts at the first step, not when the motion was queued, so a delay between the
    // two skips no frames and no part of the fade-in.
    if (entry->_startTimeMSec < 0)
    {
        entry->_startTimeMSec = now;
        entry->_fadeInStartTimeMSec = now;
        const int32_t duration = CallVirtual<&Marot2DMotionBase::GetDurationMSec>(this);
        // An end already set by StartFadeout before the first step is kept. Otherwise a start of
        // 5000 and a duration of 2000 give 7000, and a duration of 0 or less leaves the end open.
        if (entry->_endTimeMSec < 0)
            entry->_endTimeMSec = duration <= 0 ? -1 : entry->_startTimeMSec + duration;
    }
    const float weight = _weight * FadeInFactor(_fadeInMsec, entry, now) * FadeOutFactor(_fadeOutMsec, entry, now);
    CallVirtual<&Marot2DMotionBase::UpdateParamExe>(this, model, now, weight, entry);
    // Tested after the values are applied, so the step that passes the end still writes its
    // parameters, at the weight of the faded-out curve. UpdateParamExe may have finished the entry
    // already.
    if (entry->_endTimeMSec > 0 && entry->_endTimeMSec < now)
        entry->_finished = true;
}

int32_t Marot2DMotionBase::GetDurationMSec()
{
    // Meaning no known duration: UpdateParam then leaves the end open until StartFadeout sets one.
    return -1;
}

void Marot2DMotionBase::UpdateParamExe(Marot2DModelBase*, int64_t, float, Marot2DMotionQueueEntry*)
{
    // A motion class has to override this; UpdateParam calls it at every step, and this body just
    // raises.
    RaiseMissingImplementation(this, MethodOf<&Marot2DMotionBase::UpdateParamExe>());
}

void Marot2DMotionBase::Describe(ClassBuilder<Marot2DMotionBase>& c)
{
    using Self = Marot2DMotionBase;
    c.Name("Marot2D", "Marot2DMotionBase")
        .Abstract()
        .RI2VAR_FIELD(_fadeInMsec, kFieldPrivate)
        .RI2VAR_FIELD(_fadeOutMsec, kFieldPrivate)
        .RI2VAR_FIELD(_weight, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(SetFadeIn)
        .RI2VAR_METHOD(SetFadeOut)
        .RI2VAR_METHOD(GetFadeIn)
        .RI2VAR_METHOD(GetFadeOut)
        .RI2VAR_METHOD(SetWeight)
        .RI2VAR_METHOD(GetWeight)
        .RI2VAR_METHOD(UpdateParam)
        .RI2VAR_VIRTUAL(GetDurationMSec)
        .RI2VAR_VIRTUAL(UpdateParamExe);
}

// ---- Queue ----

void Marot2DMotionQueueEntry::Ctor(Marot2DMotionBase* motion)
{
    // The three times of -1 mean not started and no end, which UpdateParam and StartFadeout test
    // by sign. The serial is unique per entry, so playing one motion twice gives two numbers.
    _motion = motion;
    _available = true;
    _startTimeMSec = -1;
    _fadeInStartTimeMSec = -1;
    _endTimeMSec = -1;
    _serial = s_SerialCounter++;
}

void Marot2DMotionQueueEntry::StartFadeout(int32_t fadeOut)
{
    const int64_t end = Marot2DClock::GetTimeMSec() + fadeOut;
    // The end only ever moves forward in time towards now. With an end at 5000, a fade of 1000
    // requested at 3000 moves it to 4000; requested at 4500 it would give 5500, so 5000 stays.
    if (_endTimeMSec < 0 || end < _endTimeMSec)
        _endTimeMSec = end;
}

void Marot2DMotionQueueEntry::Describe(ClassBuilder<Marot2DMotionQueueEntry>& c)
{
    using Self = Marot2DMotionQueueEntry;
    c.Name("Marot2D", "Marot2DMotionQueueEntry")
        .RI2VAR_STATIC_FIELD(s_SerialCounter, kFieldPrivate)
        .RI2VAR_FIELD(_motion, kFieldPrivate)
        .RI2VAR_FIELD(_available, kFieldPrivate)
        .RI2VAR_FIELD(_finished, kFieldPrivate)
        .RI2VAR_FIELD(_startTimeMSec, kFieldPrivate)
        .RI2VAR_FIELD(_fadeInStartTimeMSec, kFieldPrivate)
        .RI2VAR_FIELD(_endTimeMSec, kFieldPrivate)
        .RI2VAR_FIELD(_serial, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(StartFadeout)
        .RI2VAR_METHOD(IsFinished);
}

void Marot2DMotionQueue::Ctor()
{
    _entries = New<List<Marot2DMotionQueueEntry*>>();
}

int32_t Marot2DMotionQueue::StartMotion(Marot2DMotionBase* motion)
{
    for (Marot2DMotionQueueEntry* entry : *_entries)
    {
        if (entry == nullptr || entry->_motion == nullptr)
            continue;
        // Each old entry fades by its own motion's fade-out time, not by that of the new motion.
        // It stays queued and keeps being stepped until UpdateParam finds it finished.
        entry->StartFadeout(entry->_motion->GetFadeOut());
        if (_debug)
            Marot2DLog::Print(Vocabulary::kMotionFadeOutLog, _entries->get_Count(), entry->_serial);
    }
    // Starting null is thus a way to fade out everything; no entry is added, and -1 is no entry's
    // serial.
    if (motion == nullptr)
        return -1;
    auto* entry = New<Marot2DMotionQueueEntry>(motion);
    _entries->Add(entry);
    if (_debug)
        Marot2DLog::Print(Vocabulary::kMotionStartLog, entry->_serial);
    return entry->_serial;
}

bool Marot2DMotionQueue::UpdateParam(Marot2DModelBase* model)
{
    bool stepped = false;
    try
    {
        // The index moves on only past an entry that stays. RemoveAt shifts the next entry into
        // place i, so advancing after a removal would skip it for this frame.
        for (int32_t i = 0; i < _entries->get_Count();)
        {
            Marot2DMotionQueueEntry* entry = _entries->get_Item(i);
            if (entry == nullptr || entry->_motion == nullptr)
            {
                _entries->RemoveAt(i);
                continue;
            }
            entry->_motion->UpdateParam(model, entry);
            // Set before the finished test, so the frame in which the last motion ends still
            // reports that parameters were written.
            stepped = true;
            if (!entry->IsFinished())
            {
                ++i;
                continue;
            }
            _entries->RemoveAt(i);
            if (_debug)
                Marot2DLog::Print(Vocabulary::kMotionRemoveLog, entry->_serial);
        }
    }
    catch (const Ri2VarExceptionWrapper& wrapper)
    {
        // An exception from a motion ends this frame's pass: the entries behind it are not
        // stepped, and the failing one stays queued. The result is true because parameters may
        // have been written before the failure.
        Marot2DLog::Print(Vocabulary::kMotionStepFailed, wrapper.GetException()->get_Message());
        return true;
    }
    return stepped;
}

bool Marot2DMotionQueue::IsFinished()
{
    // Not a pure query: entries without a motion are dropped on the way. An empty queue counts as
    // finished, and so does one whose remaining entries are all finished but not yet removed.
    for (int32_t i = 0; i < _entries->get_Count();)
    {
        Marot2DMotionQueueEntry* entry = _entries->get_Item(i);
        if (entry == nullptr || entry->_motion == nullptr)
        {
            _entries->RemoveAt(i);
            continue;
        }
        if (!entry->IsFinished())
            return false;
        ++i;
    }
    return true;
}

void Marot2DMotionQueue::Describe(ClassBuilder<Marot2DMotionQueue>& c)
{
    using Self = Marot2DMotionQueue;
    c.Name("Marot2D", "Marot2DMotionQueue")
        .RI2VAR_FIELD(_entries, kFieldPrivate)
        .RI2VAR_FIELD(_debug, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(StartMotion)
        .RI2VAR_METHOD(UpdateParam)
        .RI2VAR_METHOD(IsFinished)
        .RI2VAR_METHOD(StopAllMotions)
        .RI2VAR_METHOD(SetDebug);
}

// ---- Tracks ----

void Marot2DMotionTrack::Ctor(String* id, int32_t kind, FloatArray* values)
{
    _paramIdStr = id;
    // The string serves FindTrack, which compares text, and the ParamID serves the lookup in the
    // model context.
    _paramId = ParamID::GetInstance(id);
    _kind = kind;
    _values = values;
    // Negative means no fade of its own, so the track follows the motion's.
    _fadeInMsec = -1;
    _fadeOutMsec = -1;
}

void Marot2DMotionTrack::Describe(ClassBuilder<Marot2DMotionTrack>& c)
{
    using Self = Marot2DMotionTrack;
    c.Name("Marot2D", "Marot2DMotionTrack")
        .RI2VAR_FIELD(_paramIdStr)
        .RI2VAR_FIELD(_paramId)
        .RI2VAR_FIELD(_values)
        .RI2VAR_FIELD(_kind)
        .RI2VAR_FIELD(_fadeInMsec)
        .RI2VAR_FIELD(_fadeOutMsec)
        .Constructor<&Self::Ctor>();
}

// ---- Motion file: parsing ----

namespace
{
bool IsLineEnd(uint8_t b)
{
    // Either byte ends a line. Of a pair, the second is left over and skipped by Load as a byte
    // that starts nothing.
    return b == '\n' || b == '\r';
}

bool IsSeparator(uint8_t b)
{
    return b == ' ' || b == '\t' || b == ',';
}

bool StartsTrack(uint8_t b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
}

// The motion file's bytes and the reader's position.
class MotionText
{
public:
    // Keeps a raw pointer into the array instead of a copy, so the array has to outlive this
    // object and every view taken from it.
    explicit MotionText(ByteArray* bytes) : m_Bytes(bytes), m_Data(bytes->Data()), m_Size(int32_t(bytes->Length())) {}

    int32_t Size() const { return m_Size; }
    uint8_t At(int32_t i) const { return m_Data[i]; }

    int32_t LineEnd(int32_t from) const
    {
        // A last line without a line end stops at the size of the text.
        while (from < m_Size && !IsLineEnd(m_Data[from]))
            ++from;
        return from;
    }

    // The first '=' in [from, end), or -1.
    int32_t FindEquals(int32_t from, int32_t end) const
    {
        const void* found = std::memchr(m_Data + from, '=', size_t(end - from));
        return found != nullptr ? int32_t(static_cast<const uint8_t*>(found) - m_Data) : -1;
    }

    std::string_view View(int32_t from, int32_t end) const
    {
        // Points into the file's bytes and allocates nothing, which suits comparing keys; Text
        // makes a runtime string for what is kept.
        return std::string_view(reinterpret_cast<const char*>(m_Data + from), size_t(end - from));
    }

    String* Text(int32_t from, int32_t end) const
    {
        return StringNewWithLength(reinterpret_cast<const char*>(m_Data + from), size_t(end - from));
    }

    // The numbers of [from, end) separated by blanks and commas, read until a
    // token that is not a number (then false).
    bool ReadNumbers(int32_t from, int32_t end, List<float>* values, IntArray* position) const
    {
        int32_t i = from;
        for (;;)
        {
            while (i < end && IsSeparator(m_Data[i]))
                ++i;
            if (i >= end)
                return true;
            const double value = Marot2DText::ParseNumber(m_Bytes, end, i, position);
            // An unmoved position means that no number was found at i; without this test the loop
            // would never advance. For "1, 2 x" the values 1 and 2 are added and the result is
            // false. Numbers are appended, so the caller clears the list first.
            if ((*position)[0] == i)
                return false;
            values->Add(float(value));
            i = (*position)[0];
        }
    }

private:
    ByteArray* m_Bytes;
    const uint8_t* m_Data;
    int32_t m_Size;
};

int32_t TrackKind(std::string_view key, String*& id, const MotionText& text, int32_t keyStart, int32_t keyEnd)
{
    const std::string_view visibility = Vocabulary::kVisibilityPrefix;
    const std::string_view layout = Vocabulary::kLayoutPrefix;
    // Set before any return, so each kind comes with an identifier. A visibility key keeps its
    // prefix in it, while a layout key is replaced below by the part after the prefix.
    id = text.Text(keyStart, keyEnd);
    if (key.starts_with(visibility))
        return Marot2DMotionTrack::kVisibility;
    if (!key.starts_with(layout))
        return Marot2DMotionTrack::kParameter;
    const std::string_view rest = key.substr(layout.size());
    id = text.Text(keyStart + int32_t(layout.size()), keyEnd);
    // Picked by the index of the matching name, so this table and kLayoutNames must agree in order
    // and length. The first name that the rest starts with wins.
    constexpr int32_t kKinds[] = {Marot2DMotionTrack::kLayoutAnchorX, Marot2DMotionTrack::kLayoutAnchorY,
                                  Marot2DMotionTrack::kLayoutScaleX,  Marot2DMotionTrack::kLayoutScaleY,
                                  Marot2DMotionTrack::kLayoutX,       Marot2DMotionTrack::kLayoutY};
    for (size_t k = 0; k < Vocabulary::kLayoutNames.size(); ++k)
        if (rest.starts_with(Vocabulary::kLayoutNames[k]))
            return kKinds[k];
    // A layout key with an unlisted name becomes an ordinary parameter, under the name without the
    // prefix.
    return Marot2DMotionTrack::kParameter;
}
} // namespace

Marot2DMotionFile* Marot2DMotionFile::Load(ByteArray* bytes)
{
    auto* motion = New<Marot2DMotionFile>();
    const MotionText text(bytes);
    auto* values = New<List<float>>();
    IntArray* position = NewArray<int32_t>(1);
    // Fades for single tracks are gathered first and applied after the scan, because such a
    // setting may stand above the track it names.
    auto* trackFadeIns = New<Dictionary<String*, int32_t>>();
    auto* trackFadeOuts = New<Dictionary<String*, int32_t>>();
    for (int32_t i = 0; i < text.Size();)
    {
        const uint8_t b = text.At(i);
        // The first byte decides what a line is: '#' a comment, '$' a setting, a letter or
        // underscore a track. Anything else is passed over one byte at a time, so leading blanks
        // do no harm.
        if (b != '#' && b != '$' && !StartsTrack(b))
        {
            ++i; // a line end, or a byte before the line's first word
            continue;
        }
        const int32_t end = text.LineEnd(i);
        const int32_t equals = text.FindEquals(i, end);
        // Stopping at the line end is enough, since the next round skips that byte.
        if (equals < 0 || b == '#')
        {
            i = end;
            continue;
        }
        values->Clear();
        if (b == '$')
        {
            text.ReadNumbers(equals + 1, end, values, position);
            // The last number on the line counts, so 30 followed by 60 gives 60. A line without
            // one gives -1, which the frame rate and the motion's fades ignore and which a track
            // stores as no fade of its own.
            const float value = values->get_Count() > 0 ? values->get_Item(values->get_Count() - 1) : -1.0f;
            const std::string_view key = text.View(i + 1, equals);
            const size_t colon = key.rfind(':');
            if (key == Vocabulary::kFpsKey)
            {
                // Both bounds are excluded: 6 and 120 are taken, 5 and 121 leave the constructor's
                // 30. The rate therefore stays positive, which the duration's division relies on.
                if (5.0f < value && value < 121.0f)
                    motion->_fps = value;
            }
            else if (key == Vocabulary::kFadeInKey || key == Vocabulary::kFadeOutKey)
            {
                if (value >= 0.0f)
                    (key == Vocabulary::kFadeInKey ? motion->_fadeInMsec : motion->_fadeOutMsec) =
                        TruncateToInt32(value);
            }
            else if (colon != std::string_view::npos && (key.substr(0, colon) == Vocabulary::kFadeInKey ||
                                                         key.substr(0, colon) == Vocabulary::kFadeOutKey))
            {
                auto* table = key.substr(0, colon) == Vocabulary::kFadeInKey ? trackFadeIns : trackFadeOuts;
                // The key begins one byte after the '$' and the name one byte after the colon.
                // With i = 100 and the colon at 6 in the key, the name starts at byte 108.
                table->Add(text.Text(i + 1 + int32_t(colon) + 1, equals), TruncateToInt32(value));
            }
            i = end;
            continue;
        }
        String* id = nullptr;
        const int32_t kind = TrackKind(text.View(i, equals), id, text, i, equals);
        // A token that is no number ends the track there with a log line; the values before it are
        // kept.
        if (!text.ReadNumbers(equals + 1, end, values, position))
            Marot2DLog::Print(Vocabulary::kMotionValueNotANumber, id);
        // An empty track is dropped because playing clamps to the last value, which would be index
        // -1.
        if (values->get_Count() == 0)
            Marot2DLog::Print(Vocabulary::kMotionTrackEmpty, id);
        else
        {
            motion->_tracks->Add(New<Marot2DMotionTrack>(id, kind, values->ToArray()));
            motion->_maxLength = std::max(motion->_maxLength, values->get_Count());
        }
        i = end;
    }
    // Computed after the scan, as the frame rate may be given below the tracks. The longest track
    // counts: 90 values at 30 frames per second last 3000 ms.
    motion->_durationMSec = int32_t(float(motion->_maxLength) * 1000.0f / motion->_fps);
    trackFadeIns->ForEach([&](String* id, int32_t milliseconds) { motion->SetParamFadeIn(id, milliseconds); });
    trackFadeOuts->ForEach([&](String* id, int32_t milliseconds) { motion->SetParamFadeOut(id, milliseconds); });
    return motion;
}

// ---- Motion file: playing ----

void Marot2DMotionFile::Ctor()
{
    // The base's constructor sets the default fades and the weight of 1, which a file without fade
    // settings keeps.
    Marot2DMotionBase::Ctor();
    _tracks = New<List<Marot2DMotionTrack*>>();
    _fps = 30.0f;
    _durationMSec = -1;
    _serial = s_SerialCounter++;
}

Marot2DMotionTrack* Marot2DMotionFile::FindTrack(String* id)
{
    // The first match wins, so if an identifier occurs twice, the later track keeps its own fades.
    // With no match the two setters do nothing.
    for (Marot2DMotionTrack* track : *_tracks)
        if (String::op_Equality(track->_paramIdStr, id))
            return track;
    return nullptr;
}

void Marot2DMotionFile::SetParamFadeIn(String* id, int32_t milliseconds)
{
    if (Marot2DMotionTrack* track = FindTrack(id))
        track->_fadeInMsec = milliseconds;
}

void Marot2DMotionFile::SetParamFadeOut(String* id, int32_t milliseconds)
{
    if (Marot2DMotionTrack* track = FindTrack(id))
        track->_fadeOutMsec = milliseconds;
}

void Marot2DMotionFile::UpdateParamExe(Marot2DModelBase* model, int64_t timeMSec, float weight,
                                       Marot2DMotionQueueEntry* entry)
{
    // The weight passed in already contains these two factors multiplied together. They are needed
    // apart for a track that overrides just one of them.
    const float fadeIn = FadeInFactor(_fadeInMsec, entry, timeMSec);
    const float fadeOut = FadeOutFactor(_fadeOutMsec, entry, timeMSec);
    // At 30 frames per second, 1250 ms after the start is position 37.5: frame 37 and a fraction
    // of 0.5.
    const float position = _fps * float(timeMSec - entry->_startTimeMSec) / 1000.0f;
    const auto frame = int32_t(position);
    const float fraction = position - float(frame);
    Marot2DModelContext* context = model->get_ModelContext();
    for (Marot2DMotionTrack* track : *_tracks)
    {
        FloatArray& values = *track->_values;
        const int32_t last = int32_t(values.Length()) - 1;
        // A track shorter than the motion holds its last value: with 10 values, frame 37 reads
        // index 9 for both ends.
        const float a = values[std::min(frame, last)];
        const float b = values[std::min(frame + 1, last)];
        if (track->_kind == Marot2DMotionTrack::kVisibility)
        {
            // Visibility is a switch: it takes the frame's value as it is, with no interpolation,
            // weight or fade.
            model->SetParameter(context->GetParamIndex(track->_paramId), a);
            continue;
        }
        // Kinds from kLayoutX upwards write no parameter here.
        if (track->_kind >= Marot2DMotionTrack::kLayoutX)
            continue;
        // A parameter the model lacks is created by this call, with a range of a million either
        // way, so the jump test below hardly ever applies to it.
        const int32_t index = context->GetParamIndex(track->_paramId);
        // For a range of -30 to 30 the limit is 24. Going from 0 to 20, a fraction of 0.5 gives
        // 10; going from 0 to 30 stays at 0 until the next frame is reached.
        const float range = 0.4f * (context->GetParamMax(index) - context->GetParamMin(index));
        // No interpolation across a jump of more than 40 % of the range.
        const float target = b - a > range || a - b > range ? a : a + fraction * (b - a);
        // The current value includes what earlier entries wrote in this frame. From 10 towards a
        // target of 20, a weight of 0.3 gives 13, and a weight of 0 changes nothing.
        const float old = context->GetParamFloat(index);
        float value;
        if (track->_fadeInMsec < 0 && track->_fadeOutMsec < 0)
            value = old + (target - old) * weight;
        else
        {
            // A fade of the track replaces the motion's on that side, and the other side falls
            // back to the motion's. The product uses _weight, not the weight passed in, which
            // would count the motion's fades a second time.
            const float trackIn = track->_fadeInMsec < 0 ? fadeIn : FadeInFactor(track->_fadeInMsec, entry, timeMSec);
            const float trackOut =
                track->_fadeOutMsec < 0 ? fadeOut : FadeOutFactor(track->_fadeOutMsec, entry, timeMSec);
            value = old + (target - old) * trackOut * trackIn * _weight;
        }
        model->SetParameter(index, value);
    }
    // With 90 values the last frame is 89, so this holds from 3000 ms on at 30 frames per second.
    // A looping motion starts again from frame 0 at this moment, fade-in included, while its end
    // time is untouched; any other is finished, and the queue removes it in the same pass.
    if (frame >= _maxLength)
    {
        if (_loop)
        {
            entry->_startTimeMSec = timeMSec;
            entry->_fadeInStartTimeMSec = timeMSec;
        }
        else
            entry->_finished = true;
    }
    _lastWeight = _weight;
}

void Marot2DMotionFile::Describe(ClassBuilder<Marot2DMotionFile>& c)
{
    using Self = Marot2DMotionFile;
    c.Name("Marot2D", "Marot2DMotionFile")
        .Parent<Marot2DMotionBase>()
        .RI2VAR_STATIC_FIELD(s_SerialCounter, kFieldPrivate)
        .RI2VAR_FIELD(_tracks, kFieldPrivate)
        .RI2VAR_FIELD(_fps, kFieldPrivate)
        .RI2VAR_FIELD(_maxLength, kFieldPrivate)
        .RI2VAR_FIELD(_durationMSec, kFieldPrivate)
        .RI2VAR_FIELD(_loop, kFieldPrivate)
        .RI2VAR_FIELD(_serial, kFieldPrivate)
        .RI2VAR_FIELD(_lastWeight, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(Load)
        .RI2VAR_METHOD(SetParamFadeIn)
        .RI2VAR_METHOD(SetParamFadeOut)
        .RI2VAR_METHOD(SetLoop)
        .RI2VAR_METHOD(IsLoop)
        .RI2VAR_METHOD(GetFps)
        .RI2VAR_METHOD(GetFrameCount)
        .RI2VAR_OVERRIDE(GetDurationMSec)
        .RI2VAR_OVERRIDE(UpdateParamExe);
}
} // namespace Marot2D
