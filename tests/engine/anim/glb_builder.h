// Builds small glTF binaries in tests: a JSON document plus one binary buffer,
// with helpers that append typed arrays as buffer views and accessors.
#pragma once

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace anim_test {

using nlohmann::json;

class GlbBuilder {
public:
    json doc = {{"asset", {{"version", "2.0"}}}};
    std::vector<uint8_t> bin;

    // Appends `values` as one accessor of `type` ("VEC3", ...) and component type
    // (5126 float, 5123 unsigned short, ...); returns the accessor index.
    template <class T>
    int Add(const std::vector<T>& values, const std::string& type, int componentType, size_t count) {
        while (bin.size() % 4) bin.push_back(0);
        const size_t offset = bin.size();
        bin.resize(offset + values.size() * sizeof(T));
        std::memcpy(bin.data() + offset, values.data(), values.size() * sizeof(T));
        const int view = static_cast<int>(doc["bufferViews"].size());
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        const int acc = static_cast<int>(doc["accessors"].size());
        doc["accessors"].push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return acc;
    }
    int Floats(const std::vector<float>& v, const std::string& type, size_t width) {
        return Add(v, type, 5126, v.size() / width);
    }

    std::vector<uint8_t> Bytes() const {
        json d = doc;
        if (!bin.empty() && !d.contains("buffers")) d["buffers"] = json::array({{{"byteLength", bin.size()}}});
        std::string text = d.dump();
        while (text.size() % 4) text.push_back(' ');
        std::vector<uint8_t> b = bin;
        while (b.size() % 4) b.push_back(0);
        std::vector<uint8_t> out;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        const uint32_t total = 12 + 8 + static_cast<uint32_t>(text.size()) + (b.empty() ? 0 : 8 + static_cast<uint32_t>(b.size()));
        u32(0x46546C67);
        u32(2);
        u32(total);
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        if (!b.empty()) {
            u32(static_cast<uint32_t>(b.size()));
            u32(0x004E4942);
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }
};

// A two-joint arm along +X: "shoulder" at the origin, "elbow" at x = 1, with a
// box-less mesh of three vertices (at the shoulder, the elbow and the tip x = 2),
// the first bound to the shoulder, the other two to the elbow. A clip "bend"
// turns the elbow from 0 to 90 degrees about Z over one second.
inline GlbBuilder TwoJointArm(const std::string& interpolation = "LINEAR") {
    GlbBuilder g;
    auto& d = g.doc;
    d["bufferViews"] = json::array();
    d["accessors"] = json::array();
    const int pos = g.Floats({0, 0, 0, 1, 0, 0, 2, 0, 0}, "VEC3", 3);
    d["accessors"][pos]["min"] = {0, 0, 0};
    d["accessors"][pos]["max"] = {2, 0, 0};
    const int joints = g.Add(std::vector<uint16_t>{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 5123, 3);
    const int weights = g.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    const int indices = g.Add(std::vector<uint16_t>{0, 1, 2, 0}, "SCALAR", 5123, 3);
    // Inverse bind: shoulder at the origin, elbow at x = 1.
    const int ibm = g.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1},
                             "MAT4", 16);
    const float s = 0.70710678f;
    std::vector<float> keys = {0, 0.5f, 1};
    std::vector<float> rots;
    if (interpolation == "CUBICSPLINE") {
        // in-tangent, value, out-tangent per key; zero tangents.
        rots = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,                                  //
                0, 0, 0, 0, 0, 0, 0.38268343f, 0.92387953f, 0, 0, 0, 0,              //
                0, 0, 0, 0, 0, 0, s, s, 0, 0, 0, 0};
    } else {
        rots = {0, 0, 0, 1, 0, 0, 0.38268343f, 0.92387953f, 0, 0, s, s};
    }
    const int input = g.Floats(keys, "SCALAR", 1);
    const int output = g.Floats(rots, "VEC4", 4);
    d["nodes"] = json::array({{{"name", "arm"}, {"mesh", 0}, {"skin", 0}},
                              {{"name", "shoulder"}, {"children", {2}}},
                              {{"name", "elbow"}, {"translation", {1, 0, 0}}}});
    d["scenes"] = json::array({{{"nodes", {0, 1}}}});
    d["meshes"] = json::array(
        {{{"primitives", json::array({{{"attributes", {{"POSITION", pos}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                                       {"indices", indices}}})}}});
    d["skins"] = json::array({{{"joints", {1, 2}}, {"inverseBindMatrices", ibm}}});
    d["animations"] = json::array({{{"name", "bend"},
                                    {"samplers", json::array({{{"input", input}, {"output", output}, {"interpolation", interpolation}}})},
                                    {"channels", json::array({{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}})}}});
    return g;
}

}  // namespace anim_test
