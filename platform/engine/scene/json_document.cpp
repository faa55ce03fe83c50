// JSON files with includes, and problems named by file and JSON path.
#include "platform/engine/scene/json_document.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

// Turns JSON text into one document in which includes are replaced by the content they name. Read
// and Parse differ in where the outermost text comes from; both put it through ParseText, which
// refuses oversized, malformed, repetitive or too deeply nested text, and then hand the root to
// Expand. Expand walks the tree, swaps an include for its parsed file and notes in origins_ where
// that part sits. Problem and FileOf use those notes to lead a pointer of the expanded document
// back to a file, so an origin has to be noted before anything below it is reported.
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
    // The root is level 1 and a plain value counts as a level too, so [[1]] has depth 3. The walk
    // ends at the first node past the limit, so the result is exact only up to kMaxNesting.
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

// Builds the document from the parser's events and names each key by its JSON path on
// the way, to record every key that an object already holds: the library's own reader
// would let the second value win without a word. (Its reader with a callback would see
// the keys too, but it searches a container's values each time one of them ends, which
// makes a long list of objects quadratic.)
class StrictReader {
public:
    // A false return would stop the parser. Put returns the address of the stored value, which is
    // not null, so values let the parse go on and only parse_error ends it.
    bool null() { return Put(nullptr) != nullptr; }
    bool boolean(bool v) { return Put(v) != nullptr; }
    bool number_integer(Json::number_integer_t v) { return Put(v) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(v) != nullptr; }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Put(v) != nullptr; }
    bool string(Json::string_t& v) { return Put(std::move(v)) != nullptr; }
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))) != nullptr; }
    bool start_object(std::size_t) { return Open(Json::object(), true); }
    bool start_array(std::size_t) { return Open(Json::array(), false); }
    bool key(Json::string_t& k) {
        Frame& f = frames_.back();
        // Stored before the check below, because Path reads the current key from the frame. A
        // repeat still returns true, so one pass collects the repeats of the whole text and
        // ParseText refuses it afterwards.
        f.key = k;
        if (!f.keys.insert(k).second) duplicates_.push_back({Path(), k});
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
        error_ = e.what();
        return false;
    }

    Json& Root() { return root_; }
    const std::string& Error() const { return error_; }
    // Each key met twice: the JSON path of its second place, and the key.
    const std::vector<std::pair<std::string, std::string>>& Duplicates() const { return duplicates_; }

private:
    // One open container: the outermost is first in frames_, and the last is where the next value
    // goes.
    struct Frame {
        Json* container;
        bool object;
        std::set<std::string> keys;  // of an object, so far
        std::string key;             // an object's current key
        std::size_t index = 0;       // an array's current element
    };
    // Places a value where the parser is; the containers on the stack stay where they
    // are, as only the innermost one grows.
    Json* Put(Json value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& f = frames_.back();
        if (f.object) {
            Json& slot = (*f.container)[f.key];
            slot = std::move(value);
            return &slot;
        }
        f.container->push_back(std::move(value));
        ++f.index;
        return &f.container->back();
    }
    bool Open(Json empty, bool object) {
        // Put counts the new container as a finished element, so the next line takes that back
        // until Close. In [7, {"a": 1, "a": 2}] the index is 1 after the 7, 2 after Put and 1
        // again while the object is open, which names the repeat /1/a.
        Json* made = Put(std::move(empty));
        if (!frames_.empty() && !frames_.back().object) --frames_.back().index;  // counted once it ends
        frames_.push_back({made, object, {}, {}, 0});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
        return true;
    }
    std::string Path() const {
        std::string p;
        for (const Frame& f : frames_) p += "/" + (f.object ? PointerSegment(f.key) : std::to_string(f.index));
        return p;
    }

    Json root_;
    std::vector<Frame> frames_;
    std::vector<std::pair<std::string, std::string>> duplicates_;
    std::string error_;
};

