/*
 * Shows Qt's static open and save file dialogs over a parent window and turns the chosen path into
 * an optional, where empty means cancelled.
 */
#include "platform/system_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace norvelle {

namespace {

// Qt's dialogs give an empty path on cancel; that becomes no value.
std::optional<QString> chosen(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

QWidget* SystemFileDialogs::parentWindow() const
{
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseFileToOpen(QString title, QStringList nameFilters)
{
    // Filters are joined with the ';;' separator Qt's dialogs parse.
    co_return chosen(QFileDialog::getOpenFileName(parentWindow(), title, QString(), nameFilters.join(QStringLiteral(";;"))));
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseFileToSave(QString title, QString proposedPath,
                                                                        QStringList nameFilters)
{
    co_return chosen(QFileDialog::getSaveFileName(parentWindow(), title, proposedPath,
                                                  nameFilters.join(QStringLiteral(";;"))));
}

} // namespace norvelle
