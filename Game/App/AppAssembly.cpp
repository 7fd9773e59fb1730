/*
 * Builds the list of script classes that make up the app's managed assembly and exports it as one
 * constant. The constant pairs the assembly's name with a function, and that function hands the
 * builder one class after another, by type. What a class tells the runtime about its name, parent,
 * fields and methods stays in its own Describe, so this list changes only when a class is added,
 * removed or renamed.
 */
#include "Game/App/AppAssembly.h"

#include "Game/App/Lists/ListSamples.h"
#include "Game/App/Lists/RecyclingList.h"
#include "Game/App/Panels/SlidePanels.h"
#include "Game/App/Picker/PickerDemoScreen.h"
#include "Game/App/Panels/SmallPanels.h"
#include "Game/App/Story/ChatLog.h"
#include "Game/App/Story/ScenarioHooks.h"
#include "Game/App/Story/StoryTranscript.h"
#include "Game/App/Utilities/AppTranscript.h"
#include "Game/App/Utilities/ScreenUtilities.h"
#include "Game/App/Picker/NativePickerBridge.h"
#include "Game/App/Schedule/CalendarPage.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "Game/App/Schedule/MonthPager.h"
#include "Game/App/Schedule/ScheduleEntryBuilder.h"
#include "Game/App/Web/WebViewBridge.h"
#include "Game/App/Web/WebViewScreen.h"
#include "Game/Sample/ChoiceCountdown.h"
#include "Game/Sample/Die.h"
#include "Game/Sample/GuiOverlay.h"
#include "Game/Sample/GILamp.h"
#include "Game/Sample/Moon.h"
#include "Game/Sample/NovelDirector.h"
#include "Game/Sample/QuadDrawer.h"
#include "Game/Sample/SampleScripts.h"
#include "Game/Sample/SkyTaps.h"
#include "Game/Sample/TextDrawer.h"
#include "Game/Sample/TextReveal.h"
#include "Game/Sample/NovelTranscript.h"

namespace App
{
namespace
{
// Sits in the unnamed namespace, so other sources can reach it only through the pointer held in
// kAppAssembly.
void DescribeAppAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<Sample::SampleBehaviour>();
    assembly.Add<Sample::QuadDrawer>();
    assembly.Add<Sample::NovelDirector>();
    assembly.Add<Sample::TextDrawer>();
    assembly.Add<Sample::TextReveal>();
    assembly.Add<Sample::GuiOverlay>();
    assembly.Add<Sample::Die>();
    assembly.Add<Sample::SkyTaps>();
    // Add returns something that can be chained, so the two classes share a statement; the effect
    // is that of two separate calls.
    assembly.Add<Sample::NovelTranscript>().Add<Sample::ScreenOpenedLine>();
    assembly.Add<Sample::ChoiceCountdown>();
    assembly.Add<Sample::Moon>();
    assembly.Add<Sample::GILamp>();

    assembly.Add<PickerMode>();
    assembly.Add<NativePickerBridge>();
    assembly.Add<DateTimeField>();
    assembly.Add<CurrentTimeLabel>();
    assembly.Add<CurrentTimeLabelAndHide>();
    assembly.Add<TitleInputCopier>();
    assembly.Add<CalendarPage>();
    assembly.Add<MonthPageBuilder>();
    assembly.Add<MonthPager>();
    assembly.Add<ScheduleEntryBuilder>();
    assembly.Add<WebViewBridge>();
    assembly.Add<AppLinks>();
    assembly.Add<AppSceneNames>();
    assembly.Add<WebViewScreen>();
    assembly.Add<SlideMenu>();
    assembly.Add<SlideUpPanel>();
    assembly.Add<PopupPanel>();
    assembly.Add<ScreenLayerOrder>();
    assembly.Add<LoadSourceIndicator>();
    assembly.Add<BehaviourSwitch>();
    assembly.Add<AutoStartTimer>();
    assembly.Add<ProjectSettingsHolder>();
    assembly.Add<SceneLoadButton>();
    assembly.Add<PanelHider>();
    assembly.Add<EmptyGraphic>();
    assembly.Add<ScreenTransition>();
    assembly.Add<SceneChangeButton>();
    assembly.Add<SendMessageByName>();
    assembly.Add<ScenarioSceneSwitch>();
    assembly.Add<SampleParam>();
    assembly.Add<SamplePageEvent>();
    assembly.Add<SampleLoadError>();
    assembly.Add<SampleLoadRetry>();
    assembly.Add<ChatLog>();
    assembly.Add<ChatLogItem>();
    assembly.Add<RowRange>();
    // The cell base and the data source interface stand ahead of the sample cells and samples,
    // whose Describe functions name them as parent or interface.
    assembly.Add<RecyclingListCell>();
    assembly.Add<RecyclingListDataSource>();
    assembly.Add<RowVisibilityEvent>();
    assembly.Add<RecyclingList>();
    assembly.Add<RowHeightEvent>();
    assembly.Add<SliderRowCell>();
    assembly.Add<SliderRowsSample>();
    assembly.Add<NameLabelCell>();
    assembly.Add<TextCell>();
    assembly.Add<TextRowsSample>();
    assembly.Add<ScrollAnimationSample>();
    assembly.Add<VisibilityCounterCell>();
    assembly.Add<VisibilityCounterSample>();
    assembly.Add<PickerDemoScreen>();
    assembly.Add<AppTranscript>();
    assembly.Add<StoryTranscript>();
}
} // namespace

// A const object at namespace scope has internal linkage by default; the extern declaration in
// AppAssembly.h, included above, is what lets other sources link to this one. It takes the address
// of the function and does not call it here.
const ri2var::AssemblyDefinition kAppAssembly{kAppAssemblyName, &DescribeAppAssembly};
} // namespace App
