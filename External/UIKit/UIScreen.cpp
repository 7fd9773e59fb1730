#include "External/UIKit/UIScreen.h"

#include "External/UIKit/NSRunLoop.h"
#include "External/UIKit/UIKitBackend.h"

namespace
{
UIScreenConfiguration Configuration()
{
    UIKitBackend* backend = NSRunLoop::Main().Backend();
    return backend ? backend->MainScreenConfiguration() : UIScreenConfiguration();
}
} // namespace

UIScreen& UIScreen::MainScreen()
{
    static UIScreen screen;
    return screen;
}

std::vector<UIScreen*> UIScreen::Screens()
{
    return {&MainScreen()};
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
    return UIScreenMode{CGSize{configuration.width * configuration.scale, configuration.height * configuration.scale}};
}
