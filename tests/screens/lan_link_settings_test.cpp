/*
 * Tests the LAN-link pieces a main cashier uses to let waiter devices pair: the stored access
 * token, the pairing view built from a host and a device name, the details widget that draws its
 * QR code and address text, the card that starts and stops the host, and the QR image maker. Each
 * test builds its own in-memory preferences store, so a token made or a limit stored in one case
 * never reaches another. The QR test needs the zbarimg tool, and it fails rather than skips when
 * the tool is not found.
 */
#include "platform/preferences_store.h"
#include "platform/qr_image.h"
#include "services/link/lan_link_host.h"
#include "services/link/link_access_token.h"
#include "support/async.h"
#include "widgets/lan_link_card.h"
#include "widgets/pairing_details.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::waitUntil;

namespace {

// Builds a host from the preferences store alone, passing null for the other two arguments; the
// pairing tests only read from it and never start it.
std::shared_ptr<LanLinkHost> standInHost(std::shared_ptr<PreferencesStore> prefs)
{
    return std::make_shared<LanLinkHost>(nullptr, std::move(prefs), nullptr);
}

// What a phone's scanner reads from the picture, as raw bytes: QR codes
// only (a random pattern of modules can also read as a line barcode, whose
// digits zbar would add to the text).
QByteArray scan(const QImage& picture)
{
    // QTemporaryDir removes the folder and the saved PNG when scan returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"qr.png"_qs);
    // A picture that cannot be saved reads as an empty array, which then never equals a payload.
    if (!picture.save(path))
        return {};
    QProcess zbar;
    // -Sdisable must come before -Sqrcode.enable so only QR stays on; --raw drops the symbology
    // prefix, and -Sbinary hands back the bytes as stored instead of converting their text.
    zbar.start(u"zbarimg"_qs, {u"--raw"_qs, u"-q"_qs, u"-Sdisable"_qs, u"-Sqrcode.enable"_qs, u"-Sbinary"_qs, path});
    // At most ten seconds are waited; whatever zbar wrote by then is what the caller compares.
    zbar.waitForFinished(10000);
    return zbar.readAllStandardOutput();
}

} // namespace

// The token is 32 lowercase hex characters, which is 128 bits. It is stored under
// link_access_token, and a second call returns the same value.
TEST(LinkAccessToken, IsMadeOnceFrom128RandomBitsAndNeverEmpty)
{
    auto prefs = PreferencesStore::inMemory();
    const QString token = ensureLinkAccessToken(*prefs);
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{32}$"_qs).match(token).hasMatch()) << token.toStdString();
    EXPECT_EQ(prefs->getString(u"link_access_token"_qs), token);
    EXPECT_EQ(ensureLinkAccessToken(*prefs), token) << "made once, then kept";
    // A fresh store gets a different token, so the value is generated and not fixed.
    EXPECT_NE(ensureLinkAccessToken(*PreferencesStore::inMemory()), token);

    // An empty or whitespace-only stored token counts as missing: a new 32-character one replaces
    // it and is stored in its place.
    for (const QString& blank : {u""_qs, u"   "_qs}) {
        prefs->setString(u"link_access_token"_qs, blank);
        const QString replaced = ensureLinkAccessToken(*prefs);
        EXPECT_EQ(replaced.size(), 32);
        EXPECT_EQ(prefs->getString(u"link_access_token"_qs), replaced);
    }
    // Any other stored text is kept as typed, even when it is not hex.
    prefs->setString(u"link_access_token"_qs, u"typed-by-admin"_qs);
    EXPECT_EQ(ensureLinkAccessToken(*prefs), u"typed-by-admin");
}

