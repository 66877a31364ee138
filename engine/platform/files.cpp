/*
 * Reads, writes and lists files below one data directory, reporting failure through return values.
 * Every operation first passes its relative path through PathOf, and a refused path ends it before
 * the disk is touched. Whole-file writes share WriteWhole, which replaces the target by a rename,
 * and both reads share ReadWhole.
 */
#include "engine/platform/files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

bool WriteWhole(const fs::path& target, const void* data, size_t size) {
    std::error_code ec;
    // The error code is not tested here: if the directory is missing, the fopen below fails.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // A temporary beside the target, renamed over it: a reader sees the old file or
    // the new one, never a part.
    static std::atomic<unsigned> counter{0};
    fs::path temp = target;
    // Process id and counter keep concurrent writers, in this process or another, from sharing a
    // temporary.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that it runs even after a short write; it flushes the buffer, so its
    // failure also means lost data.
    ok = std::fclose(f) == 0 && ok;
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(temp, ec);
    return ok;
}

template <typename Out>
std::optional<Out> ReadWhole(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    std::error_code ec;
    // Turns directories away too, since fopen can open one for reading on Linux.
    if (!fs::is_regular_file(*path, ec)) return std::nullopt;
    std::FILE* f = std::fopen(path->c_str(), "rb");
    if (!f) return std::nullopt;
    Out out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // must run before the close.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return out;
}

}  // namespace

Files::Files(std::string dataDir) : dataDir_(std::move(dataDir)) {
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
}

std::optional<std::string> Files::PathOf(std::string_view relative) const {
    // C file calls stop at a NUL, so the path opened would differ from the one checked.
    if (relative.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    // Compares whole components: "a/../b" is refused, while "a..b" is an ordinary name.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    // Empty means the data directory itself, which lets List("") work; writing, appending and
    // deleting refuse it.
    if (relative.empty()) return dataDir_;
    return (fs::path(dataDir_) / rel).string();
}

bool Files::Exists(std::string_view relative) const {
    auto p = PathOf(relative);
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

std::optional<std::string> Files::ReadText(std::string_view relative) const {
    return ReadWhole<std::string>(PathOf(relative));
}

std::optional<std::vector<uint8_t>> Files::ReadBytes(std::string_view relative) const {
    return ReadWhole<std::vector<uint8_t>>(PathOf(relative));
}

bool Files::WriteText(std::string_view relative, std::string_view text) const {
    auto p = PathOf(relative);
    return p && !relative.empty() && WriteWhole(*p, text.data(), text.size());
}

bool Files::WriteBytes(std::string_view relative, const std::vector<uint8_t>& bytes) const {
    auto p = PathOf(relative);
    return p && !relative.empty() && WriteWhole(*p, bytes.data(), bytes.size());
}

// Adds to the file in place, without a temporary, and creates it when missing.
bool Files::AppendText(std::string_view relative, std::string_view text) const {
    auto p = PathOf(relative);
    if (!p || relative.empty()) return false;
    std::error_code ec;
    fs::path target(*p);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::FILE* f = std::fopen(p->c_str(), "ab");
    if (!f) return false;
    bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// True when a file was removed.
bool Files::Delete(std::string_view relative) const {
    auto p = PathOf(relative);
    if (!p || relative.empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(*p, ec)) return false;
    return fs::remove(*p, ec) && !ec;
}

std::vector<std::string> Files::List(std::string_view relativeDir) const {
    std::vector<std::string> names;
    auto p = PathOf(relativeDir);
    if (!p) return names;
    std::error_code ec;
    // The error_code overloads do not throw; a missing directory ends the loop at once and gives
    // an empty list.
    for (fs::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    // Directory iteration order is unspecified, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
