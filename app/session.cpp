/*
 * Turns a run config file into engine settings, and those into an engine with its first scene
 * loaded. ReadRunConfig parses the file and hands the document to EngineConfig::FromJson; its
 * errors start with the file's name. Session::Open settles the data directory, builds the engine
 * on it, installs the scene loader and loads a scene, in that order. The destructor drops the
 * engine and then removes a directory that Open made itself.
 */
#include "app/session.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/platform/platform.h"

namespace cradle {

std::string GameScenesDir() { return std::string(CRADLE_SOURCE_DIR) + "/scenes"; }

namespace {

// Parses the run config's text. A number beyond what a double holds is valid JSON
// that the library refuses; it is named as out of range with the member it stands
// at, and only text that is not JSON is called so.
bool ParseRunConfig(const std::string& text, nlohmann::json& doc, std::string& error) {
    using nlohmann::json;
    struct Level {
        bool object;
        std::string key;  // the member being read, in an object
    };
    // The path to the value being read, one entry per open object or array. It lives outside the
    // try so that it still holds the place when the parser throws.
    std::vector<Level> levels;
    auto track = [&levels](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start: levels.push_back({true, {}}); break;
            case json::parse_event_t::array_start: levels.push_back({false, {}}); break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!levels.empty()) levels.pop_back();
                break;
            case json::parse_event_t::key:
                if (!levels.empty() && parsed.is_string()) levels.back().key = parsed.get<std::string>();
                break;
            case json::parse_event_t::value: break;
        }
        return true;
    };
    // The library reports both faults by exception; they are answered here, where
    // the file enters.
    try {
        doc = json::parse(text, track);
        return true;
    } catch (const json::out_of_range& e) {
        std::string member;
        // No end event follows a throw, so the levels still open spell the member:
        // {"ads":{"showSeconds":1e999}} gives "ads.showSeconds". Arrays add nothing to the name.
        for (const Level& l : levels)
            if (l.object) member += (member.empty() ? "" : ".") + l.key;
        const std::string what = e.what();
        // The library's message quotes the number, as in '1e999'; without a pair of quotes the
        // number stays empty.
        const size_t open = what.find('\''), close = what.rfind('\'');
        const std::string number =
            open != std::string::npos && close > open ? what.substr(open + 1, close - open - 1) : std::string();
        error = (member.empty() ? std::string() : member + ": ") + "the number " + number + " is out of range";
    } catch (const json::parse_error& e) {
        const std::string what = e.what();
        const size_t at = what.find("parse error");
        error = "not valid JSON (" + (at == std::string::npos ? what : what.substr(at)) + ")";
    }
    return false;
}

}  // namespace

bool ReadRunConfig(const std::string& file, engine::EngineConfig& config, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file + ": no such file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the stream's fail bit without its end-of-file bit. An empty file gets
    // past this and is refused by the parser.
    if (!in && !in.eof()) {
        error = file + ": cannot be read";
        return false;
    }
    nlohmann::json doc;
    if (!ParseRunConfig(text, doc, error)) {
        error = file + ": " + error;
        return false;
    }
    std::string why;
    if (!engine::EngineConfig::FromJson(doc, config, why)) {
        error = file + ": " + why;
        return false;
    }
    return true;
}

namespace {

uint64_t LastLogSeq(engine::Engine& e) {
    const auto& entries = e.platform().log.entries();
    return entries.empty() ? 0 : entries.back().stamp.seq;
}

}  // namespace

Session::Session() = default;

Session::~Session() {
    // The engine goes before the directory it was given is removed. tempDir_ is set only for a
    // directory Open made, so a caller's own is left alone.
    engine_.reset();
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

bool Session::Open(SessionOptions options, std::vector<std::string>& faults) {
    if (options.config.dataDir.empty()) {
        std::error_code ec;
        const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        std::string pattern = ((ec ? std::filesystem::path("/tmp") : tmp) / "cradle-run-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so after it succeeds `pattern` is the real
        // directory's name.
        if (!::mkdtemp(pattern.data())) {
            faults.push_back("cannot make a temporary data directory " + pattern);
            return false;
        }
        // Recorded before the later steps, so the destructor also cleans up after an Open that
        // fails further on.
        tempDir_ = pattern;
        options.config.dataDir = pattern;
    } else {
        std::error_code ec;
        std::filesystem::create_directories(options.config.dataDir, ec);
        if (!std::filesystem::is_directory(options.config.dataDir, ec)) {
            faults.push_back("cannot make the data directory " + options.config.dataDir);
            return false;
        }
    }
    dataDir_ = options.config.dataDir;
    engine_ = std::make_unique<engine::Engine>(options.config);

    const engine::SceneLoader loader(options.scenesDir);
    if (!loader.Install(*engine_, faults)) return false;
    std::string first = options.firstScene;
    if (first.empty()) {
        if (engine_->buildList().empty()) {
            faults.push_back(options.scenesDir + "/build.json lists no scenes");
            return false;
        }
        first = engine_->buildList().front();
    }
    // Marks the log's end before the load, so that the errors copied below come from this load and
    // not from earlier steps.
    const uint64_t seqBefore = LastLogSeq(*engine_);
    if (!engine_->LoadSceneNow(first)) {
        faults.push_back("the first scene \"" + first + "\" could not be loaded");
        for (const auto& e : engine_->platform().log.Since(seqBefore))
            if (e.level == engine::LogLevel::Error) faults.push_back(e.text);
        // Tells the caller that the faults after the first are already in the log; DesktopPlay
        // then prints just the first.
        faultsLogged_ = true;
        return false;
    }
    return true;
}

}  // namespace cradle