// Returns nothing only after adding at least one problem. Problems are named by display directly
// rather than through Problem, because an included file has no entry in origins_ yet.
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
    StrictReader reader;
    if (!Json::sax_parse(text.begin(), text.end(), &reader)) {
        std::string why = reader.Error().empty() ? std::string("parse error") : reader.Error();
        // The library's message starts with a tag such as "[json.exception.parse_error.101]",
        // whose underscore keeps it from matching; the cut leaves "parse error at line ...".
        const auto cut = why.find("parse error");
        problems.push_back({display, at, "not valid JSON: " + (cut != std::string::npos ? why.substr(cut) : why)});
        return std::nullopt;
    }
    if (!reader.Duplicates().empty()) {
        for (const auto& [pointer, key] : reader.Duplicates())
            problems.push_back({display, pointer, "the key '" + key + "' appears twice"});
        return std::nullopt;
    }
    Json parsed = std::move(reader.Root());
    // Expand makes one nested call per level, so a file's depth is bounded before its tree is
    // handed on.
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
    // An oversized file is not read. Blanks one byte over the limit take its place, so ParseText
    // refuses them with its message about size.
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
        // Expects normalised paths. With folder /s, /s/../x has become /x and gives "../x", which
        // is outside; the folder itself gives "." and is inside. An empty result means there is no
        // relative path, as between an absolute and a relative one.
        const fs::path rel = p.lexically_relative(f);
        return !rel.empty() && *rel.begin() != "..";
    };
    if (!inside(path.lexically_normal(), folder.lexically_normal())) return false;
    // Symbolic links followed: a link inside the folder to a file elsewhere is outside.
    std::error_code ec;
    // Resolves the part of the path that exists and appends the rest, so a file that does not
    // exist can be judged too. The folder is resolved as well, or one reached through a link would
    // not match its own files.
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path realFolder = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    return inside(realPath, realFolder);
}

// A document can come back together with problems, from includes that failed, so the caller has to
// look at both.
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
    // The empty pointer is a prefix of the others, so OriginOf falls back to the outermost file.
    // It has to be here before Expand reports anything.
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
    // Only the last part of displayName is used: "scenes/lake.json" with folder /a becomes
    // /a/lake.json, and /a is the root folder for includes. The file need not exist.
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
        // Returning after fail leaves the node as it was, with its include key, by which the scene
        // loader recognises it and stays silent about it.
        auto fail = [&](std::string why) { problems.push_back(Problem(at, std::move(why))); };
        const Json& target = node.at(kIncludeKey);
        if (node.size() != 1) return fail("an include stands alone: no other keys beside \"$include\"");
        if (!target.is_string() || target.get<std::string>().empty()) return fail("expected a relative file path");
        const fs::path rel(target.get<std::string>());
        if (rel.is_absolute()) return fail("an include path must be relative, not '" + rel.string() + "'");
        // Resolved against the including file but limited by the root folder: parts/a.json may
        // include "../b.json" when that lands beside the outermost file.
        const fs::path resolved = (file.parent_path() / rel).lexically_normal();
        if (!LiesInside(resolved, rootFolder_)) return fail("'" + rel.string() + "' lies outside the scene's folder");
        // The chain holds just the files being expanded at this moment, so two neighbours may
        // include the same file; only a file beneath itself is refused.
        if (std::find(chain.begin(), chain.end(), resolved) != chain.end())
            return fail("'" + rel.string() + "' includes itself");
        // The chain counts the outermost file too: with 17 entries, 16 includes are open, and one
        // more is refused.
        if (static_cast<int>(chain.size()) > kMaxIncludeDepth)
            return fail("includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
        const std::string includedDisplay = (fs::path(display).parent_path() / rel).lexically_normal().string();
        auto text = ReadFile(resolved);
        if (!text) return fail("cannot read '" + rel.string() + "'");
        auto parsed = ParseText(*text, includedDisplay, "/", problems);
        if (!parsed) return;
        // This destroys the include object, so target must not be used from here on.
        node = std::move(*parsed);
        origins_.push_back({pointer, includedDisplay});
        chain.push_back(resolved);
        // The pointer stays the same, so a file whose root is itself an include is expanded in
        // place.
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
        // The character after the prefix must be a slash, or an origin at /objects/1 would also
        // claim /objects/10.
        const bool within = pointer == o.pointer ||
                            (pointer.size() > o.pointer.size() && pointer.compare(0, o.pointer.size(), o.pointer) == 0 &&
                             pointer[o.pointer.size()] == '/');
        // The longest prefix wins. On equal length the later origin does, since a file whose root
        // is an include shares its pointer with the file that replaced it.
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
    // For an origin at /objects/3, the pointer /objects/3/name becomes /name inside the included
    // file.
    std::string inner = pointer.substr(o->pointer.size());
    return {o->file, inner.empty() ? "/" : inner, std::move(message)};
}

}  // namespace engine
