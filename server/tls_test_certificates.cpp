/*
 * Builds a small certificate chain in memory and writes it as PEM files for servers and clients to
 * load. The first call of TestCertificates constructs the static Files object, which makes a CA,
 * signs a server certificate with it and stores the results in a temporary folder. OpenSSL
 * failures go through Check and Fail and surface as exceptions, while the smart pointers free what
 * was made so far. ScopedCaTrust then points the environment at the CA's file.
 */
#include "server/tls_test_certificates.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace fetchling::testing {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// Reports the oldest queued error, then empties the thread's queue so that a later failure does
// not show a stale reason.
[[noreturn]] void Fail(const std::string& what) {
  const unsigned long code = ERR_get_error();
  char reason[256] = "no OpenSSL error";
  if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  throw std::runtime_error("test certificates: " + what + ": " + reason);
}

void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "EC key generation");
  return key;
}

// `certificate` must already hold its public key, since the "hash" value is computed from it.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Check(extension != nullptr, std::string("extension ") + value);
  const int added = X509_add_ext(certificate, extension, -1);
  // X509_add_ext stores a copy, so this one is ours to free, and before the check, which may
  // throw.
  X509_EXTENSION_free(extension);
  Check(added == 1, std::string("adding extension ") + value);
}

// A certificate for `key` named `commonName`; self-signed when `issuer` is null.
Certificate NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer,
                           EVP_PKEY* issuerKey) {
  Certificate certificate(X509_new());
  Check(certificate != nullptr, "X509_new");
  X509* x = certificate.get();
  // X.509 counts versions from zero: 2 means v3, the version that allows extensions.
  Check(X509_set_version(x, 2) == 1, "version");
  std::uint64_t serial = 0;
  Check(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) == 1, "serial");
  // The shift keeps 63 random bits, so the serial is not negative and certificates from different
  // runs are unlikely to share one under the same issuer name.
  Check(ASN1_INTEGER_set_uint64(X509_get_serialNumber(x), serial >> 1) == 1, "serial");
  // Starting an hour back lets a clock that runs slightly behind accept the certificate.
  Check(X509_gmtime_adj(X509_getm_notBefore(x), -3600) != nullptr, "not before");
  Check(X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600) != nullptr, "not after");
  X509_NAME* name = X509_get_subject_name(x);
  Check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Fetchling tests"), -1,
                                   -1, 0) == 1,
        "subject");
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                   0) == 1,
        "subject");
  // When self-signed, the issuer name is copied from this certificate's own subject, which must
  // therefore be complete by now.
  X509* signer = issuer != nullptr ? issuer : x;
  Check(X509_set_issuer_name(x, X509_get_subject_name(signer)) == 1, "issuer");
  Check(X509_set_pubkey(x, key) == 1, "public key");
  AddExtension(x, signer, NID_subject_key_identifier, "hash");
  if (issuer == nullptr) {
    AddExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // "keyid:always" fails if the issuer has no subject key identifier, which is why the CA gets
    // one above too.
    AddExtension(x, signer, NID_authority_key_identifier, "keyid:always");
    AddExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(x, signer, NID_key_usage, "critical,digitalSignature");
    AddExtension(x, signer, NID_ext_key_usage, "serverAuth");
    // Clients match the host they asked for against these entries; an address needs the IP form, a
    // name the DNS form.
    AddExtension(x, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  }
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature's size, hence the test for more than zero.
  Check(X509_sign(x, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
  return certificate;
}

template <typename WritePem>
void WriteFile(const std::filesystem::path& path, WritePem write) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  Check(bio != nullptr && write(bio.get()) == 1, "PEM for " + path.string());
  char* data = nullptr;
  // `data` points into the BIO's own memory, so `bio` has to outlive the write.
  const long size = BIO_get_mem_data(bio.get(), &data);
  std::ofstream out(path, std::ios::binary);
  out.write(data, size);
  // Closing before the test flushes the buffer, so a full disk is noticed too.
  out.close();
  if (!out) throw std::runtime_error("test certificates: cannot write " + path.string());
}

// Owns the folder; removes it when the process exits.
class Files {
 public:
  Files() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fetchling-certs-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name only after this
    // call.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "test certificates: mkdtemp");
    }
    folder_ = pattern;
    files_.caFile = (folder_ / "ca.pem").string();
    files_.certificateFile = (folder_ / "server.pem").string();
    files_.privateKeyFile = (folder_ / "server-key.pem").string();

    // The CA's key is never written to disk and is freed when the constructor ends, so this CA
    // signs nothing afterwards.
    const Key caKey = NewKey();
    const Certificate ca = NewCertificate(caKey.get(), "Fetchling test CA", nullptr, nullptr);
    const Key serverKey = NewKey();
    const Certificate server = NewCertificate(serverKey.get(), "localhost", ca.get(), caKey.get());
    WriteFile(files_.caFile, [&](BIO* bio) { return PEM_write_bio_X509(bio, ca.get()); });
    WriteFile(files_.certificateFile,
              [&](BIO* bio) { return PEM_write_bio_X509(bio, server.get()); });
    WriteFile(files_.privateKeyFile, [&](BIO* bio) {
      return PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    chmod(files_.privateKeyFile.c_str(), 0600);
  }
  ~Files() {
    std::error_code ignored;
    // The overload with an error code reports failure without a filesystem exception, which must
    // not leave a destructor.
    std::filesystem::remove_all(folder_, ignored);
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  const TestCertificateFiles& Get() const { return files_; }

 private:
  std::filesystem::path folder_;
  TestCertificateFiles files_;
};

}  // namespace

const TestCertificateFiles& TestCertificates() {
  // If the constructor throws, the static stays uninitialized and the next call tries again.
  static const Files files;
  return files.Get();
}

const std::string& TestCaFile() {
  return TestCertificates().caFile;
}

ScopedCaTrust::ScopedCaTrust() {
  // Copied at once, because the setenv below may invalidate the pointer. A variable set to an
  // empty text still counts as present, unlike an unset one.
  if (const char* value = std::getenv("SSL_CERT_FILE")) previous_ = value;
  setenv("SSL_CERT_FILE", TestCaFile().c_str(), 1);
}

// Nested scopes must end in reverse order, as each restores the value it found.
ScopedCaTrust::~ScopedCaTrust() {
  if (previous_) {
    setenv("SSL_CERT_FILE", previous_->c_str(), 1);
  } else {
    unsetenv("SSL_CERT_FILE");
  }
}

}  // namespace fetchling::testing
