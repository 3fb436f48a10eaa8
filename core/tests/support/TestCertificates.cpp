/*
 * Builds two small certificate chains in memory and keeps the server certificates, their keys and
 * the trusted CA's PEM text. The constructor makes two self-signed CAs, then walks a table of
 * leaves, each signed by one of them; a kind's enum value is its index in both member arrays. The
 * valid flag is set only after all the leaves exist and the PEM text is ready, so callers should
 * check it before asking for a certificate or key.
 */
#include "support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/err.h>

#include <cstdio>
#include <fstream>

namespace support {

namespace {

constexpr long kDaySeconds = 24L * 3600L;

// The caller owns the returned key; null means that generation failed.
EVP_PKEY* InternalNewKey()
{
    return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
}

// The value uses the syntax of OpenSSL's configuration files, with "critical," in front where a
// client must understand the extension. X509_add_ext stores a copy, so the extension is freed here
// whether or not adding it worked.
bool InternalAddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context supplies the certificates that "hash" and "keyid" values are worked out from, so
    // both the subject and the issuer must be set before the value is parsed.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for `key`, signed by `issuerKey` under `issuer` (itself when
// null), valid from `fromSeconds` to `toSeconds` around now.
X509* InternalMakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
                              long fromSeconds, long toSeconds, bool authority, const char* altNames)
{
    X509* certificate = X509_new();
    if (certificate == nullptr)
        return nullptr;
    // X.509 counts versions from zero, so 2 means version 3, the one that allows extensions. From
    // here each step runs only while ok holds, and a single exit at the end frees the certificate
    // after a failure.
    bool ok = X509_set_version(certificate, 2) == 1 &&
              ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(certificate), fromSeconds) != nullptr &&
              X509_gmtime_adj(X509_getm_notAfter(certificate), toSeconds) != nullptr &&
              X509_set_pubkey(certificate, key) == 1;
    X509_NAME* name = X509_get_subject_name(certificate);
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>("Loopback test"), -1, -1, 0) == 1;
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1;
    // A self-signed certificate copies its own subject as issuer name, so the subject has to be
    // complete by this point.
    X509* signer = issuer != nullptr ? issuer : certificate;
    ok = ok && X509_set_issuer_name(certificate, X509_get_subject_name(signer)) == 1;
    if (authority) {
        ok = ok && InternalAddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && InternalAddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // This must precede the authority key identifier below, which is taken from the signer's
        // subject key identifier; for a CA the signer is this same certificate.
        ok = ok && InternalAddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && InternalAddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && InternalAddExtension(certificate, signer, NID_key_usage, "critical,digitalSignature");
        ok = ok && InternalAddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
        // Only leaves read altNames, which is why the CA calls can pass null.
        ok = ok && InternalAddExtension(certificate, signer, NID_subject_alt_name, altNames);
    }
    ok = ok && InternalAddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    // Signing comes last because the signature covers every field and extension set above; a later
    // change would make it invalid. The result is the signature's size, or zero on failure.
    ok = ok && X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

std::string InternalPem(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    std::string pem;
    // The data pointer refers to memory owned by the BIO, so the text is copied out before the BIO
    // is freed. An empty result stands for failure.
    if (bio != nullptr && PEM_write_bio_X509(bio, certificate) == 1) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        if (size > 0)
            pem.assign(data, static_cast<std::size_t>(size));
    }
    BIO_free(bio);
    return pem;
}

}  // namespace

const TestCertificates& TestCertificates::Get()
{
    // Built once, even when several threads call at the same time, and never deleted, so the
    // reference also stays usable while other static objects are destroyed at exit.
    static const TestCertificates* certificates = new TestCertificates();
    return *certificates;
}

TestCertificates::TestCertificates()
{
    EVP_PKEY* caKey = InternalNewKey();
    EVP_PKEY* unknownKey = InternalNewKey();
    if (caKey == nullptr || unknownKey == nullptr) {
        std::fprintf(stderr, "TestCertificates: no key could be made\n");
        ERR_print_errors_fp(stderr);
        return;
    }
    X509* ca = InternalMakeCertificate(caKey, "Loopback test CA", nullptr, nullptr, 1, -kDaySeconds, 30 * kDaySeconds,
                                       true, nullptr);
    X509* unknownCa = InternalMakeCertificate(unknownKey, "Loopback unknown CA", nullptr, nullptr, 2, -kDaySeconds,
                                              30 * kDaySeconds, true, nullptr);
    if (ca == nullptr || unknownCa == nullptr) {
        std::fprintf(stderr, "TestCertificates: the CAs could not be made\n");
        ERR_print_errors_fp(stderr);
        return;
    }
    struct Leaf {
        ServerCertificate kind;
        X509* issuer;
        EVP_PKEY* issuerKey;
        long from;
        long to;
        const char* names;
    };
    // Times are seconds relative to now: most rows run from an hour ago to two days ahead, the
    // expired one from three days ago to one day ago. Each row after the first differs from
    // Localhost in just one respect (signer, names or dates), so a refused handshake points to
    // that one cause.
    const Leaf leaves[] = {
        {ServerCertificate::Localhost, ca, caKey, -3600, 2 * kDaySeconds, "IP:127.0.0.1,DNS:localhost"},
        {ServerCertificate::UnknownCA, unknownCa, unknownKey, -3600, 2 * kDaySeconds, "IP:127.0.0.1,DNS:localhost"},
        {ServerCertificate::WrongHost, ca, caKey, -3600, 2 * kDaySeconds, "DNS:wrong-host.example.invalid"},
        {ServerCertificate::Expired, ca, caKey, -3 * kDaySeconds, -kDaySeconds, "IP:127.0.0.1,DNS:localhost"},
    };
    // The leaves get serials 10 to 13, clear of the CAs' 1 and 2; serials must be unique within an
    // issuer.
    long serial = 10;
    for (const Leaf& leaf : leaves) {
        const int index = static_cast<int>(leaf.kind);
        m_Keys[index] = InternalNewKey();
        if (m_Keys[index] == nullptr)
            return;
        // The common name is the same for all the leaves, even WrongHost: clients match the host
        // against the alternative names when these are present, so the table's names decide.
        m_Certificates[index] = InternalMakeCertificate(m_Keys[index], "127.0.0.1", leaf.issuer, leaf.issuerKey,
                                                        serial++, leaf.from, leaf.to, false, leaf.names);
        if (m_Certificates[index] == nullptr) {
            std::fprintf(stderr, "TestCertificates: a server certificate could not be made\n");
            ERR_print_errors_fp(stderr);
            return;
        }
    }
    m_CaPem = InternalPem(ca);
    m_Valid = !m_CaPem.empty();
    // The CAs' keys and certificates are needed no more: the leaves carry
    // their signatures.
    X509_free(ca);
    X509_free(unknownCa);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(unknownKey);
}

bool TestCertificates::WriteCaFile(const std::string& path) const
{
    // Closing before the stream is tested makes a failed final flush count as a failure. If the
    // certificates could not be made, the text is empty and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << m_CaPem;
    out.close();
    return m_Valid && out.good();
}

// Null if the constructor stopped before it reached this kind.
X509* TestCertificates::Certificate(ServerCertificate kind) const
{
    return m_Certificates[static_cast<int>(kind)];
}

EVP_PKEY* TestCertificates::Key(ServerCertificate kind) const
{
    return m_Keys[static_cast<int>(kind)];
}

}  // namespace support
