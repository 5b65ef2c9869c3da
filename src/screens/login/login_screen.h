#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace norvelle {

struct AppContext;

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
    QPushButton* submitButton() const { return m_submit; }
    QString errorText() const;
    bool isLoading() const { return m_loading; }

    void submit();

private:
    QCoro::Task<void> signIn(QString phone, QString password);
    QCoro::Task<void> completeSignIn();
    QCoro::Task<void> scanCashierQr();
    void setLoading(bool loading);
    void setError(const QString& text);
    QWidget* buildDeviceBlock();

    AppContext& m_context;
    QLineEdit* m_phone;
    QLineEdit* m_password;
    QPushButton* m_submit;
    QLabel* m_error;
    bool m_loading = false;
};

} // namespace norvelle
