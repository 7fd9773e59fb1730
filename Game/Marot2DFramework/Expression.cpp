/*
 * Turns JSON into lists of parameter changes that are applied at a motion's faded weight, and puts
 * a priority gate in front of the motion queue. A single expression goes through FromJsonRoot and
 * ParamFromJson, a named set through LoadAll and FromJsonMap; both reduce values to plain
 * differences, factors or targets while loading, so Apply needs no defaults. With priorities, a
 * caller first reserves, then starts the motion at the same priority, and steps the queue each
 * frame so that the priority is released at the end.
 */
#include "Game/Marot2DFramework/Expression.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DFramework/JsonAccess.h"

using namespace ri2var;

namespace Marot2D
{
namespace
{
constexpr int32_t kDefaultFadeMsec = 1000;

int32_t FadeMsec(Marot2DJsonValue* value)
{
    // An absent or non-number entry gives 1000 ms.
    return value != nullptr && value->IsNumber() ? value->ToInt(kDefaultFadeMsec) : kDefaultFadeMsec;
}

bool TextIs(String* text, const char* word)
{
    return String::op_Equality(text, Str(word));
}

// The change a parameter object of an expression file asks for.
FacialExpressionParam* ParamFromJson(Marot2DJsonValue* entry)
{
    String* id = JsonText(JsonRequired(entry, Vocabulary::kIdJsonKey));
    const float value = JsonFloat(JsonRequired(entry, Vocabulary::kValueJsonKey));
    Marot2DJsonValue* calcValue = JsonOptional(entry, Vocabulary::kCalcJsonKey);
    // Stays null for an absent or non-string entry. It then matches neither word below, so the
    // entry is read as an add, as is one with an unknown word.
    String* calc = calcValue != nullptr && calcValue->IsString() ? calcValue->ToString() : nullptr;
    Marot2DJsonValue* defaultValue = JsonOptional(entry, Vocabulary::kDefaultJsonKey);
    if (TextIs(calc, Vocabulary::kCalcSet))
        return New<FacialExpressionParam>(id, FacialExpressionParam::kSet, value);
    if (TextIs(calc, Vocabulary::kCalcMultiply))
    {
        // The file gives the wanted value, but the factor against the default is stored: value 0.6
        // with default 0.8 becomes 0.75. A default of 0 counts as 1, since it could not be divided
        // by.
        float neutral = JsonFloat(defaultValue, 1.0f);
        if (neutral == 0.0f)
            neutral = 1.0f;
        return New<FacialExpressionParam>(id, FacialExpressionParam::kMultiply, value / neutral);
    }
    // The difference to the default is stored: value 0.7 with default 0.5 adds 0.2. Only the set
    // case ignores the default.
    return New<FacialExpressionParam>(id, FacialExpressionParam::kAdd, value - JsonFloat(defaultValue, 0.0f));
}
} // namespace

void FacialExpressionParam::Ctor(String* paramId, int32_t calc, float value)
{
    _paramId = paramId;
    _calc = calc;
    _value = value;
}

void FacialExpressionParam::Describe(ClassBuilder<FacialExpressionParam>& c)
{
    using Self = FacialExpressionParam;
    c.Name("Marot2D", "FacialExpressionParam")
        .RI2VAR_FIELD(_paramId)
        .RI2VAR_FIELD(_calc)
        .RI2VAR_FIELD(_value)
        .Constructor<&Self::Ctor>();
}

// ---- Expression ----

void FacialExpression::Ctor()
{
    Marot2DMotionBase::Ctor();
    _params = New<List<FacialExpressionParam*>>();
}

void FacialExpression::Apply(Marot2DModelBase* model, float weight)
{
    // The order shows when one parameter is listed twice: for a set followed by an add, the add is
    // applied first and the set is then blended over it.
    for (int32_t i = _params->get_Count() - 1; i >= 0; --i)
    {
        FacialExpressionParam* param = _params->get_Item(i);
        switch (param->_calc)
        {
        case FacialExpressionParam::kSet:
            model->BlendParameter(param->_paramId, param->_value, weight);
            break;
        case FacialExpressionParam::kAdd:
            model->AddParameter(param->_paramId, param->_value, weight);
            break;
        case FacialExpressionParam::kMultiply:
            model->MultiplyParameter(param->_paramId, param->_value, weight);
            break;
        // The constructor accepts any number as calc, so an unknown one changes nothing.
        default:
            break;
        }
    }
}

void FacialExpression::UpdateParamExe(Marot2DModelBase* model, int64_t, float weight, Marot2DMotionQueueEntry*)
{
    // Time and entry are not needed, because the changes are fixed and only the weight moves.
    Apply(model, weight);
}

FacialExpression* FacialExpression::FromJson(ri2var::Array<uint8_t>* bytes)
{
    return FromJsonRoot(JsonParseBytes(bytes));
}

FacialExpression* FacialExpression::FromJson(String* text)
{
    return FromJsonRoot(JsonParseRoot(text));
}

FacialExpression* FacialExpression::FromJsonRoot(Marot2DJsonValue* root)
{
    auto* expression = New<FacialExpression>();
    expression->SetFadeIn(FadeMsec(JsonOptional(root, Vocabulary::kFadeInJsonKey)));
    expression->SetFadeOut(FadeMsec(JsonOptional(root, Vocabulary::kFadeOutJsonKey)));
    Marot2DJsonValue* params = JsonOptional(root, Vocabulary::kParamsJsonKey);
    // Without a parameter list the expression is still valid: it has its fade times and changes
    // nothing.
    if (params == nullptr)
        return expression;
    for (Marot2DJsonValue* entry : *JsonList(params))
        expression->_params->Add(ParamFromJson(entry));
    return expression;
}

FacialExpression* FacialExpression::FromJsonMap(Marot2DJsonValue* defaultEntry, Marot2DJsonValue* entry)
{
    auto* expression = New<FacialExpression>();
    expression->SetFadeIn(FadeMsec(JsonOptional(entry, Vocabulary::kExpressionSetFadeInKey)));
    expression->SetFadeOut(FadeMsec(JsonOptional(entry, Vocabulary::kExpressionSetFadeOutKey)));
    Marot2DJsonValue* params = JsonRequired(entry, Vocabulary::kParamsJsonKey);
    Marot2DJsonValue* neutral = JsonRequired(defaultEntry, Vocabulary::kParamsJsonKey);
    // Here the parameters are an object keyed by name, not a list with ids. Names that occur only
    // in the neutral entry are not visited, so the expression leaves those parameters alone.
    for (String* name : *JsonKeys(params))
    {
        // Without a neutral value there is nothing to measure the change from, so this is a format
        // error and not a default of 0.
        Marot2DJsonValue* base = JsonOptional(neutral, Utf8(name).c_str());
        if (base == nullptr)
            ThrowFormatError(Vocabulary::kExpressionSetMissingDefault, name);
        // A value of 0.9 against a neutral 0.2 becomes an add of 0.7.
        const float value = JsonFloat(params->Get(name)) - JsonFloat(base);
        expression->_params->Add(New<FacialExpressionParam>(name, FacialExpressionParam::kAdd, value));
    }
    return expression;
}

Dictionary<String*, FacialExpression*>* FacialExpression::LoadAll(ri2var::Array<uint8_t>* bytes)
{
    Marot2DJsonValue* root = JsonParseBytes(bytes);
    // Fetched before the loop because the other entries are measured against it, wherever it
    // stands in the file.
    Marot2DJsonValue* neutral = JsonRequired(root, Vocabulary::kExpressionSetDefaultKey);
    auto* result = New<Dictionary<String*, FacialExpression*>>();
    for (String* name : *JsonKeys(root))
    {
        // The neutral entry is no expression of its own: against itself its changes would all be
        // 0. Its name is therefore not in the result.
        if (String::op_Equality(name, Str(Vocabulary::kExpressionSetDefaultKey)))
            continue;
        result->set_Item(name, FromJsonMap(neutral, root->Get(name)));
    }
    return result;
}

void FacialExpression::Describe(ClassBuilder<FacialExpression>& c)
{
    using Self = FacialExpression;
    c.Name("Marot2D", "FacialExpression")
        .Parent<Marot2DMotionBase>()
        .RI2VAR_FIELD(_params, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(GetParams)
        .RI2VAR_METHOD(Apply)
        .RI2VAR_OVERRIDE(UpdateParamExe)
        .RI2VAR_OVERLOAD(FromJson, FacialExpression * (ri2var::Array<uint8_t>*))
        .RI2VAR_OVERLOAD(FromJson, FacialExpression * (String*))
        .RI2VAR_METHOD(FromJsonMap)
        .RI2VAR_METHOD(LoadAll);
}

// ---- Priority queue ----

bool PriorityMotionManager::ReserveMotion(int32_t priority)
{
    // The request must be strictly higher than both. With priority 2 running and nothing reserved,
    // 2 is refused and 3 accepted; while both are 0, a request of 0 is refused. Reserving starts
    // nothing.
    if (_reservePriority >= priority || _currentPriority >= priority)
        return false;
    _reservePriority = priority;
    return true;
}

int32_t PriorityMotionManager::StartMotionPrio(Marot2DMotionBase* motion, int32_t priority)
{
    // Priorities are not compared here: the motion starts even if a higher one runs, so callers
    // that want the gate must call ReserveMotion first. Only an equal reservation is used up;
    // starting at 1 while 3 is reserved keeps the 3.
    if (priority == _reservePriority)
        _reservePriority = 0;
    _currentPriority = priority;
    return StartMotion(motion);
}

bool PriorityMotionManager::UpdateParam(Marot2DModelBase* model)
{
    // The queue is stepped before the check, so a motion that ends in this step frees its priority
    // at once. StopAllMotions does not reset the priority by itself. This method hides the base
    // one and is not virtual in C++, so a call through a Marot2DMotionQueue pointer skips the
    // release.
    const bool updated = Marot2DMotionQueue::UpdateParam(model);
    if (IsFinished())
        _currentPriority = 0;
    return updated;
}

void PriorityMotionManager::Describe(ClassBuilder<PriorityMotionManager>& c)
{
    using Self = PriorityMotionManager;
    c.Name("Marot2D", "PriorityMotionManager")
        .Parent<Marot2DMotionQueue>()
        .RI2VAR_FIELD(_currentPriority, kFieldPrivate)
        .RI2VAR_FIELD(_reservePriority, kFieldPrivate)
        .RI2VAR_METHOD(ReserveMotion)
        .RI2VAR_METHOD(SetReservePriority)
        .RI2VAR_METHOD(GetCurrentPriority)
        .RI2VAR_METHOD(GetReservePriority)
        .RI2VAR_METHOD(StartMotionPrio)
        .RI2VAR_METHOD(UpdateParam);
}
} // namespace Marot2D
