#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace norvelle {

// SHA-256 through libcrypto, which uses the processor's own instructions for
// it where there are some: several times faster than Qt's portable one on
// the text of a big backup, hashed at every export and restore.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView bytes);
    // The 32 bytes of the digest; the hash takes no more data after it.
    QByteArray result();

    // Lowercase hex digest of `bytes`.
    static QByteArray hex(QByteArrayView bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace norvelle
