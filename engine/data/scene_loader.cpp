/*
 * Turns a scene's JSON document into a tree of game objects, or into a list of located faults.
 * Load reads the file and hands the document to Builder::Run, which expands templates, builds the
 * objects and sets each component's fields as it goes. References and action lists wait in the
 * shared LoadContext until every object has its path; the data rules run last. Faults collect in
 * the caller's vector, so one run reports many, and one new fault refuses the scene. Install gives
 * the engine this loading as its scene factory; ValidateScenes runs it over a folder.
 */
#include "engine/data/scene_loader.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "engine/data/reflection.h"

namespace engine {

namespace {

constexpr int kMaxJsonDepth = 256;      // deeper documents are refused before any walk
constexpr int kMaxObjectDepth = 128;    // generations of children, templates included
constexpr size_t kMaxObjects = 200000;  // a runaway template expansion stops here
constexpr size_t kPreviewLength = 80;   // a value quoted in a fault is cut after this

using Vars = std::vector<std::pair<std::string, json>>;

// Bounded by `limit`, so a hostile document cannot exhaust the stack here.
bool DeeperThan(const json& j, int limit) {
    // Only arrays and objects count as levels, empty ones included. With limit 2, [[1]] passes,
    // while [[[]]] reaches its third container with limit 0 and is too deep.
    if (!j.is_array() && !j.is_object()) return false;
    if (limit <= 0) return true;
    for (const auto& e : j)
        if (DeeperThan(e, limit - 1)) return true;
    return false;
}

std::string Quote(std::string_view s) {
    // The dump adds the quotation marks and escapes. The replace handler matters: by default the
    // library throws on broken UTF-8, and a fault message must be printable whatever name it
    // quotes.
    return json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Appends a short rendering of `j`; every level adds text before it descends, so
// the length budget also bounds the recursion.
void AppendPreview(std::string& out, const json& j) {
    if (out.size() > kPreviewLength) return;
    if (j.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() <= kPreviewLength; ++it) {
            if (!first) out += ',';
            first = false;
            out += Quote(it.key());
            out += ':';
            AppendPreview(out, it.value());
        }
        out += '}';
    } else if (j.is_array()) {
        out += '[';
        for (size_t i = 0; i < j.size() && out.size() <= kPreviewLength; ++i) {
            if (i) out += ',';
            AppendPreview(out, j[i]);
        }
        out += ']';
    } else {
        out += j.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

std::string Preview(const json& j) {
    std::string out;
    AppendPreview(out, j);
    // The text can overrun the budget, because a scalar is dumped whole before its length is
    // looked at. A rendering of exactly 80 bytes stays as it is; a longer one becomes 80 bytes and
    // three dots.
    if (out.size() > kPreviewLength) {
        out.resize(kPreviewLength);
        out += "...";
    }
    return out;
}

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsIdentifier(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsIdentifierChar); }

// Returns a pointer into `vars`, good only until that vector changes. Null means the name is
// unknown, which Substitute answers by leaving the text as written.
const json* FindVar(const Vars& vars, std::string_view name) {
    // Later entries are the inner scopes; they shadow the outer ones.
    for (auto it = vars.rbegin(); it != vars.rend(); ++it)
        if (it->first == name) return &it->second;
    return nullptr;
}

std::string VarText(const json& v) {
    // A string gives its bare characters, since dump would put quotation marks around them; other
    // values give their JSON text, such as 2.5 or true.
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// Replaces "$name" in every string of `j`: a whole-string "$name" becomes the
// variable's value, and inside a longer string its text; "${name}" is always the
// text (a number for a string field, or a name followed by letters).
void Substitute(json& j, const Vars& vars) {
    if (j.is_object() || j.is_array()) {
        // Iterating a JSON object visits its values, so member names are left alone: a "$name"
        // used as a key is not replaced.
        for (auto& e : j) Substitute(e, vars);
        return;
    }
    if (!j.is_string()) return;
    const std::string& s = j.get_ref<const std::string&>();
    if (s.find('$') == std::string::npos) return;
    // Reached only when the string holds a '$', so s[0] exists. A lone "$" has an empty rest,
    // which is not an identifier, and goes on to the loop below.
    if (s[0] == '$' && IsIdentifier(std::string_view(s).substr(1))) {
        if (const json* v = FindVar(vars, std::string_view(s).substr(1))) {
            // This assignment destroys the string that `s` refers to, so nothing may read `s`
            // afterwards. The type changes with it: with i = 3, "$i" becomes the number 3, not the
            // text "3".
            j = *v;
            return;
        }
    }
    std::string out;
    out.reserve(s.size());
    // One pass from left to right: inserted text goes to `out` and is not scanned again here. With
    // i = 3, "row$i" gives "row3" and "${i}x" gives "3x", while "$ix" looks for a variable named
    // ix.
    for (size_t i = 0; i < s.size();) {
        if (s[i] != '$') {
            out += s[i++];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '{') {  // "${name}": always the text, even alone
            const size_t close = s.find('}', i + 2);
            const json* v =
                close == std::string::npos ? nullptr : FindVar(vars, std::string_view(s).substr(i + 2, close - i - 2));
            if (v) {
                out += VarText(*v);
                i = close + 1;
            } else {
                // No closing brace or no such variable: copy just the '$' and go on, so the rest
                // of the text passes through as ordinary characters.
                out += s[i++];
            }
            continue;
        }
        // `end` is at least i + 1, so the loop moves on even for a '$' with no name after it. With
        // i = 3, "$$i" keeps the first '$' and gives "$3".
        size_t end = i + 1;
        while (end < s.size() && IsIdentifierChar(s[end])) ++end;
        const json* v = end > i + 1 ? FindVar(vars, std::string_view(s).substr(i + 1, end - i - 1)) : nullptr;
        if (v)
            out += VarText(*v);
        else
            out.append(s, i, end - i);
        i = end;
    }
    j = std::move(out);
}

bool IsOneOf(std::string_view key, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), key) != names.end();
}

constexpr std::string_view kObjectMembers[] = {"name", "tag", "active", "transform", "rect", "components", "children"};
constexpr std::string_view kUseMembers[] = {"use", "vars", "set"};
constexpr std::string_view kRepeatMembers[] = {"repeat", "count", "from", "var", "vars", "set"};

// The scene name a file gives when its document names none: "dir/menu.json" -> "menu".
std::string StemOf(const std::string& file) {
    std::string s = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    // The size must exceed five, so a file called just ".json" keeps its name instead of ending up
    // with an empty one.
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0) s.resize(s.size() - 5);
    return s;
}

// A scene name as the build list and Load take it: a plain file name without ".json".
bool IsSceneName(const std::string& name) {
    // The name is joined to the scenes folder to make a path, so separators and the dot names are
    // refused; otherwise a name could lead to a file outside that folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// "FILE: (file): bad JSON at line L, column C: DETAIL" for the byte at 1-based
// position `byte` (0: unknown). Bytes outside ASCII in the detail are replaced, as
// a malformed file may hold broken UTF-8 there.
std::string BadJson(const std::string& file, const std::string& text, size_t byte, std::string detail) {
    for (char& ch : detail)
        if (static_cast<unsigned char>(ch) >= 0x80 || ch == '\0') ch = '?';
    if (byte == 0) return file + ": (file): bad JSON: " + detail;
    // The library counts the end of the text as one more character read.
    const size_t end = std::min(byte, text.size() + 1);
    size_t line = 1, column = 0;
    for (size_t i = 0; i < end; ++i) {
        if (i < text.size() && text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return file + ": (file): bad JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
           detail;
}

}  // namespace

// --- The passes over one document ----------------------------------------------

struct SceneLoader::Builder {
    // Where an entry of an object list stands, for faults about the entry itself.
    struct Slot {
        // Set from the literals "objects" and "children", so a Slot can be copied freely without
        // owning any text.
        const char* list;
        size_t index;
        std::string Text() const { return std::string(list) + "[" + std::to_string(index) + "]"; }
    };
    // Owns nothing. The component belongs to its game object, and `path` points into
    // Builder::paths, a deque whose elements stay in place as more are appended at the end.
    struct ComponentRecord {
        Component* component;
        const TypeInfo* type;
        const std::string* path;
    };

    // Keeps references to the caller's file name and fault list, so both must outlive the builder.
    // `assets` turns on the asset checks and the checks of action arguments.
    Builder(const std::string& f, std::vector<std::string>& out, bool assets) : file(f), faults(out), checkAssets(assets) {}

    const std::string& file;
    std::vector<std::string>& faults;
    bool checkAssets;
    // Keys and values both point into the document, so its "templates" member must stay untouched
    // until the build is over.
    std::unordered_map<std::string_view, const json*> templates;
    std::deque<std::string> paths;  // full path of every object; keys of byPath view them
    std::unordered_map<std::string_view, GameObject*> byPath;
    std::vector<ComponentRecord> components;
    // Faults of field values, reported after those of the objects as if set in a pass
    // of their own: fields are set as each component is made, so that a template
    // instance's document can go as soon as its objects are built.
    std::vector<std::string> fieldFaults;
    std::vector<std::shared_ptr<GameObject>> roots;
    std::vector<std::string> templateStack;  // templates being expanded, outermost first
    // Counts across the whole document, template instances included. Once it passes the limit,
    // `tooMany` makes Entry and the loop in Repeat stop early.
    size_t objectCount = 0;
    bool tooMany = false;
    LoadContext ctx;
    std::string fieldError;  // a codec's detail of the field being set
    LoadContext scratch;  // for the codecs of transform and rect members, which defer nothing

    void Fault(std::string_view path, std::string_view message) {
        std::string f;
        f.reserve(file.size() + path.size() + message.size() + 4);
        f.append(file)
            .append(": ")
            .append(path.empty() ? std::string_view("(file)") : path)
            .append(": ")
            .append(message);
        faults.push_back(std::move(f));
    }

    // `owned` is `doc` when the build may empty it as it goes: each top-level entry
    // is released once its objects are built, so that the document and the scene
    // do not both stand whole at once.
    std::unique_ptr<Scene> Run(const json& doc, json* owned = nullptr) {
        // The caller's list may already hold faults, from other files for instance, so success is
        // judged by growth since this point and not by the list being empty.
        const size_t start = faults.size();
        if (DeeperThan(doc, kMaxJsonDepth)) {
            Fault("", "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
            return nullptr;
        }
        if (!doc.is_object()) {
            Fault("", "expected a scene {\"objects\": [...]}, got " + Preview(doc));
            return nullptr;
        }
        std::string sceneName = StemOf(file);
        const json* objects = nullptr;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const std::string_view key = it.key();
            if (key == "name") {
                if (it->is_string() && !it->get_ref<const std::string&>().empty())
                    sceneName = it->get<std::string>();
                else
                    Fault("", "name: expected a scene name, got " + Preview(*it));
            } else if (key == "templates") {
                ReadTemplates(*it);
            } else if (key == "objects") {
                // Only noted here. Objects are built after the loop, so templates are known by
                // then wherever the two members stand in the document.
                objects = &*it;
            } else {
                Fault("", "unknown member " + Quote(key));
            }
        }
        if (!objects) {
            Fault("", "missing \"objects\"");
        } else if (!objects->is_array()) {
            Fault("", "objects: expected a list of objects, got " + Preview(*objects));
        } else {
            for (size_t i = 0; i < objects->size(); ++i) {
                Entry((*objects)[i], nullptr, "", {"objects", i}, {}, 0);
                // Writing null keeps the list's length, so the loop bound and the later indices
                // still hold; erasing would shift the entries. The templates live under another
                // member and are not touched.
                if (owned) (*owned)["objects"][i] = nullptr;
            }
        }
        std::move(fieldFaults.begin(), fieldFaults.end(), std::back_inserter(faults));
        fieldFaults.clear();
        ctx.where.clear();
        // The order matters. A reference or an action may name an object built later, so both wait
        // until all paths are known, and the rules come last to see fields with their references
        // set. All three run despite earlier faults, so that one load reports as much as it can.
        ResolveRefs();
        WireActions();
        RunChecks();
        // A refused scene is taken apart here, because its components may already hold references
        // to one another. The early returns above need none of this: no object exists at that
        // point.
        if (faults.size() > start) {
            Dismantle(roots);
            return nullptr;
        }
        // A build index of -1 stands for a scene outside the build list; the factory made by
        // Install sets the real index after loading.
        auto scene = std::make_unique<Scene>(sceneName, -1);
        for (auto& r : roots) scene->AddRoot(std::move(r));
        return scene;
    }

    // Checks only that each template is an object. Its contents are looked at when something uses
    // it, so a mistake inside an unused template is not reported.
    void ReadTemplates(const json& t) {
        if (!t.is_object()) {
            Fault("", "templates: expected an object of named templates, got " + Preview(t));
            return;
        }
        for (auto it = t.begin(); it != t.end(); ++it) {
            if (!it->is_object()) {
                Fault("", "templates." + it.key() + ": expected an object, got " + Preview(*it));
                continue;
            }
            templates.emplace(it.key(), &*it);
        }
    }

    // --- Pass 1: objects and components ---

    void Entry(const json& node, GameObject* parent, const std::string& parentPath, Slot slot, const Vars& vars,
               int depth) {
        if (tooMany) return;
        // Top-level entries have depth 0 and each step into "children" adds one, so depth 128 is
        // the last that is built. Expanding a template keeps the depth of the entry that uses it.
        if (depth > kMaxObjectDepth) {
            Fault(parentPath,
                  slot.Text() + ": objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return;
        }
        if (!node.is_object()) {
            Fault(parentPath, slot.Text() + ": expected an object, got " + Preview(node));
            return;
        }
        // Instantiate sends its result back through here, so a template's body may itself be a
        // "use" or a "repeat" of another template.
        const auto use = node.find("use"), repeat = node.find("repeat");
        if (use != node.end() && repeat != node.end()) {
            Fault(parentPath, slot.Text() + ": \"use\" and \"repeat\" together");
        } else if (repeat != node.end()) {
            Repeat(node, *repeat, parent, parentPath, slot, vars, depth);
        } else if (use != node.end()) {
            Use(node, *use, parent, parentPath, slot, vars, depth);
        } else {
            Concrete(node, parent, parentPath, slot, vars, depth);
        }
    }

    // Returns the template's body inside the document, or null once the fault has been reported,
    // so callers need only stop. `member` is the word the fault shows: "use" or "repeat".
    const json* TemplateNamed(const json& name, const std::string& parentPath, Slot slot, const char* member) {
        if (!name.is_string()) {
            Fault(parentPath, slot.Text() + ": " + member + ": expected a template name, got " + Preview(name));
            return nullptr;
        }
        auto it = templates.find(name.get_ref<const std::string&>());
        if (it == templates.end()) {
            Fault(parentPath, slot.Text() + ": unknown template " + Quote(name.get_ref<const std::string&>()));
            return nullptr;
        }
        return it->second;
    }

    // A use site may give the ordinary object members, which replace the template's, plus those in
    // `extra`. The loop goes on after a bad one, so each unknown member gets its own fault.
    bool SiteMembersKnown(const json& site, std::span<const std::string_view> extra, const std::string& parentPath,
                          Slot slot) {
        bool ok = true;
        for (auto it = site.begin(); it != site.end(); ++it)
            if (!IsOneOf(it.key(), kObjectMembers) && !IsOneOf(it.key(), extra)) {
                Fault(parentPath, slot.Text() + ": unknown member " + Quote(it.key()));
                ok = false;
            }
        return ok;
    }

    // Appends the site's variables after the inherited ones, so FindVar, which searches from the
    // back, prefers them. Values must be scalars, so replacing a "$name" cannot make the document
    // deeper. A missing "vars" counts as success.
    bool ReadVars(const json& site, Vars& scope, const std::string& parentPath, Slot slot) {
        const auto v = site.find("vars");
        if (v == site.end()) return true;
        if (!v->is_object()) {
            Fault(parentPath, slot.Text() + ": vars: expected an object of names and values, got " + Preview(*v));
            return false;
        }
        bool ok = true;
        for (auto it = v->begin(); it != v->end(); ++it) {
            if (!IsIdentifier(it.key())) {
                Fault(parentPath, slot.Text() + ": vars: " + Quote(it.key()) + " is not a name (letters, digits, _)");
                ok = false;
            } else if (!it->is_primitive() || it->is_null()) {
                Fault(parentPath,
                      slot.Text() + ": vars." + it.key() + ": expected a number, string or bool, got " + Preview(*it));
                ok = false;
            } else {
                scope.emplace_back(it.key(), *it);
            }
        }
        return ok;
    }

    void Use(const json& site, const json& name, GameObject* parent, const std::string& parentPath, Slot slot,
             const Vars& vars, int depth) {
        // All three checks run before any of them can end the method, so a site with a wrong
        // template name and a bad variable gets both faults at once.
        const json* body = TemplateNamed(name, parentPath, slot, "use");
        const bool known = SiteMembersKnown(site, kUseMembers, parentPath, slot);
        // A copy, so the variables of this use reach its own objects but not the entries beside
        // it.
        Vars scope = vars;
        const bool varsOk = ReadVars(site, scope, parentPath, slot);
        if (!body || !known || !varsOk) return;
        Instantiate(site, name.get_ref<const std::string&>(), *body, scope, parent, parentPath, slot, depth);
    }

    void Repeat(const json& site, const json& name, GameObject* parent, const std::string& parentPath, Slot slot,
                const Vars& vars, int depth) {
        const json* body = TemplateNamed(name, parentPath, slot, "repeat");
        bool ok = SiteMembersKnown(site, kRepeatMembers, parentPath, slot);
        // Reads an optional int within lo to hi. A fallback below lo marks the member as required:
        // "count" passes -1 with a lower bound of 0, so leaving it out is a fault, while "from"
        // falls back to 0, which lies in its range.
        auto integer = [&](const char* member, long long fallback, long long lo, long long hi, long long& out) {
            const auto it = site.find(member);
            if (it == site.end()) {
                if (fallback < lo) {
                    Fault(parentPath, slot.Text() + ": missing " + Quote(member));
                    ok = false;
                }
                out = fallback;
                return;
            }
            if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
                Fault(parentPath, slot.Text() + ": " + member + ": expected an int from " + std::to_string(lo) +
                                      " to " + std::to_string(hi) + ", got " + Preview(*it));
                ok = false;
                return;
            }
            out = it->get<long long>();
        };
        long long count = 0, from = 0;
        integer("count", -1, 0, static_cast<long long>(kMaxObjects), count);
        integer("from", 0, -1000000000LL, 1000000000LL, from);
        std::string var = "i";
        if (const auto v = site.find("var"); v != site.end()) {
            if (v->is_string() && IsIdentifier(v->get_ref<const std::string&>())) {
                var = v->get<std::string>();
            } else {
                Fault(parentPath, slot.Text() + ": var: expected a name (letters, digits, _), got " + Preview(*v));
                ok = false;
            }
        }
        Vars scope = vars;
        // ReadVars stands first in the condition so that it still runs, and reports its faults,
        // when `ok` is already false.
        ok = ReadVars(site, scope, parentPath, slot) && ok;
        if (!body || !ok) return;
        // The counter goes in last, for two reasons: it hides a variable of the same name from
        // "vars", and the loop can update it through scope.back() without copying the scope again.
        scope.emplace_back(var, json());
        // With count 3 and from 2 the counter takes the values 2, 3 and 4. A count of 0 builds
        // nothing and is no fault.
        for (long long k = 0; k < count && !tooMany; ++k) {
            scope.back().second = from + k;
            Instantiate(site, name.get_ref<const std::string&>(), *body, scope, parent, parentPath, slot, depth);
        }
    }

    // One object from template `name`: the template's members, replaced by those the
    // use gives, fields changed by "set", then every "$var" substituted.
    void Instantiate(const json& site, const std::string& name, const json& body, const Vars& scope, GameObject* parent,
                     const std::string& parentPath, Slot slot, int depth) {
        // The stack holds the templates whose objects are being built right now. If A has a child
        // that uses B, and B has a child that uses A, the third step finds A and reports "A -> B
        // -> A" instead of expanding without end.
        if (std::find(templateStack.begin(), templateStack.end(), name) != templateStack.end()) {
            std::string chain;
            auto from = std::find(templateStack.begin(), templateStack.end(), name);
            for (auto it = from; it != templateStack.end(); ++it) chain += *it + " -> ";
            Fault(parentPath, slot.Text() + ": template cycle: " + chain + name);
            return;
        }
        json node = body;  // lives while its objects are built
        // A member given at the site replaces the template's member whole: a "components" list
        // there is not merged with the template's list. The members that steer the expansion are
        // left out, so they do not overwrite those of a template that is itself a use.
        for (auto it = site.begin(); it != site.end(); ++it)
            if (!IsOneOf(it.key(), kUseMembers) && !IsOneOf(it.key(), kRepeatMembers)) node[it.key()] = it.value();
        if (const auto set = site.find("set"); set != site.end()) {
            if (!set->is_object()) {
                Fault(parentPath, slot.Text() + ": set: expected {\"Type.field\": value, ...}, got " + Preview(*set));
                return;
            }
            if (node.contains("use") || node.contains("repeat")) {
                // The template is itself a use of another: its "set" takes these too.
                json& inner = node["set"];
                // Indexing makes a null member when the inner site has no "set", so it is turned
                // into an object first. In the loop below the outer value wins where both name the
                // same field.
                if (!inner.is_object()) inner = json::object();
                for (auto it = set->begin(); it != set->end(); ++it) inner[it.key()] = it.value();
            } else if (!ApplySet(node, *set, parentPath, slot, name)) {
                return;
            }
        }
        // Comes after the merge, so variables work in the site's own members and "set" values too:
        // a repeat with "name": "row$i" and count 2 makes row0 and row1. It also fills in the
        // "vars" of a nested use before that use reads them.
        if (!scope.empty()) Substitute(node, scope);
        // On the stack only while this instance is built, so brothers and sisters may use the same
        // template freely.
        templateStack.push_back(name);
        Entry(node, parent, parentPath, slot, scope, depth);
        templateStack.pop_back();
    }

    // Writes into the instance's own copy of the template, so other uses are not affected. Entries
    // that fail are reported and skipped, and the false result then makes Instantiate build
    // nothing.
    bool ApplySet(json& node, const json& set, const std::string& parentPath, Slot slot, const std::string& name) {
        bool ok = true;
        for (auto it = set.begin(); it != set.end(); ++it) {
            const std::string& key = it.key();
            // The first dot splits the key: "Label.text" means field "text" of the component typed
            // "Label". A key with no dot, or with nothing before or after it, is a fault.
            const auto dot = key.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
                Fault(parentPath, slot.Text() + ": set " + Quote(key) + ": expected \"Type.field\"");
                ok = false;
                continue;
            }
            const std::string type = key.substr(0, dot);
            json* target = nullptr;
            // The first component of that type takes the value; a second one of the same type on
            // the object cannot be reached by "set".
            if (auto c = node.find("components"); c != node.end() && c->is_array())
                for (auto& comp : *c)
                    if (comp.is_object() && comp.contains("type") && comp["type"] == type) {
                        target = &comp;
                        break;
                    }
            if (!target) {
                Fault(parentPath, slot.Text() + ": set " + Quote(key) + ": template " + Quote(name) + " has no " +
                                      type + " component");
                ok = false;
                continue;
            }
            (*target)[key.substr(dot + 1)] = it.value();
        }
        return ok;
    }

    void Concrete(const json& node, GameObject* parent, const std::string& parentPath, Slot slot, const Vars& vars,
                  int depth) {
        std::string name;
        bool named = false;
        if (const auto n = node.find("name"); n == node.end()) {
            Fault(parentPath, slot.Text() + ": missing \"name\"");
        } else if (n->is_string()) {
            name = n->get<std::string>();
            // Numbers are accepted because a whole-string "$i" turns into a number. Unsigned is
            // tested first, as the library counts unsigned values as integers too, and a very
            // large one would not fit in a long long.
            named = true;
        } else if (n->is_number_unsigned()) {
            name = std::to_string(n->get<unsigned long long>());  // a template's "$i"
            named = true;
        } else if (n->is_number_integer()) {
            name = std::to_string(n->get<long long>());
            named = true;
        } else {
            Fault(parentPath, slot.Text() + ": name: expected a string, got " + Preview(*n));
        }
        if (named && name.empty()) {
            Fault(parentPath, slot.Text() + ": name must not be empty");
            named = false;
        } else if (named && name.find('/') != std::string::npos) {
            Fault(parentPath, slot.Text() + ": name " + Quote(name) + " must not contain '/'");
            named = false;
        }
        if (!named) name = slot.Text();  // a readable stand-in, so the faults inside still say where
        // Counted before the object is made, so number 200000 is still built and the next one sets
        // `tooMany`, which gives one fault instead of one for each entry left.
        if (++objectCount > kMaxObjects) {
            Fault(parentPath, "more than " + std::to_string(kMaxObjects) + " objects; expansion stopped");
            tooMany = true;
            return;
        }

        // The path must be made before the next line moves `name` away. An object "Play" under
        // "Canvas" gets "Canvas/Play", the form in which references name it.
        const std::string& path = paths.emplace_back(parentPath.empty() ? name : parentPath + "/" + name);
        auto go = std::make_shared<GameObject>(std::move(name));
        if (named) byPath.try_emplace(path, go.get());  // the first object of a path wins

        // Components and children are held back until the object stands under its parent, whatever
        // the order of members in the document.
        const json* comps = nullptr;
        const json* children = nullptr;
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string_view key = it.key();
            const json& v = *it;
            if (key == "name") {
            } else if (key == "tag") {
                if (v.is_string())
                    go->SetTag(v.get<std::string>());
                else
                    Fault(path, "tag: expected a string, got " + Preview(v));
            } else if (key == "active") {
                if (v.is_boolean())
                    go->SetActive(v.get<bool>());
                else
                    Fault(path, "active: expected bool, got " + Preview(v));
            } else if (key == "transform") {
                ReadTransform(v, *go, path);
            } else if (key == "rect") {
                ReadRect(v, *go, path);
            } else if (key == "components") {
                comps = &v;
            } else if (key == "children") {
                children = &v;
            } else {
                Fault(path, "unknown member " + Quote(key));
            }
        }
        // `go` is moved from just below and must not be used after that. The parent or `roots`
        // owns the object from there on, which keeps this reference good.
        GameObject& self = *go;
        if (parent)
            Attach(*parent, std::move(go));
        else
            roots.push_back(std::move(go));

        if (comps) AddComponents(*comps, self, path);
        if (children) {
            if (!children->is_array()) {
                Fault(path, "children: expected a list of objects, got " + Preview(*children));
            } else {
                // The variables go down with the children, so a use nested inside a template still
                // sees the values of the instance around it.
                for (size_t i = 0; i < children->size(); ++i)
                    Entry((*children)[i], &self, path, {"children", i}, vars, depth + 1);
            }
        }
    }

    // Reads one member through the codec of its type. A wrong value becomes a fault and the caller
    // goes on with the next member.
    template <class V>
    void ReadMember(const json& v, V& out, const std::string& path, const char* group, std::string_view key) {
        std::string err;
        if (!Codec<V>::Read(v, out, scratch, err))
            Fault(path, std::string(group)
                            .append(".")
                            .append(key)
                            .append(": expected ")
                            .append(Codec<V>::Type().Describe())
                            .append(", got ")
                            .append(Preview(v)));
    }

    void ReadTransform(const json& t, GameObject& go, const std::string& path) {
        if (!t.is_object()) {
            Fault(path, "transform: expected {\"position\", \"rotation\", \"scale\"}, got " + Preview(t));
            return;
        }
        Transform& tr = go.transform();
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string_view key = it.key();
            if (key == "position") {
                Vec3 position = tr.localPosition;
                ReadMember(*it, position, path, "transform", key);
                tr.localPosition = position;
            } else if (key == "rotation") {
                Vec3 euler;
                ReadMember(*it, euler, path, "transform", key);
                // Scene data gives Euler angles and the transform stores a quaternion. The value
                // replaces the rotation, it does not turn the object further.
                tr.localRotation = Quat::Euler(euler);
            } else if (key == "scale") {
                Vec3 scale = tr.localScale;
                ReadMember(*it, scale, path, "transform", key);
                tr.localScale = scale;
            } else {
                Fault(path, "transform: unknown member " + Quote(key));
            }
        }
    }

