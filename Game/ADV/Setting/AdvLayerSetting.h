#pragma once

// The graphic layers, keyed by name; every kind of layer has a default one (the
// first of its kind in sheet order, or one made with a fixed name and order).

#include "Game/ADV/Setting/AdvSettingBase.h"

namespace Zurad
{
enum class AdvLayerType : int32_t
{
    Bg = 0,
    Character = 1,
    Sprite = 2,
};
std::span<const System::EnumMember> EnumMembers(AdvLayerType);
void Describe(ri2var::ClassBuilder<AdvLayerType>& c);

struct AdvLayerSettingData : AdvSettingDictionaryItem
{
    AdvLayerType _type;
    float _centerX;
    float _centerY;
    int32_t _order;
    String* _layerMask;
    float _z;
    bool _isDefault;

    // Appended to a kind's name to name the layer made for a kind no sheet declares.
    static constexpr const char* kDefaultNameSuffix = "Default";

    String* get_Name() { return get_Key(); }
    AdvLayerType get_Type() { return _type; }
    float get_CenterX() { return _centerX; }
    float get_CenterY() { return _centerY; }
    int32_t get_Order() { return _order; }
    String* get_LayerMask() { return _layerMask; }
    float get_Z() { return _z; }
    bool get_IsDefault() { return _isDefault; }
    // The explicit depth, or the order turned into one (-order / units) when the
    // row leaves it unset (the lowest float).
    float GetZ(float sortOrderToZUnits);
    void set_IsDefault(bool value) { _isDefault = value; }

    bool ReadRow(StringGridRow* row, AdvBootSetting* bootSetting);
    void InitDefault(String* name, AdvLayerType type, int32_t order);

    static void Describe(ri2var::ClassBuilder<AdvLayerSettingData>& c);
};

struct AdvLayerSetting : AdvSettingDictionaryBase<AdvLayerSettingData>
{
    // The base parse, then a default layer for every kind (orders 0, 100, 200).
    void ParseGrid(StringGrid* grid, AdvBootSetting* bootSetting);
    void InitDefaultLayer(AdvLayerType type, int32_t order);
    bool Contains(String* name, AdvLayerType type);
    AdvLayerSettingData* FindDefaultLayer(AdvLayerType type);

    static void Describe(ri2var::ClassBuilder<AdvLayerSetting>& c);
};
} // namespace Zurad
