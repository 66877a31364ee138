// ModelRenderer: shows a model from assets/models/ (a glTF binary), the whole of
// it or one node and what lies below it, posed by the object's Animator when it
// has one, else at rest. The model is loaded once per run and shared. A file that
// cannot be used logs one error line and marks the object `failed`: it is drawn
// as a small magenta box instead.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/model.h"
#include "engine/core/component.h"

namespace engine {

class ModelRenderer : public Component {
    CRADLE_COMPONENT(ModelRenderer)
public:
    std::string model;   // file name under assets/models/, "mother.glb"
    std::string node;    // empty: the whole model; else this node and its descendants, placed as in the file
    bool failed = false; // runtime: the model could not be shown
    std::string error;   // runtime: why

    // Loads the model, once for each file and node named (a change of either loads
    // anew). Null when failed or when no model is named yet.
    const anim::Model* Load();
    const anim::Model* GetModel() const { return data_.get(); }
    // The same model, shared (the renderer keeps its GPU copy for as long as it lives).
    std::shared_ptr<const anim::Model> SharedModel() const { return data_; }
    // The joint of `node`, or -1 for the whole model.
    int nodeJoint() const { return nodeJoint_; }
    // Whether the mesh instances at `joint` are shown: all of them, or those at `node` and below.
    bool Shows(int joint) const { return data_ && (nodeJoint_ < 0 || data_->skeleton.IsUnder(joint, nodeJoint_)); }
    // Model-space matrices of every joint for this frame: the Animator's pose, else the rest pose.
    std::span<const anim::Mat4> ModelMatrices();
    // The matrices of skin `skin` for this frame (see anim::SkinMatrices).
    void SkinMatrices(int skin, std::vector<anim::Mat4>& out);

    void Awake() override { Load(); }
    void Describe(json& v) const override;

private:
    std::shared_ptr<const anim::Model> data_;
    std::vector<anim::Mat4> rest_;
    int nodeJoint_ = -1;
    bool loaded_ = false;
    std::string loadedModel_, loadedNode_;  // what `data_` was loaded for
};

}  // namespace engine
