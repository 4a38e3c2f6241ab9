/*
 * One worker thread accepts connections on a loopback port and handles them one at a time: it
 * reads a whole request, takes the next answer off the script, and acts on it. Meanwhile the test
 * thread queues answers, reads the count and the lines, or waits for a condition on them. The
 * script, the count and the lines are shared between the two and guarded by one mutex. The
 * descriptors of unanswered connections belong to the worker until the destructor has joined it.
 */
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace zoo::test {

// A small HTTP server on the loopback that stands in for an analytics collector: each POST gets the
// next answer of its script (a status, a dropped connection, or no answer at all), then 200 for good.
// The lines of every batch it answered with 2xx are kept, decompressed.
class AnalyticsReceiver {
public:
    // LoseReply keeps the batch but drops the connection before answering, as a reply lost on the way
    // would: the game sends the batch again.
    enum class Answer { Accept, ServerError, Refuse, Drop, Hang, LoseReply };

    explicit AnalyticsReceiver(std::deque<Answer> script = {}) : script(std::move(script)) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, so bind lets the system pick a free one; getsockname then writes
        // the chosen port back into the same struct.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener, 16) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("the test receiver cannot listen on the loopback");
        }
        port = ntohs(address.sin_port);
        // Started last: the worker reads the listener without the lock, so it must be set before
        // the thread exists.
        worker = std::thread([this] { Serve(); });
    }
    ~AnalyticsReceiver() {
        // The worker sees the flag between two requests, so an idle one ends within about 50 ms
        // and a busy one finishes its request first. The descriptors may be closed only after the
        // join, as the worker uses them until then.
        stopping = true;
        worker.join();
        for (const int fd : hung) {
            ::close(fd);
        }
        ::close(listener);
    }
    AnalyticsReceiver(const AnalyticsReceiver&) = delete;
    AnalyticsReceiver& operator=(const AnalyticsReceiver&) = delete;

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port) + "/events"; }

    int Requests() const {
        const std::lock_guard<std::mutex> hold(lock);
        return requests;
    }
    // Every line of every accepted batch, duplicates included.
    std::vector<std::string> Lines() const {
        const std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
    // Appends answers for the requests still to come.
    void Then(Answer answer) {
        const std::lock_guard<std::mutex> hold(lock);
        script.push_back(answer);
    }

    // Waits (in real time, bounded) until the predicate holds of the receiver; returns whether it did.
    template <typename Predicate>
    bool WaitUntil(Predicate holds, std::chrono::seconds limit = std::chrono::seconds(30)) const {
        // The lock is let go while the predicate runs, because the predicate calls Requests() or
        // Lines(), which take the same non-recursive mutex and would deadlock. wait_for needs it
        // held again when the lambda returns. On a timeout the result is the predicate's last
        // value.
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, limit, [&] {
            hold.unlock();
            const bool done = holds(*this);
            hold.lock();
            return done;
        });
    }

private:
    void Serve() {
        while (!stopping) {
            pollfd poll{listener, POLLIN, 0};
            // The short timeout brings the loop back to the stopping flag; a plain blocking accept
            // would keep the destructor's join waiting for a client.
            if (::poll(&poll, 1, 50) <= 0) {
                continue;
            }
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                Handle(fd);
            }
        }
    }

    // Takes over the descriptor: every way out closes it, except Hang, which puts it aside for the
    // destructor.
    void Handle(int fd) {
        std::string request;
        std::size_t bodyStart = std::string::npos;
        std::size_t length = 0;
        char buffer[65536];
        for (;;) {
            // The length means nothing until the end of the headers is found. With headers of 120
            // bytes, blank line included, and a Content-Length of 30, the request is whole at 150
            // bytes.
            if (bodyStart != std::string::npos && request.size() >= bodyStart + length) {
                break;
            }
            pollfd poll{fd, POLLIN, 0};
            // A client silent for five seconds is given up. Such a request is not counted and uses
            // up no answer of the script.
            if (::poll(&poll, 1, 5000) <= 0) {
                ::close(fd);
                return;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
            // The search covers all the text so far, since the blank line can be split between two
            // reads.
            if (bodyStart == std::string::npos &&
                (bodyStart = request.find("\r\n\r\n")) != std::string::npos) {
                bodyStart += 4;
                // Header names ignore case. Lower keeps the length, so the offset found in the
                // lowered copy fits the original; 15 is the length of "content-length:", and stoul
                // skips the space after it. Without the header the body counts as empty.
                const std::size_t at = Lower(request.substr(0, bodyStart)).find("content-length:");
                length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 15));
            }
        }
        Answer answer = Answer::Accept;
        {
            const std::lock_guard<std::mutex> hold(lock);
            ++requests;
            if (!script.empty()) {
                answer = script.front();
                script.pop_front();
            }
        }
        switch (answer) {
        case Answer::Hang:
            // Left open, so the client sees neither a reply nor a closed connection.
            hung.push_back(fd);
            break;
        case Answer::Drop:
            ::close(fd);
            break;
        case Answer::ServerError:
            Reply(fd, "500 Internal Server Error");
            break;
        case Answer::Refuse:
            Reply(fd, "400 Bad Request");
            break;
        case Answer::Accept:
        case Answer::LoseReply: {
            const std::string text = Gunzip(request.substr(bodyStart, length));
            {
                const std::lock_guard<std::mutex> hold(lock);
                // Only text ended by a newline becomes a line: "a\nb\n" gives two, "a\nb" only the
                // first.
                std::size_t start = 0;
                for (std::size_t end = text.find('\n'); end != std::string::npos;
                     end = text.find('\n', start)) {
                    lines.push_back(text.substr(start, end - start));
                    start = end + 1;
                }
            }
            // The lines are stored by now, so a client that has its 200 can count on finding them
            // in Lines().
            if (answer == Answer::LoseReply) {
                ::close(fd);
            } else {
                Reply(fd, "200 OK");
            }
            break;
        }
        }
        changed.notify_all();
    }

    static void Reply(int fd, const std::string& status) {
        const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, reply.data(), reply.size());
        ::close(fd);
    }

    static std::string Lower(std::string text) {
        for (char& c : text) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return text;
    }

    // Unpacks a whole gzip body. The loop ends at the end of the stream or at the first error, and
    // an empty or cut-off body counts as an error. Such a body yields the single line "not gzip",
    // which shows up among the kept lines.
    static std::string Gunzip(const std::string& body) {
        z_stream stream{};
        // 15 is the largest window, and adding 16 makes zlib accept a gzip header only.
        if (inflateInit2(&stream, 15 + 16) != Z_OK) {
            return {};
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
        stream.avail_in = static_cast<uInt>(body.size());
        std::string out;
        char chunk[65536];
        int result = Z_OK;
        while (result == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            result = inflate(&stream, Z_NO_FLUSH);
            out.append(chunk, sizeof chunk - stream.avail_out);
        }
        inflateEnd(&stream);
        return result == Z_STREAM_END ? out : std::string("not gzip\n");
    }

    int listener = -1;
    int port = 0;
    // Atomic because the worker reads it without the lock.
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::deque<Answer> script;
    int requests = 0;
    std::vector<std::string> lines;
    std::vector<int> hung;
    std::thread worker;
};

} // namespace zoo::test
