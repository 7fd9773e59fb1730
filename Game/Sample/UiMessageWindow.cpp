/*
 * Puts the message window's speaker and page into two UI texts and passes initialisation, resets
 * and text changes on to m_Printer when one is set. OnReset and OnTextChanged both write through
 * ShowTexts, which leaves out a text object that is missing. Whether the panel is visible depends
 * on OnChangeActive alone.
 */
#include "Game/Sample/UiMessageWindow.h"

#include "Game/ADV/Headless/AdvHeadlessViews.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/UI/Graphics/Text.h"

using namespace ri2var;

namespace Sample
{
void UiMessageWindow::OnInit(Zurad::AdvMessageWindowManager* manager)
{
    if (m_Printer != nullptr)
        m_Printer->OnInit(manager);
}

void UiMessageWindow::OnReset()
{
    // The texts are emptied before the printer resets; the panel's visibility is left as it is.
    ShowTexts(StringNew(""), StringNew(""));
    if (m_Printer != nullptr)
        m_Printer->OnReset();
}

// Being the current window or not makes no difference to what is drawn.
void UiMessageWindow::OnChangeCurrent(bool) {}

void UiMessageWindow::OnChangeActive(bool isActive)
{
    if (RovedEngine::Object::op_Implicit(m_Panel))
        m_Panel->SetActive(isActive);
}

void UiMessageWindow::OnTextChanged(Zurad::AdvMessageWindow* window)
{
    // A text read back from a save shows as it stood; an unset one leaves the panel empty.
    Zurad::TextData* text = window->get_Text();
    // Both the text data and the string it yields may be null; either case ends as an empty page.
    System::String* page = text != nullptr ? text->get_NoneMetaString() : nullptr;
    ShowTexts(window->get_NameText(), page != nullptr ? page : StringNew(""));
    if (m_Printer != nullptr)
        m_Printer->OnTextChanged(window);
}

// A null speaker is turned into an empty string here, but the page is passed on as given, so
// callers must supply a non-null one.
void UiMessageWindow::ShowTexts(System::String* speaker, System::String* page)
{
    if (RovedEngine::Object::op_Implicit(m_Speaker))
        m_Speaker->set_text(speaker != nullptr ? speaker : StringNew(""));
    if (RovedEngine::Object::op_Implicit(m_Page))
        m_Page->set_text(page);
}

void UiMessageWindow::Describe(ClassBuilder<UiMessageWindow>& c)
{
    using Self = UiMessageWindow;
    c.Name(kSampleNamespace, kUiMessageWindowClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .Implements<Zurad::IAdvMessageWindow>()
        .RI2VAR_FIELD(m_Panel)
        .RI2VAR_FIELD(m_Speaker)
        .RI2VAR_FIELD(m_Page)
        .RI2VAR_FIELD(m_Printer)
        .RI2VAR_METHOD(get_gameObject)
        .RI2VAR_METHOD(OnInit)
        .RI2VAR_METHOD(OnReset)
        .RI2VAR_METHOD(OnChangeCurrent)
        .RI2VAR_METHOD(OnChangeActive)
        .RI2VAR_METHOD(OnTextChanged);
}
} // namespace Sample
