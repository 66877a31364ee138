// Scene loading against its floor: loading a 2,000-object scene file (read, parse,
// build every object and component, set fields, resolve references, wire action
// lists, run data rules) against parsing the same file with the JSON library
// alone. Goal: a load within 3x the parse.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "engine/data/scene_loader.h"

namespace {

using engine::json;

// Components shaped like the game's: plain fields, a list, object and component
// references and an action list.
class BenchLabel : public engine::Component {
    // The scene file built below attaches this label to every group, row and item, so label
    // references and SetText actions find one wherever they point.
    CRADLE_COMPONENT(BenchLabel)
public:
    std::string text;
    int fontSize = 12;
    engine::Color color;
    void SetText(std::string t) { text = std::move(t); }
};
CRADLE_REGISTER(BenchLabel)
void BenchLabel::reflect(engine::Reflection<BenchLabel>& r) {
    // These names are the keys Label() writes, and the op is what the action lists call as
    // "BenchLabel.SetText". A rename here has to be made in the scene text too.
    r.field("text", &BenchLabel::text)
        .field("fontSize", &BenchLabel::fontSize)
        .field("color", &BenchLabel::color)
        .op("SetText", &BenchLabel::SetText);
}

class BenchMover : public engine::Component {
    CRADLE_COMPONENT(BenchMover)
public:
    int speed = 0;
    float weight = 1;
    bool looping = false;
    std::vector<int> waypoints;
    engine::Ref<engine::GameObject> target;
    engine::Ref<BenchLabel> label;
    engine::ActionList onArrive;
};
CRADLE_REGISTER(BenchMover)
void BenchMover::reflect(engine::Reflection<BenchMover>& r) {
    // "target" and "label" are written in the scene as object paths, while "onArrive" is a list of
    // calls. Together with the plain fields they give the loader references to resolve and actions
    // to wire on each item.
    r.field("speed", &BenchMover::speed)
        .field("weight", &BenchMover::weight)
        .field("looping", &BenchMover::looping)
        .field("waypoints", &BenchMover::waypoints)
        .field("target", &BenchMover::target)
        .field("label", &BenchMover::label)
        .field("onArrive", &BenchMover::onArrive);
}

json Label(const std::string& text, int size) {
    return {{"type", "BenchLabel"}, {"text", text}, {"fontSize", size}, {"color", "#336699"}};
}

// The index varies the values from object to object: i = 60 gives position (60, 30, -60) and a
// turn of 420 % 360 = 60 degrees.
json Transform(int i) {
    return {{"position", {i, i * 0.5, -i}}, {"rotation", {0, (i * 7) % 360, 0}}, {"scale", {1, 1, 1}}};
}

// 20 groups of 9 rows of 10 items: 2,000 objects. Every item moves towards its row,
// labels itself with its group's label and tells the row when it arrives.
std::string SceneText() {
    // The count is 20 groups + 20 * 9 rows + 20 * 9 * 10 items = 2,000. n numbers the objects for
    // Transform, children before their parent, and ends at 2,000.
    json objects = json::array();
    int n = 0;
    for (int g = 0; g < 20; ++g) {
        const std::string group = "Group" + std::to_string(g);
        json rows = json::array();
        for (int r = 0; r < 9; ++r) {
            const std::string row = group + "/Row" + std::to_string(r);
            json items = json::array();
            for (int i = 0; i < 10; ++i) {
                // The paths must match the names given to the rows and groups below: the first
                // item targets "Group0/Row0" and takes its label from "Group0". The action needs a
                // BenchLabel on the row, which the row's own component list supplies.
                json mover = {
                    {"type", "BenchMover"},
                    {"speed", i * 3},
                    {"weight", 0.5 + i},
                    {"looping", i % 2 == 0},
                    {"waypoints", {i, i + 1, i + 2, i + 3}},
                    {"target", row},
                    {"label", group},
                    {"onArrive", json::array({{{"target", row}, {"call", "BenchLabel.SetText"}, {"arg", "arrived"}}})}};
                items.push_back({{"name", "Item" + std::to_string(i)},
                                 {"tag", "Item"},
                                 {"transform", Transform(++n)},
                                 {"components", json::array({mover, Label("item", 10)})}});
            }
            rows.push_back({{"name", "Row" + std::to_string(r)},
                            {"transform", Transform(++n)},
                            {"components", json::array({Label("row", 14)})},
                            {"children", items}});
        }
        objects.push_back({{"name", group},
                           {"transform", Transform(++n)},
                           {"components", json::array({Label(group, 18)})},
                           {"children", rows}});
    }
    return json{{"name", "Bench"}, {"objects", objects}}.dump(2);
}

// Keeps the same scene both as a file for the loader and as text in memory, so the parse
// benchmarks do no disk reads.
class SceneFile {
public:
    SceneFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cradle-scene-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, hence the writable string; dir_ is set
        // only once the folder exists.
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        text_ = SceneText();
        std::ofstream(dir_ + "/Bench.json", std::ios::binary) << text_;
    }
    ~SceneFile() {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }
    const std::string& text() const { return text_; }

private:
    std::string dir_, text_;
};

const SceneFile& File() {
    // Built on the first call and shared by all three benchmarks. Each of them calls File() before
    // its loop, so writing the scene is not timed.
    static const SceneFile file;
    return file;
}

engine::EngineConfig Quiet() {
    engine::EngineConfig c;
    c.logToStderr = false;
    return c;
}

void BM_ParseOnly(benchmark::State& state) {
    const std::string& text = File().text();
    for (auto _ : state) {
        // The document is freed at the end of each iteration, inside the timed part.
        json doc = json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state) {
    // One engine serves the whole run, so its construction stays out of the load times.
    engine::Engine eng(Quiet());
    const engine::SceneLoader loader(File().dir());
    std::vector<std::string> faults;
    for (auto _ : state) {
        auto scene = loader.Load("Bench", faults);
        // The clock stops before the scene is handed over, because entering it also frees the one
        // before; only Load is measured.
        state.PauseTiming();
        if (!scene || !faults.empty()) {
            state.SkipWithError(faults.empty() ? "no scene" : faults[0].c_str());
            break;
        }
        eng.EnterScene(std::move(scene));  // frees the previous iteration's scene
        state.ResumeTiming();
    }
    // Counts the same text size as BM_ParseOnly, so the two byte rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().text().size()));
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

// The loader's own passes over an already parsed document, for the breakdown.
void BM_BuildOnly(benchmark::State& state) {
    engine::Engine eng(Quiet());
    // Parsed once, outside the loop, so the difference from BM_LoadScene is roughly the cost of
    // reading and parsing the file.
    const json doc = json::parse(File().text());
    std::vector<std::string> faults;
    for (auto _ : state) {
        auto scene = engine::SceneLoader::Build(doc, "Bench.json", faults);
        state.PauseTiming();
        if (!scene) {
            state.SkipWithError("no scene");
            break;
        }
        eng.EnterScene(std::move(scene));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
