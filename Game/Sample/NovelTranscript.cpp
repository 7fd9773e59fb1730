#include "Game/Sample/NovelTranscript.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvPageController.h"
#include "Game/ADV/Engine/AdvSelectionAutoPlay.h"
#include "Game/ADV/Presentation/AdvPresentationSink.h"
#include "Game/ADV/Text/TextData.h"
#include "Game/ADV/UILib/LetterBox.h"
#include "Game/ADV/Views/AdvViews.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Attributes.h"
#include "Managed/Engine/Debug.h"
#include "Managed/Engine/Screen.h"

#include <cmath>

using namespace ri2var;

namespace Sample
{
namespace TranscriptDetail
{
using SelectionCallback = RovedEngine::EventCallbackN<Zurad::AdvSelectionManager*>;

void Print(const std::string& line)
{
    RovedEngine::Debug::Log(StringNew(line.c_str()));
}

std::string Plain(System::String* tagged)
{
    if (tagged == nullptr)
        return std::string();
    return StringToUTF8(New<Zurad::TextData>(tagged)->get_NoneMetaString());
}
} // namespace TranscriptDetail

using namespace TranscriptDetail;

Zurad::AdvEngine* NovelTranscript::Engine()
{
    return m_Window != nullptr ? m_Window->get_Engine() : nullptr;
}

bool NovelTranscript::HasItsViews()
{
    return Engine() != nullptr && m_Selection != nullptr && m_Backlog != nullptr && m_Camera != nullptr;
}

void NovelTranscript::Start()
{
    Zurad::AdvEngine* engine = Engine();
    if (!HasItsViews())
    {
        RovedEngine::Debug::LogError(StringNew("NovelTranscript: the story's views are not all set."));
        return;
    }
    auto selection = engine->get_SelectionManager();
    selection->get_OnBeginWaitInput()->AddListener(
        MakeDelegate<SelectionCallback, &NovelTranscript::OnBeginWaitInput>(this));
    selection->get_OnSelected()->AddListener(MakeDelegate<SelectionCallback, &NovelTranscript::OnSelected>(this));
}

void NovelTranscript::Update()
{
    // Start said once that a view is missing; the frames follow nothing.
    if (!HasItsViews())
        return;
    FollowText();
    FollowBacklog();
}

void NovelTranscript::FollowText()
{
    Zurad::NovelText* text = m_Window->get_Text();
    System::String* source = text->get_text();
    if (!Zurad::TextEquals(source, m_Source))
    {
        m_Source = source;
        m_Printed = true;
        const std::string plain = Plain(source);
        if (plain.empty())
            return;
        auto page = Engine()->get_PageController();
        auto name = m_Window->_nameText;
        const std::string speaker = name != nullptr ? StringToUTF8(name->get_text()) : std::string();
        m_Line = StringNew(("[" + StringToUTF8(page->get_ScenarioLabel()) + " " +
                            std::to_string(page->get_CurrentPageNo()) + "] " + (speaker.empty() ? "" : speaker + ": ") +
                            plain)
                               .c_str());
        m_RevealFrames = 0;
        m_Printed = false;
    }
    if (m_Printed)
        return;
    ++m_RevealFrames;
    auto page = Engine()->get_PageController();
    if (page->get_CurrentTextLengthMax() <= 0 || text->get_LengthOfView() < page->get_CurrentTextLengthMax())
        return;
    Print(StringToUTF8(m_Line) + " (revealed over " + std::to_string(m_RevealFrames) + " frames)");
    m_Printed = true;
}

void NovelTranscript::FollowBacklog()
{
    const bool shown = m_Backlog->get_gameObject()->get_activeSelf();
    if (shown == m_BacklogShown)
        return;
    m_BacklogShown = shown;
    if (!shown)
    {
        Print("backlog closed");
        return;
    }
    Zurad::GameObjectList* items = m_Backlog->get_ListView()->get_Items();
    std::string line = "backlog: " + std::to_string(items->get_Count()) + " entries:";
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        auto item = items->get_Item(i)->GetComponent<Zurad::AdvBacklogItemView>();
        line += std::string(i > 0 ? " |" : "") + " \"" + Plain(item->get_Data()->get_Text()) + "\"";
    }
    Print(line);
}

void NovelTranscript::ScreenBand(RovedEngine::GameObject* item, int32_t& top, int32_t& bottom)
{
    auto* corners = NewArray<RovedEngine::Vector3>(4);
    Cast<RovedEngine::RectTransform>(item->get_transform())->GetWorldCorners(corners);
    RovedEngine::Camera* camera = m_Camera->get_CachedCamera();
    const float cameraY = camera->get_transform()->get_position().y;
    const RovedEngine::Rect view = m_Camera->get_CameraRect();
    const float screenHeight = float(RovedEngine::Screen::get_height());
    auto pointsFromTop = [&](float worldY) {
        const float viewportY = view.y + ((worldY - cameraY) / camera->get_orthographicSize() * 0.5f + 0.5f) * view.height;
        return (screenHeight - viewportY * screenHeight) / kPixelsPerPoint;
    };
    // Corners run from the lower left clockwise: 1 is the upper left.
    top = int32_t(std::lround(pointsFromTop(corners->Data()[1].y)));
    bottom = int32_t(std::lround(pointsFromTop(corners->Data()[0].y))) - 1;
}

void NovelTranscript::OnBeginWaitInput(Zurad::AdvSelectionManager* manager)
{
    std::string line = "choices";
    auto limit = RovedEngine::Object::FindObjectOfType<Zurad::AdvSelectionTimeLimit>();
    if (RovedEngine::Object::op_Implicit(limit))
        line += " (" + Zurad::AdvPresentation::FormatNumber(limit->get_LimitTime()) + " s)";
    line += ":";
    Zurad::GameObjectList* items = m_Selection->get_Items();
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        RovedEngine::GameObject* item = items->get_Item(i);
        int32_t top = 0;
        int32_t bottom = 0;
        ScreenBand(item, top, bottom);
        auto view = item->GetComponent<Zurad::AdvSelectionItemView>();
        line += std::string(i > 0 ? " |" : "") + " " + std::to_string(i + 1) + " \"" +
                StringToUTF8(view->get_Data()->get_Text()) + "\" [y " + std::to_string(top) + "-" +
                std::to_string(bottom) + "]";
    }
    (void)manager;
    Print(line);
}

void NovelTranscript::OnSelected(Zurad::AdvSelectionManager* manager)
{
    Zurad::AdvSelection* chosen = manager->get_Selected();
    const int32_t number = manager->get_Selections()->IndexOf(chosen) + 1;
    // A choice the time limit did not take was tapped.
    auto limit = RovedEngine::Object::FindObjectOfType<Zurad::AdvSelectionTimeLimit>();
    const bool timeUp = RovedEngine::Object::op_Implicit(limit) && limit->_isTimeUp;
    Print("chosen " + std::to_string(number) + (timeUp ? " (time limit)" : " (tap)") + " -> *" +
          StringToUTF8(chosen->get_Label()));
}

void NovelTranscript::Describe(ClassBuilder<NovelTranscript>& c)
{
    using Self = NovelTranscript;
    c.Name(kSampleNamespace, kNovelTranscriptClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Window)
        .RI2VAR_FIELD(m_Selection)
        .RI2VAR_FIELD(m_Backlog)
        .RI2VAR_FIELD(m_Camera)
        .RI2VAR_FIELD(m_Source, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Line, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_RevealFrames, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_Printed, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_FIELD(m_BacklogShown, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginWaitInput)
        .RI2VAR_METHOD(OnSelected);
}
} // namespace Sample
