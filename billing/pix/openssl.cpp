/*
 * Turns certificates, private keys and PKCS#12 data into PEM text through OpenSSL and builds
 * signed certificate requests. The certificate and key conversions accept PEM or DER, and shared
 * helpers wrap bytes in memory BIOs and turn OpenSSL's error queue into the text of an
 * EACBrPixException. TACBrOpenSSLUtils keeps one private key between calls, which must be loaded
 * before a request can be created.
 */
#include "billing/pix/openssl.h"

#include "billing/pix/errors.h"
#include "billing/pix/httpsend.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace pix {

namespace {

// These deleters let the smart pointers below free OpenSSL objects when an exception is thrown.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string OpenSslError()
{
    // Takes the oldest queued error and drops the rest. Public operations clear the queue before
    // they start, so that a leftover from earlier work is not reported as theirs.
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return "dados não reconhecidos";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// The BIO reads the caller's bytes in place, so data must outlive it.
BioPtr MemBio(const std::string& data)
{
    BioPtr b(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    if (!b) throw EACBrPixException("Sem memória para ler dados OpenSSL");
    return b;
}

std::string BioText(BIO* b)
{
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    return std::string(p, static_cast<size_t>(n));
}

bool LooksPem(const std::string& data) { return data.find("-----BEGIN") != std::string::npos; }

void AppendPem(std::string& out, X509* cert)
{
    BioPtr b(BIO_new(BIO_s_mem()));
    if (!b || PEM_write_bio_X509(b.get(), cert) != 1)
        throw EACBrPixException("Erro ao gravar certificado: " + OpenSslError());
    out += BioText(b.get());
}

// Supplying a callback keeps OpenSSL from prompting for a password on the terminal. The result is
// the length copied, cut to the buffer's size, with no terminating zero.
int PasswordCallback(char* buf, int size, int, void* user)
{
    const std::string& pw = *static_cast<const std::string*>(user);
    const int n = static_cast<int>(pw.size()) < size ? static_cast<int>(pw.size()) : size;
    std::memcpy(buf, pw.data(), static_cast<size_t>(n));
    return n;
}

PkeyPtr ReadKey(const std::string& data, const std::string& password)
{
    ERR_clear_error();
    std::string pw = password;
    PkeyPtr key;
    if (LooksPem(data)) {
        BioPtr b = MemBio(data);
        key.reset(PEM_read_bio_PrivateKey(b.get(), nullptr, PasswordCallback, &pw));
    } else {
        // DER: an encrypted PKCS#8 first, then any unencrypted form.
        BioPtr b = MemBio(data);
        key.reset(d2i_PKCS8PrivateKey_bio(b.get(), nullptr, PasswordCallback, &pw));
        if (!key) {
            // Failure of the first attempt is expected for an unencrypted key, so its error is
            // dropped. The second attempt needs a new BIO because the first has consumed bytes.
            ERR_clear_error();
            BioPtr b2 = MemBio(data);
            key.reset(d2i_PrivateKey_bio(b2.get(), nullptr));
        }
    }
    // Wiped before the check below, so the copy is also gone when that throws.
    Wipe(pw);
    if (!key) throw EACBrPixException("Erro ao ler chave privada: " + OpenSslError());
    return key;
}

// The null cipher writes the key unencrypted, so whoever receives the string must wipe it. The
// BIO's own buffer is cleansed only after its text is copied out.
std::string KeyPem(EVP_PKEY* key)
{
    BioPtr b(BIO_new(BIO_s_mem()));
    if (!b || PEM_write_bio_PKCS8PrivateKey(b.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw EACBrPixException("Erro ao gravar chave privada: " + OpenSslError());
    std::string out = BioText(b.get());
    char* p = nullptr;
    const long n = BIO_get_mem_data(b.get(), &p);
    OPENSSL_cleanse(p, static_cast<size_t>(n));
    return out;
}

} // namespace

// PEM input may hold several certificates, which are kept in order, while DER input yields one. If
// none is found, out stays empty and the function throws.
std::string CertificadosParaPEM(const std::string& data)
{
    ERR_clear_error();
    std::string out;
    if (LooksPem(data)) {
        BioPtr b = MemBio(data);
        while (X509Ptr cert{PEM_read_bio_X509(b.get(), nullptr, nullptr, nullptr)}) AppendPem(out, cert.get());
        ERR_clear_error(); // the end of the data reads as an error
    } else {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
        X509Ptr cert{d2i_X509(nullptr, &p, static_cast<long>(data.size()))};
        if (cert) AppendPem(out, cert.get());
    }
    if (out.empty()) throw EACBrPixException("Erro ao ler certificado: " + OpenSslError());
    return out;
}

std::string ChavePrivadaParaPEM(const std::string& data, const std::string& password)
{
    PkeyPtr key = ReadKey(data, password);
    return KeyPem(key.get());
}

void PFXParaPEM(const std::string& pfx, const std::string& password, std::string& certPem, std::string& keyPem)
{
    ERR_clear_error();
    BioPtr b = MemBio(pfx);
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12_bio(b.get(), nullptr), PKCS12_free);
    if (!p12) throw EACBrPixException("Erro ao ler PFX: " + OpenSslError());
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* ca = nullptr;
    // A wrong password shows up here, not in the d2i call above, which only decodes the outer
    // structure.
    if (PKCS12_parse(p12.get(), password.c_str(), &key, &cert, &ca) != 1)
        throw EACBrPixException("Erro ao ler PFX (senha?): " + OpenSslError());
    // Ownership is taken at once, so the throws below leak nothing; parsing can succeed without a
    // key or certificate.
    PkeyPtr keyHolder(key);
    X509Ptr certHolder(cert);
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> caHolder(
        ca, [](STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); });
    if (!key || !cert) throw EACBrPixException("PFX sem certificado ou chave privada");
    certPem.clear();
    // The key's own certificate goes first and the others follow, the order a TLS chain needs.
    AppendPem(certPem, cert);
    for (int i = 0; ca && i < sk_X509_num(ca); ++i) AppendPem(certPem, sk_X509_value(ca, i));
    keyPem = KeyPem(key);
}

std::string LerArquivo(const std::string& path)
{
    // Binary mode keeps DER and PKCS#12 bytes free of line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EACBrPixException("Arquivo não encontrado ou sem acesso: " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- Utilities

TACBrOpenSSLUtils::~TACBrOpenSSLUtils() { EVP_PKEY_free(static_cast<EVP_PKEY*>(key_)); }

void TACBrOpenSSLUtils::LoadPrivateKeyFromFile(const std::string& path, const std::string& password)
{
    std::string data = LerArquivo(path);
    LoadPrivateKeyFromString(data, password);
    Wipe(data);
}

void TACBrOpenSSLUtils::LoadPrivateKeyFromString(const std::string& data, const std::string& password)
{
    // The new key is read before the old one is freed: if reading throws, key_ still holds the
    // previous key.
    PkeyPtr key = ReadKey(data, password);
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
    key_ = key.release();
}

std::string TACBrOpenSSLUtils::CreateCertificateSignRequest(const std::string& CN, const std::string& O,
                                                            const std::string& OU, const std::string& L,
                                                            const std::string& ST, const std::string& C,
                                                            const std::string& EMail, TACBrOpenSSLDgst digest) const
{
    if (!key_) throw EACBrPixException("Chave privada não carregada");
    ERR_clear_error();
    std::unique_ptr<X509_REQ, decltype(&X509_REQ_free)> req(X509_REQ_new(), X509_REQ_free);
    if (!req) throw EACBrPixException("Sem memória para o pedido de certificado");
    X509_REQ_set_version(req.get(), 0);
    // This name belongs to the request, so entries added to it change req directly and it is not
    // freed separately.
    X509_NAME* name = X509_REQ_get_subject_name(req.get());
    // Empty values are left out. Each entry is appended, so the calls below set the subject's
    // order, and a value OpenSSL rejects raises an error naming its field.
    auto add = [&](const char* field, const std::string& value) {
        if (value.empty()) return;
        if (X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) != 1)
            throw EACBrPixException(std::string("Campo inválido no pedido de certificado: ") + field);
    };
    add("C", C);
    add("ST", ST);
    add("L", L);
    add("O", O);
    add("OU", OU);
    add("CN", CN);
    add("emailAddress", EMail);
    auto* key = static_cast<EVP_PKEY*>(key_);
    // The public key is set before signing because the signature covers it. X509_REQ_sign returns
    // the signature's length, hence the test for <= 0.
    if (X509_REQ_set_pubkey(req.get(), key) != 1 ||
        X509_REQ_sign(req.get(), key, digest == TACBrOpenSSLDgst::SHA512 ? EVP_sha512() : EVP_sha256()) <= 0)
        throw EACBrPixException("Erro ao assinar o pedido de certificado: " + OpenSslError());
    BioPtr b(BIO_new(BIO_s_mem()));
    if (!b || PEM_write_bio_X509_REQ(b.get(), req.get()) != 1)
        throw EACBrPixException("Erro ao gravar o pedido de certificado: " + OpenSslError());
    return BioText(b.get());
}

} // namespace pix
