// libFuzzer target over the HTTP source's handling of answers: a loopback server sends
// the input's pieces (split at "\n#next\n") as the raw answers to successive requests,
// status line, headers and body as they come, then closes; the source opens the sequence
// (probe, index) and reads its first frames. Deadlines and back-offs are short so that a
// silent or broken answer costs little.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "codec/format/trial_decode.h"
#include "codec/format/sequence_file.h"
#include "codec/io/http_source.h"
#include "fuzz/fuzz_targets.h"

namespace zyd::fuzz {
namespace {

// Accepts connections on 127.0.0.1 for the whole process; each gets the next answer.
class LoopbackResponder {
public:
    static LoopbackResponder& Instance() {
        static LoopbackResponder* responder = new LoopbackResponder();  // lives as long as the process
        return *responder;
    }
    void SetAnswers(std::vector<std::string> next) {
        std::lock_guard lock(mutex);
        answers = std::move(next);
        served = 0;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/f.zyd"; }

private:
    LoopbackResponder() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(listener, reinterpret_cast<sockaddr*>(&addr), len);
        listen(listener, 16);
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        std::thread([this] { Run(); }).detach();
    }
    void Run() {
        for (;;) {
            const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // The request itself does not matter: read what has come, answer, close.
            char buf[4096];
            timeval tv{0, 100000};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
            std::string answer;
            {
                std::lock_guard lock(mutex);
                if (!answers.empty()) answer = answers[served++ % answers.size()];
            }
            for (size_t at = 0; at < answer.size();) {
                const ssize_t n = send(c, answer.data() + at, answer.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += size_t(n);
            }
            close(c);
        }
    }
    int listener = -1;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> answers;
    size_t served = 0;
};

}  // namespace

void HttpResponses(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> answers;
    const std::string separator = "\n#next\n";
    for (size_t at = 0;;) {
        const size_t next = input.find(separator, at);
        answers.push_back(input.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + separator.size();
    }
    LoopbackResponder& responder = LoopbackResponder::Instance();
    responder.SetAnswers(std::move(answers));
    HttpOptions options;
    options.openTimeout = std::chrono::milliseconds(100);
    options.stallTimeout = std::chrono::milliseconds(1000);
    options.retryBackoff = std::chrono::milliseconds(1);
    options.wholeBodyLimit = size_t(1) << 20;
    options.downloadSize = HttpSource::kMinDownloadSize;
    std::string error;
    auto source = HttpSource::Open(responder.Url(), &error, options);
    if (!source) return;
    auto file = SequenceFile::Open(std::move(source), &error);
    if (!file) return;
    CheckFrames(*file, 4);
}

}  // namespace zyd::fuzz

ZYD_FUZZ_TARGET(zyd::fuzz::HttpResponses)
