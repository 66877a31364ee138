/*
 * Turns the bytes of a binary glTF into a Model: skeleton, skins, meshes, materials with
 * still-encoded images, and animation clips. LoadGlb checks the container first, lets tinygltf
 * parse it with file access replaced by refusing callbacks, then hands the parsed document to a
 * Reader. The Reader's steps run in a fixed order, because Nodes fills the node-to-joint table and
 * mesh instances that Skins, Meshes and Animations build on, and Meshes also needs the finished
 * skins. Number data passes through ReadAccessor, which checks ranges and yields plain floats. The
 * first failure stops the load with a message and leaves the Model empty.
 */
#include "engine/anim/gltf_loader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine::anim {

// Linear search, so when two clips share a name the first in file order wins. The pointer refers
// to an element of `clips` and dangles once that vector is changed or the model is reloaded.
const Clip* Model::FindClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

namespace {

// These constants are the four characters read with the lowest byte first, as ReadU32 does: 'g' is
// 0x67 and ends up in the low byte.
constexpr uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;  // "JSON"
constexpr uint32_t kChunkBin = 0x004E4942;   // "BIN\0"
// 256 MiB, or 268435456 bytes; a file of exactly this size still passes. LoadGlbFile applies it
// before allocating, while LoadGlb takes whatever span it is given.
constexpr size_t kMaxFileBytes = size_t{256} << 20;
constexpr uint64_t kMaxValues = uint64_t{1} << 24;  // numbers per accessor: 64 MB of floats

// Puts the number together byte by byte, so the result does not depend on the host's byte order or
// on alignment. The caller must make sure that at + 3 is inside the span.
uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The container: header, a JSON chunk, an optional BIN chunk, nothing cut short.
bool CheckContainer(std::span<const uint8_t> b, std::string& error) {
    // Must come first: the three reads below touch bytes 0 to 11.
    if (b.size() < 12) {
        error = "truncated: " + std::to_string(b.size()) + " bytes, shorter than the 12-byte header";
        return false;
    }
    if (ReadU32(b, 0) != kMagic) {
        error = "not a glTF binary (wrong magic)";
        return false;
    }
    if (const uint32_t v = ReadU32(b, 4); v != 2) {
        error = "glTF binary version " + std::to_string(v) + ", expected 2";
        return false;
    }
    // Held in 64 bits so that the sums of offsets and chunk sizes below cannot wrap, even with a
    // chunk size near 4 GB.
    const uint64_t length = ReadU32(b, 8);
    if (length > b.size()) {
        error = "truncated: the header gives " + std::to_string(length) + " bytes, the file has " +
                std::to_string(b.size());
        return false;
    }
    // Extra bytes after the stated length are refused too. From here on length equals b.size(), so
    // a check against length is also a check against the span.
    if (length < b.size()) {
        error = "the header gives " + std::to_string(length) + " bytes, the file has " + std::to_string(b.size());
        return false;
    }
    uint64_t at = 12;
    int chunk = 0;
    while (at < length) {
        // A chunk header is 8 bytes, size then type, and has to fit before either is read.
        if (at + 8 > length) {
            error = "truncated: chunk " + std::to_string(chunk) + " header cut short";
            return false;
        }
        const uint64_t size = ReadU32(b, static_cast<size_t>(at));
        const uint32_t type = ReadU32(b, static_cast<size_t>(at + 4));
        // Example: with length 100 and a 60-byte JSON chunk at 12, the second chunk starts at 80
        // and its data at 88, so a size of 12 fits exactly and 13 is refused.
        if (at + 8 + size > length) {
            error = "truncated: chunk " + std::to_string(chunk) + " needs " + std::to_string(size) + " bytes, " +
                    std::to_string(length - at - 8) + " remain";
            return false;
        }
        if (chunk == 0 && type != kChunkJson) {
            error = "the first chunk is not JSON";
            return false;
        }
        if (chunk == 0 && size == 0) {
            error = "the JSON chunk is empty";
            return false;
        }
        // Only the first two chunks have a required type; later ones may be of any type but must
        // still fit within the length.
        if (chunk == 1 && type != kChunkBin) {
            error = "the second chunk is not BIN";
            return false;
        }
        // Moves forward by at least 8 even for an empty chunk, so the loop ends. It leaves only
        // when `at` equals length exactly.
        at += 8 + size;
        ++chunk;
    }
    // Reached when the file is just the 12-byte header, as the loop body then never runs.
    if (chunk == 0) {
        error = "truncated: no JSON chunk";
        return false;
    }
    return true;
}

// Images stay encoded. Embedded (data URI) images hand over their bytes here;
// those in buffer views are copied later, once their range is checked.
bool KeepEncoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                 int size, void*) {
    // The bytes are copied because they belong to the caller of this callback. Nothing is decoded,
    // so Materials later finds the encoded file in image->image.
    if (image->bufferView == -1 && bytes && size > 0) image->image.assign(bytes, bytes + size);
    return true;
}

