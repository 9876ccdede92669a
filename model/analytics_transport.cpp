/*
 * Builds the poster that sends each analytics event as a POST through VxCurlDownloader and
 * discards the response.
 */
#include "model/analytics_transport.h"

#include "net/vx_curl_downloader.h"

net::EventPoster makeAnalyticsPoster() {
    return [](const std::string& url, const std::string& body, const std::atomic<bool>& stop) {
        std::string response;
        VxCurlDownloader::postRequest(url, body, response, {}, &stop);
    };
}
