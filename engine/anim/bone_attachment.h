// BoneAttachment: places its object on a bone of a character ("bone": "hand.R"):
// the baby in the mother's arms, a bottle in her hand. The character is the
// nearest ancestor with a ModelRenderer unless `character` names one. Every frame,
// after the character is posed, the object takes the bone's place, offset by
// the position and rotation its own transform had when it was placed (so scene
// data writes the offset as the object's local transform).
//
// Operations re-place it: AttachTo another character (it becomes that object's
// child), SetBone on the same one, Detach (to the scene root). With
// `keepWorldPosition` set, each keeps the object where it is in the world and
// follows the bone from there; otherwise its offset from the bone carries over.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {

class ModelRenderer;

class BoneAttachment : public Component {
    CRADLE_COMPONENT(BoneAttachment)
public:
    std::string bone;                // empty: placed on no bone
    Ref<GameObject> character;       // empty: the nearest ancestor with a ModelRenderer
    bool keepWorldPosition = false;
    Vec3 offsetPosition;             // runtime: from the bone, in its space
    Quat offsetRotation;             // runtime

    void AttachTo(GameObject* newCharacter);
    void SetBone(std::string boneName);
    void Detach();

    // The character followed now, or null.
    ModelRenderer* Character() const;
    // Moves the object onto its bone for this frame (once a frame; later calls do nothing).
    void Follow();

    void Awake() override;
    void LateUpdate() override { Follow(); }
    void Describe(json& v) const override;

private:
    // The bone's world position and rotation this frame; false when there is none.
    bool BoneWorld(Vec3& position, Quat& rotation);
    // Sets the offset so that the object stays where it is now.
    void KeepWhereItIs(Vec3 worldPosition, Quat worldRotation);

    uint64_t followedFrame_ = 0;
    bool placed_ = false;
};

}  // namespace engine
