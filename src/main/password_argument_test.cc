#include "main/password_argument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmoran {
namespace {

// The command line as the process gets it: mutable texts, each ending in a NUL.
std::vector<std::string> hidden(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  hide_password_argument(argv);
  return arguments;
}

TEST(PasswordArgument, EveryFormOfThePasswordIsOverwrittenAndNothingElse) {
  const struct {
    std::vector<std::string> given;
    std::vector<std::string> shown;
  } cases[] = {
      {{"velmoran-client", "-u", "root", "-p", "secret", "-q", "secret"},
       {"velmoran-client", "-u", "root", "-p", "xxxxxx", "-q", "secret"}},
      {{"velmoran-client", "--password=secret"}, {"velmoran-client", "--password=xxxxxx"}},
      {{"velmoran-client", "--password", "secret"}, {"velmoran-client", "--password", "xxxxxx"}},
      {{"velmoran-client", "-psecret"}, {"velmoran-client", "-pxxxxxx"}},
      {{"velmoran-client", "-vp=secret"}, {"velmoran-client", "-vp=xxxxxx"}},
      // A rejection after the password still hides it; one before it leaves nothing read.
      {{"velmoran-client", "-p", "secret", "--nope"},
       {"velmoran-client", "-p", "xxxxxx", "--nope"}},
      {{"velmoran-client", "--nope", "-p", "secret"},
       {"velmoran-client", "--nope", "-p", "secret"}},
      {{"velmoran-client", "-u", "secret"}, {"velmoran-client", "-u", "secret"}},
      {{"velmoran-client", "--password="}, {"velmoran-client", "--password="}},
  };
  for (const auto& c : cases) EXPECT_EQ(hidden(c.given), c.shown) << c.given.back();
}

}  // namespace
}  // namespace velmoran
