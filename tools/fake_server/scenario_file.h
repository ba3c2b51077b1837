// The text form of a scenario, read by the velmoran-fake-server program.
//
// One directive per line; lines starting with "#" and blank lines are ignored. An answer starts
// with the name of its rpc, and the lines after it, up to the next rpc name, describe it:
//
//   login | query | logout     start an answer to that rpc (or a full path "/pkg.Svc/Method")
//     message HEX              one raw message ("08 01 10 05" or "08011005"); repeatable
//     message-file FILE        one raw message, the bytes of FILE, read as it is sent (for
//                              answers too large to hold or to write in hex); repeatable,
//                              after the answer's other messages
//     text TEXT                one message in protobuf text format, of the rpc's answer
//                              type («state: 3 result { header: "n" }»); repeatable
//     status CODE [MESSAGE]    the status in the trailers (default 0)
//     trailer KEY VALUE        a trailing metadata entry
//     trailers-only            headers and status only, no message
//     compression NAME         messages compressed and announced in grpc-encoding ("gzip")
//     delay-ms N               wait N milliseconds before answering
//     repeat N                 use this answer for N calls in a row
//   batches N ROWS [ENCODING]  N Query answers of ROWS generated rows each (columns "id",
//                              "name", "score", "ts"; batch_generator.h), states 1 and, for
//                              the last, 3; ENCODING protobuf (the default) or msgpack
//   arrow-batches N FILE [META]  N such answers, each carrying the Arrow IPC file FILE and,
//                              when given, the bytes of the file META as its metadata (the
//                              MessagePack list of the columns' value types)
#pragma once

#include <string>

#include "fake_server/fake_server.h"

namespace velmoran::fake {

struct ScenarioParse {
  Scenario scenario;
  std::string error;  // empty on success, else "line N: why"
};

ScenarioParse parse_scenario(const std::string& text);

}  // namespace velmoran::fake
