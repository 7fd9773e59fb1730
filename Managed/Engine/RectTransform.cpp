#include "Managed/Engine/RectTransform.h"

using namespace ri2var;

namespace RovedEngine
{
void RectTransform::ReapplyDrivenPropertiesHandler::Describe(ClassBuilder<ReapplyDrivenPropertiesHandler>& c)
{
    c.Name("", "ReapplyDrivenPropertiesHandler")
        .Parent<System::MulticastDelegate>()
        .Sealed()
        .Method<&ReapplyDrivenPropertiesHandler::Invoke>("Invoke");
}

void RectTransform::add_reapplyDrivenPropertiesRequested(ReapplyDrivenPropertiesHandler* handler)
{
    reapplyDrivenPropertiesRequested = reinterpret_cast<ReapplyDrivenPropertiesHandler*>(
        System::Delegate::Combine(reapplyDrivenPropertiesRequested, handler));
}

void RectTransform::remove_reapplyDrivenPropertiesRequested(ReapplyDrivenPropertiesHandler* handler)
{
    reapplyDrivenPropertiesRequested = reinterpret_cast<ReapplyDrivenPropertiesHandler*>(
        System::Delegate::Remove(reapplyDrivenPropertiesRequested, handler));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    if (ReapplyDrivenPropertiesHandler* handlers = reapplyDrivenPropertiesRequested)
        handlers->Invoke(driven);
}

void RectTransform::Describe(ClassBuilder<RectTransform>& c)
{
    using Self = RectTransform;
    c.Name("RovedEngine", "RectTransform")
        .Parent<Transform>()
        .Sealed()
        .Nested<ReapplyDrivenPropertiesHandler>()
        .RI2VAR_STATIC_FIELD(reapplyDrivenPropertiesRequested, kFieldPrivate)
        .RI2VAR_METHOD(get_rect)
        .RI2VAR_METHOD(get_anchorMin)
        .RI2VAR_METHOD(set_anchorMin)
        .RI2VAR_METHOD(get_anchorMax)
        .RI2VAR_METHOD(set_anchorMax)
        .RI2VAR_METHOD(get_anchoredPosition)
        .RI2VAR_METHOD(set_anchoredPosition)
        .RI2VAR_METHOD(get_sizeDelta)
        .RI2VAR_METHOD(set_sizeDelta)
        .RI2VAR_METHOD(get_pivot)
        .RI2VAR_METHOD(set_pivot)
        .RI2VAR_METHOD(add_reapplyDrivenPropertiesRequested)
        .RI2VAR_METHOD(remove_reapplyDrivenPropertiesRequested)
        .RI2VAR_METHOD(SendReapplyDrivenProperties);
}
} // namespace RovedEngine
