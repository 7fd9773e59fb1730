#pragma once

// Expressions and the priority motion queue. FacialExpression is a motion that
// holds fixed parameter changes (set, add, multiply) and fades in and out like
// any motion; it is read from a small JSON file. PriorityMotionManager refuses a
// request while a motion of higher or equal priority runs or is reserved.

#include "Game/Marot2DCore/Motion.h"

namespace Marot2D
{
struct Marot2DJsonValue;

struct FacialExpressionParam : System::Object
{
    static constexpr int32_t kSet = 0;
    static constexpr int32_t kAdd = 1;
    static constexpr int32_t kMultiply = 2;

    String* _paramId;
    int32_t _calc;
    float _value;

    void Ctor(String* paramId, int32_t calc, float value);
    static void Describe(ri2var::ClassBuilder<FacialExpressionParam>& c);
};

struct FacialExpression : Marot2DMotionBase
{
    List<FacialExpressionParam*>* _params;

    void Ctor();
    List<FacialExpressionParam*>* GetParams() { return _params; }
    // The parameter changes at the weight, from the last entry to the first.
    void Apply(Marot2DModelBase* model, float weight);
    void UpdateParamExe(Marot2DModelBase* model, int64_t timeMSec, float weight, Marot2DMotionQueueEntry* entry);

    static FacialExpression* FromJson(ri2var::Array<uint8_t>* bytes);
    static FacialExpression* FromJson(String* text);
    static FacialExpression* FromJsonRoot(Marot2DJsonValue* root);
    // One expression of a set: its changes as adds against the neutral entry.
    static FacialExpression* FromJsonMap(Marot2DJsonValue* defaultEntry, Marot2DJsonValue* entry);
    // A set of expressions by name, each against the neutral entry.
    static Dictionary<String*, FacialExpression*>* LoadAll(ri2var::Array<uint8_t>* bytes);

    static void Describe(ri2var::ClassBuilder<FacialExpression>& c);
};

struct PriorityMotionManager : Marot2DMotionQueue
{
    int32_t _currentPriority;
    int32_t _reservePriority;

    bool ReserveMotion(int32_t priority);
    void SetReservePriority(int32_t value) { _reservePriority = value; }
    int32_t GetCurrentPriority() { return _currentPriority; }
    int32_t GetReservePriority() { return _reservePriority; }
    int32_t StartMotionPrio(Marot2DMotionBase* motion, int32_t priority);
    bool UpdateParam(Marot2DModelBase* model);

    static void Describe(ri2var::ClassBuilder<PriorityMotionManager>& c);
};
} // namespace Marot2D
