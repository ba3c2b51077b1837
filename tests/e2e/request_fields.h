// Reads the fields of a recorded request body that the end-to-end tests look at.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fake_server/fake_server.h"

namespace velmoran::e2e {

// Varints and length-delimited bytes by field number, the last occurrence winning.
struct Fields {
  std::map<int, std::uint64_t> varints;
  std::map<int, std::string> bytes;
};

inline std::uint64_t read_varint(const std::string& body, std::size_t& at) {
  std::uint64_t value = 0;
  for (int shift = 0; at < body.size() && shift < 64; shift += 7) {
    const auto byte = static_cast<unsigned char>(body[at++]);
    value |= std::uint64_t{byte & 0x7fu} << shift;
    if ((byte & 0x80u) == 0) break;
  }
  return value;
}

inline Fields fields_of(const std::string& body) {
  Fields fields;
  for (std::size_t at = 0; at < body.size();) {
    const std::uint64_t key = read_varint(body, at);
    const int number = static_cast<int>(key >> 3);
    if ((key & 7) == 0) {
      fields.varints[number] = read_varint(body, at);
    } else if ((key & 7) == 2) {
      const std::uint64_t length = read_varint(body, at);
      fields.bytes[number] = body.substr(at, length);
      at += length;
    } else {
      ADD_FAILURE() << "unexpected wire type in " << fake::hex_from_bytes(body);
      break;
    }
  }
  return fields;
}

}  // namespace velmoran::e2e
