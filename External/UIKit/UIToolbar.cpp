/*
 * Builds bar items and keeps the custom views of a toolbar's items in step with its subviews.
 */
#include "External/UIKit/UIToolbar.h"

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::SystemItem(UIBarButtonSystemItem item, std::function<void()> action)
{
    auto result = std::make_shared<UIBarButtonItem>();
    result->m_SystemItem = item;
    result->m_Action = std::move(action);
    return result;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::WithCustomView(std::shared_ptr<UIView> view)
{
    auto result = std::make_shared<UIBarButtonItem>();
    result->m_CustomView = std::move(view);
    return result;
}

void UIBarButtonItem::Tap() const
{
    // Calling an empty std::function would throw; items made with a custom view have no action.
    if (m_Action)
        m_Action();
}

void UIToolbar::SetItems(std::vector<std::shared_ptr<UIBarButtonItem>> items)
{
    // A view that has since moved to another superview is left there.
    for (const auto& item : m_Items)
        if (item->CustomView() != nullptr && item->CustomView()->Superview() == this)
            item->CustomView()->RemoveFromSuperview();
    m_Items = std::move(items);
    for (const auto& item : m_Items)
        if (item->CustomView() != nullptr)
            AddSubview(item->CustomView()->shared_from_this());
}

UIBarButtonItem* UIToolbar::FindSystemItem(UIBarButtonSystemItem kind) const
{
    // Custom items also carry the default kind, Done, so the kind alone would not tell them apart.
    for (const auto& item : m_Items)
        if (item->IsSystemItem() && item->SystemItemKind() == kind)
            return item.get();
    return nullptr;
}
