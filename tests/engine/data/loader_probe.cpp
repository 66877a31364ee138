/*
 * Registers the components that loader tests name in scene files, and keeps a record of the
 * operations called on them. A call made through an action list or by the driver ends up as one
 * line of text in Calls(), which a test can compare with what it expected. Operations on an object
 * go through Note, which puts the object's path in front, while the static one writes its line
 * directly. LoaderRule calls no operation and instead reports faults through a check. The call
 * list and sharedCount are shared by the whole process, so entries of one test stay for the next
 * unless they are cleared.
 */
#include "tests/engine/data/loader_probe.h"

#include <sstream>

#include "engine/core/game_object.h"

CRADLE_ENUM(loadertest::ProbeMode, "Idle", "Run", "Jump")

namespace loadertest {

// Created at the first call and handed out by reference, so callers add to, read and clear the
// same list.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

CRADLE_REGISTER(LoaderTarget)
void LoaderTarget::reflect(engine::Reflection<LoaderTarget>& r) { r.field("value", &LoaderTarget::value); }

CRADLE_REGISTER(LoaderSpecialTarget)
void LoaderSpecialTarget::reflect(engine::Reflection<LoaderSpecialTarget>& r) {
    r.field<int>("value", &LoaderSpecialTarget::value);
}

CRADLE_REGISTER(LoaderProbe)
void LoaderProbe::reflect(engine::Reflection<LoaderProbe>& r) {
    // Scene files and expected fault texts use these strings, as in "LoaderProbe.TakeFloat", so
    // renaming one means changing them too. TakePair takes two arguments so that a test can see an
    // action list refuse it.
    r.field("count", &LoaderProbe::count)
        .field("speed", &LoaderProbe::speed)
        .field("flag", &LoaderProbe::flag)
        .field("label", &LoaderProbe::label)
        .field("size", &LoaderProbe::size)
        .field("offset", &LoaderProbe::offset)
        .field("tint", &LoaderProbe::tint)
        .field("mode", &LoaderProbe::mode)
        .field("prices", &LoaderProbe::prices)
        .field("words", &LoaderProbe::words)
        .field("icon", &LoaderProbe::icon)
        .field("panel", &LoaderProbe::panel)
        .field("target", &LoaderProbe::target)
        .field("targets", &LoaderProbe::targets)
        .field("panels", &LoaderProbe::panels)
        .field("onTap", &LoaderProbe::onTap)
        .staticField("sharedCount", &LoaderProbe::sharedCount)
        .op("Ping", &LoaderProbe::Ping)
        .op("TakeInt", &LoaderProbe::TakeInt)
        .op("TakeFloat", &LoaderProbe::TakeFloat)
        .op("TakePair", &LoaderProbe::TakePair)
        .op("TakeBool", &LoaderProbe::TakeBool)
        .op("TakeString", &LoaderProbe::TakeString)
        .op("TakeObject", &LoaderProbe::TakeObject)
        .op("TakeTarget", &LoaderProbe::TakeTarget)
        .staticOp("CountStatic", &LoaderProbe::CountStatic);
}

void LoaderProbe::Note(const std::string& what) { Calls().push_back(gameObject().Path() + " " + what); }
void LoaderProbe::Ping() { Note("Ping"); }
void LoaderProbe::TakeInt(int v) { Note("TakeInt " + std::to_string(v)); }
// A stream writes 0.25 as "0.25", where std::to_string would give "0.250000".
void LoaderProbe::TakeFloat(float v) {
    std::ostringstream s;
    s << v;
    Note("TakeFloat " + s.str());
}
void LoaderProbe::TakeBool(bool v) { Note(std::string("TakeBool ") + (v ? "true" : "false")); }
void LoaderProbe::TakeString(std::string v) { Note("TakeString " + v); }
// A null reference is recorded as "null" rather than followed, so a test can see that the call was
// made without an object.
void LoaderProbe::TakeObject(engine::GameObject* go) { Note("TakeObject " + (go ? go->Path() : std::string("null"))); }
void LoaderProbe::TakeTarget(LoaderTarget* t) {
    Note("TakeTarget " + (t ? t->gameObject().Path() + " " + std::to_string(t->value) : std::string("null")));
}
void LoaderProbe::CountStatic() {
    // Raised before it is written: a call made when the count is 4 records "CountStatic 5".
    ++sharedCount;
    Calls().push_back("CountStatic " + std::to_string(sharedCount));
}

namespace {
void CheckRule(const LoaderRule& r, std::vector<std::string>& faults) {
    // The size is cast to int because expected is signed; compared as unsigned, a negative
    // expected would turn into a huge number. Two levels with expected 3 give "levels: expected 3
    // entries, got 2".
    if (static_cast<int>(r.levels.size()) != r.expected)
        faults.push_back("levels: expected " + std::to_string(r.expected) + " entries, got " +
                         std::to_string(r.levels.size()));
    // Tested apart from the count, so one rule can report both faults at once.
    if (!r.GetComponent<LoaderTarget>()) faults.push_back("needs a LoaderTarget on its object");
}
}  // namespace

CRADLE_REGISTER(LoaderRule)
void LoaderRule::reflect(engine::Reflection<LoaderRule>& r) {
    r.field("levels", &LoaderRule::levels).field("expected", &LoaderRule::expected).check(&CheckRule);
}

}  // namespace loadertest
