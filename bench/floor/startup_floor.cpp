// The floor of the driver's start-up: a program that does nothing but is linked
// with SQLite and libcurl, as the driver is, and answers one line when it starts.
#include <curl/curl.h>
#include <sqlite3.h>

#include <cstdio>

int main() {
    // Touch both libraries so that the linker keeps them.
    std::printf("{\"ok\":true,\"sqlite\":\"%s\",\"curl\":%d}\n", sqlite3_libversion(), curl_version_info(CURLVERSION_NOW) != nullptr);
    return 0;
}
