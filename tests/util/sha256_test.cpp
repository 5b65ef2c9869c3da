/*
 * Checks the Sha256 class against fixed digests and against Qt's QCryptographicHash. Sha256::hex
 * gives the lowercase hex digest of one buffer. add may be called repeatedly, and result gives the
 * digest of all the bytes added.
 */
#include "util/sha256.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace norvelle;

namespace {

TEST(Sha256, KnownDigests)
{
    const struct {
        QByteArray input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {QByteArray(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha256::hex(c.input), QByteArray(c.digest)) << c.input.left(20).constData();
}

// Fed in pieces that straddle the 64-byte blocks, the digest is the whole
// text's, as Qt's own implementation has it.
TEST(Sha256, PiecesGiveTheWholeTextsDigest)
{
    // A thousand letters cycling through the alphabet in steps of seven, so pieces of different
    // sizes hold varied bytes.
    QByteArray text;
    for (int i = 0; i < 1000; ++i)
        text.append(char('a' + i * 7 % 26));
    // Piece sizes 63, 64 and 65 fall just short of, exactly on, and just over a 64-byte block. The
    // last piece of each pass is shortened to the bytes that are left.
    for (const qsizetype piece : {1, 3, 63, 64, 65, 999}) {
        Sha256 hash;
        for (qsizetype at = 0; at < text.size(); at += piece)
            hash.add(QByteArrayView(text).sliced(at, std::min(piece, text.size() - at)));
        EXPECT_EQ(hash.result(), QCryptographicHash::hash(text, QCryptographicHash::Sha256)) << piece;
    }
}

} // namespace
