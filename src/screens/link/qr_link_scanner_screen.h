#pragma once

#include <QWidget>

class QAbstractButton;

namespace norvelle {

struct AppContext;

// Where a main cashier would scan another main cashier's pairing code. This
// desktop has no camera scanner, so the page says so and leads to the manual
// pairing form instead. It answers its push with false when closed; it never
// pairs the device itself.
class QrLinkScannerScreen : public QWidget {
    Q_OBJECT
public:
    explicit QrLinkScannerScreen(AppContext& context, QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return m_close; }
    QAbstractButton* manualEntryButton() const { return m_manualEntry; }

private:
    void dismiss();

    AppContext& m_context;
    QAbstractButton* m_close;
    QAbstractButton* m_manualEntry;
};

} // namespace norvelle
