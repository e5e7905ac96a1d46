/*
 * Sets the initial distance; later changes go through the setter.
 */
#include "world/spawnable_object.h"

namespace ot {

SpawnableObject::SpawnableObject() : nextSpawnDistance_(0) {}

}  // namespace ot
