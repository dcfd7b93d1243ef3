// The catalog batches' texts as the Zarnex Server must receive them, and a
// small scripted server that answers each of them.
#pragma once

#include <string>

#include "tests/collect/CacheTestSupport.h"

namespace collecttest {

inline const std::string kClock = "select getdate()";
inline const std::string kVersion = "select @@version";
inline const std::string kCursor =
    "declare cache_names cursor for    select name from master..sysconfigures       where parent=19 and "
    "config=19 and (status & 32) = 32    for read only ";
inline const std::string kNames =
    "declare @name varchar(30) declare @id   integer declare @size integer create table #mapping (        "
    "cache_name   varchar(30),        cache_id     integer,        cache_size   integer) create table "
    "#ordered_mapping (        cache_name   varchar(30),        cache_id     integer,        cache_size   "
    "integer) open cache_names fetch cache_names into @name while (@@sqlstatus = 0) begin   select @id = "
    "config_admin(15,0,0,0,NULL,@name)   select @size = S.value      from master..syscurconfigs S      where "
    "@name = S.comment and            S.config = 19   if @id >= 0   begin     insert into #mapping "
    "values(@name, @id, @size)   end   fetch cache_names into @name end close cache_names deallocate cursor "
    "cache_names insert #ordered_mapping   select cache_name, cache_id, cache_size from #mapping          "
    "order by cache_id drop table #mapping select * from #ordered_mapping ";
inline const std::string kSpinlockOn =
    "dbcc traceon(8399) dbcc monitor(\"select\",\"spinlock_p\",\"on\") "
    "dbcc monitor(\"select\",\"spinlock_w\",\"on\") dbcc monitor(\"clear\",\"spinlock_p\",\"on\") "
    "dbcc monitor(\"clear\",\"spinlock_w\",\"on\") ";
inline const std::string kSample =
    "dbcc monitor(\"sample\",\"spinlock_p\",\"on\") dbcc monitor(\"sample\",\"spinlock_w\",\"on\") "
    "dbcc monitor(\"clear\",\"spinlock_p\",\"on\") dbcc monitor(\"clear\",\"spinlock_w\",\"on\") select "
    "      (select cache_id from #ordered_mapping where               cache_id = (P.field_id - (select "
    "min(field_id)                                         from master..sysmonitors                       "
    "                  where field_name = P.field_name))       ) as cache_id,       P.value as grabs,      "
    " W.value as waits   from master..sysmonitors P, master..sysmonitors W   where P.group_name = "
    "\"spinlock_p_0\" and         W.group_name = \"spinlock_w_0\" and         P.field_id = W.field_id and  "
    "       P.field_name = \"Resource->rcaches[i]->cspin\"    order by cache_id ";
inline const std::string kDatabases =
    "select vkl_database_name=name, dbid  from master..sysdatabases  where status & 32 not in (32)    and "
    "status & 64 not in (64)    and status & 256 not in (256)  order by dbid";
inline const std::string kModel =
    "select dbid=db_id(\"model\"),        objid=id,        vkl_owner_name=user_name(uid),        "
    "vkl_obj_name=name,        sysobject_type=type from model.dbo.sysobjects where type in (\"P\",\"S\",\"U\") "
    "order by id ";
inline const std::string kDevices =
    "select vkl_device_name=name, id=low/16777216 from master..sysdevices   where cntrltype = 0   order by low";
inline const std::string kEngines = "select engine from master..sysengines where status = \"online\"";
inline const std::string kMemUsage = "dbcc traceon(3604) dbcc memusage ";
inline const std::string kDefaultPacket = "sp_configure \"default network packet size\" ";
inline const std::string kMaxPacket = "sp_configure \"max network packet size\" ";
inline const std::string kMaxSqlText = "sp_configure \"max SQL text monitored\" ";
inline const std::string kProcesses =
    "select pid=spid, kpid, loginname=suser_name(suid), rtrim(program_name) as program_name, rtrim(hostname) "
    "as hostname   from master..sysprocesses   order by spid, kpid";
inline const std::string kApplications =
    "select distinct rtrim(a1.object_cinfo) as program_name, (select a2.char_value from     "
    "master.dbo.sysattributes a2 where a2.object_cinfo=a1.object_cinfo     and a2.object_info1 is null     "
    "and class=6 and attribute=0 and object_type=\"AP\") as vkl_appexeclass_nulluser,(select "
    "count(a3.object_info1) from     master.dbo.sysattributes a3 where a3.object_cinfo=a1.object_cinfo     "
    "and a3.object_info1 is not null     and class=6 and attribute=0 and object_type=\"AP\") as "
    "vkl_appexeclass_numusers from master.dbo.sysattributes a1 where class=6 and attribute=0 and "
    "object_type=\"AP\" order by program_name";
inline std::string AllObjects(const std::string& db) {
  return "select user_name(uid), name, id, type from " + db + "..sysobjects where type in (\"P\",\"S\",\"U\") order by id ";
}

inline Table OneText(const std::string& name, const std::string& text) {
  return {{name}, {VALUE_T_STRING}, {{S(text)}}};
}
inline Table Config(int32_t runValue) {
  return {{"Parameter Name", "Default", "Memory Used", "Config Value", "Run Value"},
          {VALUE_T_STRING, VALUE_T_LONG, VALUE_T_LONG, VALUE_T_LONG, VALUE_T_STRING},
          {{S("x"), L(0), L(0), L(runValue), S(" " + std::to_string(runValue))}}};
}
inline Table ObjectRows(int32_t dbId) {
  return {{"dbid", "objid", "vkl_owner_name", "vkl_obj_name", "sysobject_type"},
          {VALUE_T_LONG, VALUE_T_LONG, VALUE_T_STRING, VALUE_T_STRING, VALUE_T_STRING},
          {{L(dbId), L(10), S("dbo"), S("p10"), S("P")}, {L(dbId), L(11), S("dbo"), S("t11"), S("U")}}};
}

// Answers for every fixed batch: version 11.5.1 (code 8), two data caches
// (ids 0 and 3), databases master (1) and model (2), two devices, engines
// 0, 1 and 3, three processes, two applications.
inline void ScriptCatalog(FakeZarnex& z) {
  z.On(kClock, {{{""}, {VALUE_T_DATETIME}, {{D(46020, 300 * 3600)}}}});
  z.On(kVersion, {OneText("", "Zarnex Server/11.5.1/P/Sim")});
  z.On(kCursor, {});
  z.On(kNames, {{{"cache_name", "cache_id", "cache_size"},
                 {VALUE_T_STRING, VALUE_T_LONG, VALUE_T_LONG},
                 {{S("default data cache"), L(0), L(8192)}, {S("big"), L(3), L(0)}}}});
  z.On(kSpinlockOn, {});
  z.On(kSample, {{{"cache_id", "grabs", "waits"},
                  {VALUE_T_LONG, VALUE_T_LONG, VALUE_T_LONG},
                  {{L(3), L(4), L(3)}, {N(), L(9), L(9)}, {L(0), L(2), L(5)}, {L(7), L(1), L(1)}}}});
  z.On(kDatabases, {{{"vkl_database_name", "dbid"},
                     {VALUE_T_STRING, VALUE_T_LONG},
                     {{S("master"), L(1)}, {S("model"), L(2)}}}});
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
  z.On(kEngines, {{{"engine"}, {VALUE_T_LONG}, {{L(0)}, {L(1)}, {L(3)}}}});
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
