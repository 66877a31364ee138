// `cradle validate` on scene data that names models: missing and damaged files,
// nodes, bones, clips, states and triggers that do not exist, each a fault with
// its file and object path. The game itself loads such a scene and goes on.
#include <gtest/gtest.h>

#include "engine/data/scene_loader.h"
#include "tests/engine/anim/anim_scene_fixture.h"

namespace {

using namespace engine;
using anim_test::AnimSceneTest;
using anim_test::json;

// True if some fault contains the piece anywhere in its text, so an expected entry may give just
// the telling part of a message. An empty fault list gives false.
bool Has(const std::vector<std::string>& faults, const std::string& piece) {
    for (const auto& f : faults)
        if (f.find(piece) != std::string::npos) return true;
    return false;
}

// Writes a scene that mixes faulty references with good ones, runs the validator over it, and
// checks the result from both sides: each expected fault is present, and the total leaves no room
// for others. The same scene must then still load.
TEST_F(AnimSceneTest, ValidateNamesEveryMissingModelPart) {
    UseGameModel("mother.glb");
    const auto good = anim_test::TwoJointArm().Bytes();
    // Thirty bytes get past the 12-byte GLB header and the 8-byte header of the first chunk, then
    // stop inside that chunk's data. The file therefore begins like a real model and fails as
    // truncated, not as missing.
    Write("broken.glb", std::vector<uint8_t>(good.begin(), good.begin() + 30));
    // Good entries stand beside bad ones to show that the validator tells them apart: state Idle
    // beside Dance, bone hand.L beside paw.R, trigger Calm beside Giggle. Positions in the
    // messages count from zero, so the second transition is transitions[1] and the fourth click
    // call is onClick[3].
    const json scene = {
        {"objects",
         json::array({
             {{"name", "Mother"},
              {"components",
               json::array({{{"type", "ModelRenderer"}, {"model", "mother.glb"}},
                            {{"type", "Animator"},
                             {"states", json::array({{{"name", "Idle"}, {"clip", "idle"}}, {{"name", "Dance"}, {"clip", "dance"}}})},
                             {"transitions", json::array({{{"to", "Idle"}, {"trigger", "Calm"}}, {{"from", "Sulk"}, {"to", "Jump"}}})}}})},
              {"children", json::array({{{"name", "Bottle"},
                                         {"components", json::array({{{"type", "BoneAttachment"}, {"bone", "paw.R"}}})}},
                                        {{"name", "Cup"},
                                         {"components", json::array({{{"type", "BoneAttachment"}, {"bone", "hand.L"}}})}}})}},
             {{"name", "Lost"}, {"components", json::array({{{"type", "ModelRenderer"}, {"model", "nobody.glb"}}})}},
             {{"name", "Broken"}, {"components", json::array({{{"type", "ModelRenderer"}, {"model", "broken.glb"}}})}},
             {{"name", "Cot"}, {"components", json::array({{{"type", "ModelRenderer"}, {"model", "arm.glb"}, {"node", "Cot"}}})}},
             {{"name", "Outside"}, {"components", json::array({{{"type", "ModelRenderer"}, {"model", "../../secret.glb"}}})}},
             {{"name", "Floating"}, {"components", json::array({{{"type", "BoneAttachment"}, {"bone", "hand.R"}}})}},
             {{"name", "Button"},
              {"components", json::array({{{"type", "Button"},
                                           {"onClick", json::array({{{"target", "Mother"}, {"call", "Animator.SetTrigger"}, {"arg", "Calm"}},
                                                                    {{"target", "Mother"}, {"call", "Animator.SetTrigger"}, {"arg", "Giggle"}},
                                                                    {{"target", "Mother"}, {"call", "Animator.Play"}, {"arg", "Idle"}},
                                                                    {{"target", "Mother"}, {"call", "Animator.Play"}, {"arg", "Fly"}}})}}})}},
         })}};
    const auto scenes = dir / "scenes";
    std::filesystem::create_directories(scenes);
    // Each stream is a temporary that closes at the end of its statement, so both files are fully
    // written before ValidateScenes reads them.
    std::ofstream(scenes / "Room.json") << scene.dump();
    std::ofstream(scenes / "build.json") << R"({"scenes": ["Room"]})";

    const auto faults = ValidateScenes(scenes.string());
    // One entry per fault, eleven in all. The second transition yields two, since both its "from"
    // and its "to" name unknown states. The Floating and Giggle entries are only parts of their
    // messages, which Has allows.
    const char* expected[] = {
        "Room.json: Mother: Animator.states[1]: clip \"dance\" is not a clip of mother.glb",
        "Room.json: Mother: Animator.transitions[1]: from \"Sulk\" is not a state",
        "Room.json: Mother: Animator.transitions[1]: to \"Jump\" is not a state",
        "Room.json: Mother/Bottle: BoneAttachment.bone: \"paw.R\" is not a bone of mother.glb",
        "Room.json: Lost: ModelRenderer.model: nobody.glb: cannot be read",
        "Room.json: Broken: ModelRenderer.model: broken.glb: truncated",
        "Room.json: Cot: ModelRenderer.node: \"Cot\" is not a node of arm.glb",
        "Room.json: Outside: ModelRenderer.model: model file \"../../secret.glb\" must be a name inside the models folder",
        "Room.json: Floating: BoneAttachment.bone:",
        "trigger \"Giggle\" starts no transition of the Animator on Mother",
        "Room.json: Button: Button.onClick[3]: state \"Fly\" is not a state of the Animator on Mother",
    };
    // A miss prints the whole fault list, which shows whether the message was reworded or never
    // produced.
    for (const char* e : expected) EXPECT_TRUE(Has(faults, e)) << e << "\nin:\n" << ::testing::PrintToString(faults);
    // Cup hangs from hand.L, a bone the mother has, so its name must not turn up in any fault.
    EXPECT_FALSE(Has(faults, "Cup")) << ::testing::PrintToString(faults);
    // Calm is used by the first transition, so the button call that sets it is valid. The quotes
    // are part of the search, matching the way messages quote a trigger's name.
    EXPECT_FALSE(Has(faults, "\"Calm\"")) << ::testing::PrintToString(faults);
    // The searches above can't notice an extra fault. Equal counts do, so a new bad reference in
    // the scene needs its own entry in the list.
    EXPECT_EQ(faults.size(), std::size(expected)) << ::testing::PrintToString(faults);

    // The game loads the same scene: the faults are its models' to report at run time.
    std::vector<std::string> loadFaults;
    // Only a non-null scene is required. The collected load faults aren't compared with anything
    // and are printed just when loading fails.
    EXPECT_NE(SceneLoader(scenes.string()).Load("Room", loadFaults), nullptr) << ::testing::PrintToString(loadFaults);
}

}  // namespace
