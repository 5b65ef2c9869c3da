#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace norvelle {

// The system's file open and save dialogs. Name filters are in the toolkit's
// form, e.g. "JSON (*.json)". No value when the user cancels.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    virtual QCoro::Task<std::optional<QString>> chooseFileToOpen(QString title, QStringList nameFilters) = 0;
    // proposedPath: a file name, or a folder and file name, offered to the user.
    virtual QCoro::Task<std::optional<QString>> chooseFileToSave(QString title, QString proposedPath,
                                                                 QStringList nameFilters) = 0;
};

} // namespace norvelle
