#pragma once

// The native picker plug-in. Managed code calls the three entry points by name
// (registered by RegisterNativePickerPlugin); answers go to the game object named
// by the last show, through the send-message queue: "ItemPicked" with the row
// index or the picked date's seconds since 1970 (its wall-clock fields read as
// universal time: the wheel runs in GMT) as decimal text, and, on a pad only,
// "PickerCanceled" when the popover is dismissed without a pick.
//
// The presenter and the view controller keep the picker's state and log each
// show and hide. In a window the panel is drawn over the game's frame (along
// its bottom on a phone, at the anchor on a pad) and a press on it turns the
// wheel under it; a press around a pad's popover dismisses it. Headless, and in
// a window too, the person's choices come from input statements:
//   pick YYYY-MM-DD [HH:MM] | pick HH:MM   the date wheel turned to that value
//   pick-row N                             the item wheel settled on row N
//   picker-outside                         a tap outside the picker

#include "External/UIKit/UIPickerView.h"
#include "External/UIKit/UIView.h"
#include "External/UIKit/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C"
{
    void NativePickerShow(int32_t mode, const char** items, int32_t itemCount, int64_t selected, int32_t x, int32_t y,
                          int32_t width, int32_t height, const char* gameObject);
    void NativePickerHide();
    bool NativePickerIsIphone();
}

// Registers the entry points and the input statements; once, before the input
// script is read.
void RegisterNativePickerPlugin();

// ---- The plug-in's two classes ----------------------------------------------

class NativePickerViewControllerDelegate
{
public:
    virtual ~NativePickerViewControllerDelegate() = default;
    // The wheel settled on a value: the row's text and index, or the date's text
    // and its seconds since 1970.
    virtual void didSelectedValue(const std::string& value, int64_t index) = 0;
};

// Owns the panel and its two wheels: the item wheel (mode 0) and the date wheel
// (modes 1 date, 2 time, 3 date and time). The wheels are views of the panel;
// headless, their rows and values are the controller's own fields.
class NativePickerViewController final : public UIViewController,
                                          public UIPickerViewDataSource,
                                          public UIPickerViewDelegate
{
public:
    // The panel and its wheels (in place of the layout file), the formatter and
    // the three patterns.
    void initPickerViewController();
    void viewDidLoad();
    void viewDidUnload();

    void setMode(int32_t mode);
    int32_t mode() const { return _mode; }
    // Stores the rows and reloads the item wheel.
    void setItemList(std::vector<std::string> items);
    const std::vector<std::string>& itemList() const { return _itemList; }
    // The date wheel's seconds since 1970 (date modes) or the item wheel's row.
    void setSelectedItem(int64_t value);
    int64_t selectedItem() const { return _selectedItem; }
    void setDelegate(NativePickerViewControllerDelegate* delegate) { _delegate = delegate; }

    // The item wheel's rows: one component, a row per item, titled by the item.
    int32_t numberOfComponentsInPickerView(UIView& pickerView) override;
    int32_t pickerViewNumberOfRowsInComponent(UIView& pickerView, int32_t component) override;
    std::string pickerViewTitleForRow(UIView& pickerView, int32_t row, int32_t component) override;
    // The person's turns: the item wheel settles on a row; the date wheel changes.
    void pickerViewDidSelectRow(UIView& pickerView, int32_t row, int32_t component) override;
    void onDatePickerValueChanged(int64_t seconds);

    UIView* picker() const { return _picker.get(); }
    UIView* datePicker() const { return _datePicker.get(); }

private:
    std::string _dateFormatter; // the formatter's pattern (the device's time zone)
    std::string _dateFormatString;
    std::string _timeFormatString;
    std::string _dateTimeFormatString;
    int64_t _selectedItem = 0;
    int32_t _mode = 0;
    std::shared_ptr<UIView> _picker;
    std::shared_ptr<UIView> _datePicker;
    NativePickerViewControllerDelegate* _delegate = nullptr;
    std::vector<std::string> _itemList;
};

// Presents the controller (sliding in on a phone, in a popover on a pad) and
// sends the answers to the game object named by the last show.
class NativePickerPlugin final : public NativePickerViewControllerDelegate, public UIPopoverControllerDelegate
{
public:
    // Finds the game's view and makes the controller.
    NativePickerPlugin();
    // The panel and the popover leave the views they were shown in.
    ~NativePickerPlugin() override;
    void showPicker(int32_t mode, std::vector<std::string> items, int64_t selected, CGRect rect,
                    const std::string& gameObject);
    void hidePicker();
    void didSelectedValue(const std::string& value, int64_t index) override;
    // The popover's outside tap: the cancel answer when nothing was picked.
    bool popoverControllerShouldDismissPopover() override;
    static bool isIphone();

    NativePickerViewController& controller() { return *_pickerViewController; }
    bool IsOnScreen() const;
    const CGRect& PopoverAnchor() const { return _pickerPopover.anchor; }
    const std::string& GameObject() const { return gameObject_; }
    // The text of the last value answered (empty after a pad show).
    const std::string& SelectedItemText() const { return _selectedItem; }

private:
    void PresentPopover();

    // The pad's popover: made on the first pad show, then reused.
    struct PickerPopover
    {
        bool created = false;
        bool visible = false;
        CGSize contentSize{};
        CGRect anchor{};
        // Over the key window while visible: the panel at the anchor, and
        // around it the area whose press dismisses the popover.
        std::shared_ptr<UIView> backdrop;
    };

    std::string gameObject_;
    std::shared_ptr<NativePickerViewController> _pickerViewController;
    PickerPopover _pickerPopover;
    UIView* _glView = nullptr;
    std::string _selectedItem;
    bool _slidIn = false; // the panel is up on a phone without a game view
};

// What the picker shows, as the view controller keeps it.
struct NativePickerState
{
    bool shown = false;
    int32_t mode = 2; // the controller's mode after it loads
    std::vector<std::string> items;
    int64_t selected = 0;
    // The anchor in points (a pad's popover only).
    float x = 0, y = 0, width = 0, height = 0;
    std::string gameObject;
    bool pickedSinceShown = false;
    int32_t shows = 0;
    int32_t hides = 0;
};
const NativePickerState& GetNativePickerState();
// Back to a picker never shown (tests).
void ResetNativePicker();

// The person's choices (what the input statements do). Each answers only while
// the picker is shown, as a wheel can only be turned then.
// The date wheel set to the wall-clock fields given; a field left out (-1) keeps
// the wheel's own.
void NativePickerTurnDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);
void NativePickerSelectRow(int32_t row);
void NativePickerTapOutside();
