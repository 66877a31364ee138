// Models and animation. Loading the mother's model (validated, converted to mesh
// data, skeleton and clips) against tinygltf parsing the same bytes: goal within
// 2x the parse. Posing twenty characters a frame (clip sampling with a cross-fade,
// model matrices, skin matrices for the vertex shader), bare and through the
// Animator components of a running engine: goal 0.2 ms a frame. CPU skinning of
// their vertices, the renderer's reference path, is measured alongside.
#include <benchmark/benchmark.h>

#include <tiny_gltf.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anim/gltf_loader.h"
#include "engine/anim/model_cache.h"
#include "engine/anim/model_renderer.h"
#include "engine/anim/skinning.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/animator.h"

namespace {

using namespace engine;
using namespace engine::anim;

constexpr int kCharacters = 20;

std::vector<uint8_t> ReadModel(const std::string& name) {
    std::ifstream in(GameModelsDir() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_LoadModel(benchmark::State& state) {
    const auto bytes = ReadModel("mother.glb");
    for (auto _ : state) {
        Model m;
        std::string error;
        if (!LoadGlb(bytes, m, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(m.meshes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMicrosecond);

void BM_TinyGltfParse(benchmark::State& state) {
    const auto bytes = ReadModel("mother.glb");
    for (auto _ : state) {
        tinygltf::TinyGLTF loader;
        tinygltf::Model g;
        std::string err, warn;
        if (!loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), ""))
            state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(g.accessors.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_TinyGltfParse)->Unit(benchmark::kMicrosecond);

struct Crowd {
    Model model;
    const Clip* walk = nullptr;
    const Clip* wave = nullptr;
    std::vector<std::vector<JointTransform>> poses, fades;
    std::vector<std::vector<Mat4>> models, skins;

    Crowd() {
        std::string error;
        LoadGlb(ReadModel("mother.glb"), model, error);
        walk = model.FindClip("walk");
        wave = model.FindClip("wave");
        poses.assign(kCharacters, model.skeleton.rest);
        fades.assign(kCharacters, model.skeleton.rest);
        models.assign(kCharacters, std::vector<Mat4>(model.skeleton.size()));
        skins.assign(kCharacters, std::vector<Mat4>(model.skins[0].joints.size()));
    }
    // One frame's pose of every character: half of them mid cross-fade.
    void Pose(float t) {
        for (int c = 0; c < kCharacters; ++c) {
            auto& pose = poses[static_cast<size_t>(c)];
            pose = model.skeleton.rest;
            SampleClip(*walk, std::fmod(t + 0.05f * c, walk->duration), pose);
            if (c % 2 == 0) {
                auto& other = fades[static_cast<size_t>(c)];
                other = model.skeleton.rest;
                SampleClip(*wave, std::fmod(t, wave->duration), other);
                BlendPoses(other, pose, 0.5f, pose);
            }
            LocalToModel(model.skeleton, pose, models[static_cast<size_t>(c)]);
            SkinMatrices(model.skins[0], models[static_cast<size_t>(c)], skins[static_cast<size_t>(c)]);
        }
    }
};

void BM_PoseTwentyCharacters(benchmark::State& state) {
    Crowd crowd;
    float t = 0;
    for (auto _ : state) {
        crowd.Pose(t);
        t += 1.0f / 60;
        benchmark::DoNotOptimize(crowd.skins.data());
    }
}
BENCHMARK(BM_PoseTwentyCharacters)->Unit(benchmark::kMicrosecond);

void BM_CpuSkinTwentyCharacters(benchmark::State& state) {
    Crowd crowd;
    crowd.Pose(0.3f);
    const MeshPrimitive& body = crowd.model.meshes[static_cast<size_t>(crowd.model.instances[0].mesh)].primitives[0];
    std::vector<Vec3> positions, normals;
    for (auto _ : state) {
        for (int c = 0; c < kCharacters; ++c) SkinPrimitive(body, crowd.skins[static_cast<size_t>(c)], positions, normals);
        benchmark::DoNotOptimize(positions.data());
    }
    state.counters["vertices"] = static_cast<double>(body.positions.size() * kCharacters);
}
BENCHMARK(BM_CpuSkinTwentyCharacters)->Unit(benchmark::kMicrosecond);

// The same through the engine: twenty objects with a ModelRenderer and an Animator
// walking, one engine frame each iteration (the frame loop's own cost included).
void BM_AnimatorFrameTwentyCharacters(benchmark::State& state) {
    Engine eng;
    auto scene = std::make_unique<Scene>("Crowd", 0);
    eng.EnterScene(std::move(scene));
    for (int c = 0; c < kCharacters; ++c) {
        auto go = GameObject::Create("Walker" + std::to_string(c));
        go->SetActive(false);  // wakes once its fields are set
        go->AddComponent<ModelRenderer>()->model = "mother.glb";
        auto* a = go->AddComponent<Animator>();
        a->states = {{"Walk", "walk", true, 1}, {"Wave", "wave", true, 1}};
        a->transitions = {{"", "Wave", "Wave", "", AnimatorCondition::Greater, 0, 0.5f}};
        go->transform().localPosition = {static_cast<float>(c), 0, 0};
        go->SetActive(true);
    }
    eng.Frame(1.0 / 60);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0)  // a cross-fade under way most of the time, somewhere in the crowd
            eng.FindObject("Walker" + std::to_string(frame % kCharacters))->GetComponent<Animator>()->SetTrigger("Wave");
        eng.Frame(1.0 / 60);
    }
    auto* walker = eng.FindObject("Walker0")->GetComponent<Animator>();
    if (walker->ModelMatrices().empty()) state.SkipWithError("the animators pose nothing");
}
BENCHMARK(BM_AnimatorFrameTwentyCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
