/*
 * Builds a two-level certificate chain in memory with OpenSSL for HTTPS tests: a self-signed P-256
 * authority and a server certificate it signs for one host name, both valid from an hour ago until
 * a day ahead. The authority's PEM text is kept for clients to trust, and a server SSL_CTX is
 * loaded with the server certificate and key. Keys and certificates sit in unique_ptrs released
 * when the constructor ends; only the context outlives it, freed in the destructor.
 */
#include "net/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

// Builds the extension from OpenSSL's configuration-string syntax with issuer and subject set in
// the context, appends it last, then frees the extension it built.
void addExtension(X509* certificate, X509* issuer, int id, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// With no issuer the certificate is self-signed, taking its own subject as issuer name and signing
// with its own key. An empty altNames makes a CA allowed to sign certificates and CRLs; any other
// value makes a leaf with CA:FALSE and those subject alternative names.
Certificate makeCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                            long serial, const std::string& altNames) {
  Certificate certificate(X509_new());
  X509* c = certificate.get();
  // Version value 2 means X.509 v3, which extensions require.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  // Starting an hour in the past keeps the certificate valid for a client whose clock runs
  // slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24);
  X509_NAME* name = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
  X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
  X509_set_pubkey(c, key);
  X509* signer = issuer ? issuer : c;
  if (altNames.empty()) {
    addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(c, signer, NID_subject_alt_name, altNames.c_str());
  }
  X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256());
  return certificate;
}

}  // namespace

TestCertificates::TestCertificates(const std::string& hostName) {
  Key authorityKey(EVP_EC_gen("P-256"));
  Key serverKey(EVP_EC_gen("P-256"));
  const Certificate authority = makeCertificate("Test Authority", authorityKey.get(), nullptr, nullptr, 1, "");
  // The host goes into subjectAltName as a DNS name, which is what hostname checks match against.
  const Certificate server = makeCertificate(hostName, serverKey.get(), authority.get(), authorityKey.get(), 2,
                                             "DNS:" + hostName);
  BIO* pem = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(pem, authority.get());
  char* data = nullptr;
  const long length = BIO_get_mem_data(pem, &data);
  // BIO_get_mem_data points data into the BIO's own buffer, so the text is copied out before
  // BIO_free.
  authorityPem_.assign(data, static_cast<size_t>(length));
  BIO_free(pem);

  context_ = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(context_, server.get());
  SSL_CTX_use_PrivateKey(context_, serverKey.get());
}

TestCertificates::~TestCertificates() { SSL_CTX_free(context_); }
