/*
 * Numbers objects from one shared counter, which starts at 1.
 */
#include "engine/core/object.h"

namespace engine {

namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : id_(nextInstanceId++) {}

}  // namespace engine
