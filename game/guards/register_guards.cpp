#include "guards/register_guards.h"

#include "engine/type_registry.h"
#include "guards/boss.h"

namespace parkour {

void RegisterGuardsTypes(engine::TypeRegistry& registry) {
    registry.Asset<BossDataPZ>("BossDataPZ").Base<WLExtension::BaseData>();
    registry.Component<BossPZ>("BossPZ")
        .Field("totalHP", &BossPZ::totalHP)
        .Field("nameBoss", &BossPZ::nameBoss)
        .Field("data", &BossPZ::data)
        .Field("startTrigger", &BossPZ::startTrigger);
}

}  // namespace parkour
