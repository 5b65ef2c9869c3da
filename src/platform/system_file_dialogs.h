#pragma once

#include "platform/file_dialogs.h"

#include <QPointer>
#include <QWidget>

namespace norvelle {

// The operating system's dialogs, modal over the given window (the active
// window when none is given or it is gone).
class SystemFileDialogs final : public FileDialogs {
public:
    explicit SystemFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    QCoro::Task<std::optional<QString>> chooseFileToOpen(QString title, QStringList nameFilters) override;
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString title, QString proposedPath,
                                                         QStringList nameFilters) override;

private:
    QWidget* parentWindow() const;

    QPointer<QWidget> m_parent;
};

} // namespace norvelle
