#pragma once

#include <QLabel>

namespace norvelle {

// A one-line plain-text label that cuts its text with an ellipsis when it is
// narrower than the text, instead of pushing its row wider. The whole text
// stays its accessible name and its tooltip while it is cut.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_full;
};

} // namespace norvelle
