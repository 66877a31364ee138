// The glTF binary loader: a good file's contents, and damaged files, each a
// clear fault naming what is wrong, none a crash.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>

#include "engine/anim/gltf_loader.h"
#include "engine/anim/model_cache.h"
#include "tests/engine/anim/glb_builder.h"

namespace {

using namespace engine;
using namespace engine::anim;
using anim_test::GlbBuilder;
using anim_test::json;

// Feeds the loader bytes made from the two-joint arm, either whole or with one thing spoiled, and
// checks the model or the error that comes back. Edits go into the builder's document before Bytes
// turns it into a file, while header damage is patched into finished bytes. Damage rows pair a
// maker of bytes with a piece of the expected message, and one loop runs them all. The cache test
// writes real files to a temporary folder and counts how often they are read.
TEST(GltfLoader, ReadsMeshSkinClipAndMaterial) {
    GlbBuilder g = anim_test::TwoJointArm();
    // The arm comes without a material, so one is added here and the primitive is pointed at it;
    // the green checked below is the second factor, 0.5.
    g.doc["materials"] = json::array({{{"name", "skin"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}}}}});
    g.doc["meshes"][0]["primitives"][0]["material"] = 0;
    Model m;
    std::string error;
    ASSERT_TRUE(LoadGlb(g.Bytes(), m, error)) << error;
    ASSERT_EQ(m.meshes.size(), 1u);
    const MeshPrimitive& p = m.meshes[0].primitives[0];
    EXPECT_EQ(p.positions.size(), 3u);
    // The file stores 16-bit indices 0, 1, 2 and a padding 0; the accessor's count of 3 leaves the
    // padding out, and the loader widens the rest to 32 bits.
    EXPECT_EQ(p.indices, (std::vector<uint32_t>{0, 1, 2}));
    // Vertex joints count within the skin's list, not among the nodes: entry 1 of the list {1, 2}
    // is node 2, the elbow.
    EXPECT_EQ(p.joints[2][0], 1);
    EXPECT_EQ(p.material, 0);
    EXPECT_FLOAT_EQ(m.materials[0].baseColor.g, 0.5f);
    // Of the three nodes just the first carries a mesh, so there is one instance.
    ASSERT_EQ(m.instances.size(), 1u);
    EXPECT_EQ(m.instances[0].skin, 0);
    ASSERT_NE(m.FindClip("bend"), nullptr);
    EXPECT_FLOAT_EQ(m.FindClip("bend")->duration, 1);
    EXPECT_EQ(m.skins[0].joints, (std::vector<int>{1, 2}));
}

TEST(GltfLoader, KeepsABaseColourTextureEncoded) {
    GlbBuilder g = anim_test::TwoJointArm();
    // Twelve bytes are too few for a picture, so a loader that tried to decode them here would
    // fail; they have to come back unchanged.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3, 4};
    while (g.bin.size() % 4) g.bin.push_back(0);
    // Read after the padding and before the insert, so it is the offset where the image starts.
    const size_t at = g.bin.size();
    g.bin.insert(g.bin.end(), png.begin(), png.end());
    g.doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", png.size()}});
    // Size minus one is the view just added, so this has to follow the push above.
    g.doc["images"] = json::array({{{"bufferView", g.doc["bufferViews"].size() - 1}, {"mimeType", "image/png"}}});
    g.doc["textures"] = json::array({{{"source", 0}}});
    g.doc["materials"] = json::array({{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}});
    Model m;
    std::string error;
    ASSERT_TRUE(LoadGlb(g.Bytes(), m, error)) << error;
    // The material refers to texture 0, which refers to image 0, whose bytes lie in the new view.
    ASSERT_EQ(m.materials[0].baseColorTexture, 0);
    EXPECT_EQ(m.images[0].mimeType, "image/png");
    EXPECT_EQ(m.images[0].bytes, png);
}

struct Damage {
    const char* name;
    // A function, so a row's file is built when the loop reaches it. Rows that patch the good file
    // hold it by reference, so it has to outlive the table.
    std::function<std::vector<uint8_t>()> bytes;
    const char* fault;  // a piece of the error
};

