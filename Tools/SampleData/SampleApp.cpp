#include "Tools/SampleData/BuiltinResources.h"
#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SampleSceneWriter.h"

#include "Game/App/AppAssembly.h"
#include "Game/App/AppText.h"
#include "Game/App/Lists/ListSamples.h"
#include "Game/App/Lists/RecyclingList.h"
#include "Game/App/Panels/SlidePanels.h"
#include "Game/App/Picker/NativePickerBridge.h"
#include "Game/App/Schedule/CalendarPage.h"
#include "Game/App/Schedule/DateTimeFields.h"
#include "Game/App/Schedule/MonthPager.h"
#include "Game/App/Schedule/ScheduleEntryBuilder.h"
#include "Game/App/Schedule/ScheduleNames.h"
#include "Game/App/Utilities/AppTranscript.h"
#include "Game/App/Web/WebViewBridge.h"
#include "Game/App/Web/WebViewScreen.h"
#include "Managed/Engine/TextRendering/Font.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/Graphics/Image.h"
#include "Managed/UI/Graphics/Text.h"
#include "Managed/UI/Layout/CanvasScaler.h"
#include "Managed/UI/Layout/LayoutGroups.h"
#include "Managed/UI/UIAssembly.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/SerializationCommands.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The app's screens on a portrait screen laid out for 750 x 1334 units (an
// overlay canvas scaled to the screen), from the top: the bar with the menu and
// web buttons and the bar below it (the web page's top margin), the calendar's
// month pages in a pager, the new-entry button beside the entry list's month, the
// entry list; the entry form rests below the screen until the button slides it
// up, and the side menu waits left of the screen. The month pages, the list's day
// groups and entries are prefabs of the resource folders.