// This and the next three callbacks take the place of tinygltf's file access, so a document can
// draw only on the bytes passed to LoadGlb.
bool NoFileExists(const std::string&, void*) { return false; }
std::string NoExpand(const std::string& p, void*) { return p; }
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err = "refers to an outside file \"" + path + "\"; a model must hold its buffers and images";
    return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Returns 0 for element types that are not listed; ReadAccessor treats that as a failure.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

// Size of one component in bytes, and 0 for component types that ReadAccessor has no conversion
// for. A type added here also needs a case in the switch there, or its values would stay 0.
int ComponentBytes(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// One model's conversion; every method returns false with `error` set.
struct Reader {
    // The references point at LoadGlb's own locals and arguments, so a Reader must not outlive
    // that call.
    const tinygltf::Model& g;
    Model& out;
    std::string& error;
    // Joint index for each glTF node index. Empty until Nodes has run; Skins and Animations index
    // it directly.
    std::vector<int> jointOfNode;

    // Returns false so that callers can write `return Fail(...)` and record the message in the
    // same statement.
    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Reads accessor `index` as floats (`width` per element), converting
    // normalised integers when `normalizedOk`; integers as their value otherwise.
    bool ReadAccessor(int index, const std::string& what, std::initializer_list<int> types, std::vector<float>& values,
                      size_t& count, size_t& width) {
        if (index < 0 || static_cast<size_t>(index) >= g.accessors.size())
            return Fail(what + ": accessor " + std::to_string(index) + " does not exist");
        const auto& a = g.accessors[static_cast<size_t>(index)];
        const std::string name = what + ": accessor " + std::to_string(index);
        if (std::find(types.begin(), types.end(), a.type) == types.end()) return Fail(name + " has the wrong type");
        const int comps = ComponentCount(a.type);
        const int compBytes = ComponentBytes(a.componentType);
        if (comps == 0 || compBytes == 0) return Fail(name + " has an unknown component type");
        if (a.sparse.isSparse) return Fail(name + " is sparse, which models here do not use");
        // Tested before the allocation below, since the count comes from the document. A VEC4
        // accessor may have up to 4194304 elements, a MAT4 one up to 1048576.
        if (uint64_t{a.count} * static_cast<uint64_t>(comps) > kMaxValues) return Fail(name + " has too many values");
        // Both outputs are set before the early returns below, so an accessor without a buffer
        // view or without elements still reports its proper count and width.
        count = a.count;
        width = static_cast<size_t>(comps);
        values.assign(count * width, 0.0f);
        if (a.bufferView < 0) return true;  // all zeros
        if (static_cast<size_t>(a.bufferView) >= g.bufferViews.size())
            return Fail(name + ": buffer view " + std::to_string(a.bufferView) + " does not exist");
        const auto& view = g.bufferViews[static_cast<size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= g.buffers.size())
            return Fail(name + ": buffer view " + std::to_string(a.bufferView) + " names buffer " +
                        std::to_string(view.buffer) + ", which does not exist");
        const auto& buffer = g.buffers[static_cast<size_t>(view.buffer)];
        // The view is checked against the bytes actually present in the buffer, and further down
        // the accessor against the view. The two together bound the reads in the loop.
        const uint64_t viewEnd = uint64_t{view.byteOffset} + view.byteLength;
        if (viewEnd > buffer.data.size())
            return Fail(name + ": buffer view " + std::to_string(a.bufferView) + " runs past the end of buffer " +
                        std::to_string(view.buffer));
        const uint64_t elementBytes = uint64_t(comps) * uint64_t(compBytes);
        // A stride of 0 means the elements are packed one after another.
        const uint64_t stride = view.byteStride ? view.byteStride : elementBytes;
        if (stride < elementBytes) return Fail(name + ": stride shorter than an element");
        // Has to precede the next line, where count - 1 would wrap around for an empty accessor.
        if (count == 0) return true;
        // The last element needs only its own bytes, not a full stride. Ten VEC3 floats at offset
        // 4 with stride 16 need 4 + 16 * 9 + 12 = 160 bytes, not 164.
        const uint64_t need = uint64_t{a.byteOffset} + stride * (count - 1) + elementBytes;
        if (need > view.byteLength)
            return Fail(name + " reads past the end of buffer view " + std::to_string(a.bufferView));
        // The offset is measured from the start of the buffer, so both parts count together:
        // accessor offset 2 in a view at 4 gives 6, fine for 2-byte components but not for 4-byte
        // ones. The stride is tested as well, so that every later element is aligned like the
        // first.
        if ((uint64_t{a.byteOffset} + view.byteOffset) % static_cast<uint64_t>(compBytes) != 0 ||
            stride % static_cast<uint64_t>(compBytes) != 0)
            return Fail(name + " is not aligned to its component size");
        const uint8_t* base = buffer.data.data() + view.byteOffset + a.byteOffset;
        for (size_t e = 0; e < count; ++e) {
            const uint8_t* p = base + e * stride;
            for (size_t c = 0; c < width; ++c) {
                const uint8_t* q = p + c * static_cast<size_t>(compBytes);
                float v = 0;
                switch (a.componentType) {
                    // The memcpy calls take the bytes in file order, and glTF stores numbers with
                    // the low byte first, so this relies on a little-endian host.
                    case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *q; if (a.normalized) v /= 255.0f; break;
                    case TINYGLTF_COMPONENT_TYPE_BYTE: {
                        int8_t s;
                        std::memcpy(&s, q, 1);
                        // Signed types have one more negative step than positive: -128 / 127 is
                        // about -1.008, which the max brings back to -1. The 16-bit case below
                        // does the same with -32768.
                        v = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t s;
                        std::memcpy(&s, q, 2);
                        v = a.normalized ? s / 65535.0f : s;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_SHORT: {
                        int16_t s;
                        std::memcpy(&s, q, 2);
                        v = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
                        break;
                    }
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                        uint32_t s;
                        std::memcpy(&s, q, 4);
                        // A float holds each integer exactly only up to 16777216; larger ones are
                        // rounded. Meshes allows for this when it checks indices.
                        v = static_cast<float>(s);
                        break;
                    }
                }
                // Only the float case can fail here, as the integer conversions give finite
                // results. Callers can thus compare the values without thinking of NaN.
                if (!std::isfinite(v)) return Fail(name + " holds a value that is not a finite number");
                values[e * width + c] = v;
            }
        }
        return true;
    }

    // Makes every node a joint, whether a skin uses it or not, and renumbers them so that a parent
    // comes before its children. The skeleton's names, parents and rest lists are parallel,
    // indexed by joint. Nodes with a mesh also yield an instance.
    bool Nodes() {
        const size_t n = g.nodes.size();
        // Parent by node index, not joint index; -1 marks a root.
        std::vector<int> parent(n, -1);
        for (size_t i = 0; i < n; ++i)
            for (int c : g.nodes[i].children) {
                if (c < 0 || static_cast<size_t>(c) >= n)
                    return Fail("node " + std::to_string(i) + ": child " + std::to_string(c) + " does not exist");
                // Also catches a child listed twice by the same node, and a node that is its own
                // child. With one parent at most, no node can enter `order` twice below.
                if (parent[static_cast<size_t>(c)] != -1 || static_cast<size_t>(c) == i)
                    return Fail("node " + std::to_string(c) + " has more than one parent");
                parent[static_cast<size_t>(c)] = static_cast<int>(i);
            }
        // Parents first: roots in file order, then each generation.
        std::vector<int> order;
        for (size_t i = 0; i < n; ++i)
            if (parent[i] == -1) order.push_back(static_cast<int>(i));
        // `order` grows while it is walked, hence the index and the size read anew on each turn.
        // Example: nodes 1 and 2 are roots and node 1 has children 0 and 3, so order becomes 1, 2,
        // 0, 3 and jointOfNode becomes 2, 0, 1, 3.
        for (size_t k = 0; k < order.size(); ++k)
            for (int c : g.nodes[static_cast<size_t>(order[k])].children) order.push_back(c);
        // Nodes on a cycle each have a parent, so no root leads to them and they are missing from
        // `order`. Two nodes that are each other's child leave it empty.
        if (order.size() != n) return Fail("the node hierarchy has a cycle");
        jointOfNode.assign(n, -1);
        for (size_t k = 0; k < n; ++k) jointOfNode[static_cast<size_t>(order[k])] = static_cast<int>(k);
        Skeleton& s = out.skeleton;
        for (int nodeIndex : order) {
            const auto& node = g.nodes[static_cast<size_t>(nodeIndex)];
            const std::string where = "node " + std::to_string(nodeIndex);
            JointTransform t;
            // A full matrix takes precedence; the separate translation, rotation and scale are
            // then not looked at.
            if (node.matrix.size() == 16) {
                Mat4 m;
                for (size_t i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[i]);
                t.translation = m.Translation();
                t.rotation = m.Rotation();
                // The scale on each axis is the length that a unit vector along it has after the
                // transform. TransformVector is used so that the translation plays no part.
                t.scale = {Length(m.TransformVector({1, 0, 0})), Length(m.TransformVector({0, 1, 0})),
                           Length(m.TransformVector({0, 0, 1}))};
            } else {
                if (!node.matrix.empty()) return Fail(where + ": a matrix needs 16 numbers");
                // An empty list means the document gave no value, and the default of
                // JointTransform stays; any other wrong length is an error. Rotation and scale
                // follow the same rule.
                if (node.translation.size() == 3)
                    t.translation = {float(node.translation[0]), float(node.translation[1]), float(node.translation[2])};
                else if (!node.translation.empty()) return Fail(where + ": translation needs 3 numbers");
                if (node.rotation.size() == 4)
                    t.rotation = Normalize({float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]),
                                            float(node.rotation[3])});
                else if (!node.rotation.empty()) return Fail(where + ": rotation needs 4 numbers");
                if (node.scale.size() == 3)
                    t.scale = {float(node.scale[0]), float(node.scale[1]), float(node.scale[2])};
                else if (!node.scale.empty()) return Fail(where + ": scale needs 3 numbers");
            }
            // Tested after the narrowing from double, since a number that is finite as a double
            // can be too large for a float. Covers both the matrix and the separate form.
            for (float v : {t.translation.x, t.translation.y, t.translation.z, t.scale.x, t.scale.y, t.scale.z})
                if (!std::isfinite(v)) return Fail(where + ": its transform is not finite");
            // An unnamed node is called after its index in the document, not its joint index, so
            // the name matches the file and the error messages.
            s.names.push_back(node.name.empty() ? where : node.name);
            // The parent's joint index is always lower than this joint's own, so a single forward
            // pass over the joints can build on finished parents.
            s.parents.push_back(parent[static_cast<size_t>(nodeIndex)] < 0
                                    ? -1
                                    : jointOfNode[static_cast<size_t>(parent[static_cast<size_t>(nodeIndex)])]);
            s.rest.push_back(t);
            if (node.mesh >= 0) {
                if (static_cast<size_t>(node.mesh) >= g.meshes.size())
                    return Fail(where + ": mesh " + std::to_string(node.mesh) + " does not exist");
                // The cast to int matters: compared as unsigned, a skin of -1, meaning none, would
                // look like a huge index and be refused.
                if (node.skin >= static_cast<int>(g.skins.size()))
                    return Fail(where + ": skin " + std::to_string(node.skin) + " does not exist");
                // Any negative skin becomes -1. Mesh and skin keep their document indices, which
                // hold because Skins and Meshes append one entry for each source entry, in order.
                out.instances.push_back({jointOfNode[static_cast<size_t>(nodeIndex)], node.mesh, std::max(node.skin, -1)});
            } else if (node.mesh < -1) {
                return Fail(where + ": mesh " + std::to_string(node.mesh) + " does not exist");
            }
        }
        return true;
    }

    // Needs jointOfNode from Nodes. The order of a skin's joints is kept, because the JOINTS_0
    // values of a vertex index this list and not the skeleton.
    bool Skins() {
        for (size_t i = 0; i < g.skins.size(); ++i) {
            const auto& gs = g.skins[i];
            const std::string where = "skin " + std::to_string(i);
            if (gs.joints.empty()) return Fail(where + " has no joints");
            Skin skin;
            for (int j : gs.joints) {
                if (j < 0 || static_cast<size_t>(j) >= g.nodes.size())
                    return Fail(where + ": joint node " + std::to_string(j) + " does not exist");
                skin.joints.push_back(jointOfNode[static_cast<size_t>(j)]);
            }
            // Without an accessor for the matrices, each joint keeps this default Mat4.
            skin.inverseBind.assign(skin.joints.size(), Mat4{});
            if (gs.inverseBindMatrices >= 0) {
                std::vector<float> v;
                size_t count = 0, width = 0;
                if (!ReadAccessor(gs.inverseBindMatrices, where + " inverse bind matrices", {TINYGLTF_TYPE_MAT4}, v,
                                  count, width))
                    return false;
                // More matrices than joints are accepted and the surplus is ignored; fewer would
                // make the copy below read past `v`.
                if (count < skin.joints.size())
                    return Fail(where + ": " + std::to_string(count) + " inverse bind matrices for " +
                                std::to_string(skin.joints.size()) + " joints");
                // Matrix k begins at float k * 16 and is copied in file order, the same way Nodes
                // copies a node's matrix.
                for (size_t k = 0; k < skin.joints.size(); ++k)
                    std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(k * 16), 16, skin.inverseBind[k].m.begin());
            }
            out.skins.push_back(std::move(skin));
        }
        return true;
    }

    // A missing attribute is a success with `present` false, and then `v` and `width` keep what an
    // earlier read left in them. Test `present` before using either.
    bool Attribute(const tinygltf::Primitive& p, const char* key, const std::string& where,
                   std::initializer_list<int> types, std::vector<float>& v, size_t& width, size_t vertices,
                   bool& present) {
        const auto it = p.attributes.find(key);
        present = it != p.attributes.end();
        if (!present) return true;
        size_t count = 0;
        if (!ReadAccessor(it->second, where + " " + key, types, v, count, width)) return false;
        // Each attribute must have one element per vertex, which is what lets the loops in Meshes
        // index `v` by vertex without further checks.
        if (count != vertices)
            return Fail(where + " " + key + ": " + std::to_string(count) + " values for " + std::to_string(vertices) +
                        " vertices");
        return true;
    }

    bool Meshes() {
        // The fewest joints of any skin a mesh is drawn with bounds its joint indices.
        std::vector<size_t> jointLimit(g.meshes.size(), std::numeric_limits<size_t>::max());
        // Reads out.instances and out.skins, so Nodes and Skins must have run. A mesh drawn with
        // skins of 20 and 12 joints gets the limit 12; one drawn without a skin keeps the maximum.
        for (const auto& inst : out.instances)
            if (inst.skin >= 0)
                jointLimit[static_cast<size_t>(inst.mesh)] =
                    std::min(jointLimit[static_cast<size_t>(inst.mesh)], out.skins[static_cast<size_t>(inst.skin)].joints.size());
        for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
            Mesh mesh;
            mesh.name = g.meshes[mi].name;
            for (size_t pi = 0; pi < g.meshes[mi].primitives.size(); ++pi) {
                const auto& p = g.meshes[mi].primitives[pi];
                const std::string where = "mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
                // A mode of -1 is taken as triangles too.
                if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
                    return Fail(where + ": mode " + std::to_string(p.mode) + " is not triangles");
                // Checked against the document, because out.materials is still empty at this
                // point. The index stays right since Materials appends in the same order. -1 means
                // no material.
                if (p.material < -1 || p.material >= static_cast<int>(g.materials.size()))
                    return Fail(where + ": material " + std::to_string(p.material) + " does not exist");
                MeshPrimitive prim;
                prim.material = p.material;
                const auto pos = p.attributes.find("POSITION");
                if (pos == p.attributes.end()) return Fail(where + " has no POSITION");
                std::vector<float> v;
                size_t vertices = 0, width = 0;
                // POSITION sets the vertex count that every other attribute is measured against.
                if (!ReadAccessor(pos->second, where + " POSITION", {TINYGLTF_TYPE_VEC3}, v, vertices, width))
                    return false;
                prim.positions.resize(vertices);
                for (size_t i = 0; i < vertices; ++i) prim.positions[i] = {v[i * 3], v[i * 3 + 1], v[i * 3 + 2]};
                bool present = false;
                if (!Attribute(p, "NORMAL", where, {TINYGLTF_TYPE_VEC3}, v, width, vertices, present)) return false;
                if (present) {
                    prim.normals.resize(vertices);
                    for (size_t i = 0; i < vertices; ++i) prim.normals[i] = {v[i * 3], v[i * 3 + 1], v[i * 3 + 2]};
                }
                // Colours may have three or four parts, so the loop steps by `width`; with three,
                // alpha becomes 1.
                if (!Attribute(p, "COLOR_0", where, {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, v, width, vertices, present))
                    return false;
                if (present) {
                    prim.colors.resize(vertices);
                    for (size_t i = 0; i < vertices; ++i)
                        prim.colors[i] = {v[i * width], v[i * width + 1], v[i * width + 2], width == 4 ? v[i * 4 + 3] : 1.0f};
                }
                if (!Attribute(p, "TEXCOORD_0", where, {TINYGLTF_TYPE_VEC2}, v, width, vertices, present)) return false;
                if (present) {
                    prim.uvs.resize(vertices);
                    for (size_t i = 0; i < vertices; ++i) prim.uvs[i] = {v[i * 2], v[i * 2 + 1]};
                }
                // Joints and weights are needed at the same time, so the weights get a vector of
                // their own while `v` holds the joints.
                std::vector<float> w;
                bool hasWeights = false;
                if (!Attribute(p, "JOINTS_0", where, {TINYGLTF_TYPE_VEC4}, v, width, vertices, present)) return false;
                if (!Attribute(p, "WEIGHTS_0", where, {TINYGLTF_TYPE_VEC4}, w, width, vertices, hasWeights)) return false;
                if (present != hasWeights) return Fail(where + ": JOINTS_0 and WEIGHTS_0 come together");
                if (present) {
                    prim.joints.resize(vertices);
                    prim.weights.resize(vertices);
                    for (size_t i = 0; i < vertices; ++i)
                        for (size_t k = 0; k < 4; ++k) {
                            const float j = v[i * 4 + k];
                            // The value is tested as a float before the cast, because casting one
                            // out of range to uint16_t is undefined. The cap of 65536 keeps it
                            // within uint16_t for meshes without a skin, and the floor test
                            // refuses fractions. With a 12-joint skin, 11 passes while 12 and 2.5
                            // fail.
                            if (j < 0 || j >= static_cast<float>(std::min<size_t>(jointLimit[mi], 65536)) || j != std::floor(j))
                                return Fail(where + " JOINTS_0: vertex " + std::to_string(i) + " names joint " +
                                            std::to_string(j) + ", beyond its skin");  // any float, however large
                            prim.joints[i][k] = static_cast<uint16_t>(j);
                            prim.weights[i][k] = w[i * 4 + k];
                        }
                }
                if (p.indices >= 0) {
                    size_t count = 0;
                    if (!ReadAccessor(p.indices, where + " indices", {TINYGLTF_TYPE_SCALAR}, v, count, width)) return false;
                    // Looked up only after ReadAccessor has accepted the index. The type must be
                    // tested here because ReadAccessor also takes floats and signed integers,
                    // which could give fractions or negative numbers.
                    const int ct = g.accessors[static_cast<size_t>(p.indices)].componentType;
                    if (ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                        ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
                        return Fail(where + " indices must be unsigned integers");
                    prim.indices.resize(count);
                    for (size_t i = 0; i < count; ++i) {
                        // Rounding in the float does no harm here: POSITION has three values per
                        // vertex, so there are at most 5592405 vertices, far below the 16777216 up
                        // to which floats are exact. A larger index that gets rounded is still out
                        // of range.
                        if (v[i] >= static_cast<float>(vertices))
                            return Fail(where + " indices: index " + std::to_string(static_cast<long long>(v[i])) +
                                        " beyond its " + std::to_string(vertices) + " vertices");
                        prim.indices[i] = static_cast<uint32_t>(v[i]);
                    }
                } else {
                    // Without an index accessor the vertices are used in order, 0, 1, 2 and so on,
                    // so a consumer finds indices in either case.
                    prim.indices.resize(vertices);
                    for (size_t i = 0; i < vertices; ++i) prim.indices[i] = static_cast<uint32_t>(i);
                }
                // Covers both the given and the generated indices: 6 pass, 7 do not, and an empty
                // list passes.
                if (prim.indices.size() % 3 != 0) return Fail(where + ": the indices do not make whole triangles");
                mesh.primitives.push_back(std::move(prim));
            }
            out.meshes.push_back(std::move(mesh));
        }
        return true;
    }

    // Images come first and one entry is made for each, so an image index in the document is also
    // an index into out.images.
    bool Materials() {
        for (size_t i = 0; i < g.images.size(); ++i) {
            const auto& img = g.images[i];
            EncodedImage e;
            e.mimeType = img.mimeType;
            if (img.bufferView >= 0) {
                if (static_cast<size_t>(img.bufferView) >= g.bufferViews.size())
                    return Fail("image " + std::to_string(i) + ": buffer view does not exist");
                const auto& view = g.bufferViews[static_cast<size_t>(img.bufferView)];
                // The image's range is checked here because it does not pass through ReadAccessor.
                // The sum is formed in 64 bits.
                if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= g.buffers.size() ||
                    uint64_t{view.byteOffset} + view.byteLength > g.buffers[static_cast<size_t>(view.buffer)].data.size())
                    return Fail("image " + std::to_string(i) + ": buffer view " + std::to_string(img.bufferView) +
                                " runs past the end of its buffer");
                const uint8_t* b = g.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset;
                e.bytes.assign(b, b + view.byteLength);
            } else {
                // The encoded bytes that KeepEncoded stored during parsing.
                e.bytes = img.image;
            }
            out.images.push_back(std::move(e));
        }
        for (size_t i = 0; i < g.materials.size(); ++i) {
            const auto& m = g.materials[i];
            Material mat;
            mat.name = m.name;
            const auto& f = m.pbrMetallicRoughness.baseColorFactor;
            if (f.size() != 4) return Fail("material " + std::to_string(i) + ": base colour factor needs 4 numbers");
            mat.baseColor = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
            mat.doubleSided = m.doubleSided;
            const int tex = m.pbrMetallicRoughness.baseColorTexture.index;
            if (tex >= 0) {
                if (static_cast<size_t>(tex) >= g.textures.size())
                    return Fail("material " + std::to_string(i) + ": texture " + std::to_string(tex) + " does not exist");
                // The material refers to the image directly and the texture step is dropped: if
                // texture 3 has source 1, baseColorTexture becomes 1. Without a texture the field
                // keeps its default.
                const int src = g.textures[static_cast<size_t>(tex)].source;
                if (src < 0 || static_cast<size_t>(src) >= g.images.size())
                    return Fail("texture " + std::to_string(tex) + ": image " + std::to_string(src) + " does not exist");
                mat.baseColorTexture = src;
                mat.texCoord = m.pbrMetallicRoughness.baseColorTexture.texCoord;
            }
            out.materials.push_back(std::move(mat));
        }
        return true;
    }

    // Needs jointOfNode from Nodes, as channels name nodes in the document and joints in a Clip.
    // Each animation gives one clip, even if all its channels are skipped; its duration is then 0.
    bool Animations() {
        for (size_t ai = 0; ai < g.animations.size(); ++ai) {
            const auto& ga = g.animations[ai];
            Clip clip;
            clip.name = ga.name.empty() ? "animation " + std::to_string(ai) : ga.name;
            for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
                const auto& gc = ga.channels[ci];
                const std::string where = "animation " + std::to_string(ai) + " channel " + std::to_string(ci);
                // The sampler is checked before the target, so a channel with a bad sampler fails
                // the load even if it would have been skipped.
                if (gc.sampler < 0 || static_cast<size_t>(gc.sampler) >= ga.samplers.size())
                    return Fail(where + ": sampler " + std::to_string(gc.sampler) + " does not exist");
                if (gc.target_node < 0) continue;  // no target: nothing to move
                if (static_cast<size_t>(gc.target_node) >= g.nodes.size())
                    return Fail(where + ": node " + std::to_string(gc.target_node) + " does not exist");
                Channel c;
                c.joint = jointOfNode[static_cast<size_t>(gc.target_node)];
                // Numbers per value: 3 for translation and scale, raised to 4 for rotation. It
                // selects the accessor type demanded of the output below.
                size_t width = 3;
                if (gc.target_path == "translation") c.path = ChannelPath::Translation;
                else if (gc.target_path == "rotation") c.path = ChannelPath::Rotation, width = 4;
                else if (gc.target_path == "scale") c.path = ChannelPath::Scale;
                else if (gc.target_path == "weights") continue;  // morph targets are not drawn
                else return Fail(where + ": unknown path \"" + gc.target_path + "\"");
                // Skipped channels never get here, so their samplers are not read and their key
                // times do not count towards the duration.
                const auto& s = ga.samplers[static_cast<size_t>(gc.sampler)];
                if (s.interpolation == "STEP") c.interpolation = Interpolation::Step;
                else if (s.interpolation == "CUBICSPLINE") c.interpolation = Interpolation::CubicSpline;
                else if (s.interpolation == "LINEAR" || s.interpolation.empty()) c.interpolation = Interpolation::Linear;
                else return Fail(where + ": unknown interpolation \"" + s.interpolation + "\"");
                size_t keys = 0, w = 0;
                if (!ReadAccessor(s.input, where + " input", {TINYGLTF_TYPE_SCALAR}, c.times, keys, w)) return false;
                // Must precede the uses of times[0] and times.back() below, which need at least
                // one key.
                if (keys == 0) return Fail(where + ": no keys");
                // Equal neighbours are allowed: 0, 1, 1, 2 passes. Code that divides by the gap
                // between two keys must therefore expect 0.
                for (size_t k = 1; k < keys; ++k)
                    if (!(c.times[k] >= c.times[k - 1])) return Fail(where + ": key times go backwards");
                // The times ascend, so testing the first one covers them all.
                if (c.times[0] < 0) return Fail(where + ": a key time is negative");
                size_t values = 0;
                if (!ReadAccessor(s.output, where + " output", {width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3},
                                  c.values, values, w))
                    return false;
                // A cubic spline key has in-tangent, value and out-tangent, each a full element: 5
                // keys need 15 output elements, against 5 for step or linear.
                const size_t perKey = c.interpolation == Interpolation::CubicSpline ? 3 : 1;
                if (values != keys * perKey)
                    return Fail(where + ": " + std::to_string(values) + " output values for " + std::to_string(keys) +
                                " keys");
                // The last time is the channel's largest because the times ascend. `c` is moved
                // from on the next line, so this has to come first.
                clip.duration = std::max(clip.duration, c.times.back());
                clip.channels.push_back(std::move(c));
            }
            out.clips.push_back(std::move(clip));
        }
        return true;
    }
};

}  // namespace

