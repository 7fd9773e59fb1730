#pragma once

// What a selection wheel asks of the objects that fill and follow it, and what a
// popover asks of the object that presented it. Headless, a wheel is a plain view:
// its owner answers for its rows and hears where it settles.

#include "External/UIKit/UIView.h"

#include <cstdint>
#include <string>

class UIPickerViewDataSource
{
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual int32_t numberOfComponentsInPickerView(UIView& pickerView) = 0;
    virtual int32_t pickerViewNumberOfRowsInComponent(UIView& pickerView, int32_t component) = 0;
};

class UIPickerViewDelegate
{
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::string pickerViewTitleForRow(UIView& pickerView, int32_t row, int32_t component) = 0;
    // The wheel came to rest on the row.
    virtual void pickerViewDidSelectRow(UIView& pickerView, int32_t row, int32_t component) = 0;
};

class UIPopoverControllerDelegate
{
public:
    virtual ~UIPopoverControllerDelegate() = default;
    // A tap outside the popover: true lets it close.
    virtual bool popoverControllerShouldDismissPopover() = 0;
};
