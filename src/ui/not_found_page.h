#pragma once

#include <QString>
#include <QWidget>

namespace norvelle {

// The router's own page for a path it cannot show. Its text is the
// toolkit's, so it stays English.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundPage(const QString& path, QWidget* parent = nullptr);

    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace norvelle