    void ReadRect(const json& r, GameObject& go, const std::string& path) {
        if (!r.is_object()) {
            Fault(path, "rect: expected {\"anchorMin\", \"anchorMax\", \"pivot\", \"position\", \"size\"}, got " +
                            Preview(r));
            return;
        }
        // Starts from the defaults of UIRect, so a member left out keeps its default. An object
        // with no "rect" member never gets here, and its `rect` stays as the object made it.
        UIRect rect;
        for (auto it = r.begin(); it != r.end(); ++it) {
            const std::string_view key = it.key();
            if (key == "anchorMin")
                ReadMember(*it, rect.anchorMin, path, "rect", key);
            else if (key == "anchorMax")
                ReadMember(*it, rect.anchorMax, path, "rect", key);
            else if (key == "pivot")
                ReadMember(*it, rect.pivot, path, "rect", key);
            else if (key == "position")
                ReadMember(*it, rect.position, path, "rect", key);
            else if (key == "size")
                ReadMember(*it, rect.size, path, "rect", key);
            else
                Fault(path, "rect: unknown member " + Quote(key));
        }
        go.rect = rect;
    }

    void AddComponents(const json& list, GameObject& go, const std::string& path) {
        if (!list.is_array()) {
            Fault(path, "components: expected a list of components, got " + Preview(list));
            return;
        }
        // A bad entry is reported and skipped while the others are still added. Nothing is added
        // to the object until the type is known to be a component type with a factory.
        for (size_t i = 0; i < list.size(); ++i) {
            const json& node = list[i];
            auto at = [&] { return "components[" + std::to_string(i) + "]: "; };
            if (!node.is_object()) {
                Fault(path, at() + "expected {\"type\": name, ...fields}, got " + Preview(node));
                continue;
            }
            const auto t = node.find("type");
            if (t == node.end() || !t->is_string()) {
                Fault(path,
                      at() + (t == node.end() ? "missing \"type\"" : "type: expected a type name, got " + Preview(*t)));
                continue;
            }
            const std::string& typeName = t->get_ref<const std::string&>();
            // The first lookup of a type also builds its reflection, so a scene costs only the
            // types it names.
            const TypeInfo* type = Registry::Get().Find(typeName);
            if (!type) {
                Fault(path, at() + "unknown type " + Quote(typeName));
                continue;
            }
            if (!type->isComponent) {
                Fault(path, at() + Quote(typeName) + " is not a component type");
                continue;
            }
            if (!type->factory) {
                Fault(path, at() + Quote(typeName) + " is abstract; name a concrete type");
                continue;
            }
            Component* c = go.AddComponent(*type);
            if (!c) {
                Fault(path, at() + "cannot add " + typeName);
                continue;
            }
            // The record must be there first, since SetFields takes it by reference. That
            // reference holds because setting fields adds no records to the vector.
            components.push_back({c, type, &path});
            SetFields(components.back(), node);
        }
    }

