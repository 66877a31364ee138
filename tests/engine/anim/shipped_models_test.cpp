// The models the game ships: each loads, the cast shares one humanoid skeleton
// and carries its clips, and the props a scene names by node are there.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/model_cache.h"

namespace {

using namespace engine;
using namespace engine::anim;

// Base names, to which the cast test adds ".glb". "mother" is both the reference and an entry, so
// her skeleton comparison is with herself, but her clips and rest pose are still tested like the
// others'.
const char* const kAdults[] = {"mother", "father", "boy", "girl", "doctor", "shopkeeper", "fan_red", "fan_blue", "fan_green"};
// Every file named in kAdults must carry all twelve, the children and fans included, so a clip
// added here has to be exported to nine files.
const char* const kAdultClips[] = {"idle", "walk", "run", "carry-idle", "carry-walk", "pick-up",
                                   "put-down", "rock", "feed", "sit-drive", "wave", "cheer"};
// The order matters: the swaddled baby is checked against the first three entries only, so "crawl"
// has to stay last.
const char* const kBabyClips[] = {"idle", "sleep", "giggle", "crawl"};

// Walks the cache's own folder instead of a list, so a newly added .glb is covered without
// touching this test. Other file types are skipped, and a file that fails to load prints the
// cache's error and lets the loop go on.
TEST(ShippedModels, EveryFileLoads) {
    ModelCache cache;
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(cache.dir())) {
        if (e.path().extension() != ".glb") continue;
        ++files;
        const auto entry = cache.Get(e.path().filename().string());
        EXPECT_NE(entry.model, nullptr) << entry.error;
    }
    // With no .glb in the folder the loop would check nothing and pass, so the count has to be
    // above zero.
    EXPECT_GT(files, 0u);
}

// The mother is the yardstick: each other file's skin is compared with hers joint by joint, then
// searched for its clips and measured in its rest pose.
TEST(ShippedModels, TheCastSharesOneSkeletonWithItsClips) {
    ModelCache cache;
    const auto mother = cache.Get("mother.glb").model;
    ASSERT_NE(mother, nullptr);
    const Skeleton& reference = mother->skeleton;
    // An ASSERT inside this lambda returns from the lambda alone, so one bad file ends its own
    // check and the next call still runs. The span lets the twelve adult clips and the shorter
    // baby lists share the code.
    auto check = [&](const std::string& file, std::span<const char* const> clips) {
        const auto m = cache.Get(file).model;
        ASSERT_NE(m, nullptr) << file;
        // The same skin joints in the same order, each under the same parent.
        ASSERT_EQ(m->skins.size(), 1u) << file;
        const Skin& skin = m->skins[0];
        const Skin& refSkin = mother->skins[0];
        ASSERT_EQ(skin.joints.size(), refSkin.joints.size()) << file;
        // Joints are compared by name because a skin stores indices into its own file's skeleton,
        // and the same bone may have another index in another file. A parent of -1, meaning no
        // parent, becomes an empty string instead of an index out of range.
        auto nameOf = [](const Model& model, int j) { return j < 0 ? std::string() : model.skeleton.names[static_cast<size_t>(j)]; };
        for (size_t k = 0; k < skin.joints.size(); ++k) {
            EXPECT_EQ(nameOf(*m, skin.joints[k]), nameOf(*mother, refSkin.joints[k])) << file;
            // The first joint is compared by name only. What it hangs from may differ between
            // files, while each later joint must have a parent of the same name as in the mother.
            if (k == 0) continue;
            EXPECT_EQ(nameOf(*m, m->skeleton.parents[static_cast<size_t>(skin.joints[k])]),
                      nameOf(*mother, reference.parents[static_cast<size_t>(refSkin.joints[k])]))
                << file;
        }
        for (const char* c : clips) EXPECT_NE(m->FindClip(c), nullptr) << file << " " << c;
        // Standing at rest: the head above the hips, the hips above the feet.
        std::vector<Mat4> models(m->skeleton.size());
        // The rest pose is relative to each joint's parent, so heights can be compared only after
        // the transforms are chained into model space. The output needs one matrix per skeleton
        // joint, hence the size given above.
        LocalToModel(m->skeleton, m->skeleton.rest, models);
        const float head = models[static_cast<size_t>(m->skeleton.Find("head"))].Translation().y;
        const float hips = models[static_cast<size_t>(m->skeleton.Find("hips"))].Translation().y;
        const float foot = models[static_cast<size_t>(m->skeleton.Find("foot.L"))].Translation().y;
        EXPECT_GT(head, hips) << file;
        EXPECT_GT(hips, foot) << file;
    };
    for (const char* a : kAdults) check(std::string(a) + ".glb", kAdultClips);
    check("baby.glb", kBabyClips);
    // Count 3 limits the span to "idle", "sleep" and "giggle", so the swaddled baby isn't required
    // to crawl.
    check("baby_swaddled.glb", std::span<const char* const>(kBabyClips, 3));
}

TEST(ShippedModels, CarsHaveSteeringAndWheelNodesAndPropsTheirNodes) {
    ModelCache cache;
    for (const char* car : {"family_car.glb", "traffic_car_blue.glb", "traffic_car_green.glb", "taxi.glb"}) {
        const auto m = cache.Get(car).model;
        ASSERT_NE(m, nullptr) << car;
        // Find gives a negative index for an unknown name, so zero or more means the node exists.
        for (const char* n : {"steer.FL", "steer.FR", "wheel.FL", "wheel.FR", "wheel.RL", "wheel.RR"})
            EXPECT_GE(m->skeleton.Find(n), 0) << car << " " << n;
        // The wheel must sit below its steering node, so that turning the steering node carries
        // the wheel with it. This is tested on the front left wheel.
        EXPECT_TRUE(m->skeleton.IsUnder(m->skeleton.Find("wheel.FL"), m->skeleton.Find("steer.FL")));
        EXPECT_NE(m->FindClip("drive"), nullptr) << car;
    }
    // Each prop file with the nodes it must contain. Renaming a node in a model without changing
    // its entry here fails the test with the file and node name.
    const std::pair<const char*, std::vector<const char*>> props[] = {
        {"nursery.glb", {"Cot", "ToyBox", "ChangingTable"}},
        {"kitchen.glb", {"Table", "Stove", "Fridge", "HighChair", "Bottle"}},
        {"bathroom.glb", {"Tub", "Towel"}},
        {"garden.glb", {"Plant", "WateringCan", "Cat"}},
        {"town.glb", {"Hospital", "Market", "School"}},
        {"park.glb", {"Tree", "Bench", "Pond", "Stroller"}},
        {"basketball.glb", {"Court", "CourtHoop", "Floor", "Stand", "Hoop", "Ball"}},
        {"bubbles.glb", {"Bubble", "BubbleWand", "BubbleBottle"}},
        {"house.glb", {"House"}},
    };
    for (const auto& [file, nodes] : props) {
        const auto m = cache.Get(file).model;
        ASSERT_NE(m, nullptr) << file;
        for (const char* n : nodes) EXPECT_GE(m->skeleton.Find(n), 0) << file << " " << n;
    }
}

}  // namespace
