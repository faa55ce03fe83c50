// JSON files that include other files: {"$include": "relative/path.json"} anywhere in a
// document stands for the whole content of that file. The expanded document remembers
// where each included part came from, so a problem found anywhere in it can be named by
// the file it was written in and the JSON path inside that file.
//
// Includes are relative to the including file and must stay inside the root folder
// (the folder of the outermost file): no absolute paths, no ".." that climbs out of
// it and no symbolic link to a file elsewhere, so a scene can only ever read files of
// its own folder tree. A key twice in one object and a NUL byte are problems too. A file included by
// itself (directly or through others), includes nested more than kMaxIncludeDepth
// deep, JSON nested more than kMaxNesting levels and files over kMaxFileBytes are
// problems, never crashes. Input may be untrusted.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

// One problem of a file: "<file>: <JSON path>: <what is wrong>".
struct FileProblem {
    std::string file;     // as the user named it ("scenes/lake.json")
    std::string path;     // a JSON pointer ("/objects/3/name"); "/" for the whole file
    std::string message;
    std::string Text() const { return file + ": " + path + ": " + message; }
};

class JsonDocument {
public:
    // The one key of an include ({"$include": "part.json"}).
    static constexpr const char* kIncludeKey = "$include";
    static constexpr int kMaxIncludeDepth = 16;
    static constexpr int kMaxNesting = 128;
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // Reads file (named displayName in problems) and expands its includes. Problems
    // go to problems; nothing comes back when the file itself cannot be read or is
    // not JSON (an include that fails is left as it was, with its problem).
    static std::optional<JsonDocument> Read(const std::filesystem::path& file, const std::string& displayName,
                                            std::vector<FileProblem>& problems);
    // The same from text, as if it were the file displayName in folder.
    static std::optional<JsonDocument> Parse(std::string_view text, const std::string& displayName,
                                             const std::filesystem::path& folder, std::vector<FileProblem>& problems);

    const Json& Root() const { return root_; }
    // A problem at a JSON pointer of the expanded document, named by its origin.
    FileProblem Problem(const std::string& pointer, std::string message) const;
    // The file a value at pointer was written in, as the user would name it.
    std::string FileOf(const std::string& pointer) const;

private:
    struct Origin {
        std::string pointer;  // where the included content sits in the expanded document
        std::string file;     // display name of the included file
    };
    JsonDocument() = default;
    void Expand(Json& node, const std::string& pointer, const std::filesystem::path& file, const std::string& display,
                std::vector<std::filesystem::path>& chain, std::vector<FileProblem>& problems);
    const Origin* OriginOf(const std::string& pointer) const;

    Json root_;
    std::filesystem::path rootFolder_;
    std::vector<Origin> origins_;  // the outermost file first
};

// Whether path lies inside folder, both as written (no ".." that climbs out) and with
// symbolic links followed (no link to a file elsewhere). Missing parts are taken as written.
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// Escapes one JSON pointer segment ("~" and "/").
std::string PointerSegment(const std::string& key);

}  // namespace engine
