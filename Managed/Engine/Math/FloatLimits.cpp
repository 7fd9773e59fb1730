/*
 * Sets up the float limits once per process and registers FloatLimits and StringFormatting with
 * the runtime. Epsilon calls EnsureInitialized before it reads the limits, so they are in place
 * whichever thread asks first.
 */
#include "Managed/Engine/Math/FloatLimits.h"

#include <atomic>
#include <mutex>
#include <bit>
#include <cstdint>

using namespace ri2var;

namespace RovedEngine
{
void FloatLimits::EnsureInitialized()
{
    static std::once_flag once;
    // A thread that arrives while the lambda is running waits for it to finish, so it cannot go on
    // with half-set limits.
    std::call_once(once,
                   []
                   {
                       // The class initialiser's order, a full barrier before each float write.
                       std::atomic_thread_fence(std::memory_order_seq_cst);
                       minNormal = std::bit_cast<float>(uint32_t(0x00800000));
                       std::atomic_thread_fence(std::memory_order_seq_cst);
                       minDenormal = std::bit_cast<float>(uint32_t(0x00000001));
                       flushToZeroEnabled = true;
                   });
}

void FloatLimits::Describe(ClassBuilder<FloatLimits>& c)
{
    using Self = FloatLimits;
    c.Name("RovedEngine", "FloatLimits").Abstract().Sealed().RI2VAR_METHOD(Epsilon, kMethodPrivate);
}

void StringFormatting::Describe(ClassBuilder<StringFormatting>& c)
{
    using Self = StringFormatting;
    c.Name("RovedEngine", "StringFormatting").Abstract().Sealed().RI2VAR_METHOD(Format);
}
} // namespace RovedEngine
