// `fetchling serve --https` with a certificate of the caller's, as the Windows stage gives it one
// that WinHTTP accepts. Built where the loopback server has TLS.
#include <gtest/gtest.h>

#include "server/received_request.hpp"
#include "server/tls_test_certificates.hpp"
#include "tools/tool_process.hpp"

namespace fetchling_test {
namespace {

TEST(ServeHttps, PresentsTheCertificateGiven) {
  // The test certificates of this process stand for the caller's: the child server did not make
  // them, so a client that trusts only their CA shows that the server presents the ones given.
  const fetchling::testing::TestCertificateFiles& given = fetchling::testing::TestCertificates();
  const fetchling::testing::ScopedCaTrust trust;
  ToolProcess serve({"serve", "--port", "0", "--https", "--certificate", given.certificateFile,
                     "--key", given.privateKeyFile});
  const std::optional<std::string> address = serve.FirstLine();
  ASSERT_TRUE(address);
  ASSERT_EQ(address->rfind("https://127.0.0.1:", 0), 0u) << *address;

  const ToolOutcome echo = RunTool({"run", *address + "/echo", "--fps", "1000"});
  ASSERT_EQ(echo.status, 0) << echo.err;
  EXPECT_EQ(fetchling::testing::ParseEcho(echo.out).target, "/echo");
  serve.RequestStop();
  const ToolOutcome stopped = serve.Finish();
  EXPECT_EQ(stopped.status, 0);
  // Nothing about test certificates of its own: it made none.
  EXPECT_EQ(stopped.err.find("clients trust"), std::string::npos) << stopped.err;
}

}  // namespace
}  // namespace fetchling_test
