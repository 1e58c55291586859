/*
 * Finds which receiver interfaces a component implements by trying one dynamic_cast per kind,
 * through a table indexed by kind.
 */
#include "engine/receivers.h"

#include "engine/component.h"

namespace engine::detail {
namespace {

template <class Interface>
void* Cast(Component& component) {
    // The address is that of the Interface subobject, so the void pointer may only be cast back to
    // that same Interface.
    return dynamic_cast<Interface*>(&component);
}

using Caster = void* (*)(Component&);
// In `ReceiverKind` order.
constexpr Caster kCasters[kReceiverKindCount] = {
    &Cast<TriggerReceiver>,      &Cast<PointerDownReceiver>,  &Cast<PointerUpReceiver>,
    &Cast<PointerClickReceiver>, &Cast<BeginDragReceiver>,    &Cast<DragReceiver>,
    &Cast<EndDragReceiver>,      &Cast<PointerEnterReceiver>, &Cast<PointerExitReceiver>,
};

}  // namespace

std::uint32_t ReceiverMaskOf(Component& component) {
    std::uint32_t mask = 0;
    for (int kind = 0; kind < kReceiverKindCount; ++kind) {
        // A component with only PointerDownReceiver (1) and PointerClickReceiver (3) gives 2 + 8 =
        // 10.
        if (kCasters[kind](component)) mask |= 1u << kind;
    }
    return mask;
}

// Null when the component lacks that interface; kind indexes the table unchecked.
void* AsReceiver(Component& component, ReceiverKind kind) {
    return kCasters[static_cast<int>(kind)](component);
}

}  // namespace engine::detail
