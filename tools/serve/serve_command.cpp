// `fetchling serve [--port P]`: the loopback test server on its own, so that run and play work
// offline. It prints its address on the first line of stdout and serves until it is asked to stop
// (stop_requests.hpp).
// The address has no trailing slash, so that ${SERVER}/echo is a path the server knows; a request
// for a path it does not know is noted on stderr, since the object completes a 404 as it does a
// 200.
#include <cstdio>

#include "serve/demo_routes.hpp"
#include "serve/stop_requests.hpp"
#include "server/loopback_server.hpp"
#include "shared/command_line.hpp"
#include "shared/commands.hpp"

namespace fetchling::tools {

int ServeCommand(const std::vector<std::string>& args) {
  long long port = 0;
  ParseArguments(
      args,
      {{"--port", true,
        [&port](const std::string& value) { port = ParseInteger(value, "--port", 0, 65535); }}},
      [](const std::string& arg) { throw UsageError("unexpected argument '" + arg + "'"); });

  const StopRequests stopRequests;
  fetchling::testing::LoopbackServer server(fetchling::testing::LoopbackServer::Scheme::Http,
                                            static_cast<std::uint16_t>(port));
  AddDemoRoutes(server);
  server.OnUnrouted([](const fetchling::testing::ReceivedRequest& request) {
    std::fprintf(stderr, "fetchling serve: no route for %s %s (404)\n", request.method.c_str(),
                 request.target.c_str());
  });
  std::printf("%s\n", server.Url("").c_str());
  std::fflush(stdout);
  const std::string request = stopRequests.Wait();
  server.Stop();
  server.Wait();
  std::fprintf(stderr, "fetchling serve: stopped by %s\n", request.c_str());
  return 0;
}

}  // namespace fetchling::tools
