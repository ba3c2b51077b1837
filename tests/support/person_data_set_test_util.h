// The "person" data set: one MessagePack result of column "v" holding one vertex key of type
// 300, followed by the schema row that names type 300 "person" (a vertex schema with primary
// key field 0 and the property "name", epoch 0). Its table labels the vertex.
#pragma once

#include <string>
#include <string_view>

#include "support/bytes_test_util.h"

namespace velmoran::testing {

// The data set up to its rows: the columns ["v"] and the row count.
inline constexpr std::string_view kPersonColumns = R"(
  92                                      # DataSet: columns, rows
    91 a1 "v"                             # columns ["v"]
)";

inline constexpr std::string_view kPersonVertexRow = R"(
    92                                    # Row: data, count
      91 81 a9 "VertexKey"                # [VertexKey(...)]
         cf 96 44 00 00 00 00 30 39       #   type 300 in the top bits
      00                                  # count
)";

inline constexpr std::string_view kPersonSchemaRow = R"(
    92 96                                              # Row of six columns
      81 a6 "Vector" 91 81 a6 "UInt32" cd 01 2c        # schema ids [300]
      81 a6 "Vector" 91 81 a6 "String" a6 "person"     # names ["person"]
      81 a6 "Vector" 91 81 a6 "Vector"                 # primary key fields [[0]]
         91 81 a6 "UInt32" 00
      81 a6 "Vector" 91 81 a6 "Vector"                 # properties [["name"]]
         91 81 a6 "String" a4 "name"
      81 a6 "Vector" 91 81 a7 "Boolean" c3             # vertex schema [true]
      81 a6 "Vector" 91 81 a6 "UInt64" 00              # epochs [0]
    00                                                 # count
)";

// The vertex row, then the schema row.
inline std::string person_data_set() {
  return hex_bytes(std::string(kPersonColumns) + " 92 " + std::string(kPersonVertexRow) +
                   std::string(kPersonSchemaRow));
}
// The vertex row alone, as a later batch of the statement carries it.
inline std::string person_vertex_only() {
  return hex_bytes(std::string(kPersonColumns) + " 91 " + std::string(kPersonVertexRow));
}
// The schema row alone: a first batch without rows of its own.
inline std::string person_schema_row_only() {
  return hex_bytes(std::string(kPersonColumns) + " 91 " + std::string(kPersonSchemaRow));
}

// The table of person_data_set().
inline constexpr std::string_view kPersonTable =
    "+-------------------------------------------+\n"
    "| v                                         |\n"
    "+===========================================+\n"
    "| _oid: 10827779404105527353, label: person |\n"
    "+-------------------------------------------+\n";

}  // namespace velmoran::testing
