/*
 * Makes P-256 keys and X.509 certificates in memory with OpenSSL, signed either by themselves or
 * by a test authority. Both ways fill in the subject and public key first, then the issuer name
 * and extensions, and sign last, because the signature covers everything before it. The
 * authority's constructor makes the key and certificate that later sign issued certificates, and
 * the same certificate is exported as PEM.
 */
#include "certificates.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace varlo::sim {
namespace {

// 2,592,000 seconds, counted from now: with the start set an hour back, a certificate spans 30
// days and one hour.
constexpr long kValidSeconds = 30L * 24 * 60 * 60;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("unable to make a certificate: ") + what);
}

KeyPtr makeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation failed");
  return key;
}

std::string subjectAltNames(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& name : names) {
    ASN1_OCTET_STRING* address = a2i_IPADDRESS(name.c_str());
    bool isAddress = address != nullptr;
    ASN1_OCTET_STRING_free(address);
    if (!list.empty()) list += ",";
    list += (isAddress ? "IP:" : "DNS:") + name;
  }
  return list;
}

// A certificate for `key` named `commonName`, valid from an hour ago, with a random serial.
CertificatePtr makeCertificate(EVP_PKEY* key, const std::string& commonName) {
  CertificatePtr certificate(X509_new());
  check(certificate != nullptr, "out of memory");
  // The field counts from zero: 2 means version 3, which extensions require.
  X509_set_version(certificate.get(), 2);
  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial) == 1, "no random bytes");
  // With the top bit clear, the serial's DER form needs no leading zero byte and stays within 16
  // bytes.
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
  BN_free(number);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValidSeconds);
  X509_set_pubkey(certificate.get(), key);
  X509_NAME* subject = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Varlo simulators"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  return certificate;
}

// The context gives OpenSSL both certificates, from which "hash" and "keyid" are computed. Adding
// stores a copy, so the extension made here is still ours to free.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr, "bad extension");
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

void addServerExtensions(X509* certificate, X509* issuer, const std::vector<std::string>& names) {
  addExtension(certificate, issuer, NID_basic_constraints, "critical,CA:FALSE");
  addExtension(certificate, issuer, NID_key_usage, "critical,digitalSignature");
  addExtension(certificate, issuer, NID_ext_key_usage, "serverAuth");
  // Must come before the authority identifier: in a self-signed certificate the issuer is this
  // same certificate, and "keyid" reads the identifier added here.
  addExtension(certificate, issuer, NID_subject_key_identifier, "hash");
  addExtension(certificate, issuer, NID_authority_key_identifier, "keyid");
  if (!names.empty())
    addExtension(certificate, issuer, NID_subject_alt_name, subjectAltNames(names));
}

}  // namespace

Identity makeSelfSigned(const std::vector<std::string>& names) {
  KeyPtr key = makeKey();
  CertificatePtr certificate = makeCertificate(key.get(), names.empty() ? "server" : names[0]);
  X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
  addServerExtensions(certificate.get(), certificate.get(), names);
  // X509_sign returns the signature's size, so success is any positive number, not just 1.
  check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing failed");
  return {std::move(certificate), std::move(key)};
}

TestAuthority::TestAuthority() {
  self_.key = makeKey();
  self_.certificate = makeCertificate(self_.key.get(), "Varlo Test CA");
  X509* ca = self_.certificate.get();
  X509_set_issuer_name(ca, X509_get_subject_name(ca));
  // Without CA:TRUE and keyCertSign, clients would refuse this certificate as the issuer of
  // others.
  addExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  addExtension(ca, ca, NID_subject_key_identifier, "hash");
  check(X509_sign(ca, self_.key.get(), EVP_sha256()) > 0, "signing failed");
}

Identity TestAuthority::issue(const std::vector<std::string>& names) const {
  KeyPtr key = makeKey();
  CertificatePtr certificate = makeCertificate(key.get(), names.empty() ? "server" : names[0]);
  // Verifiers look for the issuer by name, so this must equal the authority's subject.
  X509_set_issuer_name(certificate.get(), X509_get_subject_name(self_.certificate.get()));
  addServerExtensions(certificate.get(), self_.certificate.get(), names);
  check(X509_sign(certificate.get(), self_.key.get(), EVP_sha256()) > 0, "signing failed");
  return {std::move(certificate), std::move(key)};
}

std::string TestAuthority::pem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
  check(out && PEM_write_bio_X509(out.get(), self_.certificate.get()) == 1, "PEM output failed");
  // The data pointer leads into the BIO's own buffer, so the text is copied out before `out` frees
  // it.
  char* data = nullptr;
  long size = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace varlo::sim
