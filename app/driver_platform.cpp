// The driver's commands on the world outside the game: the prefs store, the debug
// log, opened URLs, analytics events, scheduled reminders, the local clock, the
// network and the end of the run.
#include <string>

#include "app/command_line.h"
#include "app/driver.h"
#include "app/parse.h"
#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "sdk/analytics.h"
#include "sdk/local_notifications.h"

namespace cradle {

using nlohmann::json;

namespace {

// Invalid UTF-8 is replaced instead of throwing, so a refusal can quote any input.
std::string Quoted(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

// The numbers are positions in the variant, so the order of its alternatives matters: reordering
// them would still compile but give wrong names. These are the same words Pref accepts as TYPE.
const char* TypeName(const engine::Prefs::Value& v) {
    switch (v.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "string";
    }
}

// The generic lambda turns whichever alternative is held into the matching JSON value. Ints and
// floats both become JSON numbers, which is why callers send the type name beside the value.
json ValueOf(const engine::Prefs::Value& v) {
    return std::visit([](const auto& x) { return json(x); }, v);
}

// seq is the number the reading cursors are compared with; the same three members go on each log
// line, URL, event and notification.
void AddStamp(json& entry, const engine::Stamp& s) {
    entry["seq"] = s.seq;
    entry["frame"] = s.frame;
    entry["realtime"] = s.realtime;
}

}  // namespace

void Driver::Pref(CommandLine& args, Reply& reply) {
    std::string action, key;
    if (!Word(args, "get, set or delete", action, reply)) return;
    engine::Prefs& prefs = engine_.platform().prefs;
    if (action == "get") {
        if (!Word(args, "KEY", key, reply) || !End(args, reply)) return;
        const engine::Prefs::Value* v = prefs.Find(key);
        // A missing key is an answer, not a failure: both type and value are null. The explicit
        // json(nullptr) gives the two branches of the conditional a common type.
        reply.members["type"] = v ? json(TypeName(*v)) : json(nullptr);
        reply.members["value"] = v ? ValueOf(*v) : json(nullptr);
    } else if (action == "set") {
        std::string type, word;
        if (!Word(args, "KEY", key, reply) || !Word(args, "TYPE (int, float or string)", type, reply)) return;
        if (type == "int") {
            int v = 0;
            if (!Word(args, "VALUE", word, reply) || !End(args, reply)) return;
            // The value is parsed before the store is touched, so a refused word leaves the old
            // value in place.
            if (!ParseInt(word, v)) return reply.Fail("expected a 32-bit int, got " + Quoted(word));
            prefs.SetInt(key, v);
        } else if (type == "float") {
            float v = 0;
            if (!Word(args, "VALUE", word, reply) || !End(args, reply)) return;
            if (!ParseFloat(word, v)) return reply.Fail("expected a float, got " + Quoted(word));
            prefs.SetFloat(key, v);
        } else if (type == "string") {
            // The string is the rest of the line, spaces included, so there is no End check here.
            prefs.SetString(key, args.Rest());
        } else {
            reply.Fail("expected TYPE int, float or string, got " + Quoted(type));
        }
    } else if (action == "delete") {
        if (!Word(args, "KEY", key, reply) || !End(args, reply)) return;
        prefs.DeleteKey(key);
    } else {
        reply.Fail("expected get, set or delete, got " + Quoted(action));
    }
}

void Driver::PrefList(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    json all = json::object();
    for (const auto& [key, v] : engine_.platform().prefs.All()) all[key] = {{"type", TypeName(v)}, {"value", ValueOf(v)}};
    reply.members["value"] = std::move(all);
}

void Driver::LogLines(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    json lines = json::array();
    for (const auto& e : engine_.platform().log.Since(logCursor_)) {
        json entry = {{"level", engine::LogLevelName(e.level)}, {"text", e.text}};
        AddStamp(entry, e.stamp);
        lines.push_back(std::move(entry));
        logCursor_ = e.stamp.seq;
    }
    reply.members["value"] = std::move(lines);
}

void Driver::Urls(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    json urls = json::array();
    for (const auto& u : engine_.platform().app.openedUrls()) {
        // This list comes whole, so entries already reported are skipped by hand: with the cursor
        // at 5, seq 5 is passed over and 6 is listed.
        if (u.stamp.seq <= urlCursor_) continue;
        json entry = {{"url", u.url}};
        AddStamp(entry, u.stamp);
        urls.push_back(std::move(entry));
        urlCursor_ = u.stamp.seq;
    }
    reply.members["value"] = std::move(urls);
}

void Driver::ClockTime(CommandLine& args, Reply& reply) {
    engine::Clock& clock = engine_.platform().clock;
    // With no words the command reads the clock; otherwise the first word must be "set". The new
    // time is parsed in full before the clock changes.
    if (args.AtEnd()) {
        const engine::DateTime now = clock.Now();
        reply.members["value"] = now.ToString();
        reply.members["weekday"] = now.WeekdayName();
        return;
    }
    std::string action, text;
    if (!Word(args, "set", action, reply)) return;
    if (action != "set") return reply.Fail("expected nothing or set YYYY-MM-DDTHH:MM:SS, got " + Quoted(action));
    if (!Word(args, "YYYY-MM-DDTHH:MM:SS", text, reply) || !End(args, reply)) return;
    const auto when = engine::DateTime::Parse(text);
    if (!when) return reply.Fail("expected a local time YYYY-MM-DDTHH:MM:SS, got " + Quoted(text));
    clock.Set(*when);
}

void Driver::Net(CommandLine& args, Reply& reply) {
    std::string word;
    if (!Word(args, "on or off", word, reply) || !End(args, reply)) return;
    // Anything but the two exact words is refused, since the comparison below would take it for
    // "off".
    if (word != "on" && word != "off") return reply.Fail("expected on or off, got " + Quoted(word));
    engine_.platform().device.SetOnline(word == "on");
}

void Driver::Quit(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    // The phone closing the app: what is stored reaches the disk, and the run ends.
    engine_.platform().prefs.Save();
    // This only marks the run as ended, after the save; the method still returns normally.
    // Trailing words fail the End check first, so they neither save nor quit.
    quit_ = true;
}

void Driver::Events(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    json events = json::array();
    for (const auto& e : sdk::analytics().Since(eventCursor_)) {
        json params = json::array();
        // Parameters go out as an array of name and value pairs, which keeps their order and any
        // repeated name; a JSON object would lose both.
        for (const auto& [name, value] : e.params) params.push_back(json::array({name, value}));
        json entry = {{"name", e.name}, {"params", std::move(params)}};
        AddStamp(entry, e.stamp);
        events.push_back(std::move(entry));
        eventCursor_ = e.stamp.seq;
    }
    reply.members["value"] = std::move(events);
}

void Driver::Notifications(CommandLine& args, Reply& reply) {
    if (!End(args, reply)) return;
    json list = json::array();
    // Notifications have a cursor of their own, so reading them does not use up log lines, URLs or
    // events.
    for (const auto& n : sdk::localNotifications().Since(notificationCursor_)) {
        json entry = {{"title", n.title},         {"text", n.text},           {"delayHours", n.delayHours},
                      {"smallIcon", n.smallIcon}, {"largeIcon", n.largeIcon}, {"data", n.data}};
        AddStamp(entry, n.stamp);
        list.push_back(std::move(entry));
        notificationCursor_ = n.stamp.seq;
    }
    reply.members["value"] = std::move(list);
}

}  // namespace cradle
