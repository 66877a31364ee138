// An engine with a models folder of its own: test models written to a temporary
// folder, the engine's model cache pointed at it, and scenes written inline.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/model_cache.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "tests/engine/anim/glb_builder.h"

namespace anim_test {

// The two-joint arm with a second clip, "raise": the shoulder turns 0 to 90
// degrees about Z over two seconds.
inline GlbBuilder ArmWithTwoClips() {
    GlbBuilder g = TwoJointArm();
    const float s = 0.70710678f;
    const int input = g.Floats({0, 2}, "SCALAR", 1);
    const int output = g.Floats({0, 0, 0, 1, 0, 0, s, s}, "VEC4", 4);
    g.doc["animations"].push_back({{"name", "raise"},
                                   {"samplers", json::array({{{"input", input}, {"output", output}}})},
                                   {"channels", json::array({{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}})}});
    return g;
}

class AnimSceneTest : public ::testing::Test {
public:
    AnimSceneTest()
        : dir(std::filesystem::temp_directory_path() /
              ("cradle-anim-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::create_directories(dir);
        Write("arm.glb", ArmWithTwoClips().Bytes());
        // Models come from this folder for this engine's run; the game's own
        // models are copied in by name when a test needs them.
        eng.Service<engine::anim::ModelCache>([this] { return new engine::anim::ModelCache(dir.string()); });
    }
    ~AnimSceneTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void UseGameModel(const std::string& name) {
        std::filesystem::copy_file(std::filesystem::path(engine::anim::GameModelsDir()) / name, dir / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    void Load(const json& doc) {
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(doc, "anim.json", faults);
        ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        eng.EnterScene(std::move(scene));
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) eng.Frame(dt);
    }
    engine::GameObject& Obj(const std::string& path) {
        engine::GameObject* go = eng.FindObject(path);
        EXPECT_NE(go, nullptr) << path;
        return *go;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Obj(path).template GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    std::filesystem::path dir;
    engine::Engine eng;
};

}  // namespace anim_test
