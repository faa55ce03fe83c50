// JSON files with includes, and problems named by file and JSON path.
#include "platform/engine/scene/json_document.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

std::string PointerSegment(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

namespace {

// Depth of the deepest nesting, without recursion (a hostile file may nest deeply).
int NestingDepth(const Json& root) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (depth > JsonDocument::kMaxNesting) return depth;
        if (node->is_structured())
            for (const auto& child : *node) stack.push_back({&child, depth + 1});
    }
    return deepest;
}

// Follows the parser through the document to name each key by its JSON path, and
// records every key that an object already holds: the parser itself would let the
// second value win without a word.
class DuplicateKeys {
public:
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        switch (event) {
        case E::object_start:
        case E::array_start:
            frames_.push_back({event == E::object_start, {}, {}, 0});
            break;
        case E::key: {
            Frame& f = frames_.back();
            f.key = parsed.get<std::string>();
            if (!f.keys.insert(f.key).second) found_.push_back(Path() + ": the key '" + f.key + "' appears twice");
            break;
        }
        case E::object_end:
        case E::array_end:
            frames_.pop_back();
            Advance();
            break;
        case E::value:
            Advance();
            break;
        }
        return true;
    }
    const std::vector<std::string>& Found() const { return found_; }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;  // the current key of an object
        std::size_t index;  // the current element of an array
    };
    // A value ended: an array's next element follows.
    void Advance() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    }
    std::string Path() const {
        std::string p;
        for (const Frame& f : frames_) p += "/" + (f.object ? PointerSegment(f.key) : std::to_string(f.index));
        return p;
    }
    std::vector<Frame> frames_;
    std::vector<std::string> found_;
};

