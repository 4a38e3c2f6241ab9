/*
 * Sends gzip-compressed, newline-delimited JSON over HTTP and reports each attempt as an answer
 * that holds either the server's status or 0 with a problem text. The transport object keeps
 * libcurl's global state up for its lifetime, while all that one request needs is made and
 * released inside Post. Post labels its body as gzip but does not compress it, so the caller
 * passes text through GzipCompress first.
 */
#include "platform/CurlTransport.h"

#include <curl/curl.h>
#include <memory>
#include <stdexcept>
#include <zlib.h>

namespace platform {

namespace {

int AbortWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl abort the transfer, so curl_easy_perform fails and Post
    // answers with status 0.
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

// The answer's body is not needed: only its status says what became of the batch.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) {
    // Any other count would tell libcurl that the write failed and end the request with an error.
    return size * count;
}

} // namespace

CurlTransport::CurlTransport() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        throw std::runtime_error("libcurl cannot start");
    }
}

CurlTransport::~CurlTransport() {
    curl_global_cleanup();
}

HttpAnswer CurlTransport::Post(const std::string& address, const std::string& gzipBody,
                               std::chrono::milliseconds timeout, const std::atomic<bool>& cancel) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return {0, "libcurl cannot make a request"};
    }
    curl_slist* rawHeaders = nullptr;
    rawHeaders = curl_slist_append(rawHeaders, "Content-Type: application/x-ndjson");
    rawHeaders = curl_slist_append(rawHeaders, "Content-Encoding: gzip");
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(rawHeaders,
                                                                              curl_slist_free_all);
    char problem[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the bytes, so gzipBody must stay unchanged until
    // curl_easy_perform returns. The explicit size below is needed because gzip data can contain
    // zero bytes.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, gzipBody.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(gzipBody.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    // Progress reports are off by default, and without this the cancel callback would not be
    // called.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancel));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, problem);
    const CURLcode result = curl_easy_perform(handle);
    // Only transport failures land here. A 404 or 500 still counts as CURLE_OK and is returned
    // below as its status.
    if (result != CURLE_OK) {
        return {0, problem[0] != '\0' ? problem : curl_easy_strerror(result)};
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return {status, {}};
}

std::string GzipCompress(const std::string& text) {
    z_stream stream{};
    // 15 window bits plus 16: the gzip wrapper rather than zlib's.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib cannot start compressing");
    }
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to
    // finish; the string is then cut to the bytes really written.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Freed before the result is checked, so the throw below does not leak zlib's state.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("zlib could not compress a batch");
    }
    return out;
}

} // namespace platform
