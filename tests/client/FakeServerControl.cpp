#include "tests/client/FakeServerControl.h"

#include <memory>

#include "src/access/ResultTable.h"

namespace clienttest {

void AnswerCatalog(OVCommandHandler& handler, const std::string& text) {
  handler.DestroyTables();
  for (const FakeAnswer& a : FakeCatalogAnswers()) {
    if (*a.text != text || a.columns.empty()) continue;
    auto seq = std::make_unique<Sequence>();
    auto table = std::make_unique<ResultTable>(
        std::make_unique<Header>(a.columns, std::vector<int>(a.columns.size(), VALUE_T_STRING)));
    if (!a.row.empty()) {
      auto row = std::make_unique<Row>();
      for (const std::string& v : a.row) row->append(std::make_unique<StringValue>(v));
      table->addRow(std::move(row));
    }
    seq->append(std::move(table));
    handler.SetState(CMD_STATE_LOADED);
    handler.commandCompleted(std::move(seq));
  }
}

}  // namespace clienttest