TEST(PairingDetails, TheQrCodeReadsBackAsThePairingPayload)
{
    // GTEST_FAIL rather than a skip, so a machine without the tool cannot pass this test silently.
    if (QStandardPaths::findExecutable(u"zbarimg"_qs).isEmpty())
        GTEST_FAIL() << "zbarimg (zbar-tools) is needed; scripts/install-deps installs it";
    auto prefs = PreferencesStore::inMemory();
    const auto host = standInHost(prefs);
    // Arabic letters and embedded quotes in the device name check that the JSON escaping survives
    // the round trip.
    const PairingView view = pairingViewOf(*host, u"مطعم النيل \"الفرع\""_qs);

    const auto payload = nlohmann::ordered_json::parse(view.payload.toStdString());
    EXPECT_EQ(payload.at("type"), "cashier_session");
    // A host built without port options reports 8781 and a loopback server URL.
    EXPECT_EQ(payload.at("port"), 8781);
    EXPECT_EQ(payload.at("serverUrl"), "http://127.0.0.1:8781");
    EXPECT_EQ(QString::fromStdString(payload.at("token").get<std::string>()),
              prefs->getString(u"link_access_token"_qs).value_or(QString()))
        << "the token shown is the one stored";
    EXPECT_EQ(QString::fromStdString(payload.at("deviceName").get<std::string>()), u"مطعم النيل \"الفرع\"");

    PairingDetails details(view);
    // trimmed() drops the line end zbar adds after the decoded data.
    EXPECT_EQ(scan(details.qrPicture()).trimmed(), view.payload);
    EXPECT_TRUE(details.addressText().contains(u"عنوان الشبكة: 127.0.0.1"_qs));
    EXPECT_TRUE(details.addressText().contains(u"المنفذ: 8781"_qs));
    EXPECT_TRUE(details.addressText().contains(view.token));
}

TEST(PairingDetails, TheDevicesLineCountsAgainstTheStoredLimit)
{
    const struct {
        const char* label;
        std::optional<qint64> stored;
        std::vector<LinkedDeviceInfo> devices;
        QString line;
    } cases[] = {
        {"absent limit", std::nullopt, {}, u"الأجهزة المتصلة الآن: 0 / 2"_qs},
        {"limit 0 is no limit", 0, {}, u"الأجهزة المتصلة الآن: 0 / 2"_qs},
        {"limit 5, one device", 5, {{u"هاتف ويتر"_qs}}, u"الأجهزة المتصلة الآن: 1 / 5"_qs},
    };
    // An absent limit and a stored 0 both show 2 as the limit; a stored 5 shows as 5. The count on
    // the left is the number of devices in the view.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto prefs = PreferencesStore::inMemory();
        if (c.stored)
            prefs->setInt(u"max_linked_devices"_qs, *c.stored);
        PairingView view = pairingViewOf(*standInHost(prefs), u"مطعم"_qs);
        // The devices are set on the view after it is built, so the count comes from view.devices
        // while the limit comes through the host from the store.
        view.devices = c.devices;
        EXPECT_EQ(PairingDetails(view).devicesLine(), c.line);
    }
}

// A host whose every port is taken cannot listen: starting it must leave it
// stopped and show nothing a waiter device could pair with.
TEST(LanLinkCard, AHostThatCannotListenStaysOffered)
{
    auto prefs = PreferencesStore::inMemory();
    QTcpServer taken;
    // Port 0 lets the system pick a free port, and the still-listening server keeps it taken, so
    // the single port offered to the host cannot be bound.
    ASSERT_TRUE(taken.listen(QHostAddress::AnyIPv4, 0));
    LanLinkHostOptions options;
    options.ports = {taken.serverPort()};
    const auto host = std::make_shared<LanLinkHost>(nullptr, prefs, nullptr, nullptr, options);
    LanLinkCard card(u"2"_qs, [] { return u"مطعم"_qs; });
    card.setHost(host);
    EXPECT_EQ(card.serverButton()->text(), u"بدء استقبال أجهزة الويتر");
    card.serverButton()->click();
    // The button is disabled while the start attempt runs, so waiting for it to be enabled again
    // waits for the attempt to end.
    ASSERT_TRUE(waitUntil([&] { return card.serverButton()->isEnabled(); }));
    EXPECT_FALSE(host->isRunning());
    EXPECT_EQ(card.serverButton()->text(), u"بدء استقبال أجهزة الويتر");
    EXPECT_EQ(card.pairingDetails(), nullptr);

    // Typing in the field alone leaves the host at its default limit of 2.
    card.maxDevicesField()->setText(u"5"_qs);
    EXPECT_EQ(host->maxDevices(), 2) << "the limit is stored only by the settings' save";
}

TEST(QrImage, RefusesWhatDoesNotFit)
{
    // Empty data gives a null image.
    EXPECT_TRUE(qrImage(QByteArray(), 4).isNull());
    // 4000 bytes is more than the largest QR version holds in byte mode (2953 bytes), so no image
    // is made.
    EXPECT_TRUE(qrImage(QByteArray(4000, 'x'), 4).isNull()) << "beyond the largest QR code";
    const QImage small = qrImage("abc", 3);
    EXPECT_FALSE(small.isNull());
    // The width is a whole multiple of the second argument.
    EXPECT_EQ(small.width() % 3, 0);
}
