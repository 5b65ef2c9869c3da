// fake_cloud: the fake cloud server as a program, on 127.0.0.1.
//
//   fake_cloud --demo [--port N] [--preferences FILE]
//       one demo tenant with its admin; writes server_url into the
//       application's preferences file (or FILE) and prints the demo sign-in
//   fake_cloud --description FILE [--port N]
//       the tenants and staff of a JSON description (see fake_cloud_server.h)
//
// Runs until it is stopped. The line "Ready" is printed once it listens.

#include "fakes/fake_cloud_server.h"
#include "platform/preferences_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

using norvelle::testing::passwordHashOf;

// The demo admin's sign-in, printed for the user; only a hash of the password goes into the
// description.
const QString kDemoPhone = QStringLiteral("0900000000");
const QString kDemoPassword = QStringLiteral("demo1234");

// Builds a description holding one tenant with its admin under "tenants", which is handed to
// FakeCloudServer just like a parsed --description file.
nlohmann::ordered_json demoDescription()
{
    nlohmann::ordered_json admin = nlohmann::ordered_json::object();
    admin["id"] = "demo-admin";
    admin["name"] = "مدير التجربة";
    admin["phone"] = kDemoPhone.toStdString();
    admin["passwordHash"] = passwordHashOf(kDemoPassword).toStdString();

    nlohmann::ordered_json tenant = nlohmann::ordered_json::object();
    tenant["id"] = "demo-tenant";
    tenant["companyName"] = "مطعم التجربة";
    tenant["contactName"] = "مدير التجربة";
    tenant["phone"] = kDemoPhone.toStdString();
    tenant["createdAt"] = "2025-01-01T00:00:00";
    tenant["updatedAt"] = "2025-01-01T00:00:00";
    tenant["admin"] = admin;
    tenant["syncToken"] = "demo-sync-token";
    return {{"tenants", nlohmann::ordered_json::array({tenant})}};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The application's name decides where its preferences file lives.
    QCoreApplication::setApplicationName(QStringLiteral("Norvelle"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The fake cloud server on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Serve one demo tenant and point the application at it."));
    const QCommandLineOption description(QStringLiteral("description"), QStringLiteral("Serve the tenants of this JSON file."),
                                         QStringLiteral("file"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Listen on this port (default: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption preferences(QStringLiteral("preferences"),
                                         QStringLiteral("The preferences file to write server_url into (with --demo)."),
                                         QStringLiteral("file"));
    parser.addOptions({demo, description, port, preferences});
    parser.process(app);

    nlohmann::ordered_json tenants;
    // When both --demo and --description are given, --demo wins and the file is ignored.
    if (parser.isSet(demo)) {
        tenants = demoDescription();
    } else if (parser.isSet(description)) {
        QFile file(parser.value(description));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "Cannot read " << file.fileName() << ": " << file.errorString() << Qt::endl;
            return 1;
        }
        const QByteArray bytes = file.readAll();
        // With exceptions off, malformed JSON yields a discarded value instead of throwing;
        // is_object rejects it, just as it rejects a top-level array or scalar.
        tenants = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (!tenants.is_object()) {
            err << file.fileName() << " is not a JSON object" << Qt::endl;
            return 1;
        }
    } else {
        err << "Give --demo or --description FILE" << Qt::endl;
        return 1;
    }

    bool portOk = false;
    // The default "0" passes both checks and asks for any free port; toUInt fails on text that is
    // not an unsigned number, and the bound rejects numbers above the port range.
    const uint wanted = parser.value(port).toUInt(&portOk);
    if (!portOk || wanted > 65535) {
        err << "Not a port: " << parser.value(port) << Qt::endl;
        return 1;
    }

    norvelle::testing::FakeCloudServer server(tenants);
    server.logRequests = true;
    // listen's result is read as the port it bound, with 0 meaning failure, so a request for port
    // 0 still succeeds with whatever port was chosen.
    if (server.listen(quint16(wanted)) == 0) {
        err << "Cannot listen on 127.0.0.1:" << wanted << Qt::endl;
        return 1;
    }
    out << "Fake cloud server listening on " << server.baseUrl() << Qt::endl;

    if (parser.isSet(demo)) {
        const QString path =
            parser.isSet(preferences) ? parser.value(preferences) : norvelle::PreferencesStore::defaultFilePath();
        try {
            // If opening or writing the preferences throws, the program exits with 1 even though
            // the server is already listening.
            norvelle::PreferencesStore::open(path)->setString(QStringLiteral("server_url"), server.baseUrl());
        } catch (const std::exception& e) {
            err << "Cannot write server_url: " << e.what() << Qt::endl;
            return 1;
        }
        out << "server_url set in " << path << Qt::endl;
        out << "Demo sign-in: phone " << kDemoPhone << ", password " << kDemoPassword << Qt::endl;
    }
    // "Ready" comes last, after server_url is written, so a script waiting for this line can start
    // the application straight away.
    out << "Ready" << Qt::endl;
    // The event loop serves requests until the process is stopped; its exit code becomes the
    // program's.
    return app.exec();
}
