#include "Game/ADV/Commands/AdvGuiCommands.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/Engine/AdvEngine.h"
#include "Game/ADV/Engine/AdvEngineParts.h"
#include "Game/ADV/Engine/AdvGuiManager.h"
#include "Game/ADV/Engine/AdvScenarioPlayer.h"
#include "Managed/Engine/Core/Debug.h"

using namespace ri2var;

namespace Zurad
{
namespace GuiCommandDetail
{
// Whether an empty name reaches every object or names none.
enum class EmptyName
{
    MeansAll,
    MeansNone,
};

void LogRowError(AdvCommand* command, String* message)
{
    RovedEngine::Debug::LogError(command->ToErrorString(message));
}

// Runs the action on the named record, or on every record for an empty name
// where that is allowed; an unknown name is logged and nothing happens.
template <typename F>
void ForNamedObjects(AdvCommand* command, AdvEngine* engine, String* name, EmptyName empty, F&& action)
{
    auto ui = engine->get_UiManager();
    if (!RovedEngine::Object::op_Implicit(ui))
    {
        LogRowError(command, Str("There is no UI manager, so no GUI object can be changed."));
        return;
    }
    AdvGuiManager* manager = ui->get_GuiManager();
    if (String::IsNullOrEmpty(name) && empty == EmptyName::MeansAll)
    {
        manager->get_GuiObjects()->ForEach([&](String*, AdvGuiBase* record) { action(record); });
        return;
    }
    AdvGuiBase* record = nullptr;
    if (!manager->TryGetGuiObject(OrEmpty(name), record))
    {
        LogRowError(command, Concat({OrEmpty(name), Str(" is not a GUI object the GUI manager knows.")}));
        return;
    }
    action(record);
}

String* OptionalText(AdvCommand* command, AdvColumnName column)
{
    return command->ParseCellOptional<String*>(column, StringEmpty());
}

System::Nullable<float> OptionalFloat(AdvCommand* command, AdvColumnName column)
{
    return command->ParseCellOptionalNull<float>(column);
}

bool IsSameOrUnder(RovedEngine::Transform* transform, RovedEngine::GameObject* root)
{
    if (!RovedEngine::Object::op_Implicit(root))
        return false;
    auto rootTransform = root->get_transform();
    for (; RovedEngine::Object::op_Implicit(transform); transform = transform->get_parent())
        if (RovedEngine::Object::op_Equality(transform, rootTransform))
            return true;
    return false;
}
} // namespace GuiCommandDetail

// ---- Reset ----

void AdvCommandGuiReset::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _name = GuiCommandDetail::OptionalText(this, AdvColumnName::Arg1);
}

void AdvCommandGuiReset::DoCommand(AdvEngine* engine)
{
    using namespace GuiCommandDetail;
    ForNamedObjects(this, engine, _name, EmptyName::MeansAll, [](AdvGuiBase* record) { record->Reset(); });
}

void AdvCommandGuiReset::Describe(ClassBuilder<AdvCommandGuiReset>& c)
{
    using Self = AdvCommandGuiReset;
    c.Name("Zurad", "AdvCommandGuiReset")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

// ---- Active ----

void AdvCommandGuiActive::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _name = GuiCommandDetail::OptionalText(this, AdvColumnName::Arg1);
    _isActive = ParseCell<bool>(AdvColumnName::Arg2);
}

void AdvCommandGuiActive::DoCommand(AdvEngine* engine)
{
    using namespace GuiCommandDetail;
    bool isActive = _isActive;
    ForNamedObjects(this, engine, _name, EmptyName::MeansAll,
                    [isActive](AdvGuiBase* record) { record->SetActive(isActive); });
}

void AdvCommandGuiActive::Describe(ClassBuilder<AdvCommandGuiActive>& c)
{
    using Self = AdvCommandGuiActive;
    c.Name("Zurad", "AdvCommandGuiActive")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_isActive, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

// ---- Position ----

void AdvCommandGuiPosition::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _name = ParseCell<String*>(AdvColumnName::Arg1);
    _x = GuiCommandDetail::OptionalFloat(this, AdvColumnName::Arg2);
    _y = GuiCommandDetail::OptionalFloat(this, AdvColumnName::Arg3);
}

void AdvCommandGuiPosition::DoCommand(AdvEngine* engine)
{
    using namespace GuiCommandDetail;
    auto x = _x;
    auto y = _y;
    ForNamedObjects(this, engine, _name, EmptyName::MeansNone,
                    [x, y](AdvGuiBase* record) { record->SetPosition(x, y); });
}

void AdvCommandGuiPosition::Describe(ClassBuilder<AdvCommandGuiPosition>& c)
{
    using Self = AdvCommandGuiPosition;
    c.Name("Zurad", "AdvCommandGuiPosition")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_x, kFieldPrivate)
        .RI2VAR_FIELD(_y, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

// ---- Size ----

void AdvCommandGuiSize::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _name = GuiCommandDetail::OptionalText(this, AdvColumnName::Arg1);
    _width = GuiCommandDetail::OptionalFloat(this, AdvColumnName::Arg2);
    _height = GuiCommandDetail::OptionalFloat(this, AdvColumnName::Arg3);
}

void AdvCommandGuiSize::DoCommand(AdvEngine* engine)
{
    using namespace GuiCommandDetail;
    auto width = _width;
    auto height = _height;
    ForNamedObjects(this, engine, _name, EmptyName::MeansAll,
                    [width, height](AdvGuiBase* record) { record->SetSize(width, height); });
}

