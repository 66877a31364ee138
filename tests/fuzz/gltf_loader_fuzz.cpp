// Fuzzes the glTF binary loader: any bytes give a model or an error, never a
// crash, a read out of bounds or a runaway allocation. Seeds in corpus/gltf_loader/
// (ours: a skinned two-joint arm with step and cubic-spline clips and an embedded
// image, the same cut short or with a wrong magic, and three of the game's models).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/anim/gltf_loader.h"
#include "engine/anim/skinning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::anim::Model model;
    std::string error;
    if (!engine::anim::LoadGlb({data, size}, model, error)) return 0;
    // What the engine does next with a model that loaded: pose it and skin it.
    std::vector<engine::anim::JointTransform> pose = model.skeleton.rest;
    std::vector<engine::anim::Mat4> models(model.skeleton.size());
    for (const auto& clip : model.clips) engine::anim::SampleClip(clip, clip.duration * 0.5f, pose);
    engine::anim::LocalToModel(model.skeleton, pose, models);
    std::vector<engine::anim::Mat4> skin;
    std::vector<engine::Vec3> positions, normals;
    for (const auto& inst : model.instances) {
        skin.clear();
        if (inst.skin >= 0) {
            skin.resize(model.skins[static_cast<size_t>(inst.skin)].joints.size());
            engine::anim::SkinMatrices(model.skins[static_cast<size_t>(inst.skin)], models, skin);
        }
        for (const auto& prim : model.meshes[static_cast<size_t>(inst.mesh)].primitives)
            engine::anim::SkinPrimitive(prim, skin, positions, normals);
    }
    return 0;
}
