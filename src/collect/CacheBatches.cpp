/*
 * Builds the SQL text the catalog loaders send for databases and their objects; nothing here talks
 * to the server. Ids are written as decimal numbers, but a database name goes into the text
 * unquoted, so a caller has to pass it through IsIdentifierName first. The id lists must not be
 * empty, because "in ( )" would be left with nothing between the parentheses.
 */
#include "src/collect/CacheBatches.h"

#include <cctype>

namespace {

// Ends inside the where clause, so a caller can add conditions with "and". A database with status
// bit 32, 64 or 256 set is left out.
constexpr const char* kDatabasesHead =
    "select vkl_database_name=name, dbid  from master..sysdatabases "
    " where status & 32 not in (32)    and status & 64 not in (64)    and status & 256 not in (256) ";

// Ids 4 and 7 become "4 , 7"; a single id gets no separator.
void AppendIds(std::string& text, const std::vector<int32_t>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += " , ";
    text += std::to_string(ids[i]);
  }
}

}  // namespace

bool IsIdentifierName(const std::string& name) {
  if (name.empty() || name.size() > 30) return false;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '@' || c == '$';
    // The 0x80 test refuses non-ASCII bytes even where the current locale counts them as letters.
    if (!ok || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string AllObjectsBatch(const std::string& dbName) {
  // LoadObjectsOf reads these four columns by position, so their order must not change.
  return "select user_name(uid), name, id, type from " + dbName +
         "..sysobjects where type in (\"P\",\"S\",\"U\") order by id ";
}

std::string DatabasesForListBatch(const std::vector<int32_t>& dbIds) {
  std::string text = kDatabasesHead;
  text += " and dbid in ( ";
  AppendIds(text, dbIds);
  text += " ) ";
  text += " order by dbid";
  return text;
}

// The form is switched on twice because the id list sits between the select and its closing
// conditions. In the Class form "*=" is an outer join that keeps objects without a sysattributes
// row.
std::string ObjectsBatch(ObjectBatchForm form, int32_t dbId, const std::string& dbName,
                         const std::vector<int32_t>& objIds) {
  std::string text = "select dbid=" + std::to_string(dbId);
  switch (form) {
    case ObjectBatchForm::Plain:
      text += ", objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type from ";
      text += dbName + ".dbo.sysobjects o " + "where o.id in ( ";
      break;
    case ObjectBatchForm::Text:
      text +=
          ", objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type, "
          "vkl_stp_line_text=c.text from ";
      text += dbName + ".dbo.sysobjects o, " + dbName + ".dbo.syscomments c where o.id = c.id and o.id in ( ";
      break;
    case ObjectBatchForm::Class:
      text +=
          ", objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type, "
          "vkl_stp_line_text=c.text, vkl_stp_execution_class=a.char_value from ";
      text += dbName + ".dbo.sysobjects o, " + dbName + ".dbo.sysattributes a, " + dbName +
              ".dbo.syscomments c where o.id = c.id and o.id in ( ";
      break;
  }
  AppendIds(text, objIds);
  switch (form) {
    case ObjectBatchForm::Plain: text += "    ) and type in (\"P\",\"S\",\"U\",\"TR\")   order by id"; break;
    case ObjectBatchForm::Text: text += "    ) and type in (\"P\",\"S\",\"U\",\"TR\")   order by id, c.colid "; break;
    case ObjectBatchForm::Class:
      text += "    ) and type in (\"P\",\"S\",\"U\",\"TR\")  and o.id *= a.object   order by id, c.colid ";
      break;
  }
  return text;
}
