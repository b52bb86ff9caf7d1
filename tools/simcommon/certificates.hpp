#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

namespace varlo::sim {

struct X509Deleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using CertificatePtr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// A certificate and its private key, made in memory.
struct Identity {
  CertificatePtr certificate;
  KeyPtr key;
};

// A server certificate that signs itself, for `names` (host names or IPv4 addresses). No client
// can verify it.
Identity makeSelfSigned(const std::vector<std::string>& names);

// A private certificate authority for tests: clients that trust its PEM file verify the server
// certificates it issues.
class TestAuthority {
 public:
  TestAuthority();
  // A server certificate for `names` (host names or IPv4 addresses), signed by this authority.
  Identity issue(const std::vector<std::string>& names) const;
  // The authority's own certificate in PEM form, to be trusted by clients.
  std::string pem() const;

 private:
  Identity self_;
};

}  // namespace varlo::sim
