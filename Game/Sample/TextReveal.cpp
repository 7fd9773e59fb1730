#include "Game/Sample/TextReveal.h"

#include "External/ManagedRuntime/Declare.h"
#include "Game/Sample/SampleScripts.h"
#include "Managed/Engine/BaseClasses/Time.h"

using namespace ri2var;

namespace Sample
{
void TextReveal::Update()
{
    if (!RovedEngine::Object::op_Implicit(m_Text))
        return;
    // Only a changed length builds the text's vertices again; a length past the
    // text shows all of it.
    const auto shown = int32_t(RovedEngine::Time::get_timeSinceLevelLoad() * m_CharactersPerSecond);
    if (shown != m_Text->get_LengthOfView())
        m_Text->set_LengthOfView(shown);
}

void TextReveal::Describe(ClassBuilder<TextReveal>& c)
{
    using Self = TextReveal;
    c.Name(kSampleNamespace, kTextRevealClassName)
        .Parent<RovedEngine::MonoBehaviour>()
        .RI2VAR_FIELD(m_Text)
        .RI2VAR_FIELD(m_CharactersPerSecond)
        .RI2VAR_METHOD(Update, kMethodPrivate);
}
} // namespace Sample
