#pragma once

#include "External/UIKit/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The platform's system bar items, by their platform numbers.
enum UIBarButtonSystemItem : int32_t
{
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1,
};

// One item of a toolbar: a system item that runs its action when tapped, or a
// custom view shown in the bar. Main thread only.
class UIBarButtonItem
{
public:
    static std::shared_ptr<UIBarButtonItem> SystemItem(UIBarButtonSystemItem item, std::function<void()> action);
    static std::shared_ptr<UIBarButtonItem> WithCustomView(std::shared_ptr<UIView> view);

    bool IsSystemItem() const { return m_CustomView == nullptr; }
    UIBarButtonSystemItem SystemItemKind() const { return m_SystemItem; }
    UIView* CustomView() const { return m_CustomView.get(); }
    // The person taps the item: a system item's action runs.
    void Tap() const;

private:
    UIBarButtonSystemItem m_SystemItem = UIBarButtonSystemItemDone;
    std::function<void()> m_Action;
    std::shared_ptr<UIView> m_CustomView;
};

// A bar of items; a custom item's view is a subview of the bar.
class UIToolbar final : public UIView
{
public:
    using UIView::UIView;
    void SetItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& Items() const { return m_Items; }
    // The first system item of the kind, or null.
    UIBarButtonItem* FindSystemItem(UIBarButtonSystemItem kind) const;

private:
    std::vector<std::shared_ptr<UIBarButtonItem>> m_Items;
};