    // --- Pass 2: fields (of each component as it is made) ---

    void SetFields(const ComponentRecord& rec, const json& node) {
        // "type" and "enabled" belong to the loader and are not looked up among the fields. Any
        // other key must be a field of the type; a misspelled one gives, for example, "menu.json:
        // Canvas/Play: Label.txet: unknown field". A fault in one field does not keep the others
        // from being set.
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string_view key = it.key();
            if (key == "type") continue;
            if (key == "enabled") {
                // Every component may start disabled: it wakes with its object but
                // is not enabled, started or updated until something enables it.
                if (it->is_boolean())
                    rec.component->SetEnabled(it->get<bool>());
                else
                    fieldFaults.push_back(file + ": " + *rec.path + ": " + rec.type->name +
                                          ".enabled: expected true or false, got " + Preview(*it));
                continue;
            }
            // The prefix of this field's faults and deferred work; the buffer keeps
            // its capacity, so this costs a copy and no allocation.
            ctx.where.assign(file).append(": ").append(*rec.path).append(": ").append(rec.type->name);
            ctx.where.append(".").append(key);
            const FieldInfo* field = rec.type->Field(key);
            if (!field) {
                fieldFaults.push_back(ctx.where + ": unknown field");
                continue;
            }
            if (field->isStatic || !field->load) {
                fieldFaults.push_back(ctx.where + (field->isStatic ? ": static field" : ": read-only field") +
                                      "; scene data cannot set it");
                continue;
            }
            // One string serves all fields, so without this the detail of an earlier field would
            // turn up in the next field's fault.
            fieldError.clear();
            if (!field->load(rec.component, *it, ctx, fieldError))
                fieldFaults.push_back(ctx.where + ": expected " + field->type.Describe() + ", got " + Preview(*it) +
                                      (fieldError.empty() ? "" : " (" + fieldError + ")"));
        }
    }

    // --- Pass 3: references ---

    GameObject* Find(std::string_view path) const {
        // Matches the full path from a root exactly, for example "Canvas/Panel/Play"; a path
        // relative to some other object is not found.
        const auto it = byPath.find(path);
        return it == byPath.end() ? nullptr : it->second;
    }

    void ResolveRefs() {
        const TypeInfo* lastType = nullptr;  // references of one field type come in runs
        for (auto& ref : ctx.refs) {
            GameObject* go = Find(ref.path);
            if (!go) {
                faults.push_back(ref.where + ": no object at " + Quote(ref.path));
                continue;
            }
            // With no component type the reference is to the object itself; otherwise the object
            // must carry a component of that type.
            if (ref.componentType.empty()) {
                ref.assign(go->shared_from_this());
                continue;
            }
            // The name is looked up again only when it differs from the last one found. An unknown
            // type leaves null here, which is then reported below as a missing component.
            if (!lastType || lastType->name != ref.componentType) lastType = Registry::Get().Find(ref.componentType);
            Component* c = lastType ? go->GetComponent(*lastType) : nullptr;
            if (!c) {
                faults.push_back(ref.where + ": object " + Quote(ref.path) + " has no " + ref.componentType);
                continue;
            }
            ref.assign(c->shared_from_this());
        }
    }

    // --- Pass 4: action lists ---

    void WireActions() {
        // Wrapped in a std::function once for all calls. It captures this builder and is used only
        // while the loop runs.
        const std::function<GameObject*(const std::string&)> findObject = [this](const std::string& p) {
            return Find(p);
        };
        std::string fault;
        for (auto& pending : ctx.actions) {
            // A reference, because Wire fills in the calls where they stand, inside the list the
            // field owns. The index in the fault counts from 0, so the second call is reported as
            // "[1]".
            auto& calls = pending.list->calls;
            for (size_t i = 0; i < calls.size(); ++i) {
                fault.clear();
                if (!ActionList::Wire(calls[i], findObject, fault)) {
                    faults.push_back(pending.where + "[" + std::to_string(i) + "]: " + fault);
                    continue;
                }
                if (checkAssets) CheckArgument(calls[i], pending.where + "[" + std::to_string(i) + "]: ");
            }
        }
    }

    // A wired call's constant argument, checked against its receiver.
    void CheckArgument(const ActionCall& call, const std::string& where) {
        // An operation without an argument check is the usual case and ends here, as does a call
        // that lacks a type or a target.
        if (!call.op || !call.op->argCheck || !call.type || !call.target) return;
        // The operation may belong to a component of the target or to the game object itself; the
        // check needs the one on which the operation is defined.
        const Object* receiver = call.type->isComponent ? static_cast<const Object*>(call.target->GetComponent(*call.type))
                                                        : call.target.Get();
        if (!receiver) return;
        std::vector<std::string> found;
        call.op->argCheck(*receiver, call.arg, found);
        for (auto& message : found) faults.push_back(where + message);
    }

    // --- Pass 5: the components' data rules ---

    void RunChecks() {
        // Rules run even when earlier passes found faults, so a rule can meet a field that failed
        // to load or a reference that is still unset, and must cope with both.
        std::vector<std::string> found;
        for (const auto& rec : components) {
            for (const auto& check : rec.type->checks) {
                found.clear();
                check(*rec.component, found);
                for (auto& message : found) faults.push_back(CheckFault(rec, message));
            }
            // Outside validation the files that components name are not looked at, so a missing
            // one does not refuse the scene.
            if (!checkAssets) continue;
            for (const auto& check : rec.type->assetChecks) {
                found.clear();
                check(*rec.component, found);
                for (auto& message : found) faults.push_back(CheckFault(rec, message));
            }
        }
    }

    // A rule's message that opens with one of the type's fields ("levels: ...",
    // "levels[3]: ...") names that field the way field faults do.
    std::string CheckFault(const ComponentRecord& rec, const std::string& message) const {
        std::string out = file + ": " + *rec.path + ": " + rec.type->name;
        // Takes the leading identifier of the message. For a type Menu with a field "levels", the
        // text "levels[3]: too big" gives "Menu.levels[3]: too big", while "no levels given" stops
        // at the space after "no" and gives "Menu: no levels given".
        size_t end = 0;
        while (end < message.size() && IsIdentifierChar(message[end])) ++end;
        const bool namesField = end > 0 && end < message.size() && (message[end] == ':' || message[end] == '[') &&
                                rec.type->Field(std::string_view(message).substr(0, end));
        return out + (namesField ? "." : ": ") + message;
    }
};

