/*
 * Stores events as numbered JSON lines on disk and gives them back in batches until the server has
 * them. Construction recovers the counters from the mark file and both line files. After that an
 * append numbers and writes a line, a batch is read back from disk, and an acknowledgement moves
 * the mark forward and trims what it covers. A line waits while its seq is above uploadedSeq. The
 * files mutex keeps appending, reading and trimming apart, since they run on different threads.
 */
#include "platform/AnalyticsOutbox.h"

#include "engine/base/Json.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The mark is written by the main thread (the install id, once) and the uploader (every
// acknowledgement): one at a time.
std::mutex& MarkLock() {
    static std::mutex lock;
    return lock;
}

struct LinesSeen {
    std::uint64_t firstSeq = 0;
    std::uint64_t lastSeq = 0;
    std::string installId;
};

// Every whole line of the file, in order; a missing or unreadable file has none.
template <typename Visit> void ForEachLine(const std::filesystem::path& file, Visit visit) {
    std::string text;
    try {
        text = engine::ReadWholeFile(file, 2 * AnalyticsOutbox::SizeLimit);
    } catch (const engine::FileReadError&) {
        return;
    }
    std::size_t start = 0;
    // The search stops at the last line break, so a tail without one is not visited. The break
    // stays part of the view, which lets NextBatch join lines as they are.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        if (!visit(std::string_view(text).substr(start, end - start + 1))) {
            return;
        }
        start = end + 1;
    }
}

// Lines without a seq are passed over. JSON is parsed only until an install id is found, and a
// line that fails to parse does not stop the scan.
LinesSeen ScanLines(const std::filesystem::path& file) {
    LinesSeen seen;
    ForEachLine(file, [&](std::string_view line) {
        const std::uint64_t seq = SeqOfLine(line);
        if (seq == 0) {
            return true;
        }
        if (seen.firstSeq == 0) {
            seen.firstSeq = seq;
        }
        seen.lastSeq = std::max(seen.lastSeq, seq);
        if (seen.installId.empty()) {
            try {
                const engine::Json json = engine::Json::Parse(line);
                if (const engine::Json* id = json.Find("install_id"); id && id->IsString()) {
                    seen.installId = id->AsString();
                }
            } catch (const engine::JsonError&) {
            }
        }
        return true;
    });
    return seen;
}

} // namespace

// Searches the text instead of parsing JSON. The digits must follow the colon directly: "seq":12
// gives 12, while a space, a non-digit or a number too large for 64 bits leaves the result at 0.
std::uint64_t SeqOfLine(std::string_view line) {
    // Inside a string every quote is escaped, so this member name cannot be matched by a payload.
    constexpr std::string_view Key = "\"seq\":";
    const std::size_t at = line.find(Key);
    if (at == std::string_view::npos) {
        return 0;
    }
    std::uint64_t seq = 0;
    const char* first = line.data() + at + Key.size();
    std::from_chars(first, line.data() + line.size(), seq);
    return seq;
}

AnalyticsOutbox::AnalyticsOutbox(std::filesystem::path folderPath, Identity id)
    : folder(std::move(folderPath)), path(folder / FileName), olderPath(path.string() + ".1"),
      identity(std::move(id)), sessionId(NewRandomUuid()) {
    Recover();
}

void AnalyticsOutbox::Recover() {
    const std::filesystem::path markPath = folder / MarkFileName;
    std::error_code error;
    if (std::filesystem::exists(markPath, error)) {
        try {
            const engine::Json mark = engine::Json::Parse(engine::ReadWholeFile(markPath, 4096));
            installId = mark.Get("install_id").AsString();
            // A negative number is raised to 0 first; cast directly, -1 would become the largest
            // 64-bit value and every line would count as uploaded.
            uploadedSeq =
                static_cast<std::uint64_t>(std::max<std::int64_t>(0, mark.Get("uploaded_seq").AsInt()));
            markStored = true;
        } catch (const std::exception& e) {
            // The id may have been read before the second member failed, so both are reset
            // together. markStored stays false, which makes the next successful append write a new
            // mark.
            installId.clear();
            uploadedSeq = 0;
            engine::Log::Warning("Analytics: \"" + markPath.string() + "\" is unreadable (" + e.what() +
                                 "); waiting lines are sent again, and the server removes the duplicates");
        }
    }
    const LinesSeen older = ScanLines(olderPath);
    const LinesSeen current = ScanLines(path);
    olderFirstSeq = older.firstSeq;
    olderLastSeq = older.lastSeq;
    currentFirstSeq = current.firstSeq;
    // The mark takes part because trimming can leave both files empty: with no lines and a mark of
    // 40, the next event still gets 41. Numbers at or below the mark would be skipped by
    // NextBatch.
    lastSeq = std::max({older.lastSeq, current.lastSeq, uploadedSeq.load()});
    if (installId.empty()) {
        installId = !current.installId.empty() ? current.installId
                    : !older.installId.empty() ? older.installId
                                               : NewRandomUuid();
    }
}

void AnalyticsOutbox::SetAppendListener(std::function<void()> listener) {
    appendListener = std::move(listener);
}

