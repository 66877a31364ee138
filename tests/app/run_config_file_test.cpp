// Reading a run config from its file: a number too large for any type is valid
// JSON and is named as out of range with its member; only text that is not JSON is
// called so, with where it breaks.
#include <gtest/gtest.h>

#include <string>

#include "app/session.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using engine::testing::TempDir;
using engine::testing::WriteFile;

TEST(RunConfigFile, NamesTheFaultAndTheMemberWhereItStands) {
    const struct {
        const char* text;
        const char* error;  // after "FILE: "
    } cases[] = {
        {R"({"seed": 1e400})", "seed: the number 1e400 is out of range"},
        {R"({"clock": "2026-12-22T10:00:00", "device": {"memoryMB": 4096, "dpi": -1e999}})",
         "device.dpi: the number -1e999 is out of range"},
        {R"({"device": {"installedPackages": ["a"]}, "ads": {"latency": 5e5000}})",
         "ads.latency: the number 5e5000 is out of range"},
        {"[1e400]", "the number 1e400 is out of range"},
        {"{\"seed\": 1,\n \"device\": }", "not valid JSON (parse error at line 2, column 12"},
        {"", "not valid JSON (parse error at line 1, column 1"},
        {R"({"device": {"dpi": 1e300}})", "device.dpi: expected a number from 50 to 2000, got 1e+300"},
    };
    TempDir dir;
    const std::string file = dir / "config.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(file, c.text);
        engine::EngineConfig config;
        std::string error;
        EXPECT_FALSE(cradle::ReadRunConfig(file, config, error));
        EXPECT_EQ(error.rfind(file + ": " + c.error, 0), 0u) << error;
        EXPECT_FALSE(config.seed);
        EXPECT_EQ(config.device.dpi, 320.0f);
    }
}

TEST(RunConfigFile, ASoundFileIsRead) {
    TempDir dir;
    WriteFile(dir / "config.json", R"({"seed": 7, "device": {"dpi": 480.5}, "ads": {"latency": 1e300}})");
    engine::EngineConfig config;
    std::string error;
    ASSERT_TRUE(cradle::ReadRunConfig(dir / "config.json", config, error)) << error;
    EXPECT_EQ(config.seed, 7u);
    EXPECT_EQ(config.device.dpi, 480.5f);
}

}  // namespace