// --- SceneLoader ------------------------------------------------------------------

SceneLoader::SceneLoader(std::string scenesDir) : dir_(std::move(scenesDir)) {}

void SceneLoader::Attach(GameObject& parent, std::shared_ptr<GameObject> child) {
    parent.AttachChild(std::move(child));
}

void SceneLoader::Dismantle(const std::vector<std::shared_ptr<GameObject>>& roots) {
    // An explicit stack takes the place of recursion. The raw pointers hold throughout, because
    // `roots` and the child lists, which are not changed here, keep owning the objects.
    std::vector<GameObject*> stack;
    for (const auto& r : roots) stack.push_back(r.get());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // References go before the components do, so components that point at each other no longer
        // keep one another alive when the list is cleared.
        for (const auto& c : go->components_)
            c->Type().ReleaseRefs(c.get());
        go->components_.clear();
        for (const auto& child : go->children_) stack.push_back(child.get());
    }
}

bool SceneLoader::ReadJson(const std::string& path, const std::string& file, json& doc,
                           std::vector<std::string>& faults) {
    // The error_code form reports trouble as false instead of throwing. A folder that happens to
    // have the right name is refused here as well.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        faults.push_back(file + ": (file): cannot read " + Quote(path) + ": no such file");
        return false;
    }
    // The whole file in one read of its size, not a character at a time.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text;
    // The stream is opened at its end, so tellg gives the size, and -1 stands for a failed open.
    // An empty file skips the read and goes on to the parser, which reports it as bad JSON.
    if (const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1; size > 0 && in.seekg(0)) {
        text.resize(static_cast<size_t>(size));
        in.read(text.data(), size);
        // If the file shrank after its size was taken, only the bytes that were read are kept.
        text.resize(static_cast<size_t>(in.gcount()));
    }
    // A read that hits the end early sets both the fail and the end flag, so the end flag is let
    // through and other failures are reported.
    if (!in && !in.eof()) {
        faults.push_back(file + ": (file): cannot read " + Quote(path));
        return false;
    }
    // The JSON library takes a NUL byte for the end of the text; here it is a fault.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        faults.push_back(BadJson(file, text, nul + 1, "unexpected NUL byte"));
        return false;
    }
    // The library reports a malformed document by exception; it is answered here,
    // where the file enters, as a fault with line and column.
    try {
        doc = json::parse(text);
        return true;
    } catch (const json::parse_error& e) {
        // The library's text after its own position part.
        const std::string what = e.what();
        const size_t col = what.find("column ");
        const size_t colon = what.find(": ", col == std::string::npos ? 0 : col);
        faults.push_back(BadJson(file, text, e.byte, colon == std::string::npos ? what : what.substr(colon + 2)));
    } catch (const json::exception& e) {
        // A number too large for any type; the message quotes it, which finds its place.
        std::string what = e.what();
        const size_t bracket = what.find("] ");
        if (bracket != std::string::npos) what.erase(0, bracket + 2);
        // Zero means the place is unknown, and BadJson then leaves out the line and column. For a
        // message that quotes '1e999', the first place where that number stands in the file is
        // used.
        size_t at = 0;
        const size_t open = what.find('\''), close = what.rfind('\'');
        if (open != std::string::npos && close > open)
            if (const size_t found = text.find(what.substr(open + 1, close - open - 1)); found != std::string::npos)
                at = found + 1;
        if (what.size() > kPreviewLength) what = what.substr(0, kPreviewLength) + "...";
        faults.push_back(BadJson(file, text, at, what));
    }
    return false;
}

