/*
 * Drives a picker panel that holds an item wheel and a date wheel, and sends each choice to a game
 * object as a message. The extern "C" entry points create one shared plug-in on first use; it
 * places the controller's panel in the game view on a phone or in a popover on a pad. Presses on
 * the panel and scripted input statements go through the same NativePicker functions, which check
 * the request, let the controller report to its delegate, and then publish. Publishing redraws the
 * overlay picture and copies the controller's and plug-in's fields into a global snapshot, so
 * whatever changes them has to publish afterwards. Show and hide depend on their order of calls,
 * because the slide animation works on the last published picture.
 */
#include "Libraries/NativePicker/NativePicker.h"

#include "External/ManagedRuntime/PluginImport.h"
#include "External/OpenGLES/EAGLContext.h"
#include "External/UIKit/CADisplayLink.h"
#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIDevice.h"
#include "External/UIKit/UIInputScript.h"
#include "External/UIKit/UIScreen.h"
#include "External/UIKit/UITouch.h"
#include "Libraries/NativePicker/PickerPanel.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/iPhone/NativeMessageQueue.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace
{
constexpr const char* kPickedMessage = "ItemPicked";
constexpr const char* kCanceledMessage = "PickerCanceled";

// A copy made by PublishState, apart from the show and hide counters, which the entry points raise
// themselves.
NativePickerState gState;
// Owned here: SharedPlugin creates it on demand and ResetNativePicker deletes it, so other code
// has to cope with null.
NativePickerPlugin* gPlugin = nullptr;

// Mode 0 belongs to the item wheel. A mode outside 0 to 3 matches neither wheel's check, so no
// turn is accepted in it.
bool IsDateMode(int32_t mode)
{
    return mode == 1 || mode == 2 || mode == 3;
}

// A formatter pattern in strftime's words.
std::string StrftimePattern(const std::string& pattern)
{
    // Scans left to right and copies what it doesn't recognise, so "yyyy-MM-dd HH:mm" becomes
    // "%Y-%m-%d %H:%M". Case matters: MM is the month, mm the minute.
    std::string out;
    for (size_t i = 0; i < pattern.size();)
    {
        // compare stops at the end of the pattern, so a short tail such as a lone "d" simply fails
        // to match and is copied.
        const auto starts = [&](const char* word) { return pattern.compare(i, std::strlen(word), word) == 0; };
        if (starts("yyyy"))
            out += "%Y", i += 4;
        else if (starts("MM"))
            out += "%m", i += 2;
        else if (starts("dd"))
            out += "%d", i += 2;
        else if (starts("HH"))
            out += "%H", i += 2;
        else if (starts("mm"))
            out += "%M", i += 2;
        else
            out += pattern[i++];
    }
    return out;
}

// The host view: the first subview of the key window of the game view's class.
UIView* FindGameView()
{
    // Gives a pointer without ownership, or null when there is no key window or no matching
    // subview. The plug-in asks once, in its constructor, and keeps the answer, so the view has to
    // outlive the plug-in.
    UIWindow* window = UIWindow::KeyWindow();
    if (window == nullptr)
        return nullptr;
    for (const std::shared_ptr<UIView>& view : window->Subviews())
    {
        const std::string name = view->ClassName();
        if (name == "EAGLView" || name == "MainGLView" || name == "RovedView")
        {
            LogString("found " + name);
            return view.get();
        }
    }
    return nullptr;
}

// In a window, the panel's wheels over the game's frame while it is up: slid
// into the game view on a phone, at the popover's anchor on a pad. A phone's
// panel slides in from the game view's bottom edge over 0.3 seconds (easing
// out) and out again over as long (easing in); the panel itself stands where
// it ends at once, as without a window.
struct PanelPicture
{
    // At its resting place; null while nothing is shown.
    std::shared_ptr<const EAGLWindowOverlay> picture;
    // Media time at which the current slide began; progress is worked out from it on each tick
    // rather than summed up.
    double slideStart = 0;
    // The ends of the slide, in the same units as the picture's place.
    int32_t fromY = 0, toY = 0;
    bool leaving = false;
    // Set only while a slide is running; its being null is how the other functions tell that the
    // picture is at rest.
    std::shared_ptr<CADisplayLink> slide;
};
PanelPicture gPicture;
// The panel's name among the window's overlays.
const std::string kPanelOverlay = "native picker";

// Brings the window's overlay in line with gPicture: removed without a picture, at rest without a
// slide, and otherwise at the slide's present height. It serves both as the display link's tick
// and as a direct call after a change.
void PresentPanelPicture()
{
    EAGLWindow* window = UIScreen::MainScreen().HostWindow();
    if (window == nullptr)
        return;
    if (gPicture.picture == nullptr)
    {
        EAGLSetWindowOverlay(*window, kPanelOverlay, nullptr);
        return;
    }
    if (gPicture.slide == nullptr)
    {
        EAGLSetWindowOverlay(*window, kPanelOverlay, gPicture.picture);
        return;
    }
    const double elapsed = CACurrentMediaTime() - gPicture.slideStart;
    // The move is made on a copy, so gPicture.picture keeps its resting place and later ticks and
    // slides still measure from it.
    auto moved = std::make_shared<EAGLWindowOverlay>(*gPicture.picture);
    moved->place.y = PickerPanelSlideY(gPicture.fromY, gPicture.toY, elapsed, gPicture.leaving);
    EAGLSetWindowOverlay(*window, kPanelOverlay, moved);
    if (elapsed < kPickerSlideSeconds)
        return;
    // The slide's time is up. The link is stopped and dropped so that later calls take the resting
    // branch.
    gPicture.slide->Invalidate();
    gPicture.slide.reset();
    // After a slide out the picture goes too; after a slide in, the overlay just set stays up.
    if (gPicture.leaving)
    {
        gPicture.picture.reset();
        EAGLSetWindowOverlay(*window, kPanelOverlay, nullptr);
    }
}

// Needs a picture already drawn, since both ends come from its resting place. With y 1000 and
// height 400, sliding in runs from 1400 to 1000 and leaving runs from 1000 to 1400.
void StartPanelSlide(bool leaving)
{
    if (UIScreen::MainScreen().HostWindow() == nullptr || gPicture.picture == nullptr)
        return;
    const EAGLWindowRect& place = gPicture.picture->place;
    gPicture.leaving = leaving;
    gPicture.fromY = leaving ? place.y : place.y + place.height;
    gPicture.toY = leaving ? place.y + place.height : place.y;
    gPicture.slideStart = CACurrentMediaTime();
    // A slide already under way keeps its link and only gets new ends and a new start time, so two
    // links never tick for one panel.
    if (gPicture.slide == nullptr)
    {
        gPicture.slide = CADisplayLink::DisplayLinkWithTarget([](CADisplayLink&) { PresentPanelPicture(); });
        gPicture.slide->AddToRunLoop(NSRunLoop::Main());
    }
    // Puts the picture at the start of its slide now instead of waiting for the first tick.
    PresentPanelPicture();
}

void ShowPanelPicture()
{
    if (UIScreen::MainScreen().HostWindow() == nullptr)
        return;
    // The superview is tested as well because a phone without a game view counts as on screen
    // through a flag alone, and a popover without a key window through its visible flag; the panel
    // then hangs in no view and has no place to be drawn.
    if (gPlugin == nullptr || !gPlugin->IsOnScreen() || gPlugin->controller().View()->Superview() == nullptr)
    {
        // A panel sliding out keeps its last picture until it is gone.
        if (!(gPicture.slide != nullptr && gPicture.leaving))
            gPicture.picture.reset();
        PresentPanelPicture();
        return;
    }
    NativePickerViewController& controller = gPlugin->controller();
    const UIView& panel = *controller.View();
    const PickerPanelContent content{controller.mode(), controller.itemList(), controller.selectedItem()};
    // Draws a new overlay on each call instead of changing the shared one. The panel's origin is
    // converted out of its parent's coordinates, since the parent may be the game view or the
    // popover's backdrop.
    gPicture.picture =
        std::make_shared<EAGLWindowOverlay>(DrawPickerPanel(content, panel.ConvertPointToView(CGPoint{0, 0}, nullptr),
                                                            panel.Frame().size, float(UIScreen::MainScreen().Scale())));
    PresentPanelPicture();
}

// What the tests and tools read: the controller's fields and the plug-in's.
void PublishState()
{
    // Comes before the null check so that the overlay is also brought up to date when there is no
    // plug-in.
    ShowPanelPicture();
    if (gPlugin == nullptr)
        return;
    NativePickerViewController& controller = gPlugin->controller();
    gState.shown = gPlugin->IsOnScreen();
    gState.mode = controller.mode();
    gState.items = controller.itemList();
    gState.selected = controller.selectedItem();
    gState.gameObject = gPlugin->GameObject();
    // Derived from the last answer's text, which showPicker empties on a pad only.
    gState.pickedSinceShown = !gPlugin->SelectedItemText().empty();
    gState.x = float(gPlugin->PopoverAnchor().origin.x);
    gState.y = float(gPlugin->PopoverAnchor().origin.y);
    gState.width = float(gPlugin->PopoverAnchor().size.width);
    gState.height = float(gPlugin->PopoverAnchor().size.height);
}

// The constructor looks for the game view, so the first call decides which view hosts the panel
// until a reset.
NativePickerPlugin& SharedPlugin()
{
    if (gPlugin == nullptr)
        gPlugin = new NativePickerPlugin();
    return *gPlugin;
}

// ---- The days of the wheel (universal time) ----

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Counts years from March, which puts the leap day at the end of the year. 1970-01-01 becomes
    // month 10 of year 1969: era 4, year of era 369, day of year 306, day of era 135080, and 4 *
    // 146097 + 135080 - 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, so yearOfEra stays within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Five months from March hold 153 days (31, 30, 31, 30, 31), and the rounding spreads them
    // correctly: April gives (153 + 2) / 5 = 31 days before it.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

bool IsRealDate(int32_t year, int32_t month, int32_t day)
{
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    // Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// ---- The input statements ----

template <typename Number> bool ReadWhole(std::string_view text, Number& value)
{
    // Accepts a number only if it uses up the whole text and fits the type: "12a", " 12", "+12"
    // and an empty text are refused, and so is 99999999999 for an int32_t.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

struct PickFields
{
    // -1 marks a field the statement left out, which NativePickerTurnDate fills from the wheel.
    int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1;
};

bool ReadDate(std::string_view word, PickFields& fields)
{
    // The length test comes first so that the fixed positions exist. Zero padding is required:
    // "2024-02-09" is read, "2024-2-9" is not.
    return word.size() == 10 && word[4] == '-' && word[7] == '-' && ReadWhole(word.substr(0, 4), fields.year) &&
           ReadWhole(word.substr(5, 2), fields.month) && ReadWhole(word.substr(8, 2), fields.day) &&
           IsRealDate(fields.year, fields.month, fields.day);
}

bool ReadTime(std::string_view word, PickFields& fields)
{
    // Also of fixed width: "09:05" gives 9 and 5, while "9:05" is too short and "24:00" is past
    // the last hour.
    return word.size() == 5 && word[2] == ':' && ReadWhole(word.substr(0, 2), fields.hour) &&
           ReadWhole(word.substr(3, 2), fields.minute) && fields.hour < 24 && fields.minute < 60;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "HH:MM".
bool ReadPick(const std::string& arguments, PickFields& fields)
{
    const std::string_view text = arguments;
    const size_t space = text.find(' ');
    // A lone word can't be half read as both forms: a date needs 10 characters and a time 5, so a
    // word that fails one by length leaves the fields untouched for the other.
    if (space == std::string_view::npos)
        return ReadDate(text, fields) || ReadTime(text, fields);
    // With a space both halves have to be good. A second space would stay in the time half and
    // make it 6 characters long, which ReadTime refuses.
    return ReadDate(text.substr(0, space), fields) && ReadTime(text.substr(space + 1), fields);
}

void RegisterStatements()
{
    // Each statement has two functions: the first checks the arguments and words the error, the
    // second carries the statement out.
    UIInputScript::RegisterAccessory(
        UIInputAccessory{"pick", "FRAME pick YYYY-MM-DD [HH:MM] | HH:MM   turn the native picker's date wheel",
                         [](const std::string& arguments, std::string& error)
                         {
                             PickFields fields;
                             if (ReadPick(arguments, fields))
                                 return true;
                             error = "needs a real date YYYY-MM-DD, a time HH:MM or both, not '" + arguments + "'";
                             return false;
                         },
                         [](const std::string& arguments)
                         {
                             // Parsed again because the check keeps none of what it read.
                             PickFields f;
                             if (ReadPick(arguments, f))
                                 NativePickerTurnDate(f.year, f.month, f.day, f.hour, f.minute);
                         }});
    UIInputScript::RegisterAccessory(
        UIInputAccessory{"pick-row", "FRAME pick-row N   settle the native picker's item wheel on row N",
                         [](const std::string& arguments, std::string& error)
                         {
                             int32_t row = 0;
                             // Only the sign can be judged here; the number of rows depends on
                             // what is shown when the statement runs, so NativePickerSelectRow
                             // checks the upper end.
                             if (ReadWhole(std::string_view(arguments), row) && row >= 0)
                                 return true;
                             error = "needs a row number from 0, not '" + arguments + "'";
                             return false;
                         },
                         [](const std::string& arguments)
                         {
                             int32_t row = 0;
                             if (ReadWhole(std::string_view(arguments), row))
                                 NativePickerSelectRow(row);
                         }});
    UIInputScript::RegisterAccessory(UIInputAccessory{"picker-outside",
                                                      "FRAME picker-outside   tap outside the native picker",
                                                      [](const std::string& arguments, std::string& error)
                                                      {
                                                          if (arguments.empty())
                                                              return true;
                                                          error = "takes no arguments";
                                                          return false;
                                                      },
                                                      [](const std::string&) { NativePickerTapOutside(); }});
}
} // namespace

// ---- The view controller ----

// ---- The panel ----

namespace
{
// The controller's root view: a press released on it turns the wheel under
// it, as the input statements do; no touch on it reaches the game's view.
class NativePickerPanelView final : public UIView
{
public:
    // Holds a plain reference to the controller that owns this view, so the view has to be out of
    // the view tree before the controller goes. The plug-in's destructor sees to that.
    explicit NativePickerPanelView(NativePickerViewController& controller)
        : UIView(CGRect{{0, 0}, {320, 216}}), m_Controller(controller)
    {
    }
    const char* ClassName() const override { return "NativePickerPanelView"; }
    void TouchesBegan(const UITouchSet&, const UIEvent&) override {}
    void TouchesMoved(const UITouchSet&, const UIEvent&) override {}
    void TouchesCancelled(const UITouchSet&, const UIEvent&) override {}
    void TouchesEnded(const UITouchSet& touches, const UIEvent&) override
    {
        // front() below needs at least one touch; when several end together only the first counts.
        if (touches.empty())
            return;
        const PickerPanelContent content{m_Controller.mode(), m_Controller.itemList(), m_Controller.selectedItem()};
        // The point is taken in the panel's own coordinates and paired with its current size,
        // which on a phone is as wide as the game view.
        const PickerPanelPress press = PickerPanelPressAt(content, Frame().size, touches.front()->LocationInView(this));
        if (press.kind == PickerPanelPress::Row)
            NativePickerSelectRow(press.row);
        else if (press.kind == PickerPanelPress::Turn)
        {
            // The press steps one field of the current value, and all five fields of the result
            // are passed on, so none falls back to the wheel's own.
            const PickerDate date = TurnPickerField(PickerDateOf(content.selected), press.field, press.step);
            NativePickerTurnDate(date.year, date.month, date.day, date.hour, date.minute);
        }
    }

private:
    NativePickerViewController& m_Controller;
};

// Around a pad's popover: a press released there is a tap outside it.
class PopoverBackdropView final : public UIView
{
public:
    using UIView::UIView;
    const char* ClassName() const override { return "PopoverBackdropView"; }
    void TouchesBegan(const UITouchSet&, const UIEvent&) override {}
    void TouchesMoved(const UITouchSet&, const UIEvent&) override {}
    void TouchesCancelled(const UITouchSet&, const UIEvent&) override {}
    void TouchesEnded(const UITouchSet&, const UIEvent&) override { NativePickerTapOutside(); }
};
} // namespace

void NativePickerViewController::initPickerViewController()
{
    // The panel of the layout: the item wheel and the date wheel on it.
    SetView(std::make_shared<NativePickerPanelView>(*this));
    // Both wheels fill the same area of the panel; setMode leaves one of them visible.
    _picker = std::make_shared<UIView>(CGRect{{0, 0}, {320, 216}});
    _datePicker = std::make_shared<UIView>(CGRect{{0, 0}, {320, 216}});
    View()->AddSubview(_picker);
    View()->AddSubview(_datePicker);
    // Without a window the panel is drawn nowhere: touches go on to the game's
    // view, and the input statements stand for the person's turns of the wheels.
    View()->SetUserInteractionEnabled(UIScreen::MainScreen().HostWindow() != nullptr);
    // The patterns have to be set before viewDidLoad, whose setMode(2) copies the time pattern
    // into the formatter.
    _dateFormatString = "yyyy-MM-dd";
    _timeFormatString = "HH:mm";
    _dateTimeFormatString = "yyyy-MM-dd HH:mm";
    viewDidLoad();
}

void NativePickerViewController::viewDidLoad()
{
    // The same mode that NativePickerState starts with, so the snapshot agrees with a controller
    // not yet shown.
    setMode(2);
}

void NativePickerViewController::viewDidUnload()
{
    // From here on picker() and datePicker() give null, which setMode and NativePickerSelectRow
    // allow for.
    _picker.reset();
    _datePicker.reset();
}

void NativePickerViewController::setMode(int32_t mode)
{
    // Any mode but 0 reveals the date wheel, but only 1 to 3 choose a pattern; another value
    // leaves the former one in place.
    _mode = mode;
    if (_picker != nullptr)
        _picker->SetHidden(mode != 0);
    if (_datePicker != nullptr)
        _datePicker->SetHidden(mode == 0);
    // The date wheel runs in GMT; the formatter keeps the device's time zone.
    if (mode == 1)
        _dateFormatter = _dateFormatString;
    else if (mode == 2)
        _dateFormatter = _timeFormatString;
    else if (mode == 3)
        _dateFormatter = _dateTimeFormatString;
}

void NativePickerViewController::setItemList(std::vector<std::string> items)
{
    // The row count and titles are read from this list on demand. The selection isn't adjusted to
    // the new rows; showPicker sets it right after.
    _itemList = std::move(items);
}

void NativePickerViewController::setSelectedItem(int64_t value)
{
    // Tells the delegate nothing, so a show's starting value is not sent as a pick.
    _selectedItem = value;
}

int32_t NativePickerViewController::numberOfComponentsInPickerView(UIView&)
{
    return 1;
}

int32_t NativePickerViewController::pickerViewNumberOfRowsInComponent(UIView&, int32_t)
{
    return int32_t(_itemList.size());
}

std::string NativePickerViewController::pickerViewTitleForRow(UIView&, int32_t row, int32_t)
{
    // A row outside the list has an empty title instead of reading past the end.
    return row >= 0 && size_t(row) < _itemList.size() ? _itemList[size_t(row)] : std::string();
}

void NativePickerViewController::pickerViewDidSelectRow(UIView& pickerView, int32_t row, int32_t component)
{
    // Room enough: 26 fixed characters and two numbers of up to 11 make 48, plus the terminator.
    char line[64];
    std::snprintf(line, sizeof line, "Selected component: %i row: %i", int(component), int(row));
    LogString(line);
    // Stored before the delegate is told, so the controller already holds the new row when the
    // answer goes out.
    _selectedItem = row;
    if (_delegate != nullptr)
        _delegate->didSelectedValue(pickerViewTitleForRow(pickerView, row, component), row);
}

void NativePickerViewController::onDatePickerValueChanged(int64_t seconds)
{
    // The number is kept and sent unchanged; only the text is put in the device's time zone. In
    // mode 3, 1709197500 is 2024-02-29 09:05 universal time, and a device two hours ahead makes
    // the text "2024-02-29 11:05".
    _selectedItem = seconds;
    const time_t moment = time_t(seconds);
    struct tm local;
    ::localtime_r(&moment, &local);
    // The longest pattern, date and time, yields 16 characters for a four-digit year.
    char text[32];
    std::strftime(text, sizeof text, StrftimePattern(_dateFormatter).c_str(), &local);
    LogString(std::string("Selected date ") + text);
    if (_delegate != nullptr)
        _delegate->didSelectedValue(text, seconds);
}

// ---- The presenter ----

NativePickerPlugin::NativePickerPlugin()
{
    _glView = FindGameView();
    _pickerViewController = std::make_shared<NativePickerViewController>();
    _pickerViewController->initPickerViewController();
    // A raw pointer back to the plug-in, which holds the controller for its own lifetime.
    _pickerViewController->setDelegate(this);
}

NativePickerPlugin::~NativePickerPlugin()
{
    // The parent view shares ownership of the panel, so without this it would stay on screen with
    // a reference to a controller that is gone.
    _pickerViewController->View()->RemoveFromSuperview();
    if (_pickerPopover.backdrop != nullptr)
        _pickerPopover.backdrop->RemoveFromSuperview();
}

bool NativePickerPlugin::isIphone()
{
    return UIDevice::CurrentDevice().UserInterfaceIdiom() == UIUserInterfaceIdiomPhone;
}

bool NativePickerPlugin::IsOnScreen() const
{
    // A pad goes by the popover's flag. A phone goes by whether the panel hangs in the game view,
    // or by _slidIn when there is no game view to hang it in.
    if (!isIphone())
        return _pickerPopover.visible;
    const UIView* panel = _pickerViewController->View().get();
    return _glView != nullptr ? panel->Superview() == _glView : _slidIn;
}

void NativePickerPlugin::showPicker(int32_t mode, std::vector<std::string> items, int64_t selected, CGRect rect,
                                    const std::string& gameObject)
{
    // Replaced even when the phone's panel is already up, so later picks go to the newest caller
    // although the rows stay.
    gameObject_ = gameObject;
    NativePickerViewController& controller = *_pickerViewController;
    const std::shared_ptr<UIView>& panel = controller.View();
    if (!isIphone())
    {
        if (!_pickerPopover.created)
        {
            _pickerPopover.created = true;
            _pickerPopover.contentSize = panel->Frame().size;
        }
        // Emptied on each pad show so that a dismissal can tell whether anything was picked since.
        _selectedItem.clear();
        controller.setMode(mode);
        controller.setItemList(std::move(items));
        controller.setSelectedItem(selected);
        _pickerPopover.anchor = rect;
        _pickerPopover.visible = true;
        // Comes after the anchor and content size are set, because the popover's frame is worked
        // out from them.
        PresentPopover();
        return;
    }
    // A panel already on screen keeps its mode, rows and selection: only the
    // slide-in is played again (headless, the slide ends at once).
    CGRect frame = panel->Frame();
    // With a game view 667 points high and a panel of 216, the panel starts at y 667, just under
    // the bottom edge, and rests at 451. Without a game view the height counts as 0 and the panel
    // keeps its own width.
    const int32_t hostHeight = _glView != nullptr ? int32_t(_glView->Frame().size.height) : 0;
    const int32_t hostWidth = _glView != nullptr ? int32_t(_glView->Frame().size.width) : int32_t(frame.size.width);
    const int32_t panelHeight = int32_t(frame.size.height);
    frame.origin.x = 0;
    frame.size.width = hostWidth;
    if (!IsOnScreen())
    {
        controller.setMode(mode);
        controller.setItemList(std::move(items));
        controller.setSelectedItem(selected);
        frame.origin.y = hostHeight;
        panel->SetFrame(frame);
        if (_glView != nullptr)
            _glView->AddSubview(panel);
        _slidIn = true;
    }
    frame.origin.y = hostHeight - panelHeight;
    panel->SetFrame(frame);
}

// The popover's content below its anchor, or above it where the window's
// bottom is too near, kept inside the window. Without a window to draw it in,
// the backdrop lets every touch through to the game.
void NativePickerPlugin::PresentPopover()
{
    UIWindow* window = UIWindow::KeyWindow();
    // Without a key window the popover still counts as visible, so input statements can answer it.
    if (window == nullptr)
        return;
    const CGSize bounds = window->Bounds().size;
    const CGSize size = _pickerPopover.contentSize;
    const CGRect& anchor = _pickerPopover.anchor;
    // Centred under the anchor. For an anchor at (500, 600) sized 100 by 40 and a panel of 320 by
    // 216, x is 500 + 50 - 160 = 390 and y is 640. In a window 768 high the bottom would be at
    // 856, so y becomes 600 - 216 = 384.
    CGRect frame{{anchor.origin.x + anchor.size.width / 2 - size.width / 2, anchor.origin.y + anchor.size.height},
                 size};
    if (frame.origin.y + size.height > bounds.height)
        frame.origin.y = anchor.origin.y - size.height;
    // The inner max keeps the upper limit from dropping below 0 in a window smaller than the
    // panel; std::clamp requires its limits in order.
    frame.origin.x = std::clamp(frame.origin.x, CGFloat(0), std::max(CGFloat(0), bounds.width - size.width));
    frame.origin.y = std::clamp(frame.origin.y, CGFloat(0), std::max(CGFloat(0), bounds.height - size.height));
    if (_pickerPopover.backdrop == nullptr)
    {
        _pickerPopover.backdrop = std::make_shared<PopoverBackdropView>(CGRect{{0, 0}, bounds});
        _pickerPopover.backdrop->SetUserInteractionEnabled(UIScreen::MainScreen().HostWindow() != nullptr);
    }
    // Set on each show because a reused backdrop may have been sized for other window bounds.
    _pickerPopover.backdrop->SetFrame(CGRect{{0, 0}, bounds});
    const std::shared_ptr<UIView>& panel = _pickerViewController->View();
    panel->SetFrame(frame);
    // Attached only where needed, so showing a popover that is already up just moves it.
    if (panel->Superview() != _pickerPopover.backdrop.get())
        _pickerPopover.backdrop->AddSubview(panel);
    if (_pickerPopover.backdrop->Superview() == nullptr)
        window->AddSubview(_pickerPopover.backdrop);
}

void NativePickerPlugin::hidePicker()
{
    // A pad's popover closes only through the person.
    if (!isIphone())
        return;
    const std::shared_ptr<UIView>& panel = _pickerViewController->View();
    CGRect frame = panel->Frame();
    // Left just below the game view's bottom edge, where the next slide-in begins. The controller
    // still holds the panel after it leaves its parent.
    frame.origin.y = _glView != nullptr ? _glView->Frame().size.height : 0;
    panel->SetFrame(frame);
    panel->RemoveFromSuperview();
    _slidIn = false;
}

void NativePickerPlugin::didSelectedValue(const std::string&, int64_t index)
{
    // Kept as well as sent: a non-empty text is what stops a later dismissal from sending the
    // cancel message. Each settled turn sends its own message, so one show can yield several.
    _selectedItem = std::to_string(index);
    PostNativeMessage(gameObject_.c_str(), kPickedMessage, _selectedItem.c_str());
}

bool NativePickerPlugin::popoverControllerShouldDismissPopover()
{
    if (_selectedItem.empty())
        PostNativeMessage(gameObject_.c_str(), kCanceledMessage, "");
    _pickerPopover.visible = false;
    // Only taken off the window; the pointer stays for the next show, and keeps the backdrop alive
    // while its own touch handler is running.
    if (_pickerPopover.backdrop != nullptr)
        _pickerPopover.backdrop->RemoveFromSuperview();
    return true;
}

// ---- The entry points ----

extern "C" void NativePickerShow(int32_t mode, const char** items, int32_t itemCount, int64_t selected, int32_t x,
                                 int32_t y, int32_t width, int32_t height, const char* gameObject)
{
    NativePickerPlugin& plugin = SharedPlugin();
    char line[64];
    std::snprintf(line, sizeof line, "selected item: %lli", static_cast<long long>(selected));
    LogString(line);
    const float scale = float(UIScreen::MainScreen().Scale());
    // The caller gives pixels and the views work in points: at scale 2, x 200 becomes 100.
    const CGRect rect{{float(x) / scale, float(y) / scale}, {float(width) / scale, float(height) / scale}};
    std::vector<std::string> list;
    // A null array or a count of 0 or less gives an empty list. A null entry becomes an empty row,
    // so the rows after it keep their numbers.
    for (int32_t i = 0; i < itemCount && items != nullptr; ++i)
        list.emplace_back(items[i] != nullptr ? items[i] : "");
    plugin.showPicker(mode, std::move(list), selected, rect, gameObject != nullptr ? gameObject : "");
    ++gState.shows;
    // Has to precede StartPanelSlide, which does nothing until a picture has been drawn.
    PublishState();
    if (NativePickerPlugin::isIphone())
        StartPanelSlide(false);
    // Logs the published values, not the arguments: on a phone whose panel was already up they are
    // the ones it kept. The longest text is 61 characters, within the buffer.
    std::snprintf(line, sizeof line, "native picker: shown (mode %d, %lld)", int(gState.mode),
                  static_cast<long long>(gState.selected));
    LogString(std::string(line) + (NativePickerPlugin::isIphone() ? " sliding in" : " in a popover") + " for " +
              gState.gameObject);
}

extern "C" void NativePickerHide()
{
    NativePickerPlugin& plugin = SharedPlugin();
    if (!NativePickerPlugin::isIphone() || !plugin.IsOnScreen())
        return;
    // Started while the panel's picture still exists. Were hidePicker and PublishState to run
    // first, the picture would be dropped and nothing would slide out. The panel itself leaves at
    // once and only its picture moves.
    StartPanelSlide(true);
    plugin.hidePicker();
    ++gState.hides;
    PublishState();
    LogString("native picker: hidden");
}

extern "C" bool NativePickerIsIphone()
{
    return NativePickerPlugin::isIphone();
}

void RegisterNativePickerPlugin()
{
    ri2var::RegisterPluginEntryPoint("NativePickerShow", reinterpret_cast<const void*>(&NativePickerShow));
    ri2var::RegisterPluginEntryPoint("NativePickerHide", reinterpret_cast<const void*>(&NativePickerHide));
    ri2var::RegisterPluginEntryPoint("NativePickerIsIphone", reinterpret_cast<const void*>(&NativePickerIsIphone));
    RegisterStatements();
}

const NativePickerState& GetNativePickerState()
{
    // Refers to the live snapshot, so a reference kept by the caller changes with the next
    // publish.
    return gState;
}

void ResetNativePicker()
{
    delete gPlugin;
    gPlugin = nullptr;
    gState = NativePickerState{};
    // The link is stopped before the struct is replaced, since dropping the pointer alone need not
    // take it off the run loop.
    if (gPicture.slide != nullptr)
        gPicture.slide->Invalidate();
    gPicture = PanelPicture{};
    // With the picture now null, this takes the overlay off the window.
    PresentPanelPicture();
}

// ---- The person's choices ----

void NativePickerTurnDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute)
{
    if (gPlugin == nullptr || !gPlugin->IsOnScreen() || !IsDateMode(gPlugin->controller().mode()))
    {
        LogString("native picker: no date wheel is shown to turn");
        return;
    }
    // The wheel's own fields, in universal time, where the statement gives none.
    const int64_t current = gPlugin->controller().selectedItem();
    // Rounds down before 1970 as well: for -1 the day is -1 and the second of the day 86399, that
    // is 23:59:59 on 1969-12-31. Plain division would give day 0 and second -1.
    const int64_t days = (current >= 0 ? current : current - 86'399) / 86'400;
    const int64_t secondOfDay = current - days * 86'400;
    const time_t whole = time_t(days * 86'400);
    struct tm wheel;
    ::gmtime_r(&whole, &wheel);
    const int32_t y = year >= 0 ? year : wheel.tm_year + 1900;
    const int32_t mo = month >= 0 ? month : wheel.tm_mon + 1;
    const int32_t d = day >= 0 ? day : wheel.tm_mday;
    const int32_t h = hour >= 0 ? hour : int32_t(secondOfDay / 3600);
    const int32_t mi = minute >= 0 ? minute : int32_t(secondOfDay / 60 % 60);
    // Checked after given and kept fields are merged, because each can be fine alone: month 2
    // given while the wheel stands on day 31 is refused, not rolled over into March.
    if (!IsRealDate(y, mo, d))
    {
        LogString("native picker: the wheel has no such date");
        return;
    }
    // Seconds are dropped. With the wheel at 1709197500 (2024-02-29 09:05) and only 18:30 given,
    // the day stays 19782 and the result is 19782 * 86400 + 66600 = 1709231400.
    gPlugin->controller().onDatePickerValueChanged(DaysFromCivil(y, mo, d) * 86'400 + int64_t(h) * 3600 +
                                                   int64_t(mi) * 60);
    PublishState();
}

void NativePickerSelectRow(int32_t row)
{
    if (gPlugin == nullptr || !gPlugin->IsOnScreen() || gPlugin->controller().mode() != 0 ||
        gPlugin->controller().picker() == nullptr)
    {
        LogString("native picker: no item wheel is shown to turn");
        return;
    }
    NativePickerViewController& controller = gPlugin->controller();
    UIView& wheel = *controller.picker();
    // The list may be shorter than the caller expects, or empty, in which case each row is
    // refused.
    if (row < 0 || row >= controller.pickerViewNumberOfRowsInComponent(wheel, 0))
    {
        LogString("native picker: the item wheel has no row " + std::to_string(row));
        return;
    }
    controller.pickerViewDidSelectRow(wheel, row, 0);
    // Redraws the panel with the new row and refreshes the snapshot, after the answer has been
    // queued.
    PublishState();
}

void NativePickerTapOutside()
{
    // On a phone the panel stays until the caller hides it.
    if (gPlugin == nullptr || NativePickerPlugin::isIphone() || !gPlugin->IsOnScreen())
        return;
    LogString("native picker: the popover is dismissed");
    // Sends the cancel message if nothing was picked and clears the visible flag, so the publish
    // below finds the popover gone.
    gPlugin->popoverControllerShouldDismissPopover();
    PublishState();
}
