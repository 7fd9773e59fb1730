/*
 * Reads the graphic layers from a sheet and sees to it that each layer type has a default layer.
 * ParseGrid runs the base parse, where each row fills an AdvLayerSettingData through ReadRow, then
 * looks for the first layer of each type and makes one where none exists. A layer's depth is
 * either written in the sheet or worked out from its order when GetZ is called.
 */
#include "Game/ADV/Setting/AdvLayerSetting.h"

#include "Game/ADV/Data/AdvColumnName.h"
#include "Game/ADV/Setting/AdvBootSetting.h"
#include "Managed/Engine/Math/Mathf.h"

#include <array>
#include <limits>

using namespace ri2var;

namespace Zurad
{
namespace
{
// The values must match AdvLayerType. The names also go into the keys of the layers made by
// InitDefaultLayer, such as "BgDefault", so renaming one changes that key.
constexpr std::array<System::EnumMember, 3> kAdvLayerTypes{{{u"Bg", 0}, {u"Character", 1}, {u"Sprite", 2}}};
} // namespace

std::span<const System::EnumMember> EnumMembers(AdvLayerType)
{
    return kAdvLayerTypes;
}

void Describe(ClassBuilder<AdvLayerType>& c)
{
    c.Name("Zurad", "AdvLayerType");
}

// ---- AdvLayerSettingData ----

float AdvLayerSettingData::GetZ(float sortOrderToZUnits)
{
    // The lowest float marks a depth the sheet left out; get_Z returns that marker as it is. An
    // order of 100 with 100 units gives -1, so with positive units a higher order gets a lower z.
    // The units must not be zero.
    if (RovedEngine::Mathf::Approximately(_z, std::numeric_limits<float>::lowest()))
        return -float(_order) / sortOrderToZUnits;
    return _z;
}

bool AdvLayerSettingData::ReadRow(StringGridRow* row, AdvBootSetting*)
{
    set_Key(AdvParser::ParseCell<String*>(row, AdvColumnName::LayerName));
    // A row without a layer name is refused here, and the base then adds no entry for it.
    if (String::IsNullOrEmpty(get_Key()))
        return false;
    _type = AdvParser::ParseCell<AdvLayerType>(row, AdvColumnName::Type);
    _centerX = AdvParser::ParseCellOptional<float>(row, AdvColumnName::CenterX, 0.0f);
    _centerY = AdvParser::ParseCellOptional<float>(row, AdvColumnName::CenterY, 0.0f);
    _order = AdvParser::ParseCell<int32_t>(row, AdvColumnName::Order);
    _layerMask = AdvParser::ParseCellOptional<String*>(row, AdvColumnName::LayerMask, StringEmpty());
    // The marker lets a written 0 count as a real depth, which a default of 0 could not do.
    _z = AdvParser::ParseCellOptional<float>(row, AdvColumnName::Z, std::numeric_limits<float>::lowest());
    return true;
}

void AdvLayerSettingData::InitDefault(String* name, AdvLayerType type, int32_t order)
{
    set_Key(name);
    _type = type;
    _centerX = 0.0f;
    _centerY = 0.0f;
    _order = order;
    _layerMask = StringEmpty();
    // This is an explicit depth, so GetZ returns it whatever units it is given: order 100 gives
    // -0.1 and order 200 gives -0.2.
    _z = float(order) * -0.001f;
}

void AdvLayerSettingData::Describe(ClassBuilder<AdvLayerSettingData>& c)
{
    using Self = AdvLayerSettingData;
    c.Name("Zurad", "AdvLayerSettingData")
        .Parent<AdvSettingDictionaryItem>()
        .RI2VAR_FIELD(_type, kFieldPrivate)
        .RI2VAR_FIELD(_centerX, kFieldPrivate)
        .RI2VAR_FIELD(_centerY, kFieldPrivate)
        .RI2VAR_FIELD(_order, kFieldPrivate)
        .RI2VAR_FIELD(_layerMask, kFieldPrivate)
        .RI2VAR_FIELD(_z, kFieldPrivate)
        .RI2VAR_FIELD(_isDefault, kFieldPrivate)
        .RI2VAR_METHOD(get_Name)
        .RI2VAR_METHOD(get_Type)
        .RI2VAR_METHOD(get_Order)
        .RI2VAR_METHOD(get_Z)
        .RI2VAR_METHOD(get_IsDefault)
        .RI2VAR_OVERRIDE(ReadRow, kMethodFamily)
        .RI2VAR_METHOD(InitDefault);
}

// ---- AdvLayerSetting ----

void AdvLayerSetting::ParseGrid(StringGrid* grid, AdvBootSetting* bootSetting)
{
    // The sheet's rows must be in the list before the defaults are looked for, or made layers
    // would come ahead of declared ones. With several grids, a layer made after the first keeps
    // its place as default even if a later grid declares one of its type.
    AdvSettingBase::ParseGrid(grid, bootSetting);
    InitDefaultLayer(AdvLayerType::Bg, 0);
    InitDefaultLayer(AdvLayerType::Character, 100);
    InitDefaultLayer(AdvLayerType::Sprite, 200);
}

AdvLayerSettingData* AdvLayerSetting::FindDefaultLayer(AdvLayerType type)
{
    for (int32_t i = 0; i < get_Count(); ++i)
    {
        if (At(i)->get_Type() == type)
            return At(i);
    }
    return nullptr;
}

// Can be repeated for the same type: the layer made the first time is found the next time, so no
// second one is added. A layer declared in the sheet keeps its own order, and the order given here
// is ignored.
void AdvLayerSetting::InitDefaultLayer(AdvLayerType type, int32_t order)
{
    AdvLayerSettingData* layer = FindDefaultLayer(type);
    if (layer == nullptr)
    {
        layer = New<AdvLayerSettingData>();
        layer->InitDefault(Concat({System::EnumToString(type), Str(AdvLayerSettingData::kDefaultNameSuffix)}), type,
                           order);
        AddData(layer);
    }
    layer->set_IsDefault(true);
}

// A layer of that name but of another type counts as not contained.
bool AdvLayerSetting::Contains(String* name, AdvLayerType type)
{
    AdvLayerSettingData* layer = Find(name);
    return layer != nullptr && layer->get_Type() == type;
}

void AdvLayerSetting::Describe(ClassBuilder<AdvLayerSetting>& c)
{
    using Self = AdvLayerSetting;
    c.Name("Zurad", "AdvLayerSetting")
        .Parent<AdvSettingDictionaryBase<AdvLayerSettingData>>()
        .RI2VAR_OVERRIDE(ParseGrid)
        .RI2VAR_METHOD(InitDefaultLayer)
        .RI2VAR_METHOD(Contains);
}
} // namespace Zurad