// `error` is written only on failure, so an old message stays in it after a success; go by the
// return value. `out` is cleared at the start, and whatever it held before is lost even if the
// load fails.
bool LoadGlb(std::span<const uint8_t> bytes, Model& out, std::string& error) {
    out = {};
    if (!CheckContainer(bytes, error)) return false;
    tinygltf::TinyGLTF loader;
    // Both sets of callbacks must be in place before the parse, which is when images and outside
    // files are dealt with.
    loader.SetImageLoader(&KeepEncoded, nullptr);
    loader.SetFsCallbacks({&NoFileExists, &NoExpand, &NoRead, &NoWrite, nullptr});
    tinygltf::Model g;
    std::string err, warn;
    // The cast to 32 bits loses nothing, since CheckContainer has matched the size against the
    // header's 32-bit length. Warnings are collected but not reported.
    if (!loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), "")) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        error = err.empty() ? "not a readable glTF document" : err;
        return false;
    }
    Reader r{g, out, error, {}};
    // The order matters and || stops at the first failure, so no step runs on the unfinished
    // results of an earlier one.
    if (!r.Nodes() || !r.Skins() || !r.Meshes() || !r.Materials() || !r.Animations()) {
        // Drops what the earlier steps had already added, so a caller never sees half a model.
        out = {};
        return false;
    }
    return true;
}

// If the file cannot be opened, sized or read, `out` keeps its former content; once LoadGlb is
// called, a failure leaves it empty.
bool LoadGlbFile(const std::string& path, Model& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // tellg gives -1 on failure, so the sign is tested before the cast to unsigned.
    if (size < 0 || static_cast<uint64_t>(size) > kMaxFileBytes) {
        error = path + ": too large for a model";
        return false;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and goes on to LoadGlb, where CheckContainer reports it as
    // truncated.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = path + ": cannot be read";
        return false;
    }
    if (!LoadGlb(bytes, out, error)) {
        error = path + ": " + error;
        return false;
    }
    // Set last because LoadGlb resets the whole model. A model loaded straight from memory keeps
    // the default source.
    out.source = path;
    return true;
}

}  // namespace engine::anim
