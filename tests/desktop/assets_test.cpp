// The game's assets against its scenes: every sprite a scene names has a picture
// under assets/sprites/ and every sound clip a file under assets/sounds/, and each
// file is one the renderer and the mixer can read. The names are read from the
// built scenes (templates expanded) through the components' reflected fields.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/reflection.h"
#include "engine/data/scene_loader.h"
#include "engine/render/frame_renderer.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using engine::FieldKind;

// Gathers the sprite and sound names that the built scenes hold in their components' fields, then
// checks them against the files in the assets folder. SceneUses loads each scene of the build
// list, Walk goes down its object tree, and Take files each field value by its kind; all three
// fill one Uses passed along by reference. The two tests of names each gather afresh, while the
// tests of borders and total size read the assets folder alone.
struct Uses {
    std::map<std::string, std::string> sprites, sounds;  // name -> the first place that names it
};

// Calls itself for each element of a list, so every name in a list is filed under the list's own
// place, without an index.
void Take(const engine::FieldType& type, const engine::json& value, const std::string& where, Uses& uses) {
    if (type.kind == FieldKind::List && type.element) {
        if (value.is_array())
            for (const auto& v : value) Take(*type.element, v, where, uses);
        return;
    }
    // An empty name counts as no asset; kept, it would ask for a file called ".png".
    if (!value.is_string() || value.get<std::string>().empty()) return;
    // emplace leaves an existing key alone, which is what keeps the first place when a name turns
    // up again.
    if (type.kind == FieldKind::Sprite) uses.sprites.emplace(value.get<std::string>(), where);
    if (type.kind == FieldKind::Sound) uses.sounds.emplace(value.get<std::string>(), where);
}

// Does not ask whether an object is active, so names on hidden panels count too.
void Walk(const engine::GameObject& go, const std::string& scene, Uses& uses) {
    for (const auto& c : go.components()) {
        const engine::TypeInfo& info = c->Type();
        for (const engine::FieldInfo& f : info.fields) {
            // Without a getter the value cannot be read from the component below.
            if (f.isStatic || !f.get) continue;
            Take(f.type, f.get(c.get()), scene + ": " + go.Path() + ": " + info.name + "." + f.name, uses);
        }
    }
    for (const auto& child : go.children()) Walk(*child, scene, uses);
}

// Uses EXPECT, as ASSERT needs a void function: a scene that fails to load fails the test, yet the
// others are still walked. The result holds its own strings and outlives the engine and scenes.
Uses SceneUses() {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    engine::Engine eng(cfg);
    const engine::SceneLoader loader(cradle::GameScenesDir());
    std::vector<std::string> names, faults;
    EXPECT_TRUE(loader.ReadBuildList(names, faults)) << ::testing::PrintToString(faults);
    Uses uses;
    for (const auto& name : names) {
        auto scene = loader.Load(name, faults);
        EXPECT_NE(scene, nullptr) << name << ": " << ::testing::PrintToString(faults);
        if (!scene) continue;
        for (const auto& root : scene->roots()) Walk(*root, name, uses);
    }
    return uses;
}

const std::string kAssets = engine::render::GameAssetsDir();

TEST(GameAssets, EverySpriteTheScenesNameHasAPicture) {
    const Uses uses = SceneUses();
    // With an empty map the loop below would pass without checking anything.
    ASSERT_FALSE(uses.sprites.empty()) << "the scenes name no sprites: the walk over them is broken";
    for (const auto& [name, where] : uses.sprites) {
        const std::string path = kAssets + "/sprites/" + name + ".png";
        const std::string bytes = engine::testing::ReadFile(path);
        int w = 0, h = 0, n = 0;
        // Reads only the picture's header, not its pixels.
        EXPECT_TRUE(!bytes.empty() && stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                            static_cast<int>(bytes.size()), &w, &h, &n))
            << where << " names sprite \"" << name << "\", but " << path
            << " is missing or not a picture; scripts/make_assets draws every sprite the scenes name";
    }
}

TEST(GameAssets, EverySoundClipTheScenesNameHasAFile) {
    const Uses uses = SceneUses();
    ASSERT_FALSE(uses.sounds.empty()) << "the scenes name no sound clips: the walk over them is broken";
    for (const auto& [name, where] : uses.sounds) {
        const std::string wav = kAssets + "/sounds/" + name + ".wav";
        const std::string ogg = kAssets + "/sounds/" + name + ".ogg";
        EXPECT_TRUE(std::filesystem::is_regular_file(wav) || std::filesystem::is_regular_file(ogg))
            << where << " names sound clip \"" << name << "\", but neither " << wav
            << " nor .ogg exists; scripts/make_assets makes every clip the scenes name";
        if (std::filesystem::is_regular_file(wav)) {
            const std::string bytes = engine::testing::ReadFile(wav);
            // The size test must come first, since compare throws when its start lies past the
            // end. A plain PCM header takes 44 bytes, so a file must hold more than that.
            EXPECT_TRUE(bytes.size() > 44 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0)
                << wav << " is not a WAV file";
        }
    }
}

TEST(GameAssets, SpriteBordersLieInsideTheirPictures) {
    // With exceptions off, bad JSON gives a discarded value, which the next check reports.
    const auto meta = engine::json::parse(engine::testing::ReadFile(kAssets + "/sprites/sprites.json"), nullptr, false);
    ASSERT_TRUE(meta.is_object()) << "sprites/sprites.json is not a JSON object";
    ASSERT_TRUE(meta.contains("button")) << "the buttons' sprite keeps its rounded ends when stretched";
    for (const auto& [name, entry] : meta.items()) {
        SCOPED_TRACE(name);
        const std::string bytes = engine::testing::ReadFile(kAssets + "/sprites/" + name + ".png");
        int w = 0, h = 0, n = 0;
        // Stops here on failure, because w and h would stay 0 and the border checks mean nothing.
        ASSERT_TRUE(!bytes.empty() && stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                            static_cast<int>(bytes.size()), &w, &h, &n));
        const auto& b = entry.at("border");
        // Indexing a const JSON array past its end is undefined, so the count is settled first.
        ASSERT_EQ(b.size(), 4u);
        // Borders may meet but not overlap: in a picture 64 wide, 20 and 44 pass, 20 and 45 fail.
        EXPECT_LE(b[0].get<int>() + b[2].get<int>(), w);  // left and right
        EXPECT_LE(b[1].get<int>() + b[3].get<int>(), h);  // bottom and top
    }
}

TEST(GameAssets, TheSetStaysSmall) {
    // Sprites and sounds are simple drawings and short tones: a few megabytes at most.
    uintmax_t bytes = 0;
    for (const char* dir : {"/sprites", "/sounds"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(kAssets + dir))
            if (e.is_regular_file()) bytes += e.file_size();
    // The limit is 4,194,304 bytes for both folders together, subfolders included.
    EXPECT_LT(bytes, 4u * 1024 * 1024);
}

}  // namespace