std::unique_ptr<Scene> SceneLoader::Build(const json& doc, const std::string& file, std::vector<std::string>& faults,
                                          bool checkAssets) {
    // The document is const here and is not handed over for release, so it stays whole and the
    // caller can go on using it.
    Builder builder(file, faults, checkAssets);
    return builder.Run(doc);
}

std::unique_ptr<Scene> SceneLoader::Load(const std::string& name, std::vector<std::string>& faults, bool checkAssets) const {
    const std::string file = name + ".json";
    // Checked before the name becomes part of a path, so a name that could leave the scenes folder
    // never reaches the disk.
    if (!IsSceneName(name)) {
        faults.push_back(file + ": (file): " + Quote(name) + " is not a scene name");
        return nullptr;
    }
    json doc;
    if (!ReadJson(dir_ + "/" + file, file, doc, faults)) return nullptr;
    // Taken before the name test below. Run counts only the faults added after it starts, so a
    // name that differs from the file's must be caught by the comparison at the end of this
    // method.
    const size_t start = faults.size();
    // The build list and the engine know a scene by its file name.
    if (doc.is_object())
        if (const auto n = doc.find("name"); n != doc.end() && n->is_string() && *n != name)
            faults.push_back(file + ": (file): name " + Quote(n->get<std::string>()) + " differs from the file name " +
                             Quote(name));
    Builder builder(file, faults, checkAssets);
    auto scene = builder.Run(doc, &doc);
    if (faults.size() > start) return nullptr;
    return scene;
}

