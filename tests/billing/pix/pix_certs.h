/*
 * Generates keys and X.509 certificates with OpenSSL and hands them out as PEM, DER or PKCS#12, in
 * memory or as files in a folder. The Pki constructor works from the root down, since MakeCert
 * needs the issuer's certificate and key to sign the next one. One client certificate hangs
 * directly from the root and another from the intermediate, which gives tests both a short and a
 * longer chain. Key and Cert free their OpenSSL objects, while the text helpers only borrow the
 * raw pointers they are given.
 */
#pragma once
// Test PKI made at run time: a root CA, an intermediate CA, the loopback server's certificate
// and client certificates in every form the certificate PSP accepts.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace pixtest {

namespace fs = std::filesystem;

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Takes ownership of the memory BIO. The data pointer refers to the BIO's own buffer, so the bytes
// are copied into the string before the BIO is freed.
inline std::string BioString(BIO* b)
{
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    std::string s(p, static_cast<size_t>(n));
    BIO_free(b);
    return s;
}

inline std::string ToPem(X509* c)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, c);
    return BioString(b);
}

inline std::string ToDer(X509* c)
{
    unsigned char* p = nullptr;
    // With a null pointer, i2d_X509 allocates the buffer itself and returns its length; the caller
    // has to release it with OPENSSL_free.
    const int n = i2d_X509(c, &p);
    std::string s(reinterpret_cast<char*>(p), static_cast<size_t>(n));
    OPENSSL_free(p);
    return s;
}

inline std::string KeyPem(EVP_PKEY* k, const std::string& password = {})
{
    BIO* b = BIO_new(BIO_s_mem());
    // An empty password writes the key unencrypted; otherwise it becomes PKCS#8 encrypted with
    // AES-256-CBC.
    if (password.empty()) PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PKCS8PrivateKey(b, k, EVP_aes_256_cbc(), password.data(), static_cast<int>(password.size()),
                                      nullptr, nullptr);
    return BioString(b);
}

inline std::string KeyDer(EVP_PKEY* k)
{
    BIO* b = BIO_new(BIO_s_mem());
    i2d_PrivateKey_bio(b, k);
    return BioString(b);
}

inline Key NewKey(bool rsa = false) { return Key(rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256")); }

inline void AddExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // X509_add_ext stores a copy, at the end of the list for -1, so the original is still ours to
    // free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for key, signed by issuer (itself when null).
inline Cert MakeCert(const std::string& cn, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                     const char* san = nullptr)
{
    // Shared by all calls, so each certificate of a run gets its own serial number.
    static long serial = 1;
    Cert c(X509_new());
    // The field is zero-based: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(c.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.get()), serial++);
    // Valid from one hour ago (3600 s) to one day ahead (86400 s), which tolerates a small clock
    // difference but makes the certificates useless for storing.
    X509_gmtime_adj(X509_getm_notBefore(c.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c.get()), 86400);
    X509_set_pubkey(c.get(), key);
    X509_NAME* name = X509_get_subject_name(c.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(c.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : c.get();
    AddExt(c.get(), signer, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
    if (ca) AddExt(c.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    if (san) AddExt(c.get(), signer, NID_subject_alt_name, san);
    // Signing comes last because the signature covers every field set above. Pass issuer and
    // issuerKey together: an issuer without its key would be named but the certificate signed with
    // its own key.
    X509_sign(c.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return c;
}

inline void WriteFile(const fs::path& p, const std::string& data)
{
    // Binary mode keeps the PKCS#12 bytes free of newline translation.
    std::ofstream out(p, std::ios::binary);
    out << data;
}

struct Pki {
    fs::path dir;
    Key caKey, interKey, serverKey, clientKey, chainKey;
    Cert ca, inter, server, client, chainLeaf;
    // Initialised before the constructor body runs, so Pfx() can already use it there.
    std::string password = "s3nh@";

    explicit Pki(const fs::path& folder) : dir(folder)
    {
        fs::create_directories(dir);
        caKey = NewKey();
        ca = MakeCert("Test Root CA", caKey.get(), nullptr, nullptr, true);
        interKey = NewKey();
        inter = MakeCert("Test Intermediate CA", interKey.get(), ca.get(), caKey.get(), true);
        serverKey = NewKey();
        server = MakeCert("127.0.0.1", serverKey.get(), ca.get(), caKey.get(), false, "IP:127.0.0.1,DNS:localhost");
        clientKey = NewKey(true);
        client = MakeCert("client-direct", clientKey.get(), ca.get(), caKey.get(), false);
        chainKey = NewKey();
        chainLeaf = MakeCert("client-chain", chainKey.get(), inter.get(), interKey.get(), false);
        WriteFile(CaFile(), ToPem(ca.get()));
        WriteFile(ClientCertFile(), ToPem(client.get()));
        WriteFile(ClientKeyFile(), KeyPem(clientKey.get()));
        WriteFile(PfxFile(), Pfx());
    }
    fs::path CaFile() const { return dir / "ca.pem"; }
    fs::path ClientCertFile() const { return dir / "client.pem"; }
    fs::path ClientKeyFile() const { return dir / "client.key"; }
    fs::path PfxFile() const { return dir / "client.pfx"; }
    // Leaf first, then the intermediate that signed it; the root is left out and has to come from
    // CaFile().
    std::string ChainPem() const { return ToPem(chainLeaf.get()) + ToPem(inter.get()); }
    std::string Pfx() const
    {
        // Bundles the client key and certificate only; the null argument means no extra CA
        // certificates go in.
        PKCS12* p12 = PKCS12_create(password.c_str(), "client", clientKey.get(), client.get(), nullptr, 0, 0, 0, 0, 0);
        BIO* b = BIO_new(BIO_s_mem());
        i2d_PKCS12_bio(b, p12);
        PKCS12_free(p12);
        return BioString(b);
    }
};

} // namespace pixtest
