// Our reader of Arrow IPC files (the file format: magic, messages, footer). Every flatbuffer
// is verified before it is read and every buffer, offset and length is checked before use.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/data_type/arrow_types/arrow_array.h"
#include "common/data_type/arrow_types/arrow_buffer_codec.h"
#include "common/data_type/arrow_types/arrow_memory_account.h"
#include "common/text/text_failure.h"

namespace velmoran {

struct ArrowColumn {
  std::string_view name;  // its field's, which the table holds
  ArrowArray array;
};

// Every column of the file, its record batches joined into one array each. The columns' memory
// is the account's and their types and names are the fields', so no column may outlive its
// table; the account is declared first, to be freed last. A table is not assigned: that would
// let go of its account before its old columns, which the account holds, were freed into it.
// A copy holds its columns in memory of its own and shares the account and fields.
struct ArrowTable {
  ArrowTable(std::shared_ptr<ArrowMemoryAccount> table_account,
             std::shared_ptr<const std::vector<ArrowField>> table_fields,
             std::pmr::vector<ArrowColumn> table_columns)
      : account(std::move(table_account)),
        fields(std::move(table_fields)),
        columns(std::move(table_columns)) {}
  ArrowTable(const ArrowTable&) = default;
  ArrowTable(ArrowTable&&) noexcept = default;
  ArrowTable& operator=(const ArrowTable&) = delete;
  ArrowTable& operator=(ArrowTable&&) = delete;
  ~ArrowTable() = default;

  std::shared_ptr<ArrowMemoryAccount> account;
  std::shared_ptr<const std::vector<ArrowField>> fields;
  std::pmr::vector<ArrowColumn> columns;
};

// Types nest at most this deep (a list of lists counts two).
inline constexpr std::size_t kArrowNestingLimit = 64;

// A record batch may announce at most this many rows more than eight per byte of its
// (uncompressed) body, and keep no more rows, nor elements in any node, than eight per byte of
// what its buffers keep: a column of nulls costs no bytes, and its values would otherwise be
// allocated for whatever length the sender wrote.
inline constexpr std::uint64_t kRowsWithoutBodyBytes = 65536;

// What the reader may spend on one file's compressed buffers, what it weighs its columns'
// kept bytes against, and what it may hold for the file in all, its account's limit (see
// arrow_buffer_codec.h); a test lowers one to see what a file spends of it.
struct ArrowReadLimits {
  std::uint64_t announced_bytes = kMaxAnnouncedFileBytes;
  std::uint64_t kept_bytes = kMaxKeptFileBytes;
  std::uint64_t held_bytes = kMaxKeptFileBytes;
};

// Reads the whole file. The columns may hold views of its bytes, each with a share of them, so
// they never outlive what they show. A failure is the reason in words: what was expected,
// what was found.
TextResult<ArrowTable> read_arrow_ipc_file(std::string file, ArrowReadLimits limits = {});

}  // namespace velmoran
