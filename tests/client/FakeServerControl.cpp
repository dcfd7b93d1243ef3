/*
 * Fills a command handler with the result tables that a fake server control hands back for a
 * command text. Both answer functions first drop the handler's old tables, so a text they don't
 * know leaves it empty. Counter answers and the list of counter commands walk the same simulated
 * inventory, which keeps questions and answers in step.
 */
#include "tests/client/FakeServerControl.h"

#include <memory>

#include "sim/VelkorCounters.h"
#include "src/access/ResultTable.h"
#include "src/core/VKLTable.h"

namespace clienttest {

void AnswerCatalog(OVCommandHandler& handler, const std::string& text) {
  handler.DestroyTables();
  for (const FakeAnswer& a : FakeCatalogAnswers()) {
    // An entry without columns counts as no match, so its handler gets neither a table nor the
    // completed call.
    if (*a.text != text || a.columns.empty()) continue;
    auto seq = std::make_unique<Sequence>();
    auto table = std::make_unique<ResultTable>(
        std::make_unique<Header>(a.columns, std::vector<int>(a.columns.size(), VALUE_T_STRING)));
    // Without a row the table still goes out with its header, as for the devices.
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

namespace {

std::vector<sim::SimCounterGroup> FakeCounterGroups() {
  sim::ModelSettings settings;
  settings.engines = settings.devices = settings.caches = 0;
  return sim::counterInventory(settings);
}

void AddNameIds(OVCommandHandler& handler, const std::vector<std::pair<std::string, int32_t>>& rows) {
  auto table = std::make_unique<VKLTable>(static_cast<uint32_t>(rows.size()), 2, handler.GetPtrError());
  const int kinds[2] = {OV_ITEM_STRING, OV_ITEM_LONG};
  table->Populate(kinds);
  for (uint32_t r = 0; r < rows.size(); ++r) {
    table->SetStringItem(r, 0, rows[r].first.c_str());
    table->SetLongItem(r, 1, rows[r].second);
  }
  handler.AddTable(std::move(table));
}

}  // namespace

void AnswerCounters(OVCommandHandler& handler, const std::string& text) {
  handler.DestroyTables();
  std::vector<std::pair<std::string, int32_t>> rows;
  for (const sim::SimCounterGroup& g : FakeCounterGroups()) {
    if (text == "vkr_show counter") rows.push_back({g.name, g.id});
    if (text == "vkr_show counter," + g.name)
      for (const sim::SimCounter& c : g.counters) rows.push_back({c.name, c.id});
  }
  // A text with this prefix gets a table even when its group is unknown; that table then has zero
  // rows.
  if (text.rfind("vkr_show counter", 0) == 0) AddNameIds(handler, rows);
}

std::vector<std::string> FakeCounterCommands() {
  std::vector<std::string> texts = {"vkr_show counter"};
  for (const sim::SimCounterGroup& g : FakeCounterGroups())
    if (g.name != "Page I/Os") texts.push_back("vkr_show counter," + g.name);
  return texts;
}

}  // namespace clienttest
