// Certificates for the HTTPS loopback server, made once per process at first use with OpenSSL's
// C API (no subprocess): a test CA, and a server certificate that it signs for
// IP:127.0.0.1 and DNS:localhost (EC P-256, valid from an hour ago for 30 days). The PEM files
// live in a fresh folder under the temp directory and are removed when the process exits.
//
// How HTTPS trust works in a test: cpprestsdk verifies the server with OpenSSL's default verify
// paths, which read the environment variable SSL_CERT_FILE each time a client connection builds
// its TLS context. Success cases point SSL_CERT_FILE at TestCaFile() (ScopedCaTrust does it)
// before the client connects; the refusal case leaves SSL_CERT_FILE unset (or pointing at the
// system bundle), where the test CA is unknown, so the handshake fails and no request arrives.
// curl takes the same file with --cacert.
#pragma once

#include <optional>
#include <string>

namespace fetchling::testing {

struct TestCertificateFiles {
  std::string caFile;           // the CA's certificate (PEM): what a client trusts
  std::string certificateFile;  // the server's certificate (PEM)
  std::string privateKeyFile;   // the server's private key (PEM, unencrypted)
};

const TestCertificateFiles& TestCertificates();  // made on first call; thread-safe

// A certificate made elsewhere for the server to present instead of the test one (PEM files).
struct ServerCertificate {
  std::string certificateFile;  // the server's certificate, then any intermediates
  std::string privateKeyFile;   // its private key, unencrypted
};
const std::string& TestCaFile();  // TestCertificates().caFile

// Sets SSL_CERT_FILE to TestCaFile() for its lifetime, then restores the previous value. Make
// it before any client thread reads the environment (setenv is not thread-safe).
class ScopedCaTrust {
 public:
  ScopedCaTrust();
  ~ScopedCaTrust();
  ScopedCaTrust(const ScopedCaTrust&) = delete;
  ScopedCaTrust& operator=(const ScopedCaTrust&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace fetchling::testing
