/*
 * Keeps the main screen and the list of external screens, and reads screen sizes from text.
 * Connecting or disconnecting changes the list first and then posts, so observers already see the
 * new list. Size, scale and mode all go through Configuration(), which asks the run loop's backend
 * for the main screen and uses stored values for an external one.
 */
#include "External/UIKit/UIScreen.h"

#include "External/Foundation/NSNotificationCenter.h"
#include "External/UIKit/NSRunLoop.h"

#include <algorithm>
#include <charconv>
#include <memory>

const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
struct ExternalScreens
{
    // Every external screen ever connected: the objects outlive their connection.
    std::vector<std::unique_ptr<UIScreen>> all;
    // A subset of the objects in `all`, in connection order; these pointers own nothing.
    std::vector<UIScreen*> connected;
};

ExternalScreens& Externals()
{
    static ExternalScreens screens;
    return screens;
}

// Succeeds only if the number uses up the whole text: "375" is read, while "375px" and empty text
// are refused.
template <typename Number> bool ReadWholeNumber(std::string_view text, Number& value)
{
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}
} // namespace

UIScreen& UIScreen::MainScreen()
{
    static UIScreen screen;
    return screen;
}

std::vector<UIScreen*> UIScreen::Screens()
{
    std::vector<UIScreen*> screens{&MainScreen()};
    const std::vector<UIScreen*>& connected = Externals().connected;
    screens.insert(screens.end(), connected.begin(), connected.end());
    return screens;
}

UIScreen* UIScreen::Connect(const UIScreenConfiguration& configuration)
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<UIScreen> screen(new UIScreen());
    screen->m_External = true;
    screen->m_Configuration = configuration;
    UIScreen* connected = screen.get();
    Externals().all.push_back(std::move(screen));
    Externals().connected.push_back(connected);
    NSNotificationCenter::DefaultCenter().PostNotificationName(UIScreenDidConnectNotification, connected);
    return connected;
}

// The pointer is only compared with the connected ones, never dereferenced. A second call for the
// same screen returns false and posts nothing.
bool UIScreen::Disconnect(UIScreen* screen)
{
    std::vector<UIScreen*>& connected = Externals().connected;
    auto found = std::find(connected.begin(), connected.end(), screen);
    if (found == connected.end())
        return false;
    // Leaves the object in `all`, which is what keeps old handles valid.
    connected.erase(found);
    NSNotificationCenter::DefaultCenter().PostNotificationName(UIScreenDidDisconnectNotification, screen);
    return true;
}

UIScreen* UIScreen::LastExternalScreen()
{
    const std::vector<UIScreen*>& connected = Externals().connected;
    return connected.empty() ? nullptr : connected.back();
}

UIScreenConfiguration UIScreen::Configuration() const
{
    if (m_External)
        return m_Configuration;
    // Asked anew on each call, so the main screen follows the backend's current answer; without a
    // backend the struct's defaults apply.
    UIKitBackend* backend = NSRunLoop::Main().Backend();
    return backend ? backend->MainScreenConfiguration() : UIScreenConfiguration();
}

EAGLWindow* UIScreen::HostWindow() const
{
    UIKitBackend* backend = NSRunLoop::Main().Backend();
    return !m_External && backend ? backend->MainScreenWindow() : nullptr;
}

CGRect UIScreen::Bounds() const
{
    UIScreenConfiguration configuration = Configuration();
    return CGRectMake(0, 0, configuration.width, configuration.height);
}

CGFloat UIScreen::Scale() const
{
    return Configuration().scale;
}

UIScreenMode UIScreen::PreferredMode() const
{
    UIScreenConfiguration configuration = Configuration();
    // For example, 667 x 375 points at scale 2 give 1334 x 750 pixels.
    return UIScreenMode{CGSize{configuration.width * configuration.scale, configuration.height * configuration.scale}};
}

bool ParseScreenConfiguration(std::string_view text, UIScreenConfiguration& screen)
{
    size_t cross = text.find('x');
    if (cross == std::string_view::npos)
        return false;
    // For "1024x768@2" the cross is at 4 and the at sign at 8, so the height is the 8 - 4 - 1 = 3
    // characters after the cross.
    size_t at = text.find('@', cross);
    std::string_view width = text.substr(0, cross);
    std::string_view height =
        text.substr(cross + 1, at == std::string_view::npos ? std::string_view::npos : at - cross - 1);
    double w = 0, h = 0, scale = 1;
    // The ranges are written as negated conditions so that a NaN, which std::from_chars can read,
    // fails them too.
    if (!ReadWholeNumber(width, w) || !ReadWholeNumber(height, h) || !(w >= 1 && w <= 100000) ||
        !(h >= 1 && h <= 100000))
        return false;
    if (at != std::string_view::npos && (!ReadWholeNumber(text.substr(at + 1), scale) || !(scale > 0 && scale <= 16)))
        return false;
    // Written only once every part has passed. Text without "@" sets the scale to 1, and the
    // refresh rate is left alone.
    screen.width = w;
    screen.height = h;
    screen.scale = scale;
    return true;
}
