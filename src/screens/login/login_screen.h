#pragma once

#include "ui/next_turn_call.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QVBoxLayout;

namespace norvelle {

struct AppContext;
class MessageLine;
class ProgressButton;

// The sign-in page. After a successful sign-in it publishes the user,
// prepares the tenant's data, seeds a main cashier's default dining tables
// without waiting, looks up the open shift and opens the home screen.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(AppContext& context, QWidget* parent = nullptr);

    // For tests: the widgets a person would use.
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* passwordField() const { return m_password; }
    ProgressButton* submitButton() const { return m_submit; }
    // The QR pairing button on a main cashier, the link status on a client.
    QWidget* deviceBlock() const { return m_deviceBlock; }
    QString errorText() const;
    bool isLoading() const { return m_loading; }

    void submit();

private:
    QCoro::Task<void> signIn(QString phone, QString password);
    QCoro::Task<void> completeSignIn();
    QCoro::Task<void> scanCashierQr();
    void setLoading(bool loading);
    void setError(const QString& text);
    // Says why the sign-in was refused, the focus back in the field to mend.
    void refuse(QLineEdit* toMend, const QString& text);
    QWidget* buildDeviceBlock();
    void rebuildDeviceBlock();
    void scheduleDeviceBlockRebuild();

    AppContext& m_context;
    QVBoxLayout* m_deviceSlot;
    QWidget* m_deviceBlock = nullptr;
    NextTurnCall m_deviceRebuild{this, [this] { rebuildDeviceBlock(); }};
    QLineEdit* m_phone;
    QLineEdit* m_password;
    ProgressButton* m_submit;
    MessageLine* m_error;
    bool m_loading = false;
};

} // namespace norvelle
