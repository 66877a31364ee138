// Reads glTF 2.0 binaries (.glb) into Models. It validates as it reads: the
// container, then every index and byte range against what it points into, so a
// damaged or truncated file yields one error naming what is wrong, never a crash.
// Buffers and images must be inside the file; nothing outside it is opened.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/anim/model.h"

namespace engine::anim {

// Fills `out` from the bytes of a .glb; false with `error` set when they are not a
// usable model.
bool LoadGlb(std::span<const uint8_t> bytes, Model& out, std::string& error);
// The same from a file; the error then opens with the file's path.
bool LoadGlbFile(const std::string& path, Model& out, std::string& error);

}  // namespace engine::anim
