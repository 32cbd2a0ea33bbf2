#pragma once
// A certificate authority and a server certificate made in memory for the
// HTTPS tests, and a TLS context that serves the certificate.

#include <openssl/ssl.h>

#include <string>

class TestCertificates {
 public:
  // The server certificate names `hostName` only.
  explicit TestCertificates(const std::string& hostName);
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  // The authority's certificate in PEM form, for the client to trust.
  const std::string& authorityPem() const { return authorityPem_; }
  SSL_CTX* serverContext() const { return context_; }

 private:
  std::string authorityPem_;
  SSL_CTX* context_ = nullptr;
};
