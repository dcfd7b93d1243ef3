// What the benchmarks' clients of the simulated servers share: a live
// client connected as monitor through a given interfaces file, its end, and
// the process view they make (process ID, login name, CPU percent and page
// I/O).
#pragma once

#include <string>

#include "vkl.h"

namespace bench {

inline constexpr VKL_DATAITEM kItems[] = {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE},
                                          {VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE},
                                          {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE},
                                          {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE}};

inline int Quiet(int, int, void*) { return 0; }

// A connected live client of the Velkor Server of that name; its id, or 0.
inline int ConnectLiveClient(const char* server, const std::string& interfaces) {
    int id = 0;
    if (vkl_connect_alloc(Quiet, &id) != 0) return 0;
    const char* text = server;
    vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &text, -1, nullptr);
    text = "monitor";
    vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &text, -1, nullptr);
    vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_PASSWORD, &text, -1, nullptr);
    text = interfaces.c_str();
    vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_IFILE, &text, -1, nullptr);
    int mode = VKL_SERVER_MODE_LIVE;
    vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr);
    if (vkl_connect_ex(id) != 0) {
        vkl_close(id, nullptr);
        vkl_connect_drop(id);
        return 0;
    }
    return id;
}

inline void EndClient(int id) {
    vkl_close(id, nullptr);
    vkl_connect_drop(id);
}

}  // namespace bench
