/*
 * Supplies the pool's non-template members as stubs that ignore their arguments and return null
 * where a result is needed.
 */
#include "foundation/pooling.h"

namespace WLExtension {

void PoolObjects::Destroy(RecyclableObject*) {}

RecyclableObject* PoolObjects::GetNewObject(RecyclableObject*) {
    return nullptr;
}

RecyclableObject* PoolObjects::Dequeue(const std::string&) {
    return nullptr;
}

void PoolObjects::Enqueue(RecyclableObject*) {}

}  // namespace WLExtension
