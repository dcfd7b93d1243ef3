// Result tables as the client connection library hands them to the access
// layer: a connected Live client sends one command to a scripted Zarnex
// Server whose answer (results of any column kinds, widths and row counts,
// cells of any length, server and client messages, failed fetches, lost
// connections) is read from the input, then walks every table it built.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gald/gald.h"
#include "platform/nr/endpoint.h"
#include "sim/SimServers.h"
#include "sim/World.h"
#include "src/access/Live.h"
#include "src/access/OVCommandHandler.h"
#include "src/core/VKLTable.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/support/RegisteredPre11Client.h"

namespace {

// The answer is scripted under this exact text and the client sends the same text; the two must
// match for the input's steps to be played.
constexpr const char* kCommand = "select fuzz";

int Quiet(int, int, int, int, int, const char*, int) { return 0; }

// A first byte of 0, 8 or 16 gives a null cell. One of 4 or 12 allows a long cell, in practice up
// to 255 bytes because the length is itself one byte; the others stop at 16.
nr::Cell ReadCell(vklfuzz::Input& in) {
  const uint8_t how = in.byte();
  if (how % 8 == 0) return nr::cellNull();
  return in.text(how % 4 == 0 ? 300 : 16);
}

// Asks for one to six steps but stops once the input is used up, so the answer can be shorter or
// have no steps at all.
nr::Steps ReadSteps(vklfuzz::Input& in) {
  nr::Steps steps;
  const int count = 1 + in.byte() % 6;
  for (int i = 0; i < count && !in.empty(); ++i) {
    switch (in.byte() % 8) {
      case 0:
      case 1: {
        nr::Rows r;
        const int cols = in.byte() % 6;
        for (int c = 0; c < cols; ++c) {
          nr::Column col;
          col.name = in.text(8);
          col.datatype = in.byte() % 24;  // a few kinds nr does not define
          const uint8_t w = in.byte();
          // Widths from 0xf0 up turn into 0 down to -15, so 0xf3 declares a width of -3.
          col.maxlength = w < 0xf0 ? w : -static_cast<int32_t>(w & 0x0f);
          r.columns.push_back(col);
        }
        const int rows = in.byte() % 8;
        for (int k = 0; k < rows; ++k) {
          nr::RowCells cells;
          // Zero to seven cells against zero to five columns, so a row can be short or have cells
          // no column describes.
          const int n = in.byte() % 8;  // not always one cell per column
          for (int c = 0; c < n; ++c) cells.push_back(ReadCell(in));
          r.rows.push_back(cells);
        }
        // Now and then a fetch fails or the connection goes mid-result.
        const uint8_t fail = in.byte();
        // The top three bits give the row for both a failed fetch and a lost connection. With 0x67
        // the low two bits are set, so the fetch fails at row 3; bit 2 makes the status NR_FAIL;
        // bits 3 and 4 are clear, so the connection holds. The row may lie past the last one.
        if ((fail & 3) == 3) r.failAtRow = fail >> 5;
        if (fail & 4) r.failStatus = NR_FAIL;
        if ((fail & 0x18) == 0x18) r.dropAtRow = fail >> 5;
        steps.push_back(nr::Step::rowResult(std::move(r)));
        break;
      }
      case 2:
        steps.push_back(nr::Step::statusResult(in.number()));
        break;
      case 3:
        // Runs from two below NR_RES_FIRST to thirteen above it, to take in result types outside
        // the defined ones.
        steps.push_back(nr::Step::bareResult(NR_RES_FIRST - 2 + in.byte() % 16));
        break;
      case 4:
        steps.push_back(nr::Step::serverMsg(in.number(), in.byte() % 30, in.text(200), in.byte()));
        break;
      case 5:
        steps.push_back(nr::Step::clientMsg(in.byte() % 9, in.byte(), in.text(200)));
        break;
      case 6:
        steps.push_back(nr::Step::delay(in.byte() * 100));
        break;
      case 7:
        // Three times in four this adds no step, which keeps lost connections rarer, as each costs
        // a new connect.
        if (in.byte() % 4 == 0) steps.push_back(nr::Step::drop());
        break;
    }
  }
  return steps;
}

// Reads every item as its own kind, as a loader would.
void Walk(OVCommandHandler* handler) {
  if (handler == nullptr) return;
  for (uint32_t t = 0; t < handler->GetTableCount(); ++t) {
    VKLTable* table = handler->GetTable(t);
    if (table == nullptr) continue;
    for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
      for (uint32_t c = 0; c < table->GetColCount(); ++c) {
        OVItem* item = nullptr;
        if (table->GetPtrItem(r, c, &item) != 0 || item == nullptr) continue;
        // Volatile, so the compiler has to keep the reads whose only purpose is to touch the
        // memory.
        volatile size_t sink = 0;
        switch (item->GetItemTypeVal()) {
          case OV_ITEM_STRING: {
            // Read by its stated length and not up to a terminator, since cells from the input may
            // hold zero bytes anywhere. A length greater than the storage would show here.
            const char* s = item->GetOVStringItem();
            const uint32_t n = item->GetOVStringItemLength();
            for (uint32_t i = 0; s != nullptr && i < n; ++i) sink = sink + static_cast<unsigned char>(s[i]);
            break;
          }
          case OV_ITEM_INT: sink = sink + static_cast<size_t>(item->GetOVIntItem()); break;
          case OV_ITEM_LONG: sink = sink + static_cast<size_t>(item->GetOVLongItem()); break;
          // Compared and not converted: casting a NaN or a value out of range to an integer is
          // undefined in C++.
          case OV_ITEM_DOUBLE: sink = sink + static_cast<size_t>(item->GetOVDoubleItem() != 0.0); break;
          case OV_ITEM_DATETIME: sink = sink + static_cast<size_t>(item->GetOVDateTimeItem()->days); break;
          default: break;
        }
      }
    }
  }
}

