/*
 * Checks the conversions in error_into.h case by case: gRPC statuses, the SCHEMA_NOT_FOUND parser,
 * transport kinds and data-frame failures. It also covers the repair of invalid UTF-8 and the
 * debug text of nested contexts. The last test builds a chain of 200000 contexts to exercise the
 * looping debug writer and the looping destructor of FrameError.
 */
#include "common/error/error_into.h"

#include <gtest/gtest.h>

#include <string>

namespace velmoran {
namespace {

// The message as a view: a table of strings' destructors draws GCC 12's flow warnings.
struct StatusCase {
  int code;
  std::string_view message;
  ErrorCode expected;
};

TEST(ErrorIntoTest, StatusConversion) {
  // The SCHEMA_NOT_FOUND rows pin the cut at byte 18. "SCHEMA_NOT_FOUND:" is 17 bytes, so in
  // "SCHEMA_NOT_FOUND:xy" the byte after the colon is dropped and "y" remains, and a message of 18
  // bytes or fewer gives an empty text. Only the text before the first colon is compared, so "a:
  // b." survives whole while "SCHEMA_NOT_FOUND : x" does not match.
  const StatusCase cases[] = {
      {0, "ignored", ErrorCode::Ok("The operation completed successfully")},
      {0, "", ErrorCode::Ok("The operation completed successfully")},
      {2, "SCHEMA_NOT_FOUND: graph g1", ErrorCode::SchemaNotFound("graph g1")},
      {2, "SCHEMA_NOT_FOUND: a: b.", ErrorCode::SchemaNotFound("a: b.")},
      {2, "SCHEMA_NOT_FOUND:xy", ErrorCode::SchemaNotFound("y")},
      {2, "SCHEMA_NOT_FOUND: ", ErrorCode::SchemaNotFound("")},
      {2, "SCHEMA_NOT_FOUND:", ErrorCode::SchemaNotFound("")},
      {2, "SCHEMA_NOT_FOUND", ErrorCode::SchemaNotFound("")},
      // The cut at byte 18 falls in the middle of é: the message starts after it.
      {2, "SCHEMA_NOT_FOUND:\xC3\xA9x", ErrorCode::SchemaNotFound("x")},
      {2, "SCHEMA_NOT_FOUND:\xE6\x97\xA5\xE6\x9C\xAC", ErrorCode::SchemaNotFound("\xE6\x9C\xAC")},
      {2, "SCHEMA_NOT_FOUND:\xC3\xA9", ErrorCode::SchemaNotFound("")},
      // A stray continuation byte at the cut counts as part of a broken character.
      {2, "SCHEMA_NOT_FOUND: \xA9x \xFF", ErrorCode::SchemaNotFound("x \xEF\xBF\xBD")},
      {2, "schema_not_found: x",
       ErrorCode::GrpcStatusError("Code = 2, message = schema_not_found: x")},
      {2, "error SCHEMA_NOT_FOUND: x",
       ErrorCode::GrpcStatusError("Code = 2, message = error SCHEMA_NOT_FOUND: x")},
      {2, "SCHEMA_NOT_FOUND : x",
       ErrorCode::GrpcStatusError("Code = 2, message = SCHEMA_NOT_FOUND : x")},
      {2, "boom", ErrorCode::GrpcStatusError("Code = 2, message = boom")},
      {14, "unavailable", ErrorCode::GrpcStatusError("Code = 14, message = unavailable")},
      {5, "", ErrorCode::GrpcStatusError("Code = 5, message = ")},
      // Only code 2 reads the code word.
      {13, "SCHEMA_NOT_FOUND: g",
       ErrorCode::GrpcStatusError("Code = 13, message = SCHEMA_NOT_FOUND: g")},
      {16, "Session not found.",
       ErrorCode::GrpcStatusError("Code = 16, message = Session not found.")},
      // Bytes from the server that are no text arrive repaired.
      {3, "bad \xFF", ErrorCode::GrpcStatusError("Code = 3, message = bad \xEF\xBF\xBD")},
  };
  // Each row is converted with a freshly owned string; the streamed code and message name a
  // failing row.
  for (const StatusCase& c : cases) {
    EXPECT_EQ(error_code_from_status({c.code, std::string(c.message)}), c.expected)
        << c.code << " " << c.message;
  }
}

// The display text appends a period even to a message that already ends in one, hence "a: b..". A
// code-2 message without the code word keeps its whole text inside the GRPC_STATUS_ERROR form.
TEST(ErrorIntoTest, StatusDisplayTexts) {
  EXPECT_EQ(error_code_to_string(error_code_from_status({0, "x"})),
            "Ok: The operation completed successfully.");
  EXPECT_EQ(error_code_to_string(error_code_from_status({2, "SCHEMA_NOT_FOUND: a: b."})),
            "SCHEMA_NOT_FOUND: a: b..");
  EXPECT_EQ(error_code_to_string(error_code_from_status({14, "unavailable"})),
            "GRPC_STATUS_ERROR: Code = 14, message = unavailable.");
  const std::string killed =
      error_code_to_string(error_code_from_status({2, "The current session has been killed."}));
  EXPECT_NE(killed.find("The current session has been killed."), std::string::npos);
}

// ":SCHEMA_NOT_FOUND: g" has an empty text before its first colon, so it is not recognised; any
// other code word gives nothing rather than an error.
TEST(ErrorIntoTest, ParseStatusMessageNamesOnlySchemaNotFound) {
  EXPECT_EQ(parse_status_message("SCHEMA_NOT_FOUND: g"), ErrorCode::SchemaNotFound("g"));
  EXPECT_FALSE(parse_status_message("SESSION_NOT_FOUND: g").has_value());
  EXPECT_FALSE(parse_status_message("").has_value());
  EXPECT_FALSE(parse_status_message(":SCHEMA_NOT_FOUND: g").has_value());
}

// The cause "connection refused" is passed in every case and must not appear in the text, which
// depends on the kind alone.
TEST(ErrorIntoTest, TransportErrorTexts) {
  const struct {
    TransportErrorKind kind;
    std::string_view message;
  } cases[] = {
      {TransportErrorKind::Transport, "gRPC error: transport error"},
      {TransportErrorKind::InvalidUri, "gRPC error: invalid URI"},
      {TransportErrorKind::InvalidUserAgent, "gRPC error: user agent is not a valid header value"},
  };
  for (const auto& c : cases) {
    const ErrorCode code = error_code_from_transport_error({c.kind, "connection refused"});
    EXPECT_EQ(code, ErrorCode::GrpcTransportError(std::string(c.message)));
  }
}

struct FrameCase {
  FrameError error;
  ErrorCode expected;
};

// Duplicate and InvalidOperation join ComputeError with the bare message, and the dataset kinds
// gain a lower-case prefix. Io renders its optional message as None or as Some with quotes and
// backslashes escaped. A Context becomes the debug form of its inner error plus the quoted context
// message.
TEST(ErrorIntoTest, FrameErrorKinds) {
  const FrameCase cases[] = {
      {FrameError::ColumnNotFound("x"), ErrorCode::DatasetError("column not found: x")},
      {FrameError::ComputeError("x"), ErrorCode::ComputeError("x")},
      {FrameError::Duplicate("x"), ErrorCode::ComputeError("x")},
      {FrameError::InvalidOperation("x"), ErrorCode::ComputeError("x")},
      {FrameError::Io("disk gone"), ErrorCode::IoError("error: disk gone, message: None")},
      {FrameError::Io("disk gone", "at \"b\""),
       ErrorCode::IoError("error: disk gone, message: Some(\"at \\\"b\\\"\")")},
      {FrameError::NoData("x"), ErrorCode::DatasetError("no data: x")},
      {FrameError::OutOfBounds("x"), ErrorCode::DatasetError("out of bounds: x")},
      {FrameError::SchemaFieldNotFound("x"), ErrorCode::DatasetError("schema field not found: x")},
      {FrameError::SchemaMismatch("x"), ErrorCode::DatasetError("schema mismatch: x")},
      {FrameError::ShapeMismatch("x"), ErrorCode::DatasetError("shape mismatch: x")},
      {FrameError::StringCacheMismatch("x"), ErrorCode::DatasetError("string cache mismatch: x")},
      {FrameError::StructFieldNotFound("x"),
       ErrorCode::DatasetError("struct column field not found: x")},
      {FrameError::ColumnNotFound("a\xFF"),
       ErrorCode::DatasetError("column not found: a\xEF\xBF\xBD")},
      {FrameError::Context(FrameError::ShapeMismatch("x"), "reading a"),
       ErrorCode::DatasetError("error: ShapeMismatch(\"x\"), message: \"reading a\"")},
  };
  for (const FrameCase& c : cases) {
    EXPECT_EQ(error_code_from_frame_error(c.error), c.expected) << frame_error_debug(c.error);
  }
}

// The newline in the Io message is written escaped, and the outer context's conversion uses the
// debug form of everything below it. The copy shares the inner chain and must print the same text.
TEST(ErrorIntoTest, FrameErrorDebugOfNestedContexts) {
  const FrameError nested =
      FrameError::Context(FrameError::Context(FrameError::Io("gone", "m\n"), "inner"), "outer");
  EXPECT_EQ(frame_error_debug(nested),
            "Context { error: Context { error: Io { error: \"gone\", msg: Some(\"m\\n\") }, "
            "msg: \"inner\" }, msg: \"outer\" }");
  EXPECT_EQ(error_code_from_frame_error(nested),
            ErrorCode::DatasetError("error: Context { error: Io { error: \"gone\", msg: "
                                    "Some(\"m\\n\") }, msg: \"inner\" }, message: \"outer\""));
  const FrameError copy = nested;
  EXPECT_EQ(frame_error_debug(copy), frame_error_debug(nested));
}

// 200000 links are enough that writing or releasing the chain with one stack frame per link would
// risk exhausting the stack.
TEST(ErrorIntoTest, LongContextChainIsWrittenAndReleasedWithoutRecursion) {
  constexpr std::size_t kLinks = 200000;
  const std::string_view link = "Context { error: , msg: \"c\" }";
  const std::string_view leaf = "NoData(\"x\")";
  FrameError chain = FrameError::NoData("x");
  for (std::size_t i = 0; i < kLinks; ++i) chain = FrameError::Context(std::move(chain), "c");
  // tail copies the second link, so tail's inner pointer is shared with the chain. Replacing the
  // chain then frees only the top link, because the destructor stops where the use count is two.
  const FrameError tail = *chain.inner();
  // The message is "error: ", then the debug text of the kLinks-1 links below the top, then ",
  // message: \"c\"". Each of those links adds the prefix and suffix measured by link, and the leaf
  // adds its own text.
  EXPECT_EQ(error_code_from_frame_error(chain).message().size(),
            std::string_view("error: , message: \"c\"").size() + (kLinks - 1) * link.size() +
                leaf.size());
  chain = FrameError::NoData("y");  // the replaced chain goes, the copied tail stays whole
  EXPECT_EQ(frame_error_debug(tail).size(), (kLinks - 1) * link.size() + leaf.size());
}

}  // namespace
}  // namespace velmoran
