/*
 * Shows the choices of a waiting story as buttons and passes a clicked button's index on. Start
 * subscribes to the selection manager's events: the begin of a wait fills and shows the list,
 * while a selection or a clear hides it. ButtonAt grows a pool that is never shrunk, so a button
 * keeps its index and its Click object from one set of choices to the next. A click runs from
 * Click::Invoke through OnChoiceClicked to the headless selection view.
 */
#include "Game/Sample/UiChoices.h"

#include "External/ManagedRuntime/Declare.h"
#include "External/ManagedRuntime/Delegates.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvSelectionManager.h"
#include "Game/ADV/Headless/AdvHeadlessViews.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/Debug.h"
#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Graphics/Text.h"

#include <string>

using namespace ri2var;

namespace Sample
{
namespace UiChoicesDetail
{
using SelectionCallback = RovedEngine::EventCallbackN<Zurad::AdvSelectionManager*>;

// Counts from one for the reader, so index 0 gives "Choice 1". The button names and the click log
// share it and so agree.
std::string ChoiceName(int32_t index)
{
    return "Choice " + std::to_string(index + 1);
}
} // namespace UiChoicesDetail

void UiChoices::Start()
{
    using UiChoicesDetail::SelectionCallback;
    // Made before the checks below, so the pool exists even when Start gives up early.
    m_Buttons = New<System::Collections::Generic::List<RovedEngine::UI::Button*>>();
    auto engine = RovedEngine::Object::FindObjectOfType<Zurad::AdvEngine>();
    if (engine.Get() == nullptr || !RovedEngine::Object::op_Implicit(m_List) ||
        !RovedEngine::Object::op_Implicit(m_Template))
    {
        RovedEngine::Debug::LogError(StringNew("UiChoices: no novel engine, choice list or button template."));
        return;
    }
    m_List->SetActive(false);
    auto selection = engine->get_SelectionManager();
    selection->get_OnBeginWaitInput()->AddListener(MakeDelegate<SelectionCallback, &UiChoices::OnBeginWaitInput>(this));
    selection->get_OnSelected()->AddListener(MakeDelegate<SelectionCallback, &UiChoices::OnHide>(this));
    selection->get_OnClear()->AddListener(MakeDelegate<SelectionCallback, &UiChoices::OnHide>(this));
}

// Makes copies until the pool reaches the index, then returns that entry. With one button made,
// index 2 adds "Choice 2" and "Choice 3" first.
RovedEngine::UI::Button* UiChoices::ButtonAt(int32_t index)
{
    while (m_Buttons->get_Count() <= index)
    {
        auto* button = Cast<RovedEngine::UI::Button>(reinterpret_cast<System::Object*>(
            RovedEngine::Object::Instantiate(m_Template, m_List->get_transform(), false)));
        // The count before Add is the index the new button will get.
        const int32_t made = m_Buttons->get_Count();
        button->get_gameObject()->set_name(StringNew(UiChoicesDetail::ChoiceName(made).c_str()));
        // Each button has its own Click, since the click callback carries no argument to tell the
        // buttons apart.
        auto* click = New<Click>();
        click->owner = this;
        click->index = made;
        button->get_onClick()->AddListener(MakeDelegate<RovedEngine::EventCallback, &Click::Invoke>(click));
        m_Buttons->Add(button);
    }
    return m_Buttons->get_Item(index);
}

void UiChoices::OnBeginWaitInput(Zurad::AdvSelectionManager* manager)
{
    Zurad::AdvSelectionList* choices = manager->get_Selections();
    const int32_t count = choices->get_Count();
    for (int32_t index = 0; index < count; ++index)
    {
        RovedEngine::UI::Button* button = ButtonAt(index);
        // The copy may still be inactive here, so the search includes inactive objects. A button
        // without a text is shown unlabelled.
        if (auto label = button->GetComponentInChildren<RovedEngine::UI::Text>(true); label.Get() != nullptr)
            label->set_text(choices->get_Item(index)->get_Text());
        button->get_gameObject()->SetActive(true);
    }
    // Buttons left from a longer set are hidden: after four choices, a set of two deactivates
    // indices 2 and 3.
    for (int32_t index = count; index < m_Buttons->get_Count(); ++index)
        m_Buttons->get_Item(index)->get_gameObject()->SetActive(false);
    m_List->SetActive(true);
}

void UiChoices::OnHide(Zurad::AdvSelectionManager*)
{
    // The list may already be destroyed when the event arrives, so it is tested first.
    if (RovedEngine::Object::op_Implicit(m_List))
        m_List->SetActive(false);
}

void UiChoices::OnChoiceClicked(int32_t index)
{
    RovedEngine::Debug::Log(StringNew(("[ui] click " + UiChoicesDetail::ChoiceName(index)).c_str()));
    auto view = RovedEngine::Object::FindObjectOfType<Zurad::AdvHeadlessSelectionView>();
    // The click is logged even when no view is there to take it.
    if (view.Get() != nullptr)
        view->TakeTappedChoice(index);
}

void UiChoices::Click::Describe(ClassBuilder<Click>& c)
{
    using Self = Click;
    c.Name(kSampleNamespace, "UiChoices/Click").RI2VAR_FIELD(owner).RI2VAR_FIELD(index).RI2VAR_METHOD(Invoke);
}

void UiChoices::Describe(ClassBuilder<UiChoices>& c)
{
    using Self = UiChoices;
    c.Name(kSampleNamespace, kUiChoicesClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_List)
        .RI2VAR_FIELD(m_Template)
        .RI2VAR_FIELD(m_Buttons, kFieldPrivate | kFieldNotSerialized)
        .RI2VAR_METHOD(Start, kMethodPrivate)
        .RI2VAR_METHOD(OnBeginWaitInput)
        .RI2VAR_METHOD(OnHide)
        .RI2VAR_METHOD(OnChoiceClicked);
}
} // namespace Sample