void AdvCommandGuiSize::Describe(ClassBuilder<AdvCommandGuiSize>& c)
{
    using Self = AdvCommandGuiSize;
    c.Name("Zurad", "AdvCommandGuiSize")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_width, kFieldPrivate)
        .RI2VAR_FIELD(_height, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand);
}

// ---- Send message ----

void AdvCommandSendMessage::Ctor(StringGridRow* row)
{
    AdvCommand::Ctor(row);
    _isWait = false;
    _name = ParseCell<String*>(AdvColumnName::Arg1);
    _arg2 = GuiCommandDetail::OptionalText(this, AdvColumnName::Arg2);
    _arg3 = GuiCommandDetail::OptionalText(this, AdvColumnName::Arg3);
    _arg4 = GuiCommandDetail::OptionalText(this, AdvColumnName::Arg4);
    _arg5 = GuiCommandDetail::OptionalText(this, AdvColumnName::Arg5);
    _text = StringEmpty();
    _voice = GuiCommandDetail::OptionalText(this, AdvColumnName::Voice);
    _voiceVersion = ParseCellOptional<int32_t>(AdvColumnName::VoiceVersion, 0);
}

void AdvCommandSendMessage::DoCommand(AdvEngine* engine)
{
    _text = ParseCellLocalizedText();
    ToolKit::SendMessageWithArgument(this, engine->get_ScenarioPlayer()->get_SendMessageTarget(),
                                     Str(kExecuteMethodName));
}

bool AdvCommandSendMessage::Wait(AdvEngine* engine)
{
    ToolKit::SendMessageWithArgument(this, engine->get_ScenarioPlayer()->get_SendMessageTarget(), Str(kWaitMethodName));
    return _isWait;
}

void AdvCommandSendMessage::Describe(ClassBuilder<AdvCommandSendMessage>& c)
{
    using Self = AdvCommandSendMessage;
    c.Name("Zurad", "AdvCommandSendMessage")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_isWait, kFieldPrivate)
        .RI2VAR_FIELD(_name, kFieldPrivate)
        .RI2VAR_FIELD(_arg2, kFieldPrivate)
        .RI2VAR_FIELD(_arg3, kFieldPrivate)
        .RI2VAR_FIELD(_arg4, kFieldPrivate)
        .RI2VAR_FIELD(_arg5, kFieldPrivate)
        .RI2VAR_FIELD(_text, kFieldPrivate)
        .RI2VAR_FIELD(_voice, kFieldPrivate)
        .RI2VAR_FIELD(_voiceVersion, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait)
        .RI2VAR_METHOD(get_IsWait)
        .RI2VAR_METHOD(set_IsWait)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_Arg2)
        .RI2VAR_METHOD(get_Arg3)
        .RI2VAR_METHOD(get_Arg4)
        .RI2VAR_METHOD(get_Arg5)
        .RI2VAR_METHOD(get_Text)
        .RI2VAR_METHOD(get_Voice)
        .RI2VAR_METHOD(get_VoiceVersion);
}

// ---- Send message by name ----

void AdvCommandSendMessageByName::DoCommand(AdvEngine* engine)
{
    _engine = engine;
    String* objectName = ParseCell<String*>(AdvColumnName::Arg1);
    String* methodName = ParseCell<String*>(AdvColumnName::Arg2);
    RovedEngine::GameObject* target =
        String::IsNullOrEmpty(objectName) ? nullptr : RovedEngine::GameObject::Find(objectName);
    if (!RovedEngine::Object::op_Implicit(target))
    {
        GuiCommandDetail::LogRowError(this, Concat({OrEmpty(objectName), Str(" was not found in the scene.")}));
        return;
    }
    if (!IsPermittedTarget(engine, target))
    {
        GuiCommandDetail::LogRowError(this,
                                      Concat({objectName,
                                              Str(" is not a permitted message target (only the scenario's message "
                                                  "receiver and the objects under it are); "),
                                              OrEmpty(methodName), Str(" is not sent.")}));
        return;
    }
    ToolKit::SendMessageWithArgument(this, target, methodName);
}

bool AdvCommandSendMessageByName::IsPermittedTarget(AdvEngine* engine, RovedEngine::GameObject* target)
{
    return GuiCommandDetail::IsSameOrUnder(target->get_transform(),
                                           engine->get_ScenarioPlayer()->get_SendMessageTarget());
}

void AdvCommandSendMessageByName::Describe(ClassBuilder<AdvCommandSendMessageByName>& c)
{
    using Self = AdvCommandSendMessageByName;
    c.Name("Zurad", "AdvCommandSendMessageByName")
        .Parent<AdvCommand>()
        .RI2VAR_FIELD(_isWait, kFieldPrivate)
        .RI2VAR_FIELD(_engine, kFieldPrivate)
        .RI2VAR_OVERRIDE(DoCommand)
        .RI2VAR_OVERRIDE(Wait)
        .RI2VAR_METHOD(get_IsWait)
        .RI2VAR_METHOD(set_IsWait)
        .RI2VAR_METHOD(get_Engine)
        .RI2VAR_METHOD(set_Engine)
        .RI2VAR_METHOD(IsPermittedTarget);
}

AdvCommand* CreateGuiCommand(int32_t index, StringGridRow* row)
{
    switch (index)
    {
    case 48:
        return New<AdvCommandGuiReset>(row);
    case 49:
        return New<AdvCommandGuiActive>(row);
    case 50:
        return New<AdvCommandGuiPosition>(row);
    case 51:
        return New<AdvCommandGuiSize>(row);
    case 52:
        return New<AdvCommandSendMessage>(row);
    case 53:
        return New<AdvCommandSendMessageByName>(row);
    default:
        return nullptr;
    }
}
} // namespace Zurad
