/*
 * Implements the runtime's shared services: formatted log lines, the one-time banner, the last
 * error code, the clock, angle and fade math, random numbers and byte-level number reading. Their
 * state is static and process-wide. The stopwatch and the random generator are created on first
 * use, so a time source or seed installed before then takes effect from the first query.
 */
#include "Game/Marot2DCore/Marot2DLibrary.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Managed/Engine/BaseClasses/Time.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"

#include <cmath>

using namespace ri2var;

namespace Marot2D
{
// ---- Log ----

void Marot2DLog::Print(String* format, ObjectArray* arguments)
{
    RovedEngine::MonoBehaviour::print(reinterpret_cast<System::Object*>(String::Format(format, arguments)));
}

void Marot2DLog::PrintLine(String* format, ObjectArray* arguments)
{
    // The line end joins the format before formatting, so a brace in it would be read as part of
    // an item.
    Print(String::Concat(format, Str(Vocabulary::kLineEnd)), arguments);
}

// Print also exists as a template, so the managed one is picked by its signature.
void Marot2DLog::Describe(ClassBuilder<Marot2DLog>& c)
{
    c.Name("Marot2D", "Marot2DLog")
        .Method<Overload<Marot2DLog, void(String*, ObjectArray*)>(&Marot2DLog::Print)>("Print")
        .Method<&Marot2DLog::PrintLine>("PrintLine");
}

// ---- Library ----

void Marot2DLibrary::Init()
{
    if (!s_FirstInit)
        return;
    // Cleared before the banner is written, so a call during the print, or after a print that
    // raised, returns at once.
    s_FirstInit = false;
    Marot2DLog::Print(Vocabulary::kBannerFormat, Str(Vocabulary::kProductName), GetVersion(), Str(""));
}

String* Marot2DLibrary::GetVersion()
{
    return Str(Vocabulary::kVersion);
}

int32_t Marot2DLibrary::GetError()
{
    // Only the latest code is held. After SetError(4000) the first call gives 4000 and the next
    // gives 0.
    const int32_t code = s_LastError;
    s_LastError = 0;
    return code;
}

void Marot2DLibrary::Describe(ClassBuilder<Marot2DLibrary>& c)
{
    using Self = Marot2DLibrary;
    c.Name("Marot2D", "Marot2DLibrary")
        .RI2VAR_STATIC_FIELD(s_FirstInit, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_LastError, kFieldPrivate)
        .RI2VAR_METHOD(Init)
        .RI2VAR_METHOD(GetVersion)
        .RI2VAR_METHOD(SetError)
        .RI2VAR_METHOD(GetError)
        .RI2VAR_METHOD(GetClippingMaskBufferSize);
}

// ---- Clock ----

int64_t Marot2DClock::GetTimeMSec()
{
    // The source is looked up on every call, so a change shows at the next query. Sources need not
    // share a zero point, so times taken before and after a change should not be subtracted.
    if (s_Source != nullptr)
        return s_Source->Invoke();
    if (s_Stopwatch == nullptr)
        s_Stopwatch = System::Diagnostics::Stopwatch::StartNew();
    return s_Stopwatch->get_ElapsedMilliseconds();
}

int64_t Marot2DClock::GameTimeMSec()
{
    // The float seconds are widened before the multiplication, and the cast drops the fraction:
    // 0.0625 s is 62.5 ms and gives 62.
    return int64_t(double(RovedEngine::Time::get_time()) * 1000.0);
}

void Marot2DClock::UseGameTime()
{
    SetTimeSource(MakeDelegate<Marot2DTimeSource, &Marot2DClock::GameTimeMSec>());
}

void Marot2DClock::Describe(ClassBuilder<Marot2DClock>& c)
{
    using Self = Marot2DClock;
    c.Name("Marot2D", "Marot2DClock")
        .RI2VAR_STATIC_FIELD(s_Stopwatch, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Source, kFieldPrivate)
        .RI2VAR_METHOD(GetTimeMSec)
        .RI2VAR_METHOD(SetTimeSource)
        .RI2VAR_METHOD(UseGameTime)
        .RI2VAR_METHOD(GameTimeMSec);
}

// ---- Math ----

float Marot2DMath::FadeCurve(float x)
{
    // For x = 0.25 the cosine of pi/4 is about 0.7071, which gives about 0.146; x = 0.5 gives 0.5.
    // NaN passes both tests and stays NaN.
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    const float angle = kPiF * x;
    return float(0.5 - std::cos(double(angle)) * 0.5);
}

double Marot2DMath::DifferenceOfAngles(double a, double b)
{
    // Adds or takes away whole turns: for a = 3 and b = -3 the difference 6 becomes about -0.283.
    // Exactly pi or -pi is left as it is.
    double r = a - b;
    while (r < -kPi)
        r += kTwoPi;
    while (r > kPi)
        r -= kTwoPi;
    return r;
}

// Element 0 is x and element 1 is y. Only the direction counts, so the vectors need not have unit
// length.
double Marot2DMath::AngleDifference(FloatArray* a, FloatArray* b)
{
    return DifferenceOfAngles(std::atan2(double((*a)[1]), double((*a)[0])),
                              std::atan2(double((*b)[1]), double((*b)[0])));
}

double Marot2DMath::NextRandom()
{
    if (s_Random == nullptr)
        s_Random = New<System::Random>();
    return s_Random->NextDouble();
}

void Marot2DMath::SetRandomSeed(int32_t seed)
{
    // Setting the same seed again starts the same sequence from its beginning.
    s_Random = New<System::Random>(seed);
}

void Marot2DMath::Describe(ClassBuilder<Marot2DMath>& c)
{
    using Self = Marot2DMath;
    c.Name("Marot2D", "Marot2DMath")
        .RI2VAR_STATIC_FIELD(s_Random, kFieldPrivate)
        .RI2VAR_METHOD(FadeCurve)
        .RI2VAR_METHOD(AngleDifference)
        .RI2VAR_METHOD(DifferenceOfAngles)
        .RI2VAR_METHOD(NextRandom)
        .RI2VAR_METHOD(SetRandomSeed);
}

// ---- Text ----

bool Marot2DText::StartsWith(ByteArray* bytes, int32_t index, String* text)
{
    const int32_t n = text->get_Length();
    // The sum is taken in 64 bits so that a large index cannot overflow. With 10 bytes and a text
    // of 4, index 5 passes (9 < 10) and index 6 does not.
    if (int64_t(index) + n >= int64_t(bytes->Length()))
        return false;
    // Compares each byte with one UTF-16 unit without decoding, so a character above 0xFF never
    // matches.
    for (int32_t i = 0; i < n; ++i)
        if ((*bytes)[index + i] != text->Chars()[i])
            return false;
    return true;
}

double Marot2DText::ParseNumber(ByteArray* bytes, int32_t end, int32_t position, IntArray* out)
{
    // This byte is read before any test against end, so position must lie inside the array. For
    // "-3.25," from position 0 the value is -3.25 and out[0] is 5, the comma. Without digits the
    // value is zero.
    const bool negative = (*bytes)[position] == '-';
    int32_t i = negative ? position + 1 : position;
    double value = 0.0;
    for (; i < end; ++i)
    {
        const uint8_t b = (*bytes)[i];
        if (b >= '0' && b <= '9')
            value = value * 10.0 + double(b - '0');
        else
            break;
    }
    if (i < end && (*bytes)[i] == '.')
    {
        double scale = 0.1;
        for (++i; i < end; ++i)
        {
            const uint8_t b = (*bytes)[i];
            if (b < '0' || b > '9')
                break;
            value += scale * double(b - '0');
            scale *= 0.1;
        }
    }
    (*out)[0] = i;
    return negative ? -value : value;
}

void Marot2DText::Describe(ClassBuilder<Marot2DText>& c)
{
    using Self = Marot2DText;
    c.Name("Marot2D", "Marot2DText").RI2VAR_METHOD(StartsWith).RI2VAR_METHOD(ParseNumber);
}
} // namespace Marot2D
