// A small scripted server that answers each catalog batch.
#pragma once

#include <string>

#include "tests/collect/CacheTestSupport.h"
#include "tests/support/CatalogTexts.h"

namespace collecttest {

using namespace vkltest;

// Builds small result tables and registers them on a FakeZarnex under the exact texts of the
// catalog batches. Helpers make the shapes that are needed more than once, and ScriptCatalog
// stores a full set of answers in one call. A test calls it before the cache loads anything and
// may then replace single answers with On, where the latest one for a text wins. An empty list of
// tables is still an answer and the command succeeds, whereas a text without an entry fails to
// send.
inline Table OneText(const std::string& name, const std::string& text) {
  return {{name}, {VALUE_T_STRING}, {{S(text)}}};
}
// The run value is a string with a leading blank while the config value is a number: Config(2048)
// gives 2048 and " 2048". Code that reads the last column has to parse text.
inline Table Config(int32_t runValue) {
  return {{"Parameter Name", "Default", "Memory Used", "Config Value", "Run Value"},
          {VALUE_T_STRING, VALUE_T_LONG, VALUE_T_LONG, VALUE_T_LONG, VALUE_T_STRING},
          {{S("x"), L(0), L(0), L(runValue), S(" " + std::to_string(runValue))}}};
}
// Only the database id varies. The rows are for objects 10 and 11 whatever ids the batch asked
// for.
inline Table ObjectRows(int32_t dbId) {
  return {{"dbid", "objid", "vkl_owner_name", "vkl_obj_name", "sysobject_type"},
          {VALUE_T_LONG, VALUE_T_LONG, VALUE_T_STRING, VALUE_T_STRING, VALUE_T_STRING},
          {{L(dbId), L(10), S("dbo"), S("p10"), S("P")}, {L(dbId), L(11), S("dbo"), S("t11"), S("U")}}};
}

// Answers for every fixed batch: version 11.5.1 (code 8), two data caches
// (ids 0 and 3), databases master (1) and model (2), two devices, engines
// 0, 1 and 3, three processes, two applications.
inline void ScriptCatalog(FakeZarnex& z) {
  // Ticks run at 300 a second, so 300 * 3600 is one hour past midnight.
  z.On(kClock, {{{""}, {VALUE_T_DATETIME}, {{D(46020, 300 * 3600)}}}});
  z.On(kVersion, {OneText("", "Zarnex Server/11.5.1/P/Sim")});
  z.On(kCursor, {});
  z.On(kNames, {{{"cache_name", "cache_id", "cache_size"},
                 {VALUE_T_STRING, VALUE_T_LONG, VALUE_T_LONG},
                 {{S("default data cache"), L(0), L(8192)}, {S("big"), L(3), L(0)}}}});
  z.On(kSpinlockOn, {});
  // The rows are not in the order of kNames, one has a null cache id, and id 7 belongs to no cache
  // that kNames lists.
  z.On(kSample, {{{"cache_id", "grabs", "waits"},
                  {VALUE_T_LONG, VALUE_T_LONG, VALUE_T_LONG},
                  {{L(3), L(4), L(3)}, {N(), L(9), L(9)}, {L(0), L(2), L(5)}, {L(7), L(1), L(1)}}}});
  z.On(kDatabases, {{{"vkl_database_name", "dbid"},
                     {VALUE_T_STRING, VALUE_T_LONG},
                     {{S("master"), L(1)}, {S("model"), L(2)}}}});
  // The owner column has no name, so it can be told apart only by position, and the types carry a
  // trailing blank. Both databases get this same table.
  const Table all{{"", "name", "id", "type"},
                  {VALUE_T_STRING, VALUE_T_STRING, VALUE_T_LONG, VALUE_T_STRING},
                  {{S("dbo"), S("p1"), L(1), S("P ")}, {S("dbo"), S("sysobjects"), L(2), S("S ")},
                   {S("alice"), S("t3"), L(3), S("U ")}}};
  z.On(AllObjects("master"), {all});
  z.On(AllObjects("model"), {all});
  z.On(kModel, {ObjectRows(2)});
  z.On(kDevices, {{{"vkl_device_name", "id"},
                   {VALUE_T_STRING, VALUE_T_LONG},
                   {{S("master"), L(0)}, {S("data1"), L(-2)}}}});
  // Engine 2 is left out, so the number of engines, 3, differs from the highest id plus one.
  z.On(kEngines, {{{"engine"}, {VALUE_T_LONG}, {{L(0)}, {L(1)}, {L(3)}}}});
  // The command gives no table; its figures reach the connection handler as the message lines set
  // below, once the memory-usage flag is on.
  z.On(kMemUsage, {});
  z.memUsageLines = {" Code size:  4.2 Mb, 4476928 bytes", " Kernel Structures: 0.8 Mb, 884736 bytes",
                     " Cache Memory: 20.3 Mb, 21299200 bytes", " Proc Buffers: 0.09 Mb, 94208 bytes",
                     " Proc Headers: 2.4 Mb, 2560000 bytes", " Server Structures: 1.5 Mb, 1597440 bytes"};
  z.On(kDefaultPacket, {Config(2048)});
  z.On(kMaxPacket, {Config(16384)});
  z.On(kMaxSqlText, {Config(1024)});
  z.On(kProcesses, {{{"pid", "kpid", "loginname", "program_name", "hostname"},
                     {VALUE_T_LONG, VALUE_T_LONG, VALUE_T_STRING, VALUE_T_STRING, VALUE_T_STRING},
                     {{L(1), L(11), S("sa"), S("isql"), S("h1")},
                      {L(2), L(22), S("bob"), S("payroll"), S("h2")},
                      {L(5), L(55), S("carol"), S("isql"), S("h1")}}}});
  z.On(kApplications, {{{"program_name", "vkl_appexeclass_nulluser", "vkl_appexeclass_numusers"},
                        {VALUE_T_STRING, VALUE_T_STRING, VALUE_T_LONG},
                        {{S("isql"), S("EC1"), L(0)}, {S("payroll"), S("EC2"), L(2)}}}});
}

}  // namespace collecttest