bool SceneLoader::ReadBuildList(std::vector<std::string>& names, std::vector<std::string>& faults) const {
    const std::string file = "build.json";
    json doc;
    if (!ReadJson(dir_ + "/" + file, file, doc, faults)) return false;
    const size_t start = faults.size();
    auto fault = [&](const std::string& where, const std::string& message) {
        faults.push_back(file + ": " + where + ": " + message);
    };
    if (!doc.is_object()) {
        fault("(file)", "expected {\"scenes\": [names]}, got " + Preview(doc));
        return false;
    }
    // An unknown member is a fault but does not end the reading, so mistakes in the list itself
    // are reported in the same run.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "scenes") fault("(file)", "unknown member " + Quote(it.key()));
    const auto scenes = doc.find("scenes");
    if (scenes == doc.end() || !scenes->is_array()) {
        fault("(file)", scenes == doc.end() ? "missing \"scenes\""
                                            : "scenes: expected a list of scene names, got " + Preview(*scenes));
        return false;
    }
    if (scenes->empty()) fault("(file)", "scenes: the list is empty; index 0 is the start-up scene");
    // The caller's list is emptied only once the document has the right shape; after the early
    // returns above it is unchanged. Each name's position becomes its build index.
    names.clear();
    for (size_t i = 0; i < scenes->size(); ++i) {
        const json& e = (*scenes)[i];
        const std::string where = "scenes[" + std::to_string(i) + "]";
        if (!e.is_string() || !IsSceneName(e.get_ref<const std::string&>())) {
            fault(where, "expected a scene name, got " + Preview(e));
            names.emplace_back();  // keeps the build indices of the entries after it
            continue;
        }
        const std::string& name = e.get_ref<const std::string&>();
        if (std::find(names.begin(), names.end(), name) != names.end()) fault(where, Quote(name) + " is listed twice");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(dir_ + "/" + name + ".json", ec))
            fault(where, "no file " + Quote(name + ".json"));
        names.push_back(name);
    }
    // False when this call added a fault, although `names` may then be partly filled.
    return faults.size() == start;
}

