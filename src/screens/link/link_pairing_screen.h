#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;

namespace norvelle {

struct AppContext;
class AppBar;
class Form;
class MessageLine;
class ProgressButton;

// The form that pairs this device with a main cashier by its address, port
// and access token: one card on the page, under a bar with a back button
// when the form was opened from another page (a device that starts here, not
// paired, has nowhere else to go). A successful pairing starts the
// application over at the sign-in page.
class LinkPairingScreen : public QWidget {
    Q_OBJECT
public:
    explicit LinkPairingScreen(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* addressField() const { return m_address; }
    QLineEdit* portField() const { return m_port; }
    QLineEdit* deviceNameField() const { return m_deviceName; }
    QLineEdit* tokenField() const { return m_token; }
    ProgressButton* connectButton() const { return m_connect; }
    // The bar with the way back; hidden when there is no page to return to.
    AppBar* backBar() const { return m_bar; }
    // The failure shown under the fields, empty when there is none.
    QString errorText() const;
    // The message under the field, empty when it passed.
    QString fieldError(QLineEdit* field) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void goBack();
    void fillFromCurrentLink();
    void submit();
    QCoro::Task<void> pair(QString host, qint64 port, std::optional<QString> deviceName, QString token);
    void setBusy(bool busy);
    void setError(const QString& text);

    AppContext& m_context;
    QLineEdit* m_address;
    QLineEdit* m_port;
    QLineEdit* m_deviceName;
    QLineEdit* m_token;
    MessageLine* m_error;
    ProgressButton* m_connect;
    AppBar* m_bar = nullptr;
    Form* m_form;
    bool m_busy = false;
};

} // namespace norvelle
