// Makes the machine trust a test certificate authority: adds the PEM certificate named by the one
// argument to the LocalMachine Root store. The end-to-end tests run it inside their own Wine
// prefix, so that varlo.exe verifies the static-data simulator's certificate. It refuses to run
// outside Wine: on a real Windows machine it would change what the whole machine trusts.
#include <windows.h>  // first: the other Windows headers build on it

#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool underWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

int fail(const char* what) {
  std::fprintf(stderr, "trust_authority: %s (error %lu)\n", what, ::GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trust_authority AUTHORITY.pem\n");
    return 64;
  }
  if (!underWine()) {
    std::fprintf(stderr, "trust_authority: runs only under Wine\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string pem(std::istreambuf_iterator<char>(in), {});
  if (pem.empty()) return fail("no certificate in the file");

  DWORD size = 0;
  if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
    return fail("not a PEM certificate");
  }
  std::vector<BYTE> der(size);
  if (!::CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) {
    return fail("not a PEM certificate");
  }
  PCCERT_CONTEXT certificate = ::CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size);
  if (!certificate) return fail("not a certificate");

  HCERTSTORE root =
      ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
  if (!root) {
    ::CertFreeCertificateContext(certificate);
    return fail("unable to open the LocalMachine Root store");
  }
  const BOOL added = ::CertAddCertificateContextToStore(root, certificate,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  const int status = added ? 0 : fail("unable to add the certificate");
  ::CertCloseStore(root, 0);
  ::CertFreeCertificateContext(certificate);
  return status;
}
