#pragma once
#include <string>

namespace pix {

// Key and certificate handling on OpenSSL. Every loader raises EACBrPixException with the
// reason when the data cannot be read.

// Certificates in PEM (one or a whole chain) or DER, as PEM text of every certificate in
// order: the same text for the same certificate whatever its form.
std::string CertificadosParaPEM(const std::string& data);
// A private key in PEM (PKCS#1, PKCS#8, encrypted or not) or DER, as unencrypted PKCS#8 PEM.
std::string ChavePrivadaParaPEM(const std::string& data, const std::string& password);
// A PKCS#12 bundle as the PEM of its certificate (followed by its chain) and of its key.
void PFXParaPEM(const std::string& pfx, const std::string& password, std::string& certPem, std::string& keyPem);
// Whole file as bytes; raises EACBrPixException when it cannot be read.
std::string LerArquivo(const std::string& path);

enum class TACBrOpenSSLDgst { SHA256, SHA512 };

// Key holder and certificate-signing requests.
class TACBrOpenSSLUtils {
public:
    TACBrOpenSSLUtils() = default;
    TACBrOpenSSLUtils(const TACBrOpenSSLUtils&) = delete;
    TACBrOpenSSLUtils& operator=(const TACBrOpenSSLUtils&) = delete;
    ~TACBrOpenSSLUtils();

    void LoadPrivateKeyFromFile(const std::string& path, const std::string& password = {});
    void LoadPrivateKeyFromString(const std::string& data, const std::string& password = {});
    bool PrivateKeyIsLoaded() const { return key_ != nullptr; }
    // The request's PEM text, signed with the loaded key; empty fields are left out.
    std::string CreateCertificateSignRequest(const std::string& CN, const std::string& O, const std::string& OU,
                                             const std::string& L, const std::string& ST, const std::string& C,
                                             const std::string& EMail, TACBrOpenSSLDgst digest) const;

private:
    void* key_ = nullptr; // EVP_PKEY
};

} // namespace pix
