/*
 * Gives the driver tests a component whose fields show what a command did. The reflection table
 * ties the names a script may use to members. Start, Update and Ding leave counts and log lines
 * for a script to read back, and Start schedules Ding by name half a second ahead. The other
 * operations act on the engine or build a string.
 */
#include "tests/app/driver_probe.h"

#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"

namespace driver_test {

CRADLE_REGISTER(DriverProbe)

void DriverProbe::reflect(engine::Reflection<DriverProbe>& r) {
    // Scripts type these strings, as in "call DriverProbe.Add 4", so a changed name breaks their
    // rows although the code still builds.
    r.field("count", &DriverProbe::count)
        .field("speed", &DriverProbe::speed)
        .field("armed", &DriverProbe::armed)
        .field("label", &DriverProbe::label)
        .field("target", &DriverProbe::target)
        .field("marks", &DriverProbe::marks)
        .field("updates", &DriverProbe::updates)
        .field("dings", &DriverProbe::dings)
        .field("keyPresses", &DriverProbe::keyPresses)
        .field("taps", &DriverProbe::taps)
        .field("started", &DriverProbe::started)
        .field("focusLog", &DriverProbe::focusLog)
        .field("aimed", &DriverProbe::aimed)
        .staticField("awakes", &DriverProbe::awakes)
        .op("Ding", &DriverProbe::Ding)
        .op("Add", &DriverProbe::Add)
        .op("Doubled", &DriverProbe::Doubled)
        .op("IsOnline", &DriverProbe::IsOnline)
        .op("GoTo", &DriverProbe::GoTo)
        .op("Aim", &DriverProbe::Aim)
        .op("Compose", &DriverProbe::Compose)
        .op("Tag", &DriverProbe::Tag)
        .staticOp("Sum", &DriverProbe::Sum)
        .op("OpenSite", &DriverProbe::OpenSite)
        .op("KeepAlive", &DriverProbe::KeepAlive)
        .op("DropTarget", &DriverProbe::DropTarget)
        .staticOp("SetTimeScale", &DriverProbe::SetTimeScale)
        .staticOp("AwakeCount", &DriverProbe::AwakeCount);
}

void DriverProbe::Start() {
    started = true;
    engine::Log("probe start " + label);
    Invoke("Ding", 0.5f);
}

void DriverProbe::Update() {
    ++updates;
    // The press counts in one frame only: "key G" followed by two separate frames gives 1.
    if (engine::Engine::Current().GetKeyDown("G")) ++keyPresses;
}

void DriverProbe::Ding() {
    ++dings;
    engine::Log("ding " + label);
}

bool DriverProbe::IsOnline() { return engine::device().online(); }

void DriverProbe::GoTo(std::string scene) { engine::Engine::Current().LoadScene(scene); }

std::string DriverProbe::Compose(int n, float scale, bool flag, engine::GameObject* go, const std::string& text) {
    // std::to_string writes six decimals, so a scale of 0.5 appears as 0.500000; a null object
    // appears as a dash.
    return std::to_string(n) + " " + std::to_string(scale) + " " + (flag ? "true" : "false") + " " +
           (go ? go->Path() : "-") + " [" + text + "]";
}

// The label goes in unchanged: with "home page" the space stays in the address, and the "urls" row
// expects it there.
void DriverProbe::OpenSite() { engine::app().OpenURL("https://studio.example/" + label); }

void DriverProbe::KeepAlive() { engine::DontDestroyOnLoad(gameObject()); }

void DriverProbe::DropTarget() {
    if (target) engine::Destroy(target.Get());
}

void DriverProbe::SetTimeScale(float s) { engine::Time::SetTimeScale(s); }

}  // namespace driver_test
