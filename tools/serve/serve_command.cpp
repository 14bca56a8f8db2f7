// `fetchling serve [--port P] [--https [--certificate PEM --key PEM]] [--file ROUTE=PATH]...
// [--proxy [--proxy-user U --proxy-password P]]`: the loopback test server on its own, so that run
// and play work offline. --proxy also starts a forward proxy (forward_proxy.hpp), whose address is
// the second line of stdout; each request it answers is noted on stderr, with whether it carried
// credentials (never their value). It prints its address
// on the first line of stdout and serves until it is asked to stop (stop_requests.hpp). Over HTTPS
// it presents the given certificate, or else the test certificates, whose CA file it names on
// stderr. --file serves a file's bytes at a path (a CA's revocation list, say).
// The address has no trailing slash, so that ${SERVER}/echo is a path the server knows; a request
// for a path it does not know is noted on stderr, since the object completes a 404 as it does a
// 200.
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "serve/demo_routes.hpp"
#include "serve/stop_requests.hpp"
#include "server/forward_proxy.hpp"
#include "server/loopback_server.hpp"
#include "shared/command_line.hpp"
#include "shared/commands.hpp"
#include "shared/whole_file.hpp"

namespace fetchling::tools {

int ServeCommand(const std::vector<std::string>& args) {
  using fetchling::testing::LoopbackServer;
  long long port = 0;
  bool https = false;
  fetchling::testing::ServerCertificate certificate;
  std::vector<std::pair<std::string, std::string>> files;  // route, path
  bool proxy = false;
  fetchling::testing::ForwardProxy::Credentials proxyCredentials;
  ParseArguments(
      args,
      {{"--port", true,
        [&port](const std::string& value) { port = ParseInteger(value, "--port", 0, 65535); }},
       {"--https", false, [&https](const std::string&) { https = true; }},
       {"--certificate", true,
        [&certificate](const std::string& value) { certificate.certificateFile = value; }},
       {"--key", true,
        [&certificate](const std::string& value) { certificate.privateKeyFile = value; }},
       {"--file", true,
        [&files](const std::string& value) {
          auto file = SplitAssignment(value, "--file");
          if (file.first.empty() || file.first.front() != '/')
            throw UsageError("--file takes ROUTE=PATH with a route that starts with '/'");
          files.push_back(std::move(file));
        }},
       {"--proxy", false, [&proxy](const std::string&) { proxy = true; }},
       {"--proxy-user", true,
        [&proxyCredentials](const std::string& value) { proxyCredentials.user = value; }},
       {"--proxy-password", true,
        [&proxyCredentials](const std::string& value) { proxyCredentials.password = value; }}},
      [](const std::string& arg) { throw UsageError("unexpected argument '" + arg + "'"); });
  const bool given = !certificate.certificateFile.empty() || !certificate.privateKeyFile.empty();
  if (given &&
      (!https || certificate.certificateFile.empty() || certificate.privateKeyFile.empty()))
    throw UsageError("--certificate and --key go together, with --https");

  const bool credentials = !proxyCredentials.user.empty() || !proxyCredentials.password.empty();
  if (credentials && (!proxy || proxyCredentials.user.empty()))
    throw UsageError("--proxy-user (and --proxy-password) go with --proxy");

  const StopRequests stopRequests;
  LoopbackServer server(https ? LoopbackServer::Scheme::Https : LoopbackServer::Scheme::Http,
                        static_cast<std::uint16_t>(port),
                        given ? std::optional(certificate) : std::nullopt);
  if (https && !given)
    std::fprintf(stderr, "fetchling serve: clients trust %s\n",
                 fetchling::testing::TestCaFile().c_str());
  for (const auto& [route, path] : files) {
    fetchling::testing::Reply reply;
    reply.contentType = "application/octet-stream";
    reply.body = ReadWholeFile(path, "file");
    server.Route(route, fetchling::testing::Always(std::move(reply)));
  }
  AddDemoRoutes(server);
  server.OnUnrouted([](const fetchling::testing::ReceivedRequest& request) {
    std::fprintf(stderr, "fetchling serve: no route for %s %s (404)\n", request.method.c_str(),
                 request.target.c_str());
  });
  std::optional<fetchling::testing::ForwardProxy> forwardProxy;
  if (proxy) {
    forwardProxy.emplace(credentials ? std::optional(proxyCredentials) : std::nullopt);
    forwardProxy->OnAnswered([](const fetchling::testing::ProxiedRequest& request) {
      std::fprintf(stderr, "fetchling serve: proxy: %s %s (%d%s)\n", request.method.c_str(),
                   request.target.c_str(), request.answer,
                   request.headers.count("proxy-authorization") ? ", with credentials" : "");
    });
  }
  std::printf("%s\n", server.Url("").c_str());
  if (forwardProxy) std::printf("%s\n", forwardProxy->Url().c_str());
  std::fflush(stdout);
  const std::string request = stopRequests.Wait();
  if (forwardProxy) forwardProxy->Stop();
  server.Stop();
  server.Wait();
  std::fprintf(stderr, "fetchling serve: stopped by %s\n", request.c_str());
  return 0;
}

}  // namespace fetchling::tools
