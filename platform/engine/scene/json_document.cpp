// JSON files with includes, and problems named by file and JSON path.
#include "platform/engine/scene/json_document.h"

#include <algorithm>
#include <fstream>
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

std::optional<Json> ParseText(std::string_view text, const std::string& display, const std::string& at,
                              std::vector<FileProblem>& problems) {
    if (text.size() > JsonDocument::kMaxFileBytes) {
        problems.push_back({display, at, "the file is larger than " + std::to_string(JsonDocument::kMaxFileBytes >> 20) +
                                             " MiB"});
        return std::nullopt;
    }
    Json parsed;
    try {
        parsed = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        std::string why = e.what();
        const auto cut = why.find("parse error");
        problems.push_back({display, at, "not valid JSON: " + (cut != std::string::npos ? why.substr(cut) : why)});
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

// Whether path (already made normal) lies inside folder.
bool Inside(const fs::path& path, const fs::path& folder) {
    const fs::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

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
        if (!Inside(resolved, rootFolder_)) return fail("'" + rel.string() + "' lies outside the scene's folder");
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
