/*
 * Rebuilds the rows of error_codes.def with the same macro and checks the code's answers against
 * them, kind by kind. It covers the numbering and names, where the message lands in each display
 * text, and a set of exact display and debug texts. It also shows that two kinds can share a
 * display text but stay apart in debug text and equality.
 */
#include "common/error/error_code.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velmoran {
namespace {

struct TableRow {
  int number;
  std::string_view name;
  bool has_message;
  std::string_view before;
  std::string_view after;
};

// Built once on first use, with the rows in the order the file lists them.
const std::vector<TableRow>& table() {
  static const std::vector<TableRow> rows = {
#define VELMORAN_ERROR_CODE(number, name, has_message, before, after) \
  {number, #name, has_message, before, after},
#include "common/error/error_codes.def"
#undef VELMORAN_ERROR_CODE
  };
  return rows;
}

// The cast is sound only for 0 to kErrorKindCount - 1, the range every loop below keeps.
ErrorKind kind_at(int number) { return static_cast<ErrorKind>(number); }

TEST(ErrorCodeTest, TableIsNumberedInOrderWithUniqueNames) {
  // An assert rather than an expect, so the loop below never indexes past the rows.
  ASSERT_EQ(table().size(), static_cast<std::size_t>(kErrorKindCount));
  std::set<std::string_view> names;
  for (int i = 0; i < kErrorKindCount; ++i) {
    const TableRow& row = table()[static_cast<std::size_t>(i)];
    // Row i carrying number i is what lets the error code look a kind's row up by its number.
    EXPECT_EQ(row.number, i);
    EXPECT_EQ(error_kind_name(kind_at(i)), row.name);
    EXPECT_EQ(ErrorCode(kind_at(i), "m").number(), i);
    names.insert(row.name);
  }
  // The set drops repeated names, so equal sizes mean every name is unique.
  EXPECT_EQ(names.size(), table().size());
}

TEST(ErrorCodeTest, EveryTextButTwoHoldsTheMessageOnce) {
  // The marker has bytes that no fixed text holds, so any match found must be the message.
  const std::string marker = "\x01marker\x01";
  for (int i = 0; i < kErrorKindCount; ++i) {
    const std::string text = error_code_to_string(ErrorCode(kind_at(i), marker));
    const std::size_t first = text.find(marker);
    // These two indices are the kinds taken to carry no message, and error_kind_has_message must
    // agree.
    if (i == 219 || i == 221) {
      EXPECT_FALSE(error_kind_has_message(kind_at(i)));
      EXPECT_EQ(first, std::string::npos);
      // With the marker dropped only the fixed text is left, and it is 22 bytes, the length of
      // "RAFT_NOT_LEADER_ERROR.".
      EXPECT_EQ(text.size(), 22u) << text;
    } else {
      EXPECT_TRUE(error_kind_has_message(kind_at(i)));
      ASSERT_NE(first, std::string::npos) << i;
      // Searching again from just past the first match catches a message inserted twice.
      EXPECT_EQ(text.find(marker, first + 1), std::string::npos) << i;
      // The marker holds no braces, so a "{}" found here would be in the fixed text.
      EXPECT_EQ(text.find("{}"), std::string::npos) << i;
    }
  }
}

TEST(ErrorCodeTest, NoFixedTextHoldsTheReconnectPhrases) {
  for (int i = 0; i < kErrorKindCount; ++i) {
    // An empty message leaves only the fixed text to search.
    const std::string text = error_code_to_string(ErrorCode(kind_at(i), ""));
    EXPECT_EQ(text.find("Session not found."), std::string::npos) << text;
    EXPECT_EQ(text.find("The current session has been killed."), std::string::npos) << text;
  }
}

struct DisplayCase {
  ErrorCode code;
  std::string_view display;
};

TEST(ErrorCodeTest, DisplayTextsKeepTheirOddities) {
  // The expected texts are exact, misspellings and uneven closing periods included, such as
  // "UNMATCHED_EXPR_TYPES: x" with no period against "IO_ERROR: disk.".
  const DisplayCase cases[] = {
      {ErrorCode::FailToCloseSession("x"), "Fail_TO_CLOSE_SESSION: x."},
      {ErrorCode::FailToRefreshSession("x"), "Fail_TO_REFREASH_SESSION: x."},
      {ErrorCode::InvalidNodeId("x"), "INVALID_Node_ID: x."},
      {ErrorCode::GenerateTsoRetryTooManyTimesError("x"),
       "GENERATE_TSO_RETRY_TOO_MANT_TIMES, CLUSTER_ID: x"},
      {ErrorCode::UnmatchedExprTypes("x"), "UNMATCHED_EXPR_TYPES: x"},
      {ErrorCode::UnsupportedArgument("x"), "UNSUPPORTED_ARG: x"},
      {ErrorCode::InvalidHint("x"), "INVALID_HINT: x"},
      {ErrorCode::InvalidUnionExprs("x"), "INVALID_UNION_EXPRS: x"},
      {ErrorCode::InvalidFilter("x"),
       "INVALID_FILTER: the variable 'x' is binding to more than one labels."},
      {ErrorCode::UnsupportedIndexValueType("x"),
       "UNSUPPORTED_INDEX_VALUE_TYPE: x is not supported to be encoded in index."},
      {ErrorCode::PasswordFragile("x"), "Password is weak. x"},
      {ErrorCode::OverFlow("x"), "NUMERIC_OVERFLOW: x"},
      {ErrorCode::NoactiveTransaction("x"), "NO_ACTIVE_TRANSACTION x."},
      {ErrorCode::SessionKilled("x"), "The session has been killed x."},
      {ErrorCode::DastrinError("x"), "SERIALIZE_DESERIALIZE_ERROR: x."},
      {ErrorCode::SessionNotFound(""), "SESSION_NOT_FOUND: ."},
      {ErrorCode::Ok("fine"), "Ok: fine."},
      {ErrorCode::RaftNotLeaderError(), "RAFT_NOT_LEADER_ERROR."},
      {ErrorCode::RaftCheckpointRetry(), "RAFT_CHECKPOINT_RETRY."},
      {ErrorCode::OtherError("a {} b\nc"), "OTHER_ERROR: a {} b\nc."},
  };
  for (const DisplayCase& c : cases) EXPECT_EQ(error_code_to_string(c.code), c.display);
  // Checks that the factory gives this kind the number 171.
  EXPECT_EQ(ErrorCode::DastrinError("x").number(), 171);
}

TEST(ErrorCodeTest, DisplayAppendsToTheSink) {
  std::string sink = "error: ";
  error_code_display(ErrorCode::IoError("disk"), sink);
  EXPECT_EQ(sink, "error: IO_ERROR: disk.");
}

TEST(ErrorCodeTest, DebugQuotesAndEscapesTheMessage) {
  const std::string message = "a\"b\\\n\t" + std::string(1, '\0') + "\xCC\x81\xC2\xA0\xC3\xA9'";
  EXPECT_EQ(error_code_debug(ErrorCode::UnknownError(message)),
            "UnknownError(\"a\\\"b\\\\\\n\\t\\0\\u{301}\\u{a0}\xC3\xA9'\")");
  EXPECT_EQ(error_code_debug(ErrorCode::SessionNotFound("x")), "SessionNotFound(\"x\")");
  EXPECT_EQ(error_code_debug(ErrorCode::SessionNotFound("")), "SessionNotFound(\"\")");
  EXPECT_EQ(error_code_debug(ErrorCode::SessionNotFound("a\nb")), "SessionNotFound(\"a\\nb\")");
  std::string sink = "Error: ";
  error_code_debug(ErrorCode::ConfigFileError("c"), sink);
  EXPECT_EQ(sink, "Error: ConfigFileError(\"c\")");
}

TEST(ErrorCodeTest, KindsWithoutMessageHaveTheBareNameAndDropAMessage) {
  EXPECT_EQ(error_code_debug(ErrorCode::RaftNotLeaderError()), "RaftNotLeaderError");
  EXPECT_EQ(error_code_debug(ErrorCode::RaftCheckpointRetry()), "RaftCheckpointRetry");
  // Built directly with a message, which the constructor drops for this kind.
  const ErrorCode given(ErrorKind::RaftNotLeaderError, "ignored");
  EXPECT_EQ(given.message(), "");
  EXPECT_EQ(given, ErrorCode::RaftNotLeaderError());
  EXPECT_EQ(error_code_to_string(given), "RAFT_NOT_LEADER_ERROR.");
}

TEST(ErrorCodeTest, TwoCodesShareADisplayTextButNotADebugText) {
  const ErrorCode vertex_type = ErrorCode::DuplicatedVertexTypeError("t");
  const ErrorCode type_pair = ErrorCode::DuplicatedVertexTypePairError("t");
  EXPECT_EQ(vertex_type.number(), 111);
  EXPECT_EQ(type_pair.number(), 121);
  // Kinds 111 and 121 print the same display text, so only the number or the debug text tells them
  // apart.
  EXPECT_EQ(error_code_to_string(vertex_type), "DUPLICATED_VERTEX_TYPE_PAIR: t.");
  EXPECT_EQ(error_code_to_string(vertex_type), error_code_to_string(type_pair));
  EXPECT_EQ(error_code_debug(vertex_type), "DuplicatedVertexTypeError(\"t\")");
  EXPECT_EQ(error_code_debug(type_pair), "DuplicatedVertexTypePairError(\"t\")");
  // Equality compares the kind as well as the message.
  EXPECT_NE(vertex_type, type_pair);
}

}  // namespace
}  // namespace velmoran