// Everything that lasts from input to input: a scripted Zarnex Server, a simulated Velkor Server
// that points to it, and the one connection.
struct Rig {
  Rig() {
    setenv(GALD_KEY_ENV, "fuzz-key", 1);
    nr::useVirtualTime(true);
    zarnex = std::make_shared<nr::ScriptedEndpoint>();
    // This answer and the next are fixed; only the answer to kCommand comes from the input.
    zarnex->on("select show_role()", {nr::Step::rowResult({nr::column("show_role", NR_TYPE_CHAR, 255)},
                                                          {{nr::cellText("sa_role")}})});
    zarnex->on("dbcc traceon(1202) ", {nr::Step::bareResult(NR_RES_SUCCEED)});
    // Every connect gets the same endpoint, so steps scripted later reach a connection that is
    // already open. The lambda holds this, so the rig must stay where it is.
    nr::registerServer("ZARNEX_FUZZ", [this](const nr::ServerEntry&) { return zarnex; });
    nr::registerServer("VELKOR_FUZZ", sim::velkorFactory(world, {{"zarnex", "ZARNEX_FUZZ"}, {"logins", "m:m"}}));
  }
  // Reuses the connection while it is up and makes a new one after an answer has dropped it. The
  // old one is reset first, so the two never exist together. Gives null when the connect fails.
  Live* live() {
    if (!connection || !connection->IsConnected()) {
      connection.reset();
      connection = std::make_unique<Live>(VKL_SERVER_MODE_LIVE, "VELKOR_FUZZ", "m", "m", "fuzz", "",
                                          client.error(), 0, 0, "");
    }
    return connection->IsConnected() ? connection.get() : nullptr;
  }
  // Declared before the connection, which is built with this client's error object, so it is also
  // destroyed after it.
  vkltest::RegisteredPre11Client client{1, Quiet};
  sim::World world;
  std::shared_ptr<nr::ScriptedEndpoint> zarnex;
  std::unique_ptr<Live> connection;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never deleted, so the registered servers can go on using it until the process ends.
  static Rig* rig = new Rig;
  vklfuzz::Input in(data, size);
  static const int kTypes[] = {VKL_COMMAND_T_BLOCKING, VKL_COMMAND_T_COUNTER, VKL_COMMAND_T_SNAPSHOT,
                               VKL_COMMAND_T_SUMMARY};
  // The send, the walk and the clean-up must all name this same type, as results are kept by
  // server and command type.
  const int type = kTypes[in.byte() % 4];
  rig->zarnex->on(kCommand, ReadSteps(in));
  Live* live = rig->live();
  if (live == nullptr) return 0;
  live->SetServerCommand(VKL_SERVER_T_ZN, kCommand);
  // The result is ignored, so tables built before a failure are walked too.
  live->SendCommandToServer(VKL_SERVER_T_ZN, type);
  Walk(live->GetServerCmdHandler(VKL_SERVER_T_ZN, type));
  // The connection is shared, so this input's tables are released before the next one sends its
  // command.
  live->CleanupCommandResults(VKL_SERVER_T_ZN, type);
  rig->world.clearLogs();
  return 0;
}
