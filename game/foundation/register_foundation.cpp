/*
 * Registers the foundation's components and the two configurable callers under the names content
 * uses. Only settings are listed as fields; state such as a recyclable's pool flag or a caller's
 * next due moment is left out.
 */
#include "foundation/register_foundation.h"

#include "engine/type_registry.h"
#include "foundation/caller.h"
#include "foundation/dont_destroy_tag.h"
#include "foundation/extension_hooks.h"
#include "foundation/new_behaviour_script.h"
#include "foundation/pooling.h"
#include "foundation/recyclable_object.h"

namespace WLExtension {

void RegisterFoundationTypes(engine::TypeRegistry& registry) {
    registry.Component<DontDestroyTag>("DontDestroyTag");
    registry.Component<RecyclableObject>("RecyclableObject")
        .Field("isAutoRecycle", &RecyclableObject::isAutoRecycle)
        .Field("unscaledTime", &RecyclableObject::unscaledTime)
        .Field("timeAutoRecycle", &RecyclableObject::timeAutoRecycle);
    // A struct, not a component: callers are plain objects held by whatever polls them. The
    // inherited nextTime is not a field, so content cannot set the first due moment.
    registry.Struct<DelayCaller>("DelayCaller")
        .Field("timeDelay", &DelayCaller::timeDelay)
        .Field("fixedTime", &DelayCaller::fixedTime);
    registry.Struct<RandomDelayCaller>("RandomDelayCaller")
        .Field("timeDelayMin", &RandomDelayCaller::timeDelayMin)
        .Field("timeDelayMax", &RandomDelayCaller::timeDelayMax)
        .Field("fixedTime", &RandomDelayCaller::fixedTime);
    registry.Component<Identificator>("Identificator").Field("UniqueID", &Identificator::UniqueID);
    registry.Component<TakeScreenShot>("TakeScreenShot").Field("path", &TakeScreenShot::path);
    registry.Component<WLEManager>("WLEManager");
    registry.Component<PoolObjects>("PoolObjects");
    // The registered name carries no namespace, although this type comes from parkour.
    registry.Component<parkour::NewBehaviourScript>("NewBehaviourScript");
}

}  // namespace WLExtension
