// The catalog batches' texts as the Zarnex Server must receive them, each
// written out whole.
#pragma once

#include <string>

namespace vkltest {

// Fixed SQL and dbcc batches are held here as finished strings, with one function for the query
// that varies by database. Runs of blanks and trailing spaces are part of each value, and adjacent
// literals join with nothing between them, so a space at a break has to stand inside one of the
// quotes. Some batches depend on what an earlier one left on the server: kNames opens the cursor
// that kCursor declares, and kSample reads the temporary table that kNames fills.
inline const std::string kClock = "select getdate()";
inline const std::string kVersion = "select @@version";
// The test (status & 32) = 32 keeps rows with that bit set: status 33 passes, status 16 does not.
inline const std::string kCursor =
    "declare cache_names cursor for    select name from master..sysconfigures       where parent=19 and "
    "config=19 and (status & 32) = 32    for read only ";
// Rows are gathered in #mapping only when their id is 0 or more, then copied in cache_id order.
// #mapping is dropped but #ordered_mapping is kept, because kSample looks up its cache ids there.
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
// Sampling comes before clearing; the other way round, the select would read counters just reset.
// The cache id is the distance from the lowest field_id of the same field name: with a minimum of
// 40, field 42 belongs to cache 2.
inline const std::string kSample =
    "dbcc monitor(\"sample\",\"spinlock_p\",\"on\") dbcc monitor(\"sample\",\"spinlock_w\",\"on\") "
    "dbcc monitor(\"clear\",\"spinlock_p\",\"on\") dbcc monitor(\"clear\",\"spinlock_w\",\"on\") select "
    "      (select cache_id from #ordered_mapping where               cache_id = (P.field_id - (select "
    "min(field_id)                                         from master..sysmonitors                       "
    "                  where field_name = P.field_name))       ) as cache_id,       P.value as grabs,      "
    " W.value as waits   from master..sysmonitors P, master..sysmonitors W   where P.group_name = "
    "\"spinlock_p_0\" and         W.group_name = \"spinlock_w_0\" and         P.field_id = W.field_id and  "
    "       P.field_name = \"Resource->rcaches[i]->cspin\"    order by cache_id ";
// Each "status & n not in (n)" holds when bit n is clear, so one set bit of the three drops the
// database: 12 passes, 44 (32 + 8 + 4) fails the first test.
inline const std::string kDatabases =
    "select vkl_database_name=name, dbid  from master..sysdatabases  where status & 32 not in (32)    and "
    "status & 64 not in (64)    and status & 256 not in (256)  order by dbid";
inline const std::string kModel =
    "select dbid=db_id(\"model\"),        objid=id,        vkl_owner_name=user_name(uid),        "
    "vkl_obj_name=name,        sysobject_type=type from model.dbo.sysobjects where type in (\"P\",\"S\",\"U\") "
    "order by id ";
// Integer division by 16777216 (2 to the 24th) leaves the top byte of low as the id: 50331648
// gives 3.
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
// The first subquery takes the row without object_info1 and the second counts those with one, so a
// program with one plain row and three others yields that row's value and 3.
inline const std::string kApplications =
    "select distinct rtrim(a1.object_cinfo) as program_name, (select a2.char_value from     "
    "master.dbo.sysattributes a2 where a2.object_cinfo=a1.object_cinfo     and a2.object_info1 is null     "
    "and class=6 and attribute=0 and object_type=\"AP\") as vkl_appexeclass_nulluser,(select "
    "count(a3.object_info1) from     master.dbo.sysattributes a3 where a3.object_cinfo=a1.object_cinfo     "
    "and a3.object_info1 is not null     and class=6 and attribute=0 and object_type=\"AP\") as "
    "vkl_appexeclass_numusers from master.dbo.sysattributes a1 where class=6 and attribute=0 and "
    "object_type=\"AP\" order by program_name";
// The name goes in as given, with no quoting; "pubs2" gives "from pubs2..sysobjects", the two dots
// leaving the owner out.
inline std::string AllObjects(const std::string& db) {
  return "select user_name(uid), name, id, type from " + db + "..sysobjects where type in (\"P\",\"S\",\"U\") order by id ";
}

}  // namespace vkltest