namespace
{
namespace Names = App::ScheduleNames;
using RovedEngine::Color;

constexpr int64_t kFirstAppObjectID = 3000;
constexpr int64_t kFirstPrefabPartID = 100000;
constexpr float kLayoutWidth = 750;
constexpr float kLayoutHeight = 1334;
constexpr float kHeaderHeight = 88;
constexpr float kSubBarHeight = 40;
constexpr float kCalendarHeight = 700;
constexpr float kFormHeight = 700;
constexpr float kMenuWidth = 600;
constexpr int32_t kFontSize = 28;
// The web page the web button opens: the first of the app's link table.
constexpr int32_t kWebPage = 1;
constexpr const char* kListSampleName = App::AppTranscript::kListSampleName;
bool gSampleApp = false;

template <class T> T* Managed(Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

RovedEngine::GameObject* ManagedObject(GameObject& object)
{
    return Managed<RovedEngine::GameObject>(&object);
}

// A stored call of the button's click: the method of the target, without arguments.
void ListenToClick(RovedEngine::UI::Button* button, RovedEngine::Object* target, const char* method)
{
    if (button == nullptr || target == nullptr)
        return;
    auto* listener = ri2var::New<RovedEngine::SerializedListener>();
    listener->m_TargetObject = target;
    listener->m_Method = ri2var::StringNew(method);
    listener->m_ArgumentKind = RovedEngine::ListenerArgumentKind::NoArguments;
    button->get_onClick()->m_SerializedListeners->m_Entries->Add(listener);
}

// Writes UI elements of the app: each at (x, y) from its parent's middle, w x h units.
class AppWriter
{
public:
    AppWriter(SampleSceneWriter& scene, RovedEngine::Font* font) : m_Scene(scene), m_Font(font) {}

    SampleSceneWriter& Scene() { return m_Scene; }

    GameObject& Element(const char* name, GameObject* parent, float x, float y, float w, float h,
                        int64_t id = 0)
    {
        GameObject& element = m_Scene.AddObject(name, parent != nullptr ? parent->GetTransform() : nullptr, true, id);
        m_Scene.AddComponent<UI::CanvasRenderer>(element);
        auto* rect = static_cast<UI::RectTransform*>(element.GetTransform());
        rect->SetAnchorsRaw(Vector2f{0.5f, 0.5f}, Vector2f{0.5f, 0.5f});
        rect->SetAnchoredPositionRaw(Vector2f{x, y});
        rect->SetSizeDeltaRaw(Vector2f{w, h});
        return element;
    }

    RovedEngine::UI::Image* Fill(GameObject& element, Color color, bool takesTaps)
    {
        auto* image = m_Scene.AddBehaviour<RovedEngine::UI::Image>(element, "Image");
        if (image != nullptr)
        {
            image->m_Color = color;
            image->m_RaycastTarget = takesTaps;
        }
        return image;
    }

    RovedEngine::UI::Text* Label(GameObject& element, const char* text, Color color = Color{0.1f, 0.1f, 0.2f, 1})
    {
        auto* label = m_Scene.AddBehaviour<RovedEngine::UI::Text>(element, "Text");
        if (label == nullptr)
            return nullptr;
        label->m_FontData->m_Font = m_Font;
        label->m_FontData->m_FontSize = kFontSize;
        label->m_FontData->m_Alignment = RovedEngine::TextAnchor::MiddleCenter;
        label->m_Text = ri2var::StringNew(text);
        label->m_Color = color;
        label->m_RaycastTarget = false;
        return label;
    }

    // A labelled element of its own under the parent.
    GameObject& LabelObject(const char* name, GameObject& parent, float x, float y, float w, float h, const char* text)
    {
        GameObject& element = Element(name, &parent, x, y, w, h);
        Label(element, text);
        return element;
    }

    // A button with a tinted fill and, when given, a caption; its click calls the
    // targets' methods in order (targets are made before their buttons, so that
    // the stored references find them when the scene loads).
    RovedEngine::UI::Button* Button(GameObject& element, const char* caption, Color color,
                                    std::initializer_list<std::pair<RovedEngine::Object*, const char*>> calls = {})
    {
        RovedEngine::UI::Image* fill = Fill(element, color, true);
        if (caption != nullptr)
            LabelObject("Caption", element, 0, 0, 0, 0, caption);
        auto* button = m_Scene.AddBehaviour<RovedEngine::UI::Button>(element, "Button");
        if (button == nullptr)
            return nullptr;
        button->m_TargetGraphic = fill;
        for (const auto& [target, method] : calls)
            ListenToClick(button, target, method);
        return button;
    }

private:
    SampleSceneWriter& m_Scene;
    RovedEngine::Font* m_Font;
};

RovedEngine::Font* AddFont(SampleSceneWriter& scene, const char* name)
{
    const DynamicFontIDs ids{scene.TakeID(), scene.TakeID(), scene.TakeID(), scene.TakeID()};
    TextRenderingPrivate::Font* font = AddDejaVuSansFont(scene.Level(), ids, name, kFontSize);
    return font != nullptr ? Managed<RovedEngine::Font>(font) : nullptr;
}

// The writer's managed side: the sample writer's (the app's classes, the stored
// fields' serializer, the script manager the awoken behaviours ask for engine
// components through), the UI's classes and the wrappers of the engine objects
// fields refer to.
void StartWriterScripts()
{
    StartSampleWriterScripts();
    ri2var::RegisterAssembly(RovedEngine::UI::kUIAssembly);
    SetScriptingClassForClassID(ClassID::RectTransform, ri2var::ClassOf<RovedEngine::RectTransform>());
    SetScriptingClassForClassID(ClassID::Font, ri2var::ClassOf<RovedEngine::Font>());
}

const std::vector<BundleScript>& AppScripts()
{
    static const std::vector<BundleScript> scripts = []
    {
        std::vector<BundleScript> list;
        for (const char* className :
             {"AppTranscript", "NativePickerBridge", "DateTimeField", "CurrentTimeLabel", "CalendarPage",
              "MonthPageBuilder", "ScheduleEntryBuilder", "SlideUpPanel", "WebViewBridge", "WebViewScreen",
              "SlideMenu", "RecyclingList", "VisibilityCounterCell", "VisibilityCounterSample"})
            list.push_back({App::kAppNamespace, className});
        list.push_back({App::kAppNamespace, "MonthPager", 0, nullptr, RovedEngine::UI::kUIAssemblyName});
        for (const char* className :
             {"Image", "Text", "Button", "ScrollRect", "VerticalLayoutGroup", "CanvasScaler", "GraphicRaycaster",
              "EventSystem", "StandaloneInputModule"})
            list.push_back({"RovedEngine.UI", className, 0, RovedEngine::UI::kUIAssemblyName});
        return list;
    }();
    return scripts;
}

// ---- The prefabs ----

constexpr Color kCellColor{0.93f, 0.94f, 0.97f, 1};
constexpr Color kTodayColor{1.0f, 0.55f, 0.3f, 1};
constexpr Color kEntryColor{0.3f, 0.6f, 1.0f, 1};

// A month page: its title and 6 x 7 day cells, each a button with its day's label
// and the hidden marks of today and of an entry.
GameObject& AddMonthPagePrefab(AppWriter& app, int64_t id)
{
    GameObject& page = app.Element("MonthPage", nullptr, 0, 0, kLayoutWidth, kCalendarHeight, id);
    app.LabelObject("Title", page, 0, 310, kLayoutWidth, 60, "");
    for (int32_t week = 1; week <= App::CalendarPage::kWeeks; ++week)
        for (int32_t weekday = 0; weekday < App::CalendarPage::kWeekdays; ++weekday)
        {
            const std::string index = std::to_string(week) + "_" + std::to_string(weekday);
            GameObject& cell = app.Element(("Week" + index).c_str(), &page, -321.0f + 107.0f * float(weekday),
                                           220.0f - 100.0f * float(week - 1), 100, 90);
            app.Button(cell, nullptr, kCellColor);
            GameObject& ring = app.Element("TodayRing", &cell, 0, 0, 96, 86);
            app.Fill(ring, kTodayColor, false);
            app.Scene().LeaveInactive(ring);
            app.LabelObject(("Day" + index).c_str(), cell, 0, 0, 100, 90, "");
            GameObject& dot = app.Element("TodayDot", &cell, 0, -34, 12, 12);
            app.Fill(dot, kTodayColor, false);
            app.Scene().LeaveInactive(dot);
            GameObject& mark = app.Element("EntryMark", &cell, 36, 32, 16, 16);
            app.Fill(mark, kEntryColor, false);
            app.Scene().LeaveInactive(mark);
        }
    app.Scene().AddBehaviour<App::CalendarPage>(page, "CalendarPage");
    return page;
}

// A day of the entry list: its header and its first entry's title and times.
GameObject& AddDayGroupPrefab(AppWriter& app, int64_t id)
{
    GameObject& group = app.Element("DayGroup", nullptr, 0, 0, kLayoutWidth, 100, id);
    app.LabelObject("Header", group, -200, 25, 300, 40, "");
    app.LabelObject("Title", group, 100, -20, 300, 40, "");
    app.LabelObject("Start", group, -260, -20, 110, 40, "");
    app.LabelObject("End", group, -140, -20, 110, 40, "");
    return group;
}

// A later entry of a day.
GameObject& AddEntryPrefab(AppWriter& app, int64_t id)
{
    GameObject& entry = app.Element("ScheduleEntry", nullptr, 0, 0, kLayoutWidth, 50, id);
    app.LabelObject("Title", entry, 100, 0, 300, 40, "");
    app.LabelObject("Start", entry, -260, 0, 110, 40, "");
    app.LabelObject("End", entry, -140, 0, 110, 40, "");
    return entry;
}

void AddPrefabs(FixtureFileBuilder& assets, const std::vector<MonoScript*>& scripts,
                const std::function<int64_t()>& nextResourceID, std::vector<BundleResourceObject>& made)
{
    SampleSceneWriter scene(assets, scripts, kFirstPrefabPartID);
    AppWriter app(scene, AddFont(scene, "App Font"));
    const int64_t pageID = nextResourceID();
    made.push_back({Names::PagePrefabPath, &AddMonthPagePrefab(app, pageID)});
    const int64_t groupID = nextResourceID();
    made.push_back({Names::DayGroupPrefabPath, &AddDayGroupPrefab(app, groupID)});
    const int64_t entryID = nextResourceID();
    made.push_back({Names::EntryPrefabPath, &AddEntryPrefab(app, entryID)});
    scene.ActivateAll();
}

// ---- The scene ----

constexpr Color kBarColor{0.2f, 0.3f, 0.5f, 1};
constexpr Color kButtonColor{0.35f, 0.5f, 0.8f, 1};
constexpr Color kWhite{1, 1, 1, 1};

// The recycling list's sample in the side menu: a hundred rows in cells copied
// from a template under an inactive holder and pooled as they leave the view.
struct ListSampleParts
{
    GameObject* view = nullptr;
    App::VisibilityCounterCell* cell = nullptr;
};
ListSampleParts AddListSample(AppWriter& app, GameObject& canvasObject, GameObject& menuPanel)
{
    SampleSceneWriter& scene = app.Scene();
    GameObject& templates = app.Element("ListTemplates", &canvasObject, 0, 0, 0, 0);
    scene.LeaveInactive(templates);
    GameObject& cellObject = app.Element("CounterCell", &templates, 0, 0, 540, 100);
    app.Fill(cellObject, Color{0.25f, 0.32f, 0.45f, 1}, true);
    RovedEngine::UI::Text* rowText = app.Label(app.Element("Row", &cellObject, -120, 0, 250, 80), "");
    RovedEngine::UI::Text* seenText = app.Label(app.Element("Seen", &cellObject, 140, 0, 250, 80), "");
    auto* cell = scene.AddBehaviour<App::VisibilityCounterCell>(cellObject, "VisibilityCounterCell");
    if (cell != nullptr)
    {
        cell->rowLabel = rowText;
        cell->visibilityLabel = seenText;
    }

    GameObject& view = app.Element(kListSampleName, &menuPanel, 0, -40, 560, 1000);
    app.Fill(view, Color{0.15f, 0.2f, 0.3f, 1}, true);
    GameObject& content = app.Element("Content", &view, 0, 0, 0, 0);
    auto* contentRect = static_cast<UI::RectTransform*>(content.GetTransform());
    contentRect->SetAnchorsRaw(Vector2f{0, 1}, Vector2f{1, 1});
    contentRect->SetPivotRaw(Vector2f{0.5f, 1});
    if (auto* column = scene.AddBehaviour<RovedEngine::UI::VerticalLayoutGroup>(content, "VerticalLayoutGroup"))
        column->m_Spacing = 10;
    if (auto* scroll = scene.AddBehaviour<RovedEngine::UI::ScrollRect>(view, "ScrollRect"))
    {
        scroll->m_Content = Managed<RovedEngine::RectTransform>(content.GetTransform());
        scroll->m_Horizontal = false;
        scroll->m_MovementType = RovedEngine::UI::ScrollRect::MovementType::Unrestricted;
        scroll->m_Inertia = false;
    }
    return ListSampleParts{&view, cell};
}

// The list and its rows, once the scene's objects are active: the list's Awake
// makes its spacers and pool, which belong to the run, not to the file.
void AddListRows(AppWriter& app, const ListSampleParts& parts)
{
    SampleSceneWriter& scene = app.Scene();
    if (parts.view == nullptr)
        return;
    auto* list = scene.AddBehaviour<App::RecyclingList>(*parts.view, "RecyclingList");
    GameObject& sampleObject = scene.AddObject("ListSampleRows");
    auto* sample = scene.AddBehaviour<App::VisibilityCounterSample>(sampleObject, "VisibilityCounterSample");
    sampleObject.Activate();
    if (list == nullptr || sample == nullptr)
        return;
    sample->cellPrefab = parts.cell;
    sample->list = list;
    sample->rowCount = 100;
}

void BuildAppLevel(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts)
{
    SampleSceneWriter scene(level, scripts, kFirstAppObjectID);
    AppWriter app(scene, AddFont(scene, "App Font"));

    GameObject& canvasObject = scene.AddObject("AppCanvas", nullptr, true);
    scene.AddComponent<UI::Canvas>(canvasObject)->SetRenderMode(UI::Canvas::kScreenOverlay);
    if (auto* scaler = scene.AddBehaviour<RovedEngine::UI::CanvasScaler>(canvasObject, "CanvasScaler"))
    {
        scaler->m_ScaleMode = RovedEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->m_ReferenceResolution = RovedEngine::Vector2{kLayoutWidth, kLayoutHeight};
        scaler->m_ScreenMatchMode = RovedEngine::UI::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
        scaler->m_MatchWidthOrHeight = 0.5f;
    }
    scene.AddBehaviour<RovedEngine::UI::GraphicRaycaster>(canvasObject, "GraphicRaycaster");
    GameObject& events = scene.AddObject("EventSystem");
    scene.AddBehaviour<RovedEngine::UI::EventSystem>(events, "EventSystem");
    scene.AddBehaviour<RovedEngine::UI::StandaloneInputModule>(events, "StandaloneInputModule");

    GameObject& background = app.Element("Background", &canvasObject, 0, 0, kLayoutWidth, kLayoutHeight);
    app.Fill(background, kWhite, false);

    // The native picker answers the bridge's object by its name.
    GameObject& pickerObject = scene.AddObject(App::kNativePickerReceiverName);
    auto* picker = scene.AddBehaviour<App::NativePickerBridge>(pickerObject, "NativePickerBridge");
    (void)picker;

    // The calendar: the pager's content holds the pages its builder makes where
    // the reference lies.
    const float top = kLayoutHeight / 2 - kHeaderHeight - kSubBarHeight;
    GameObject& calendar = app.Element("CalendarView", &canvasObject, 0, top - kCalendarHeight / 2, kLayoutWidth,
                                       kCalendarHeight);
    app.Fill(calendar, kWhite, true);
    GameObject& pages = app.Element(Names::PageContainerName, &calendar, 0, 0, kLayoutWidth, kCalendarHeight);
    scene.AddBehaviour<App::MonthPageBuilder>(pages, "MonthPageBuilder");
    app.Element(Names::ReferenceObjectName, &calendar, 0, 0, kLayoutWidth, kCalendarHeight);
    if (auto* pager = scene.AddBehaviour<App::MonthPager>(calendar, "MonthPager"))
    {
        pager->m_Content = Managed<RovedEngine::RectTransform>(pages.GetTransform());
        pager->m_Horizontal = true;
        pager->m_Vertical = false;
        pager->m_MovementType = RovedEngine::UI::ScrollRect::MovementType::Unrestricted;
        pager->m_Inertia = false;
    }

    // The entry list under the calendar; its builder adds a registered entry.
    const float listTop = top - kCalendarHeight - 20;
    GameObject& listMonth = app.LabelObject(Names::MonthTitleName, canvasObject, 180, listTop - 40, 300, 60, "");
    (void)listMonth;
    GameObject& list = app.Element(Names::ListContainerName, &canvasObject, 0, listTop - 240, kLayoutWidth, 300);
    (void)list;
    GameObject& builderObject = scene.AddObject("ScheduleEntryBuilder");
    auto* entries = scene.AddBehaviour<App::ScheduleEntryBuilder>(builderObject, "ScheduleEntryBuilder");

    // The entry form, one screen below its anchor until it slides up: the title,
    // the start field that opens the wheel, the end, the register button. The
    // page that registers is a page of no month, enabled never.
    GameObject& anchor = app.Element(App::SlideUpPanel::PanelAnchorName, &canvasObject, 0, 317, 10, 10);
    (void)anchor;
    GameObject& form = app.Element(Names::FormPanelName, &canvasObject, 0, 0, kLayoutWidth, kFormHeight);
    app.Fill(form, Color{0.85f, 0.9f, 1.0f, 1}, true);
    auto* slide = scene.AddBehaviour<App::SlideUpPanel>(form, "SlideUpPanel");
    app.LabelObject(Names::FormTitleName, form, 0, 250, 700, 60, "Lunch");
    GameObject& startField = app.Element("StartField", &form, 0, 120, 600, 90);
    GameObject& startLabel = app.LabelObject(Names::FormStartName, startField, 0, 0, 600, 90, "");
    GameObject& endField = app.Element("EndField", &form, 0, 0, 600, 90);
    GameObject& endLabel = app.LabelObject(Names::FormEndName, endField, 0, 0, 600, 90, "");
    for (const auto& [fieldObject, labelObject] : {std::pair{&startField, &startLabel}, std::pair{&endField, &endLabel}})
    {
        auto* field = scene.AddBehaviour<App::DateTimeField>(*fieldObject, "DateTimeField");
        if (field != nullptr)
            field->label = ManagedObject(*labelObject);
        app.Button(*fieldObject, nullptr, kWhite, {{field, "TogglePicker"}});
    }
    GameObject& registering = scene.AddObject("MonthPage");
    auto* registerPage = scene.AddBehaviour<App::CalendarPage>(registering, "CalendarPage");
    if (registerPage != nullptr)
        scene.LastBehaviour().SetEnabled(false);
    GameObject& registerButton = app.Element("RegisterButton", &form, 0, -200, 400, 90);
    app.Button(registerButton, "Register", kButtonColor,
               {{registerPage, "RegisterEntry"}, {entries, "AddEntry"}});

    GameObject& newEntry = app.Element("EntryButton", &canvasObject, -180, listTop - 40, 300, 80);
    GameObject& clock = scene.AddObject("FormClock");
    auto* startNow = scene.AddBehaviour<App::CurrentTimeLabel>(clock, "CurrentTimeLabel");
    if (startNow != nullptr)
        startNow->label = ManagedObject(startLabel);
    auto* endNow = scene.AddBehaviour<App::CurrentTimeLabel>(clock, "CurrentTimeLabel");
    if (endNow != nullptr)
        endNow->label = ManagedObject(endLabel);
    app.Button(newEntry, "New entry", kButtonColor,
               {{startNow, "ShowCurrentTime"}, {endNow, "ShowCurrentTime"}, {slide, "Toggle"}});

    // The web screen: the page between the two top bars and the screen's bottom;
    // the transcript shares the bridge's object to hear the overlay's answers.
    GameObject& webObject = scene.AddObject("WebScreen");
    auto* bridge = scene.AddBehaviour<App::WebViewBridge>(webObject, "WebViewBridge");
    auto* web = scene.AddBehaviour<App::WebViewScreen>(webObject, "WebViewScreen");
    scene.AddBehaviour<App::AppTranscript>(webObject, "AppTranscript");

    // The side menu waits left of the screen; its toggle slides it in and the page aside.
    GameObject& menuPanel = app.Element("MenuPanel", &canvasObject, -kLayoutWidth / 2 - kMenuWidth / 2, 0,
                                        kMenuWidth, kLayoutHeight);
    app.Fill(menuPanel, Color{0.15f, 0.2f, 0.3f, 1}, true);
    app.LabelObject("MenuTitle", menuPanel, 0, 560, kMenuWidth, 60, "Menu");
    const ListSampleParts listSample = AddListSample(app, canvasObject, menuPanel);
    GameObject& menuObject = scene.AddObject("SlideMenu");
    auto* menu = scene.AddBehaviour<App::SlideMenu>(menuObject, "SlideMenu");
    if (menu != nullptr)
    {
        menu->menuItem = ManagedObject(menuPanel);
        menu->webView = bridge;
        menu->webViewScreen = web;
    }

    // The bars last, over the rest: the menu and web buttons on the first.
    GameObject& header = app.Element("AppHeader", &canvasObject, 0, kLayoutHeight / 2 - kHeaderHeight / 2,
                                     kLayoutWidth, kHeaderHeight);
    app.Fill(header, kBarColor, true);
    app.LabelObject("AppTitle", header, 0, 0, 400, kHeaderHeight, "Schedule");
    GameObject& subBar = app.Element("AppSubBar", &canvasObject, 0,
                                     kLayoutHeight / 2 - kHeaderHeight - kSubBarHeight / 2, kLayoutWidth, kSubBarHeight);
    app.Fill(subBar, Color{0.3f, 0.4f, 0.6f, 1}, false);
    if (web != nullptr)
    {
        web->pageIndex = kWebPage;
        web->topBars = ri2var::NewArray<RovedEngine::GameObject*>(2);
        web->topBars->Data()[0] = ManagedObject(header);
        web->topBars->Data()[1] = ManagedObject(subBar);
    }
    GameObject& menuButton = app.Element("MenuButton", &header, -310, 0, 120, 76);
    app.Button(menuButton, "Menu", kButtonColor, {{menu, "Toggle"}});
    GameObject& webButton = app.Element("WebButton", &header, 310, 0, 120, 76);
    app.Button(webButton, "Web", kButtonColor, {{web, "Open"}});
    scene.ActivateAll();
    AddListRows(app, listSample);
}

// The app's web pages, in its streaming assets.
bool WriteWebPages(const std::string& dataFolder, std::string& error)
{
    const std::string folder = dataFolder + "/Raw/" + App::AppLinks::kPageFolder;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    for (const char* name : {"news", "events", "shop", "help", "about"})
    {
        std::ofstream out(folder + "/" + name + ".html", std::ios::binary | std::ios::trunc);
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << name
            << "</title></head>\n<body><h1>" << name << "</h1>\n<p><a href=\"roved-app:" << name
            << "%20read\">Back to the app</a></p></body></html>\n";
        if (!out.flush())
        {
            error = "cannot write " + folder + "/" + name + ".html";
            return false;
        }
    }
    return true;
}

// Points of the 414 x 736 screen the demo runs on (a unit is 414/750 of a point).
bool WriteAppInput(const std::string& bundleFolder, std::string& error)
{
    static const char kInput[] =
        "# The app's demo on a 414x736 screen: <frame> began|moved|ended <finger> <x> <y> (points)\n"
        "# New entry: the form slides up with now in its start and end\n"
        "30 began 1 108 490\n31 ended 1 108 490\n"
        "# The start field opens the date wheel at its label; the wheel turns to 10:30 and\n"
        "# a second tap closes it; the end field's wheel turns to 11:30\n"
        "90 began 1 207 476\n91 ended 1 207 476\n"
        "110 pick 2016-10-31 10:30\n"
        "120 began 1 207 476\n121 ended 1 207 476\n"
        "130 began 1 207 543\n131 ended 1 207 543\n"
        "140 pick 2016-10-31 11:30\n"
        "145 began 1 207 543\n146 ended 1 207 543\n"
        "# Register: day 31 gains its mark, the list its entry, the form slides down\n"
        "150 began 1 207 653\n151 ended 1 207 653\n"
        "# A swipe to the left over the calendar turns to November\n"
        "210 began 1 360 200\n212 moved 1 320 200\n214 moved 1 260 200\n216 moved 1 200 200\n"
        "218 moved 1 140 200\n220 moved 1 100 200\n221 ended 1 100 200\n"
        "# Web opens the first page between the bars; Menu slides it aside\n"
        "270 began 1 378 24\n271 ended 1 378 24\n"
        "330 began 1 36 24\n331 ended 1 36 24\n"
        "# The menu's list: a drag up by five rows and a half moves its cells through the pool\n"
        "380 began 1 166 600\n382 moved 1 166 560\n384 moved 1 166 480\n386 moved 1 166 400\n"
        "388 moved 1 166 330\n390 moved 1 166 263\n391 ended 1 166 263\n"
        "450 quit\n";
    const std::string path = bundleFolder + "/" + kSampleAppInputFile;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << kInput;
    if (!out.flush())
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
} // namespace

void SetSampleApp(bool withApp)
{
    gSampleApp = withApp;
}

bool SampleAppWanted()
{
    return gSampleApp;
}

bool WriteSampleAppBundle(const std::string& bundleFolder, std::string& error)
{
    StartWriterScripts();
    SetBundlePortrait(true);
    SetBundleResourceObjects(&AddPrefabs);
    const bool written = WriteScriptBundle(bundleFolder, App::kAppAssemblyName, AppScripts(), &BuildAppLevel, error);
    SetBundleResourceObjects(nullptr);
    SetBundlePortrait(false);
    return written && WriteWebPages(bundleFolder + "/Data", error) && WriteAppInput(bundleFolder, error);
}