bool SceneLoader::Install(Engine& engine, std::vector<std::string>& faults) const {
    std::vector<std::string> names;
    if (!ReadBuildList(names, faults)) return false;
    engine.SetBuildList(names);
    // The function holds its own copies of the loader and the names, so it goes on working after
    // this call has returned and after the original loader is gone.
    engine.SetSceneFactory([loader = *this, names](const std::string& name, std::vector<std::string>& f) {
        auto scene = loader.Load(name, f);
        if (scene) {
            const auto it = std::find(names.begin(), names.end(), name);
            // With the list {"menu", "level1"}, level1 gets index 1. A scene that has a file but
            // is not listed still loads, with index -1.
            scene->SetBuildIndex(it == names.end() ? -1 : static_cast<int>(it - names.begin()));
        }
        return scene;
    });
    return true;
}

std::vector<std::string> ValidateScenes(const std::string& dir) {
    std::vector<std::string> faults;
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        // A separate error code, so that one file whose status cannot be read does not end the
        // walk through the folder.
        std::error_code fileEc;
        if (p.extension() == ".json" && it->is_regular_file(fileEc)) files.push_back(p.filename().string());
    }
    if (ec) {
        faults.push_back(dir + ": cannot read the scenes folder: " + ec.message());
        return faults;
    }
    // Added even when the folder has none, so that reading it below reports the missing build list
    // as a fault.
    if (std::find(files.begin(), files.end(), "build.json") == files.end()) files.push_back("build.json");
    // Directory order is unspecified; sorting makes the faults come out in the same order on every
    // run.
    std::sort(files.begin(), files.end());
    const SceneLoader loader(dir);
    for (const auto& f : files) {
        if (f == "build.json") {
            std::vector<std::string> names;
            loader.ReadBuildList(names, faults);
            continue;
        }
        // Drops the five characters of ".json" to get the scene name, and asks for the asset
        // checks as well. The scene itself is thrown away at once, since only its faults matter
        // here.
        loader.Load(f.substr(0, f.size() - 5), faults, true);
    }
    return faults;
}

}  // namespace engine
