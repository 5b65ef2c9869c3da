#pragma once

#include <QWidget>

namespace norvelle {

// Whether the tenant's shift is open: a green pill with an open lock and
// "نشطة", or a red one with a closed lock and "مغلقة". Compact, it is the
// icon alone in a small circle of the same colour; its text stays its
// accessible name.
class ShiftBadge : public QWidget {
    Q_OBJECT
public:
    explicit ShiftBadge(QWidget* parent = nullptr);

    void setOpen(bool open);
    void setCompact(bool compact);
    bool isOpen() const { return m_open; }
    bool isCompact() const { return m_compact; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    void changed();

    bool m_open = false;
    bool m_compact = false;
};

} // namespace norvelle
