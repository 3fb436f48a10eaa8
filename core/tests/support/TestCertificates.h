#pragma once
// Certificates for the loopback HTTPS server, made at run time with
// OpenSSL (P-256 keys, SHA-256 signatures), once per process: a test CA and
// server certificates signed by it for 127.0.0.1 and "localhost", for
// another host only, and one that expired yesterday; and one for 127.0.0.1
// signed by a second CA that no client trusts. Nothing is read from or
// kept on disk unless a caller writes the CA out.
//
// Thread-safe: made on the first call, read-only afterwards.

#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace support {

enum class ServerCertificate {
    Localhost,  // trusted CA, names 127.0.0.1 and localhost, valid now
    UnknownCA,  // names 127.0.0.1, signed by a CA nobody trusts
    WrongHost,  // trusted CA, names "wrong-host.example.invalid" only
    Expired,    // trusted CA, names 127.0.0.1, expired a day ago
};

class TestCertificates {
public:
    // The process's certificates; IsValid is false when OpenSSL failed
    // (the reason went to standard error).
    static const TestCertificates& Get();

    bool IsValid() const { return m_Valid; }
    // The trusted test CA's certificate in PEM, for a client's CA file.
    const std::string& CaPem() const { return m_CaPem; }
    // Writes CaPem to `path`; false when the file cannot be written.
    bool WriteCaFile(const std::string& path) const;
    // The server side of one kind (not owned; live until the process ends).
    X509* Certificate(ServerCertificate kind) const;
    EVP_PKEY* Key(ServerCertificate kind) const;

    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

private:
    TestCertificates();
    bool m_Valid = false;
    std::string m_CaPem;
    X509* m_Certificates[4] = {};
    EVP_PKEY* m_Keys[4] = {};
};

}  // namespace support