// Starts from a fresh arm on each call, so one row's damage cannot reach another. Bytes runs after
// the edit and works out the lengths again, which keeps the container sound and leaves the edit as
// the thing at fault.
std::vector<uint8_t> Edited(const std::function<void(GlbBuilder&)>& edit) {
    GlbBuilder g = anim_test::TwoJointArm();
    edit(g);
    return g.Bytes();
}

TEST(GltfLoader, DamagedFilesAreClearFaults) {
    const std::vector<uint8_t> good = anim_test::TwoJointArm().Bytes();
    // Patched offsets follow the layout: magic at byte 0, version at 4, JSON chunk length at 12
    // and the JSON text from 20. A cut at 10 thus falls inside the 12-byte header and one at 40
    // inside the text. For the accessor rows, the positions fill 36 bytes, so an offset of 4 makes
    // the last vertex end at byte 40, past its view.
    const Damage cases[] = {
        {"empty", [] { return std::vector<uint8_t>{}; }, "truncated"},
        {"truncated in the header", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 10); }, "truncated"},
        {"truncated in the JSON", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + 40); }, "truncated"},
        {"truncated in the buffer", [&] { return std::vector<uint8_t>(good.begin(), good.end() - 16); }, "truncated"},
        {"wrong magic", [&] { auto b = good; b[0] = 'G'; return b; }, "wrong magic"},
        {"version 1", [&] { auto b = good; b[4] = 1; return b; }, "version 1"},
        {"chunk longer than the file",
         [&] { auto b = good; b[12] = 0xff; b[13] = 0xff; return b; }, "truncated"},
        {"not JSON", [&] { auto b = good; b[20] = '#'; return b; }, ""},
        {"buffer view index out of range",
         [] { return Edited([](GlbBuilder& g) { g.doc["accessors"][0]["bufferView"] = 99; }); }, "buffer view 99"},
        {"buffer index out of range",
         [] { return Edited([](GlbBuilder& g) { g.doc["bufferViews"][0]["buffer"] = 3; }); }, ""},
        {"accessor overrun",
         [] { return Edited([](GlbBuilder& g) { g.doc["accessors"][0]["count"] = 4000; }); }, "reads past the end"},
        {"accessor offset overrun",
         [] { return Edited([](GlbBuilder& g) { g.doc["accessors"][0]["byteOffset"] = 4; }); }, "reads past the end"},
        {"buffer view past its buffer",
         [] { return Edited([](GlbBuilder& g) { g.doc["bufferViews"][1]["byteLength"] = 100000; }); }, ""},
        {"index beyond the vertices",
         [] {
             return Edited([](GlbBuilder& g) {
                 // The new accessor is well formed and holds three indices; just the value 7 is
                 // bad, since three vertices allow 0 to 2.
                 g.doc["meshes"][0]["primitives"][0]["indices"] =
                     g.Add(std::vector<uint16_t>{0, 1, 7, 0}, "SCALAR", 5123, 3);
             });
         },
         "index 7"},
        {"skin with no joints",
         [] { return Edited([](GlbBuilder& g) { g.doc["skins"][0]["joints"] = json::array(); }); }, "no joints"},
        {"skin joint node out of range",
         [] { return Edited([](GlbBuilder& g) { g.doc["skins"][0]["joints"] = {1, 40}; }); }, "joint node 40"},
        {"vertex joint beyond its skin",
         [] { return Edited([](GlbBuilder& g) { g.doc["skins"][0]["joints"] = {1}; }); }, "beyond its skin"},
        {"vertex joint far beyond any integer",
         [] {
             return Edited([](GlbBuilder& g) {
                 auto& attributes = g.doc["meshes"][0]["primitives"][0]["attributes"];
                 // The count comes from the positions, so there are four joint values for each
                 // vertex and the size is not what fails.
                 const size_t vertices = g.doc["accessors"][attributes["POSITION"].get<int>()]["count"].get<size_t>();
                 // Converting 1e30 to an integer type is undefined in C++, so the range has to be
                 // tested while the value is still a float.
                 attributes["JOINTS_0"] = g.Floats(std::vector<float>(vertices * 4, 1e30f), "VEC4", 4);
             });
         },
         "beyond its skin"},
        {"too few inverse bind matrices",
         [] { return Edited([](GlbBuilder& g) { g.doc["skins"][0]["joints"] = {1, 2, 0}; }); }, ""},
        {"child out of range",
         [] { return Edited([](GlbBuilder& g) { g.doc["nodes"][1]["children"] = {9}; }); }, ""},
        {"node cycle",
         [] { return Edited([](GlbBuilder& g) { g.doc["nodes"][2]["children"] = {1}; }); }, "cycle"},
        {"mesh out of range", [] { return Edited([](GlbBuilder& g) { g.doc["nodes"][0]["mesh"] = 5; }); }, ""},
        {"animation sampler out of range",
         [] { return Edited([](GlbBuilder& g) { g.doc["animations"][0]["channels"][0]["sampler"] = 2; }); }, ""},
        {"animation key times backwards",
         [] {
             return Edited([](GlbBuilder& g) {
                 // Three times still match the three rotations, so the step back from 1 to 0.5 is
                 // the one thing wrong.
                 g.doc["animations"][0]["samplers"][0]["input"] = g.Floats({0, 1, 0.5f}, "SCALAR", 1);
             });
         },
         "backwards"},
        {"cubic spline without tangents",
         [] { return Edited([](GlbBuilder& g) { g.doc["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; }); },
         "output values"},
        {"outside buffer file",
         [] { return Edited([](GlbBuilder& g) { g.doc["buffers"] = json::array({{{"byteLength", g.bin.size()}}, {{"byteLength", 4}, {"uri", "../../etc/passwd"}}}); }); },
         "../../etc/passwd"},
    };
    for (const auto& c : cases) {
        // A fresh model for each row, so the check for empty meshes speaks about this load alone.
        Model m;
        std::string error;
        std::vector<uint8_t> b = c.bytes();
        EXPECT_FALSE(LoadGlb(b, m, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
        // Rows that spoil a skin or a clip leave the mesh data intact, yet a failed load must not
        // hand over the meshes either.
        EXPECT_TRUE(m.meshes.empty()) << c.name;
    }
}

TEST(ModelCache, LoadsAFileOnceAndRemembersAFailure) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("cradle-models-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto bytes = anim_test::TwoJointArm().Bytes();
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the cache reads it.
    std::ofstream(dir / "arm.glb", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Four bytes pass the magic but end inside the 12-byte header, which makes the file truncated.
    std::ofstream(dir / "broken.glb", std::ios::binary).write("glTF", 4);
    ModelCache cache(dir.string());
    // Declarators are evaluated from left to right, so a is the first request and b the repeat;
    // fresh depends on that order.
    const auto a = cache.Get("arm.glb"), b = cache.Get("arm.glb");
    ASSERT_NE(a.model, nullptr) << a.error;
    EXPECT_EQ(a.model, b.model);  // one model, shared
    EXPECT_TRUE(a.fresh);
    EXPECT_FALSE(b.fresh);
    const auto bad = cache.Get("broken.glb"), again = cache.Get("broken.glb");
    EXPECT_EQ(bad.model, nullptr);
    // Searching backwards from position 0 can match just at the start, so the message has to begin
    // with the file name.
    EXPECT_EQ(bad.error.rfind("broken.glb: truncated", 0), 0u) << bad.error;
    EXPECT_FALSE(again.fresh);
    // Four requests make two reads, one per file: the failure is remembered like the success.
    EXPECT_EQ(cache.fileReads(), 2u);
    // Refused names still give an error. The third would lead back to the good file if its dots
    // were resolved, and is refused all the same.
    for (const char* name : {"../arm.glb", "/etc/arm.glb", "a/../arm.glb", "arm.png", ""}) {
        const auto e = cache.Get(name);
        EXPECT_EQ(e.model, nullptr) << name;
        EXPECT_FALSE(e.error.empty()) << name;
    }
    // Unchanged from above, so refused names do not count as reads.
    EXPECT_EQ(cache.fileReads(), 2u);
    std::filesystem::remove_all(dir);
}

}  // namespace
