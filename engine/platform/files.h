// Files in the persistent data directory. Paths are relative to that directory;
// a relative path that would leave it (absolute, or with "..") is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Files {
public:
    explicit Files(std::string dataDir);  // created when missing
    const std::string& dataDir() const { return dataDir_; }
    // The full path of `relative`, or nullopt when it would leave the data directory.
    std::optional<std::string> PathOf(std::string_view relative) const;

    bool Exists(std::string_view relative) const;
    std::optional<std::string> ReadText(std::string_view relative) const;
    std::optional<std::vector<uint8_t>> ReadBytes(std::string_view relative) const;
    bool WriteText(std::string_view relative, std::string_view text) const;   // whole file, atomically
    bool WriteBytes(std::string_view relative, const std::vector<uint8_t>& bytes) const;
    bool AppendText(std::string_view relative, std::string_view text) const;
    bool Delete(std::string_view relative) const;
    std::vector<std::string> List(std::string_view relativeDir) const;          // file names, sorted

private:
    std::string dataDir_;
};

}  // namespace engine