// Only the numbering and the write happen under the files lock; logging, the mark and the listener
// follow after its release. A run of failed writes gives one warning.
void AnalyticsOutbox::Append(const AnalyticsEvent& event) {
    std::string problem;
    {
        const std::lock_guard<std::mutex> hold(files);
        AnalyticsEnvelope envelope;
        envelope.EventId = NewRandomUuid();
        envelope.InstallId = installId;
        envelope.SessionId = sessionId;
        envelope.Seq = lastSeq + 1;
        envelope.AppVersion = identity.AppVersion;
        envelope.Platform = identity.Platform;
        envelope.Build = identity.Build;
        try {
            WriteLine(ToJsonLine(envelope, event) + "\n", envelope.Seq);
        } catch (const engine::FileWriteError& e) {
            problem = e.what();
        }
    }
    if (!problem.empty()) {
        if (!failing) {
            engine::Log::Warning("Analytics: " + problem + "; events are lost until it works again");
        }
        failing = true;
        return;
    }
    if (failing) {
        engine::Log::Info("Analytics: writing \"" + path.string() + "\" works again");
        failing = false;
    }
    if (!markStored) {
        // Once per install; the id is also on every line, so a failure here costs nothing lasting.
        markStored = true;
        try {
            StoreMark(uploadedSeq);
        } catch (const engine::FileWriteError& e) {
            engine::Log::Warning(std::string("Analytics: ") + e.what() +
                                 "; the install id is read back from analytics.jsonl instead");
        }
    }
    if (appendListener) {
        appendListener();
    }
}

// The caller holds the files lock. Rotation comes before the open, because a descriptor opened
// earlier would still point at the file that was moved aside.
void AnalyticsOutbox::WriteLine(const std::string& line, std::uint64_t seq) {
    Rotate(line.size());
    const int fd = engine::OpenForAppend(path);
    try {
        // One write with O_APPEND lands whole at the end; a part written on a full disk is cut back.
        engine::AppendWhole(fd, path, line);
    } catch (const engine::FileWriteError&) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    // A seq is spent only on a line that landed, so the lines on disk never skip one.
    lastSeq = seq;
    if (currentFirstSeq == 0) {
        currentFirstSeq = seq;
    }
}

void AnalyticsOutbox::Rotate(std::size_t incoming) {
    // Lines still waiting in the older file raise the limit, since rotating replaces that file.
    // With uploads off, or with its last seq 80 and 80 acknowledged, the ordinary limit applies.
    const bool olderWaits = uploading && olderLastSeq > uploadedSeq;
    if (!engine::RotateAppendedFile(path, incoming, olderWaits ? SizeLimit : engine::AppendedFileLimit)) {
        return;
    }
    if (olderWaits) {
        const std::uint64_t from = std::max(uploadedSeq.load() + 1, olderFirstSeq);
        engine::Log::Warning("Analytics: the outbox is full (" + std::to_string(SizeLimit >> 20U) +
                             " MiB not uploaded); its oldest events, seq " + std::to_string(from) + " to " +
                             std::to_string(olderLastSeq) + ", are dropped");
    }
    olderFirstSeq = currentFirstSeq;
    olderLastSeq = lastSeq;
    currentFirstSeq = 0;
}

AnalyticsBatch AnalyticsOutbox::NextBatch(int maxEvents) const {
    AnalyticsBatch batch;
    const std::lock_guard<std::mutex> hold(files);
    const std::uint64_t after = uploadedSeq;
    auto take = [&](std::string_view line) {
        const std::uint64_t seq = SeqOfLine(line);
        if (seq > after && seq > batch.LastSeq) {
            batch.Lines += line;
            batch.LastSeq = seq;
            ++batch.Count;
        }
        return batch.Count < maxEvents;
    };
    if (olderLastSeq > after) {
        ForEachLine(olderPath, take);
    }
    if (batch.Count < maxEvents) {
        ForEachLine(path, take);
    }
    return batch;
}

std::string AnalyticsOutbox::Acknowledge(std::uint64_t acknowledged) {
    if (acknowledged <= uploadedSeq) {
        return {};
    }
    std::string problem;
    // The mark is written before the files lock is taken, so this write does not keep Append from
    // the files, and before trimming, so lines leave the disk only once the mark covers them.
    try {
        StoreMark(acknowledged);
    } catch (const engine::FileWriteError& e) {
        problem = e.what();
    }
    const std::lock_guard<std::mutex> hold(files);
    // Moves on even when the mark failed, so the same batch is not sent twice in this run.
    uploadedSeq = acknowledged;
    if (!problem.empty()) {
        // Without the mark a relaunch sends these again: keep them until it can be written.
        return problem;
    }
    std::error_code error;
    if (olderLastSeq != 0 && olderLastSeq <= acknowledged) {
        std::filesystem::remove(olderPath, error);
        olderFirstSeq = 0;
        olderLastSeq = 0;
    }
    if (currentFirstSeq != 0 && lastSeq <= acknowledged) {
        std::filesystem::resize_file(path, 0, error);
        if (!error) {
            currentFirstSeq = 0;
        }
    }
    return {};
}

// installId is set only during construction, so either thread reads it here without the files
// lock.
void AnalyticsOutbox::StoreMark(std::uint64_t acknowledged) const {
    engine::Json mark = engine::Json::MakeObject();
    mark.Set("install_id", installId);
    mark.Set("uploaded_seq", static_cast<std::int64_t>(acknowledged));
    const std::lock_guard<std::mutex> hold(MarkLock());
    engine::WriteFileAtomically(folder / MarkFileName, mark.Dump() + "\n");
}

} // namespace platform
