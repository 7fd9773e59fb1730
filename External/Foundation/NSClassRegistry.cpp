#include "External/Foundation/NSClassRegistry.h"

#include <array>

namespace
{
struct KnownClass
{
    NSClassRecord record;
    bool available;
};

std::array<KnownClass, 2> gKnownClasses = {{
    {{"NSObject"}, true},
    {{"NSDataAsset"}, true},
}};

KnownClass* FindKnownClass(std::string_view name)
{
    for (KnownClass& known : gKnownClasses)
        if (name == known.record.name)
            return &known;
    return nullptr;
}
} // namespace

const NSClassRecord* NSClassFromString(std::string_view name)
{
    const KnownClass* known = FindKnownClass(name);
    return known != nullptr && known->available ? &known->record : nullptr;
}

void SetNSClassAvailable(std::string_view name, bool available)
{
    if (KnownClass* known = FindKnownClass(name))
        known->available = available;
}
