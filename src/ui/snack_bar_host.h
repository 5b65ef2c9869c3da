#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace norvelle {

// The floating message at the bottom of the window: green for success, red
// for errors, amber for warnings. Texts are always shown as plain text, since
// they may come from outside (peers, the cloud, names users typed).
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Success, Error, Warning };
    static constexpr int kDefaultMs = 4000;

    explicit SnackBarHost(QWidget* parent);

    void showMessage(const QString& text, Kind kind, int durationMs = kDefaultMs);
    // The message being shown, empty once its time is over.
    QString currentText() const;
    Kind currentKind() const { return m_kind; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QLabel* m_label;
    QTimer* m_timer;
    Kind m_kind = Kind::Success;
};

} // namespace norvelle
