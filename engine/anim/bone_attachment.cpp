#include "engine/anim/bone_attachment.h"

#include "engine/anim/model_cache.h"
#include "engine/anim/model_renderer.h"
#include "engine/core/engine.h"

namespace engine {

CRADLE_REGISTER(BoneAttachment)

namespace {

ModelRenderer* NearestModel(const GameObject* go) {
    for (GameObject* p = go ? go->parent() : nullptr; p; p = p->parent())
        if (auto* r = p->GetComponent<ModelRenderer>()) return r;
    return nullptr;
}

// `cradle validate`: the bone is one of the character's model.
void CheckBone(const BoneAttachment& b, std::vector<std::string>& faults) {
    if (b.bone.empty()) return;
    const ModelRenderer* r = b.character ? b.character->GetComponent<ModelRenderer>() : NearestModel(&b.gameObject());
    if (!r) {
        faults.push_back("bone: \"" + b.bone + "\" names a bone, but no character with a ModelRenderer holds this object");
        return;
    }
    const auto entry = anim::Models().Get(r->model);
    if (!entry.model) return;  // the ModelRenderer reports its file
    if (entry.model->skeleton.Find(b.bone) < 0)
        faults.push_back("bone: \"" + b.bone + "\" is not a bone of " + r->model);
}

}  // namespace

void BoneAttachment::reflect(Reflection<BoneAttachment>& r) {
    r.field("bone", &BoneAttachment::bone)
        .field("character", &BoneAttachment::character)
        .field("keepWorldPosition", &BoneAttachment::keepWorldPosition)
        .field("offsetPosition", &BoneAttachment::offsetPosition)
        .op("AttachTo", &BoneAttachment::AttachTo)
        .op("SetBone", &BoneAttachment::SetBone)
        .op("Detach", &BoneAttachment::Detach)
        .op("SetEnabled", &Component::SetEnabled)
        .assetCheck(&CheckBone);
}

void BoneAttachment::Awake() {
    if (placed_) return;
    placed_ = true;
    offsetPosition = transform().localPosition;
    offsetRotation = transform().localRotation;
}

ModelRenderer* BoneAttachment::Character() const {
    if (character) return character->GetComponent<ModelRenderer>();
    return NearestModel(&gameObject());
}

bool BoneAttachment::BoneWorld(Vec3& position, Quat& rotation) {
    if (bone.empty()) return false;
    ModelRenderer* r = Character();
    if (!r || !r->Load()) return false;
    const int joint = r->GetModel()->skeleton.Find(bone);
    if (joint < 0) return false;
    // A character that itself sits on a bone takes its place first (once a frame,
    // so a ring of objects on each other's bones ends).
    if (auto* carrier = r->GetComponent<BoneAttachment>(); carrier && carrier->isActiveAndEnabled()) carrier->Follow();
    const auto models = r->ModelMatrices();
    const anim::Mat4& m = models[static_cast<size_t>(joint)];
    const Transform& ct = r->transform();
    position = ct.TransformPoint(m.Translation());
    rotation = ct.rotation() * m.Rotation();
    return true;
}

void BoneAttachment::Follow() {
    if (!Engine::HasCurrent()) return;
    const uint64_t frame = Engine::Current().time().frameCount;
    if (frame == followedFrame_) return;
    followedFrame_ = frame;
    Vec3 p;
    Quat q;
    if (!BoneWorld(p, q)) return;
    transform().SetPosition(p + q.Rotate(offsetPosition));
    transform().SetRotation(q * offsetRotation);
}

void BoneAttachment::KeepWhereItIs(Vec3 worldPosition, Quat worldRotation) {
    Vec3 p;
    Quat q;
    if (!BoneWorld(p, q)) return;
    offsetPosition = q.Inverse().Rotate(worldPosition - p);
    offsetRotation = q.Inverse() * worldRotation;
}

void BoneAttachment::AttachTo(GameObject* newCharacter) {
    Awake();
    const Vec3 p = transform().position();
    const Quat q = transform().rotation();
    if (newCharacter) {
        gameObject().SetParent(newCharacter);
        character = Ref<GameObject>(newCharacter);
    }
    if (keepWorldPosition) {
        transform().SetPosition(p);
        transform().SetRotation(q);
        KeepWhereItIs(p, q);
    }
    followedFrame_ = 0;
    Follow();
}

void BoneAttachment::SetBone(std::string boneName) {
    Awake();
    const Vec3 p = transform().position();
    const Quat q = transform().rotation();
    bone = std::move(boneName);
    if (keepWorldPosition) KeepWhereItIs(p, q);
    followedFrame_ = 0;
    Follow();
}

void BoneAttachment::Detach() {
    const Vec3 p = transform().position();
    const Quat q = transform().rotation();
    bone.clear();
    character.Reset();
    gameObject().SetParent(nullptr);
    if (keepWorldPosition) {
        transform().SetPosition(p);
        transform().SetRotation(q);
    }
}

void BoneAttachment::Describe(json& v) const { v["bone"] = bone; }

}  // namespace engine
