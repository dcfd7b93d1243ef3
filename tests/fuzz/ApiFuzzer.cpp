// The public functions with arbitrary arguments, in any order: the input is
// decoded into a sequence of calls on clients that exist, have been dropped
// or never were, connected to the simulated servers or to none. Buffers
// always have the shape the property's documentation gives (or are null),
// since a caller that breaks that contract breaks it on its own side.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gald/gald.h"
#include "sim/World.h"
#include "tests/fuzz/FuzzInput.h"
#include "vkl.h"

#ifndef VKL_SOURCE_DIR_DEFAULT
// Used when the VKL_SOURCE_DIR environment variable is not set either; Interfaces() then gives
// "./sim/interfaces", so the run has to start in the source directory.
#define VKL_SOURCE_DIR_DEFAULT "."
#endif

namespace {

// Ids stay here after a drop on purpose, so later steps can call on a client that is gone. The
// list is emptied when an input starts and walked once more when it ends.
std::vector<int> g_ids;  // every id handed out this input, dropped or not
// The callbacks are handed no input of their own, so they take their bytes from the running one
// through this. It is null outside the steps, and a callback then does nothing.
vklfuzz::Input* g_in = nullptr;

// Bytes below 200 choose among the ids made so far: with three ids, byte 7 gives g_ids[1]. The
// rest are read as signed, so 200 gives -56 and 255 gives -1. While no id exists, every byte is
// taken that way.
int Pick(vklfuzz::Input& in) {
  const uint8_t b = in.byte();
  if (!g_ids.empty() && b < 200) return g_ids[b % g_ids.size()];
  return static_cast<int>(static_cast<int8_t>(b));  // never made, or negative
}

// Reads what the callbacks may read, and now and then tries to end the
// client from inside its own callback (refused while the call runs).
void DuringCallback(int clientId, int commandId) {
  if (g_in == nullptr) return;
  const int info = g_in->byte() % 20;
  char* text = nullptr;
  int64_t value[2] = {0, 0};
  // These three answer with a text the caller owns, so the buffer is a char pointer and the text
  // is freed after a call that succeeds.
  if (info == VKL_INFO_ERROR_MESSAGE || info == VKL_INFO_ALARM_ACTION || info == VKL_INFO_ALARM_TIME) {
    if (vkl_get_command_info(clientId, commandId, info, &text, nullptr) == 0) std::free(text);
  } else if (info == VKL_INFO_ALARM_DATAITEM) {
    VKL_DATAITEM* item = nullptr;
    if (vkl_get_command_info(clientId, commandId, info, &item, nullptr) == 0) std::free(item);
  } else {
    // The remaining kinds write their value in place, into sixteen zeroed bytes aligned for an
    // int64, and leave nothing to free.
    int len = 0;
    vkl_get_command_info(clientId, commandId, info, value, &len);
  }
  // One byte value in 256 asks for the drop. Reads past the end give zero, so an input that has
  // run out never does.
  if (g_in->byte() == 0x5a) vkl_connect_drop(clientId);
}

int ExCallback(int clientId, int commandId, void*) {
  DuringCallback(clientId, commandId);
  return 0;
}
// This callback form is not asked for a command id here, so the questions are put about command 0.
int PreCallback(int clientId, int, int, int, int, const char*, int) {
  DuringCallback(clientId, 0);
  return 0;
}

// The string is static because callers pass its c_str() to the library; the pointer stays good for
// the whole run.
const std::string& Interfaces() {
  static const std::string path = [] {
    const char* src = std::getenv("VKL_SOURCE_DIR");
    return std::string(src != nullptr ? src : VKL_SOURCE_DIR_DEFAULT) + "/sim/interfaces";
  }();
  return path;
}

// Byte 7 gives names[2], "CORVATH_SIM"; 250 and above read a name of up to 40 bytes from the
// input.
std::string ServerName(vklfuzz::Input& in) {
  static const char* const names[] = {"VELKOR_SIM", "ZARNEX_SIM", "CORVATH_SIM", "", "NO_SUCH"};
  const uint8_t b = in.byte();
  if (b < 250) return names[b % 5];
  return in.text(40);
}

// Id, action, property, the out flag and the length are read first, for every property alike. The
// switch then chooses a buffer of the type that property takes, because the library writes or
// reads through an untyped pointer.
void Props(vklfuzz::Input& in) {
  const int id = Pick(in);
  const int action = in.byte() % 4;  // 3 is no action
  const int property = in.byte() % 14;
  int outLength = 0;
  int* out = in.byte() & 1 ? &outLength : nullptr;
  const int length = in.number();
  switch (property) {
    case VKL_PROP_APPNAME:
    case VKL_PROP_IFILE:
    case VKL_PROP_PASSWORD:
    case VKL_PROP_SERVERNAME:
    case VKL_PROP_USERNAME: {
      if (action == VKL_ACTION_GET) {
        // Starts null, so the free below is harmless when the call fails or was given no buffer.
        char* got = nullptr;
        const bool nullBuffer = in.byte() % 4 == 0;
        vkl_connect_props(id, action, property, nullBuffer ? nullptr : &got, length, out);
        std::free(got);
        break;
      }
      // The string has to outlive the call, as text points into it. Half of the interfaces paths
      // are the real one, or hardly any client could find a server.
      std::string value = property == VKL_PROP_IFILE && in.byte() % 2 ? Interfaces()
                          : property == VKL_PROP_SERVERNAME          ? ServerName(in)
                                                                     : in.text(300);
      const char* text = value.c_str();
      // A length never reaches past the terminator the caller gave.
      const int len = length < 0 ? -1 : std::min<int>(length, static_cast<int>(value.size()));
      // For a five-byte value a length of 40 is passed as 5, and any negative length as -1.
      vkl_connect_props(id, action, property, in.byte() % 8 == 0 ? nullptr : &text, len, out);
      break;
    }
    case VKL_PROP_LOGIN_TIMEOUT:
    case VKL_PROP_PACKETSIZE:
    case VKL_PROP_SERVERMODE: {
      int v = property == VKL_PROP_SERVERMODE ? in.byte() % 4 : in.number();
      vkl_connect_props(id, action, property, in.byte() % 8 == 0 ? nullptr : &v, length, out);
      break;
    }
    case VKL_PROP_ERROR_CALLBACK: {
      VKL_CALLBACK cb = in.byte() % 2 ? ExCallback : nullptr;
      vkl_connect_props(id, action, property, &cb, length, out);
      break;
    }
    // One null pointer's worth of room: a get has somewhere to write, and a set hands over null.
    default: {  // pointers, and numbers no property has
      void* p = nullptr;
      vkl_connect_props(id, action, property, &p, length, out);
      break;
    }
  }
}

// Values 0 to 16 each name a group of calls and 17 to 19 fall to the default, so about three steps
// in twenty make a client ready to use.
void Step(vklfuzz::Input& in) {
  switch (in.byte() % 20) {
    case 0: {
      int id = 0;
      if (vkl_connect_alloc(in.byte() % 8 ? ExCallback : nullptr, in.byte() % 16 ? &id : nullptr) == 0)
        g_ids.push_back(id);
      break;
    }
    case 1:
    case 2:
      Props(in);
      break;
    case 3:
      vkl_connect_ex(Pick(in));
      break;
    case 4:
      vkl_close(Pick(in), nullptr);
      break;
    case 5:
      vkl_connect_drop(Pick(in));
      break;
    case 6: {
      // The strings are named locals so that their c_str() pointers hold through the call.
      int id = -1;
      const int mode = in.byte() % 4;
      const std::string server = ServerName(in);
      const std::string user = in.byte() % 2 ? "monitor" : in.text(20);
      const std::string password = in.byte() % 2 ? "monitor" : in.text(20);
      const int packet = in.number();
      const int timeout = in.number();
      // An id made here joins those from vkl_connect_alloc in one list, so later steps use the
      // calls of either family on clients of the other.
      if (vkl_connect(mode, server.c_str(), user.c_str(), in.byte() % 8 ? password.c_str() : nullptr,
                      in.byte() % 8 ? Interfaces().c_str() : nullptr, in.byte() % 8 ? PreCallback : nullptr,
                      packet, timeout, &id) == 0)
        g_ids.push_back(id);
      break;
    }
    case 7:
      vkl_disconnect(Pick(in));
      break;
    case 8: {
      int v = in.byte() % 3;
      vkl_config(Pick(in), in.number(), in.number(), in.byte() % 4 ? &v : nullptr, in.number(), nullptr);
      break;
    }
    case 9:
      vkl_change_error_handler(Pick(in), in.byte() % 2 ? PreCallback : nullptr);
      break;
    case 10: {
      const std::string cs = in.text(40);
      vkl_set_charset(Pick(in), in.byte() % 8 ? cs.c_str() : nullptr);
      break;
    }
    case 11: {
      char* cs = nullptr;
      if (vkl_get_charset(in.byte() % 8 ? &cs : nullptr) == 0) std::free(cs);
      break;
    }
    case 12: {
      int type = 0;
      vkl_get_property_type(in.number(), in.byte() % 8 ? &type : nullptr);
      break;
    }
    // Only the state call gets a real buffer; the others are handed nulls for everything but the
    // client id.
    case 13: {
      int state = 0;
      vkl_get_connection_state(Pick(in), &state);
      vkl_async_refresh(Pick(in), nullptr, nullptr, nullptr, nullptr, nullptr);
      vkl_cancel(Pick(in), nullptr, nullptr);
      vkl_create_client_view(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      break;
    }
    case 14: {
      int64_t value[2] = {0, 0};
      int len = 0;
      const int info = in.byte() % 20;
      // The four kinds left out answer with a pointer to memory the caller must free, which would
      // be lost in this number buffer. DuringCallback asks for those with the right buffer.
      if (info != VKL_INFO_ERROR_MESSAGE && info != VKL_INFO_ALARM_ACTION && info != VKL_INFO_ALARM_TIME &&
          info != VKL_INFO_ALARM_DATAITEM)
        vkl_get_command_info(Pick(in), in.number(), info, value, &len);
      break;
    }
    case 15: {
      VKL_DATAITEM item{in.number(), in.number()};
      int type = 0;
      vkl_get_dataitem_type(in.byte() % 8 ? &item : nullptr, in.byte() % 8 ? &type : nullptr);
      vkl_get_priv_dataitem_type(in.number(), in.number(), &type);
      break;
    }
    case 16: {
      char* v = nullptr;
      if (VKL_Get_Version(in.byte() % 8 ? &v : nullptr) == 0) std::free(v);
      break;
    }
    // Properties go in before the connect that uses them. Random steps alone would seldom set all
    // five on the same client and then connect it.
    default: {
      // The common path: a client made, set up and connected.
      int id = 0;
      if (vkl_connect_alloc(ExCallback, &id) != 0) break;
      g_ids.push_back(id);
      const std::string server = ServerName(in);
      const char* text = server.c_str();
      vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &text, -1, nullptr);
      const char* user = in.byte() % 2 ? "monitor" : "viewer";
      vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &user, -1, nullptr);
      // The password is the user name again: "monitor" with "monitor", or "viewer" with "viewer".
      vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_PASSWORD, &user, -1, nullptr);
      text = Interfaces().c_str();
      vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_IFILE, &text, -1, nullptr);
      int mode = 1 + in.byte() % 2;
      vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr);
      // The result is ignored. With a name such as "NO_SUCH" the connect cannot succeed, and the
      // client stays listed for later steps in its unconnected state.
      vkl_connect_ex(id);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The key goes into the environment once, before the first library call of the process, and
  // replaces one already set.
  static bool once = [] {
    setenv(GALD_KEY_ENV, "fuzz-key", 1);
    return true;
  }();
  (void)once;
  vklfuzz::Input in(data, size);
  g_in = &in;
  g_ids.clear();
  // The cap of 64 bounds the cost of a long input. A step that begins with too few bytes still
  // finishes, reading zeros.
  for (int calls = 0; calls < 64 && !in.empty(); ++calls) Step(in);
  // Whatever is left ends, so one input leaves nothing to the next.
  g_in = nullptr;
  // The list does not say which call made an id or whether it has ended, so each one gets both
  // ways of ending and the results are ignored.
  for (int id : g_ids) {
    vkl_close(id, nullptr);
    vkl_connect_drop(id);
    vkl_disconnect(id);
  }
  // The default world outlives the input, so its logs would otherwise pile up over a long run.
  sim::defaultWorld().clearLogs();
  return 0;
}
