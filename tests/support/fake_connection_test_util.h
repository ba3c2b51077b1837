// For tests of the session operations: a client on a fresh channel to an in-process fake
// server on loopback.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

#include "common/client_lib/grpc_query_service_client.h"
#include "fake_server/fake_server.h"

namespace velmoran {

struct FakeConnection {
  std::unique_ptr<fake::FakeServer> server;
  QueryServiceClient client;
};

// Starts a server that plays `scenario` and connects a client to it.
inline FakeConnection connect_to_fake(fake::Scenario scenario) {
  std::unique_ptr<fake::FakeServer> server = fake::FakeServer::start(std::move(scenario));
  // An exception fails the test that called this instead of crashing the whole program.
  if (!server) throw std::runtime_error("the fake server did not start");
  GrpcChannel channel = GrpcChannel::open("127.0.0.1", static_cast<std::uint16_t>(server->port()));
  EXPECT_TRUE(channel.connect(10));
  return FakeConnection{std::move(server), QueryServiceClient(std::move(channel))};
}

}  // namespace velmoran
