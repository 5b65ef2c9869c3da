#pragma once

#include "ui/app_dialog.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace norvelle {

struct AppContext;
class MessageLine;
class QrSquare;
class WrappedText;

// What the phone companion needs to reach this installation's bridge: the
// device name, the LAN address and port, the POST address, the access token
// and the pairing payload, as text and as a QR code. Opening it starts the
// bridge when nothing has yet; every connectivity report looks the address
// up again and redraws it. Dismissible; it answers nothing.
class PhoneConnectionDialog : public AppDialog {
    Q_OBJECT
public:
    PhoneConnectionDialog(AppContext& context, QWidget* parent);

    // For tests: what a person reads and uses.
    QStringList infoValues() const; // the six values, top to bottom
    QString bodyText() const;
    QString noteText() const;
    QString errorText() const;
    const QrSquare* qrSquare() const { return m_qr; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* okButton() const { return m_ok; }
    QScrollArea* scrollArea() const { return bodyScroll(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> refreshConnectionData();
    QWidget* buildInfoRow(const QString& label);
    void copyBody();

    AppContext& m_context;
    QList<WrappedText*> m_values;
    QPlainTextEdit* m_body;
    QrSquare* m_qr;
    QLabel* m_note;
    MessageLine* m_error;
    QPushButton* m_copy;
    QPushButton* m_ok;
    bool m_opened = false;
};

} // namespace norvelle
