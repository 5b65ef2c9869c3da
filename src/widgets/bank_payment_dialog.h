#pragma once

#include "ui/app_dialog.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace norvelle {

class Form;
class NumberField;

// The details of a payment by bank transfer.
struct BankPayment {
    QString bankAccount;
    QString transactionRef;
    double amount = 0.0;

    bool operator==(const BankPayment&) const = default;
};

// Collects the bank details of a sale paid by transfer, before it is
// recorded. Typed in by hand, or "read" from a transfer notice: that reading
// is a fixed-time simulation which opens no connection and reads nothing,
// and fills in the first bank, a made-up reference and the amount due.
// Only its own buttons close it.
class BankPaymentDialog : public AppDialog {
    Q_OBJECT
public:
    enum class Mode { Manual, Reading };
    enum class Reading { Idle, Listening, Received, Done };

    // The steps of the reading take firstStep and then secondStep.
    BankPaymentDialog(QWidget* parent, double amountDue,
                      std::chrono::milliseconds firstStep = std::chrono::seconds(4),
                      std::chrono::milliseconds secondStep = std::chrono::seconds(3));
    ~BankPaymentDialog() override;

    static const QStringList& banks();

    // Shows the dialog over the parent's window: the details when confirmed,
    // nothing when cancelled or when the parent went away meanwhile.
    static QCoro::Task<std::optional<BankPayment>> ask(QWidget* parent, double amountDue);

    // What was confirmed; set just before the dialog closes as accepted.
    const std::optional<BankPayment>& payment() const { return m_payment; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    Reading reading() const { return m_reading; }
    QString statusText() const;

    // The controls a person uses.
    QPushButton* manualTab() const { return m_manualTab; }
    QPushButton* readingTab() const { return m_readingTab; }
    QComboBox* bankField() const { return m_bank; }
    QLineEdit* subAccountField() const { return m_subAccount; }
    QLineEdit* referenceField() const { return m_reference; }
    NumberField* amountField() const { return m_amount; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmManualButton() const { return m_confirmManual; }
    QPushButton* confirmReadingButton() const { return m_confirmReading; }
    // The errors the manual form shows now, one per failing field.
    QStringList formErrors() const;
    // The filled-in rows of a finished reading: bank, reference, amount.
    QStringList extractedTexts() const;

    void startReading();
    void stopReading();

protected:
    void done(int result) override;

private:
    QWidget* buildManual();
    QWidget* buildReading();
    void confirmManual();
    void confirmReading();
    void showReading();

    double m_amountDue;
    Mode m_mode = Mode::Manual;
    Reading m_reading = Reading::Idle;
    std::optional<BankPayment> m_payment;
    std::optional<BankPayment> m_extracted;
    QString m_status;

    QTimer* m_firstStep;
    QTimer* m_secondStep;
    QPushButton* m_manualTab;
    QPushButton* m_readingTab;
    QStackedWidget* m_pages;
    Form* m_form;
    QList<class FormRow*> m_rows;
    QComboBox* m_bank;
    QLineEdit* m_subAccount;
    QLineEdit* m_reference;
    NumberField* m_amount;
    QLabel* m_statusIcon;
    QLabel* m_statusLabel;
    QPushButton* m_start;
    QWidget* m_listening;
    QPushButton* m_stop;
    QWidget* m_result;
    QLabel* m_extractedBank;
    QLabel* m_extractedRef;
    QLabel* m_extractedAmount;
    QPushButton* m_retry;
    QPushButton* m_cancel;
    QPushButton* m_confirmManual;
    QPushButton* m_confirmReading;
};

} // namespace norvelle
