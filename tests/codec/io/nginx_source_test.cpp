// The HTTP reader against a real server: nginx, started by the test as the current user
// on a free loopback port with a configuration, pid file, logs and temporary folders of
// its own in a temporary folder. It serves the sequence as static files (ranges, ETag,
// Last-Modified), from a folder with gzip on, without ETags (Last-Modified validates),
// and through a second server with proxy_cache in front of the first, as a CDN would.
// Skipped when nginx is not installed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "codec/format/sequence_file.h"
#include "codec/io/http_source.h"
#include "codec/testing/test_sequences.h"

namespace zyd::test {
namespace {

namespace fs = std::filesystem;

// A port nobody listens on now (the kernel's choice for a socket bound to port 0).
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0) ::close(s);
    return port;
}

bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0) ::close(s);
    return ok;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t Lines(const fs::path& file) {
    const std::string text = ReadText(file);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// nginx in the foreground as one process (no master, so no change of user), ended by
// SIGQUIT when the test ends.
class Nginx {
public:
    explicit Nginx(const fs::path& root) : root_(root) {
        origin = FreePort();
        cdn = FreePort();
        for (const char* d : {"www/plain", "www/gzip", "www/noetag", "tmp", "cdn"}) fs::create_directories(root / d);
        const std::string r = root.string();
        std::ofstream(root / "nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
            << "pid " << r << "/nginx.pid;\nerror_log " << r << "/error.log info;\n"
            << "events { worker_connections 64; }\nhttp {\n"
            << "  default_type application/octet-stream;\n"
            << "  client_body_temp_path " << r << "/tmp/body;\n  proxy_temp_path " << r << "/tmp/proxy;\n"
            << "  fastcgi_temp_path " << r << "/tmp/fastcgi;\n  uwsgi_temp_path " << r << "/tmp/uwsgi;\n"
            << "  scgi_temp_path " << r << "/tmp/scgi;\n"
            << "  proxy_cache_path " << r << "/cdn keys_zone=cdn:1m max_size=64m inactive=1h use_temp_path=off;\n"
            << "  server {\n    listen 127.0.0.1:" << origin << ";\n    root " << r << "/www;\n"
            << "    access_log " << r << "/origin.log;\n"
            << "    location /gzip/ { gzip on; gzip_types application/octet-stream; gzip_min_length 1; }\n"
            << "    location /noetag/ { etag off; }\n  }\n"
            << "  server {\n    listen 127.0.0.1:" << cdn << ";\n    access_log " << r << "/cdn.log;\n"
            << "    location / {\n      proxy_pass http://127.0.0.1:" << origin << ";\n"
            << "      proxy_cache cdn;\n      proxy_cache_valid 200 206 1h;\n"
            << "      add_header X-Cache-Status $upstream_cache_status;\n    }\n  }\n}\n";
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string conf = (root / "nginx.conf").string(), log = (root / "error.log").string();
            ::execl(ARDENO_NGINX_PATH, ARDENO_NGINX_PATH, "-p", r.c_str(), "-c", conf.c_str(), "-e", log.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until && !(Accepts(origin) && Accepts(cdn))) {
            int status = 0;
            if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~Nginx() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGQUIT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool Running() const { return pid_ > 0 && Accepts(origin) && Accepts(cdn); }
    std::string Failure() const { return "nginx did not start: " + ReadText(root_ / "error.log"); }
    std::string Url(const std::string& path, bool throughCdn = false) const {
        return "http://127.0.0.1:" + std::to_string(throughCdn ? cdn : origin) + "/" + path;
    }
    // Requests the origin has answered so far (one line each in its access log). nginx
    // writes a request's line after its answer has gone out, so the count is taken once
    // the log has stayed the same for a moment.
    size_t OriginRequests() const {
        size_t lines = Lines(root_ / "origin.log");
        for (int quiet = 0, tries = 0; quiet < 4 && tries < 100; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const size_t now = Lines(root_ / "origin.log");
            quiet = now == lines ? quiet + 1 : 0;
            lines = now;
        }
        return lines;
    }
    std::string OriginLog() const { return ReadText(root_ / "origin.log"); }

    int origin = 0, cdn = 0;

private:
    fs::path root_;
    pid_t pid_ = -1;
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The headers of a GET with the given request headers (the body is left unread).
std::string HeadersOf(const std::string& url, const std::string& header) {
    std::string headers;
    CURL* c = curl_easy_init();
    curl_slist* list = curl_slist_append(nullptr, header.c_str());
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &headers);
    curl_easy_perform(c);
    curl_slist_free_all(list);
    curl_easy_cleanup(c);
    for (auto& ch : headers) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return headers;
}

class NginxSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(ARDENO_NGINX_PATH).empty()) GTEST_SKIP() << "nginx is not installed (Debian package nginx)";
        setenv("ZYD_CACHE_DIR", dir.Path("cache").c_str(), 1);
        SynthParams params;
        params.frames = 40;  // over three of the least windows
        WriteSynth(dir.Path("seq.zyd"), params);
        params.frames = 45;  // another file, of another size
        WriteSynth(dir.Path("other.zyd"), params);
        for (const char* folder : {"plain", "gzip", "noetag"}) {
            fs::create_directories(dir.Path("nginx/www/") + folder);
            fs::copy_file(dir.Path("seq.zyd"), dir.Path("nginx/www/") + folder + "/seq.zyd",
                          fs::copy_options::overwrite_existing);
        }
        server = std::make_unique<Nginx>(dir.Path("nginx"));
        ASSERT_TRUE(server->Running()) << server->Failure();
    }

    // Reads every frame through a fresh source (checksums included) and compares the
    // records with those of the local file `expected`; true when all were the same.
    bool ReadAll(const std::string& url, const std::string& expected, bool keep = false) {
        std::string error;
        HttpOptions options;
        options.downloadSize = 64 << 10;
        auto source = HttpSource::Open(url, &error, options);
        EXPECT_TRUE(source) << error;
        if (!source) return false;
        source->SetKeepInCache(keep);
        auto file = SequenceFile::Open(std::move(source), &error);
        EXPECT_TRUE(file) << error;
        auto local = SequenceFile::Open(dir.Path(expected), &error);
        EXPECT_TRUE(local) << error;
        if (!file || !local) return false;
        EXPECT_EQ(file->Header().frameCount, local->Header().frameCount);
        bool all = file->Header().frameCount == local->Header().frameCount;
        std::vector<uint8_t> record, want;
        for (uint32_t f = 0; all && f < file->Header().frameCount; ++f) {
            const bool good = file->ReadRecord(f, record, &error) > 0 && local->ReadRecord(f, want, &error) > 0;
            EXPECT_TRUE(good) << "frame " << f << ": " << error;
            EXPECT_EQ(record, want) << "frame " << f;
            all = good && record == want;
        }
        return all;
    }
    // Replaces the served file as a deployment does: a new file renamed over the old,
    // its time a minute later (nginx's ETag and Last-Modified follow the time and size).
    void Replace(const std::string& folder, const std::string& with) {
        const fs::path target = dir.Path("nginx/www/") + folder + "/seq.zyd";
        const fs::path next = target.string() + ".new";
        fs::copy_file(dir.Path(with), next, fs::copy_options::overwrite_existing);
        fs::last_write_time(next, fs::last_write_time(target) + std::chrono::minutes(1));
        fs::rename(next, target);
    }

    TempDir dir;
    std::unique_ptr<Nginx> server;
};

TEST_F(NginxSourceTest, ReadsEveryFrameWithRangeRequests) {
    EXPECT_TRUE(ReadAll(server->Url("plain/seq.zyd"), "seq.zyd"));
    const std::string log = server->OriginLog();
    EXPECT_NE(log.find("\" 206 "), std::string::npos) << log;
    EXPECT_EQ(log.find("\" 200 "), std::string::npos) << "every answer is a range\n" << log;
    EXPECT_GE(server->OriginRequests(), 3u);
}

// The kept copy is used again after the server confirms it by its ETag, or by its
// Last-Modified where the server sends no ETag; a replaced file is fetched anew.
TEST_F(NginxSourceTest, TheCacheIsRevalidatedByETagAndByLastModified) {
    for (const char* folder : {"plain", "noetag"}) {
        SCOPED_TRACE(folder);
        const std::string url = server->Url(std::string(folder) + "/seq.zyd");
        if (std::string(folder) == "noetag") {
            EXPECT_EQ(HeadersOf(url, "Range: bytes=0-0").find("etag:"), std::string::npos);
        }
        EXPECT_TRUE(ReadAll(url, "seq.zyd", true));
        size_t before = server->OriginRequests();
        EXPECT_TRUE(ReadAll(url, "seq.zyd", true));
        EXPECT_EQ(server->OriginRequests() - before, 1u) << "only the opening probe goes to the server";
        Replace(folder, "other.zyd");
        EXPECT_TRUE(ReadAll(url, "other.zyd", true)) << "the kept copy of the old file is not used";
        before = server->OriginRequests();
        EXPECT_TRUE(ReadAll(url, "other.zyd", true));
        EXPECT_EQ(server->OriginRequests() - before, 1u) << "the new file is kept in its turn";
    }
}

// A file replaced while it plays is never mixed with the new one: the next fetch says
// that the file changed (nginx answers If-Range with another validator with the whole
// new file, which the reader refuses).
TEST_F(NginxSourceTest, AFileReplacedWhilePlayingIsReportedNotMixed) {
    std::string error;
    HttpOptions options;
    options.downloadSize = 64 << 10;
    auto source = HttpSource::Open(server->Url("plain/seq.zyd"), &error, options);
    ASSERT_TRUE(source) << error;
    HttpSource* http = source.get();
    auto file = SequenceFile::Open(std::move(source), &error);
    ASSERT_TRUE(file) << error;
    http->SetReadLead(0);  // the least windows: the rest of the file is still to fetch
    std::vector<uint8_t> record;
    ASSERT_GT(file->ReadRecord(0, record, &error), 0u) << error;
    Replace("plain", "other.zyd");
    bool failed = false;
    for (uint32_t f = 1; f < file->Header().frameCount && !failed; ++f) failed = file->ReadRecord(f, record, &error) == 0;
    ASSERT_TRUE(failed) << "every frame read after the file was replaced";
    EXPECT_NE(error.find("the file changed on the server"), std::string::npos) << error;
}

// gzip on for the folder: what is asked for without ranges comes compressed, the
// reader's range requests still get the file's own bytes.
TEST_F(NginxSourceTest, RangesStillWorkWhereGzipIsOn) {
    const std::string url = server->Url("gzip/seq.zyd");
    EXPECT_NE(HeadersOf(url, "Accept-Encoding: gzip").find("content-encoding: gzip"), std::string::npos)
        << "gzip is on for the folder";
    EXPECT_TRUE(ReadAll(url, "seq.zyd", true));
    EXPECT_TRUE(ReadAll(url, "seq.zyd", true)) << "and from the kept copy";
}

// Through a caching proxy: the second reader is served from the proxy's cache without a
// request reaching the origin.
TEST_F(NginxSourceTest, ThroughACachingProxyTheOriginIsAskedOnce) {
    const std::string url = server->Url("plain/seq.zyd", true);
    EXPECT_TRUE(ReadAll(url, "seq.zyd"));
    const size_t before = server->OriginRequests();
    EXPECT_GE(before, 1u);
    EXPECT_TRUE(ReadAll(url, "seq.zyd"));
    EXPECT_EQ(server->OriginRequests(), before) << "the proxy answered from its cache\n" << server->OriginLog();
    EXPECT_NE(HeadersOf(url, "Range: bytes=0-0").find("x-cache-status: hit"), std::string::npos);
}

}  // namespace
}  // namespace zyd::test
