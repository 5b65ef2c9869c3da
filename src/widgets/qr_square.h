#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

namespace norvelle {

class BusyIndicator;

// A light square of a fixed side holding the QR code of a text, drawn
// module for module (no smoothing), or a busy ring while the text is not
// known yet.
class QrSquare : public QWidget {
    Q_OBJECT
public:
    explicit QrSquare(int side, QWidget* parent = nullptr);

    void setLoading();
    void setText(const QByteArray& text);

    bool isLoading() const { return m_loading; }
    // The code as drawn from the text, one pixel per module; null while loading.
    const QImage& code() const { return m_code; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BusyIndicator* m_busy;
    QImage m_code;
    bool m_loading = true;
};

} // namespace norvelle