std::optional<Json> ParseText(std::string_view text, const std::string& display, const std::string& at,
                              std::vector<FileProblem>& problems) {
    if (text.size() > JsonDocument::kMaxFileBytes) {
        problems.push_back({display, at, "the file is larger than " + std::to_string(JsonDocument::kMaxFileBytes >> 20) +
                                             " MiB"});
        return std::nullopt;
    }
    // The parser takes a NUL byte for the end of the text and would ignore what follows;
    // JSON has no place for one (inside a string it is written \u0000).
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        problems.push_back({display, at, "a NUL byte at byte " + std::to_string(nul) + " (JSON text holds none)"});
        return std::nullopt;
    }
    Json parsed;
    DuplicateKeys duplicates;
    try {
        parsed = Json::parse(text.begin(), text.end(), std::ref(duplicates));
    } catch (const Json::exception& e) {
        std::string why = e.what();
        const auto cut = why.find("parse error");
        problems.push_back({display, at, "not valid JSON: " + (cut != std::string::npos ? why.substr(cut) : why)});
        return std::nullopt;
    }
    if (!duplicates.Found().empty()) {
        for (const std::string& d : duplicates.Found()) {
            const auto colon = d.find(": ");
            problems.push_back({display, d.substr(0, colon), d.substr(colon + 2)});
        }
        return std::nullopt;
    }
    if (NestingDepth(parsed) > JsonDocument::kMaxNesting) {
        problems.push_back({display, at, "nested more than " + std::to_string(JsonDocument::kMaxNesting) + " levels deep"});
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    if (size > JsonDocument::kMaxFileBytes) return std::string(JsonDocument::kMaxFileBytes + 1, ' ');
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

bool LiesInside(const fs::path& path, const fs::path& folder) {
    auto inside = [](const fs::path& p, const fs::path& f) {
        const fs::path rel = p.lexically_relative(f);
        return !rel.empty() && *rel.begin() != "..";
    };
    if (!inside(path.lexically_normal(), folder.lexically_normal())) return false;
    // Symbolic links followed: a link inside the folder to a file elsewhere is outside.
    std::error_code ec;
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path realFolder = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    return inside(realPath, realFolder);
}

std::optional<JsonDocument> JsonDocument::Read(const fs::path& file, const std::string& displayName,
                                               std::vector<FileProblem>& problems) {
    auto text = ReadFile(file);
    if (!text) {
        problems.push_back({displayName, "/", "cannot read the file"});
        return std::nullopt;
    }
    auto parsed = ParseText(*text, displayName, "/", problems);
    if (!parsed) return std::nullopt;
    JsonDocument doc;
    doc.root_ = std::move(*parsed);
    const fs::path absolute = fs::absolute(file).lexically_normal();
    doc.rootFolder_ = absolute.parent_path();
    doc.origins_.push_back({"", displayName});
    std::vector<fs::path> chain{absolute};
    doc.Expand(doc.root_, "", absolute, displayName, chain, problems);
    return doc;
}

std::optional<JsonDocument> JsonDocument::Parse(std::string_view text, const std::string& displayName,
                                                const fs::path& folder, std::vector<FileProblem>& problems) {
    auto parsed = ParseText(text, displayName, "/", problems);
    if (!parsed) return std::nullopt;
    JsonDocument doc;
    doc.root_ = std::move(*parsed);
    const fs::path absolute = (fs::absolute(folder) / fs::path(displayName).filename()).lexically_normal();
    doc.rootFolder_ = absolute.parent_path();
    doc.origins_.push_back({"", displayName});
    std::vector<fs::path> chain{absolute};
    doc.Expand(doc.root_, "", absolute, displayName, chain, problems);
    return doc;
}

void JsonDocument::Expand(Json& node, const std::string& pointer, const fs::path& file, const std::string& display,
                          std::vector<fs::path>& chain, std::vector<FileProblem>& problems) {
    if (node.is_object() && node.contains(kIncludeKey)) {
        const std::string at = pointer + "/" + kIncludeKey;
        auto fail = [&](std::string why) { problems.push_back(Problem(at, std::move(why))); };
        const Json& target = node.at(kIncludeKey);
        if (node.size() != 1) return fail("an include stands alone: no other keys beside \"$include\"");
        if (!target.is_string() || target.get<std::string>().empty()) return fail("expected a relative file path");
        const fs::path rel(target.get<std::string>());
        if (rel.is_absolute()) return fail("an include path must be relative, not '" + rel.string() + "'");
        const fs::path resolved = (file.parent_path() / rel).lexically_normal();
        if (!LiesInside(resolved, rootFolder_)) return fail("'" + rel.string() + "' lies outside the scene's folder");
        if (std::find(chain.begin(), chain.end(), resolved) != chain.end())
            return fail("'" + rel.string() + "' includes itself");
        if (static_cast<int>(chain.size()) > kMaxIncludeDepth)
            return fail("includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
        const std::string includedDisplay = (fs::path(display).parent_path() / rel).lexically_normal().string();
        auto text = ReadFile(resolved);
        if (!text) return fail("cannot read '" + rel.string() + "'");
        auto parsed = ParseText(*text, includedDisplay, "/", problems);
        if (!parsed) return;
        node = std::move(*parsed);
        origins_.push_back({pointer, includedDisplay});
        chain.push_back(resolved);
        Expand(node, pointer, resolved, includedDisplay, chain, problems);
        chain.pop_back();
        return;
    }
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            Expand(it.value(), pointer + "/" + PointerSegment(it.key()), file, display, chain, problems);
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            Expand(node[i], pointer + "/" + std::to_string(i), file, display, chain, problems);
    }
}

const JsonDocument::Origin* JsonDocument::OriginOf(const std::string& pointer) const {
    const Origin* best = nullptr;
    for (const auto& o : origins_) {
        const bool within = pointer == o.pointer ||
                            (pointer.size() > o.pointer.size() && pointer.compare(0, o.pointer.size(), o.pointer) == 0 &&
                             pointer[o.pointer.size()] == '/');
        if (within && (!best || o.pointer.size() >= best->pointer.size())) best = &o;
    }
    return best;
}

std::string JsonDocument::FileOf(const std::string& pointer) const {
    const Origin* o = OriginOf(pointer);
    return o ? o->file : std::string();
}

FileProblem JsonDocument::Problem(const std::string& pointer, std::string message) const {
    const Origin* o = OriginOf(pointer);
    if (!o) return {std::string(), pointer.empty() ? "/" : pointer, std::move(message)};
    std::string inner = pointer.substr(o->pointer.size());
    return {o->file, inner.empty() ? "/" : inner, std::move(message)};
}

}  // namespace engine
