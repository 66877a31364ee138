/*
 * Resolves a component's model and node names to shared model data and supplies the matrices that
 * pose it. Load does the lookup and computes the rest pose, ModelMatrices calls Load and then
 * picks the animator's pose or the rest pose, and SkinMatrices builds on that result.
 */
#include "engine/anim/model_renderer.h"

#include "engine/anim/model_cache.h"
#include "engine/platform/log.h"
#include "engine/ui/animator.h"

namespace engine {

CRADLE_REGISTER(ModelRenderer)

namespace {

// `cradle validate`: the file loads and holds the node.
void CheckModel(const ModelRenderer& r, std::vector<std::string>& faults) {
    if (r.model.empty()) {
        faults.push_back("model: no model file named");
        return;
    }
    const auto entry = anim::Models().Get(r.model);
    if (!entry.model) {
        faults.push_back("model: " + entry.error);
        return;
    }
    // An empty node means the whole model, so there is nothing to look up.
    if (!r.node.empty() && entry.model->skeleton.Find(r.node) < 0)
        faults.push_back("node: \"" + r.node + "\" is not a node of " + r.model);
}

}  // namespace

void ModelRenderer::reflect(Reflection<ModelRenderer>& r) {
    r.field("model", &ModelRenderer::model)
        .field("node", &ModelRenderer::node)
        .field("failed", &ModelRenderer::failed)
        .field("error", &ModelRenderer::error)
        .op("SetEnabled", &Component::SetEnabled)
        .assetCheck(&CheckModel);
}

const anim::Model* ModelRenderer::Load() {
    // After a failure `data_` is null, so repeated calls return null here without looking up or
    // logging again.
    if (loaded_ && loadedModel_ == model && loadedNode_ == node) return data_.get();
    // Nothing named yet (a renderer added by code before its model is set).
    if (model.empty()) return nullptr;
    // The names are recorded before the outcome is known, so that a failed attempt also counts as
    // done.
    loaded_ = true;
    loadedModel_ = model;
    loadedNode_ = node;
    data_.reset();
    rest_.clear();
    nodeJoint_ = -1;
    failed = false;
    error.clear();
    const auto entry = anim::Models().Get(model);
    // The file may be fine while the node is missing. That fault belongs to this object, so it is
    // logged for each one, and `data_` stays null.
    if (entry.model && !node.empty()) {
        nodeJoint_ = entry.model->skeleton.Find(node);
        if (nodeJoint_ < 0) {
            failed = true;
            error = model + ": no node \"" + node + "\"";
            LogError(gameObject().Path() + ": ModelRenderer: " + error + "; drawn as a box");
            return nullptr;
        }
    }
    if (!entry.model) {
        failed = true;
        error = entry.error;
        // One line per file and run; every object showing it is marked.
        if (entry.fresh) LogError("ModelRenderer: " + error + "; objects showing it are drawn as boxes");
        return nullptr;
    }
    data_ = entry.model;
    // Sized first because LocalToModel writes into the span and does not grow it.
    rest_.resize(data_->skeleton.size());
    anim::LocalToModel(data_->skeleton, data_->skeleton.rest, rest_);
    return data_.get();
}

std::span<const anim::Mat4> ModelRenderer::ModelMatrices() {
    if (!Load()) return {};
    if (auto* animator = GetComponent<Animator>(); animator && animator->isActiveAndEnabled()) {
        const auto pose = animator->ModelMatrices();
        // A pose with a different number of joints cannot belong to this skeleton, so the rest
        // pose stands in.
        if (pose.size() == rest_.size()) return pose;
    }
    return rest_;
}

void ModelRenderer::SkinMatrices(int skin, std::vector<anim::Mat4>& out) {
    // Must come before the test of `data_`, since this call is what loads it.
    const auto models = ModelMatrices();
    if (!data_ || skin < 0 || static_cast<size_t>(skin) >= data_->skins.size()) {
        out.clear();
        return;
    }
    const anim::Skin& s = data_->skins[static_cast<size_t>(skin)];
    out.resize(s.joints.size());
    anim::SkinMatrices(s, models, out);
}

void ModelRenderer::Describe(json& v) const {
    v["model"] = model;
    v["node"] = node;
    v["failed"] = failed;
}

}  // namespace engine
