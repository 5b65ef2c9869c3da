/*
 * Wraps an OpenSSL EVP digest context: the constructor sets it up for SHA-256, add feeds bytes,
 * result finalises the 32-byte digest, and hex runs all three for one buffer.
 */
#include "util/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace norvelle {

struct Sha256::Context {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    if (!m_context->context || EVP_DigestInit_ex(m_context->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes)
{
    // Empty input skips the library call.
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_context->context, bytes.data(), size_t(bytes.size())) != 1)
        throw std::runtime_error("SHA-256 failed");
}

QByteArray Sha256::result()
{
    QByteArray digest(32, '\0');
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_context->context, reinterpret_cast<unsigned char*>(digest.data()), &size) != 1
        || size != 32)
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

QByteArray Sha256::hex(QByteArrayView bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.result().toHex();
}

} // namespace norvelle
