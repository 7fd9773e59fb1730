#include "Runtime/Rendering/DynamicBatchingSetting.h"

#include <atomic>

namespace
{
// Read by the render loops' jobs, written by the class start and cleanup.
std::atomic<DynamicBatchingSettingQuery> s_DynamicBatchingSettingQuery{nullptr};
} // namespace

void SetDynamicBatchingSettingQuery(DynamicBatchingSettingQuery query)
{
    s_DynamicBatchingSettingQuery.store(query, std::memory_order_release);
}

bool IsDynamicBatchingEnabledByBuild()
{
    const DynamicBatchingSettingQuery query = s_DynamicBatchingSettingQuery.load(std::memory_order_acquire);
    return query == nullptr || query();
}
